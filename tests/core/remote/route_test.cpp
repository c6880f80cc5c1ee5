// The remote route of the query class and the transaction object, entering the remote mode, and
// the script runner behind the local OpenSQL and ExecText.

#include "tests/core/remote/RemoteFixture.h"

#include "core/db/ScriptRunner.h"
#include "core/db/TRmoHelper.h"
#include "core/db/remote/LoadNet.h"
#include "core/db/remote/RemoteProtocol.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/MsgBoxScript.h"

#include <QDir>
#include <QFile>

using namespace yytest;

namespace {

// Makes a helper the program's transaction object for the scope.
struct UseHelper {
    // The pointer found here is put back by the destructor. The helper is not owned, so it has to
    // outlive this object.
    explicit UseHelper(TRmoHelper* h) : previous(RmoHelper) { RmoHelper = h; }
    ~UseHelper() { RmoHelper = previous; }
    TRmoHelper* previous;
};

} // namespace

// Connects a TRmoHelper to the fixture's server and installs it as the global RmoHelper, so that
// code looking up the global works on the same connection as direct calls on the helper.
class RemoteRoute : public RemoteFixture {
protected:
    void SetUp() override
    {
        RemoteFixture::SetUp();
        helper = std::make_unique<TRmoHelper>(server->port());
        helper->Client()->SetSettings(settings());
        ASSERT_TRUE(helper->Connect(QStringLiteral("127.0.0.1"), -1));
        ASSERT_TRUE(helper->Remote());
        // Installed last: a failed assertion above leaves SetUp early with the global untouched,
        // and resetting the empty pointers in TearDown then does nothing.
        use = std::make_unique<UseHelper>(helper.get());
    }
    void TearDown() override
    {
        // The global must be restored before the helper is destroyed, or RmoHelper would point at
        // a deleted object.
        use.reset();
        helper.reset();
        RemoteFixture::TearDown();
    }
    std::unique_ptr<TRmoHelper> helper;
    std::unique_ptr<UseHelper> use;
};

TEST_F(RemoteRoute, QueriesWithNetChainGoThroughTheClient)
{
    TMyADOQuery q(QSqlDatabase{}); // no local connection at all
    q.NetChain = true;
    q.SQL.Add(QStringLiteral("select id, name from goods where id >= :low and name <> :skip order by id"));
    // The value holds a quote and a whole drop statement. Bound as a parameter it is only compared
    // with name, so goods must still hold its three rows further down.
    q.Param(QStringLiteral("low"), 1).Param(QStringLiteral("skip"), QStringLiteral("x'; drop table goods; --"));
    q.SetFiltered(true);
    q.Open();
    EXPECT_FALSE(q.Filtered());
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("name").AsString(), QStringLiteral("阿莫西林胶囊"));
    // The server sees :low and :skip as positional marks in their order in the text, with none of
    // the values in the statement.
    EXPECT_EQ(server->Statements().last(),
              QStringLiteral("select id, name from goods where id >= ? and name <> ? order by id"));

    TMyADOQuery upd(QSqlDatabase{});
    upd.NetChain = true;
    upd.SQL.Add(QStringLiteral("update goods set note = :n where id <= :id"));
    upd.Param(QStringLiteral("n"), QStringLiteral("error: it's ok")).Param(QStringLiteral("id"), 2);
    EXPECT_EQ(upd.ExecSQL(), 2);
    EXPECT_EQ(upd.RowsAffected, 2);
    EXPECT_EQ(localScalar(QStringLiteral("select note from goods where id = 1")).toString(), QStringLiteral("error: it's ok"));

    // A parameter that was never given is refused before anything is sent.
    TMyADOQuery missing(QSqlDatabase{});
    missing.NetChain = true;
    missing.SQL.Add(QStringLiteral("delete from goods where id = :id"));
    EXPECT_THROW(missing.ExecSQL(), EDatabaseError);
    EXPECT_EQ(localScalar(QStringLiteral("select count(*) from goods")).toInt(), 3);

    // OpenSQL and ExecText send their text.
    TMyADOQuery t(QSqlDatabase{});
    helper->OpenSQL(t, QStringLiteral("select count(*) as n from goods"));
    EXPECT_EQ(t.FieldByName("n").AsInteger(), 3);
    // On the remote route the result is the number of changed rows, here all three, whereas the
    // local script runner below gives 9999.
    EXPECT_EQ(helper->ExecText(QStringLiteral("update goods set flag = 9")), 3);
}

TEST_F(RemoteRoute, TransactionsOfTheHelperRunOnTheServer)
{
    // Each call makes its own query, so the inserts share a transaction only through the
    // connection of the installed helper.
    auto insert = [](int id) {
        TMyADOQuery q(QSqlDatabase{});
        q.NetChain = true;
        q.SQL.Add(QStringLiteral("insert into goods (id, name) values (:id, 'n')"));
        q.Param(QStringLiteral("id"), id);
        q.ExecSQL();
    };
    // A save that fails at its last statement leaves nothing.
    EXPECT_THROW(InTransaction([&] {
                     insert(40);
                     insert(41);
                     insert(40); // duplicate key
                 }),
                 EDatabaseError);
    // A level left open would turn the BeginTrans below into a nested one.
    EXPECT_FALSE(helper->InTransaction());
    EXPECT_EQ(localScalar(QStringLiteral("select count(*) from goods where id >= 40")).toInt(), 0);

    // Nested: the inner level rolls back alone, the outer commits.
    helper->BeginTrans();
    insert(50);
    helper->BeginTrans();
    insert(51);
    // Undoes only 51; 50 belongs to the outer level and waits for CommitTrans. With both kept, the
    // check below would read 50,51.
    helper->RollbackTrans();
    helper->CommitTrans();
    EXPECT_EQ(localScalar(QStringLiteral("select group_concat(id) from goods where id >= 50")).toString(), QStringLiteral("50"));
}

// ---------------------------------------------------------------- entering the remote mode

class RemoteMode_LoadNet : public RemoteFixture {
protected:
    void SetUp() override
    {
        RemoteFixture::SetUp();
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(AppHome::SetPath(m_home.path()));
        previous = RmoHelper;
        ended = -1;
        // Records the exit code in place of ending the process, so the test can go on; -1 in ended
        // means it was not called.
        RemoteMode::EndProgram = [this](int code) { ended = code; };
        conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("loadnet_main"));
    }
    void TearDown() override
    {
        RemoteMode::Leave();
        RmoHelper = previous;
        // Qt wants no QSqlDatabase copy left when a connection is removed, so the member is
        // emptied first.
        conn = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("loadnet_main"));
        RemoteFixture::TearDown();
    }
    QString localFile() const { return m_home.filePath(QStringLiteral("Data.db")); }
    // Makes a real SQLite file for LoadNet to find. The table matters because SQLite may leave a
    // new file empty until something is written.
    void makeLocalFile()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mk"));
        db.setDatabaseName(localFile());
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec(QStringLiteral("create table t (a int)"));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("mk"));
    }
    QTemporaryDir m_home;
    TRmoHelper* previous = nullptr;
    int ended = -1;
    QSqlDatabase conn;
};

TEST_F(RemoteMode_LoadNet, ConnectsWithTheStoredCredentials)
{
    makeLocalFile();
    ASSERT_TRUE(RemoteMode::SaveCredentials(kRemoteUser, kRemotePassword));
    // The password is stored protected.
    const QString ini = QString::fromUtf8([&] {
        QFile f(AppHome::FilePath(QStringLiteral("SysSetup.ini")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    EXPECT_FALSE(ini.contains(kRemotePassword));
    EXPECT_TRUE(ini.contains(QStringLiteral("User=clerk")));

    QString kind;
    ASSERT_TRUE(LoadNet(conn, QStringLiteral("127.0.0.1"), QString::number(server->port()), kind, QStringLiteral("分店")));
    EXPECT_EQ(kind, QStringLiteral("SQLITE"));
    EXPECT_EQ(server->ExtraText(), QStringLiteral("分店"));
    ASSERT_NE(RmoHelper, previous);
    EXPECT_TRUE(RmoHelper->Remote());
    // conn keeps its name while LoadNet points it at Data.db, so code that fetches the connection
    // by name gets the local file.
    EXPECT_EQ(conn.driverName(), QStringLiteral("QSQLITE"));
    EXPECT_EQ(conn.databaseName(), localFile());
    EXPECT_EQ(conn.connectionName(), QStringLiteral("loadnet_main"));
    EXPECT_EQ(ended, -1);
    TMyADOQuery q(QSqlDatabase{});
    q.NetChain = true;
    q.SQL.Add(QStringLiteral("select count(*) as n from goods"));
    q.Open();
    // The local file holds only table t, so a count from goods can only come from the server.
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 3);

    // A wrong stored password gives false (and the program runs on).
    ASSERT_TRUE(RemoteMode::SaveCredentials(kRemoteUser, QStringLiteral("wrong")));
    EXPECT_FALSE(LoadNet(conn, QStringLiteral("127.0.0.1"), QString::number(server->port()), kind, QString()));
    EXPECT_EQ(ended, -1);
}

// The cases run in order on one path and build on each other: nothing there, then a folder named
// Data.db, then a file that replaces that folder. Each must give one message box, exit code 1 and
// no connection, so the local file is checked before the server is contacted.
TEST_F(RemoteMode_LoadNet, AMissingOrUnusableLocalFileEndsTheProgram)
{
    const QString port = QString::number(server->port());
    struct {
        const char* what;
        std::function<void()> prepare;
    } cases[] = {
        {"missing", [] {}},
        {"a folder", [&] { QDir().mkpath(localFile()); }},
        {"not a database", [&] {
             QDir(localFile()).removeRecursively();
             QFile f(localFile());
             f.open(QIODevice::WriteOnly);
             // These bytes lack the header of an SQLite file, so a check that the file merely
             // exists would let this case through.
             f.write(QByteArray(4096, 'x'));
         }},
    };
    for (auto& c : cases) {
        c.prepare();
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        ended = -1;
        QString kind;
        EXPECT_FALSE(LoadNet(conn, QStringLiteral("127.0.0.1"), port, kind, QString())) << c.what;
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("程序缺少系统文件，请重新安装！")}) << c.what;
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统信息"));
        EXPECT_EQ(boxes.shown()[0].icon, QMessageBox::Information) << c.what;
        EXPECT_EQ(ended, 1) << c.what;
        EXPECT_EQ(server->Connections(), 0) << c.what;
    }
}

// ---------------------------------------------------------------- the script runner

class ScriptRunnerLocal : public DbTest {};

// A separator is a line holding only go, in either case, or only ||, with blanks and a carriage
// return around it ignored. The line starting with || 'd' has more on it and stays inside its
// insert, so the script makes four batches: create, two inserts and the select, whose rows end up
// in q.
TEST_F(ScriptRunnerLocal, BatchesEndAtGoAndBareConcatenationLines)
{
    const QString script = QStringLiteral(
        "create table rs_t (id int, name text)\n"
        "GO\n"
        "\n"
        "insert into rs_t values (1, 'a' || 'b')\n"
        "  ||  \n"
        "insert into rs_t values (2,\n"
        "   'c'\n"
        "   || 'd')\n"
        "  go \r\n"
        "select id, name || '!' as name from rs_t order by id\n");
    TMyADOQuery q;
    RmoHelper->OpenSQL(q, script);
    ASSERT_TRUE(q.Active());
    ASSERT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("name").AsString(), QStringLiteral("ab!"));
    q.Next();
    EXPECT_EQ(q.FieldByName("name").AsString(), QStringLiteral("cd!"));

    // Execute mode: every batch runs; 9999 for success; an error stops the run and reaches the
    // caller, the batches before it stay done.
    EXPECT_EQ(RmoHelper->ExecText(QStringLiteral("insert into rs_t values (3, 'e' || 'f')\n||\n"
                                                 "update rs_t set name = name || 'x' where id = 3")),
              9999);
    EXPECT_EQ(scalar(QStringLiteral("select name from rs_t where id = 3")).toString(), QStringLiteral("efx"));
    // The first batch removes row 1, the second fails on an unknown column, and the third, which
    // would empty the table, is not reached; rows 2 and 3 remain.
    EXPECT_THROW(RmoHelper->ExecText(QStringLiteral("delete from rs_t where id = 1\nGO\nselect nope\nGO\n"
                                                    "delete from rs_t")),
                 EDatabaseError);
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(id::text, ',' order by id) from rs_t")).toString(),
              QStringLiteral("2,3"));
    // A script ending in a separator opens nothing.
    TMyADOQuery none;
    RmoHelper->OpenSQL(none, QStringLiteral("update rs_t set id = id\nGO\n"));
    EXPECT_FALSE(none.Active());
}
