// Goods received and returned to the supplier in their split-off unit (1盒=12把): twelve receipts of
// one 把 make exactly one box, twelve returns of one 把 leave exactly 0, in the stock row, the lots
// and the last movement's KC_sl; un-posting, deletion and red reversal of such documents keep it so.

#include "ReceiptFixture.h"

#include "core/docs/DocumentReversal.h"
#include "core/docs/RedReversal.h"
#include "purchasing/ReturnPosting.h"

using namespace receipttest;

namespace {

class SplitOffPurchasing : public ReceiptTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        ReceiptTest::SetUp();
        goods("G", QStringLiteral("先进先出法"), false, 12);
    }
    QString receive(const char* sl = "1")
    {
        const QString id = QStringLiteral("RK%1").arg(++m_n);
        stage(id, "G", sl, "0.5", QStringLiteral("把"));
        purchasing::ReceiptPosting p(header(id, "0"));
        const docs::PostingOutcome o = p.Post();
        EXPECT_TRUE(o.Ok()) << o.message.toStdString();
        return id;
    }
    QString giveBack(const char* sl = "1")
    {
        const QString id = QStringLiteral("CT%1").arg(++m_n);
        stage(id, "G", sl, "0.5", QStringLiteral("把"));
        purchasing::ReturnHeader h;
        h.id = id;
        h.date = QDate(2026, 12, 14);
        h.SupplierId = QStringLiteral("S1");
        h.SupplierName = QStringLiteral("供货商甲");
        h.W_Name = kWarehouse;
        h.Personnel_Name = QStringLiteral("李四");
        h.Settlement = QStringLiteral("现金");
        purchasing::ReturnPosting p(h, {}, {});
        const docs::PostingOutcome o = p.Post();
        EXPECT_TRUE(o.Ok()) << o.message.toStdString();
        return id;
    }
    Currency stockQty() { return money("select coalesce(sum(Part_SL), 0) from Stock where P_ID = 'G'"); }
    Currency lots() { return money("select coalesce(sum(T_SL), 0) from StockChange where P_ID = 'G' and Zt = 2"); }
    Currency lastKcSl() { return money("select KC_sl from StockChange order by Auto_ID desc limit 1"); }
    static Currency pieces(int n) { return (Currency::FromInt(n) / Currency::FromInt(12)).Rounded(4); }

    int m_n = 0;
};

// The steps of each case, then what the box holds in 把; after the steps the rest goes back to the
// supplier piece by piece and nothing is left anywhere.
TEST_P(SplitOffPurchasing, WholePiecesThroughEveryPostingAndReversal)
{
    const std::string name = GetParam();
    int left = 0;
    if (name == "Receipts") {
        for (int i = 0; i < 12; ++i) receive();
        left = 12;
        EXPECT_EQ(stockQty(), C("1"));
        // Each receipt's lot holds its own 1把 (0.0833, not the stock's step 0.0834 now and then):
        // together the box in 把.
        EXPECT_EQ(money("select sum(round(T_SL * 12)) from StockChange where P_ID = 'G' and Zt = 2"), C("12"));
        EXPECT_EQ(lastKcSl(), C("1"));
        // Each receipt's Unit_SL holds its own 1把: their counts add up to the box.
        EXPECT_EQ(money("select sum(round(Unit_SL * 12)) from StockChange where P_ID = 'G'"), C("12"));
    } else if (name == "UnpostedAndDeletedReceipts") {
        QStringList ids;
        for (int i = 0; i < 7; ++i) ids << receive();
        docs::SupplierDocumentReversal r;
        r.Unpost(ids[2]);
        r.Delete(ids[5], QStringLiteral("录错了"));
        left = 5;
    } else if (name == "RedReversedReturns") {
        receive("12");
        QStringList ids;
        for (int i = 0; i < 5; ++i) ids << giveBack();
        docs::RedReversal(ids[0], 3).Run({});
        docs::RedReversal(ids[3], 3).Run({});
        left = 9;
    } else if (name == "UnpostedReturns") {
        for (int i = 0; i < 3; ++i) receive("3");
        QStringList ids;
        for (int i = 0; i < 4; ++i) ids << giveBack();
        docs::SupplierDocumentReversal().Unpost(ids[1]);
        left = 6;
    }
    EXPECT_EQ(stockQty(), pieces(left));
    for (int i = 0; i < left; ++i)
        giveBack();
    EXPECT_EQ(stockQty(), C("0"));
    EXPECT_EQ(lots(), C("0"));
    EXPECT_EQ(lastKcSl(), C("0"));
}

INSTANTIATE_TEST_SUITE_P(Table, SplitOffPurchasing,
                         ::testing::Values("Receipts", "UnpostedAndDeletedReceipts", "RedReversedReturns",
                                           "UnpostedReturns"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

} // namespace
