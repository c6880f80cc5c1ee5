#include "core/backup/RestoreCheck.h"

#include "core/backup/DumpContents.h"
#include "core/backup/PgTool.h"
#include "core/debuglog/DebugLog.h"
#include "core/server/InterruptedWork.h"
#include "core/upgrade/AccountSetSchema.h"
#include "platform/PrivateFolder.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUuid>
#include <QVariant>

namespace RestoreCheck {

namespace {

// Names are looked up in the system catalog only: the database may hold look-alikes.
bool catalogOnly(QSqlDatabase db)
{
    return QSqlQuery(db).exec(QStringLiteral("set search_path = pg_catalog"));
}

QString firstRow(QSqlDatabase db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        if (error) *error = ServerConnection::ErrorText(q.lastError());
        return {};
    }
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out.join(QStringLiteral("，"));
}

Reference build(const ServerParams& admin, const ServerParams& owner, const QString& binDir)
{
    Reference r;
    const QString role = owner.user;
    const QString adminConn = QStringLiteral("yy_ref_admin_") + QUuid::createUuid().toString(QUuid::Id128);
    const QString ownerConn = QStringLiteral("yy_ref_owner_") + QUuid::createUuid().toString(QUuid::Id128);
    const QString name = QStringLiteral("yyref_new_") +
                         QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0'));
    auto fail = [&](const QString& e) {
        r.ok = false;
        r.error = QStringLiteral("不能建立检查用的账套：%1").arg(e);
        return r;
    };
    QString e;
    if (!ServerConnection::Open(adminConn, admin, ServerConnection::MaintenanceDatabase(), &e)) {
        ServerConnection::Remove(adminConn);
        return fail(e);
    }
    {
        QSqlDatabase a = QSqlDatabase::database(adminConn, false);
        bool ok = ServerConnection::EnsureSetOwnerRole(a, role, &e);
        if (ok) {
            QSqlQuery q(a);
            ok = q.exec(QStringLiteral("create database ") + ServerConnection::QuoteIdentifier(name) +
                        QStringLiteral(" owner ") + ServerConnection::QuoteIdentifier(role) +
                        QStringLiteral(" template template0"));
            if (!ok) e = ServerConnection::ErrorText(q.lastError());
        }
        // The next start drops it when a crash leaves it.
        if (ok) ok = InterruptedWork::Mark(a, name, InterruptedWork::CreatingMark, QStringLiteral("yyref"), &e);
        if (ok) {
            ok = ServerConnection::Open(ownerConn, owner, name, &e);
            if (ok) {
                QSqlDatabase db = QSqlDatabase::database(ownerConn, false);
                ok = BuildAccountSetSchema(db, &e) && catalogOnly(db);
                if (ok) {
                    r.routines = Routines(db, &e);
                    ok = !r.routines.isEmpty();
                }
                if (ok) {
                    QSqlQuery q(db);
                    ok = q.exec(QStringLiteral("select extname from pg_extension"));
                    while (ok && q.next())
                        r.extensions << q.value(0).toString();
                }
                db.close();
            }
            ServerConnection::Remove(ownerConn);
        }
        if (ok) {
            const QString dir = PrivateFolder::Path();
            QTemporaryFile schemaDump(dir + QStringLiteral("/reference-XXXXXX"));
            ok = !dir.isEmpty() && schemaDump.open();
            if (!ok) e = QStringLiteral("不能创建临时文件");
            if (ok) {
                schemaDump.close();
                QStringList args{QStringLiteral("-Fc"), QStringLiteral("-s"), QStringLiteral("-w"),
                                 QStringLiteral("-f"), schemaDump.fileName()};
                args += PgTool::ConnectionArgs(owner);
                args << QStringLiteral("-d") << name;
                const PgTool::Result dump = PgTool::Run(PgTool::Find(binDir, QStringLiteral("pg_dump")), args, owner);
                const PgTool::Result toc =
                    dump.ok() ? PgTool::Run(PgTool::Find(binDir, QStringLiteral("pg_restore")),
                                            {QStringLiteral("-l"), schemaDump.fileName()}, ServerParams{})
                              : dump;
                ok = toc.ok();
                if (ok)
                    r.toc = toc.lines;
                else
                    e = toc.ErrorText();
            }
        }
        QSqlQuery(a).exec(QStringLiteral("drop database if exists ") + ServerConnection::QuoteIdentifier(name) +
                          QStringLiteral(" with (force)"));
        InterruptedWork::ForgetGone(a);
        a.close();
        r.ok = ok;
    }
    ServerConnection::Remove(adminConn);
    if (!r.ok) return fail(e);
    return r;
}

} // namespace

QHash<QString, QString> Routines(QSqlDatabase db, QString* error)
{
    QHash<QString, QString> out;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral(
            "select p.oid::regprocedure::text, case when p.prokind in ('f', 'p') then pg_get_functiondef(p.oid) "
            "else p.prokind::text end from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
            "where n.nspname not in ('pg_catalog', 'information_schema') "
            "and not exists (select 1 from pg_depend d where d.classid = 'pg_proc'::regclass "
            "and d.objid = p.oid and d.deptype = 'e')"))) {
        if (error) *error = ServerConnection::ErrorText(q.lastError());
        return {};
    }
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).toString());
    return out;
}

const Reference& ProgramReference(const ServerParams& admin, const ServerParams& owner, const QString& binDir)
{
    static QMutex mutex;
    static QHash<QString, Reference> built;
    // The same for every role that builds it (a restore's load role is new each time).
    const QString key = admin.host + QLatin1Char('|') + QString::number(admin.port);
    QMutexLocker lock(&mutex);
    auto it = built.find(key);
    if (it != built.end() && it->ok) return *it;
    DebugLog(QStringLiteral("建立检查备份文件用的参照账套"));
    built.insert(key, build(admin, owner, binDir));
    return built[key];
}

QString TocRefusal(const QStringList& tocLines, const Reference& ref)
{
    const QList<DumpContents::Entry> entries = DumpContents::Parse(tocLines);
    // What a set never has, named before anything else.
    for (const DumpContents::Entry& e : entries) {
        if (e.kind == QLatin1String("EVENT TRIGGER"))
            return QStringLiteral("备份文件含有事件触发器 %1，账套中不允许有事件触发器").arg(e.name);
        if (e.kind == QLatin1String("EXTENSION") && !ref.extensions.contains(e.name))
            return QStringLiteral("备份文件含有本程序不使用的扩展 %1").arg(e.name);
    }
    const DumpContents::AllowList allowed(DumpContents::Parse(ref.toc));
    for (const DumpContents::Entry& e : entries) {
        const QString refusal = allowed.Refusal(e);
        if (!refusal.isEmpty()) return refusal;
    }
    return {};
}

QString LoadedRefusal(QSqlDatabase loaded, const Reference& ref, const QString& ownerRole)
{
    QString error;
    if (!catalogOnly(loaded)) return ServerConnection::ErrorText(loaded.lastError());
    // The connection's own look-up again when done (the schema check reads the set's tables).
    struct ResetSearchPath {
        QSqlDatabase db;
        ~ResetSearchPath() { QSqlQuery(db).exec(QStringLiteral("reset search_path")); }
    } reset{loaded};
    QString found = firstRow(loaded, QStringLiteral("select evtname from pg_event_trigger"), &error);
    if (!error.isEmpty()) return error;
    if (!found.isEmpty()) return QStringLiteral("备份文件含有事件触发器 %1，账套中不允许有事件触发器").arg(found);
    found = firstRow(loaded,
                     QStringLiteral("select nspname from pg_namespace where nspname not in ('public', 'pg_catalog', "
                                    "'information_schema') and nspname not like 'pg\\_%'"),
                     &error);
    if (!error.isEmpty()) return error;
    if (!found.isEmpty()) return QStringLiteral("账套以外的架构 %1").arg(found);
    {
        QSqlQuery q(loaded);
        if (!q.exec(QStringLiteral("select extname from pg_extension"))) return ServerConnection::ErrorText(q.lastError());
        while (q.next())
            if (!ref.extensions.contains(q.value(0).toString()))
                return QStringLiteral("备份文件含有本程序不使用的扩展 %1").arg(q.value(0).toString());
    }
    {
        QSqlQuery q(loaded);
        q.prepare(QStringLiteral(
            "select p.oid::regprocedure::text, p.prosecdef, pg_get_userbyid(p.proowner) = :v0 "
            "from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
            "where n.nspname not in ('pg_catalog', 'information_schema') "
            "and not exists (select 1 from pg_depend d where d.classid = 'pg_proc'::regclass "
            "and d.objid = p.oid and d.deptype = 'e') order by 1"));
        q.bindValue(QStringLiteral(":v0"), ownerRole);
        if (!q.exec()) return ServerConnection::ErrorText(q.lastError());
        while (q.next()) {
            const QString name = q.value(0).toString();
            if (q.value(1).toBool())
                return QStringLiteral("备份文件中的函数 %1 以定义者的权限运行（SECURITY DEFINER），不能恢复").arg(name);
            if (!q.value(2).toBool()) return QStringLiteral("备份文件中的函数 %1 不属于账套所有者").arg(name);
        }
    }
    const QHash<QString, QString> routines = Routines(loaded, &error);
    if (!error.isEmpty()) return error;
    QStringList names = routines.keys();
    std::sort(names.begin(), names.end());
    for (const QString& name : names) {
        const auto ours = ref.routines.constFind(name);
        if (ours == ref.routines.constEnd()) return QStringLiteral("备份文件中的函数 %1 不是本程序安装的").arg(name);
        if (*ours != routines.value(name))
            return QStringLiteral("备份文件中的函数 %1 与本程序安装的不同（被改过），不能恢复").arg(name);
    }
    return {};
}

} // namespace RestoreCheck
