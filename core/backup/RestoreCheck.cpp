/*
 * Decides whether a backup file holds only what this program itself puts into an account set. The
 * yardstick is a Reference, taken from a fresh database that is built with the program's schema,
 * read out and dropped again; the history file adds what earlier versions made. TocRefusal()
 * judges the dump's table of contents by names, and LoadedRefusal() examines a loaded database,
 * including the digests of its objects. Both return an empty string for acceptance, else the
 * reason for refusal. References are kept for the life of the process, one for each server host
 * and port.
 */
#include "core/backup/RestoreCheck.h"

#include "core/backup/DumpContents.h"
#include "core/backup/PgTool.h"
#include "core/debuglog/DebugLog.h"
#include "core/server/InterruptedWork.h"
#include "core/upgrade/AccountSetSchema.h"
#include "core/upgrade/SchemaUpgrade.h"
#include "platform/PrivateFolder.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUuid>
#include <QVariant>

#include <algorithm>

namespace RestoreCheck {

namespace {

// Names are looked up in the system catalog only: the database may hold look-alikes.
bool catalogOnly(QSqlDatabase db)
{
    return QSqlQuery(db).exec(QStringLiteral("set search_path = pg_catalog"));
}

// Joins the first column of all rows, not just one. An empty string means either no rows or a
// failed query, so callers look at `error`, which must be empty beforehand.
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

// Creates a throwaway database as the admin, fills it as the owner, reads its routines, objects
// and extensions, and then lists a schema-only dump of it. Each step runs only if those before it
// succeeded, and `e` carries the message of the one that failed. The database is dropped either
// way.
Reference build(const ServerParams& admin, const ServerParams& owner, const QString& binDir)
{
    Reference r;
    const QString role = owner.user;
    // Qt's connection names are shared by the whole process, so a random part keeps two builds
    // apart.
    const QString adminConn = QStringLiteral("yy_ref_admin_") + QUuid::createUuid().toString(QUuid::Id128);
    const QString ownerConn = QStringLiteral("yy_ref_owner_") + QUuid::createUuid().toString(QUuid::Id128);
    // Padded to eight hex digits: 0x1a2b gives "yyref_new_00001a2b".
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
        // Lives in a block of its own: Qt wants every handle and query of a connection gone before
        // the connection is removed, which happens after the block. `false` fetches the handle
        // without opening it again.
        QSqlDatabase a = QSqlDatabase::database(adminConn, false);
        bool ok = ServerConnection::EnsureSetOwnerRole(a, role, &e);
        if (ok) {
            QSqlQuery q(a);
            // template0 is the untouched template; additions made locally to template1 would
            // otherwise enter the reference and count as allowed. Names can't be bound as
            // parameters in this statement, hence the quoting.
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
                // The search path is narrowed only after the schema is built. From then on routine
                // names are printed with their schema, as "public.f(integer)"; LoadedRefusal()
                // sets the same path, so the names on both sides can be compared.
                ok = BuildAccountSetSchema(db, &e) && catalogOnly(db);
                if (ok) {
                    r.routines = Routines(db, &e);
                    // A failed query also returns an empty hash, so this one test covers both
                    // cases.
                    ok = !r.routines.isEmpty();
                }
                QList<SetObject> objects;
                if (ok) ok = Objects(db, &objects, &e);
                for (const SetObject& o : std::as_const(objects))
                    r.objects.insert(o.Key());
                if (ok) {
                    QSqlQuery q(db);
                    ok = q.exec(QStringLiteral("select extname from pg_extension"));
                    while (ok && q.next())
                        r.extensions << q.value(0).toString();
                }
                // The handle must be closed and out of scope before the connection is removed
                // below.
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
                // The temporary file only reserves a unique name; pg_dump opens and fills it
                // itself. It is deleted when `schemaDump` goes out of scope.
                schemaDump.close();
                // Custom format, because pg_restore can list only archives and not plain SQL;
                // schema only, as the listing is all that is wanted; and no password prompt.
                QStringList args{QStringLiteral("-Fc"), QStringLiteral("-s"), QStringLiteral("-w"),
                                 QStringLiteral("-f"), schemaDump.fileName()};
                args += PgTool::ConnectionArgs(owner);
                args << QStringLiteral("-d") << name;
                const PgTool::Result dump = PgTool::Run(PgTool::Find(binDir, QStringLiteral("pg_dump")), args, owner);
                // A failed dump is passed on as the result, so the test below reports either
                // program's error. Listing reads the file alone and needs no login.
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
        // Runs after success and failure alike. "if exists" covers a database that was never
        // created, and "force" ends sessions still connected to it, which would block the drop.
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

// Maps each routine's signature to its full definition. pg_get_functiondef() raises an error for
// aggregates, so for kinds other than functions and procedures the kind letter stands in, such as
// "a". Routines that belong to an extension (dependency type "e") are left out.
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

// Appends to `objects` without clearing it, so callers pass an empty list. The query must deliver
// kind, name and digest in this order, as they fill SetObject by position.
bool Objects(QSqlDatabase db, QList<SetObject>* objects, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec(SchemaFileText(QStringLiteral("check/objects.sql")))) {
        if (error) *error = ServerConnection::ErrorText(q.lastError());
        return false;
    }
    while (q.next())
        objects->append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    return true;
}

// Maps an object's key to the lowest version on record for it. The text is parsed at the first
// call only. Fields are separated by tabs, the version first and then the three parts of a
// SetObject; blank lines, lines starting with "#" and lines with fewer than four fields are passed
// over.
const QHash<QString, int>& History()
{
    static const QHash<QString, int> history = [] {
        QHash<QString, int> h;
        const QStringList lines = SchemaFileText(QStringLiteral("history/objects.txt")).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            const QStringList f = line.split(QLatin1Char('\t'));
            if (f.size() < 4) continue;
            const SetObject o{f[1], f[2], f[3]};
            const int version = f[0].toInt();
            const auto it = h.constFind(o.Key());
            // Keeps the lowest version whatever the order of the lines: an object listed at 5 and
            // at 3 is stored with 3. LoadedRefusal() relies on this when it asks whether the
            // object existed by a given version.
            if (it == h.constEnd() || *it > version) h.insert(o.Key(), version);
        }
        return h;
    }();
    return history;
}

QSet<int> KnownVersions()
{
    // The versions on record each have a line of their own ("version", the number).
    QSet<int> versions{SchemaVersion};
    const QHash<QString, int>& history = History();
    for (auto it = history.constBegin(); it != history.constEnd(); ++it)
        if (it.key().startsWith(QLatin1String("version\t"))) versions.insert(it.value());
    return versions;
}

// An empty list means that nothing was found or that the query failed; `error` tells which.
QStringList ForeignObjects(QSqlDatabase db, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec(SchemaFileText(QStringLiteral("check/foreign_objects.sql")))) {
        if (error) *error = ServerConnection::ErrorText(q.lastError());
        return {};
    }
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

const Reference& ProgramReference(const ServerParams& admin, const ServerParams& owner, const QString& binDir)
{
    static QMutex mutex;
    static QHash<QString, Reference> built;
    // The same for every role that builds it (a restore's load role is new each time).
    const QString key = admin.host + QLatin1Char('|') + QString::number(admin.port);
    // Held during the whole build, so a second caller waits for the result instead of building
    // another database.
    QMutexLocker lock(&mutex);
    auto it = built.find(key);
    // A failed reference is not reused: the next call builds again, so a passing fault does not
    // last until the program ends.
    if (it != built.end() && it->ok) return *it;
    DebugLog(QStringLiteral("建立检查备份文件用的参照账套"));
    built.insert(key, build(admin, owner, binDir));
    return built[key];
}

// Works on the lines of "pg_restore -l" and needs no database. The listing shows names but no
// function bodies, so a changed routine under a known name passes here and is left to the digest
// check in LoadedRefusal().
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
    // The reference's listing goes through the same parser, so entries are compared like with
    // like.
    const DumpContents::AllowList allowed(DumpContents::Parse(ref.toc));
    // Routines and triggers that earlier versions made (the load's check holds each to the
    // version the set records), compared without blanks.
    static const QSet<QString> earlier = [] {
        // Turns history keys into the form of the listing. The routine "public.f(integer, text)"
        // becomes "FUNCTION public.f(integer,text)", and the trigger "t.trg" becomes "TRIGGER t
        // trg", since the listing separates table and trigger by a blank.
        QSet<QString> names;
        const QHash<QString, int>& history = History();
        for (auto it = history.constBegin(); it != history.constEnd(); ++it) {
            const QStringList f = it.key().split(QLatin1Char('\t'));
            if (f.value(0) == QLatin1String("routine"))
                names.insert(QStringLiteral("FUNCTION ") + QString(f.value(1)).remove(QLatin1Char(' ')));
            else if (f.value(0) == QLatin1String("trigger"))
                names.insert(QStringLiteral("TRIGGER ") + QString(f.value(1)).replace(QLatin1Char('.'), QLatin1Char(' ')));
        }
        return names;
    }();
    for (const DumpContents::Entry& e : entries) {
        const QString refusal = allowed.Refusal(e);
        if (refusal.isEmpty()) continue;
        // Only functions and triggers in the schema public may be excused by the history; another
        // refused entry ends the check with its reason.
        if (e.schema == QLatin1String("public") &&
            ((e.kind == QLatin1String("FUNCTION") &&
              earlier.contains(QStringLiteral("FUNCTION public.") + QString(e.name).remove(QLatin1Char(' ')))) ||
             (e.kind == QLatin1String("TRIGGER") && earlier.contains(QStringLiteral("TRIGGER ") + e.name))))
            continue;
        return refusal;
    }
    return {};
}

// Goes from the general to the particular: event triggers, schemas, extensions, routine rights and
// foreign kinds are checked for every database, then, only when `accountSet` is true, the version
// and each single object. The first finding is returned. A failed query returns its error text, so
// it counts as a refusal too.
QString LoadedRefusal(QSqlDatabase loaded, const Reference& ref, const QString& ownerRole, bool accountSet)
{
    QString error;
    if (!catalogOnly(loaded)) return ServerConnection::ErrorText(loaded.lastError());
    // The connection's own look-up again when done (the schema check reads the set's tables).
    struct ResetSearchPath {
        // A copy of the handle shares the same connection, so the destructor resets the path on
        // every way out of the function.
        QSqlDatabase db;
        ~ResetSearchPath() { QSqlQuery(db).exec(QStringLiteral("reset search_path")); }
    } reset{loaded};
    QString found = firstRow(loaded, QStringLiteral("select evtname from pg_event_trigger"), &error);
    if (!error.isEmpty()) return error;
    if (!found.isEmpty()) return QStringLiteral("备份文件含有事件触发器 %1，账套中不允许有事件触发器").arg(found);
    // The backslash makes the underscore literal: "pg_toast" is left out as a system schema, while
    // one named "pgx" is still reported.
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
        // The second column tells whether the routine runs with its owner's rights, the third
        // whether it belongs to `ownerRole`. Ordering by name makes the reported routine the same
        // on each run. Routines of extensions are skipped, as in Routines().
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
    // Nothing of a kind a set never holds.
    const QStringList foreign = ForeignObjects(loaded, &error);
    if (!error.isEmpty()) return error;
    // Names five findings at most, to keep the message short.
    if (!foreign.isEmpty())
        return QStringLiteral("备份文件含有账套中不允许有的内容：%1").arg(foreign.mid(0, 5).join(QStringLiteral("，")));
    if (!accountSet) return {};
    // The version the set records decides what it may hold.
    int version = -1;
    {
        QSqlQuery q(loaded);
        // The table is written with its schema because the search path holds only pg_catalog here.
        // An empty table counts as version 0, which must then pass the checks below like another
        // number.
        if (q.exec(QStringLiteral("select coalesce(max(d_ver), 0) from public.data_ver")) && q.next())
            version = q.value(0).toInt();
        else
            return QStringLiteral("没有版本信息（%1）").arg(ServerConnection::ErrorText(q.lastError()));
    }
    if (version > SchemaVersion)
        return QStringLiteral("备份文件的数据版本（%1）比本程序（%2）新，请先升级程序").arg(version).arg(SchemaVersion);
    // A number below the program's own is not enough: with 3 and 5 on record, 4 is refused.
    if (!KnownVersions().contains(version))
        return QStringLiteral("备份文件的数据版本（%1）不是本程序的任何版本，不能恢复").arg(version);
    // Every object one the program makes at that version.
    QList<SetObject> objects;
    if (!Objects(loaded, &objects, &error)) return error;
    const QHash<QString, int>& history = History();
    // Suppose the program is at version 9 and the set at 7. A routine that exists only in the
    // reference is refused, one the history records at 5 passes, and one recorded first at 8 does
    // not. Tables, columns and other kinds found in the reference pass at any known version.
    auto allowed = [&](const SetObject& o) {
        // The reference's routines are this version's; a set of an earlier version has those of its own.
        if (ref.objects.contains(o.Key()) && (o.kind != QLatin1String("routine") || version == SchemaVersion))
            return true;
        const auto it = history.constFind(o.Key());
        return it != history.constEnd() && *it <= version;
    };
    // Tells a changed object from an unknown one by comparing kind and name without the digest.
    // The closing tab in the prefix keeps the name "t" from matching "t2".
    auto knownName = [&](const SetObject& o) {
        const QString prefix = o.kind + QLatin1Char('\t') + o.name + QLatin1Char('\t');
        for (const QString& k : ref.objects)
            if (k.startsWith(prefix)) return true;
        for (auto it = history.constBegin(); it != history.constEnd(); ++it)
            if (it.key().startsWith(prefix)) return true;
        return false;
    };
    static const QHash<QString, QString> kindNames{
        {QStringLiteral("table"), QStringLiteral("表")},       {QStringLiteral("column"), QStringLiteral("列")},
        {QStringLiteral("index"), QStringLiteral("索引")},     {QStringLiteral("sequence"), QStringLiteral("序列")},
        {QStringLiteral("view"), QStringLiteral("视图")},      {QStringLiteral("trigger"), QStringLiteral("触发器")},
        {QStringLiteral("routine"), QStringLiteral("函数")}};
    // A foreign table or view is named rather than its columns.
    static const QStringList order{QStringLiteral("table"),   QStringLiteral("view"),    QStringLiteral("sequence"),
                                   QStringLiteral("routine"), QStringLiteral("trigger"), QStringLiteral("index"),
                                   QStringLiteral("column")};
    // A stable sort keeps the query's order within a kind. A kind missing from the list gets index
    // -1 and so comes first.
    std::stable_sort(objects.begin(), objects.end(), [](const SetObject& a, const SetObject& b) {
        return order.indexOf(a.kind) < order.indexOf(b.kind);
    });
    for (const SetObject& o : std::as_const(objects)) {
        if (allowed(o)) continue;
        // A kind without a translation is shown as it is.
        const QString kind = kindNames.value(o.kind, o.kind);
        if (o.kind == QLatin1String("routine") && knownName(o))
            return QStringLiteral("备份文件中的函数 %1 与本程序安装的不同（被改过），不能恢复").arg(o.name);
        // For a trigger the digest field is shown as the function it calls, so a known trigger
        // name with another digest is one that calls a different function.
        if (o.kind == QLatin1String("trigger") && knownName(o))
            return QStringLiteral("备份文件中的触发器 %1 调用的函数（%2）不是本程序安装的").arg(o.name, o.digest);
        return QStringLiteral("备份文件中的%1 %2 不是本程序建立的").arg(kind, o.name);
    }
    return {};
}

} // namespace RestoreCheck
