// Two cashiers posting sales of the same goods at the same moment, each from a process and session of
// its own: their lines in the same or in the opposite order. Neither sees a deadlock, the stock never
// goes below zero while that is refused, every number is handed out once, and when both have ended
// the server holds no session or lock of theirs.

#include "core/docs/DocumentNumbers.h"
#include "core/docs/DocumentReversal.h"
#include "tests/app/reversal/RedFixture.h"
#include "tests/harness/PostingProcess.h"

#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace redtest;
using yytest::PostingProcess;

class ConcurrentSales : public RedTest {
protected:
    void SetUp() override
    {
        RedTest::SetUp();
        AllowNegativeStock = false;
        receipt(QStringLiteral("RK-1"), {{"F1", "300", "2"}, {"A1", "300", "3"}}, "1500", "1500");
        m_watch = secondConnection(QStringLiteral("watch"));
    }
    void TearDown() override
    {
        m_watch = QSqlDatabase();
        RedTest::TearDown();
    }

    // A sale of one of each goods, in the given order, numbered and staged by the child itself.
    PostingProcess::Body SaleOf(QStringList goods, const QString& warehouse = kW)
    {
        return [this, goods, warehouse](QString* message) {
            const QString id = NextDocumentNumber(DocumentSeries::Sale, kDay);
            for (const QString& g : goods)
                stage(id, Line{g == QLatin1String("F1") ? "F1" : "A1", "1", "5"});
            sale::SaleSheet s;
            s.id = id;
            s.date = kDay;
            s.customerId = QStringLiteral("K001");
            s.customerName = QStringLiteral("仁和诊所");
            s.warehouse = warehouse;
            s.employee = QStringLiteral("王芳");
            s.settlement = QStringLiteral("现金");
            s.due = C("10");
            s.received = C("10");
            s.userName = CurrentUserName;
            sale::SalePosting p(s, sale::SaleSettings{}, [](const QString&) { return false; });
            const docs::PostingOutcome o = p.Post();
            *message = id + QLatin1Char('|') + o.message;
            return int(o.kind);
        };
    }

    // Both children end, and their server sessions with them.
    void finish(PostingProcess& a, PostingProcess& b, QString* ma, QString* mb, int* ra, int* rb)
    {
        *ra = a.Wait(ma);
        *rb = b.Wait(mb);
        EXPECT_TRUE(PostingProcess::WaitForSessionGone(m_watch, a.ServerPid()));
        EXPECT_TRUE(PostingProcess::WaitForSessionGone(m_watch, b.ServerPid()));
    }

    // The sessions on the test's database besides the watch and the test's own, once those that
    // are ending have gone: a server process leaves a moment after its client let go (20 s at most).
    int othersSessions()
    {
        const int own = scalar(QStringLiteral("select pg_backend_pid()")).toInt();
        const QDeadlineTimer deadline(20000);
        int n = -1;
        do {
            QSqlQuery clear(m_watch);
            clear.exec(QStringLiteral("select pg_stat_clear_snapshot()"));
            QSqlQuery q(m_watch);
            q.prepare(QStringLiteral("select count(*) from pg_stat_activity where datname = ? and pid <> pg_backend_pid()"
                                     " and pid <> ?"));
            q.addBindValue(dbName());
            q.addBindValue(own);
            n = q.exec() && q.next() ? q.value(0).toInt() : -1;
            if (n == 0) break;
            QThread::yieldCurrentThread();
        } while (!deadline.hasExpired());
        return n;
    }

    // The deadlocks the server has found in this database so far.
    int deadlocks()
    {
        QSqlQuery clear(m_watch);
        clear.exec(QStringLiteral("select pg_stat_clear_snapshot()"));
        QSqlQuery q(m_watch);
        q.prepare(QStringLiteral("select deadlocks from pg_stat_database where datname = ?"));
        q.addBindValue(dbName());
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    }

    QSqlDatabase m_watch;
};

// The first stock row in goods order is held by a third session; both sales queue for it. Taking
// their rows in goods order, neither holds the other goods meanwhile, so they post one after the
// other; taking them in line order, the sale of F1 first would hold F1 and wait for A1 while the
// other held A1 and waited for F1.
TEST_F(ConcurrentSales, OppositeLineOrdersTakeTheirStockRowsInOneOrder)
{
    QSqlDatabase gate = secondConnection(QStringLiteral("gate"));
    ASSERT_TRUE(gate.transaction());
    QSqlQuery hold(gate);
    ASSERT_TRUE(hold.exec(QStringLiteral("select 1 from Stock where P_ID = 'A1' and W_Name = '总仓' for update")));

    PostingProcess a(dbName(), SaleOf({QStringLiteral("F1"), QStringLiteral("A1")}), true);
    PostingProcess b(dbName(), SaleOf({QStringLiteral("A1"), QStringLiteral("F1")}), true);
    ASSERT_GT(a.ServerPid(), 0);
    ASSERT_GT(b.ServerPid(), 0);
    a.Go();
    b.Go();
    ASSERT_TRUE(yytest::TestCluster::WaitForLockWaiters(m_watch, dbName(), 2));
    // Both wait for A1 and hold nothing of F1.
    QSqlQuery free(gate);
    EXPECT_TRUE(free.exec(QStringLiteral("select 1 from Stock where P_ID = 'F1' and W_Name = '总仓' for update nowait")))
        << "a sale holds F1 while it waits for A1";
    gate.rollback();

    QString ma, mb;
    int ra = -1, rb = -1;
    finish(a, b, &ma, &mb, &ra, &rb);
    EXPECT_EQ(ra, int(docs::PostingOutcome::Posted)) << ma.toStdString();
    EXPECT_EQ(rb, int(docs::PostingOutcome::Posted)) << mb.toStdString();
    EXPECT_EQ(stockOf("F1"), C("298"));
    EXPECT_EQ(stockOf("A1"), C("298"));
    EXPECT_EQ(count("select count(*) from PJ_CK where id like 'CK%'"), 2);
}

// Two sales to one customer out of two warehouses, their lines in opposite orders: the stock rows are
// not shared, but the customer's last prices (khxsje) are. Each sale takes them in goods order, so
// while the first in goods order is held elsewhere neither sale holds the other.
TEST_F(ConcurrentSales, TwoSalesToOneCustomerKeepTheirLastPricesInOneOrder)
{
    receipt(QStringLiteral("RK-2"), {{"F1", "10", "2"}, {"A1", "10", "3"}}, "50", "50", "0", kShop);
    exec("insert into khxsje (C_id, P_id, je, dzl) values ('K001', 'A1', 4, 1), ('K001', 'F1', 4, 1)");
    const int deadlocksBefore = deadlocks();
    QSqlDatabase gate = secondConnection(QStringLiteral("gate"));
    ASSERT_TRUE(gate.transaction());
    QSqlQuery hold(gate);
    ASSERT_TRUE(hold.exec(QStringLiteral("select 1 from khxsje where C_id = 'K001' and P_id = 'A1' for update")));

    PostingProcess a(dbName(), SaleOf({QStringLiteral("F1"), QStringLiteral("A1")}, kW), true);
    PostingProcess b(dbName(), SaleOf({QStringLiteral("A1"), QStringLiteral("F1")}, kShop), true);
    ASSERT_GT(a.ServerPid(), 0);
    ASSERT_GT(b.ServerPid(), 0);
    a.Go();
    b.Go();
    ASSERT_TRUE(yytest::TestCluster::WaitForLockWaiters(m_watch, dbName(), 2));
    QSqlQuery free(gate);
    EXPECT_TRUE(free.exec(QStringLiteral("select 1 from khxsje where C_id = 'K001' and P_id = 'F1' for update nowait")))
        << "a sale holds the last price of F1 while it waits for A1's";
    gate.rollback();

    QString ma, mb;
    int ra = -1, rb = -1;
    finish(a, b, &ma, &mb, &ra, &rb);
    EXPECT_EQ(ra, int(docs::PostingOutcome::Posted)) << ma.toStdString();
    EXPECT_EQ(rb, int(docs::PostingOutcome::Posted)) << mb.toStdString();
    EXPECT_EQ(deadlocks(), deadlocksBefore);
    EXPECT_EQ(money("select je from khxsje where C_id = 'K001' and P_id = 'F1'"), C("5"));
    EXPECT_EQ(money("select je from khxsje where C_id = 'K001' and P_id = 'A1'"), C("5"));
}

// An un-posting takes the stock rows of its goods before the customer's balance, as a sale does: a
// sale holding the stock and waiting for the balance and an un-posting holding the balance and
// waiting for the stock would wait for each other.
TEST_F(ConcurrentSales, AnUnpostingTakesTheStockBeforeTheBalanceAsASaleDoes)
{
    sale(QStringLiteral("CK-OLD"), {{"F1", "1", "5"}, {"A1", "1", "5"}}, "10", "4");
    const int deadlocksBefore = deadlocks();
    QSqlDatabase gate = secondConnection(QStringLiteral("gate"));
    ASSERT_TRUE(gate.transaction());
    QSqlQuery hold(gate);
    ASSERT_TRUE(hold.exec(QStringLiteral("select 1 from Stock where P_ID = 'A1' and W_Name = '总仓' for update")));
    PostingProcess unpost(dbName(), [](QString*) {
        docs::CustomerDocumentReversal().Unpost(QStringLiteral("CK-OLD"));
        return 0;
    }, true);
    PostingProcess sell(dbName(), SaleOf({QStringLiteral("F1"), QStringLiteral("A1")}), true);
    ASSERT_GT(unpost.ServerPid(), 0);
    ASSERT_GT(sell.ServerPid(), 0);
    unpost.Go();
    sell.Go();
    ASSERT_TRUE(yytest::TestCluster::WaitForLockWaiters(m_watch, dbName(), 2));
    QSqlQuery balance(gate);
    EXPECT_TRUE(balance.exec(QStringLiteral("select 1 from CustomerBasic where C_ID = 'K001' for update nowait")))
        << "the un-posting holds the balance while it waits for the stock";
    gate.rollback();

    QString mu, ms;
    int ru = -1, rs = -1;
    finish(unpost, sell, &mu, &ms, &ru, &rs);
    EXPECT_EQ(ru, 0) << mu.toStdString();
    EXPECT_EQ(rs, int(docs::PostingOutcome::Posted)) << ms.toStdString();
    EXPECT_EQ(deadlocks(), deadlocksBefore);
    EXPECT_EQ(count("select count(*) from PJ_CK where id = 'CK-OLD'"), 0);
    EXPECT_EQ(stockOf("F1"), C("299"));
    EXPECT_EQ(stockOf("A1"), C("299"));
    EXPECT_EQ(money("select C_Money from CustomerBasic where C_ID = 'K001'"), C("0"));
}

// A sale that loses a deadlock (here against a session that takes F1 and then A1, against the order
// postings keep) is rolled back by the server and posted once more from its lines: the cashier gets the
// sale, not the server's text.
TEST_F(ConcurrentSales, ASaleThatLosesADeadlockIsPostedOnceMore)
{
    QSqlDatabase gate = secondConnection(QStringLiteral("gate"));
    // The server rolls back the session that finds the deadlock: let that be the sale whatever the
    // machine's load, by having this session look for deadlocks only much later.
    QSqlQuery patient(gate);
    ASSERT_TRUE(patient.exec(QStringLiteral("set deadlock_timeout = '60s'")));
    ASSERT_TRUE(gate.transaction());
    QSqlQuery hold(gate);
    ASSERT_TRUE(hold.exec(QStringLiteral("select 1 from Stock where P_ID = 'F1' and W_Name = '总仓' for update")));
    PostingProcess a(dbName(), SaleOf({QStringLiteral("F1"), QStringLiteral("A1")}), true);
    ASSERT_GT(a.ServerPid(), 0);
    a.Go();
    // The sale holds A1 and waits for F1; asking for A1 now closes the circle.
    ASSERT_TRUE(yytest::TestCluster::WaitForLockWaiters(m_watch, dbName(), 1));
    QSqlQuery closeCircle(gate);
    EXPECT_TRUE(closeCircle.exec(QStringLiteral("select 1 from Stock where P_ID = 'A1' and W_Name = '总仓' for update")))
        << closeCircle.lastError().text().toStdString();
    gate.rollback();

    QString message;
    EXPECT_EQ(a.Wait(&message), int(docs::PostingOutcome::Posted)) << message.toStdString();
    EXPECT_TRUE(PostingProcess::WaitForSessionGone(m_watch, a.ServerPid()));
    EXPECT_EQ(count("select count(*) from PJ_CK where id like 'CK%'"), 1);
    EXPECT_EQ(count("select count(*) from StockChange where Zt = 4"), 2);
    EXPECT_EQ(stockOf("F1"), C("299"));
    EXPECT_EQ(stockOf("A1"), C("299"));
}

// Two receipts of a goods new to the warehouse: both find no stock row and make one; the second one
// to make it waits for the first and then runs again, adding to the row the first one made.
TEST_F(ConcurrentSales, TwoReceiptsOfAGoodsNewToTheWarehouseBothPost)
{
    goods(QStringLiteral("N1"), QStringLiteral("加权平均法"), false);
    QSqlDatabase other = secondConnection(QStringLiteral("other"));
    ASSERT_TRUE(other.transaction());
    QSqlQuery first(other);
    ASSERT_TRUE(first.exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'N1', 5, 2)")));
    PostingProcess second(dbName(), [this](QString* message) {
        stage(QStringLiteral("RK-N"), Line{"N1", "3", "2"});
        purchasing::ReceiptHeader h;
        h.id = QStringLiteral("RK-N");
        h.date = kDay;
        h.SupplierId = QStringLiteral("S1");
        h.SupplierName = QStringLiteral("供货商甲");
        h.W_Name = kW;
        h.Personnel_Name = QStringLiteral("李四");
        h.Settlement = QStringLiteral("现金");
        h.due = C("6");
        h.paid = C("6");
        const docs::PostingOutcome o = purchasing::ReceiptPosting(h).Post();
        *message = o.message;
        return int(o.kind);
    }, true);
    ASSERT_GT(second.ServerPid(), 0);
    second.Go();
    ASSERT_TRUE(yytest::TestCluster::WaitForLockWaiters(m_watch, dbName(), 1));
    ASSERT_TRUE(other.commit());
    QString message;
    EXPECT_EQ(second.Wait(&message), int(docs::PostingOutcome::Posted)) << message.toStdString();
    EXPECT_EQ(stockOf("N1"), C("8"));
    EXPECT_EQ(count("select count(*) from PJ_RK where id = 'RK-N'"), 1);
}

// Two cashiers post 200 pairs of sales, each pair let go at the same moment, every other pair with
// its lines in opposite orders, until the stock runs out: each sale is posted or refused for the
// shortage, never stopped by the other.
TEST_F(ConcurrentSales, TwoHundredPairsAtTheSameMoment)
{
    const QStringList forward{QStringLiteral("F1"), QStringLiteral("A1")};
    const QStringList backward{QStringLiteral("A1"), QStringLiteral("F1")};
    const int deadlocksBefore = deadlocks();
    int posted = 0;
    int refused = 0;
    // Two cashiers, each on a session of their own for the whole day.
    PostingProcess a(dbName(), SaleOf(forward), true);
    PostingProcess b(dbName(), [this, forward, backward, pair = 0](QString* message) mutable {
        return SaleOf(pair++ % 2 ? backward : forward)(message);
    }, true);
    ASSERT_GT(a.ServerPid(), 0);
    ASSERT_GT(b.ServerPid(), 0);
    for (int pair = 0; pair < 200; ++pair) {
        SCOPED_TRACE(pair);
        a.Go();
        b.Go();
        QString ma, mb;
        const int ra = a.Result(&ma);
        const int rb = b.Result(&mb);
        for (const auto& [r, m] : {std::pair{ra, ma}, std::pair{rb, mb}}) {
            if (r == int(docs::PostingOutcome::Posted)) {
                ++posted;
                continue;
            }
            ++refused;
            // Refused before the posting or under the lock: the shortage, in the program's words.
            EXPECT_TRUE(r == int(docs::PostingOutcome::Refused) || r == int(docs::PostingOutcome::Failed)) << r;
            EXPECT_TRUE(m.contains(QStringLiteral("库存"))) << m.toStdString();
            EXPECT_FALSE(m.contains(QLatin1String("deadlock"))) << m.toStdString();
            EXPECT_FALSE(m.contains(QStringLiteral("数据正被其他操作使用"))) << m.toStdString();
        }
        if (HasFailure()) break;
    }
    a.Wait();
    b.Wait();
    EXPECT_TRUE(PostingProcess::WaitForSessionGone(m_watch, a.ServerPid()));
    EXPECT_TRUE(PostingProcess::WaitForSessionGone(m_watch, b.ServerPid()));
    EXPECT_EQ(posted, 300);
    EXPECT_EQ(refused, 100);
    EXPECT_EQ(stockOf("F1"), C("0"));
    EXPECT_EQ(stockOf("A1"), C("0"));
    EXPECT_EQ(count("select count(*) from StockChange where Zt = 2 and T_SL < 0"), 0);
    // Every number once; every posted sale has its header, its two lines and no staged line.
    EXPECT_EQ(count("select count(*) from PJ_CK"), posted);
    EXPECT_EQ(count("select count(distinct id) from PJ_CK"), posted);
    EXPECT_EQ(count("select count(*) from StockChange where Zt = 4"), 2 * posted);
    EXPECT_EQ(count("select count(*) from T_Table t join PJ_CK c on c.id = t.id"), 0);
    EXPECT_EQ(money("select C_Money from CustomerBasic where C_ID = 'K001'"), C("0"));
    // Not one deadlock: the postings kept their order, no retry was needed.
    EXPECT_EQ(deadlocks(), deadlocksBefore);
    // Nothing of theirs left on the server.
    EXPECT_EQ(othersSessions(), 0);
}

} // namespace
