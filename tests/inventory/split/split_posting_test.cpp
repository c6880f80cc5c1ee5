// Posting a split and a bundle: the stock rows, the ledger rows of the kinds 11 to 14, the lots of
// the goods that leave and arrive, the manual cost asked before the transaction, and all or nothing.

#include "core/Kinds.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/Documents.h"
#include "inventory/SplitBundlePosting.h"
#include "inventory/SplitBundleRules.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Money.h"
#include "tests/harness/CostingMethods.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace inventory;

namespace {

using yytest::C;

const QString kSplitMain = QStringLiteral("总仓");
const QString kSplitShop = QStringLiteral("门店");
using yytest::kFifo;
using yytest::kAverage;
using yytest::kManual;
const QDate kDay(2026, 12, 14);

class SplitBundlePostingTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        CurrentUserName = QStringLiteral("张三");
        CurrentUserCode = QStringLiteral("03");
        CurrentChainID = QStringLiteral("");
        AllowNegativeStock = false;
    }
    void TearDown() override
    {
        AllowNegativeStock = false;
        DbTest::TearDown();
    }

    void goods(const QString& pId, const QString& costing, bool batch = false, const QString& unit = QStringLiteral("盒"))
    {
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Costing, PH_YN, P_RetailPrice,"
             " Lately_PurchasePrice) values (:v0, :v1, :v2, '把', 10, :v3, :v4, 9.9, 3.5)",
             {pId, QString(QStringLiteral("药品") + pId), unit, costing, batch ? 1 : 0});
    }
    void stock(const QString& pId, const QString& w, const char* sl, const char* cb)
    {
        exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:v0, :v1, cast(:v2 as numeric),"
             " cast(:v3 as numeric))",
             {w, pId, QString::fromLatin1(sl), QString::fromLatin1(cb)});
    }
    int lot(const QString& pId, const QString& w, const char* dj, const char* qty, const QString& ph = QString())
    {
        return scalar("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL, ph, Useful_Life)"
                      " values ('RK-1', 2, '商品进货', :v0, :v1, cast(:v2 as numeric), cast(:v3 as numeric),"
                      " cast(:v3 as numeric), cast(:v3 as numeric), :v4, '2027-06-30') returning Auto_ID",
                      {pId, w, QString::fromLatin1(dj), QString::fromLatin1(qty), ph.isNull() ? QString("") : ph})
            .toInt();
    }
    Currency money(const QString& sql, const QVariantList& values = {})
    {
        return Currency::FromVariant(scalar(sql, values));
    }
    Currency partSl(const QString& pId, const QString& w)
    {
        return money("select Part_SL from Stock where P_ID = :v0 and W_Name = :v1", {pId, w});
    }
    Currency partCb(const QString& pId, const QString& w)
    {
        return money("select Part_CB from Stock where P_ID = :v0 and W_Name = :v1", {pId, w});
    }
    Currency lotLeft(int id) { return money("select T_SL from StockChange where Auto_ID = :v0", {id}); }
    Currency openLots(const QString& pId, const QString& w)
    {
        return money("select coalesce(sum(T_SL), 0) from StockChange where P_ID = :v0 and W_Name = :v1"
                     " and Zt in (1, 2, 5, 8, 10, 12)",
                     {pId, w});
    }
    int count(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toInt(); }
    // The ledger row of a posting of that kind and goods.
    std::unique_ptr<TMyADOQuery> row(const QString& doc, int zt, const QString& pId)
    {
        auto q = open("select * from StockChange where id = :v0 and Zt = :v1 and P_ID = :v2", {doc, zt, pId});
        EXPECT_EQ(q->RecordCount(), 1) << zt << " " << pId.toStdString();
        return q;
    }
    // Everything a posting may change.
    QString snapshot()
    {
        return scalar("select concat_ws('|',"
                      " (select string_agg(concat_ws(',', W_Name, P_ID, Part_SL, Part_CB), ';' order by W_Name, P_ID)"
                      "    from Stock),"
                      " (select string_agg(concat_ws(',', Auto_ID, Zt, P_ID, T_SL, Lot_SL), ';' order by Auto_ID)"
                      "    from StockChange),"
                      " (select count(*) from UseLog), (select count(*) from CfKb))")
            .toString();
    }
    void stage(const QString& doc, const QString& pId, const char* factor)
    {
        StageSplitLine(doc, CurrentUserName, pId, C(factor));
    }
    void stageComponent(const QString& doc, const QString& pId, const char* factor, int lotId = 0,
                        const QString& ph = QString())
    {
        ComponentPick p;
        p.P_ID = pId;
        p.lotId = lotId;
        p.ph = ph;
        StageBundleLine(doc, CurrentUserName, p, C(factor));
    }
};

// The example of a split: 2 boxes, from the lot of batch B7, into strips ×10 (stocked in the
// storage warehouse at 0.5) and leaflets ×1 (no stock there, cost asked).
TEST_F(SplitBundlePostingTest, SplitOfTwoBoxesIntoStripsAndLeaflets)
{
    goods("BOX", kFifo, true);
    goods("STRIP", kAverage, false, QStringLiteral("板"));
    goods("LEAF", kManual, false, QStringLiteral("张"));
    stock("BOX", kSplitMain, "8", "30");
    const int older = lot("BOX", kSplitMain, "28", "3", QStringLiteral("B6"));
    const int picked = lot("BOX", kSplitMain, "31", "5", QStringLiteral("B7"));
    stock("STRIP", kSplitShop, "4", "0.5");
    const int stripLot = lot("STRIP", kSplitShop, "0.4", "4", QStringLiteral("S1"));
    const QString doc = NextSplitNo(kDay);
    stage(doc, "STRIP", "10");
    stage(doc, "LEAF", "1");

    SplitPosting p({doc, kDay, kSplitMain, kSplitShop, QStringLiteral("BOX"), 2, picked, QStringLiteral("B7"),
                    QStringLiteral("2027-06-30")});
    QList<docs::ManualCostRequest> asked;
    p.SetManualCostCallback([&](const docs::ManualCostRequest& r) -> std::optional<Currency> {
        asked << r;
        EXPECT_FALSE(RmoHelper->InTransaction());
        return C("0.12");
    });
    const docs::PostingOutcome out = p.Post();
    ASSERT_TRUE(out.Ok()) << out.message.toStdString();

    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].P_ID, QStringLiteral("LEAF"));
    EXPECT_EQ(asked[0].W_Name, kSplitShop);
    EXPECT_EQ(asked[0].preset, Currency());

    EXPECT_EQ(count("select count(*) from StockChange where id = :v0", {doc}), 3);
    auto src = row(doc, 11, "BOX");
    EXPECT_EQ(src->FieldByName("Ztsm").AsString(), QStringLiteral("拆分减少"));
    EXPECT_EQ(src->FieldByName("bz").AsString(), QStringLiteral("被拆分的商品"));
    EXPECT_EQ(src->FieldByName("Sl").AsCurrency(), C("2"));
    EXPECT_EQ(src->FieldByName("Unit_SL").AsCurrency(), C("2"));
    EXPECT_EQ(src->FieldByName("T_SL").AsCurrency(), Currency()); // an out-going row is no lot
    // The picked lot's price 31, not the stock cost 30.
    EXPECT_EQ(src->FieldByName("Dj").AsCurrency(), C("31"));
    EXPECT_EQ(src->FieldByName("Cb").AsCurrency(), C("31"));
    EXPECT_EQ(src->FieldByName("KC_sl").AsCurrency(), C("6"));
    EXPECT_EQ(src->FieldByName("W_Name").AsString(), kSplitMain);
    EXPECT_EQ(src->FieldByName("ph").AsString(), QStringLiteral("B7"));
    EXPECT_EQ(src->FieldByName("T_P_Unit").AsString(), QStringLiteral("盒"));
    EXPECT_EQ(src->FieldByName("U_Name").AsString(), QStringLiteral("张三"));
    EXPECT_TRUE(src->FieldByName("Date_Time").AsString().startsWith("2026-12-14 "));

    auto strip = row(doc, 12, "STRIP");
    EXPECT_EQ(strip->FieldByName("Ztsm").AsString(), QStringLiteral("拆分增加"));
    EXPECT_EQ(strip->FieldByName("bz").AsString(), QStringLiteral("拆分成的商品"));
    EXPECT_EQ(strip->FieldByName("Sl").AsCurrency(), C("20"));
    EXPECT_EQ(strip->FieldByName("T_SL").AsCurrency(), C("20"));
    EXPECT_EQ(strip->FieldByName("Cb").AsCurrency(), C("0.5"));
    EXPECT_EQ(strip->FieldByName("KC_sl").AsCurrency(), C("24"));
    EXPECT_EQ(strip->FieldByName("W_Name").AsString(), kSplitShop);
    EXPECT_EQ(strip->FieldByName("T_P_Unit").AsString(), QStringLiteral("板"));
    // the source's batch and expiry, whatever the result's own lots carry
    EXPECT_EQ(strip->FieldByName("ph").AsString(), QStringLiteral("B7"));
    EXPECT_EQ(strip->FieldByName("Useful_Life").AsString(), QStringLiteral("2027-06-30"));
    auto leaf = row(doc, 12, "LEAF");
    EXPECT_EQ(leaf->FieldByName("Sl").AsCurrency(), C("2"));
    EXPECT_EQ(leaf->FieldByName("T_SL").AsCurrency(), C("2"));
    EXPECT_EQ(leaf->FieldByName("Cb").AsCurrency(), C("0.12"));
    EXPECT_EQ(leaf->FieldByName("KC_sl").AsCurrency(), C("2"));
    EXPECT_EQ(leaf->FieldByName("ph").AsString(), QStringLiteral("B7"));

    // Stock: the source down at its own cost, the results up keeping or taking theirs.
    EXPECT_EQ(partSl("BOX", kSplitMain), C("6"));
    // Lots 3 x 28 + 3 x 31 = 177 over 6 = 29.5.
    EXPECT_EQ(partCb("BOX", kSplitMain), C("29.5"));
    EXPECT_EQ(partSl("STRIP", kSplitShop), C("24"));
    EXPECT_EQ(partCb("STRIP", kSplitShop), C("0.5"));
    EXPECT_EQ(partSl("LEAF", kSplitShop), C("2"));
    EXPECT_EQ(partCb("LEAF", kSplitShop), C("0.12"));
    // Lots: only the picked one gave; the results' lots stay as they were and match the stock.
    EXPECT_EQ(lotLeft(picked), C("3"));
    EXPECT_EQ(lotLeft(older), C("3"));
    EXPECT_EQ(lotLeft(stripLot), C("4"));
    EXPECT_EQ(openLots("BOX", kSplitMain), partSl("BOX", kSplitMain));
    EXPECT_EQ(openLots("STRIP", kSplitShop), partSl("STRIP", kSplitShop));
    EXPECT_EQ(openLots("LEAF", kSplitShop), partSl("LEAF", kSplitShop));
    // what the source row took is recorded for a reversal
    EXPECT_EQ(src->FieldByName("Lot_SL").AsCurrency(), C("2"));
    // no header, no operation log; the staged lines stay for the recipe
    EXPECT_EQ(count("select count(*) from UseLog"), 0);
    EXPECT_EQ(count("select count(*) from T_Table where id = :v0", {doc}), 2);
}

// The source: picked lot, plain row of goods costed first in, first out, plain row of goods at
// average cost; enough or short; negative stock refused or allowed. The split warehouse holds 6 in
// two lots of batches B1 (1) and B2 (5); the storage warehouse has the result at 1.
TEST_F(SplitBundlePostingTest, SourceTable)
{
    enum class From { Lot, FifoRow, AverageRow };
    struct Case {
        From from;
        int q;
        bool allow;
        bool posts;
        const char* first;  // B1 after
        const char* second; // B2 after
    };
    const Case cases[] = {
        {From::Lot, 1, false, true, "0", "5"},        // the picked lot only
        {From::Lot, 2, false, false, "1", "5"},       // the lot holds 1: refused, though the stock is 6
        {From::Lot, 2, true, true, "-1", "5"},        // allowed: the picked lot goes below zero
        {From::FifoRow, 3, false, true, "0", "3"},    // oldest first
        {From::FifoRow, 7, false, false, "1", "5"},   // beyond the stock
        {From::FifoRow, 7, true, true, "0", "-1"},    // the rest on the newest lot
        {From::AverageRow, 3, false, true, "1", "5"}, // no lot touched
        {From::AverageRow, 7, true, true, "1", "5"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString src = QStringLiteral("S%1").arg(++n);
        const QString res = QStringLiteral("R%1").arg(n);
        SCOPED_TRACE(n);
        AllowNegativeStock = c.allow;
        goods(src, c.from == From::AverageRow ? kAverage : kFifo, c.from == From::Lot);
        goods(res, kAverage);
        stock(src, kSplitMain, "6", "2");
        const int b1 = lot(src, kSplitMain, "2", "1", QStringLiteral("B1"));
        const int b2 = lot(src, kSplitMain, "2", "5", QStringLiteral("B2"));
        stock(res, kSplitShop, "0", "1");
        const QString doc = NextSplitNo(kDay);
        stage(doc, res, "2");
        const bool byLot = c.from == From::Lot;
        SplitPosting p({doc, kDay, kSplitMain, kSplitShop, src, c.q, byLot ? b1 : 0, byLot ? QStringLiteral("B1") : QString(),
                        QString()});
        const QString before = snapshot();
        const docs::PostingOutcome out = p.Post();
        EXPECT_EQ(out.Ok(), c.posts) << out.message.toStdString();
        EXPECT_EQ(lotLeft(b1), C(c.first));
        EXPECT_EQ(lotLeft(b2), C(c.second));
        if (!c.posts) {
            EXPECT_EQ(out.kind, docs::PostingOutcome::Refused);
            EXPECT_EQ(out.message, QStringLiteral("该商品的库存数量为：%1，拆分数量大于库存数量不能拆分！")
                                       .arg(byLot ? "1" : "6"));
            EXPECT_EQ(snapshot(), before);
            continue;
        }
        EXPECT_EQ(partSl(src, kSplitMain), C("6") - Currency::FromInt(c.q));
        EXPECT_EQ(partSl(res, kSplitShop), Currency::FromInt(2 * c.q));
        if (c.from != From::AverageRow) {
            EXPECT_EQ(openLots(src, kSplitMain), partSl(src, kSplitMain));
        }
        EXPECT_EQ(openLots(res, kSplitShop), partSl(res, kSplitShop));
    }
}

// The checks run again inside the transaction: what changed while the cost was asked refuses the
// posting as a whole.
TEST_F(SplitBundlePostingTest, ChecksRunAgainOnLockedRows)
{
    goods("BOX", kAverage, true);
    goods("NEW", kManual);
    stock("BOX", kSplitMain, "5", "2");
    const int picked = lot("BOX", kSplitMain, "2", "5", QStringLiteral("B1"));
    const QString doc = NextSplitNo(kDay);
    stage(doc, "NEW", "4");
    {
        SplitPosting p({doc, kDay, kSplitMain, kSplitShop, QStringLiteral("BOX"), 3, picked, QStringLiteral("B1"), QString()});
        p.SetManualCostCallback([&](const docs::ManualCostRequest&) -> std::optional<Currency> {
            exec("update StockChange set T_SL = 2 where Auto_ID = :v0", {picked}); // another posting took 3
            return C("1");
        });
        const docs::PostingOutcome out = p.Post();
        EXPECT_EQ(out.kind, docs::PostingOutcome::Failed);
        EXPECT_EQ(out.message, QStringLiteral("该商品的库存数量为：2，拆分数量大于库存数量不能拆分！"));
        EXPECT_EQ(count("select count(*) from StockChange where id = :v0", {doc}), 0);
        EXPECT_EQ(partSl("BOX", kSplitMain), C("5"));
        EXPECT_EQ(lotLeft(picked), C("2"));
        EXPECT_EQ(count("select count(*) from Stock where P_ID = 'NEW'"), 0);
    }

    // A bundle: a component short by the time the transaction begins.
    goods("KIT", kManual);
    goods("PART", kAverage);
    stock("PART", kSplitMain, "10", "1");
    const QString kb = NextBundleNo(kDay);
    stageComponent(kb, "PART", "3");
    BundlePosting b({kb, kDay, kSplitShop, kSplitMain, QStringLiteral("KIT"), 2});
    b.SetManualCostCallback([&](const docs::ManualCostRequest&) -> std::optional<Currency> {
        exec("update Stock set Part_SL = 5 where P_ID = 'PART'");
        return C("8");
    });
    const docs::PostingOutcome out = b.Post();
    EXPECT_EQ(out.kind, docs::PostingOutcome::Failed);
    EXPECT_EQ(out.message, QStringLiteral("下列商品库存数量小于所需数量。\n商品编码：PART  库存数量：5  所需数量：6\n"));
    EXPECT_EQ(count("select count(*) from StockChange where id = :v0", {kb}), 0);
    EXPECT_EQ(partSl("PART", kSplitMain), C("5"));
    EXPECT_EQ(count("select count(*) from Stock where P_ID = 'KIT'"), 0);
}

// Cancelling the manual cost: nothing is written and no transaction was opened while it was asked
// (no row is locked: another connection changes the source meanwhile).
TEST_F(SplitBundlePostingTest, CancelledCostPostsNothing)
{
    goods("BOX", kAverage);
    goods("A", kManual);
    goods("B", kManual);
    stock("BOX", kSplitMain, "5", "2");
    const QString doc = NextSplitNo(kDay);
    stage(doc, "A", "2");
    stage(doc, "B", "2");
    stage(doc, "A", "1"); // asked once per goods
    QSqlDatabase other = secondConnection();
    int asked = 0;
    SplitPosting p({doc, kDay, kSplitMain, kSplitShop, QStringLiteral("BOX"), 1, 0, QString(), QString()});
    p.SetManualCostCallback([&](const docs::ManualCostRequest& r) -> std::optional<Currency> {
        ++asked;
        EXPECT_FALSE(RmoHelper->InTransaction());
        QSqlQuery q(other);
        EXPECT_TRUE(q.exec("set lock_timeout = '2s'"));
        EXPECT_TRUE(q.exec("select * from Stock where P_ID = 'BOX' for update"));
        if (r.P_ID == QStringLiteral("B")) return std::nullopt;
        return C("1");
    });
    const QString before = snapshot();
    const docs::PostingOutcome out = p.Post();
    EXPECT_EQ(out.kind, docs::PostingOutcome::Cancelled);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(count("select count(*) from T_Table where id = :v0", {doc}), 3);
}

TEST_F(SplitBundlePostingTest, RefusalsChangeNothing)
{
    goods("BOX", kAverage);
    goods("R", kAverage);
    stock("BOX", kSplitMain, "5", "2");
    const QString doc = NextSplitNo(kDay);
    const QString empty = NextSplitNo(kDay);
    stage(doc, "R", "2");
    struct Case {
        SplitOrder o;
        const char* message;
    };
    const Case cases[] = {
        {{doc, kDay, "", kSplitShop, "BOX", 1, 0, "", ""}, "请选择拆分仓库！"},
        {{doc, kDay, kSplitMain, "", "BOX", 1, 0, "", ""}, "请选择存放仓库！"},
        {{doc, kDay, kSplitMain, kSplitShop, "", 1, 0, "", ""}, "请选择要拆分的药品！"},
        {{empty, kDay, kSplitMain, kSplitShop, "BOX", 1, 0, "", ""}, "请选择拆分成的药品！"},
        {{doc, kDay, kSplitMain, kSplitShop, "BOX", 0, 0, "", ""}, "拆分数量必须是大于0的整数！"},
        {{doc, kDay, kSplitMain, kSplitShop, "R", 1, 0, "", ""}, "拆分商品与被拆商品不能相同！"},
    };
    const QString before = snapshot();
    for (const Case& c : cases) {
        SplitPosting p(c.o);
        const docs::PostingOutcome out = p.Post();
        EXPECT_EQ(out.kind, docs::PostingOutcome::Refused);
        EXPECT_EQ(out.message, QString::fromUtf8(c.message));
        EXPECT_EQ(out.Title(), QStringLiteral("系统信息"));
    }
    // a factor of 0 written into the line
    exec("update T_Table set sl = 0 where id = :v0", {doc});
    SplitPosting zero({doc, kDay, kSplitMain, kSplitShop, "BOX", 1, 0, "", ""});
    EXPECT_EQ(zero.Post().message, QStringLiteral("商品[R 药品R]：拆分系数不能为0！"));
    EXPECT_EQ(snapshot(), before);

    BundlePosting b({NextBundleNo(kDay), kDay, kSplitShop, "", "BOX", 1});
    EXPECT_EQ(b.Post().message, QStringLiteral("请选择捆绑仓库！"));
}

// Bundling with components short: nothing changes and every short goods is listed with its stock
// and its need, also a goods without a Stock row there.
TEST_F(SplitBundlePostingTest, BundleShortageChangesNothing)
{
    goods("KIT", kAverage);
    goods("P1", kAverage);
    goods("P2", kFifo);
    goods("P3", kAverage);
    stock("KIT", kSplitShop, "1", "10");
    stock("P1", kSplitMain, "3", "1");
    stock("P2", kSplitMain, "20", "1");
    const QString doc = NextBundleNo(kDay);
    stageComponent(doc, "P1", "2");
    stageComponent(doc, "P2", "1.5");
    stageComponent(doc, "P3", "1");
    const QString before = snapshot();
    BundlePosting b({doc, kDay, kSplitShop, kSplitMain, "KIT", 2});
    const docs::PostingOutcome out = b.Post();
    EXPECT_EQ(out.kind, docs::PostingOutcome::Refused);
    EXPECT_EQ(out.message, QStringLiteral("下列商品库存数量小于所需数量。\n"
                                          "商品编码：P1  库存数量：3  所需数量：4\n"
                                          "商品编码：P3  库存数量：0  所需数量：2\n"));
    EXPECT_EQ(snapshot(), before);
}

// How each component is costed and which lots it takes. Two bundles; the product has a Stock row
// at 10 (its lots' worth, 9, once it moves) and lots of its own, which the bundle never adds to.
//   FIFO  first in, first out, no lot on the line: lots 2 @ 1 and 5 @ 2, stock 7 @ 1.5; ×1.5 → 3,
//         costed (2 × 1 + 1 × 2) ÷ 3;
//   BATCH batch goods with the lot B2 on its line: lots B1 4 @ 1, B2 4 @ 3, stock 8 @ 2; ×1 → 2
//         from B2 only, costed at the stock cost 2;
//   AVG   average cost with lots: ×0.5 → 1, its lots untouched, costed 2.5;
//   NONE  no Stock row (negative stock allowed): the row is made at −1 with the last known cost 3.5.
TEST_F(SplitBundlePostingTest, ComponentCostingTable)
{
    AllowNegativeStock = true;
    goods("KIT", kFifo);
    stock("KIT", kSplitShop, "4", "10");
    const int kitLot = lot("KIT", kSplitShop, "9", "4");
    goods("FIFO", kFifo);
    stock("FIFO", kSplitMain, "7", "1.5");
    const int f1 = lot("FIFO", kSplitMain, "1", "2");
    const int f2 = lot("FIFO", kSplitMain, "2", "5");
    goods("BATCH", kAverage, true);
    stock("BATCH", kSplitMain, "8", "2");
    const int b1 = lot("BATCH", kSplitMain, "1", "4", QStringLiteral("B1"));
    const int b2 = lot("BATCH", kSplitMain, "3", "4", QStringLiteral("B2"));
    goods("AVG", kAverage);
    stock("AVG", kSplitMain, "3", "2.5");
    const int a1 = lot("AVG", kSplitMain, "2", "3");
    goods("NONE", kManual);

    const QString doc = NextBundleNo(kDay);
    stageComponent(doc, "FIFO", "1.5");
    stageComponent(doc, "BATCH", "1", b2, QStringLiteral("B2"));
    stageComponent(doc, "AVG", "0.5");
    stageComponent(doc, "NONE", "0.5");
    BundlePosting b({doc, kDay, kSplitShop, kSplitMain, "KIT", 2});
    b.SetManualCostCallback([](const docs::ManualCostRequest&) -> std::optional<Currency> {
        ADD_FAILURE() << "the product has a stock row";
        return std::nullopt;
    });
    const docs::PostingOutcome out = b.Post();
    ASSERT_TRUE(out.Ok()) << out.message.toStdString();

    struct Expect {
        const char* goods;
        const char* zsl;
        const char* cost;
        const char* kcSl;
    };
    for (const Expect& e : {Expect{"FIFO", "3", "1.3333", "4"}, Expect{"BATCH", "2", "2", "6"},
                            Expect{"AVG", "1", "2.5", "2"}, Expect{"NONE", "1", "3.5", "-1"}}) {
        SCOPED_TRACE(e.goods);
        auto r = row(doc, 14, e.goods);
        EXPECT_EQ(r->FieldByName("Ztsm").AsString(), QStringLiteral("捆绑减少"));
        EXPECT_EQ(r->FieldByName("bz").AsString(), QStringLiteral("要捆绑的商品"));
        EXPECT_EQ(r->FieldByName("Sl").AsCurrency(), C(e.zsl));
        EXPECT_EQ(r->FieldByName("Unit_SL").AsCurrency(), C(e.zsl));
        EXPECT_EQ(r->FieldByName("T_SL").AsCurrency(), Currency());
        EXPECT_EQ(r->FieldByName("Cb").AsCurrency(), C(e.cost));
        EXPECT_EQ(r->FieldByName("Dj").AsCurrency(), C(e.cost));
        EXPECT_EQ(r->FieldByName("KC_sl").AsCurrency(), C(e.kcSl));
        EXPECT_EQ(r->FieldByName("ph").AsString(), QString());
        EXPECT_EQ(r->FieldByName("W_Name").AsString(), kSplitMain);
        EXPECT_EQ(partSl(e.goods, kSplitMain), C(e.kcSl));
    }
    EXPECT_EQ(lotLeft(f1), Currency());
    EXPECT_EQ(lotLeft(f2), C("4"));
    EXPECT_EQ(lotLeft(b1), C("4"));
    EXPECT_EQ(lotLeft(b2), C("2"));
    EXPECT_EQ(lotLeft(a1), C("3"));
    EXPECT_EQ(partCb("FIFO", kSplitMain), C("2")); // lots left 4 x 2 = 8 over 4 = 2
    EXPECT_EQ(partCb("NONE", kSplitMain), C("3.5"));
    EXPECT_EQ(openLots("FIFO", kSplitMain), partSl("FIFO", kSplitMain));
    EXPECT_EQ(openLots("BATCH", kSplitMain), partSl("BATCH", kSplitMain));
    // Each out-going row keeps what its own lots gave, for a reversal; rows of goods that take from
    // no lot keep nothing.
    EXPECT_EQ(scalar("select string_agg(concat_ws(':', s.P_ID, trim_scale(coalesce(s.Lot_SL, 0)),"
                     "   (select string_agg(concat(t.Lot_ID, '=', trim_scale(t.SL)), ',' order by t.Lot_ID)"
                     "      from Lot_Taken t where t.Auto_ID = s.Auto_ID)), ' ' order by s.P_ID)"
                     " from StockChange s where s.id = :v0 and s.Zt = 14",
                     {doc})
                  .toString(),
              QStringLiteral("AVG:0 BATCH:2:%1=2 FIFO:3:%2=2,%3=1 NONE:0").arg(b2).arg(f1).arg(f2));

    // The product: in by 2 at its own cost, no lot.
    auto kit = row(doc, 13, "KIT");
    EXPECT_EQ(kit->FieldByName("Ztsm").AsString(), QStringLiteral("捆绑增加"));
    EXPECT_EQ(kit->FieldByName("bz").AsString(), QStringLiteral("捆绑成的商品"));
    EXPECT_EQ(kit->FieldByName("Sl").AsCurrency(), C("2"));
    EXPECT_EQ(kit->FieldByName("T_SL").AsCurrency(), Currency());
    EXPECT_EQ(kit->FieldByName("Cb").AsCurrency(), C("10"));
    EXPECT_EQ(kit->FieldByName("KC_sl").AsCurrency(), C("6"));
    EXPECT_EQ(partSl("KIT", kSplitShop), C("6"));
    EXPECT_EQ(partCb("KIT", kSplitShop), C("9")); // its own lot 4 x 9 = 36 over 4 = 9
    // a later first-in-first-out consumption of the product finds only its own lot
    EXPECT_EQ(openLots("KIT", kSplitShop), C("4"));
    EXPECT_EQ(lotLeft(kitLot), C("4"));
    EXPECT_EQ(count("select count(*) from UseLog"), 0);
}

// A new product takes the cost asked before the transaction; a component that fails after the
// product was written fails the bundle, and the product's new Stock row goes with the rest. (A
// component whose lots hold less than its stock is no failure: the stock covers it.)
TEST_F(SplitBundlePostingTest, BundleIsAllOrNothing)
{
    goods("KIT", kManual);
    goods("PART", kFifo);
    stock("PART", kSplitMain, "5", "1");
    lot("PART", kSplitMain, "1", "1"); // the lots hold less than the stock
    exec("create or replace function yytest_fail() returns trigger language plpgsql as"
         " $$ begin raise exception 'component refused'; end $$");
    exec("create trigger yytest_fail before insert on StockChange for each row"
         " when (new.P_ID = 'PART' and new.Zt = 14) execute function yytest_fail()");
    const QString doc = NextBundleNo(kDay);
    stageComponent(doc, "PART", "1");
    const auto ask = [](const docs::ManualCostRequest& r) -> std::optional<Currency> {
        EXPECT_EQ(r.P_ID, QStringLiteral("KIT"));
        EXPECT_EQ(r.preset, Currency());
        return C("7.5");
    };
    {
        BundlePosting b({doc, kDay, kSplitShop, kSplitMain, "KIT", 3});
        b.SetManualCostCallback(ask);
        const QString before = snapshot();
        const docs::PostingOutcome out = b.Post();
        EXPECT_EQ(out.kind, docs::PostingOutcome::Failed);
        EXPECT_EQ(out.Title(), QStringLiteral("保存失败"));
        EXPECT_EQ(snapshot(), before);
    }
    exec("drop trigger yytest_fail on StockChange");
    lot("PART", kSplitMain, "2", "4");
    BundlePosting b({doc, kDay, kSplitShop, kSplitMain, "KIT", 3});
    b.SetManualCostCallback(ask);
    const docs::PostingOutcome out = b.Post();
    ASSERT_TRUE(out.Ok()) << out.message.toStdString();
    EXPECT_EQ(partSl("KIT", kSplitShop), C("3"));
    EXPECT_EQ(partCb("KIT", kSplitShop), C("7.5"));
    EXPECT_EQ(row(doc, 13, "KIT")->FieldByName("Cb").AsCurrency(), C("7.5"));
    EXPECT_EQ(row(doc, 14, "PART")->FieldByName("Cb").AsCurrency(), C("1.6667")); // (1 × 1 + 2 × 2) ÷ 3
    EXPECT_EQ(openLots("PART", kSplitMain), partSl("PART", kSplitMain));
}

TEST_F(SplitBundlePostingTest, NumbersComeFromTheirOwnCounters)
{
    EXPECT_EQ(NextSplitNo(kDay), QStringLiteral("CF2026121403-0001"));
    EXPECT_EQ(NextSplitNo(kDay), QStringLiteral("CF2026121403-0002"));
    EXPECT_EQ(NextBundleNo(kDay), QStringLiteral("KB2026121403-0001"));
    EXPECT_EQ(NextSplitNo(kDay.addDays(1)), QStringLiteral("CF2026121503-0001"));
}

// The whole goods of a split, costed first in, first out and taken from no chosen lot, leaves at what
// its lots gave, as a component of a bundle does; not at the stock's cost.
TEST_F(SplitBundlePostingTest, SplitSourceFirstInFirstOutLeavesAtWhatItsLotsGave)
{
    goods("BOX", kFifo);
    stock("BOX", kSplitMain, "6", "1.5");
    const int older = lot("BOX", kSplitMain, "1", "1");
    const int newer = lot("BOX", kSplitMain, "2", "5");
    goods("STRIP", kAverage, false, QStringLiteral("板"));
    stock("STRIP", kSplitShop, "4", "0.5");
    const QString doc = NextSplitNo(kDay);
    stage(doc, "STRIP", "10");
    SplitPosting p({doc, kDay, kSplitMain, kSplitShop, QStringLiteral("BOX"), 3, 0, QString(), QString()});
    const docs::PostingOutcome out = p.Post();
    ASSERT_TRUE(out.Ok()) << out.message.toStdString();
    auto src = row(doc, 11, "BOX");
    EXPECT_EQ(src->FieldByName("Cb").AsCurrency(), C("1.6667")); // (1 × 1 + 2 × 2) ÷ 3
    EXPECT_EQ(src->FieldByName("Dj").AsCurrency(), C("1.6667"));
    EXPECT_EQ(lotLeft(older), Currency());
    EXPECT_EQ(lotLeft(newer), C("3"));
    EXPECT_EQ(partCb("BOX", kSplitMain), C("2")); // lots left 3 x 2 = 6 over 3 = 2
}

} // namespace
