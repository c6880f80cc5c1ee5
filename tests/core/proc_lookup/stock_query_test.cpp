// Stock queries and the partner histories: p_S_Stock1, p_S_Stock3, p_S_KcMx, p_S_KHSP, p_S_GHSSP.

#include "ProcFixture.h"
#include "tests/harness/Money.h"

namespace {

using proctest::ProcTest;

using yytest::M;

// Checks the stock list, the period summary, the movement detail of one goods and the sale and
// purchase histories of a partner. The fixture supplies three goods with units, prices and
// categories but no stock; each test adds the stock rows and movements it needs. Stock rows hold
// the present quantity and movements hold the history, and nothing here derives one from the
// other, so a test that compares both must enter figures that agree.
class StockQuery : public ProcTest {
protected:
    void SetUp() override
    {
        ProcTest::SetUp();
        exec("insert into Part_Class (ID, Father_Num, Child_Num, NoteName, Folder, FileType)"
             " values (2, '00000001', '00000002', '西药', 0, 0)");
        addGoods("A1", "阿莫西林胶囊", "AMXL", "6901", 0, 0, "00000002");
        addGoods("B2", "板蓝根颗粒", "BLG", "6902", 0, 0, "00000002");
        addGoods("C3", "创可贴", "CKT", "6903", 0, 0, "00009999");   // its category is not in the tree
        // One 盒 holds 24 粒, so half a 盒 is spelled as 12粒 in the stock list.
        exec("update PartBasic set P_Unit = '盒', P_A_Unit = '粒', Unit_Connec = 24, P_RetailPrice = 36"
             " where P_ID = 'A1'");
        exec("update PartBasic set P_Unit = '袋', Unit_Connec = 1, P_RetailPrice = 10 where P_ID = 'B2'");
    }
};

// An empty warehouse argument adds up all warehouses; a first argument of 1 drops goods whose
// quantity is zero.
TEST_F(StockQuery, StockListSumsTheWarehousesAndSpellsTheQuantityInBothUnits)
{
    addStock("主仓", "A1", "2.5", "20");    // 2 boxes and 12 capsules
    addStock("分店", "A1", "1", "26");
    addStock("主仓", "B2", "0", "5");
    addStock("主仓", "C3", "4", "1");

    auto all = open("select * from p_S_Stock1(0, '', '', '', '')");
    ASSERT_EQ(all->RecordCount(), 3);
    ASSERT_TRUE(all->Locate("P_ID", "A1"));
    EXPECT_EQ(all->FieldByName("zsl").AsCurrency(), M("3.5"));
    EXPECT_EQ(all->FieldByName("zje").AsCurrency(), M("76"));           // 2.5 x 20 + 1 x 26
    // The unit cost is the total value over the total quantity, rounded to four decimals, not the
    // plain mean of 20 and 26, which would be 23.
    EXPECT_EQ(all->FieldByName("cb").AsCurrency(), M("21.7143"));       // 76 / 3.5
    // The retail value is 3.5 x 36, with the price taken per 盒.
    EXPECT_EQ(all->FieldByName("xsze").AsCurrency(), M("126"));
    EXPECT_EQ(all->FieldByName("Unit_SL").AsString(), QStringLiteral("3盒12粒"));
    EXPECT_EQ(all->FieldByName("NoteName").AsString(), QStringLiteral("西药"));
    ASSERT_TRUE(all->Locate("P_ID", "B2"));
    EXPECT_EQ(all->FieldByName("cb").AsCurrency(), Currency());              // no quantity: 0
    EXPECT_EQ(all->FieldByName("Unit_SL").AsString(), QStringLiteral("0袋"));
    // a goods whose category is missing from the tree still shows its stock
    ASSERT_TRUE(all->Locate("P_ID", "C3"));
    EXPECT_EQ(all->FieldByName("zsl").AsCurrency(), M("4"));

    // one warehouse, and without the empty rows
    auto main = open("select * from p_S_Stock1(1, '主仓', '', '', '')");
    QStringList ids;
    for (main->First(); !main->Eof(); main->Next()) ids << main->FieldByName("P_ID").AsString();
    // B2 has a stock row in 主仓, but its quantity of 0 keeps it out.
    EXPECT_EQ(ids, QStringList({"A1", "C3"}));
    ASSERT_TRUE(main->Locate("P_ID", "A1"));
    EXPECT_EQ(main->FieldByName("zsl").AsCurrency(), M("2.5"));
    EXPECT_EQ(main->FieldByName("Unit_SL").AsString(), QStringLiteral("2盒12粒"));
    // by category list
    EXPECT_EQ(column("select * from p_S_Stock1(0, '', '', :v0, '')", {"'00000002'"}, "P_ID"),
              QStringList({"A1", "B2"}));
}

// The closing quantity is the present stock with later movements undone, and the opening quantity
// is the closing one with the period's movements undone. The stored sign depends on the kind: a
// sale of 8 and a transfer out of 3 are positive yet lower the stock, a return of -2 raises it,
// and a loss of -1 lowers it.
TEST_F(StockQuery, MovementSummaryWorksTheStockBackFromThePresent)
{
    // Present stock 30 at cost 2 in 主仓. History of A1 there:
    addStock("主仓", "A1", "30", "2");
    addMovement("QC1", 1, "A1", "主仓", "2024-01-01 08:00:00", "20", "2", "2");     // opening stock +20
    addMovement("RK1", 2, "A1", "主仓", "2024-01-03 09:00:00", "20", "2", "2");     // purchase +20
    addMovement("CK1", 4, "A1", "主仓", "2024-01-10 10:00:00", "8", "5", "2", "0", "客户甲", "0.9");   // sale -8
    addMovement("XT1", 5, "A1", "主仓", "2024-01-12 10:00:00", "-2", "5", "2", "2", "客户甲", "0.9");  // return +2
    addMovement("BS1", 9, "A1", "主仓", "2024-01-20 10:00:00", "-1", "2", "2");     // loss -1
    addMovement("DB1", 7, "A1", "主仓", "2024-02-02 10:00:00", "3", "2", "2");      // transfer out -3 (after)
    addMovement("WX1", 6, "A1", "主仓", "2024-01-15 10:00:00", "1", "80");           // service line, no stock
    // The service line falls inside the period, so without this mark its quantity of 1 could
    // disturb the totals; wxsl must stay 0.
    exec("update StockChange set wx_zt = 1 where id = 'WX1'");
    addMovement("RK9", 2, "A1", "分店", "2024-01-05 10:00:00", "50", "2", "2");     // other warehouse

    // The goods is found by a-lowercase code. The period starts after RK1, so that purchase
    // belongs to the opening quantity and cgsl is 0.
    auto q = open("select * from p_S_Stock3('主仓', 'a1', '2024-01-05', '2024-01-31', '', '')");
    ASSERT_EQ(q->RecordCount(), 1);
    const QList<std::pair<const char*, const char*>> expected = {
        {"qmsl", "33"},     // 30 now, +3 transferred out after the period
        {"qcsl", "40"},     // 33 - (-8 + 2 - 1)
        {"xssl", "8"},  {"xsje", "36"}, {"xscb", "16"},
        {"xtsl", "2"},  {"xtje", "9"},
        {"bssl", "1"},  {"bsje", "2"},
        {"cgsl", "0"},  {"dcsl", "0"},  {"wxsl", "0"},
        {"rkzsl", "2"}, {"ckzsl", "9"},
        {"qmje", "66"}, {"qcje", "80"},
    };
    // Sale amounts include the discount: 8 x 5 x 0.9 = 36, and 2 x 5 x 0.9 = 9 for the return. The
    // return makes up the 2 that came in; the sale and the loss make up the 9 that went out, 8 +
    // 1. Both stock values use the cost of 2: 33 x 2 = 66 and 40 x 2 = 80.
    for (const auto& [field, value] : expected) {
        SCOPED_TRACE(field);
        EXPECT_EQ(q->FieldByName(field).AsCurrency(), M(value));
    }
    // the movements after rq2 count only up to rq3
    auto upTo = open("select * from p_S_Stock3('主仓', '', '2024-01-05', '2024-01-31', '2024-02-01', '')");
    ASSERT_TRUE(upTo->Locate("P_ID", "A1"));
    // The transfer of 2024-02-02 lies after rq3, so it is not undone and the present 30 stands.
    EXPECT_EQ(upTo->FieldByName("qmsl").AsCurrency(), M("30"));
    // all warehouses: the other warehouse's purchase is in the period, but no stock row holds it
    auto all = open("select * from p_S_Stock3('', 'A1', '2024-01-01', '2024-01-31', '', '')");
    ASSERT_EQ(all->RecordCount(), 1);
    // Purchases of both warehouses are added, 20 + 50.
    EXPECT_EQ(all->FieldByName("cgsl").AsCurrency(), M("70"));
    EXPECT_EQ(all->FieldByName("qcjzsl").AsCurrency(), M("20"));
    // Everything that came in: opening stock 20, purchases 70 and the return of 2.
    EXPECT_EQ(all->FieldByName("rkzsl").AsCurrency(), M("92"));
}

TEST_F(StockQuery, GoodsMovementDetailListsOneGoodsInWrittenOrder)
{
    const int a = addMovement("RK1", 2, "A1", "主仓", "2024-01-03 09:00:00", "20", "2", "2");
    const int b = addMovement("CK1", 4, "A1", "主仓", "2024-01-10 10:00:00", "8", "5", "2", "0", "客户甲", "0.5");
    addMovement("CK2", 4, "A1", "分店", "2024-01-10 11:00:00", "1", "5");
    addMovement("CK3", 4, "B2", "主仓", "2024-01-10 11:00:00", "1", "5");
    addMovement("CK4", 4, "A1", "主仓", "2024-03-01 11:00:00", "1", "5");
    // Each of the last three movements fails one condition: CK2 the warehouse, CK3 the goods, CK4
    // the dates. A last argument of 0 takes every kind.
    auto q = open("select * from p_S_KcMx('主仓', 'A1', '2024-01-01', '2024-01-31', 0)");
    QStringList ids;
    for (q->First(); !q->Eof(); q->Next()) ids << q->FieldByName("Auto_ID").AsString();
    EXPECT_EQ(ids, QStringList({QString::number(a), QString::number(b)}));
    q->Last();
    // 8 x 5 x 0.5, the quantity times the price times the discount.
    EXPECT_EQ(q->FieldByName("zje").AsCurrency(), M("20"));
    EXPECT_EQ(q->FieldByName("P_Name").AsString(), QStringLiteral("阿莫西林胶囊"));
    // Empty warehouse and dates set no limit, so CK2 and CK4 appear; kind 4 leaves out the
    // purchase RK1.
    EXPECT_EQ(column("select * from p_S_KcMx('', 'A1', '', '', 4)", {}, "id"), QStringList({"CK1", "CK2", "CK4"}));
}

TEST_F(StockQuery, CustomerAndSupplierHistoriesListTheirOwnLinesNewestFirst)
{
    addMovement("CK1", 4, "A1", "主仓", "2024-01-10 10:00:00", "2", "40", "20", "0", "人民医院", "0.9");
    addMovement("XT1", 5, "A1", "主仓", "2024-01-12 10:00:00", "-1", "40", "20", "1", "人民医院", "0.9");
    addMovement("CK2", 4, "B2", "主仓", "2024-01-11 10:00:00", "3", "10", "5", "0", "人民医院", "1");
    // This customer's name begins with the other one's, so the history must match the whole name.
    addMovement("CK3", 4, "B2", "主仓", "2024-01-13 10:00:00", "3", "10", "5", "0", "人民医院二部", "1");
    // A purchase under the customer's name: it must stay out of the sale history but appear in the
    // supplier history.
    addMovement("RK1", 2, "A1", "主仓", "2024-01-02 10:00:00", "10", "18", "18", "10", "人民医院", "1");
    addMovement("RK2", 2, "A1", "主仓", "2024-01-02 10:00:00", "10", "18", "18", "10", "华夏医药", "1");
    addMovement("CT1", 3, "A1", "主仓", "2024-01-05 10:00:00", "-2", "18", "18", "0", "华夏医药", "1");

    // Both values of the second argument must give the same rows, sales and returns together.
    for (int zt : {4, 5}) {
        SCOPED_TRACE(zt);
        auto q = open("select * from p_S_KHSP(:v0, :v1)", {QStringLiteral("人民医院"), zt});
        QStringList dates;
        for (q->First(); !q->Eof(); q->Next()) dates << q->FieldByName("Date_Time").AsString().left(10);
        EXPECT_EQ(dates, QStringList({"2024-01-12", "2024-01-11", "2024-01-10"}));
        q->Last();
        EXPECT_EQ(q->FieldByName("dj").AsCurrency(), M("36"));     // 40 x 0.9
        EXPECT_EQ(q->FieldByName("zje").AsCurrency(), M("72"));    // 40 x 2 x 0.9
        EXPECT_EQ(q->FieldByName("P_Name").AsString(), QStringLiteral("阿莫西林胶囊"));
        q->First();
        // The newest line is the return, whose negative quantity makes the amount negative: -1 x
        // 40 x 0.9.
        EXPECT_EQ(q->FieldByName("zje").AsCurrency(), M("-36"));
    }
    EXPECT_EQ(open("select * from p_S_KHSP('无此客户', 4)")->RecordCount(), 0);

    auto g = open("select * from p_S_GHSSP('华夏医药', 0)");
    ASSERT_EQ(g->RecordCount(), 2);
    // The return to the supplier of 2024-01-05 is newer than the purchase, so it is the first row;
    // its amount is -2 x 18.
    EXPECT_EQ(g->FieldByName("sl").AsCurrency(), M("-2"));
    EXPECT_EQ(g->FieldByName("zje").AsCurrency(), M("-36"));
    // Only the purchase RK1 counts here; the sales and the return under the same name do not.
    EXPECT_EQ(open("select * from p_S_GHSSP('人民医院', 0)")->RecordCount(), 1);
}

} // namespace
