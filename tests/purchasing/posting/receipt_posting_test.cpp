// Posting a purchase receipt: stock, cost and lots per costing method and unit, the header with the
// supplier's balance and payment, the log row, and all or nothing.

#include "ReceiptFixture.h"

#include "core/db/TRmoHelper.h"
#include "tests/harness/CostingMethods.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace receipttest;

namespace {

using yytest::kFifo;
using yytest::kAverage;
using yytest::kManual;

class ReceiptPostingTest : public ReceiptTest {};

// One line received into a warehouse: what the stock row, its cost and the lot become.
TEST_F(ReceiptPostingTest, StockCostAndLotPerCostingMethodUnitAndBatch)
{
    // Quantities and prices go in by the line's unit; the expected stock, lot and last purchase
    // price are per 盒, only the movement cost stays per line unit.
    struct Case {
        const char* name;
        QString costing;
        const char* stockSl;   // nullptr: no stock row
        const char* stockCb;
        bool batch;
        bool splitOff;         // the line is in 把 (1盒=10把)
        const char* sl;
        const char* dj;
        const char* asked;     // the manual cost typed, nullptr: not asked
        // expected
        const char* partSl;
        const char* partCb;
        const char* cb;        // movement cost per line unit
        const char* tSl;       // lot quantity in 盒
        const char* tDj;       // price per 盒 (also the last purchase price)
    };
    // Average: 10 at 2 plus 10 at 3 is 50 / 20 = 2.5. A stock of -5 gives 2.6667, which is (10 +
    // 30) / 15, while the quantity becomes 5. Nothing received onto nothing gives cost 0, and the
    // price is still remembered. In the split-off unit, 20 把 at 0.3 are 2 盒 at 3, so 26 / 12 =
    // 2.1667 per 盒 and 0.2167 per 把.
    const Case cases[] = {
        {"fifo new", kFifo, nullptr, nullptr, false, false, "10", "3", nullptr, "10", "3", "3", "10", "3"},
        {"fifo kept", kFifo, "10", "2", false, false, "10", "3", nullptr, "20", "3", "3", "10", "3"},
        {"average 10@2 + 10 for 30", kAverage, "10", "2", false, false, "10", "3", nullptr, "20", "2.5", "2.5", "10",
         "3"},
        {"average -5@2 + 10 for 30", kAverage, "-5", "2", false, false, "10", "3", nullptr, "5", "2.6667", "2.6667",
         "10", "3"},
        {"average 0 in stock", kAverage, "0", "2", false, false, "10", "3", nullptr, "10", "3", "3", "10", "3"},
        {"average 0 received onto 0", kAverage, "0", "2", false, false, "0", "3", nullptr, "0", "0", "0", "0", "3"},
        {"average new", kAverage, nullptr, nullptr, false, false, "10", "3", nullptr, "10", "3", "3", "10", "3"},
        {"manual kept", kManual, "10", "2.2", false, false, "10", "3", nullptr, "20", "2.2", "2.2", "10", "3"},
        {"manual new asks", kManual, nullptr, nullptr, false, false, "10", "3", "2.8", "10", "2.8", "2.8", "10", "3"},
        {"fifo split-off", kFifo, nullptr, nullptr, false, true, "20", "0.3", nullptr, "2", "3", "0.3", "2", "3"},
        {"average split-off", kAverage, "10", "2", false, true, "20", "0.3", nullptr, "12", "2.1667", "0.2167", "2",
         "3"},
        {"manual split-off asks per 盒", kManual, nullptr, nullptr, false, true, "20", "0.3", "2.5", "2", "2.5", "0.25",
         "2", "3"},
        {"fifo batch", kFifo, "4", "2", true, false, "10", "3", nullptr, "14", "3", "3", "10", "3"},
        {"average batch split-off", kAverage, "10", "2", true, true, "20", "0.3", nullptr, "12", "2.1667", "0.2167",
         "2", "3"},
    };
    int n = 0;
    // The same results are expected with both settings: allowing negative stock must not change
    // how a receipt is costed.
    for (const bool allowNegative : {false, true}) {
        AllowNegativeStock = allowNegative;
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1, negative stock %2").arg(QString::fromUtf8(c.name)).arg(allowNegative)
                             .toStdString());
            // All cases share one database, so each gets its own goods and document. The counter
            // runs on through the second pass, G1 to G14 and then G15 to G28.
            const QString g = QStringLiteral("G%1").arg(++n);
            const QString doc = QStringLiteral("RK-%1").arg(n);
            goods(g, c.costing, c.batch);
            if (c.stockSl) stock(g, c.stockSl, c.stockCb);
            const QString ph = c.batch ? QStringLiteral("B2506") : QString();
            stage(doc, g, c.sl, c.dj, c.splitOff ? QStringLiteral("把") : QStringLiteral("盒"), ph);

            purchasing::ReceiptPosting p(header(doc, "30"));
            int asked = 0;
            // Asked only for manually costed goods without a stock row; with a row, as in "manual
            // kept", the cost of 2.2 stands and nobody is asked.
            p.SetManualCostCallback([&](const docs::ManualCostRequest& r) -> std::optional<Currency> {
                ++asked;
                EXPECT_EQ(r.P_ID, g);
                EXPECT_EQ(r.P_Unit, QStringLiteral("盒"));
                EXPECT_EQ(r.W_Name, kWarehouse);
                // The preset is the purchase price per 盒, also for a line in 把: 0.3 x 10 = 3.
                EXPECT_EQ(r.preset, C(c.tDj));
                // The operator may take any time to answer, so no transaction may be open while
                // the question stands.
                EXPECT_FALSE(RmoHelper->InTransaction());
                return C(c.asked);
            });
            const docs::PostingOutcome out = p.Post();
            ASSERT_TRUE(out.Ok()) << out.message.toStdString();
            // The counter also catches a question that should not have been asked, which the
            // checks inside the callback cannot do.
            EXPECT_EQ(asked, c.asked ? 1 : 0);

            EXPECT_EQ(money("select Part_SL from Stock where P_ID = :v0", {g}), C(c.partSl));
            EXPECT_EQ(money("select Part_CB from Stock where P_ID = :v0", {g}), C(c.partCb));
            auto m = open("select Zt, Ztsm, Sl, Dj, Cb, T_SL, Unit_SL, KC_sl, T_P_Unit, ph, Useful_Life, SC_Date, DW_ID,"
                          " DW_Name, W_Name, U_Name from StockChange where id = :v0",
                          {doc});
            ASSERT_EQ(m->RecordCount(), 1);
            EXPECT_EQ(m->FieldByName("Zt").AsInteger(), 2);
            EXPECT_EQ(m->FieldByName("Ztsm").AsString(), QStringLiteral("商品进货"));
            // Quantity, price and cost of the movement stay in the unit of the line, 20 at 0.3 for
            // the split-off cases, while T_SL and Unit_SL hold the 2 盒.
            EXPECT_EQ(m->FieldByName("Sl").AsCurrency(), C(c.sl));
            EXPECT_EQ(m->FieldByName("Dj").AsCurrency(), C(c.dj));
            EXPECT_EQ(m->FieldByName("Cb").AsCurrency(), C(c.cb));
            EXPECT_EQ(m->FieldByName("T_SL").AsCurrency(), C(c.tSl));
            EXPECT_EQ(m->FieldByName("Unit_SL").AsCurrency(), C(c.tSl));
            // KC_sl is the stock after this movement, so for a single line it equals the stock
            // row.
            EXPECT_EQ(m->FieldByName("KC_sl").AsCurrency(), C(c.partSl));
            EXPECT_EQ(m->FieldByName("ph").AsString(), ph.isEmpty() ? QStringLiteral("") : ph);
            EXPECT_EQ(m->FieldByName("Useful_Life").AsString(),
                      c.batch ? QStringLiteral("2027-06-30") : QStringLiteral(""));
            EXPECT_EQ(m->FieldByName("DW_ID").AsString(), QStringLiteral("S1"));
            EXPECT_EQ(m->FieldByName("DW_Name").AsString(), QStringLiteral("供货商甲"));
            EXPECT_EQ(m->FieldByName("U_Name").AsString(), QStringLiteral("张三"));
            // Kept per 盒 whatever unit was bought, so that later prices can be compared with it.
            EXPECT_EQ(money("select Lately_PurchasePrice from PartBasic where P_ID = :v0", {g}), C(c.tDj));
        }
    }
}

TEST_F(ReceiptPostingTest, HeaderBalancePaymentLogAndStagedLines)
{
    goods("A", kFifo);
    goods("B", kAverage);
    stage("RK1", "A", "10", "3");
    stage("RK1", "A", "5", "3.2");
    stage("RK1", "B", "2", "7.5");
    // 61 is the sum of the staged lines: 10 x 3 + 5 x 3.2 + 2 x 7.5.
    purchasing::ReceiptHeader h = header("RK1", "61", "40", "1");
    h.InvoiceNO = QStringLiteral("FP-9");
    h.bz = QStringLiteral("整单备注");
    // The memo and the log name the amounts as their fields show them: typed, formatted, or (no
    // text) with two decimals.
    h.paidText = QStringLiteral("40");
    h.dueText = QStringLiteral("61.00");
    const docs::PostingOutcome out = purchasing::ReceiptPosting(h).Post();
    ASSERT_TRUE(out.Ok()) << out.message.toStdString();

    // Two lines of one goods: one stock row, raised twice; one movement per line.
    EXPECT_EQ(money("select Part_SL from Stock where P_ID = 'A'"), C("15"));
    // Lots 10 x 3 + 5 x 3.2 = 46 over 15 = 3.0667.
    EXPECT_EQ(money("select Part_CB from Stock where P_ID = 'A'"), C("3.0667"));
    EXPECT_EQ(count("select count(*) from StockChange where id = 'RK1'"), 3);
    // One posting, one time: all movements carry the same stamp, and the header is checked against
    // it further down.
    EXPECT_EQ(count("select count(distinct Date_Time) from StockChange where id = 'RK1'"), 1);
    // The last movement of A shows 15, so the second line counted on top of the first line's 10.
    EXPECT_EQ(money("select KC_sl from StockChange where id = 'RK1' and P_ID = 'A' order by Auto_ID desc limit 1"),
              C("15"));

    auto d = open("select * from PJ_RK where id = 'RK1'");
    ASSERT_EQ(d->RecordCount(), 1);
    EXPECT_EQ(d->FieldByName("Dj_zt").AsInteger(), 1);
    EXPECT_EQ(d->FieldByName("YF_je").AsCurrency(), C("61"));
    EXPECT_EQ(d->FieldByName("SF_je").AsCurrency(), C("40"));
    EXPECT_EQ(d->FieldByName("YH_je").AsCurrency(), C("1"));
    EXPECT_EQ(d->FieldByName("InvoiceNO").AsString(), QStringLiteral("FP-9"));
    EXPECT_EQ(d->FieldByName("Sm").AsString(), QStringLiteral("进货:[现金]付款给[供货商甲]40元"));
    EXPECT_EQ(d->FieldByName("Date_Time").AsString(),
              scalar("select Date_Time from StockChange where id = 'RK1' limit 1").toString());
    // The day comes from the header, so only the start of the stamp can be checked.
    EXPECT_TRUE(d->FieldByName("Date_Time").AsString().startsWith(QStringLiteral("2026-12-14 ")));

    // 100 + 61 due - 40 paid - 1 discount = 120.
    EXPECT_EQ(money("select Provide_Money from ProvideBasic where Provide_id = 'S1'"), C("120"));
    // Money paid with the receipt is written as an allocation that points to itself, with the
    // receipt's number on both sides.
    EXPECT_EQ(money("select Fk_je from GhsFk where Fk_ID = 'RK1' and FkTo_ID = 'RK1'"), C("40"));
    // The staged lines are gone once they are posted, so they cannot be posted a second time.
    EXPECT_EQ(count("select count(*) from T_Table where id = 'RK1'"), 0);
    // 商品数 counts lines and not goods, 3 although A appears twice; the quantity 17 is 10 + 5 + 2.
    // The discount had no text and gets its two decimals.
    EXPECT_EQ(scalar("select Content from UseLog").toString(),
              QStringLiteral("操作员:张三;商品入库;单据号:RK1;商品数:3入库数量:17应付金额:61.00实付金额:40优惠金额:1.00"));

    // Paid 0: no payment row; the balance still grows by due - discount.
    stage("RK2", "B", "1", "10");
    ASSERT_TRUE(purchasing::ReceiptPosting(header("RK2", "10", "0", "0")).Post().Ok());
    EXPECT_EQ(count("select count(*) from GhsFk where Fk_ID = 'RK2'"), 0);
    EXPECT_EQ(money("select Provide_Money from ProvideBasic where Provide_id = 'S1'"), C("130"));
}

// A window's line handler, counting its calls.
struct Handler : docs::LineListHandler {
    int detached = 0;
    int reattached = 0;
    void Detach() override { ++detached; }
    void Reattach() override { ++reattached; }
};

// Forces an error after part of the work is done, then posts the same lines again to show that the
// failed attempt left nothing in the way.
TEST_F(ReceiptPostingTest, AFailureOnTheLastLineLeavesNothingAndKeepsTheStagedLines)
{
    goods("A", kFifo);
    goods("B", kAverage);
    goods("Z", kFifo);
    // B is the only goods with a stock row beforehand. This separates a row that must return to
    // its old values from the row of A, which must vanish.
    stock("B", "10", "2");
    // The last line's movement fails on the server.
    exec("create function test_refuse() returns trigger language plpgsql as $$ begin"
         " if new.P_ID = 'Z' then raise exception '磁盘已满'; end if; return new; end $$");
    exec("create trigger test_refuse before insert on StockChange for each row execute function test_refuse()");
    stage("RK1", "A", "10", "3");
    stage("RK1", "B", "10", "3");
    // Staged last, so that A and B are already through when the trigger raises its error.
    stage("RK1", "Z", "1", "1");

    Handler handler;
    purchasing::ReceiptPosting p(header("RK1", "61", "20"));
    p.SetLineListHandler(&handler);
    const docs::PostingOutcome out = p.Post();
    // Failed stands for an error during the write, unlike Cancelled for the operator and Refused
    // for lines that cannot be posted.
    EXPECT_EQ(out.kind, docs::PostingOutcome::Failed);
    EXPECT_EQ(out.Title(), QStringLiteral("保存失败"));
    EXPECT_TRUE(out.message.contains(QStringLiteral("磁盘已满"))) << out.message.toStdString();
    EXPECT_EQ(handler.detached, 1);
    // The handler is attached again after a failure too; otherwise the window would stay cut off
    // from its lines.
    EXPECT_EQ(handler.reattached, 1);
    EXPECT_FALSE(RmoHelper->InTransaction());

    // The one row is B's, so the row the posting added for A is gone.
    EXPECT_EQ(count("select count(*) from Stock"), 1);
    EXPECT_EQ(money("select Part_SL from Stock where P_ID = 'B'"), C("10"));
    EXPECT_EQ(money("select Part_CB from Stock where P_ID = 'B'"), C("2"));
    EXPECT_EQ(count("select count(*) from StockChange"), 0);
    EXPECT_EQ(count("select count(*) from PJ_RK"), 0);
    EXPECT_EQ(count("select count(*) from GhsFk"), 0);
    EXPECT_EQ(count("select count(*) from UseLog"), 0);
    EXPECT_EQ(money("select Provide_Money from ProvideBasic where Provide_id = 'S1'"), C("100"));
    // The remembered price belongs to the same transaction and is back at 0.
    EXPECT_EQ(money("select Lately_PurchasePrice from PartBasic where P_ID = 'A'"), C("0"));
    EXPECT_EQ(docs::StagedLines("RK1").size(), 3);

    // Put right, the same lines post.
    exec("drop trigger test_refuse on StockChange");
    // The same posting object is used again, so a failed Post() must leave it usable. Each call
    // detaches and reattaches once, hence the 2 below.
    const docs::PostingOutcome again = p.Post();
    ASSERT_TRUE(again.Ok()) << again.message.toStdString();
    EXPECT_EQ(count("select count(*) from StockChange where id = 'RK1'"), 3);
    EXPECT_EQ(handler.reattached, 2);
}

// Covers the questions about manual cost: when they are asked, how often, and what an abandoned
// posting leaves behind.
TEST_F(ReceiptPostingTest, ManualCostIsAskedBeforeTheTransactionAndCancelWritesNothing)
{
    goods("A", kFifo);
    goods("M", kManual);
    goods("N", kManual);
    stock("A", "5", "2");
    // A comes before the manual goods, so a posting that began writing line by line would hold A's
    // stock row during the first question.
    stage("RK1", "A", "10", "3");
    stage("RK1", "M", "4", "6");
    stage("RK1", "M", "1", "6");   // the same goods again: asked once
    stage("RK1", "N", "2", "9");

    // While the operator answers, another connection changes the stock row of a line before it:
    // nothing of the posting holds a lock yet.
    QSqlDatabase other = secondConnection();
    QStringList asked;
    purchasing::ReceiptPosting p(header("RK1", "66"));
    p.SetManualCostCallback([&](const docs::ManualCostRequest& r) -> std::optional<Currency> {
        asked << r.P_ID;
        EXPECT_FALSE(RmoHelper->InTransaction());
        QSqlQuery q(other);
        // Were the row locked by the posting, the update would wait on a transaction that cannot
        // end before this callback returns. The timeout turns that endless wait into a failed
        // check after two seconds.
        EXPECT_TRUE(q.exec(QStringLiteral("set lock_timeout = '2s'")));
        EXPECT_TRUE(q.exec(QStringLiteral("update Stock set Part_SL = Part_SL + 1 where P_ID = 'A'")))
            << q.lastError().text().toStdString();
        // An empty result means the operator cancelled, and the answer already given for M is
        // dropped with it.
        if (r.P_ID == QStringLiteral("N")) return std::nullopt;   // cancelled on the second goods
        return C("5.55555");
    });
    const docs::PostingOutcome out = p.Post();
    EXPECT_EQ(out.kind, docs::PostingOutcome::Cancelled);
    EXPECT_EQ(out.message, QStringLiteral("用户取消操作！"));
    EXPECT_EQ(out.Title(), QStringLiteral("保存失败"));
    // M has two lines but one question, and the questions follow the order of the lines.
    EXPECT_EQ(asked, (QStringList{"M", "N"}));
    EXPECT_EQ(count("select count(*) from StockChange"), 0);
    // Only A's row, written by the test itself.
    EXPECT_EQ(count("select count(*) from Stock"), 1);
    EXPECT_EQ(count("select count(*) from PJ_RK"), 0);
    EXPECT_EQ(count("select count(*) from UseLog"), 0);
    EXPECT_EQ(docs::StagedLines("RK1").size(), 4);

    // Answered: the stock change made meanwhile counts, the cost is kept to four decimals.
    asked.clear();
    // No stock change in this callback; the two from the first attempt are committed and remain.
    p.SetManualCostCallback([&](const docs::ManualCostRequest& r) -> std::optional<Currency> {
        asked << r.P_ID;
        return r.P_ID == QStringLiteral("M") ? C("5.55555") : C("8");
    });
    ASSERT_TRUE(p.Post().Ok());
    // M is asked about again, so answers are not carried over from a cancelled attempt.
    EXPECT_EQ(asked, (QStringList{"M", "N"}));
    // 5 at the start, 1 for each of the two questions in the first attempt, and 10 received.
    EXPECT_EQ(money("select Part_SL from Stock where P_ID = 'A'"), C("17"));
    EXPECT_EQ(money("select Part_SL from Stock where P_ID = 'M'"), C("5"));
    EXPECT_EQ(money("select Part_CB from Stock where P_ID = 'M'"), C("5.5556"));
    EXPECT_EQ(money("select Part_CB from Stock where P_ID = 'N'"), C("8"));
    // The single answer for M is the cost of both its lines, rounded from 5.55555.
    EXPECT_EQ(count("select count(*) from StockChange where id = 'RK1' and P_ID = 'M' and Cb = 5.5556"), 2);
}

// 箱 is neither the base unit 盒 nor the split-off unit 把 of the goods, so the quantity cannot be
// converted.
TEST_F(ReceiptPostingTest, ALineInAnUnknownUnitIsRefusedBeforeAnythingIsWritten)
{
    goods("A", kFifo);
    stage("RK1", "A", "1", "3", QStringLiteral("箱"));
    const docs::PostingOutcome out = purchasing::ReceiptPosting(header("RK1", "3")).Post();
    EXPECT_EQ(out.kind, docs::PostingOutcome::Refused);
    // The message names the unit, so the operator can find the line.
    EXPECT_TRUE(out.message.contains(QStringLiteral("箱"))) << out.message.toStdString();
    EXPECT_EQ(count("select count(*) from StockChange"), 0);
    // The line stays staged and can be corrected.
    EXPECT_EQ(docs::StagedLines("RK1").size(), 1);
}

// Prices compare per base unit: the last purchase price is one.
TEST_F(ReceiptPostingTest, PriceAlertListsLinesAboveTheLastPurchasePriceAndTheTolerance)
{
    goods("A", kFifo);
    goods("B", kFifo);
    goods("C", kFifo);
    // C keeps its price of 0, which marks goods without an earlier purchase; otherwise a price of
    // 99 would be far above any tolerance.
    exec("update PartBasic set Lately_PurchasePrice = 2 where P_ID in ('A', 'B')");
    stage("RK1", "A", "1", "2.5");   // above 2 + 0.3
    // Exactly 2 + 0.3, so the limit itself still passes.
    stage("RK1", "B", "1", "2.3");   // within the tolerance
    stage("RK1", "C", "1", "99");    // never bought: no alert
    stage("RK1", "A", "10", "0.25", QStringLiteral("把"));   // 2.5 per 盒: above
    stage("RK1", "B", "10", "0.21", QStringLiteral("把"));   // 2.1 per 盒: within
    // With a tolerance of zero there is no question at all, although 2.5 is above 2.
    EXPECT_TRUE(purchasing::PriceAlertQuestion("RK1", Currency()).isEmpty());
    // One entry per line, not per goods. Both entries for A read the same because the 0.25 per 把
    // is shown as 2.5 per 盒.
    EXPECT_EQ(purchasing::PriceAlertLines("RK1", C("0.3")),
              (QStringList{QStringLiteral("商品名称：药品A  最近进价：2元  本次进价：2.5元"),
                           QStringLiteral("商品名称：药品A  最近进价：2元  本次进价：2.5元")}));
    EXPECT_TRUE(purchasing::PriceAlertQuestion("RK1", C("0.3"))
                    .startsWith(QStringLiteral("下列商品进货价出现异常，请确认是否继续过账？\n商品名称：药品A")));
}

} // namespace
