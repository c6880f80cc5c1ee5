#include "core/server/SetOwnership.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace SetOwnership {

namespace {

// The objects of the set's own schemas that another role owns, with the statement that gives
// each to the role (without its "owner to").
const char* kForeignOwned = R"SQL(
with r as (select oid from pg_roles where rolname = :v0),
ns as (select n.oid, n.nspname from pg_namespace n
       where n.nspname not in ('pg_catalog', 'information_schema')
         and n.nspname not like 'pg\_toast%' and n.nspname not like 'pg\_temp%')
select 1 as ord, format('alter schema %I', n.nspname) from ns n join pg_namespace p on p.oid = n.oid
 where p.nspowner <> (select oid from r) and p.nspowner <> 'pg_database_owner'::regrole
union all
select 2, format(case c.relkind when 'v' then 'alter view %s'
                                when 'm' then 'alter materialized view %s'
                                when 'S' then 'alter sequence %s'
                                when 'f' then 'alter foreign table %s'
                                else 'alter table %s' end, c.oid::regclass)
  from pg_class c join ns on ns.oid = c.relnamespace
 where c.relkind in ('r', 'p', 'v', 'm', 'S', 'f') and c.relowner <> (select oid from r)
   and not exists (select 1 from pg_depend d where d.classid = 'pg_class'::regclass and d.objid = c.oid
                   and d.deptype in ('e', 'a', 'i'))
union all
select 3, format('alter routine %s', p.oid::regprocedure)
  from pg_proc p join ns on ns.oid = p.pronamespace
 where p.proowner <> (select oid from r)
   and not exists (select 1 from pg_depend d where d.classid = 'pg_proc'::regclass and d.objid = p.oid
                   and d.deptype = 'e')
union all
select 4, format(case t.typtype when 'd' then 'alter domain %s' else 'alter type %s' end,
                 t.oid::regtype)
  from pg_type t join ns on ns.oid = t.typnamespace
 where t.typowner <> (select oid from r) and t.typrelid = 0 and t.typcategory <> 'A'
   and t.typtype in ('b', 'c', 'd', 'e', 'r', 'm')
   and not exists (select 1 from pg_depend d where d.classid = 'pg_type'::regclass and d.objid = t.oid
                   and d.deptype in ('e', 'i'))
order by 1, 2
)SQL";

} // namespace

int MoveToOwner(const ServerParams& admin, const QString& database, const QString& role, QString* error,
                QStringList* done)
{
    auto fail = [&](const QString& e) {
        if (error) *error = e;
        return -1;
    };
    if (!ServerConnection::IsValidDatabaseName(database) || !ServerConnection::IsValidDatabaseName(role))
        return fail(QStringLiteral("数据库或角色名称不正确"));
    const QString conn = QStringLiteral("yy_owner_move_") + QUuid::createUuid().toString(QUuid::Id128);
    int moved = -1;
    {
        QString e;
        if (!ServerConnection::Open(conn, admin, database, &e)) {
            ServerConnection::Remove(conn);
            return fail(e);
        }
        QSqlDatabase db = QSqlDatabase::database(conn, false);
        QString why;
        auto run = [&](const QString& sql) {
            QSqlQuery q(db);
            if (q.exec(sql)) return true;
            why = sql + QStringLiteral(": ") + ServerConnection::ErrorText(q.lastError());
            return false;
        };
        const QString quotedRole = ServerConnection::QuoteIdentifier(role);
        // Nothing of the set may run on the administrator's session: names are looked up in the
        // system catalog only, and neither triggers nor event triggers fire.
        bool ok = run(QStringLiteral("set search_path = pg_catalog")) &&
                  run(QStringLiteral("set session_replication_role = replica")) && db.transaction();
        int count = 0;
        if (ok) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("select evtname from pg_event_trigger order by 1"));
            QStringList events;
            while (ok && q.next())
                events << q.value(0).toString();
            if (!ok) why = ServerConnection::ErrorText(q.lastError());
            for (const QString& ev : events) {
                if (!(ok = run(QStringLiteral("drop event trigger ") + ServerConnection::QuoteIdentifier(ev)))) break;
                if (done) *done << QStringLiteral("账套 %1：删除了事件触发器 %2").arg(database, ev);
                ++count;
            }
        }
        if (ok) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select pg_get_userbyid(datdba) = :v0 from pg_database "
                                     "where datname = current_database()"));
            q.bindValue(QStringLiteral(":v0"), role);
            ok = q.exec() && q.next();
            if (!ok) why = ServerConnection::ErrorText(q.lastError());
            if (ok && !q.value(0).toBool()) {
                ok = run(QStringLiteral("alter database ") + ServerConnection::QuoteIdentifier(database) +
                         QStringLiteral(" owner to ") + quotedRole);
                ++count;
            }
        }
        if (ok) {
            QSqlQuery q(db);
            q.prepare(QString::fromLatin1(kForeignOwned));
            q.bindValue(QStringLiteral(":v0"), role);
            ok = q.exec();
            if (!ok) why = ServerConnection::ErrorText(q.lastError());
            QStringList statements;
            while (ok && q.next())
                statements << q.value(1).toString() + QStringLiteral(" owner to ") + quotedRole;
            for (const QString& s : statements) {
                if (!(ok = run(s))) break;
                ++count;
            }
        }
        if (ok && !db.commit()) {
            why = ServerConnection::ErrorText(db.lastError());
            ok = false;
        }
        if (!ok) {
            db.rollback();
            if (error) *error = why;
        } else {
            moved = count;
        }
        db.close();
    }
    ServerConnection::Remove(conn);
    return moved;
}

} // namespace SetOwnership
