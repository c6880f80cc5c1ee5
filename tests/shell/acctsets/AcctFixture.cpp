/*
 * Gives each test a registry database and data module of its own, and takes both down afterwards.
 * SetUp registers the harness's test database as the default set and makes it the open one through
 * the globals. The helpers then run SQL on the registry connection, on one shared administrator
 * connection or on named connections opened on request. Names from freshName and connectTo collect
 * in lists that TearDown works through, so a database or connection made without them is not
 * cleaned up here. The login helpers take an operator's mark and look it up among the server's
 * locks.
 */
#include "AcctFixture.h"

#include "core/auth/Rights.h"
#include "core/db/ScriptRunner.h"
#include "core/dm/Globals.h"
#include "core/upgrade/AccountSetSchema.h"
#include "shell/acctsets/AccountSetSwitch.h"
#include "shell/acctsets/LoginLockMove.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

namespace acctsettest {

namespace {

// Key in Qt's global connection table, under which admin() finds its connection again and TearDown
// removes it.
const QString AdminConnection = QStringLiteral("acct_admin");

QString quoted(const QString& name)
{
    return ServerConnection::QuoteIdentifier(name);
}

} // namespace

void AcctTest::SetUp()
{
    DbTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the code would go on without its database.
    if (HasFatalFailure()) return;
    const yytest::ClusterInfo& info = yytest::TestCluster::Instance().Info();

    m_dm = std::make_unique<TDM>();
    ASSERT_EQ(DM, m_dm.get());
    m_dm->Server.host = info.host;
    m_dm->Server.port = info.port;
    m_dm->Server.user = info.user;
    m_dm->RegistryDBName = QStringLiteral("yyreg_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    // A copy of the name, because a test may point RegistryDBName elsewhere and the module is
    // already destroyed when TearDown drops the registry.
    m_registry = m_dm->RegistryDBName;
    execOn(admin(), QStringLiteral("create database ") + quoted(m_registry));
    QString error;
    ASSERT_TRUE(m_dm->ConnectDatabase(m_dm->ADObasicDB, m_registry, &error)) << error.toStdString();
    QStringList errors;
    ASSERT_TRUE(RunScriptMemo(m_dm->ADObasicDB, SchemaFileText(QStringLiteral("registry/DBSet.sql")), &errors))
        << errors.join('\n').toStdString();

    registryExec(QStringLiteral("insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values(:v0,:v1,:v2,:v3,1)"),
                 {QStringLiteral("账套甲"), QStringLiteral("2024-01-01"), QStringLiteral("测试"), dbName()});
    CurrentDBName = dbName();
    CurrentAccountSetName = QStringLiteral("账套甲");

    // A call to this hook becomes a test failure instead of ending the whole test process.
    AccountSetHooks::EndProgram = [](int code) { ADD_FAILURE() << "the program was ended with code " << code; };
}

void AcctTest::TearDown()
{
    ResetSessionState();
    CurrentDBName.clear();
    CurrentAccountSetName.clear();
    for (const QString& c : m_connections)
        ServerConnection::Remove(c);
    m_connections.clear();
    // The module goes before the drops, since its connections are on databases that are about to
    // disappear; "with (force)" ends sessions that still remain.
    m_dm.reset();
    QStringList drop = m_created;
    // The name is still empty when SetUp stopped early. Names that were handed out but have no
    // database are passed over by the check below.
    if (!m_registry.isEmpty()) drop << m_registry;
    for (const QString& name : drop)
        if (databaseExists(name))
            execOn(admin(), QStringLiteral("drop database ") + quoted(name) + QStringLiteral(" with (force)"));
    // Last of the connections, because the checks and drops above run on it.
    ServerConnection::Remove(AdminConnection);
    DbTest::TearDown();
}

QString AcctTest::freshName()
{
    // Lowercase letters, digits and "_" only, 17 characters in all, so tests can also put the name
    // into SQL unquoted. It is listed before any database exists, so a half-finished creation is
    // dropped too.
    const QString name = QStringLiteral("acct_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    m_created << name;
    return name;
}

QString AcctTest::createSet(const QString& setName, const QString& remark)
{
    NewAccountSet s;
    s.Name = setName;
    s.DBName = freshName();
    s.Remark = remark;
    AccountSetStore st = store();
    auto problem = st.Create(s);
    // An EXPECT, because a fatal assertion cannot be used in a function that returns a value; the
    // name is returned even after a refusal.
    EXPECT_FALSE(problem) << (problem ? problem->Message.toStdString() : std::string());
    return s.DBName;
}

QSqlDatabase AcctTest::admin()
{
    if (QSqlDatabase::contains(AdminConnection)) return QSqlDatabase::database(AdminConnection);
    return yytest::TestCluster::Instance().Connect(AdminConnection, QStringLiteral("postgres"));
}

QSqlDatabase AcctTest::connectTo(const QString& database, const QString& connectionName)
{
    if (!m_connections.contains(connectionName)) m_connections << connectionName;
    ServerConnection::Remove(connectionName);
    QString error;
    EXPECT_TRUE(ServerConnection::Open(connectionName, m_dm->Server, database, &error)) << error.toStdString();
    // With false Qt does not try to open again, so a failed Open reaches the caller as a closed
    // connection.
    return QSqlDatabase::database(connectionName, false);
}

bool AcctTest::databaseExists(const QString& name)
{
    // The comparison is case-sensitive: "Postgres" counts as missing although "postgres" exists.
    return scalarOn(admin(), QStringLiteral("select count(*) from pg_database where datname=:v0"), {name}).toInt() > 0;
}

QStringList AcctTest::registryNames()
{
    QSqlQuery q(m_dm->ADObasicDB);
    EXPECT_TRUE(q.exec(QStringLiteral("select S_Name from DBSet order by id"))) << q.lastError().text().toStdString();
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QVariant AcctTest::registryScalar(const QString& sql, const QVariantList& values)
{
    return scalarOn(m_dm->ADObasicDB, sql, values);
}

void AcctTest::registryExec(const QString& sql, const QVariantList& values)
{
    execOn(m_dm->ADObasicDB, sql, values);
}

QVariant AcctTest::scalarOn(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    QSqlQuery q(db);
    bool ok;
    // Statements without values run directly, as PostgreSQL cannot prepare utility statements such
    // as "create database". Otherwise values[0] is bound to :v0, values[1] to :v1 and so on.
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        for (int i = 0; ok && i < values.size(); ++i)
            q.bindValue(QStringLiteral(":v%1").arg(i), values[i]);
        ok = ok && q.exec();
    }
    EXPECT_TRUE(ok) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    // A failed statement and an empty result both give an invalid QVariant, which reads as 0 or as
    // empty text; only the failure is reported, by the line above.
    return ok && q.next() ? q.value(0) : QVariant();
}

void AcctTest::execOn(QSqlDatabase db, const QString& sql, const QVariantList& values)
{
    scalarOn(db, sql, values);
}

void AcctTest::loginAs(const QString& user)
{
    CurrentUserName = user;
    ASSERT_TRUE(LoadOperatorRights(user)) << "no operator " << user.toStdString();
    ASSERT_TRUE(m_dm->GetUse()) << user.toStdString() << " is logged in already";
}

QStringList AcctTest::markHolders(const QString& user)
{
    QSqlQuery q(admin());
    // pg_locks shows a 64-bit advisory key in two halves, the high one in classid and the low one
    // in objid, with objsubid 1. Key 4294967298, for example, appears as classid 1 and objid 2.
    // The masks also cut off the sign bits of a negative key.
    q.prepare(QStringLiteral("with k as (select hashtextextended(:v0, 0) as key) "
                             "select d.datname, l.pid from pg_locks l join pg_database d on d.oid=l.database, k "
                             "where l.locktype='advisory' and l.granted and l.objsubid=1 "
                             "and l.classid=((k.key >> 32) & 4294967295)::oid and l.objid=(k.key & 4294967295)::oid "
                             "order by d.datname"));
    q.bindValue(QStringLiteral(":v0"), LoginMarkName(user));
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    // Other tests may use the same cluster, so only sessions on this test's databases are
    // reported.
    QStringList mine = m_created;
    mine << dbName();
    QStringList out;
    while (q.next()) {
        const QString datname = q.value(0).toString();
        if (mine.contains(datname)) out << datname + QLatin1Char(':') + q.value(1).toString();
    }
    return out;
}

QStringList AcctTest::settledMarkHolders(const QString& user, int expected)
{
    QElapsedTimer clock;
    clock.start();
    QStringList holders = markHolders(user);
    // Only the number of holders is compared. After five seconds the last list is returned as it
    // is, so the caller's own assertion shows who still holds the mark.
    while (holders.size() != expected && clock.elapsed() < 5000) {
        QThread::msleep(20);
        holders = markHolders(user);
    }
    return holders;
}

} // namespace acctsettest
