// Posting an overflow sheet: the stock row (a new one at the line's price or the manual cost asked
// before the transaction), the kind-10 lot, all or nothing.

#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/Documents.h"
#include "core/stock/StockLots.h"
#include "inventory/OverflowPosting.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Money.h"
#include "tests/harness/CostingMethods.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace inventory;

namespace {

using yytest::C;

const QString kOverflowWare = QStringLiteral("总仓");
using yytest::kFifo;
using yytest::kAverage;
using yytest::kManual;
const QString kOverflowSheet = QStringLiteral("BY2026121403-0001");

class OverflowPostingTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        CurrentUserName = QStringLiteral("张三");
        CurrentUserCode = QStringLiteral("03");
        CurrentChainID = QStringLiteral("");
        AllowNegativeStock = false;
    }

    // A goods of base unit 盒 with the split-off unit 把, 1盒=10把.
    void goods(const QString& pId, const QString& costing, int unitConnec = 10)
    {
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Costing, PH_YN, P_Useful_Life,"
             " P_Type) values (:v0, :v1, '盒', '把', :v2, :v3, 0, 0, '10片')",
             {pId, QString(QStringLiteral("药品") + pId), unitConnec, costing});
    }
    void stock(const QString& pId, const char* sl, const char* cb)
    {
        exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:v0, :v1, cast(:v2 as numeric),"
             " cast(:v3 as numeric))",
             {kOverflowWare, pId, QString::fromLatin1(sl), QString::fromLatin1(cb)});
    }
    void stage(const QString& pId, const char* sl, const char* dj, const QString& unit = QStringLiteral("盒"))
    {
        docs::DocLine l;
        l.P_ID = pId;
        l.sl = C(sl);
        l.dj = C(dj);
        l.T_P_Unit = unit;
        l.ph = QStringLiteral("P1");
        l.Useful_Life = QStringLiteral("2028-01-31");
        docs::StageLine(kOverflowSheet, CurrentUserName, l);
    }
    // Posts with a cost dialog that answers from `answers` in turn (nullopt: cancel) and records
    // what it was asked and whether a transaction was open then.
    docs::PostingOutcome post(QList<std::optional<Currency>> answers = {})
    {
        OverflowPosting p({kOverflowSheet, QDate(2026, 12, 14), kOverflowWare, QStringLiteral("李四")});
        p.SetManualCostCallback([this, answers](const docs::ManualCostRequest& r) mutable -> std::optional<Currency> {
            asked << r.P_ID + QLatin1Char(' ') + docs::PlainNumber(r.preset);
            if (RmoHelper->InTransaction()) askedInTransaction = true;
            if (answers.isEmpty()) return std::nullopt;
            return answers.takeFirst();
        });
        return p.Post();
    }
    Currency money(const QString& sql, const QVariantList& values = {}) { return Currency::FromVariant(scalar(sql, values)); }
    Currency partSl(const QString& pId) { return money("select Part_SL from Stock where P_ID = :v0 and W_Name = :v1", {pId, kOverflowWare}); }
    Currency partCb(const QString& pId) { return money("select Part_CB from Stock where P_ID = :v0 and W_Name = :v1", {pId, kOverflowWare}); }
    int count(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toInt(); }

    QStringList asked;
    bool askedInTransaction = false;
};

// Costing × unit × stock row present or absent: the stock row, its cost and the lot.
TEST_F(OverflowPostingTest, PostingTable)
{
    int n = 0;
    for (const QString& costing : {kFifo, kAverage, kManual})
        for (bool splitOff : {false, true})
            for (bool present : {true, false}) {
                const QString g = QStringLiteral("G%1").arg(++n);
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(costing).arg(splitOff ? "把" : "盒").arg(present ? "row" : "no row").toStdString());
                goods(g, costing);
                if (present) stock(g, "5", "2.5");
                // Every row posts the number anew: a number in the books is refused, so the row before goes.
                exec("delete from T_Table");
                exec("delete from StockChange where id = :v0", {kOverflowSheet});
                exec("delete from PJ_RK where id = :v0", {kOverflowSheet});
                exec("delete from PJ_CK where id = :v0", {kOverflowSheet});
                if (splitOff)
                    stage(g, "250", "0.4", QStringLiteral("把")); // 25 盒 at 4 per 盒
                else
                    stage(g, "25", "4");
                asked.clear();
                const int logs = count("select count(*) from UseLog");
                const docs::PostingOutcome o = post({C("3.33333")});
                ASSERT_TRUE(o.Ok()) << qPrintable(o.message);
                EXPECT_EQ(count("select count(*) from UseLog"), logs);
                EXPECT_EQ(count("select count(*) from T_Table where id = :v0", {kOverflowSheet}), 0);

                const bool manual = costing == kManual && !present;
                EXPECT_EQ(asked, manual ? QStringList{g + QStringLiteral(" 4")} : QStringList());
                EXPECT_EQ(partSl(g), present ? C("30") : C("25"));
                // An existing row keeps its cost (first in first out: the lots' worth, the new lot's
                // 25 x 4 = 100 over 25 = 4); a new one takes the line's price per 盒 or the cost given
                // (four decimals).
                EXPECT_EQ(partCb(g), present ? (costing == kFifo ? C("4") : C("2.5")) : manual ? C("3.3333") : C("4"));

                auto row = open("select Zt, Ztsm, Sl, Unit_SL, T_SL, KC_sl, Cb, Dj, tcje, W_Name, Personnel_Name,"
                                " Date_Time, ph, Useful_Life, T_P_Unit from StockChange where id = :v0 and P_ID = :v1",
                                {kOverflowSheet, g});
                ASSERT_EQ(row->RecordCount(), 1);
                EXPECT_EQ(row->FieldByName("Zt").AsInteger(), 10);
                EXPECT_EQ(row->FieldByName("Ztsm").AsString(), QStringLiteral("商品报溢"));
                EXPECT_EQ(row->FieldByName("Sl").AsCurrency(), splitOff ? C("250") : C("25"));
                EXPECT_EQ(row->FieldByName("Unit_SL").AsCurrency(), C("25"));
                EXPECT_EQ(row->FieldByName("T_SL").AsCurrency(), C("25"));
                EXPECT_EQ(row->FieldByName("KC_sl").AsCurrency(), present ? C("30") : C("25"));
                EXPECT_EQ(row->FieldByName("Dj").AsCurrency(), splitOff ? C("0.4") : C("4"));
                // The worth it added to the stock: a new lot at its price for goods costed first
                // in, first out; else the stock cost of the row (kept, or made).
                const Currency worth = costing == kFifo ? C("4") : partCb(g);
                EXPECT_EQ(row->FieldByName("Cb").AsCurrency(), splitOff ? worth / Currency::FromInt(10) : worth);
                EXPECT_EQ(row->FieldByName("tcje").AsCurrency(), C("0"));
                EXPECT_EQ(row->FieldByName("T_P_Unit").AsString(), splitOff ? QStringLiteral("把") : QStringLiteral("盒"));
                EXPECT_EQ(row->FieldByName("Personnel_Name").AsString(), QStringLiteral("李四"));
                EXPECT_EQ(row->FieldByName("ph").AsString(), QStringLiteral("P1"));
                EXPECT_EQ(row->FieldByName("Useful_Life").AsString(), QStringLiteral("2028-01-31"));
                EXPECT_TRUE(row->FieldByName("Date_Time").AsString().startsWith("2026-12-14 "));
            }
}

TEST_F(OverflowPostingTest, OneCostQuestionPerGoodsBeforeTheTransaction)
{
    goods("M", kManual);
    goods("A", kAverage);
    stage("M", "2", "5");
    stage("A", "1", "1");
    stage("M", "30", "0.6", QStringLiteral("把"));
    const docs::PostingOutcome o = post({C("4.5")});
    ASSERT_TRUE(o.Ok()) << qPrintable(o.message);
    EXPECT_EQ(asked, QStringList{QStringLiteral("M 5")});
    EXPECT_FALSE(askedInTransaction);
    // The first line makes the row, the second only adds.
    EXPECT_EQ(partSl("M"), C("5"));
    EXPECT_EQ(partCb("M"), C("4.5"));
    auto kc = open("select KC_sl from StockChange where P_ID = 'M' order by Auto_ID");
    kc->First();
    EXPECT_EQ(kc->FieldByName("KC_sl").AsCurrency(), C("2"));
    kc->Next();
    EXPECT_EQ(kc->FieldByName("KC_sl").AsCurrency(), C("5"));
}

TEST_F(OverflowPostingTest, ACancelledCostPostsNothing)
{
    goods("M1", kManual);
    goods("M2", kManual);
    stage("M1", "2", "5");
    stage("M2", "2", "5");
    const docs::PostingOutcome o = post({C("4"), std::nullopt}); // the second goods cancelled
    EXPECT_EQ(o.kind, docs::PostingOutcome::Cancelled);
    EXPECT_EQ(o.message, QStringLiteral("用户取消操作！"));
    EXPECT_EQ(o.Title(), QStringLiteral("保存失败"));
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(count("select count(*) from Stock"), 0);
    EXPECT_EQ(count("select count(*) from StockChange"), 0);
    EXPECT_EQ(count("select count(*) from T_Table where id = :v0", {kOverflowSheet}), 2);
}

// The lot of a split-off-unit line holds base units and is costed per base unit: a later
// first-in-first-out consumption costs it at the line's price × Unit_Connec.
TEST_F(OverflowPostingTest, ASplitOffLineMakesALotCostedPerBaseUnit)
{
    goods("F", kFifo);
    stage("F", "30", "0.5", QStringLiteral("把")); // 3 盒 at 5 per 盒
    ASSERT_TRUE(post().Ok());
    EXPECT_EQ(partSl("F"), C("3"));
    RmoHelper->BeginTrans();
    StockLots lots;
    const LotConsumption c = lots.ConsumeFifo(QStringLiteral("F"), kOverflowWare, C("2"), 0, false);
    RmoHelper->CommitTrans();
    EXPECT_EQ(c.cost, C("10"));
    EXPECT_EQ(money("select T_SL from StockChange where id = :v0", {kOverflowSheet}), C("1"));
}

TEST_F(OverflowPostingTest, RefusedSheets)
{
    goods("G", kAverage);
    goods("Z", kAverage, 0);
    struct Case {
        const char* name;
        const char* pId;
        const char* sl;
        const char* dj;
        const char* unit;
        const char* message;
    };
    const Case cases[] = {
        {"quantity 0", "G", "0", "2", "盒", "商品[G 药品G]的报溢数量必须大于0！"},
        {"negative quantity", "G", "-2", "2", "盒", "商品[G 药品G]的报溢数量必须大于0！"},
        {"negative price", "G", "1", "-1", "盒", "商品[G 药品G]的报溢单价不能小于0！"},
        {"split-off unit without factor", "Z", "5", "2", "把",
         "商品[Z 药品Z]的单位[把]没有设置换算数量，不能报溢，请先在商品资料中设置单位换算！"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        exec("delete from T_Table");
        stage(QString::fromLatin1(k.pId), k.sl, k.dj, QString::fromUtf8(k.unit));
        const docs::PostingOutcome o = post();
        EXPECT_EQ(o.kind, docs::PostingOutcome::Refused);
        EXPECT_EQ(o.message, QString::fromUtf8(k.message));
    }
    exec("delete from T_Table");
    OverflowPosting noWare({kOverflowSheet, QDate(2026, 12, 14), QString(), QStringLiteral("李四")});
    EXPECT_EQ(noWare.Post().message, QStringLiteral("请选择商品信息！"));
    stage("G", "1", "1");
    EXPECT_EQ(noWare.Post().message, QStringLiteral("请选择报溢仓库！"));
    OverflowPosting noHandler({kOverflowSheet, QDate(2026, 12, 14), kOverflowWare, QString()});
    EXPECT_EQ(noHandler.Post().message, QStringLiteral("请选择经办人！"));
    EXPECT_EQ(count("select count(*) from StockChange"), 0);
}

} // namespace
