/*
 * Gives each test its own database and carries its SQL there. SetUp creates the database, connects
 * to it and points the global RmoHelper at a helper owned by the fixture; TearDown undoes this in
 * reverse. The query helpers share one binding routine and turn an EDatabaseError into a test
 * failure instead of letting it escape.
 */
#include "tests/harness/DbTest.h"

namespace yytest {

void DbTest::SetUp()
{
    auto& cluster = TestCluster::Instance();
    m_dbName = cluster.CreateDatabase();
    QSqlDatabase db = cluster.Connect(kMainConnection, m_dbName);
    ASSERT_TRUE(db.isOpen()) << "cannot open the test database";
    m_rmo = std::make_unique<TRmoHelper>(0);
    m_rmo->Connection = db;
    RmoHelper = m_rmo.get();
}

void DbTest::TearDown()
{
    if (RmoHelper == m_rmo.get()) RmoHelper = nullptr;
    // The helper holds a copy of the main connection, so it must go before removeDatabase, which
    // expects no handle still in use.
    m_rmo.reset();
    for (const QString& name : m_extraConnections) {
        // Passing false fetches the connection without reopening it if it is already closed.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    m_extraConnections.clear();
    QSqlDatabase::database(kMainConnection, false).close();
    QSqlDatabase::removeDatabase(kMainConnection);
    TestCluster::Instance().DropDatabase(m_dbName);
}

namespace {
void bind(TMyADOQuery& q, const QString& sql, const QVariantList& values)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(sql);
    // Names follow list position: two values fill v0 and v1.
    for (int i = 0; i < values.size(); ++i) q.Param(QStringLiteral("v%1").arg(i), values[i]);
}
} // namespace

int DbTest::exec(const QString& sql, const QVariantList& values)
{
    TMyADOQuery q(db());
    bind(q, sql, values);
    try {
        return q.ExecSQL();
    } catch (const EDatabaseError& e) {
        ADD_FAILURE() << "SQL failed: " << qPrintable(sql) << "\n" << e.what();
        return -1;
    }
}

QVariant DbTest::scalar(const QString& sql, const QVariantList& values)
{
    auto q = open(sql, values);
    if (!q || q->IsEmpty()) return QVariant();
    return q->Fields(0).Value();
}

std::unique_ptr<TMyADOQuery> DbTest::open(const QString& sql, const QVariantList& values)
{
    auto q = std::make_unique<TMyADOQuery>(db());
    bind(*q, sql, values);
    try {
        q->Open();
    } catch (const EDatabaseError& e) {
        ADD_FAILURE() << "SQL failed: " << qPrintable(sql) << "\n" << e.what();
    }
    return q;
}

QSqlDatabase DbTest::secondConnection(const QString& name)
{
    if (!m_extraConnections.contains(name)) m_extraConnections.append(name);
    // A repeated call with the same name shares one connection.
    if (QSqlDatabase::contains(name)) return QSqlDatabase::database(name);
    return TestCluster::Instance().Connect(name, m_dbName);
}

} // namespace yytest
