// The connection breaks exactly at COMMIT, for every kind of save that books something. A hook of
// the data layer (CommitFaultHook) breaks it at a fixed point, so nothing depends on timing:
//   - the answer is lost after the server committed: the hook waits until the answer has arrived
//     (the server has committed by then), throws it away and shuts the socket;
//   - the server ended the session before COMMIT reached it (pg_terminate_backend from another
//     session, which waits until the session has ended);
//   - the network is cut before COMMIT reached the server: the client's socket is swapped for a dead
//     one while the server's session stays alive, idle in its transaction, so that the server still
//     says "in progress" when asked and the program has to end that session to learn the outcome;
//   - the answer is lost after the server committed, and the server takes no connection afterwards.
// In every case what the operator is told matches the books: done (a notice, and the save goes on as
// after a normal commit), not done (nothing booked, the same save works once more), or not known
// (the message names what to look for and never says "not done"); and saving the same sheet again
// never books it a second time.

#include "core/db/CommitOutcome.h"
#include "core/dm/UseLog.h"
#include "core/docs/DocumentReversal.h"
#include "core/docs/SheetClaim.h"
#include "finance/money/CashBank.h"
#include "inventory/CountSheet.h"
#include "inventory/StocktakePosting.h"
#include "members/stored/StoredValue.h"
#include "tests/app/reversal/RedFixture.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace redtest;

enum class Fault {
    AnswerLost,          // committed, the answer never read
    SessionEnded,        // the server ended the session before COMMIT arrived
    NetworkCut,          // COMMIT never reached the server, whose session lives on
    AnswerLostNoServer,  // committed, the answer never read, the server unreachable afterwards
};

const char* FaultName(Fault f)
{
    switch (f) {
    case Fault::AnswerLost: return "answer lost after the commit";
    case Fault::SessionEnded: return "session ended before the commit";
    case Fault::NetworkCut: return "network cut before the commit";
    case Fault::AnswerLostNoServer: return "answer lost, server unreachable";
    }
    return "";
}

PGconn* PgOf(const QSqlDatabase& db)
{
    const QVariant h = db.driver()->handle();
    return *static_cast<PGconn* const*>(h.constData());
}

class CommitLossTest : public RedTest {
protected:
    void SetUp() override
    {
        RedTest::SetUp();
        m_savedHandler = OnConnectionLost;
        // The data module's handler, as far as a test database goes: the connection is opened again.
        OnConnectionLost = [](QSqlDatabase lost) {
            lost.close();
            return lost.open();
        };
        receipt(QStringLiteral("RK-STOCK"), {{"F1", "500", "2"}, {"A1", "500", "3"}}, "2500", "2500");
        exec("insert into Member (M_ID, M_Name, M_Money, M_State) values ('M001', '张三', 0, 0)");
    }
    void TearDown() override
    {
        CommitFaultHook = nullptr;
        allowConnections(true);
        if (m_keptSocket >= 0) ::close(m_keptSocket);
        OnConnectionLost = m_savedHandler;
        QSqlDatabase::database(QStringLiteral("yytest_maintenance"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("yytest_maintenance"));
        RedTest::TearDown();
    }

public:
    QString textOf(const char* sql, const QVariantList& values) { return scalar(sql, values).toString(); }

    void allowConnections(bool on)
    {
        // From the maintenance database: the set's own sessions cannot shut it.
        if (!QSqlDatabase::contains(QStringLiteral("yytest_maintenance")))
            yytest::TestCluster::Instance().Connect(QStringLiteral("yytest_maintenance"), QStringLiteral("postgres"));
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("yytest_maintenance")));
        ASSERT_TRUE(q.exec(QStringLiteral("alter database \"%1\" allow_connections %2").arg(dbName(), on ? "true" : "false")))
            << q.lastError().text().toStdString();
    }

    // Arms the hook for the next commit that writes something; it disarms itself.
    void arm(Fault fault)
    {
        CommitFaultHook = [this, fault](QSqlDatabase db, CommitStep step) {
            PGconn* conn = PgOf(db);
            const int fd = PQsocket(conn);
            switch (fault) {
            case Fault::SessionEnded:
                if (step != CommitStep::BeforeSend) return;
                {
                    QSqlQuery end(secondConnection());
                    ASSERT_TRUE(end.exec(QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(PQbackendPID(conn))));
                }
                break;
            case Fault::NetworkCut:
                if (step != CommitStep::BeforeSend) return;
                {
                    // The server's end stays open through the kept descriptor; the client's is dead.
                    m_keptSocket = ::dup(fd);
                    int pair[2];
                    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
                    ::dup2(pair[0], fd);
                    ::close(pair[0]);
                    ::close(pair[1]);
                }
                break;
            case Fault::AnswerLost:
            case Fault::AnswerLostNoServer:
                if (step != CommitStep::Sent) return;
                {
                    // The answer arrives once the server has committed: wait for it, drop it.
                    pollfd p{fd, POLLIN, 0};
                    ASSERT_EQ(::poll(&p, 1, 30000), 1);
                    char buf[4096];
                    while (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
                    }
                    if (fault == Fault::AnswerLostNoServer) allowConnections(false);
                    ::shutdown(fd, SHUT_RDWR);
                }
                break;
            }
            CommitFaultHook = nullptr;
        };
    }
    // After a network cut the server's session ends once the program has asked; its socket goes.
    void releaseKeptSocket()
    {
        if (m_keptSocket >= 0) ::close(m_keptSocket);
        m_keptSocket = -1;
    }

private:
    std::function<bool(QSqlDatabase)> m_savedHandler;
    int m_keptSocket = -1;
};

// One kind of save: what it needs beforehand (returns its key), the save itself (returns what the
// operator reads: "" when it went through), how many times its effect is in the books, and what an
// unknown outcome names.
struct Path {
    const char* name;
    std::function<QString(CommitLossTest&, int)> prepare;
    std::function<QString(CommitLossTest&, const QString&)> save;
    std::function<int(CommitLossTest&, const QString&)> booked;
    std::function<QString(const QString&)> subject;
    // The message a second save of a sheet booked already shows (empty: the path's own refusal).
    std::function<QString(CommitLossTest&, const QString&)> again;
    bool logs = true; // the save writes an operation-log row
};

QString Caught(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return QString();
}

QString Shown(const docs::PostingOutcome& o)
{
    return o.Ok() ? QString() : o.message;
}

// How many times a document with `lines` lines is booked: its headers, when its ledger rows agree.
int Consistent(int headers, int rows, int lines)
{
    return rows == headers * lines ? headers : 100 + rows;
}

QString Doc(const QString& id)
{
    return QStringLiteral("单据 %1").arg(id);
}

QString BookedTwice(CommitLossTest&, const QString& id)
{
    return QStringLiteral("单据 %1 已经保存过了，不能再保存一次。").arg(id);
}

QString Gone(CommitLossTest&, const QString& id)
{
    return QStringLiteral("单据[%1]已经不存在，可能已被反结账或删除！").arg(id);
}

QList<Path> Paths()
{
    QList<Path> p;
    p << Path{"sale",
              [](CommitLossTest& t, int n) {
                  const QString id = QStringLiteral("CK-%1").arg(n);
                  t.stageAll(id, {{"F1", "2", "5"}, {"A1", "1", "6"}});
                  return id;
              },
              [](CommitLossTest& t, const QString& id) { return Shown(t.postSale(id, "16", "16")); },
              [](CommitLossTest& t, const QString& id) {
                  return Consistent(t.count("select count(*) from PJ_CK where id = :v0", {id}),
                                    t.count("select count(*) from StockChange where id = :v0", {id}), 2);
              },
              Doc, BookedTwice};
    p << Path{"purchase receipt",
              [](CommitLossTest& t, int n) {
                  const QString id = QStringLiteral("RK-%1").arg(n);
                  t.stageAll(id, {{"F1", "3", "2"}, {"A1", "4", "3"}});
                  return id;
              },
              [](CommitLossTest& t, const QString& id) { return Shown(t.postReceipt(id, "18", "18")); },
              [](CommitLossTest& t, const QString& id) {
                  return Consistent(t.count("select count(*) from PJ_RK where id = :v0", {id}),
                                    t.count("select count(*) from StockChange where id = :v0", {id}), 2);
              },
              Doc, BookedTwice};
    p << Path{"transfer",
              [](CommitLossTest& t, int n) {
                  const QString id = QStringLiteral("DB-%1").arg(n);
                  t.stageAll(id, {{"F1", "2", "2"}});
                  return id;
              },
              [](CommitLossTest& t, const QString& id) {
                  inventory::TransferPosting p({id, t.day, kW, kShop, QStringLiteral("李四")});
                  return Shown(p.Post());
              },
              [](CommitLossTest& t, const QString& id) {
                  return t.count("select count(*) from StockChange where id = :v0", {id}) / 2;
              },
              Doc, BookedTwice, false};
    p << Path{"un-posting of a sale",
              [](CommitLossTest& t, int n) {
                  const QString id = QStringLiteral("CK-U%1").arg(n);
                  t.sale(id, {{"F1", "2", "5"}}, "10", "10");
                  return id;
              },
              [](CommitLossTest&, const QString& id) {
                  return Caught([&] { docs::CustomerDocumentReversal().Unpost(id); });
              },
              [](CommitLossTest& t, const QString& id) {
                  return 1 - t.count("select count(*) from PJ_CK where id = :v0", {id});
              },
              [](const QString& id) { return QStringLiteral("单据 %1 的反结账").arg(id); }, Gone};
    p << Path{"red reversal of a purchase receipt",
              [](CommitLossTest& t, int n) {
                  const QString id = QStringLiteral("RK-R%1").arg(n);
                  t.receipt(id, {{"F1", "3", "2"}}, "6", "6");
                  return id;
              },
              [](CommitLossTest&, const QString& id) {
                  return Caught([&] {
                      docs::RedReversal r(id, int(StockMovementKind::PurchaseReceipt));
                      r.Run();
                  });
              },
              [](CommitLossTest& t, const QString& id) {
                  return 1 - t.count("select count(*) from PJ_RK where id = :v0", {id});
              },
              [](const QString& id) { return QStringLiteral("单据 %1 的红冲").arg(id); }, Gone, false};
    p << Path{"stocktake posting",
              [](CommitLossTest&, int n) {
                  const QString pd = QStringLiteral("PD2026121410%1").arg(n, 4, 10, QLatin1Char('0'));
                  inventory::CountLine l;
                  l.spid = QStringLiteral("A1");
                  l.spmc = QStringLiteral("药品A1");
                  l.dw = QStringLiteral("盒");
                  inventory::ReadBook(l, kW);
                  l.pdsl = l.kcsl + C("1");
                  l.zt = true;
                  l.Recompute();
                  inventory::SaveCountSheet({kW, kDayText, pd, QStringLiteral("李四")}, {l});
                  return pd;
              },
              [](CommitLossTest& t, const QString& pd) {
                  (void)t;
                  inventory::CountLine l;
                  l.spid = QStringLiteral("A1");
                  l.spmc = QStringLiteral("药品A1");
                  l.dw = QStringLiteral("盒");
                  inventory::ReadBook(l, kW);
                  l.pdsl = l.kcsl + C("1");
                  l.zt = true;
                  l.Recompute();
                  inventory::StocktakePosting p({kW, kDayText, pd, QStringLiteral("李四")}, {l},
                                                inventory::StocktakeMode::CountedOnly);
                  return Shown(p.Post());
              },
              [](CommitLossTest& t, const QString& pd) {
                  return t.count("select count(*) from StockPD where PD_ID = :v0 and PDZT <> 0", {pd});
              },
              Doc, nullptr, false};
    // The receipt sheet keeps its identity while it is open; its memo names the sale, to find it.
    p << Path{"customer receipt",
              [](CommitLossTest& t, int n) {
                  const QString id = QStringLiteral("CK-P%1").arg(n);
                  t.sale(id, {{"F1", "1", "20"}}, "20", "0");
                  return id;
              },
              [](CommitLossTest&, const QString& id) {
                  return Caught([&] {
                      docs::PaymentAllocation a;
                      a.SetDocuments(docs::OpenDocuments(docs::PartySide::Customer(), QStringLiteral("K001")));
                      for (int i = 0; i < a.Documents().size(); ++i)
                          if (a.Documents()[i].id == id) a.AllocateToDocument(i, true);
                      a.SetPayment(C("20"));
                      docs::PaymentHeader h;
                      h.PartyId = QStringLiteral("K001");
                      h.PartyName = QStringLiteral("仁和诊所");
                      h.Settlement = QStringLiteral("现金");
                      h.Personnel_Name = QStringLiteral("王芳");
                      h.bz = QStringLiteral("收款 ") + id;
                      h.date = kDay;
                      h.sheet = QStringLiteral("sheet-") + id;
                      docs::SavePayment(docs::PartySide::Customer(), h, a, QDateTime(kDay, QTime(12, 0, 0)));
                  });
              },
              [](CommitLossTest& t, const QString& id) {
                  return t.count("select count(*) from PJ_CK where bz = :v0", {QString(QStringLiteral("收款 ") + id)});
              },
              nullptr,
              [](CommitLossTest& t, const QString& id) {
                  return docs::SavedAlreadyMessage(
                      QStringLiteral("单据 ") +
                      t.textOf("select id from PJ_CK where bz = :v0", {QString(QStringLiteral("收款 ") + id)}));
              }};
    p << Path{"member top-up",
              [](CommitLossTest&, int n) { return QStringLiteral("%1").arg(n); },
              [](CommitLossTest&, const QString& key) {
                  StoredValue::TopUpInput in;
                  in.memberId = QStringLiteral("M001");
                  in.memberName = QStringLiteral("张三");
                  in.paid = C("100");
                  in.account = QStringLiteral("现金");
                  in.remark = QStringLiteral("第%1次").arg(key);
                  in.sheet = QStringLiteral("top-up-") + key;
                  std::optional<QString> refusal;
                  const QString failed = Caught(
                      [&] { refusal = StoredValue::Post(in, QDateTime(kDay, QTime(9, 0, 0).addSecs(key.toInt()))); });
                  return refusal ? *refusal : failed;
              },
              [](CommitLossTest& t, const QString& key) {
                  return t.count("select count(*) from M_Money where M_M_bz = :v0", {QStringLiteral("第%1次").arg(key)});
              },
              [](const QString& key) {
                  return QStringLiteral("会员 M001 在 %1 的交费")
                      .arg(QDateTime(kDay, QTime(9, 0, 0).addSecs(key.toInt())).toString("yyyy-MM-dd hh:mm:ss"));
              },
              [](CommitLossTest&, const QString& key) {
                  return docs::SavedAlreadyMessage(
                      QStringLiteral("会员 M001 在 %1 的交费")
                          .arg(QDateTime(kDay, QTime(9, 0, 0).addSecs(key.toInt())).toString("yyyy-MM-dd hh:mm:ss")));
              },
              false};
    return p;
}

TEST_F(CommitLossTest, WhatTheOperatorIsToldMatchesTheBooksAndASecondSaveBooksNothing)
{
    int n = 0;
    for (const Path& path : Paths())
        for (Fault fault : {Fault::AnswerLost, Fault::SessionEnded, Fault::NetworkCut, Fault::AnswerLostNoServer}) {
            SCOPED_TRACE(std::string(path.name) + ", " + FaultName(fault));
            QString key;
            const QString unprepared = Caught([&] { key = path.prepare(*this, ++n); });
            ASSERT_EQ(unprepared, QString()) << "preparing";
            if (HasFatalFailure()) return;
            ASSERT_EQ(path.booked(*this, key), 0);
            const int logBefore = logRows();
            const bool committed = fault == Fault::AnswerLost || fault == Fault::AnswerLostNoServer;
            QString shown;
            {
                yytest::MsgBoxScript boxes;
                if (fault == Fault::AnswerLost) boxes.answer(QMessageBox::Ok);
                arm(fault);
                const QString thrown = Caught([&] { shown = path.save(*this, key); });
                EXPECT_EQ(thrown, QString()) << "the save let an error through";
                EXPECT_FALSE(CommitFaultHook) << "the fault point was never reached";
                if (fault == Fault::AnswerLost) {
                    // Done: the operator is told so, and the save went on as after a normal commit.
                    ASSERT_EQ(boxes.texts().size(), 1);
                    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("已经完成"))) << boxes.texts()[0].toStdString();
                    if (path.subject) {
                        EXPECT_TRUE(boxes.texts()[0].contains(path.subject(key))) << boxes.texts()[0].toStdString();
                    }
                } else {
                    EXPECT_TRUE(boxes.texts().isEmpty());
                }
            }
            releaseKeptSocket();
            allowConnections(true);
            if (HasFatalFailure()) return;
            switch (fault) {
            case Fault::AnswerLost:
                EXPECT_EQ(shown, QString());
                break;
            case Fault::SessionEnded:
            case Fault::NetworkCut:
                EXPECT_EQ(shown, QString::fromUtf8(LostConnectionMessage));
                break;
            case Fault::AnswerLostNoServer:
                EXPECT_FALSE(shown.contains(QStringLiteral("没有完成"))) << shown.toStdString();
                if (path.subject) EXPECT_EQ(shown, CommitUnknownMessage(path.subject(key)));
                else EXPECT_TRUE(shown.startsWith(CommitUnknownMessage(QString()).left(30))) << shown.toStdString();
                break;
            }
            // The books: the work once when it committed, not at all when it did not.
            EXPECT_EQ(path.booked(*this, key), committed ? 1 : 0);
            if (committed && path.logs) {
                EXPECT_GT(logRows(), logBefore) << "the log row went with the work";
            }
            if (!committed) {
                EXPECT_EQ(logRows(), logBefore) << "no log row without the work";
            }
            EXPECT_FALSE(RmoHelper->InTransaction());

            // The same sheet saved again: booked at most once in all.
            QString second;
            const QString thrown = Caught([&] { second = path.save(*this, key); });
            EXPECT_EQ(thrown, QString()) << "the second save let an error through";
            EXPECT_EQ(path.booked(*this, key), 1);
            if (committed && path.again) {
                EXPECT_EQ(second, path.again(*this, key));
            } else if (!committed) {
                EXPECT_EQ(second, QString());
            }
        }
}

// A transfer between two accounts, saved by one call of the server: whatever breaks at its commit,
// what the operator is told matches the books (both rows or none), and the kept balances agree with
// the rows.
TEST_F(CommitLossTest, AMoneyTransferIsToldAsTheBooksStand)
{
    exec("insert into Settlement (Settlement, S_Money) values ('银行', 0)");
    int n = 0;
    for (Fault fault : {Fault::AnswerLost, Fault::SessionEnded, Fault::NetworkCut, Fault::AnswerLostNoServer}) {
        SCOPED_TRACE(FaultName(fault));
        finance::Transfer t;
        t.from = QStringLiteral("现金");
        t.to = QStringLiteral("银行");
        t.amount = C("1");
        t.handler = QStringLiteral("王芳");
        t.remark = QStringLiteral("第%1次").arg(++n);
        t.date = kDay;
        const bool committed = fault == Fault::AnswerLost || fault == Fault::AnswerLostNoServer;
        QString shown;
        {
            yytest::MsgBoxScript boxes;
            if (fault == Fault::AnswerLost) boxes.answer(QMessageBox::Ok);
            arm(fault);
            shown = Caught([&] { finance::SaveTransfer(t, QDateTime(kDay, QTime(9, 0, n))); });
            EXPECT_FALSE(CommitFaultHook) << "the fault point was never reached";
            if (fault == Fault::AnswerLost) {
                ASSERT_EQ(boxes.texts().size(), 1);
                EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("已经完成"))) << boxes.texts()[0].toStdString();
            } else {
                EXPECT_TRUE(boxes.texts().isEmpty());
            }
        }
        releaseKeptSocket();
        allowConnections(true);
        if (HasFatalFailure()) return;
        if (fault == Fault::AnswerLost) EXPECT_EQ(shown, QString());
        else if (committed) EXPECT_FALSE(shown.isEmpty() || shown.contains(QStringLiteral("没有完成"))) << shown.toStdString();
        else EXPECT_EQ(shown, QString::fromUtf8(LostConnectionMessage));
        EXPECT_EQ(count("select count(*) from Xj_Yh_jl where bz = :v0", {t.remark}), committed ? 2 : 0);
        EXPECT_FALSE(RmoHelper->InTransaction());
        for (const char* a : {"现金", "银行"})
            EXPECT_EQ(textOf("select (select je from Settlement_Balance where Settlement = :v0) || '/' || f_dqje(:v0)",
                             {QString::fromUtf8(a)}),
                      textOf("select f_dqje(:v0) || '/' || f_dqje(:v0)", {QString::fromUtf8(a)}))
                << a;
        // The rows' balances run on from each other.
        EXPECT_EQ(count("select count(*) from Xj_Yh_jl where bz = :v0 and dqje <> f_dqje(mc)", {t.remark}), 0);
    }
}

// A commit whose answer comes back as usual asks the server nothing more, and a transaction that
// wrote nothing commits without a transaction id.
TEST_F(CommitLossTest, ANormalCommitAndAReadOnlyOneNeedNoQuestion)
{
    std::vector<CommitStep> steps;
    CommitFaultHook = [&](QSqlDatabase, CommitStep step) { steps.push_back(step); };
    InTransaction([&] { scalar("select count(*) from PJ_CK"); });
    EXPECT_TRUE(steps.empty());
    InTransaction([&] { exec("update Member set M_Name = '李四' where M_ID = 'M001'"); });
    EXPECT_EQ(steps, (std::vector<CommitStep>{CommitStep::BeforeSend, CommitStep::Sent}));
    EXPECT_EQ(scalar("select M_Name from Member where M_ID = 'M001'").toString(), QStringLiteral("李四"));

    // A log row returns its transaction's id for the commit; a transaction that rolled back
    // leaves no id behind for the next one, which wrote nothing and so needs no question.
    steps.clear();
    EXPECT_THROW(InTransaction([&] {
                     WriteUseLog(QStringLiteral("作废的记录"));
                     throw EDatabaseError(QStringLiteral("放弃"));
                 }),
                 EDatabaseError);
    InTransaction([&] { scalar("select count(*) from PJ_CK"); });
    EXPECT_TRUE(steps.empty());
    InTransaction([&] { WriteUseLog(QStringLiteral("记录")); });
    EXPECT_EQ(steps, (std::vector<CommitStep>{CommitStep::BeforeSend, CommitStep::Sent}));
}

// A commit the server refuses (a deferred check fails at COMMIT) is told with the server's reason,
// never as a lost connection, and leaves nothing behind.
TEST_F(CommitLossTest, ACommitTheServerRefusesIsToldAsARefusal)
{
    exec("create table commit_probe (x int, constraint once unique (x) deferrable initially deferred)");
    const QString shown = Caught([&] {
        InTransaction([&] {
            exec("insert into commit_probe values (1)");
            TMyADOQuery q;
            q.SQL.Add("insert into commit_probe values (1)");
            q.ExecSQL();
        });
    });
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_FALSE(IsConnectionLossMessage(shown)) << shown.toStdString();
    EXPECT_TRUE(shown.contains("23505")) << shown.toStdString();
    EXPECT_EQ(count("select count(*) from commit_probe"), 0);
    EXPECT_FALSE(RmoHelper->InTransaction());
    InTransaction([&] { exec("insert into commit_probe values (2)"); });
    EXPECT_EQ(count("select count(*) from commit_probe"), 1);
}

} // namespace

namespace {

// A lost connection reaches the operator in one kind of message whatever step of a posting it hits:
// the posting failed ("保存失败", the lost-connection text), never a refusal of the sheet ("系统信息"),
// nothing of it is booked, the staged lines wait, and the next try posts the sale once.
TEST_F(CommitLossTest, ALostConnectionIsToldAlikeAtEveryStepOfAPosting)
{
    enum Step { BeforeTheReads, WhileALineWaitsForItsStock, AtTheCommit };
    const struct {
        Step step;
        const char* name;
    } steps[] = {{BeforeTheReads, "before the posting reads"},
                 {WhileALineWaitsForItsStock, "while a line waits for its stock row"},
                 {AtTheCommit, "at the commit"}};
    int n = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        const QString id = QStringLiteral("CK-L%1").arg(++n);
        stageAll(id, {{"F1", "2", "5"}, {"A1", "1", "6"}});
        const int session = scalar("select pg_backend_pid()").toInt();
        std::thread ender;
        QSqlDatabase holder = secondConnection(QStringLiteral("yytest_holder"));
        switch (s.step) {
        case BeforeTheReads: {
            QSqlQuery end(secondConnection());
            ASSERT_TRUE(end.exec(QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(session)));
            break;
        }
        case WhileALineWaitsForItsStock: {
            // Another session holds the stock row; once the posting waits for it, its session is ended.
            ASSERT_TRUE(holder.transaction());
            QSqlQuery hold(holder);
            ASSERT_TRUE(hold.exec("select 1 from Stock where P_ID = 'F1' and W_Name = '总仓' for update"));
            const QSqlDatabase params = secondConnection();
            ender = std::thread([params, session] {
                const QString name = QStringLiteral("yytest_ender");
                {
                    QSqlDatabase own = QSqlDatabase::cloneDatabase(params, name);
                    if (own.open()) {
                        QSqlQuery q(own);
                        // Waits for the event (the posting's lock wait), bounded.
                        for (int i = 0; i < 3000; ++i) {
                            q.exec(QStringLiteral("select pg_terminate_backend(pid, 10000) from pg_stat_activity"
                                                  " where pid = %1 and wait_event_type = 'Lock'")
                                       .arg(session));
                            if (q.next()) break;
                            QThread::msleep(10);
                        }
                    }
                    own.close();
                }
                QSqlDatabase::removeDatabase(name);
            });
            break;
        }
        case AtTheCommit:
            arm(Fault::SessionEnded);
            break;
        }
        const docs::PostingOutcome o = postSale(id, "16", "16");
        if (ender.joinable()) ender.join();
        if (s.step == WhileALineWaitsForItsStock) holder.rollback();
        EXPECT_EQ(o.kind, docs::PostingOutcome::Failed);
        EXPECT_EQ(o.Title(), QStringLiteral("保存失败"));
        EXPECT_EQ(o.message, QString::fromUtf8(LostConnectionMessage));
        EXPECT_EQ(count("select count(*) from PJ_CK where id = :v0", {id}), 0);
        EXPECT_EQ(count("select count(*) from T_Table where id = :v0", {id}), 2);
        expectPosted(postSale(id, "16", "16"));
        EXPECT_EQ(count("select count(*) from StockChange where id = :v0", {id}), 2);
    }
}

} // namespace
