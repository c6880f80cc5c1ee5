/*
 * Hands an account set's database over to a login role and keeps the record of which databases are
 * sets. SecureSet drives the handover: it has the role made, lets ResetSet put the database's
 * settings back, and calls MoveToOwner only when the database still has another owner. The other
 * functions work on the table yy_account_sets through OnMaintenance, and recordTable's answer (1,
 * 0 or -1) decides there whether the table is read, made first or the work given up.
 * RecordEarlierSets acts only while that table is not there, so it has to run before RecordSet or
 * MadeSets creates it.
 */
#include "core/server/SetOwnership.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <functional>

// These statements run on the administrator's connections to the server's maintenance database,
// to the registry and to a set being handed over (MoveToOwner's own), during the start-up before
// the data module has its connections, and inside the restore and the attach: not through the
// query class, whose lost-connection recovery would put the program's own connections back in
// their place, and whose statements are the open set's. Each reports its error as text.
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

// Works on a connection of its own and collects the outcome in `ok` and `why`: each step runs only
// while `ok` holds, and the end either commits everything or rolls everything back. The order
// matters, because the event triggers must be gone before the first ALTER and the database changes
// owner before its objects are listed.
int MoveToOwner(const ServerParams& admin, const QString& database, const QString& role, QString* error,
                QStringList* done)
{
    auto fail = [&](const QString& e) {
        if (error) *error = e;
        return -1;
    };
    // The role's name has to pass the same check as a database name, since both end up inside
    // statement text where nothing can be bound.
    if (!ServerConnection::IsValidDatabaseName(database) || !ServerConnection::IsValidDatabaseName(role))
        return fail(QStringLiteral("数据库或角色名称不正确"));
    // A fresh name for each call keeps this connection apart from the program's own and from
    // another move going on at the same time.
    const QString conn = QStringLiteral("yy_owner_move_") + QUuid::createUuid().toString(QUuid::Id128);
    // Stays -1 until the commit has succeeded, so a count never reaches the caller for work that
    // was rolled back.
    int moved = -1;
    {
        QString e;
        if (!ServerConnection::Open(conn, admin, database, &e)) {
            ServerConnection::Remove(conn);
            return fail(e);
        }
        QSqlDatabase db = QSqlDatabase::database(conn, false);
        QString why;
        // Utility statements such as ALTER and DROP take no bound values, hence plain text. The
        // failing statement goes into `why` before the server's message, because with dozens of
        // ALTERs the message alone may not tell which one failed.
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
        // Counts the event triggers dropped as well as the changes of owner: one event trigger,
        // the database and three tables give 5.
        int count = 0;
        if (ok) {
            QSqlQuery q(db);
            // The names are read to the end before the first drop, so the catalog is not changed
            // under a result still being read. The drops belong to the transaction and come back
            // if a later step fails.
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
            // current_database() is the set itself, as the connection was opened on it. A database
            // that has the right owner already is neither altered nor counted.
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
            // With search_path cut down to pg_catalog, the casts to regclass, regprocedure and
            // regtype print the names of the set's objects with their schema, so each statement
            // hits exactly the object found. Sequences that belong to a column are left out
            // because they follow their table, as row types and array types follow theirs. A
            // schema owned by pg_database_owner is left out too: that role stands for whoever owns
            // the database, which the step above has settled.
            q.prepare(QString::fromLatin1(kForeignOwned));
            q.bindValue(QStringLiteral(":v0"), role);
            ok = q.exec();
            if (!ok) why = ServerConnection::ErrorText(q.lastError());
            QStringList statements;
            // Column 0 only sorts (schemas, relations, routines, types); column 1 is the
            // statement's beginning. "alter table public.t" becomes "alter table public.t owner
            // to" and the quoted role.
            while (ok && q.next())
                statements << q.value(1).toString() + QStringLiteral(" owner to ") + quotedRole;
            for (const QString& s : statements) {
                if (!(ok = run(s))) break;
                ++count;
            }
        }
        // A commit can still fail after every statement went through; it then counts as a failed
        // move like any other.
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
    // Comes after the block on purpose: its end destroys `db` and the queries, and Qt wants no
    // handle to a connection left in use when the connection is removed.
    ServerConnection::Remove(conn);
    return moved;
}

// MadeSets recognises a set by comparing its database's owner with this name, so another formula
// here would leave existing owners unrecognised.
QString RoleOf(const QString& database)
{
    // The hash is taken from the name as written, before the lowering and cutting below. "Abc" and
    // "abc" therefore both start with yy_set_abc_ but end differently, and so do long names that
    // share their first 40 characters.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    // At most 7 + 40 + 1 + 8 = 56 characters, which for an ASCII name stays below PostgreSQL's
    // limit of 63 bytes, past which the server would cut the name short.
    return RolePrefix + database.toLower().left(40) + QLatin1Char('_') + hash;
}

// First reads what is out of order and builds the statements, then runs them one by one, stopping
// at the first failure. It opens no transaction itself. Since a second call finds only what is
// still out of order, repeating it after a failure finishes the work.
bool ResetSet(QSqlDatabase admin, const QString& database, const QString& role, QStringList* done, QString* error)
{
    if (!ServerConnection::IsValidDatabaseName(database) || !ServerConnection::IsValidDatabaseName(role)) {
        if (error) *error = QStringLiteral("数据库或角色名称不正确");
        return false;
    }
    QStringList statements, lines;
    {
        // Settings of the role (everywhere or in one database) and of the database (for anyone).
        QSqlQuery q(admin);
        // In pg_db_role_setting an oid of 0 means "every role" or "every database"; the left joins
        // find no name for it and coalesce makes it empty. The condition takes the role's settings
        // in whatever database, and this database's settings for whatever role, so other roles'
        // settings for it go as well.
        q.prepare(QStringLiteral(
            "select coalesce(r.rolname, ''), coalesce(d.datname, '') from pg_catalog.pg_db_role_setting s "
            "left join pg_catalog.pg_roles r on r.oid = s.setrole "
            "left join pg_catalog.pg_database d on d.oid = s.setdatabase "
            "where s.setrole = (select oid from pg_catalog.pg_roles where rolname = :v0) "
            "or s.setdatabase = (select oid from pg_catalog.pg_database where datname = :v1) order by 1, 2"));
        q.bindValue(QStringLiteral(":v0"), role);
        q.bindValue(QStringLiteral(":v1"), database);
        if (!q.exec()) {
            if (error) *error = ServerConnection::ErrorText(q.lastError());
            return false;
        }
        while (q.next()) {
            const QString r = q.value(0).toString(), d = q.value(1).toString();
            // Both names cannot be empty, because the query asks for the role or the database by
            // its real oid. An empty role is a setting of the database for everyone, an empty
            // database a setting of the role everywhere, and two names a setting of that role in
            // that database alone.
            if (r.isEmpty()) {
                statements << QStringLiteral("alter database %1 reset all").arg(ServerConnection::QuoteIdentifier(d));
                lines << QStringLiteral("账套 %1：清除数据库的设置").arg(database);
            } else if (d.isEmpty()) {
                statements << QStringLiteral("alter role %1 reset all").arg(ServerConnection::QuoteIdentifier(r));
                lines << QStringLiteral("账套 %1：清除角色 %2 的设置").arg(database, r);
            } else {
                statements << QStringLiteral("alter role %1 in database %2 reset all")
                                  .arg(ServerConnection::QuoteIdentifier(r), ServerConnection::QuoteIdentifier(d));
                lines << QStringLiteral("账套 %1：清除角色 %2 在数据库 %3 中的设置").arg(database, r, d);
            }
        }
    }
    {
        // The database's own flags, its comment and who besides its owner may connect.
        QSqlQuery q(admin);
        // A null datacl stands for the built-in defaults, which acldefault spells out; without it
        // PUBLIC's default right to connect would be overlooked. aclexplode gives a row for each
        // privilege, so PUBLIC with CONNECT and TEMPORARY comes twice and `distinct` names it
        // once. Role names come out of quote_ident ready to be put into the REVOKE below.
        q.prepare(QStringLiteral(
            "select not d.datallowconn or d.datconnlimit <> -1 or d.datistemplate, "
            "shobj_description(d.oid, 'pg_database') is not null, "
            "(select string_agg(distinct case when a.grantee = 0 then 'public' else quote_ident(pg_get_userbyid(a.grantee)) "
            "end, ', ') from aclexplode(coalesce(d.datacl, acldefault('d', d.datdba))) a where a.grantee <> d.datdba) "
            "from pg_catalog.pg_database d where d.datname = :v0"));
        q.bindValue(QStringLiteral(":v0"), database);
        if (!q.exec()) {
            if (error) *error = ServerConnection::ErrorText(q.lastError());
            return false;
        }
        // No row means there is no such database; nothing is added here, and SecureSet reports the
        // missing database with its own query.
        if (q.next()) {
            const QString quoted = ServerConnection::QuoteIdentifier(database);
            // One wrong flag is enough to set all three again, which changes nothing for those
            // already right.
            if (q.value(0).toBool()) {
                statements << QStringLiteral("alter database %1 with allow_connections true connection limit -1 "
                                             "is_template false")
                                  .arg(quoted);
                lines << QStringLiteral("账套 %1：恢复数据库的连接设置").arg(database);
            }
            if (q.value(1).toBool()) {
                statements << QStringLiteral("comment on database %1 is null").arg(quoted);
                lines << QStringLiteral("账套 %1：清除数据库的注释").arg(database);
            }
            // string_agg over no rows is null and arrives as an empty text: nobody besides the
            // owner has a right, so there is nothing to revoke.
            const QString others = q.value(2).toString();
            if (!others.isEmpty()) {
                statements << QStringLiteral("revoke all on database %1 from %2").arg(quoted, others);
                // PUBLIC alone is what a newly created database has by default, so that revoke is
                // left out of the report; a line appears only when a named role had rights.
                if (others != QLatin1String("public"))
                    lines << QStringLiteral("账套 %1：收回其他角色的连接权限（%2）").arg(database, others);
            }
        }
    }
    for (const QString& sql : std::as_const(statements)) {
        QSqlQuery q(admin);
        if (!q.exec(sql)) {
            if (error) *error = sql + QStringLiteral(": ") + ServerConnection::ErrorText(q.lastError());
            return false;
        }
    }
    // The lines are handed over only when every statement has succeeded; after a failure `done`
    // gets none of them, even though the earlier statements may have taken effect.
    if (done) *done << lines;
    return true;
}

int SecureSet(QSqlDatabase admin, const ServerParams& adminParams, const QString& database, const QString& role,
              QStringList* done, QString* error)
{
    // The role must exist before anything can be given to it. ResetSet also has to precede
    // MoveToOwner because PostgreSQL refuses even a superuser's login to a database with
    // allow_connections off, and the move logs in to the set.
    if (!ServerConnection::EnsureSetOwnerRole(admin, role, error) || !ResetSet(admin, database, role, done, error))
        return -1;
    QSqlQuery q(admin);
    q.prepare(QStringLiteral("select pg_get_userbyid(datdba) = :v0 from pg_catalog.pg_database where datname = :v1"));
    q.bindValue(QStringLiteral(":v0"), role);
    q.bindValue(QStringLiteral(":v1"), database);
    // A query that ran but found no row leaves no valid error, which is how a missing database is
    // told from a failed query.
    if (!q.exec() || !q.next()) {
        if (error) *error = q.lastError().isValid() ? ServerConnection::ErrorText(q.lastError())
                                                    : QStringLiteral("数据库不存在：%1").arg(database);
        return -1;
    }
    // The database's owner alone decides here. MoveToOwner changes it in the same transaction as
    // the objects, so a move broken off part-way leaves the old owner in place and is done again
    // by the next call.
    if (q.value(0).toBool()) return 0;
    return MoveToOwner(adminParams, database, role, error, done);
}

namespace {

// 1 when the record's table is there and the administrator's own, 0 when not (one that somebody
// else made under its name is dropped: it is not trusted), -1 on error.
int recordTable(QSqlDatabase m, QString* error)
{
    // to_regclass gives null for a missing table where a cast would raise an error, so the query
    // then simply has no row. Callers that only want to look, such as SetRefusal, can also cause
    // the drop below.
    QSqlQuery q(m);
    if (!q.exec(QStringLiteral("select pg_get_userbyid(relowner) = session_user from pg_catalog.pg_class "
                               "where oid = pg_catalog.to_regclass('public.yy_account_sets')"))) {
        if (error) *error = ServerConnection::ErrorText(q.lastError());
        return -1;
    }
    if (!q.next()) return 0;
    if (q.value(0).toBool()) return 1;
    // Ends the result still held by `q` before the table is dropped on the same connection. After
    // the drop the answer is 0, as if the table had never been there, and the caller makes a new
    // one when it needs it.
    q.finish();
    return ServerConnection::Run(m, QStringLiteral("drop table public.yy_account_sets cascade"), {}, error) ? 0 : -1;
}

// "if not exists" accepts whatever table bears the name, so recordTable has to be asked first. It
// also makes a repeated call harmless, which MadeSets relies on.
bool makeRecordTable(QSqlDatabase m, QString* error)
{
    return ServerConnection::Run(m,
                                 QStringLiteral("create table if not exists public.yy_account_sets "
                                                "(datoid oid primary key, name text not null)"),
                                 {}, error) &&
           ServerConnection::Run(m, QStringLiteral("revoke all on public.yy_account_sets from public"), {}, error);
}

// Oid and name are both taken from pg_database, so a name the server does not have inserts nothing
// and still returns true; callers that need to know must look first. Lookups go by oid alone: a
// set that is renamed stays a set, and recording it again only brings the stored name up to date.
bool insertRecord(QSqlDatabase m, const QString& database, QString* error)
{
    // Records of databases that are gone go first (a new database may get the oid of one of them).
    return ServerConnection::Run(m,
                                 QStringLiteral("delete from public.yy_account_sets where datoid not in "
                                                "(select oid from pg_catalog.pg_database)"),
                                 {}, error) &&
           ServerConnection::Run(m,
                                 QStringLiteral("insert into public.yy_account_sets (datoid, name) "
                                                "select oid, datname from pg_catalog.pg_database where datname = :v0 "
                                                "on conflict (datoid) do update set name = excluded.name"),
                                 {database}, error);
}

// Compares without regard to case, so "Template1" is reserved as well. An empty registry name is
// passed over and reserves nothing.
bool reservedName(const QString& database, const QString& registryName)
{
    const QStringList reserved{registryName, ServerConnection::MaintenanceDatabase(), QStringLiteral("template0"),
                               QStringLiteral("template1")};
    for (const QString& r : reserved)
        if (!r.isEmpty() && r.compare(database, Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

bool RecordSet(QSqlDatabase admin, const QString& database, QString* error)
{
    return ServerConnection::OnMaintenance(admin, error, [&](QSqlDatabase m) {
        // 1 goes straight to the insert, 0 makes the table first, and -1 stops with the error
        // recordTable has set.
        const int table = recordTable(m, error);
        return table >= 0 && (table == 1 || makeRecordTable(m, error)) && insertRecord(m, database, error);
    });
}

// Refuses unless the record confirms the set: the checks of the name come first and need no
// server, then the database must exist, be no template and have its oid in the record.
QString SetRefusal(QSqlDatabase admin, const QString& database, const QString& registryName)
{
    if (!ServerConnection::IsValidDatabaseName(database))
        return QStringLiteral("数据库名称不正确：%1").arg(database);
    if (reservedName(database, registryName))
        return QStringLiteral("%1 是数据库服务器自己的数据库或注册数据库，不是账套").arg(database);
    QString refusal, error;
    const bool looked = ServerConnection::OnMaintenance(admin, &error, [&](QSqlDatabase m) {
        const int table = recordTable(m, &error);
        if (table < 0) return false;
        QSqlQuery q(m);
        // PostgreSQL rejects a statement that names a missing table, so without the record the
        // answer is a constant false, and every database counts as not made by the program.
        q.prepare(table == 1 ? QStringLiteral("select d.datistemplate, exists (select 1 from public.yy_account_sets s "
                                              "where s.datoid = d.oid) from pg_catalog.pg_database d where d.datname = :v0")
                             : QStringLiteral("select d.datistemplate, false from pg_catalog.pg_database d "
                                              "where d.datname = :v0"));
        q.bindValue(QStringLiteral(":v0"), database);
        if (!q.exec()) {
            error = ServerConnection::ErrorText(q.lastError());
            return false;
        }
        if (!q.next())
            refusal = QStringLiteral("数据库 %1 不存在").arg(database);
        else if (q.value(0).toBool())
            refusal = QStringLiteral("%1 是模板数据库，不是账套").arg(database);
        else if (!q.value(1).toBool())
            refusal = QStringLiteral("数据库 %1 不是本程序建立的账套").arg(database);
        return true;
    });
    // A lookup that failed is a refusal too, never an empty text, since callers read empty as
    // "this is a set".
    if (!looked) return QStringLiteral("不能确认数据库 %1 是账套：%2").arg(database, error);
    return refusal;
}

QStringList RecordEarlierSets(QSqlDatabase admin, const QStringList& registered, const QString& registryName)
{
    QStringList recorded;
    ServerConnection::OnMaintenance(admin, nullptr, [&](QSqlDatabase m) {
        // Both 1 (the record exists) and -1 (it could not be looked at) end the work here. Making
        // the table, even if no database gets recorded afterwards, is what keeps this from
        // happening a second time.
        if (recordTable(m, nullptr) != 0 || !makeRecordTable(m, nullptr)) return false;
        for (const QString& database : registered) {
            if (!ServerConnection::IsValidDatabaseName(database) || reservedName(database, registryName)) continue;
            // insertRecord reports success for a database that does not exist, so existence is
            // checked here; otherwise the returned list could name databases that are gone. One
            // that fails the check is skipped and the loop goes on with the next.
            QSqlQuery q(m);
            q.prepare(QStringLiteral("select datistemplate from pg_catalog.pg_database where datname = :v0"));
            q.bindValue(QStringLiteral(":v0"), database);
            if (!q.exec() || !q.next() || q.value(0).toBool()) continue;
            if (insertRecord(m, database, nullptr)) recorded << database;
        }
        return true;
    });
    return recorded;
}

QStringList MadeSets(QSqlDatabase admin, const QString& registryName, QString* error)
{
    QStringList sets;
    const bool looked = ServerConnection::OnMaintenance(admin, error, [&](QSqlDatabase m) {
        const int table = recordTable(m, error);
        if (table < 0) return false;
        QSqlQuery q(m);
        // Ordering by oid puts older databases first, as the server hands oids out in rising order
        // until its counter wraps. Without the record table the third column is a constant false,
        // and only the owner can then show that a database is a set.
        if (!q.exec(QStringLiteral("select d.datname, pg_catalog.pg_get_userbyid(d.datdba), %1 "
                                   "from pg_catalog.pg_database d where not d.datistemplate order by d.oid")
                        .arg(table == 1 ? QStringLiteral("exists (select 1 from public.yy_account_sets s "
                                                         "where s.datoid = d.oid)")
                                        : QStringLiteral("false")))) {
            if (error) *error = ServerConnection::ErrorText(q.lastError());
            return false;
        }
        QStringList unrecorded;
        while (q.next()) {
            const QString database = q.value(0).toString();
            if (!ServerConnection::IsValidDatabaseName(database) || reservedName(database, registryName)) continue;
            const bool recorded = q.value(2).toBool();
            // Without a record the owner must be exactly the role RoleOf gives for this name. A
            // set still owned by the administrator, or one renamed since it got its role, is
            // therefore not found this way.
            if (!recorded && q.value(1).toString() != RoleOf(database)) continue;
            sets << database;
            if (!recorded) unrecorded << database;
        }
        // The result is ended before the same connection writes the new records.
        q.finish();
        // `table` keeps its first value, so with no table at the start makeRecordTable runs again
        // for each database; its statements allow that.
        for (const QString& database : std::as_const(unrecorded))
            if ((table == 0 && !makeRecordTable(m, error)) || !insertRecord(m, database, error)) return false;
        return true;
    });
    // If recording fails, the sets already found are dropped as well. An empty list thus means
    // either no sets or a failure, and only the error text tells them apart.
    return looked ? sets : QStringList();
}

bool CloseServerDatabases(QSqlDatabase admin, const QString& registryName, bool everyDatabase, QStringList* done,
                          QString* error)
{
    QStringList open;
    const bool looked = ServerConnection::OnMaintenance(admin, error, [&](QSqlDatabase m) {
        const int table = recordTable(m, error);
        if (table < 0) return false;
        QSqlQuery q(m);
        // Grantee 0 is PUBLIC, and a null datacl is again read as its defaults. Only databases
        // that PUBLIC can connect to are listed, so a second run finds nothing left to do. The
        // server's own databases and the registry are listed whatever `everyDatabase` says; with
        // it the others join, except recorded sets. When the record table is missing no set can be
        // excepted, and the condition is `:v2` alone.
        q.prepare(QStringLiteral(
                      "select d.datname from pg_catalog.pg_database d where exists (select 1 from "
                      "pg_catalog.aclexplode(coalesce(d.datacl, pg_catalog.acldefault('d', d.datdba))) a "
                      "where a.grantee = 0 and a.privilege_type = 'CONNECT') and (d.datname in (:v0, :v1, "
                      "'template0', 'template1') or (:v2 %1)) order by 1")
                      .arg(table == 1 ? QStringLiteral("and not exists (select 1 from public.yy_account_sets s "
                                                       "where s.datoid = d.oid)")
                                      : QString()));
        q.bindValue(QStringLiteral(":v0"), ServerConnection::MaintenanceDatabase());
        q.bindValue(QStringLiteral(":v1"), registryName);
        q.bindValue(QStringLiteral(":v2"), everyDatabase);
        if (!q.exec()) {
            if (error) *error = ServerConnection::ErrorText(q.lastError());
            return false;
        }
        while (q.next())
            open << q.value(0).toString();
        return true;
    });
    if (!looked) return false;
    // Connect and temporary are the two rights PUBLIC has on a database by default; rights granted
    // to named roles stay. Each line is added right after its revoke, so after a failure `done`
    // still tells which databases were changed.
    for (const QString& database : std::as_const(open)) {
        if (!ServerConnection::Run(admin,
                                   QStringLiteral("revoke connect, temporary on database ") +
                                       ServerConnection::QuoteIdentifier(database) + QStringLiteral(" from public"),
                                   {}, error))
            return false;
        if (done) *done << QStringLiteral("收回所有人连接数据库 %1 的权限").arg(database);
    }
    return true;
}

} // namespace SetOwnership
