// Posting a stock transfer: the stock rows, the two ledger rows per line and the lots on both
// sides, all or nothing, and a reversal of the lots over a posted transfer.

#include "core/Kinds.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/Documents.h"
#include "core/docs/RedReversal.h"
#include "core/stock/StockLots.h"
#include "core/stock/StockMovementSummary.h"
#include "inventory/TransferPosting.h"
#include "inventory/TransferRules.h"
#include "tests/inventory/StockSheetFixture.h"

#include <gtest/gtest.h>

using namespace inventory;

namespace {

using namespace stocksheettest;

const QString kPostingSource = QStringLiteral("总仓");
const QString kPostingTarget = QStringLiteral("门店");
const QString kPostingSheet = QStringLiteral("DB2026121403-0001");

class TransferPostingTest : public StockSheetTest {
protected:
    TransferPostingTest() : StockSheetTest(kPostingSheet) {}

    docs::PostingOutcome post()
    {
        TransferPosting p({kPostingSheet, QDate(2026, 12, 14), kPostingSource, kPostingTarget, QStringLiteral("李四")});
        return p.Post();
    }
};

// Costing × kind of goods × unit of the line × source row present or absent × negative stock.
// The source holds 50 盒 in two lots, 20 at 2 and 30 at 3 (batches B1 and B2 for batch goods), at a
// stock cost of 2.5; the line moves 25 盒 (or 250 把) at 4 per 盒, choosing the second lot where
// it chooses one. The target has no row.
TEST_F(TransferPostingTest, PostingTable)
{
    int n = 0;
    for (const QString& costing : {kFifo, kAverage})
        for (LotKind kind : {LotKind::Batch, LotKind::ShelfLife, LotKind::Plain})
            for (bool splitOff : {false, true})
                for (bool present : {true, false})
                    for (bool allow : {false, true}) {
                        const QString g = QStringLiteral("G%1").arg(++n);
                        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4 %5")
                                         .arg(costing)
                                         .arg(kind == LotKind::Batch ? "batch" : kind == LotKind::ShelfLife ? "shelf-life" : "plain")
                                         .arg(splitOff ? "把" : "盒")
                                         .arg(present ? "row" : "no row")
                                         .arg(allow ? "negative allowed" : "negative refused")
                                         .toStdString());
                        AllowNegativeStock = allow;
                        goods(g, costing, kind);
                        int second = 0;
                        if (present) {
                            stock(g, kPostingSource, "50", "2.5");
                            lot(g, kPostingSource, "2", "20", kind == LotKind::Batch ? QStringLiteral("B1") : QString());
                            second = lot(g, kPostingSource, "3", "30", kind == LotKind::Batch ? QStringLiteral("B2") : QString());
                        }
                        // Batch goods always take a lot; shelf-life goods take the one chosen.
                        const bool chooses = kind == LotKind::Batch || (second != 0 && kind == LotKind::ShelfLife);
                        const QString ph = kind == LotKind::Batch ? QStringLiteral("B2") : QString();
                        // Every row posts the number anew: a number in the books is refused, so the
                        // row before goes.
                        exec("delete from T_Table");
                        exec("delete from StockChange where id = :v0", {kPostingSheet});
                        if (splitOff)
                            stage(g, "250", "0.4", QStringLiteral("把"), chooses ? second : 0, ph);
                        else
                            stage(g, "25", "4", QStringLiteral("盒"), chooses ? second : 0, ph);
                        const int logs = count("select count(*) from UseLog");

                        const docs::PostingOutcome o = post();

                        // Without a source row: refused while negative stock is refused; a line
                        // that names a lot fails on it (the lot holds nothing) and is rolled back.
                        const bool ok = present || (allow && kind != LotKind::Batch);
                        ASSERT_EQ(o.Ok(), ok) << qPrintable(o.message);
                        EXPECT_EQ(count("select count(*) from UseLog"), logs);
                        if (!ok) {
                            EXPECT_EQ(o.kind, allow ? docs::PostingOutcome::Failed : docs::PostingOutcome::Refused);
                            EXPECT_EQ(count("select count(*) from T_Table where id = :v0", {kPostingSheet}), 1);
                            EXPECT_EQ(count("select count(*) from StockChange where P_ID = :v0", {g}), 0);
                            EXPECT_EQ(count("select count(*) from Stock where P_ID = :v0", {g}), 0);
                            continue;
                        }
                        EXPECT_EQ(count("select count(*) from T_Table where id = :v0", {kPostingSheet}), 0);
                        EXPECT_EQ(partSl(g, kPostingSource), present ? C("25") : C("-25"));
                        EXPECT_EQ(partSl(g, kPostingTarget), C("25"));
                        const Currency c1 = present ? C("2.5") : C("4");

                        // The target lot costs what the source lots gave for first-in-first-out goods
                        // (batch goods too); the stock cost otherwise.
                        Currency c2 = c1;
                        if (costing == kFifo && kind == LotKind::Plain) c2 = present ? C("2.2") : C("4"); // 20×2 + 5×3
                        if (costing == kFifo && kind != LotKind::Plain) c2 = present ? C("3") : C("4"); // the chosen lot
                        // The target's first-in-first-out stock cost is its one lot's: 25 x c2 over 25 = c2.
                        EXPECT_EQ(money("select Part_CB from Stock where P_ID = :v0 and W_Name = :v1", {g, kPostingTarget}),
                                  costing == kFifo ? c2 : c1);
                        auto perLine = [&](Currency c) { return splitOff ? c / C("10") : c; };

                        auto row = open("select Sl, Unit_SL, KC_sl, Cb, Dj, T_SL, W_Name, Personnel_Name, Date_Time,"
                                        " Ztsm from StockChange where id = :v0 and P_ID = :v1 order by Zt",
                                        {kPostingSheet, g});
                        ASSERT_EQ(row->RecordCount(), 2);
                        row->First();
                        EXPECT_EQ(row->FieldByName("Ztsm").AsString(), QStringLiteral("调拔出库"));
                        EXPECT_EQ(row->FieldByName("W_Name").AsString(), kPostingSource);
                        EXPECT_EQ(row->FieldByName("Sl").AsCurrency(), splitOff ? C("-250") : C("-25"));
                        EXPECT_EQ(row->FieldByName("Unit_SL").AsCurrency(), C("-25"));
                        EXPECT_EQ(row->FieldByName("KC_sl").AsCurrency(), present ? C("25") : C("-25"));
                        // The out row costs what left the source: the lots' cost where they gave it
                        // (batch goods too: the chosen lot at 3).
                        EXPECT_EQ(row->FieldByName("Cb").AsCurrency(), perLine(c2));
                        EXPECT_EQ(row->FieldByName("Personnel_Name").AsString(), QStringLiteral("李四"));
                        EXPECT_TRUE(row->FieldByName("Date_Time").AsString().startsWith("2026-12-14 "));
                        row->Next();
                        EXPECT_EQ(row->FieldByName("Ztsm").AsString(), QStringLiteral("调拔入库"));
                        EXPECT_EQ(row->FieldByName("W_Name").AsString(), kPostingTarget);
                        EXPECT_EQ(row->FieldByName("Sl").AsCurrency(), splitOff ? C("250") : C("25"));
                        EXPECT_EQ(row->FieldByName("Unit_SL").AsCurrency(), C("25"));
                        EXPECT_EQ(row->FieldByName("T_SL").AsCurrency(), C("25"));
                        EXPECT_EQ(row->FieldByName("KC_sl").AsCurrency(), C("25"));
                        EXPECT_EQ(row->FieldByName("Cb").AsCurrency(), perLine(c2));
                        EXPECT_EQ(row->FieldByName("Dj").AsCurrency(), splitOff ? C("0.4") : C("4"));

                        // Lots: consumed goods keep open lots equal to the stock on both sides.
                        const bool consumes = kind != LotKind::Plain || costing == kFifo;
                        EXPECT_EQ(openLots(g, kPostingTarget), C("25"));
                        if (present) {
                            EXPECT_EQ(openLots(g, kPostingSource), consumes ? C("25") : C("50"));
                            if (chooses) {
                                EXPECT_EQ(money("select T_SL from StockChange where Auto_ID = :v0", {second}), C("5"));
                            }
                        }
                    }
}

TEST_F(TransferPostingTest, AShortLotOrNoLotRollsBackEverythingAndKeepsTheLines)
{
    goods("G1", kFifo);
    goods("G2", kAverage, LotKind::Batch);
    stock("G1", kPostingSource, "10", "2");
    stock("G2", kPostingSource, "10", "2");
    lot("G1", kPostingSource, "2", "10");
    const int b = lot("G2", kPostingSource, "2", "4", "B1");
    lot("G2", kPostingSource, "2", "6", "B1");
    struct Case {
        const char* name;
        int tId;
        const char* message;
    };
    const Case cases[] = {
        {"the chosen lot holds less", b, "药品批号[B1]的库存数量小于调出数量\n库存数量：[4]；调出数量：[5]"},
        {"no lot chosen", 0, "药品批号[B1]的库存数量小于调出数量\n库存数量：[]；调出数量：[5]"},
        {"the chosen lot is gone", 999999, "药品批号[B1]的库存数量小于调出数量\n库存数量：[]；调出数量：[5]"},
    };
    for (bool allow : {false, true})
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name);
            AllowNegativeStock = allow;
            exec("delete from T_Table");
            stage("G1", "3", "2");  // a good first line, written before the second fails
            stage("G2", "5", "2", QStringLiteral("盒"), k.tId, QStringLiteral("B1"));
            const docs::PostingOutcome o = post();
            EXPECT_EQ(o.kind, docs::PostingOutcome::Failed);
            EXPECT_EQ(o.message, QString::fromUtf8(k.message));
            EXPECT_EQ(count("select count(*) from T_Table where id = :v0", {kPostingSheet}), 2);
            EXPECT_EQ(count("select count(*) from StockChange where id = :v0", {kPostingSheet}), 0);
            EXPECT_EQ(partSl("G1", kPostingSource), C("10"));
            EXPECT_EQ(openLots("G1", kPostingSource), C("10"));
            EXPECT_EQ(count("select count(*) from Stock where W_Name = :v0", {kPostingTarget}), 0);
        }
}

TEST_F(TransferPostingTest, TwoLinesOfOneGoodsAreSummedAndContinueEachOther)
{
    goods("G1", kFifo);
    stock("G1", kPostingSource, "10", "2");
    lot("G1", kPostingSource, "2", "10");
    stage("G1", "6", "2");
    stage("G1", "50", "0.2", QStringLiteral("把")); // 5 盒: 11 > 10
    docs::PostingOutcome o = post();
    EXPECT_EQ(o.kind, docs::PostingOutcome::Refused);
    EXPECT_EQ(o.message, QStringLiteral("下列商品库存数量小于调出数量。\n商品编码：G1  库存数量：10  调出数量：11"));

    exec("delete from T_Table");
    stage("G1", "6", "2");
    stage("G1", "40", "0.2", QStringLiteral("把"));
    o = post();
    ASSERT_TRUE(o.Ok()) << qPrintable(o.message);
    auto rows = open("select KC_sl from StockChange where id = :v0 order by Auto_ID", {kPostingSheet});
    QStringList kc;
    for (rows->First(); !rows->Eof(); rows->Next())
        kc << docs::PlainNumber(rows->FieldByName("KC_sl").AsCurrency());
    EXPECT_EQ(kc, QStringList({"4", "6", "0", "10"}));
    EXPECT_EQ(openLots("G1", kPostingSource), C("0"));
}

TEST_F(TransferPostingTest, RefusedLinesAndAShortageThatAroseSinceTheCheck)
{
    goods("G1", kAverage);
    exec("update PartBasic set Unit_Connec = 0 where P_ID = 'G1'");
    stock("G1", kPostingSource, "10", "2");
    stage("G1", "0", "2");
    EXPECT_EQ(post().kind, docs::PostingOutcome::Refused);
    exec("delete from T_Table");
    stage("G1", "5", "2", QStringLiteral("把"));
    docs::PostingOutcome o = post();
    EXPECT_EQ(o.kind, docs::PostingOutcome::Refused);
    EXPECT_TRUE(o.message.contains(QStringLiteral("没有设置换算数量"))) << qPrintable(o.message);

    // The window checked with 10 on hand; another posting took 8 since: the check inside the
    // transaction, on the locked row, refuses.
    exec("delete from T_Table");
    stage("G1", "5", "2");
    const QList<docs::PostingLine> lines = TransferLines(kPostingSheet);
    EXPECT_TRUE(TransferShortages(lines, kPostingSource, false).isEmpty());
    exec("update Stock set Part_SL = 2 where P_ID = 'G1'");
    struct Late : TransferPosting {
        using TransferPosting::TransferPosting;
        std::optional<QString> Precheck() override { return std::nullopt; } // the window's check passed
    } late({kPostingSheet, QDate(2026, 12, 14), kPostingSource, kPostingTarget, QStringLiteral("李四")});
    o = late.Post();
    EXPECT_EQ(o.kind, docs::PostingOutcome::Failed);
    EXPECT_EQ(o.message, QStringLiteral("下列商品库存数量小于调出数量。\n商品编码：G1  库存数量：2  调出数量：5"));
    EXPECT_EQ(partSl("G1", kPostingSource), C("2"));
}

TEST_F(TransferPostingTest, GiveBackOverAPostedTransferRestoresEverySourceLot)
{
    goods("F", kFifo);
    goods("S", kAverage, LotKind::ShelfLife);
    goods("B", kFifo, LotKind::Batch);
    stock("F", kPostingSource, "30", "2");
    stock("S", kPostingSource, "30", "2");
    stock("B", kPostingSource, "30", "2");
    const std::vector<int> lots = {lot("F", kPostingSource, "1", "10"), lot("F", kPostingSource, "2", "20"),
                                   lot("S", kPostingSource, "1", "10"), lot("S", kPostingSource, "2", "20"),
                                   lot("B", kPostingSource, "1", "10", "B1"), lot("B", kPostingSource, "2", "20", "B1")};
    // Earlier sales took some of the newer lots: they have room a newest-first refill would use.
    exec("update StockChange set T_SL = 15 where Auto_ID in (:v0, :v1, :v2)", {lots[1], lots[3], lots[5]});
    std::vector<Currency> before;
    for (int id : lots)
        before.push_back(money("select T_SL from StockChange where Auto_ID = :v0", {id}));

    stage("F", "120", "0.2", QStringLiteral("把"));                        // 12 盒: 10 + 2
    stage("S", "40", "0.3", QStringLiteral("把"), lots[2]);                // 4 盒 of the older lot
    stage("B", "6", "2", QStringLiteral("盒"), lots[4], QStringLiteral("B1"));
    const docs::PostingOutcome o = post();
    ASSERT_TRUE(o.Ok()) << qPrintable(o.message);
    EXPECT_EQ(money("select T_SL from StockChange where Auto_ID = :v0", {lots[0]}), C("0"));

    RmoHelper->BeginTrans();
    StockLots l;
    const LotGiveBack g = l.GiveBack(kPostingSheet);
    RmoHelper->CommitTrans();
    EXPECT_EQ(g.givenBack, C("22"));
    EXPECT_EQ(g.notPlaced, C("0"));
    for (size_t i = 0; i < lots.size(); ++i)
        EXPECT_EQ(money("select T_SL from StockChange where Auto_ID = :v0", {lots[i]}), before[i]) << i;
}

} // namespace

namespace {

// Bought 10 at 5.00 and 10 at 6.00 (stock cost 5.50), 10 moved at the latest purchase price 6.50
// the line shows. The transfer moves the stock at the cost it moved at, the stock cost 5.50 (weighted
// average) or the oldest lot's 5.00 (first in, first out; the lot it makes in the target carries
// it): both rows cost that, the movement summary of each warehouse counts it (not 65.00), and on a
// set where everything moved in the period each warehouse opens at nothing (it showed 10.00 and
// -10.00), in two decimals.
TEST_F(TransferPostingTest, TheSummaryCountsTheTransferAtTheCostItMoved)
{
    const struct {
        QString costing;
        const char* cb;
        const char* moved;
        const char* left;
    } cases[] = {{kAverage, "5.5", "55.00", "55.00"}, {kFifo, "5", "50.00", "60.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.costing.toStdString());
        exec("delete from PartBasic");
        exec("delete from Stock");
        exec("delete from StockChange");
        exec("delete from Lot_Taken");
        goods(QStringLiteral("G"), c.costing);
        stock(QStringLiteral("G"), kPostingSource, "20", "5.5");
        lot(QStringLiteral("G"), kPostingSource, "5", "10");
        lot(QStringLiteral("G"), kPostingSource, "6", "10");
        exec("update StockChange set Date_Time = '2026-12-01 09:00:00', Cb = Dj where Date_Time is null");
        stage(QStringLiteral("G"), "10", "6.5");
        const docs::PostingOutcome o = post();
        ASSERT_TRUE(o.Ok()) << qPrintable(o.message);
        EXPECT_EQ(money("select Dj from StockChange where id = :v0 and Zt = 7", {kPostingSheet}), C("6.5"));
        EXPECT_EQ(money("select Cb from StockChange where id = :v0 and Zt = 7", {kPostingSheet}), C(c.cb));
        EXPECT_EQ(money("select Cb from StockChange where id = :v0 and Zt = 8", {kPostingSheet}), C(c.cb));

        const struct {
            QString w;
            const char* in;
            const char* out;
            const char* closing;
        } expected[] = {{kPostingSource, "110.00", c.moved, c.left}, {kPostingTarget, c.moved, "0.00", c.moved}};
        for (const auto& e : expected) {
            SCOPED_TRACE(e.w.toStdString());
            TMyADOQuery q;
            StockMovementSummary(q, {QStringLiteral("2026-12-01"), QStringLiteral("2026-12-31"), e.w, QString(), {}});
            ASSERT_TRUE(q.Locate(QStringLiteral("spid"), QStringLiteral("G")));
            EXPECT_EQ(q.FieldByName("qcsl").AsCurrency(), C("0"));
            EXPECT_EQ(q.FieldByName("qcje").AsString(), QStringLiteral("0.00"));
            EXPECT_EQ(q.FieldByName("rkzje").AsString(), QString::fromLatin1(e.in));
            EXPECT_EQ(q.FieldByName("ckzje").AsString(), QString::fromLatin1(e.out));
            EXPECT_EQ(q.FieldByName("qmje").AsString(), QString::fromLatin1(e.closing));
        }
    }
}

// Weighted-average goods arrive at the source's average and the target averages them in: the
// source holds 20 at 5.50, the target 10 at 4.00; 10 moved make the target 20 at (40 + 55) / 20 =
// 4.75, so the two warehouses are worth 55 + 95 = 150, as before (110 + 40), where keeping the
// target's own 4.00 had lost 15.00. The red reversal gives the target back its 10 at 4.00.
TEST_F(TransferPostingTest, AnAverageCostedTransferAveragesTheTargetAndMakesNoWorth)
{
    goods(QStringLiteral("W"), kAverage);
    stock(QStringLiteral("W"), kPostingSource, "20", "5.5");
    stock(QStringLiteral("W"), kPostingTarget, "10", "4");
    stage(QStringLiteral("W"), "10", "6.5");
    const docs::PostingOutcome o = post();
    ASSERT_TRUE(o.Ok()) << qPrintable(o.message);
    const QString cost = QStringLiteral("select Part_CB from Stock where P_ID = 'W' and W_Name = :v0");
    EXPECT_EQ(money(cost, {kPostingSource}), C("5.5"));
    EXPECT_EQ(money(cost, {kPostingTarget}), C("4.75"));
    EXPECT_EQ(money("select sum(Part_SL * Part_CB) from Stock where P_ID = 'W'"), C("150"));
    EXPECT_EQ(money("select Cb from StockChange where id = :v0 and Zt = 8", {kPostingSheet}), C("5.5"));

    docs::RedReversal(kPostingSheet, 7).Run({});
    EXPECT_EQ(partSl(QStringLiteral("W"), kPostingTarget), C("10"));
    EXPECT_EQ(money(cost, {kPostingTarget}), C("4"));
    EXPECT_EQ(money(cost, {kPostingSource}), C("5.5"));
}

} // namespace
