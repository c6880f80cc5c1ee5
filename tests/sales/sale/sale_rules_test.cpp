// The rules of a sale that need no window: the commission of a line, the check lists before the
// posting (on the net price), and the header the posting writes with what it does to the
// customer's balance and the money received.

#include "core/docs/Documents.h"
#include "sales/sale/SaleRules.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Money.h"

#include <gtest/gtest.h>

namespace {

using yytest::M;

// The arithmetic behind the rows: mode 1 gives 0.5 x 3 = 1.5, mode 2 gives 36 x 5 % = 1.8, and
// mode 3 on a loss gives (9 - 12) x 10 % = -0.3, so a negative commission is kept and not cut to
// zero. Modes 0 and 7 pay nothing.
TEST(SaleCommission, EachModePaysOnItsBase)
{
    const struct {
        int mode;
        // Read by mode: money per unit in mode 1, a percentage in modes 2 and 3.
        const char* tcMoney;
        const char* q;
        const char* amount;
        // Cost of one unit; mode 3 multiplies it by q before taking it off the amount, 4 x 3 = 12.
        const char* cost;
        const char* expected;
    } cases[] = {
        {1, "0.5", "3", "36", "4", "1.5"},     // per unit
        {2, "5", "3", "36", "4", "1.8"},       // percent of the amount
        {3, "10", "3", "36", "4", "2.4"},      // percent of the margin: (36 - 12) x 10 %
        {3, "10", "3", "36", "0", "3.6"},      // a goods kept out of stock: cost 0, the whole amount
        {3, "10", "3", "9", "4", "-0.3"},      // sold below cost: the margin is negative
        {2, "3.3333", "1", "10.01", "0", "0.3337"}, // rounded to 4 decimals
        {0, "10", "3", "36", "4", "0"},
        {7, "10", "3", "36", "4", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sale::Commission(c.mode, M(c.tcMoney), M(c.q), M(c.amount), M(c.cost)), M(c.expected))
            << "mode " << c.mode << " cost " << c.cost;
}

// Builds a line whose name differs from its code (药A for A), so the expected texts show which of
// the two a list prints.
sale::CheckLine line(const char* id, const char* qty, const char* net, const char* minimum, const char* stock,
                     const char* cost, bool hasStock = true)
{
    sale::CheckLine l;
    l.P_ID = QString::fromUtf8(id);
    l.P_Name = QStringLiteral("药") + l.P_ID;
    // Both quantities get the same value, so these cases cannot tell which of the two a check
    // reads.
    l.q = l.sl = M(qty);
    l.netPerBase = M(net);
    l.minimumPrice = M(minimum);
    l.hasStock = hasStock;
    l.stockQty = M(stock);
    l.stockCost = M(cost);
    return l;
}

// Stock is compared with the sum over a goods' lines: A sells 6 + 5 = 11, though either line alone
// would fit into the 10.
TEST(SaleChecks, ShortageCountsAllLinesOfAGoodsAndLeavesOutFifoAndUnstockedGoods)
{
    QList<sale::CheckLine> lines{
        line("A", "6", "10", "0", "10", "1"), line("B", "2", "10", "0", "5", "1"),
        line("A", "5", "10", "0", "10", "1"), // A: 11 over 10 in stock
        line("C", "1", "10", "0", "0", "0", false), // no stock row: holds nothing
    };
    // D and E sell 9 with 1 in stock, so only their flags keep them off the list.
    sale::CheckLine fifo = line("D", "9", "10", "0", "1", "1");
    fifo.fifo = true;
    sale::CheckLine unstocked = line("E", "9", "10", "0", "1", "1");
    unstocked.keptInStock = false;
    lines << fifo << unstocked;
    // A appears once, with its total, and each entry ends in \r.
    EXPECT_EQ(sale::ShortageList(lines), QStringLiteral("药品编码：A  库存数量：10  销售数量：11\r"
                                                        "药品编码：C  库存数量：0  销售数量：1\r"));
    // Selling exactly what is in stock is no shortage, and nothing short gives an empty text.
    EXPECT_EQ(sale::ShortageList({line("A", "2.5", "1", "0", "2.5", "1")}), QString());
}

TEST(SaleChecks, MinimumPriceAndCostCompareTheNetPrice)
{
    // Price 10 with a 20 % line discount is 8 net: under a minimum of 9 and a cost of 8.5.
    const QList<sale::CheckLine> lines{
        line("A", "1", "8", "9", "10", "8.5"),
        line("B", "1", "9", "9", "10", "9"),       // equal: neither list
        line("C", "-1", "1", "9", "10", "2"),      // handed back: no minimum price check, cost still
        line("D", "0", "1", "9", "0", "5", false), // no stock row: no cost to compare
    };
    // D is missing although its net price 1 is under 9: with quantity 0 it is not checked, just
    // like the negative quantity of C.
    EXPECT_EQ(sale::BelowMinimumPriceList(lines), QStringLiteral("药品名称：药A  最低售价：9元  本次售价：8元\r"));
    EXPECT_EQ(sale::BelowCostList(lines), QStringLiteral("商品编号：A  成本价：8.5元  本次售价：8元\r"
                                                         "商品编号：C  成本价：2元  本次售价：1元\r"));
}

// ---- the header and what it does to the customer's accounts ---------------------------------------

class SaleHeaderTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The only customer this fixture inserts; balance() relies on that.
        exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Money) values ('K001', '仁和诊所', :v0)"),
             {QStringLiteral("50")});
        exec(QStringLiteral("insert into Settlement (Settlement, S_Money) values ('现金', 0)"));
    }

    // Each call takes a new number, so several sales can be saved in one test and their rows
    // looked up by id.
    sale::SaleSheet sheet(const char* due, const char* received, const char* discount) const
    {
        sale::SaleSheet s;
        s.id = QStringLiteral("CK20261214A1-%1").arg(++m_serial, 4, 10, QLatin1Char('0'));
        s.date = QDate(2026, 12, 14);
        s.customerId = QStringLiteral("K001");
        s.customerName = QStringLiteral("仁和诊所");
        s.warehouse = QStringLiteral("总仓");
        s.employee = QStringLiteral("王芳");
        s.settlement = QStringLiteral("现金");
        s.userName = QStringLiteral("admin");
        s.due = M(due);
        s.received = M(received);
        s.discount = M(discount);
        // May go negative: due 100 with 130 received gives -30, a prepayment. Tests that need
        // another figure overwrite it afterwards.
        s.owed = s.due - s.received - s.discount;
        return s;
    }
    // Has no where clause, so a second customer would make the result ambiguous.
    Currency balance() { return Currency::FromVariant(scalar(QStringLiteral("select C_Money from CustomerBasic"))); }

    // Mutable because sheet() is const; it restarts at 0 for each test, as GoogleTest builds a new
    // fixture object every time.
    mutable int m_serial = 0;
};

// The balance moves by what stays owed, and a KhFk row is written only when money came in.
TEST_F(SaleHeaderTest, BalanceAndMoneyReceivedFollowWhatWasPaid)
{
    const struct {
        const char* due;
        const char* received;
        const char* discount;
        const char* balanceChange;
        int khFkRows;
    } cases[] = {
        {"100", "100", "0", "0", 1},     // paid in full
        {"100", "0", "0", "100", 0},     // on account
        {"100", "0", "5", "95", 0},      // on account with a discount
        {"100", "130", "0", "-30", 1},   // paid above due: a prepayment
        {"100", "90", "10", "0", 1},     // paid with a discount
    };
    for (const auto& c : cases) {
        // Read anew in each round because the sales add up on one customer: 50, 50, 150, 245, 215,
        // 215.
        const Currency before = balance();
        const sale::SaleSheet s = sheet(c.due, c.received, c.discount);
        docs::SaveCK(sale::SaleHeader(s, QStringLiteral("2026-12-14 10:00:00")));
        EXPECT_EQ(balance() - before, M(c.balanceChange)) << c.due << "/" << c.received << "/" << c.discount;
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from KhFk where Fk_ID = :v0"), {s.id}).toInt(), c.khFkRows);
        if (c.khFkRows) {
            // The whole sum received is recorded, 130 in the prepayment case and not just the 100
            // due.
            EXPECT_EQ(Currency::FromVariant(scalar(QStringLiteral("select Fk_je from KhFk where Fk_ID = :v0"), {s.id})),
                      M(c.received));
        }
        auto h = open(QStringLiteral("select SS_je, SS, FK_xj, YH_je, YH, dj_zt, sm from PJ_CK where id = :v0"), {s.id});
        EXPECT_EQ(h->FieldByName("SS_je").AsCurrency(), M(c.received));
        EXPECT_EQ(h->FieldByName("SS").AsCurrency(), M(c.received));
        EXPECT_EQ(h->FieldByName("FK_xj").AsCurrency(), M(c.received));
        EXPECT_EQ(h->FieldByName("YH").AsCurrency(), M(c.discount));
        EXPECT_EQ(h->FieldByName("dj_zt").AsInteger(), 1);
        // The memo is expected for sales on account too, where nothing was received.
        EXPECT_EQ(h->FieldByName("sm").AsString(),
                  QStringLiteral("销售:[现金]收款于[仁和诊所]%1元").arg(M(c.received).ToString(2)));
    }
}

TEST_F(SaleHeaderTest, PrepaymentAndRepaymentDateOnlyUnderTheirConditions)
{
    const struct {
        bool available;
        bool ticked;
        const char* expectedYfk;
    } deductions[] = {{true, true, "30"}, {true, false, "0"}, {false, true, "0"}, {false, false, "0"}};
    // The deduction reaches the header only when it is both available and ticked.
    for (const auto& c : deductions) {
        sale::SaleSheet s = sheet("80", "50", "0");
        s.prepaymentDeducted = M("30");
        // sheet() left 80 - 50 = 30 owed, which the prepayment of 30 covers.
        s.owed = Currency();
        s.deductionAvailable = c.available;
        s.deductionTicked = c.ticked;
        EXPECT_EQ(sale::SaleHeader(s, QString()).YFK_JE, M(c.expectedYfk)) << c.available << c.ticked;
    }
    const struct {
        bool ticked;
        const char* owed;
        const char* expected;
    } repayments[] = {{true, "20", "2027-01-14"}, {true, "0", ""}, {false, "20", ""}, {true, "-5", "2027-01-14"}};
    // The date needs the tick and an owed amount other than zero; -5 keeps it, so the test is not
    // "greater than zero".
    for (const auto& c : repayments) {
        sale::SaleSheet s = sheet("80", "60", "0");
        s.owed = M(c.owed);
        s.repaymentTicked = c.ticked;
        s.repaymentDate = QDate(2027, 1, 14);
        EXPECT_EQ(sale::SaleHeader(s, QString()).HK_Date_Time, QString::fromUtf8(c.expected)) << c.ticked << c.owed;
    }
    // Stored as handed over.
    sale::SaleSheet s = sheet("80", "60", "0");
    // 80 - 60 leaves 20 owed, so the tick is enough for the date to be written.
    s.repaymentTicked = true;
    s.repaymentDate = QDate(2027, 1, 14);
    s.pendingSheetId = QStringLiteral("T-20261214-1");
    docs::SaveCK(sale::SaleHeader(s, QStringLiteral("2026-12-14 10:00:00")));
    EXPECT_EQ(scalar(QStringLiteral("select HK_Date_Time from PJ_CK where id = :v0"), {s.id}).toString(),
              QStringLiteral("2027-01-14"));
}

TEST(SaleUseLog, NamesTheSaleAndItsFigures)
{
    sale::SaleSheet s;
    s.id = QStringLiteral("CK20261214A1-0007");
    s.userName = QStringLiteral("admin");
    s.due = M("120.5");
    s.received = M("100");
    s.discount = M("0.5");
    // The line count and the quantity are passed in beside the sheet. Amounts are padded to two
    // decimals (120.5 becomes 120.50) while the quantity stays 12.5, and no semicolon separates
    // the figures from the line count onwards.
    EXPECT_EQ(sale::SaleUseLogText(s, 3, M("12.5")),
              QStringLiteral("操作员:admin;商品销售;单据号:CK20261214A1-0007;商品数:3销售数量:12.5应收金额:120.50"
                             "实收金额:100.00优惠金额:0.50"));
}

} // namespace
