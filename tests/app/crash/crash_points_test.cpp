// A posting killed at any moment: a child process posts on a session of its own and the test kills it
// (SIGKILL) while it runs, many times for each kind of posting. Some kills land while the posting
// waits for a row the test holds (a stock row, the partner's balance, the settlement account), some
// after a random number of looks at the server. Once the server has ended the child's session, the
// books are either exactly as before the posting or exactly as the same posting leaves them when it
// runs to its end (the same posting run beforehand in a transaction that is rolled back), and every
// ledger invariant holds (stock and lots, stock and movements, balances and documents, accounts).

#include "core/docs/DocumentReversal.h"
#include "repair/RepairPosting.h"
#include "sales/exchange/ExchangePosting.h"
#include "tests/app/reversal/RedFixture.h"
#include "tests/harness/LedgerInvariants.h"
#include "tests/harness/PostingProcess.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>

namespace {

using namespace redtest;
using yytest::PostingProcess;

// Where two states differ: the first figure of one that the other does not have, both ways.
QString FirstDifference(const QStringList& now, const QStringList& expected)
{
    QString out;
    for (const QString& x : now)
        if (!expected.contains(x)) {
            out += QStringLiteral("has ") + x;
            break;
        }
    for (const QString& y : expected)
        if (!now.contains(y)) {
            out += QStringLiteral("; lacks ") + y;
            break;
        }
    return out;
}

// One kind of posting: what to set up before each try (in the test's own session), the posting
// itself (run in the child, and once beforehand in a transaction rolled back), and the rows a
// posting of this kind waits for when the test holds them.
struct Kind {
    const char* name;
    std::function<QString(RedTest&, int)> prepare;     // returns the document's number
    std::function<void(RedTest&, const QString&)> post; // throws EDatabaseError when it fails
    QStringList holdable;                               // statements locking one row each
};

const QString kHoldF1 = QStringLiteral("select 1 from Stock where P_ID = 'F1' and W_Name = '总仓' for update");
const QString kHoldA1 = QStringLiteral("select 1 from Stock where P_ID = 'A1' and W_Name = '总仓' for update");
const QString kHoldShopF1 = QStringLiteral("select 1 from Stock where P_ID = 'F1' and W_Name = '门店' for update");
const QString kHoldCustomer = QStringLiteral("select 1 from CustomerBasic where C_ID = 'K001' for update");
const QString kHoldSupplier = QStringLiteral("select 1 from ProvideBasic where Provide_id = 'S1' for update");
const QString kHoldCash = QStringLiteral("select 1 from Settlement_Balance where Settlement = '现金' for update");

void Expect(const docs::PostingOutcome& o)
{
    if (!o.Ok()) throw EDatabaseError(o.message);
}

QString Number(const char* prefix, int n)
{
    return QString::fromLatin1(prefix) + QStringLiteral("-%1").arg(n, 4, 10, QLatin1Char('0'));
}

// A statement with values :v0, :v1, ... on the test's session.
void Run(const char* sql, const QVariantList& values = {})
{
    TMyADOQuery q;
    q.SQL.Add(QString::fromUtf8(sql));
    for (int i = 0; i < values.size(); ++i)
        q.Param(QStringLiteral("v%1").arg(i), values[i]);
    q.ExecSQL();
}

const QList<Line> kOut{{"F1", "2", "5"}, {"A1", "1", "6"}, {"F1", "1", "5"}};

QList<Kind> Kinds()
{
    QList<Kind> k;
    k << Kind{"sale",
              [](RedTest& t, int n) {
                  const QString id = Number("CK", n);
                  t.stageAll(id, kOut);
                  return id;
              },
              [](RedTest& t, const QString& id) { Expect(t.postSale(id, "21", "15")); },
              {kHoldF1, kHoldA1, kHoldCustomer, kHoldCash}};
    k << Kind{"sales return",
              [](RedTest& t, int n) {
                  const QString id = Number("XT", n);
                  t.stageAll(id, {{"F1", "1", "5"}, {"A1", "2", "6"}});
                  return id;
              },
              [](RedTest&, const QString& id) {
                  salesreturn::ReturnSheet s;
                  s.id = id;
                  s.date = kDay;
                  s.customerId = QStringLiteral("K001");
                  s.customerName = QStringLiteral("仁和诊所");
                  s.warehouse = kW;
                  s.employee = QStringLiteral("王芳");
                  s.settlement = QStringLiteral("现金");
                  s.due = C("17");
                  s.refunded = C("10");
                  s.userName = CurrentUserName;
                  salesreturn::SalesReturnPosting p(s);
                  Expect(p.Post());
              },
              {kHoldF1, kHoldA1, kHoldCustomer, kHoldCash}};
    k << Kind{"exchange",
              [](RedTest& t, int n) {
                  const QString id = Number("HH", n);
                  t.stageAll(id, {{"F1", "-1", "5"}, {"A1", "2", "6"}});
                  return id;
              },
              [](RedTest&, const QString& id) {
                  exchange::ExchangeSheet s;
                  s.id = id;
                  s.date = kDay;
                  s.customerId = QStringLiteral("K001");
                  s.customerName = QStringLiteral("仁和诊所");
                  s.returnWarehouse = kW;
                  s.outWarehouse = kW;
                  s.employee = QStringLiteral("王芳");
                  s.settlement = QStringLiteral("现金");
                  s.returnedTotal = C("5");
                  s.givenTotal = C("12");
                  s.due = C("7");
                  s.received = C("7");
                  s.userName = CurrentUserName;
                  exchange::ExchangePosting p(s, sale::SaleSettings{}, [](const QString&) { return true; });
                  Expect(p.Post());
              },
              {kHoldF1, kHoldA1, kHoldCustomer, kHoldCash}};
    k << Kind{"purchase receipt",
              [](RedTest& t, int n) {
                  const QString id = Number("RK", n);
                  t.stageAll(id, {{"A1", "3", "3"}, {"F1", "4", "2"}});
                  return id;
              },
              [](RedTest& t, const QString& id) { Expect(t.postReceipt(id, "17", "10")); },
              {kHoldF1, kHoldA1, kHoldSupplier, kHoldCash}};
    k << Kind{"purchase return",
              [](RedTest& t, int n) {
                  const QString id = Number("CT", n);
                  t.stageAll(id, {{"F1", "1", "2"}, {"A1", "1", "3"}});
                  return id;
              },
              [](RedTest& t, const QString& id) { Expect(t.postPurchaseReturn(id, "5", "5")); },
              {kHoldF1, kHoldA1, kHoldSupplier, kHoldCash}};
    k << Kind{"transfer",
              [](RedTest& t, int n) {
                  const QString id = Number("DB", n);
                  t.stageAll(id, {{"F1", "2", "2"}, {"A1", "1", "3"}});
                  return id;
              },
              [](RedTest&, const QString& id) {
                  inventory::TransferPosting p({id, kDay, kW, kShop, QStringLiteral("李四")});
                  Expect(p.Post());
              },
              {kHoldF1, kHoldA1, kHoldShopF1}};
    k << Kind{"loss",
              [](RedTest& t, int n) {
                  const QString id = Number("BS", n);
                  t.stageAll(id, {{"F1", "1", "2"}, {"A1", "1", "3"}});
                  return id;
              },
              [](RedTest&, const QString& id) {
                  inventory::LossPosting p({id, kDay, kW, QStringLiteral("李四")});
                  Expect(p.Post());
              },
              {kHoldF1, kHoldA1}};
    k << Kind{"overflow",
              [](RedTest& t, int n) {
                  const QString id = Number("BY", n);
                  t.stageAll(id, {{"A1", "1", "3"}, {"F1", "2", "2"}});
                  return id;
              },
              [](RedTest&, const QString& id) {
                  inventory::OverflowPosting p({id, kDay, kW, QStringLiteral("李四")});
                  Expect(p.Post());
              },
              {kHoldF1, kHoldA1}};
    k << Kind{"repair order",
              [](RedTest&, int n) {
                  const QString id = Number("WX", n);
                  if (n == 1)
                      Run("insert into RepairBasic (R_ID, R_Name, Man_Haur, R_Expense, R_FetchMoney)"
                          " values ('R01', '更换机油', 1, 30, 5)");
                  Run("insert into T_Table (id, P_ID, sl, dj, T_P_Unit, U_Name) values (:v0, 'F1', 2, 15, '盒', :v1),"
                      " (:v0, 'A1', 1, 15, '盒', :v1)",
                      {id, CurrentUserName});
                  Run("insert into T_Table (id, P_ID, sl, dj, ze, Personnel_Name, wx_zt, U_Name)"
                      " values (:v0, 'R01', 1, 30, 30, '李四', 1, :v1)",
                      {id, CurrentUserName});
                  return id;
              },
              [](RedTest&, const QString& id) {
                  repair::RepairOrderHeader h;
                  h.id = id;
                  h.date = kDay;
                  h.customerId = QStringLiteral("K001");
                  h.customerName = QStringLiteral("仁和诊所");
                  h.carNo = QStringLiteral("京A12345");
                  h.warehouse = kW;
                  h.employee = QStringLiteral("王芳");
                  h.settlement = QStringLiteral("现金");
                  h.pickUpDate = kDay;
                  h.userName = CurrentUserName;
                  repair::RepairAmounts a;
                  a.SetParts(C("45"));
                  a.SetLabour(C("30"));
                  a.SetReceived(C("50"));
                  h.amounts = a.Values();
                  repair::RepairPosting p(h, repair::RepairSettings{}, [](const QString&) { return true; });
                  Expect(p.Post());
              },
              {kHoldF1, kHoldA1, kHoldCustomer, kHoldCash}};
    // The reversals work on a document the test posts before each try.
    k << Kind{"un-posting of a sale",
              [](RedTest& t, int n) {
                  const QString id = Number("CK-U", n);
                  t.sale(id, kOut, "21", "15");
                  return id;
              },
              [](RedTest&, const QString& id) { docs::CustomerDocumentReversal().Unpost(id); },
              {kHoldF1, kHoldA1, kHoldCustomer, kHoldCash}};
    k << Kind{"red reversal of a purchase receipt",
              [](RedTest& t, int n) {
                  const QString id = Number("RK-R", n);
                  t.receipt(id, {{"F1", "3", "2"}, {"A1", "2", "3"}}, "12", "12");
                  // some of it sold, so that the reversal takes the sold part from other lots
                  t.sale(Number("CK-R", n), {{"F1", "1", "5"}}, "5", "5");
                  return id;
              },
              [](RedTest&, const QString& id) {
                  docs::RedReversal r(id, int(StockMovementKind::PurchaseReceipt));
                  if (!r.Refusal().isEmpty()) throw EDatabaseError(r.Refusal());
                  r.Run();
              },
              {kHoldF1, kHoldA1, kHoldSupplier, kHoldCash}};
    return k;
}

// Kills per kind of posting: enough to land on every side of the commit and in every wait, within
// about ten seconds per kind on one core.
constexpr int kTries = 16;

class CrashPoints : public RedTest {
protected:
    void TearDown() override
    {
        m_checks.reset();
        m_watch = QSqlDatabase();
        m_gate = QSqlDatabase();
        RedTest::TearDown();
    }
    void SetUp() override
    {
        RedTest::SetUp();
        AllowNegativeStock = false;
        receipt(QStringLiteral("RK-0"), {{"F1", "500", "2"}, {"A1", "500", "3"}}, "2500", "2500");
        m_watch = secondConnection(QStringLiteral("watch"));
        m_gate = secondConnection(QStringLiteral("gate"));
        m_checks = std::make_unique<yytest::LedgerChecks>(db());
    }

    int lastRow() { return count("select coalesce(max(Auto_ID), 0) from StockChange"); }

    // What a posting may leave behind: every figure of the books, keyed so that two runs of the same
    // posting compare equal (no times, no row ids of rows the posting makes).
    QStringList books(int lastOldRow)
        {
        QStringList out;
        auto rows = [&](const QString& tag, const QString& sql, const QVariantList& values = {}) {
            auto q = open(sql, values);
            for (q->First(); !q->Eof(); q->Next())
                out << tag + QLatin1Char(' ') + q->Fields(0).AsString();
        };
        rows(QStringLiteral("stock"), QStringLiteral("select P_ID || '|' || W_Name || '=' || cast(Part_SL as text) || '@'"
                                                     " || cast(Part_CB as text) from Stock where Part_SL <> 0 order by 1"));
        rows(QStringLiteral("row"),
             QStringLiteral("select Auto_ID || ':' || id || '|' || Zt || '|' || P_ID || '|' || W_Name || '|'"
                            " || coalesce(cast(T_SL as text), '-') from StockChange where Auto_ID <= :v0 order by Auto_ID"),
             {lastOldRow});
        rows(QStringLiteral("new"),
             QStringLiteral("select id || '|' || Zt || '|' || P_ID || '|' || W_Name || '|' || cast(coalesce(Unit_SL, 0) as text)"
                            " || '|' || coalesce(cast(T_SL as text), '-') || '|' || cast(coalesce(Cb, 0) as text)"
                            " from StockChange where Auto_ID > :v0 order by 1"),
             {lastOldRow});
        rows(QStringLiteral("taken"),
             QStringLiteral("select coalesce(c.id, '?') || '|' || coalesce(c.P_ID, '?') || '<' || t.Lot_ID || ':' || cast(t.SL as text)"
                            "  from Lot_Taken t left join StockChange c on c.Auto_ID = t.Auto_ID order by 1"));
        rows(QStringLiteral("ck"), QStringLiteral("select id || '|' || dj_zt || '|' || cast(coalesce(YS_je, 0) as text) || '|'"
                                                  " || cast(coalesce(SS_je, 0) as text) from PJ_CK order by 1"));
        rows(QStringLiteral("rk"), QStringLiteral("select id || '|' || dj_zt || '|' || cast(coalesce(YF_je, 0) as text) || '|'"
                                                  " || cast(coalesce(SF_je, 0) as text) from PJ_RK order by 1"));
        rows(QStringLiteral("party"), QStringLiteral("select 'K' || cast(C_Money as text) from CustomerBasic union all"
                                                     " select 'S' || cast(Provide_Money as text) from ProvideBasic"));
        rows(QStringLiteral("paid"), QStringLiteral("select Fk_ID || '>' || FkTo_ID || ':' || cast(Fk_je as text) from KhFk"
                                                    " union all select Fk_ID || '>' || FkTo_ID || ':' || cast(Fk_je as text)"
                                                    " from GhsFk order by 1"));
        rows(QStringLiteral("account"),
             QStringLiteral("select Settlement || '=' || cast(je as text) from Settlement_Balance order by 1"));
        rows(QStringLiteral("staged"), QStringLiteral("select id || ':' || count(*) from T_Table group by id order by 1"));
        rows(QStringLiteral("count"), QStringLiteral("select 'log ' || count(*) from UseLog union all"
                                                     " select 'pending ' || count(*) from TempSheet union all"
                                                     " select 'deleted ' || count(*) from Del_pj union all"
                                                     " select 'deleted rows ' || count(*) from Del_StockChange"));
        return out;
    }


    // The ledger agrees with itself (tests/harness/LedgerInvariants.h), and no stock went below zero,
    // which these postings refuse.
    void expectLedger(const QString& where)
    {
        EXPECT_EQ(m_checks->Ledger().toStdString(), std::string()) << where.toStdString();
        EXPECT_EQ(count("select count(*) from Stock where Part_SL < 0"), 0) << where.toStdString();
    }

    // Kills `tries` postings of `kind`, each at a moment of its own.
    void run(const Kind& kind, int tries, QRandomGenerator& random)
    {
        int before = 0, held = 0;
        for (int n = 1; n <= tries && !HasFailure(); ++n) {
            const QString where = QStringLiteral("%1, try %2").arg(QString::fromLatin1(kind.name)).arg(n);
            SCOPED_TRACE(where.toStdString());
            const QString id = kind.prepare(*this, n);
            if (HasFailure()) return;
            const int last = lastRow();
            const QStringList untouched = books(last);
            // The same posting run to its end, then rolled back: what a whole posting leaves.
            QStringList whole;
            RmoHelper->BeginTrans();
            try {
                kind.post(*this, id);
                whole = books(last);
            } catch (const EDatabaseError& e) {
                ADD_FAILURE() << "the posting fails on its own: " << e.Message().toStdString();
            }
            RmoHelper->RollbackTrans();
            ASSERT_EQ(books(last), untouched);

            // Every other try on average: hold a row the posting needs.
            const bool hold = random.bounded(2) == 0;
            const int pick = int(random.bounded(kind.holdable.size()));
            if (hold) {
                ASSERT_TRUE(m_gate.transaction());
                QSqlQuery q(m_gate);
                ASSERT_TRUE(q.exec(kind.holdable[pick])) << q.lastError().text().toStdString();
            }
            PostingProcess child(dbName(), [this, &kind, id](QString*) {
                kind.post(*this, id);
                return 0;
            }, true);
            ASSERT_GT(child.ServerPid(), 0);
            child.GoOnce();
            if (hold) {
                // Until the child waits for the row (or has passed it: then it ends on its own).
                while (!PostingProcess::SessionWaitsForLock(m_watch, child.ServerPid()) && child.Running()) {
                }
            } else {
                for (int looks = int(random.bounded(40)); looks > 0 && child.Running(); --looks)
                    PostingProcess::SessionBusy(m_watch, child.ServerPid());
            }
            child.Kill();
            if (hold) m_gate.rollback();
            ASSERT_TRUE(PostingProcess::WaitForSessionGone(m_watch, child.ServerPid()));

            const QStringList now = books(last);
            if (now == untouched) {
                ++before;
                held += hold ? 1 : 0;
                // Not posted: the staged lines wait for the next try (a reversal's document stays).
            } else if (now != whole) {
                ADD_FAILURE() << "half done, against the whole posting: " << FirstDifference(now, whole).toStdString()
                              << "\n  against the books before it: "
                              << FirstDifference(now, untouched).toStdString();
            }
            expectLedger(where);
            // A try the kill left undone is finished now, in the test's session, so that the next
            // one starts from a posted document.
            if (now == untouched) {
                try {
                    kind.post(*this, id);
                } catch (const EDatabaseError& e) {
                    ADD_FAILURE() << "after the kill the posting fails: " << e.Message().toStdString();
                }
                expectLedger(where + QStringLiteral(", posted again"));
            }
        }
        // Kills fell before the commit, some of them while the posting waited for a held row (those
        // after the commit, when the posting was quicker than the kill, vary with the machine).
        EXPECT_GT(before, 0) << kind.name;
        EXPECT_GT(held, 0) << kind.name;
    }

    QSqlDatabase m_watch;
    QSqlDatabase m_gate;
    // The invariants' statements, prepared once per test on the test's session.
    std::unique_ptr<yytest::LedgerChecks> m_checks;
};

class CrashPointsOf : public CrashPoints, public testing::WithParamInterface<int> {};

TEST_P(CrashPointsOf, TheDocumentIsWhollyPostedOrNotAtAll)
{
    const Kind kind = Kinds().at(GetParam());
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << kind.name << ", seed " << seed);
    QRandomGenerator random(seed);
    run(kind, kTries, random);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CrashPointsOf, testing::Range(0, int(Kinds().size())),
                         [](const testing::TestParamInfo<int>& info) {
                             QString name = QString::fromLatin1(Kinds().at(info.param).name);
                             name.replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char('-'));
                             return name.toStdString();
                         });

} // namespace
