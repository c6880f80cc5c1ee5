#include "core/server/InterruptedWork.h"

#include "core/server/ServerConnection.h"
#include "core/server/SetOwnership.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

// The marks and the clean-up work on the administrator's connection to the server's maintenance
// database (OnMaintenance), at start-up before the data module has its connections and inside
// the restore and the new set: not through the query class, whose lost-connection recovery
// belongs to the program's own connections to the open set and the registry.
namespace InterruptedWork {

namespace {

// The table of the marks, the administrator's own: one that somebody else made under its name is
// not trusted and made again.
bool ensureTable(QSqlDatabase m, QString* error)
{
    QSqlQuery q(m);
    if (!q.exec(QStringLiteral("select pg_get_userbyid(relowner) = session_user from pg_class "
                               "where oid = to_regclass('public.yy_interrupted_work')"))) {
        if (error) *error = ServerConnection::ErrorText(q.lastError());
        return false;
    }
    const bool foreign = q.next();
    if (foreign && q.value(0).toBool()) return true;
    q.finish();
    return (!foreign || ServerConnection::Run(m, QStringLiteral("drop table public.yy_interrupted_work cascade"), {}, error)) &&
           // Made under a lock: two programs making it at the same moment would otherwise both find it
           // missing, and the second would fail on the first one's table.
           ServerConnection::Run(m,
               QStringLiteral("do $$ begin"
                              " perform pg_advisory_xact_lock(hashtext('public.yy_interrupted_work'));"
                              " create table if not exists public.yy_interrupted_work "
                              "(datoid oid primary key, mark text not null, name text not null);"
                              " end $$"),
               {}, error) &&
           ServerConnection::Run(m, QStringLiteral("revoke all on public.yy_interrupted_work from public"), {}, error);
}

} // namespace

bool Mark(QSqlDatabase admin, const QString& database, const QString& mark, const QString& name, QString* error)
{
    return ServerConnection::OnMaintenance(admin, error, [&](QSqlDatabase m) {
        return ensureTable(m, error) &&
               ServerConnection::Run(m,
                   QStringLiteral("insert into public.yy_interrupted_work (datoid, mark, name) "
                                  "select oid, :v1, :v2 from pg_catalog.pg_database where datname = :v0 "
                                  "on conflict (datoid) do update set mark = excluded.mark, name = excluded.name"),
                   {database, mark, name}, error);
    });
}

bool Clear(QSqlDatabase admin, const QString& database, QString* error)
{
    return ServerConnection::OnMaintenance(admin, error, [&](QSqlDatabase m) {
        return ensureTable(m, error) &&
               ServerConnection::Run(m,
                   QStringLiteral("delete from public.yy_interrupted_work where datoid = "
                                  "(select oid from pg_catalog.pg_database where datname = :v0)"),
                   {database}, error);
    });
}

void ForgetGone(QSqlDatabase admin)
{
    ServerConnection::OnMaintenance(admin, nullptr, [&](QSqlDatabase m) {
        return ensureTable(m, nullptr) &&
               ServerConnection::Run(m,
                   QStringLiteral("delete from public.yy_interrupted_work where datoid not in "
                                  "(select oid from pg_catalog.pg_database)"),
                   {}, nullptr);
    });
}

QString MarkOf(QSqlDatabase admin, const QString& database)
{
    QString mark;
    ServerConnection::OnMaintenance(admin, nullptr, [&](QSqlDatabase m) {
        QSqlQuery q(m);
        q.prepare(QStringLiteral("select w.mark || w.name from public.yy_interrupted_work w "
                                 "join pg_catalog.pg_database d on d.oid = w.datoid where d.datname = :v0"));
        q.bindValue(QStringLiteral(":v0"), database);
        if (q.exec() && q.next()) mark = q.value(0).toString();
        return true;
    });
    return mark;
}

QStringList Recover(QSqlDatabase adminIn, const QStringList& accountSets, QStringList* droppedSetRoles)
{
    QStringList done;
    ServerConnection::OnMaintenance(adminIn, nullptr, [&](QSqlDatabase admin) {
        auto run = [&](const QString& sql, const QString& what) {
            QSqlQuery q(admin);
            if (q.exec(sql))
                done << what;
            else
                done << what + QStringLiteral("失败：") + ServerConnection::ErrorText(q.lastError());
        };
        QString error;
        if (!ensureTable(admin, &error)) {
            done << QStringLiteral("不能读取中断的工作：") + error;
            return false;
        }
        // Marks of databases that are gone.
        QSqlQuery(admin).exec(QStringLiteral("delete from public.yy_interrupted_work where datoid not in "
                                             "(select oid from pg_catalog.pg_database)"));
        struct Marked {
            QString database, mark, name;
        };
        QList<Marked> marked;
        QStringList existing, closed;
        // The sets that work under way (another program's, on a shared server) is making.
        QStringList underWay;
        {
            // Every database once, with its mark, whether somebody else is connected to it (work
            // under way by another program on a shared server, not a leftover) and whether it
            // accepts connections.
            QSqlQuery q(admin);
            q.exec(QStringLiteral("select d.datname, coalesce(w.mark, ''), coalesce(w.name, ''), "
                                  "d.oid in (select a.datid from pg_stat_get_activity(null) a where a.datid is not null "
                                  "and a.pid <> pg_backend_pid()), d.datallowconn, w.datoid is not null "
                                  "from pg_catalog.pg_database d "
                                  "left join public.yy_interrupted_work w on w.datoid = d.oid order by d.datname"));
            while (q.next()) {
                const QString db = q.value(0).toString();
                existing << db;
                if (!q.value(4).toBool()) closed << db;
                // Killed between creating the database and marking it: known by its name alone.
                static const QRegularExpression temporary(
                    QStringLiteral("^([A-Za-z][A-Za-z0-9_]*)_(rst|new)_[0-9a-f]{8}$"));
                const QRegularExpressionMatch tm = temporary.match(db);
                if (q.value(3).toBool()) {
                    underWay << (q.value(5).toBool() ? q.value(2).toString() : tm.captured(1));
                    continue;
                }
                const QString mark = q.value(1).toString();
                if (q.value(5).toBool()) {
                    marked.append({db, mark, q.value(2).toString()});
                    continue;
                }
                if (tm.hasMatch() && !accountSets.contains(db, Qt::CaseInsensitive))
                    marked.append({db, RestoreMark, QString()});
            }
        }
        auto clear = [&](const QString& db) {
            QSqlQuery q(admin);
            q.prepare(QStringLiteral("delete from public.yy_interrupted_work where datoid = "
                                     "(select oid from pg_catalog.pg_database where datname = :v0)"));
            q.bindValue(QStringLiteral(":v0"), db);
            q.exec();
        };
        for (const Marked& m : marked) {
            const QString quoted = ServerConnection::QuoteIdentifier(m.database);
            if (m.mark != ReplacedMark && accountSets.contains(m.database, Qt::CaseSensitive)) {
                // Registered under its own name already: only the mark was left.
                clear(m.database);
                done << QStringLiteral("清除数据库 %1 的标记").arg(m.database);
                continue;
            }
            if (m.mark == ReplacedMark && !existing.contains(m.name) &&
                ServerConnection::IsValidDatabaseName(m.name)) {
                run(QStringLiteral("alter database ") + quoted + QStringLiteral(" rename to ") +
                        ServerConnection::QuoteIdentifier(m.name),
                    QStringLiteral("数据库 %1 改回原名 %2").arg(m.database, m.name));
                clear(m.name);
                done << QStringLiteral("清除数据库 %1 的标记").arg(m.name);
                existing << m.name;
                if (closed.removeAll(m.database) > 0) closed << m.name;
                continue;
            }
            QSqlQuery(admin).exec(QStringLiteral("alter database ") + quoted + QStringLiteral(" is_template false"));
            run(QStringLiteral("drop database if exists ") + quoted + QStringLiteral(" with (force)"),
                QStringLiteral("删除中断后残留的数据库 %1").arg(m.database));
            clear(m.database);
            closed.removeAll(m.database);
        }
        QSqlQuery(admin).exec(QStringLiteral("delete from public.yy_interrupted_work where datoid not in "
                                             "(select oid from pg_catalog.pg_database)"));
        // A set left not accepting connections by a swap that did not happen.
        for (const QString& db : closed)
            if (accountSets.contains(db, Qt::CaseSensitive))
                run(QStringLiteral("alter database ") + ServerConnection::QuoteIdentifier(db) +
                        QStringLiteral(" with allow_connections true"),
                    QStringLiteral("数据库 %1 重新允许连接").arg(db));
        // The roles of loads that did not finish (their databases went above), unless in use.
        QSqlQuery q(admin);
        q.prepare(QStringLiteral("select r.rolname from pg_catalog.pg_roles r where starts_with(r.rolname::text, :v0) "
                                 "and not exists (select 1 from pg_stat_get_activity(null) a where a.usesysid = r.oid)"));
        q.bindValue(QStringLiteral(":v0"), QString(LoadRolePrefix));
        QStringList roles;
        if (q.exec())
            while (q.next())
                roles << q.value(0).toString();
        for (const QString& r : roles)
            run(QStringLiteral("drop role if exists ") + ServerConnection::QuoteIdentifier(r),
                QStringLiteral("删除中断后残留的角色 %1").arg(r));
        // The login role made for a set that never came: no database there is its set, it owns
        // nothing and is granted nothing in any database (pg_shdepend), nobody is logged in as it,
        // and no work under way is making its set.
        QStringList setRolesInUse;
        for (const QString& db : std::as_const(existing) + underWay)
            setRolesInUse << SetOwnership::RoleOf(db);
        QSqlQuery s(admin);
        s.prepare(QStringLiteral(
            "select r.rolname from pg_catalog.pg_roles r where starts_with(r.rolname::text, :v0) "
            "and not exists (select 1 from pg_catalog.pg_shdepend d where d.refclassid = 'pg_catalog.pg_authid'::regclass "
            "and d.refobjid = r.oid) "
            "and not exists (select 1 from pg_stat_get_activity(null) a where a.usesysid = r.oid) order by 1"));
        s.bindValue(QStringLiteral(":v0"), SetOwnership::RolePrefix);
        QStringList setRoles;
        if (s.exec())
            while (s.next())
                if (!setRolesInUse.contains(s.value(0).toString())) setRoles << s.value(0).toString();
        for (const QString& r : std::as_const(setRoles)) {
            QSqlQuery d(admin);
            if (d.exec(QStringLiteral("drop role if exists ") + ServerConnection::QuoteIdentifier(r))) {
                done << QStringLiteral("删除中断后残留的账套角色 %1").arg(r);
                if (droppedSetRoles) *droppedSetRoles << r;
            } else {
                done << QStringLiteral("删除中断后残留的账套角色 %1失败：%2").arg(r, ServerConnection::ErrorText(d.lastError()));
            }
        }
        return true;
    });
    return done;
}

} // namespace InterruptedWork
