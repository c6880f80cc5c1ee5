// The remote data client against the loopback data server.

#include "tests/core/remote/RemoteFixture.h"

#include "core/db/remote/RemoteProtocol.h"

using namespace yytest;
using RemoteProtocol::kNetworkProblem;

namespace {

// An empty result means that no EDatabaseError was thrown. Other exception types pass through and
// fail the test.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

class RemoteClient : public RemoteFixture {};

TEST_F(RemoteClient, HandshakeAcceptedWithoutThePasswordOnTheWire)
{
    // With -1 the client uses the port it was built with, which the fixture took from the running
    // server.
    ASSERT_TRUE(client->RmoConnect(QStringLiteral("127.0.0.1"), -1)) << client->LastError().toStdString();
    EXPECT_TRUE(client->Connected());
    EXPECT_EQ(client->ServerKind(), QStringLiteral("SQLITE"));
    // Sends a real statement before the traffic is examined, so the bytes searched below cover
    // more than the handshake.
    EXPECT_EQ(client->RmoExec(QStringLiteral("update goods set flag = 1 where id = 2")), 1);
    EXPECT_EQ(server->ExtraText(), QStringLiteral("门店01"));
    // A second handshake on a live connection says yes at once and opens nothing new.
    EXPECT_TRUE(client->RmoHandshake(QStringLiteral("127.0.0.1"), server->port()));
    EXPECT_EQ(server->Connections(), 1);

    const QByteArray wire = server->Received();
    QByteArray gbk;
    // The password is searched for in both encodings, and its ASCII part once more on its own,
    // because those bytes are the same in UTF-8 and GBK and would betray a partly readable
    // password.
    ASSERT_TRUE(RemoteProtocol::ToGbk(kRemotePassword, &gbk));
    EXPECT_FALSE(wire.isEmpty());
    EXPECT_FALSE(wire.contains(kRemotePassword.toUtf8()));
    EXPECT_FALSE(wire.contains(gbk));
    EXPECT_FALSE(wire.contains("s3cret"));
    EXPECT_FALSE(wire.contains("||"));
}

TEST_F(RemoteClient, HandshakeRefusals)
{
    // Wrong password: refused, not connected, and no request gets through.
    client->SetSettings(settings(QStringLiteral("guess")));
    EXPECT_FALSE(client->RmoConnect(QStringLiteral("127.0.0.1"), -1));
    EXPECT_FALSE(client->Connected());
    EXPECT_EQ(client->LastError(), QStringLiteral("用户名或密码错误"));
    // The failed handshake leaves the client unconnected, so the delete ends in the network
    // message; the row count at the end of the test shows that it never reached the table.
    EXPECT_EQ(errorOf([&] { client->RmoExec(QStringLiteral("delete from goods")); }), kNetworkProblem);
    EXPECT_FALSE(server->Received().contains("guess"));

    // No credentials where the server asks for them: the server hangs up before any statement.
    RmoSettings anonymous = settings();
    // Only the name is cleared; the right password is still set, so a missing name alone is enough
    // to be turned away.
    anonymous.UserName.clear();
    client->SetSettings(anonymous);
    EXPECT_FALSE(client->RmoConnect(QStringLiteral("127.0.0.1"), -1));
    EXPECT_FALSE(client->Connected());

    // A server that refuses the hello.
    server->SetRefuseHello(true);
    // Valid credentials are put back, so the refusal can only come from the hello.
    client->SetSettings(settings());
    EXPECT_FALSE(client->RmoConnect(QStringLiteral("127.0.0.1"), -1));
    EXPECT_EQ(client->LastError(), QStringLiteral("数据服务器拒绝了连接"));

    // Nobody listening.
    server->Stop();
    EXPECT_FALSE(client->RmoConnect(QStringLiteral("127.0.0.1"), -1));
    EXPECT_EQ(localScalar(QStringLiteral("select count(*) from goods")).toInt(), 3);
}

TEST_F(RemoteClient, ExecuteReturnsRowsAndServerErrorsArriveAsText)
{
    ASSERT_TRUE(client->RmoConnect(QStringLiteral("127.0.0.1"), -1));
    // Ids 2 and 3 match, hence 2. The next update matches nothing and returns 0, which is a result
    // and not an error.
    EXPECT_EQ(client->RmoExec(QStringLiteral("update goods set qty = 7 where id >= ?"), {QVariant(2)}), 2);
    EXPECT_EQ(client->RmoExec(QStringLiteral("update goods set qty = 7 where id > 100")), 0);
    const QString err = errorOf([&] { client->RmoExec(QStringLiteral("insert into nowhere values (1)")); });
    EXPECT_TRUE(err.contains(QStringLiteral("nowhere"))) << err.toStdString();
    const QString err2 = errorOf([&] { client->RmoOpen(QStringLiteral("select nope from goods")); });
    EXPECT_TRUE(err2.contains(QStringLiteral("nope"))) << err2.toStdString();
    // The connection stays usable after an error.
    EXPECT_EQ(client->RmoOpen(QStringLiteral("select id from goods")).rows, 3);
    // A statement GBK cannot carry is refused before anything is sent.
    EXPECT_FALSE(errorOf([&] { client->RmoExec(QStringLiteral("select '😀'")); }).isEmpty());
    // Shows that the refused text left the connection in step: the next statement still gets its
    // own answer.
    EXPECT_EQ(client->RmoExec(QStringLiteral("update goods set flag = 0 where id = 1")), 1);
}

TEST_F(RemoteClient, OpenGivesTheSameDatasetAsTheLocalQuery)
{
    ASSERT_TRUE(client->RmoConnect(QStringLiteral("127.0.0.1"), -1));
    // The two computed columns have no declared type in SQLite, so their type can only follow from
    // the values. In row 3 the name is null, which makes the label null too.
    const QString sql = QStringLiteral("select id, name, price, qty, flag, note, pic, price * 2 as twice, "
                                       "name || '-' || id as label from goods order by id");
    TMyADOQuery here(localDb());
    here.SQL.Add(sql);
    here.Open();
    TMyADOQuery there;
    client->RmoOpen(there, sql);
    ASSERT_TRUE(there.Active());
    ASSERT_EQ(there.FieldCount(), here.FieldCount());
    ASSERT_EQ(there.RecordCount(), 3);
    for (int c = 0; c < here.FieldCount(); ++c) EXPECT_EQ(there.FieldName(c), here.FieldName(c));
    // Compares the raw values cell by cell, with the null state first because the type of a null
    // is not compared.
    for (int r = 0; r < here.RawRowCount(); ++r) {
        for (int c = 0; c < here.FieldCount(); ++c) {
            const QVariant& a = here.RawValue(r, c);
            const QVariant& b = there.RawValue(r, c);
            EXPECT_EQ(a.isNull(), b.isNull()) << r << "," << c;
            if (!a.isNull()) {
                // Needed beside the comparison of values, since QVariant treats numbers of
                // different types as equal, such as an integer 1 and a double 1.0.
                EXPECT_EQ(a.typeId(), b.typeId()) << r << "," << c;
                EXPECT_EQ(a, b) << r << "," << c;
            }
        }
    }
    there.First();
    EXPECT_EQ(there.FieldByName("name").AsString(), QStringLiteral("阿莫西林胶囊"));
    // Currency counts in ten-thousandths, so 12.3400 is 123400 units; in the last row -99999.9999
    // is -999999999 units.
    EXPECT_EQ(there.FieldByName("price").AsCurrency(), Currency::FromUnits(123400));
    // The length is given because the first byte is zero and would otherwise end the literal.
    EXPECT_EQ(there.FieldByName("pic").AsBytes(), QByteArray("\x00\xff'", 3));
    EXPECT_TRUE(there.FieldByName("note").IsNull());
    there.Last();
    EXPECT_EQ(there.FieldByName("price").AsCurrency(), Currency::FromUnits(-999999999));
    EXPECT_EQ(there.FieldByName("note").AsString(), QString());
    // The note in row 3 is an empty text while the one in row 1 is null; both read as an empty
    // string, so only IsNull tells them apart.
    EXPECT_FALSE(there.FieldByName("note").IsNull());

    // An empty result still carries its columns.
    const auto empty = client->RmoOpen(QStringLiteral("select id, name from goods where id < 0"));
    EXPECT_EQ(empty.rows, 0);
    EXPECT_EQ(empty.names, (QStringList{QStringLiteral("id"), QStringLiteral("name")}));
}

TEST_F(RemoteClient, ParametersArriveUnchangedAndStatementsAsWritten)
{
    ASSERT_TRUE(client->RmoConnect(QStringLiteral("127.0.0.1"), -1));
    // Pasted into the statement text, this value would close the literal and run a delete. Sent as
    // a parameter it must come back letter for letter.
    const QString tricky = QStringLiteral("x'); delete from goods; -- error: ||'");
    const QByteArray blob("\x00'error:\"\\;\xff", 10);
    const QString insert = QStringLiteral("insert into goods (id, name, note, pic, qty, flag, price) "
                                          "values (?, ?, 'error: kept', ?, ?, ?, ?)");
    // The values follow the question marks, not the column list: note is a literal in the
    // statement, so the third value goes to pic. Five currency units are 0.0005, read back from
    // price below.
    EXPECT_EQ(client->RmoExec(insert, {QVariant(10), QVariant(tricky), QVariant(blob), QVariant(0.25),
                                       QVariant(true), QVariant::fromValue(Currency::FromUnits(5))}),
              1);
    // An invalid QVariant as parameter is stored as null.
    EXPECT_EQ(client->RmoExec(QStringLiteral("insert into goods (id, name) values (?, ?)"), {QVariant(11), QVariant()}), 1);
    // The server saw the text with its question marks still in place, so the values travelled
    // apart from it. Index 0 also shows that the handshake is not recorded as a statement.
    EXPECT_EQ(server->Statements().value(0), insert);

    // Three rows from the fixture and the two inserted here; the delete inside the tricky text did
    // not run.
    EXPECT_EQ(localScalar(QStringLiteral("select count(*) from goods")).toInt(), 5);
    EXPECT_EQ(localScalar(QStringLiteral("select name from goods where id = 10")).toString(), tricky);
    EXPECT_EQ(localScalar(QStringLiteral("select note from goods where id = 10")).toString(), QStringLiteral("error: kept"));
    EXPECT_EQ(localScalar(QStringLiteral("select pic from goods where id = 10")).toByteArray(), blob);
    EXPECT_EQ(localScalar(QStringLiteral("select qty from goods where id = 10")).toDouble(), 0.25);
    EXPECT_EQ(localScalar(QStringLiteral("select flag from goods where id = 10")).toInt(), 1);
    EXPECT_EQ(localScalar(QStringLiteral("select price from goods where id = 10")).toDouble(), 0.0005);
    EXPECT_TRUE(localScalar(QStringLiteral("select name from goods where id = 11")).isNull());
    // An exact decimal arrives as its exact text.
    client->RmoExec(QStringLiteral("update goods set note = ? where id = 11"),
                    {QVariant::fromValue(Currency::FromUnits(-123456789012345))});
    // -123456789012345 units divided by 10000. The text column note is used because the numeric
    // column price would turn the text into a number.
    EXPECT_EQ(localScalar(QStringLiteral("select note from goods where id = 11")).toString(),
              QStringLiteral("-12345678901.2345"));

    // The same values select the row back through an open.
    const auto rs = client->RmoOpen(QStringLiteral("select id from goods where name = ? and pic = ?"),
                                    {QVariant(tricky), QVariant(blob)});
    // The where clause compares both values on the server, so one row means that text and bytes
    // arrived there exactly.
    ASSERT_EQ(rs.rows, 1);
    EXPECT_EQ(rs.cells[0].toInt(), 10);
}

TEST_F(RemoteClient, TransactionsBeginCommitRollback)
{
    ASSERT_TRUE(client->RmoConnect(QStringLiteral("127.0.0.1"), -1));
    client->RmoBeginTrans();
    client->RmoExec(QStringLiteral("insert into goods (id, name) values (20, 'temp')"));
    client->RmoExec(QStringLiteral("delete from goods where id = 1"));
    client->RmoRollback();
    EXPECT_EQ(localScalar(QStringLiteral("select count(*) from goods")).toInt(), 3);
    // The count of 3 is not enough alone: one insert and one delete would also leave 3 rows if
    // both had been kept.
    EXPECT_EQ(localScalar(QStringLiteral("select count(*) from goods where id = 20")).toInt(), 0);

    client->RmoBeginTrans();
    client->RmoExec(QStringLiteral("insert into goods (id, name) values (21, 'kept')"));
    client->RmoCommit();
    EXPECT_EQ(localScalar(QStringLiteral("select count(*) from goods where id = 21")).toInt(), 1);

    // A commit without a transaction is the server's error, reported.
    EXPECT_FALSE(errorOf([&] { client->RmoCommit(); }).isEmpty());
}

TEST_F(RemoteClient, KeepAliveNoticesALostServerAndReconnects)
{
    ASSERT_TRUE(client->RmoConnect(QStringLiteral("127.0.0.1"), -1));
    // Remembered because the client reconnects to the port it knows, so the server has to come
    // back on the same one.
    const quint16 port = server->port();
    EXPECT_NE(client->OwnerThread(), QThread::currentThread());

    server->Stop();
    // No request is sent in between, so the client has to notice the loss by itself.
    ASSERT_TRUE(waitFor([&] { return !client->Connected(); }));
    // A request while the server is away fails with the message, it does not hang.
    EXPECT_EQ(errorOf([&] { client->RmoExec(QStringLiteral("delete from goods")); }), kNetworkProblem);

    ASSERT_TRUE(server->Start(port));
    ASSERT_TRUE(waitFor([&] { return client->Connected(); }));
    EXPECT_GE(client->Reconnections(), 1);
    EXPECT_EQ(client->RmoExec(QStringLiteral("update goods set flag = 5 where id = 3")), 1);
    EXPECT_EQ(localScalar(QStringLiteral("select flag from goods where id = 3")).toInt(), 5);
    // Still 3 rows: the delete that failed while the server was away was not kept and sent again
    // after the reconnect.
    EXPECT_EQ(localScalar(QStringLiteral("select count(*) from goods")).toInt(), 3);

    // Every socket call ran on the client's own thread.
    EXPECT_GT(client->SocketCalls(), 10);
    // Means something only together with the check above, which proves that socket calls were
    // counted at all.
    EXPECT_EQ(client->OffThreadSocketCalls(), 0);
}

TEST_F(RemoteClient, ATransactionCutByALostConnectionIsNotCommitted)
{
    ASSERT_TRUE(client->RmoConnect(QStringLiteral("127.0.0.1"), -1));
    const quint16 port = server->port();
    client->RmoBeginTrans();
    client->RmoExec(QStringLiteral("insert into goods (id, name) values (30, 'first half')"));
    server->Stop();
    ASSERT_TRUE(server->Start(port));
    // Both conditions are needed. Connected() alone may still be true from before the client
    // noticed the loss, and the reconnect count shows that this is a new connection.
    ASSERT_TRUE(waitFor([&] { return client->Reconnections() >= 1 && client->Connected(); }));
    // The server rolled the first half back with the connection; the rest may not run on its own.
    EXPECT_EQ(errorOf([&] { client->RmoExec(QStringLiteral("insert into goods (id, name) values (31, 'x')")); }),
              kNetworkProblem);
    // The commit is refused although the client is connected again; otherwise the caller would
    // take a transaction for saved whose first insert is gone.
    EXPECT_EQ(errorOf([&] { client->RmoCommit(); }), kNetworkProblem);
    // Ends the broken transaction on the client's side without an error, after which statements
    // are accepted again.
    client->RmoRollback();
    // Covers row 30 from before the cut and row 31 from after it.
    EXPECT_EQ(localScalar(QStringLiteral("select count(*) from goods where id >= 30")).toInt(), 0);
    // After the rollback the connection works again.
    EXPECT_EQ(client->RmoExec(QStringLiteral("insert into goods (id, name) values (32, 'y')")), 1);
    EXPECT_EQ(client->OffThreadSocketCalls(), 0);
}
