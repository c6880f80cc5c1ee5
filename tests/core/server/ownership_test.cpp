// A set that the administrator owns (made by an older version) is moved to the set owner role:
// wholly, once, in one transaction, without running anything of the set on the administrator's
// session; afterwards the owner's login does everyday work and has no rights beyond the set.

#include "core/server/ServerConnection.h"
#include "core/server/SetOwnership.h"
#include "tests/harness/DbTest.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

using yytest::DbTest;
using yytest::TestCluster;

namespace {

class SetOwnershipTest : public DbTest {
protected:
    ServerParams admin() const
    {
        const auto& info = TestCluster::Instance().Info();
        ServerParams p;
        p.host = info.host;
        p.port = info.port;
        p.user = info.user;
        return p;
    }
    // Objects of the set's schema not owned by `role` (objects of extensions keep their owner).
    int notOwnedBy(const QString& role)
    {
        return scalar("select (select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                      "  where n.nspname = 'public' and pg_get_userbyid(c.relowner) <> :v0) "
                      "+ (select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                      "  where n.nspname = 'public' and pg_get_userbyid(p.proowner) <> :v0 and not exists (select 1 from "
                      "  pg_depend d where d.objid = p.oid and d.deptype = 'e')) "
                      "+ (select count(*) from pg_type t join pg_namespace n on n.oid = t.typnamespace "
                      "  where n.nspname = 'public' and pg_get_userbyid(t.typowner) <> :v0 and not exists (select 1 from "
                      "  pg_depend d where d.objid in (t.oid, t.typelem) and d.deptype = 'e')) "
                      "+ (select count(*) from pg_database where datname = current_database() "
                      "  and pg_get_userbyid(datdba) <> :v0)",
                      {role})
            .toInt();
    }
};

TEST_F(SetOwnershipTest, ASetOfTheAdministratorIsMovedWhollyOnceAndRunsNothing)
{
    const QString role = ServerConnection::SetOwnerRole();
    QString error;
    ASSERT_TRUE(ServerConnection::EnsureSetOwnerRole(db(), role, &error)) << qPrintable(error);
    // What an older version left: everything the administrator's, with things of every kind, and
    // an event trigger that would run a command on the administrator's next command.
    const QString marker = QStringLiteral("/tmp/yy-owner-move-%1").arg(QCoreApplication::applicationPid());
    QFile::remove(marker);
    exec("create type yy_mood as enum ('ok', 'bad')");
    exec("create domain yy_code as varchar(10)");
    exec("create table yy_t (id serial primary key, m yy_mood, c yy_code, g integer generated always as identity)");
    exec("create materialized view yy_mv as select 1 as x");
    exec("create function yy_definer() returns int language sql security definer as 'select 1'");
    exec(QStringLiteral("create function yy_evt() returns event_trigger language plpgsql as $$ begin "
                        "execute format('copy (select 1) to program %L', 'touch %1'); end $$")
             .arg(marker));
    exec("create event trigger yy_evt on ddl_command_end execute function yy_evt()");
    ASSERT_GT(notOwnedBy(role), 100);

    // A failure part-way (the role does not exist) leaves everything as it was.
    EXPECT_EQ(SetOwnership::MoveToOwner(admin(), dbName(), "yy_no_such_role", &error), -1);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(scalar("select count(*) from pg_event_trigger").toInt(), 1);
    EXPECT_FALSE(QFile::exists(marker));

    QStringList done;
    const int moved = SetOwnership::MoveToOwner(admin(), dbName(), role, &error, &done);
    EXPECT_GT(moved, 100) << qPrintable(error);
    EXPECT_FALSE(QFile::exists(marker)) << "the event trigger fired on the administrator's session";
    EXPECT_EQ(scalar("select count(*) from pg_event_trigger").toInt(), 0);
    EXPECT_EQ(done.size(), 1);
    EXPECT_EQ(notOwnedBy(role), 0);
    EXPECT_FALSE(QFile::exists(marker));
    // Once: the next start finds nothing to do.
    EXPECT_EQ(SetOwnership::MoveToOwner(admin(), dbName(), role, &error), 0) << qPrintable(error);

    // The everyday connection: the owner's login works on the set and is not privileged.
    ServerParams owner = admin();
    owner.user = role;
    ASSERT_TRUE(ServerConnection::Open(QStringLiteral("own_login"), owner, dbName(), &error)) << qPrintable(error);
    {
        QSqlDatabase o = QSqlDatabase::database(QStringLiteral("own_login"), false);
        EXPECT_FALSE(ServerConnection::IsPrivileged(o));
        QSqlQuery q(o);
        EXPECT_TRUE(q.exec("insert into yy_t (m, c) values ('ok', 'a')")) << qPrintable(q.lastError().text());
        EXPECT_TRUE(q.exec("select count(*) from sys_setup")) << qPrintable(q.lastError().text());
        EXPECT_TRUE(q.exec("refresh materialized view yy_mv")) << qPrintable(q.lastError().text());
        // No way out of the set: no superuser, no server programs, no other roles.
        EXPECT_FALSE(q.exec(QStringLiteral("copy (select 1) to program 'touch %1'").arg(marker)));
        EXPECT_FALSE(q.exec("create role yy_other login"));
        EXPECT_FALSE(q.exec("alter role current_user superuser"));
        o.close();
    }
    ServerConnection::Remove(QStringLiteral("own_login"));
    EXPECT_FALSE(QFile::exists(marker));
}

// Rights somebody gave the owner role are taken back at the next start.
TEST_F(SetOwnershipTest, RightsAndMembershipsOfTheOwnerRoleAreTakenBack)
{
    const QString role = QStringLiteral("yy_owner_rights_%1").arg(QCoreApplication::applicationPid());
    QString error;
    ASSERT_TRUE(ServerConnection::EnsureSetOwnerRole(db(), role, &error)) << qPrintable(error);
    exec(QStringLiteral("alter role %1 superuser createrole createdb").arg(role));
    exec(QStringLiteral("grant pg_execute_server_program, pg_read_server_files to %1").arg(role));
    ASSERT_TRUE(ServerConnection::EnsureSetOwnerRole(db(), role, &error)) << qPrintable(error);
    EXPECT_EQ(scalar("select concat_ws(',', rolsuper, rolcreaterole, rolcreatedb, rolcanlogin) from pg_roles "
                     "where rolname = :v0",
                     {role})
                  .toString(),
              "f,f,f,t");
    EXPECT_EQ(scalar("select count(*) from pg_auth_members m join pg_roles r on r.oid = m.member "
                     "where r.rolname = :v0",
                     {role})
                  .toInt(),
              0);
    exec(QStringLiteral("drop role %1").arg(role));
}

} // namespace

// Start-up looks at the server's own database several times; under a hold every look goes over
// one connection of the administrator's, no other connection gets it, and it ends with the hold.
TEST_F(SetOwnershipTest, AMaintenanceHoldServesItsConnectionOverOneBackendUntilItEnds)
{
    auto backend = [](QSqlDatabase on) {
        int pid = -1;
        EXPECT_TRUE(ServerConnection::OnMaintenance(on, nullptr, [&](QSqlDatabase m) {
            QSqlQuery q(m);
            if (!q.exec(QStringLiteral("select pg_backend_pid(), current_database()")) || !q.next()) return false;
            EXPECT_EQ(q.value(1).toString(), ServerConnection::MaintenanceDatabase());
            pid = q.value(0).toInt();
            return true;
        }));
        return pid;
    };
    const QString other = QStringLiteral("yy_hold_other");
    int held = -1;
    {
        QSqlDatabase second = QSqlDatabase::cloneDatabase(db(), other);
        ASSERT_TRUE(second.open()) << qPrintable(second.lastError().text());
        ServerConnection::MaintenanceHold hold(db());
        held = backend(db());
        ASSERT_GT(held, 0);
        EXPECT_EQ(backend(db()), held);
        EXPECT_EQ(backend(db()), held);
        // Another connection opens its own, as without a hold.
        EXPECT_NE(backend(second), held);
        second.close();
    }
    QSqlDatabase::removeDatabase(other);
    // The held connection is closed with the hold: its backend ends, and a look opens a new one.
    EXPECT_NE(backend(db()), held);
    int left = 1;
    for (int i = 0; i < 200 && left > 0; ++i) {
        left = scalar("select count(*) from pg_stat_activity where pid = :v0", {held}).toInt();
        if (left > 0) QThread::msleep(20);
    }
    EXPECT_EQ(left, 0);
}
