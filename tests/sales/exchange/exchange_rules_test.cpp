// The footer of an exchange: the cascade of totals, due, received, discount, debt and the
// prepayment deducted, in both directions of the money; the header's signs; the balance printed.

#include "sales/exchange/ExchangeRules.h"
#include "tests/harness/Money.h"

#include <gtest/gtest.h>

namespace {

using yytest::M;

struct Step {
    enum Kind { Balance, Totals, Received, Discount, Tick, Untick } kind;
    const char* a = nullptr;
    const char* b = nullptr;
};

struct CascadeCase {
    const char* name;
    std::vector<Step> steps;
    // expected
    const char* due;
    const char* received;
    const char* debt;
    const char* deduction;
    bool receiving;
    bool becomesPrepayment;
    const char* balanceAfter;
};

class ExchangeCascade : public ::testing::TestWithParam<CascadeCase> {};

TEST_P(ExchangeCascade, FieldsSettle)
{
    const CascadeCase& c = GetParam();
    exchange::ExchangeAmounts a;
    for (const Step& s : c.steps) {
        switch (s.kind) {
        case Step::Balance: a.SetCustomerBalance(M(s.a)); break;
        case Step::Totals: a.SetTotals(M(s.a), M(s.b)); break;
        case Step::Received: a.SetReceived(M(s.a)); break;
        case Step::Discount: a.SetDiscount(M(s.a)); break;
        case Step::Tick: a.SetDeductionTicked(true); break;
        case Step::Untick: a.SetDeductionTicked(false); break;
        }
    }
    const docs::SheetAmounts& v = a.Values();
    EXPECT_EQ(v.due, M(c.due));
    EXPECT_EQ(v.paid, M(c.received));
    EXPECT_EQ(v.owed, M(c.debt));
    EXPECT_EQ(v.DeductionOn() ? v.deduction : Currency(), M(c.deduction));
    EXPECT_EQ(a.Receiving(), c.receiving);
    EXPECT_EQ(a.BecomesPrepayment(), c.becomesPrepayment);
    EXPECT_EQ(a.BalanceAfter(), M(c.balanceAfter));
}

using S = Step;
INSTANTIATE_TEST_SUITE_P(
    Table, ExchangeCascade,
    ::testing::Values(
        CascadeCase{"Receives", {{S::Balance, "0"}, {S::Totals, "50", "80"}}, "30", "30", "0", "0", true, false, "0"},
        CascadeCase{"Refunds", {{S::Balance, "0"}, {S::Totals, "80", "50"}}, "30", "30", "0", "0", false, false, "0"},
        // A refund of less than due leaves the customer a prepayment; more, a debt.
        CascadeCase{"RefundsLess", {{S::Balance, "20"}, {S::Totals, "80", "50"}, {S::Received, "10"}}, "30", "10",
                    "20", "0", false, true, "0"},
        CascadeCase{"RefundsMore", {{S::Balance, "0"}, {S::Totals, "80", "50"}, {S::Received, "40"}}, "30", "40",
                    "-10", "0", false, false, "10"},
        CascadeCase{"ReceivesMore", {{S::Balance, "0"}, {S::Totals, "0", "50"}, {S::Received, "60"}}, "50", "60",
                    "-10", "0", true, true, "-10"},
        // The prepayment of 100 ticked before the goods come in: deducted first, nothing received.
        CascadeCase{"TickedThenGoods", {{S::Balance, "-100"}, {S::Tick}, {S::Totals, "0", "300"}}, "300", "0", "200",
                    "100", true, false, "200"},
        CascadeCase{"TickedThenReceived",
                    {{S::Balance, "-100"}, {S::Tick}, {S::Totals, "0", "300"}, {S::Received, "150"}}, "300", "150",
                    "50", "100", true, false, "50"},
        // Ticked after the goods, with everything received: nothing is open, so nothing is received,
        // the prepayment is deducted and the rest is owed (as when ticked before the goods).
        CascadeCase{"GoodsThenTicked", {{S::Balance, "-100"}, {S::Totals, "0", "300"}, {S::Tick}}, "300", "0", "200",
                    "100", true, false, "200"},
        CascadeCase{"GoodsThenTickedWithDiscount",
                    {{S::Balance, "-100"}, {S::Totals, "0", "300"}, {S::Discount, "20"}, {S::Tick}}, "300", "0",
                    "180", "100", true, false, "180"},
        // A prepayment larger than the due: the due less the discount is deducted, nothing owed.
        CascadeCase{"GoodsThenTickedLargePrepayment",
                    {{S::Balance, "-500"}, {S::Totals, "0", "300"}, {S::Tick}}, "300", "0", "0", "300", true, false,
                    "-200"},
        // The received amount lowered by hand first: the prepayment covers part of what is open, the
        // rest is received.
        CascadeCase{"TickedWithLowReceived",
                    {{S::Balance, "-100"}, {S::Totals, "0", "300"}, {S::Received, "50"}, {S::Tick}}, "300", "200", "0",
                    "100", true, false, "0"},
        CascadeCase{"Unticked", {{S::Balance, "-100"}, {S::Totals, "0", "300"}, {S::Tick}, {S::Discount, "10"},
                                 {S::Untick}},
                    "300", "290", "0", "0", true, false, "-100"},
        // A new customer unticks it; a refunding sheet deducts nothing and cannot tick it.
        CascadeCase{"NotTickedByTheCustomer", {{S::Balance, "-100"}, {S::Totals, "0", "300"}}, "300", "300", "0", "0",
                    true, false, "-100"},
        CascadeCase{"RefundingDeductsNothing",
                    {{S::Balance, "-100"}, {S::Tick}, {S::Totals, "80", "50"}, {S::Tick}}, "30", "30", "0", "0", false,
                    false, "-100"}),
    [](const ::testing::TestParamInfo<CascadeCase>& i) { return std::string(i.param.name); });

TEST(ExchangeHeaderTest, AmountsChangeSignWithTheDirection)
{
    exchange::ExchangeSheet s;
    s.id = QStringLiteral("HH1");
    s.customerName = QStringLiteral("仁和诊所");
    s.settlement = QStringLiteral("现金");
    s.returnedTotal = M("80");
    s.givenTotal = M("50");
    s.due = M("30");
    s.received = M("25");
    s.discount = M("5");
    s.deductionOn = true;
    s.prepaymentDeducted = M("7");
    s.owed = M("0");
    s.repaymentTicked = true;
    s.repaymentDate = QDate(2027, 1, 14);
    docs::CkDoc d = exchange::ExchangeHeader(s, QStringLiteral("2026-12-14 10:00:00"));
    EXPECT_EQ(d.YS_je, M("-30"));
    EXPECT_EQ(d.SS_je, M("-25"));
    EXPECT_EQ(d.SS, M("-25"));
    EXPECT_EQ(d.FK_xj, M("-25"));
    EXPECT_EQ(d.YH_je, M("-5"));
    EXPECT_EQ(d.YH, M("-5"));
    EXPECT_EQ(d.YFK_JE, M("0"));
    EXPECT_EQ(d.HK_Date_Time, QStringLiteral(""));
    EXPECT_EQ(d.dj_zt, 1);
    EXPECT_EQ(d.sm, QStringLiteral("销售换货:[现金]收款于[仁和诊所]25.00元"));

    s.givenTotal = M("80");
    s.owed = M("3");
    d = exchange::ExchangeHeader(s, QStringLiteral("2026-12-14 10:00:00"));
    EXPECT_EQ(d.YS_je, M("30"));
    EXPECT_EQ(d.SS_je, M("25"));
    EXPECT_EQ(d.YH_je, M("5"));
    EXPECT_EQ(d.YFK_JE, M("7"));
    EXPECT_EQ(d.HK_Date_Time, QStringLiteral("2027-01-14"));
}

} // namespace
