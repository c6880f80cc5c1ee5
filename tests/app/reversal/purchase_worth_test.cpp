// Taking back a purchase of weighted-average goods after a later purchase at another price moved
// the cost, red, un-posted or deleted, with and without a sale since: the purchase takes out of the
// stock's worth what it brought in, the cost is what is left over the quantity left (never below
// nothing, and kept when nothing is left), and the stock movement summary of a new set over a
// period that starts before the first purchase opens at nothing in every warehouse and for all. A
// sale taken back after the cost moved brings back what it took out, the same way.

#include "tests/app/reversal/RedFixture.h"

#include "core/docs/DocumentReversal.h"
#include "core/stock/StockMovementSummary.h"

namespace redtest {
namespace {

using docs::ReversalMode;

class PurchaseWorth : public RedTest, public ::testing::WithParamInterface<ReversalMode> {
protected:
    // Document `id` of movement kind `zt` (2 a receipt, 4 a sale) taken back the way of the case.
    void takeBack(const QString& id, int zt = 2)
    {
        docs::SupplierDocumentReversal supplier;
        docs::CustomerDocumentReversal customer;
        docs::DocumentReversal& r = zt == 2 ? static_cast<docs::DocumentReversal&>(supplier) : customer;
        switch (GetParam()) {
        case ReversalMode::Red: red(id, zt); break;
        case ReversalMode::Unpost: r.Unpost(id); break;
        case ReversalMode::Delete: r.Delete(id, QStringLiteral("录错了")); break;
        }
    }
    // A: 10 at 4.00 and B: 10 at 6.00 into the main warehouse (the cost moves to 5.00), 4 at 5.00 into
    // the shop.
    void boughtAandB()
    {
        receipt(QStringLiteral("RKA"), {{"A1", "10", "4"}}, "40");
        receipt(QStringLiteral("RKB"), {{"A1", "10", "6"}}, "60");
        receipt(QStringLiteral("RKC"), {{"A1", "4", "5"}}, "20", "0", "0", kShop);
    }
    Currency costOf(const QString& w = kW)
    {
        return money("select Part_CB from Stock where P_ID = 'A1' and W_Name = :v0", {w});
    }
    // The summary's row of A1 for December: "qcsl qcje | rkzje ckzje | qmsl qmje"; opening + in - out
    // = closing checked in quantities and amounts.
    std::string summary(const QString& w)
    {
        TMyADOQuery q;
        StockMovementSummary(q, {QStringLiteral("2026-12-01"), QStringLiteral("2026-12-31"), w, QString(), {}});
        if (!q.Locate(QStringLiteral("spid"), QStringLiteral("A1"))) return "(none)";
        for (const char* s : {"sl", "je"}) {
            const auto at = [&q, s](const char* c) { return q.FieldByName(QLatin1String(c) + QLatin1String(s)).AsCurrency(); };
            EXPECT_EQ(at("qc") + at("rkz") - at("ckz"), at("qm")) << w.toStdString() << " " << s;
        }
        QStringList out;
        for (const char* f : {"qcsl", "qcje", "|", "rkzje", "ckzje", "|", "qmsl", "qmje"})
            out << (*f == '|' ? QStringLiteral("|") : q.FieldByName(QLatin1String(f)).AsCurrency().ToString(2));
        return out.join(QLatin1Char(' ')).toStdString();
    }
};

// A: 10 at 4.00, B: 10 at 6.00 (the cost moves to 5.00), and in the shop 4 at 5.00. Taking A back
// takes 40.00 out of 100.00: the ten boxes left cost 6.00.
TEST_P(PurchaseWorth, TheCostIsWhatTheWorthLeftGivesAndANewSetOpensAtNothing)
{
    boughtAandB();
    ASSERT_EQ(costOf(), C("5"));

    takeBack(QStringLiteral("RKA"));

    EXPECT_EQ(stockOf("A1"), C("10"));
    EXPECT_EQ(costOf(), C("6"));
    EXPECT_EQ(summary(kW), std::string("0.00 0.00 | 60.00 0.00 | 10.00 60.00"));
    EXPECT_EQ(summary(kShop), std::string("0.00 0.00 | 20.00 0.00 | 4.00 20.00"));
    EXPECT_EQ(summary(QString()), std::string("0.00 0.00 | 80.00 0.00 | 14.00 80.00"));
}

// Five boxes sold at the cost of 5.00 after B (25.00 of the 100.00): taking A back leaves 35.00 in
// five boxes, 7.00 each.
TEST_P(PurchaseWorth, ASaleInBetweenLeavesTheWorthItDidNotTake)
{
    boughtAandB();
    sale(QStringLiteral("CK1"), {{"A1", "5", "8"}}, "40", "40");
    ASSERT_EQ(money("select Cb from StockChange where id = 'CK1'"), C("5"));

    takeBack(QStringLiteral("RKA"));

    EXPECT_EQ(stockOf("A1"), C("5"));
    EXPECT_EQ(costOf(), C("7"));
    EXPECT_EQ(summary(kW), std::string("0.00 0.00 | 60.00 25.00 | 5.00 35.00"));
    EXPECT_EQ(summary(kShop), std::string("0.00 0.00 | 20.00 0.00 | 4.00 20.00"));
    EXPECT_EQ(summary(QString()), std::string("0.00 0.00 | 80.00 25.00 | 9.00 55.00"));
}

// Where the stock left cannot hold what is left of the worth, the cost stays a cost: with nothing
// left it is kept (no division by nothing); where the sale took more worth than B brought, it is
// nothing, never below.
TEST_P(PurchaseWorth, TheCostNeverFallsBelowNothingNorDividesByNothing)
{
    struct Case {
        const char* name;
        const char* priceA;
        const char* priceB;
        const char* sold;
        const char* left;
        const char* cost;
        const char* dueA;
        const char* dueB;
        const char* dueSale;
    };
    const Case cases[] = {
        // 100.00 less 50.00 sold, less A's 40.00: 10.00 and no box left.
        {"nothing left", "4", "6", "10", "0", "5", "40", "60", "80"},
        // 110.00 less 49.50 sold (9 at 5.50), less A's 100.00: below nothing in one box.
        {"worth below nothing", "10", "1", "9", "1", "0", "100", "10", "72"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString a = QStringLiteral("RKA%1").arg(++n), b = QStringLiteral("RKB%1").arg(n);
        exec("delete from Stock where P_ID = 'A1'");
        receipt(a, {{"A1", "10", c.priceA}}, c.dueA);
        receipt(b, {{"A1", "10", c.priceB}}, c.dueB);
        sale(QStringLiteral("CK%1").arg(n), {{"A1", c.sold, "8"}}, c.dueSale, c.dueSale);

        takeBack(a);

        EXPECT_EQ(stockOf("A1"), C(c.left));
        EXPECT_EQ(costOf(), C(c.cost));
    }
}

// The other way round: 5 boxes sold at the cost of 4.00, then B (5 at 10.00) moves the cost to 7.00.
// Taking the sale back brings its 20.00 back: fifteen boxes worth 90.00, 6.00 each.
TEST_P(PurchaseWorth, ASaleTakenBackBringsBackTheWorthItTookOut)
{
    receipt(QStringLiteral("RKA"), {{"A1", "10", "4"}}, "40");
    sale(QStringLiteral("CK1"), {{"A1", "5", "8"}}, "40", "40");
    receipt(QStringLiteral("RKB"), {{"A1", "5", "10"}}, "50");
    ASSERT_EQ(costOf(), C("7"));

    takeBack(QStringLiteral("CK1"), 4);

    EXPECT_EQ(stockOf("A1"), C("15"));
    EXPECT_EQ(costOf(), C("6"));
    EXPECT_EQ(summary(kW), std::string("0.00 0.00 | 90.00 0.00 | 15.00 90.00"));
}

INSTANTIATE_TEST_SUITE_P(EveryWay, PurchaseWorth,
                         ::testing::Values(ReversalMode::Red, ReversalMode::Unpost, ReversalMode::Delete),
                         [](const auto& info) {
                             return std::string(info.param == ReversalMode::Red      ? "Red"
                                                : info.param == ReversalMode::Unpost ? "Unpost"
                                                                                     : "Delete");
                         });

} // namespace
} // namespace redtest
