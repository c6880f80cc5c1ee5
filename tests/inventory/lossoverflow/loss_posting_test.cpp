// Posting a loss sheet: the stock row, the kind-9 ledger row and the lots, all or nothing; the
// shortage list in base units; the numbers beside a stocktaking's stamp numbers.

#include "core/dm/Globals.h"
#include "core/docs/Documents.h"
#include "inventory/LossPosting.h"
#include "inventory/OverflowPosting.h"
#include "tests/inventory/StockSheetFixture.h"

#include <gtest/gtest.h>

using namespace inventory;

namespace {

using namespace stocksheettest;

const QString kWare = QStringLiteral("总仓");
const QString kSheet = QStringLiteral("BS2026121403-0001");

class LossPostingTest : public StockSheetTest {
protected:
    LossPostingTest() : StockSheetTest(kSheet) {}

    // Everything happens in the one warehouse.
    void stock(const QString& pId, const char* sl, const char* cb) { StockSheetTest::stock(pId, kWare, sl, cb); }
    int lot(const QString& pId, const char* dj, const char* qty, const QString& ph = QString())
    {
        return StockSheetTest::lot(pId, kWare, dj, qty, ph);
    }
    Currency partSl(const QString& pId) { return StockSheetTest::partSl(pId, kWare); }
    Currency openLots(const QString& pId) { return StockSheetTest::openLots(pId, kWare); }

    docs::PostingOutcome post()
    {
        LossPosting p({kSheet, QDate(2026, 12, 14), kWare, QStringLiteral("李四")});
        return p.Post();
    }
    QList<docs::PostingLine> lines()
    {
        QList<docs::PostingLine> l = docs::StagedPostingLines(kSheet);
        for (docs::PostingLine& x : l)
            x.base = docs::ToBaseUnits(x.sl, x.dj, x.dzl, x.T_P_Unit, x.P_Unit, x.P_A_Unit, x.Unit_Connec, x.P_Name);
        return l;
    }
};

// Costing × kind of goods × unit of the line × stock row present or absent × negative stock.
// The warehouse holds 50 盒 in two lots, 20 at 2 and 30 at 3 (batches B1 and B2 for batch goods), at
// a stock cost of 2.5; the line writes off 25 盒 (or 250 把) at 4 per 盒, choosing the second lot
// where it chooses one.
TEST_F(LossPostingTest, PostingTable)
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
                            stock(g, "50", "2.5");
                            lot(g, "2", "20", kind == LotKind::Batch ? QStringLiteral("B1") : QString());
                            second = lot(g, "3", "30", kind == LotKind::Batch ? QStringLiteral("B2") : QString());
                        }
                        const bool chooses = kind == LotKind::Batch || (second != 0 && kind == LotKind::ShelfLife);
                        const QString ph = kind == LotKind::Batch ? QStringLiteral("B2") : QString();
                        // Every row posts the number anew: a number in the books is refused, so the row before goes.
                        exec("delete from T_Table");
                        exec("delete from StockChange where id = :v0", {kSheet});
                        if (splitOff)
                            stage(g, "250", "0.4", QStringLiteral("把"), chooses ? second : 0, ph);
                        else
                            stage(g, "25", "4", QStringLiteral("盒"), chooses ? second : 0, ph);
                        const int logs = count("select count(*) from UseLog");

                        const docs::PostingOutcome o = post();

                        // Without a row: goods costed first in, first out never go below what they
                        // hold; others only where negative stock is allowed and no lot is named.
                        const bool ok = present || (allow && costing != kFifo && kind != LotKind::Batch);
                        ASSERT_EQ(o.Ok(), ok) << qPrintable(o.message);
                        EXPECT_EQ(count("select count(*) from UseLog"), logs);
                        if (!ok) {
                            // The list refuses before the transaction (first-in-first-out goods are
                            // not on it: they fail inside).
                            const bool listed = !allow && costing != kFifo;
                            EXPECT_EQ(o.kind, listed ? docs::PostingOutcome::Refused : docs::PostingOutcome::Failed);
                            if (costing == kFifo) {
                                EXPECT_EQ(o.message, allow ? QStringLiteral("[药品%1]使用的是先进先出法，库存数量小于报损数量不能继续操作。").arg(g)
                                                           : QStringLiteral("[药品%1]库存数量小于报损数量。").arg(g));
                            }
                            EXPECT_EQ(count("select count(*) from T_Table where id = :v0", {kSheet}), 1);
                            EXPECT_EQ(count("select count(*) from StockChange where P_ID = :v0", {g}), 0);
                            EXPECT_EQ(count("select count(*) from Stock where P_ID = :v0", {g}), 0);
                            continue;
                        }
                        EXPECT_EQ(count("select count(*) from T_Table where id = :v0", {kSheet}), 0);
                        EXPECT_EQ(partSl(g), present ? C("25") : C("-25"));
                        // First-in-first-out stock cost is what the lots keep: the chosen lot leaves
                        // 20 x 2 + 5 x 3 = 55 over 25 = 2.2; first in first out leaves 25 x 3 = 75 over 25 = 3.
                        const Currency keptCost = costing == kFifo ? (chooses ? C("2.2") : C("3")) : C("2.5");
                        EXPECT_EQ(money("select Part_CB from Stock where P_ID = :v0", {g}), present ? keptCost : C("4"));

                        auto row = open("select Zt, Ztsm, Sl, Unit_SL, KC_sl, Cb, Dj, T_SL, dzl, W_Name, Personnel_Name,"
                                        " Date_Time, ph from StockChange where id = :v0 and P_ID = :v1",
                                        {kSheet, g});
                        ASSERT_EQ(row->RecordCount(), 1);
                        EXPECT_EQ(row->FieldByName("Zt").AsInteger(), 9);
                        EXPECT_EQ(row->FieldByName("Ztsm").AsString(), QStringLiteral("商品报损"));
                        EXPECT_EQ(row->FieldByName("W_Name").AsString(), kWare);
                        EXPECT_EQ(row->FieldByName("Sl").AsCurrency(), splitOff ? C("-250") : C("-25"));
                        EXPECT_EQ(row->FieldByName("Unit_SL").AsCurrency(), C("-25"));
                        EXPECT_EQ(row->FieldByName("KC_sl").AsCurrency(), present ? C("25") : C("-25"));
                        // The worth it took of the stock: the lots' cost for goods costed first
                        // in, first out (the chosen lot at 3, or 20 at 2 and 5 at 3), else the
                        // stock cost 2.5 (4, the entered price, for a row it made).
                        const QString worth = costing == kFifo ? (chooses ? QStringLiteral("3") : QStringLiteral("2.2"))
                                              : present        ? QStringLiteral("2.5")
                                                               : QStringLiteral("4");
                        EXPECT_EQ(row->FieldByName("Cb").AsCurrency(),
                                  splitOff ? Currency::FromString(worth) / Currency::FromInt(10) : Currency::FromString(worth));
                        EXPECT_EQ(row->FieldByName("Dj").AsCurrency(), splitOff ? C("0.4") : C("4"));
                        EXPECT_EQ(row->FieldByName("dzl").AsCurrency(), C("1"));
                        EXPECT_TRUE(row->FieldByName("T_SL").IsNull() || row->FieldByName("T_SL").AsCurrency().IsZero());
                        EXPECT_EQ(row->FieldByName("Personnel_Name").AsString(), QStringLiteral("李四"));
                        EXPECT_TRUE(row->FieldByName("Date_Time").AsString().startsWith("2026-12-14 "));
                        EXPECT_EQ(row->FieldByName("ph").AsString(), ph);

                        // Lots: goods whose lots are consumed keep open lots equal to the stock.
                        const bool consumes = kind == LotKind::Batch || chooses || costing == kFifo;
                        if (present) {
                            EXPECT_EQ(openLots(g), consumes ? C("25") : C("50"));
                            if (consumes) {
                                EXPECT_EQ(openLots(g), partSl(g));
                            }
                            if (chooses) {
                                EXPECT_EQ(money("select T_SL from StockChange where Auto_ID = :v0", {second}), C("5"));
                            }
                        }
                    }
}

TEST_F(LossPostingTest, ShortFirstInFirstOutGoodsAreRefusedEvenWithNegativeStockAllowed)
{
    goods("F", kFifo);
    goods("A", kAverage);
    stock("F", "10", "2");
    stock("A", "10", "2");
    lot("F", "2", "10");
    lot("A", "2", "10");
    stage("A", "3", "2"); // a good first line, written before the second fails
    stage("F", "110", "0.2", QStringLiteral("把")); // 11 盒 > 10
    AllowNegativeStock = true;
    const docs::PostingOutcome o = post();
    EXPECT_EQ(o.kind, docs::PostingOutcome::Failed);
    EXPECT_EQ(o.message, QStringLiteral("[药品F]使用的是先进先出法，库存数量小于报损数量不能继续操作。"));
    EXPECT_EQ(partSl("A"), C("10"));
    EXPECT_EQ(count("select count(*) from StockChange where id = :v0", {kSheet}), 0);
    EXPECT_EQ(count("select count(*) from T_Table where id = :v0", {kSheet}), 2);

    // Within what it holds it is written off and its lots follow.
    exec("delete from T_Table");
    stage("F", "100", "0.2", QStringLiteral("把"));
    ASSERT_TRUE(post().Ok());
    EXPECT_EQ(partSl("F"), C("0"));
    EXPECT_EQ(openLots("F"), C("0"));
}

TEST_F(LossPostingTest, AShortLotOrNoLotRollsBackEverythingAndKeepsTheLines)
{
    goods("G1", kFifo);
    goods("G2", kAverage, LotKind::Batch);
    stock("G1", "10", "2");
    stock("G2", "10", "2");
    lot("G1", "2", "10");
    const int b = lot("G2", "2", "4", "B1");
    lot("G2", "2", "6", "B1");
    struct Case {
        const char* name;
        int tId;
        const char* message;
    };
    const Case cases[] = {
        {"the chosen lot holds less", b, "药品批号[B1]的库存数量小于报损数量\n库存数量：[4]；报损数量：[5]"},
        {"no lot chosen", 0, "药品批号[B1]的库存数量小于报损数量\n库存数量：[]；报损数量：[5]"},
        {"the chosen lot is gone", 999999, "药品批号[B1]的库存数量小于报损数量\n库存数量：[]；报损数量：[5]"},
    };
    for (bool allow : {false, true})
        for (const Case& k : cases) {
            SCOPED_TRACE(k.name);
            AllowNegativeStock = allow;
            exec("delete from T_Table");
            stage("G1", "3", "2");
            stage("G2", "5", "2", QStringLiteral("盒"), k.tId, QStringLiteral("B1"));
            const docs::PostingOutcome o = post();
            EXPECT_EQ(o.kind, docs::PostingOutcome::Failed);
            EXPECT_EQ(o.message, QString::fromUtf8(k.message));
            EXPECT_EQ(count("select count(*) from T_Table where id = :v0", {kSheet}), 2);
            EXPECT_EQ(count("select count(*) from StockChange where id = :v0", {kSheet}), 0);
            EXPECT_EQ(partSl("G1"), C("10"));
            EXPECT_EQ(openLots("G1"), C("10"));
            EXPECT_EQ(partSl("G2"), C("10"));
        }
}

// The list compares base quantities; goods without a row are short; goods that keep no stock and
// first-in-first-out goods are not on it.
TEST_F(LossPostingTest, TheShortageListCountsBaseUnits)
{
    goods("A", kAverage);
    goods("B", kAverage);
    goods("N", kAverage);
    goods("F", kFifo);
    goods("K", kAverage);
    exec("update PartBasic set Kc_SP = 1 where P_ID = 'K'");
    stock("A", "10", "2");
    stock("B", "10", "2");
    stock("F", "1", "2");
    stage("A", "60", "0.2", QStringLiteral("把")); // 6 盒
    stage("A", "5", "2");                          // 11 盒 > 10
    stage("B", "90", "0.2", QStringLiteral("把")); // 9 盒: enough, though 90 > 10
    stage("N", "1", "2");
    stage("F", "5", "2");
    stage("K", "5", "2");
    const QList<docs::StockShortage> s = LossShortages(lines(), kWare);
    EXPECT_EQ(LossShortageText(s), QStringLiteral("商品编码：A  库存数量：10  报损数量：11\n"
                                                  "商品编码：N  库存数量：0  报损数量：1"));
    const docs::PostingOutcome o = post();
    EXPECT_EQ(o.kind, docs::PostingOutcome::Refused);
    EXPECT_EQ(o.message, LossPosting::ShortageRefusal(LossShortageText(s)));
    EXPECT_EQ(count("select count(*) from StockChange"), 0);
}

TEST_F(LossPostingTest, RefusedLines)
{
    goods("G", kAverage);
    goods("Z", kAverage);
    exec("update PartBasic set Unit_Connec = 0 where P_ID = 'Z'");
    stock("G", "10", "2");
    stock("Z", "10", "2");
    struct Case {
        const char* name;
        const char* pId;
        const char* sl;
        const char* dj;
        const char* unit;
        const char* message;
    };
    const Case cases[] = {
        {"quantity 0", "G", "0", "2", "盒", "商品[G 药品G]的报损数量必须大于0！"},
        {"negative quantity", "G", "-1", "2", "盒", "商品[G 药品G]的报损数量必须大于0！"},
        {"negative price", "G", "1", "-0.01", "盒", "商品[G 药品G]的报损单价不能小于0！"},
        {"split-off unit without factor", "Z", "5", "2", "把",
         "商品[Z 药品Z]的单位[把]没有设置换算数量，不能报损，请先在商品资料中设置单位换算！"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        exec("delete from T_Table");
        stage(QString::fromLatin1(k.pId), k.sl, k.dj, QString::fromUtf8(k.unit));
        const docs::PostingOutcome o = post();
        EXPECT_EQ(o.kind, docs::PostingOutcome::Refused);
        EXPECT_EQ(o.message, QString::fromUtf8(k.message));
    }
    EXPECT_EQ(count("select count(*) from StockChange"), 0);
    // Price 0 is a loss of no value: posted.
    exec("delete from T_Table");
    stage("G", "1", "0");
    EXPECT_TRUE(post().Ok());
}

// A stocktaking numbers its loss and gain rows "BS"/"BY" + the time; such stamps carry no daily
// sequence and do not lift the sheets' numbers. Posted sheets of the day do.
TEST_F(LossPostingTest, NumbersBesideAStocktakingOfTheSameDay)
{
    const QDate day(2026, 12, 14);
    for (int zt : {9, 10})
        exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Date_Time, U_Name)"
             " values (:v0, :v1, '盘点', 'X', '总仓', 1, 1, '2026-12-14 23:59', '张三')",
             {QVariant(QString(zt == 9 ? QStringLiteral("BS") : QStringLiteral("BY")) + QStringLiteral("20261214235959")),
              QVariant(zt)});
    EXPECT_EQ(NextLossNo(day), QStringLiteral("BS2026121403-0001"));
    EXPECT_EQ(NextLossNo(day), QStringLiteral("BS2026121403-0002")); // every call its own
    EXPECT_EQ(NextOverflowNo(day), QStringLiteral("BY2026121403-0001"));

    // Sheets posted that day before the counter existed: the counter starts after them.
    exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Date_Time, U_Name)"
         " values ('BS2026121503-0007', 9, '商品报损', 'X', '总仓', 1, 1, '2026-12-15 08:00:00', '张三')");
    EXPECT_EQ(NextLossNo(day.addDays(1)), QStringLiteral("BS2026121503-0008"));
}

} // namespace
