// Split and bundle: pick lists, staged lines and recipes.

#include "ProcFixture.h"
#include "tests/harness/Money.h"

namespace {

using proctest::ProcTest;

using yytest::M;

// Checks which goods may be the source or the result of a split, and how staged lines become a
// recipe and come back from one. Every test starts from four goods, two of them with stock in 主仓,
// and adds its own movements or staged lines. Lines staged in T_Table under a document id are
// saved to CfKb by p_SaveCfKb, staged again under another document by p_OpenCfKb and read with
// multiplied quantities by p_OpenCFsp, so the recipe test depends on that order of calls.
class SplitBundle : public ProcTest {
protected:
    void SetUp() override
    {
        ProcTest::SetUp();
        addGoods("BOX", "阿莫西林 整盒", "AMXLZH", "6901");
        addGoods("STRIP", "阿莫西林 板", "AMXLB", "6902");
        addGoods("LEAF", "说明书", "SMS", "6903");
        addGoods("SVC", "代煎服务", "DJFW", "", 1);   // kept out of stock
        // This flag makes p_SelectCFsp list BOX by its open lots; STRIP lacks it and gets a single
        // row.
        exec("update PartBasic set PH_YN = 1 where P_ID = 'BOX'");
        addStock("主仓", "BOX", "5", "30");
        addStock("主仓", "STRIP", "12", "3");
    }

    // Stages one line at price 0 under the user admin. Lines staged by p_OpenCfKb carry the user
    // passed to it, so the recipe test can tell the two apart.
    void stage(const QString& doc, const QString& goods, const QString& qty)
    {
        exec("insert into T_Table (id, P_ID, sl, dj, dzl, U_Name) values (:v0, :v1, :v2, 0, 1, 'admin')",
             {doc, goods, qty});
    }
};

TEST_F(SplitBundle, SourcePickListGivesOneRowPerOpenLotOfBatchGoods)
{
    const int lot1 = addMovement("RK1", 2, "BOX", "主仓", "2024-01-01 09:00:00", "3", "30", "30", "3", "", "1", "B001");
    addMovement("RK2", 2, "BOX", "主仓", "2024-01-02 09:00:00", "2", "30", "30", "0", "", "1", "B002");  // used up
    const int lot3 = addMovement("RK3", 2, "BOX", "主仓", "2024-01-03 09:00:00", "2", "30", "30", "2", "", "1", "B003");
    addMovement("RK4", 2, "BOX", "分店", "2024-01-03 09:00:00", "2", "30", "30", "2", "", "1", "B004");  // elsewhere
    // T_SL is 1 here, so the row shows that a remaining quantity alone does not make a movement an
    // open lot.
    addMovement("CK1", 4, "BOX", "主仓", "2024-01-04 09:00:00", "1", "40", "30", "1");                  // no lot kind

    auto q = open("select * from p_SelectCFsp('主仓', 'amxl')");
    QStringList rows;
    for (q->First(); !q->Eof(); q->Next())
        rows << q->FieldByName("P_ID").AsString() + "/" + q->FieldByName("Auto_ID").AsString() + "/"
                    + q->FieldByName("ph").AsString();
    // A row that stands for no lot has Auto_ID 0 and an empty ph, as STRIP does.
    EXPECT_EQ(rows, QStringList({QStringLiteral("BOX/%1/B001").arg(lot1), QStringLiteral("BOX/%1/B003").arg(lot3),
                                 "STRIP/0/"}));
    q->First();
    // The 5 covers both open lots, 3 + 2, while T_SL belongs to the single lot of the row.
    EXPECT_EQ(q->FieldByName("Part_SL").AsCurrency(), M("5"));     // the warehouse's stock
    EXPECT_EQ(q->FieldByName("T_SL").AsCurrency(), M("3"));        // what the lot still holds
    EXPECT_EQ(q->FieldByName("Part_CB").AsCurrency(), M("30"));

    // batch goods without an open lot in the warehouse still show their stock row
    exec("update StockChange set T_SL = 0 where P_ID = 'BOX'");
    EXPECT_EQ(column("select * from p_SelectCFsp('主仓', 'BOX')", {}, "Auto_ID"), QStringList({"0"}));
    // no stock row there: not a source
    EXPECT_EQ(open("select * from p_SelectCFsp('主仓', 'LEAF')")->RecordCount(), 0);
}

TEST_F(SplitBundle, ResultPickListOffersStockKeptGoodsWithOrWithoutAStockRow)
{
    auto q = open("select * from p_SelectCFsp1('主仓', '')");
    QStringList ids;
    for (q->First(); !q->Eof(); q->Next()) ids << q->FieldByName("P_ID").AsString();
    // SVC is missing because it is kept out of stock; LEAF is offered although it has no stock
    // row.
    EXPECT_EQ(ids, QStringList({"BOX", "LEAF", "STRIP"}));
    ASSERT_TRUE(q->Locate("P_ID", "LEAF"));
    EXPECT_EQ(q->FieldByName("Part_SL").AsCurrency(), Currency());
    EXPECT_EQ(q->FieldByName("Part_CB").AsCurrency(), Currency());
    ASSERT_TRUE(q->Locate("P_ID", "STRIP"));
    EXPECT_EQ(q->FieldByName("Part_SL").AsCurrency(), M("12"));
    EXPECT_EQ(q->FieldByName("Part_CB").AsCurrency(), M("3"));
    // No goods has stock in 分店, so a result can be picked for a warehouse that never held it.
    EXPECT_EQ(column("select * from p_SelectCFsp1('分店', 'smS')", {}, "P_ID"), QStringList({"LEAF"}));
    exec("update PartBasic set P_StopUse = 1 where P_ID = 'LEAF'");
    EXPECT_EQ(open("select * from p_SelectCFsp1('主仓', 'LEAF')")->RecordCount(), 0);
}

TEST_F(SplitBundle, RecipeIsSavedFromTheStagedLinesAndStagedAgainFromIt)
{
    stage("CF1", "STRIP", "10");
    stage("CF1", "LEAF", "1");
    stage("KB1", "STRIP", "2");
    exec("select p_SaveCfKb('BOX', 1, 'CF1')");
    exec("select p_SaveCfKb('BOX', 2, 'KB1')");
    // The two rows are STRIP and LEAF from CF1; the line from KB1 was saved with zt 2 and is not
    // counted.
    EXPECT_EQ(scalar("select count(*) from CfKb where P_ID_1 = 'BOX' and zt = 1").toInt(), 2);

    // a new split document of BOX starts from the recipe
    stage("CF2", "SVC", "7");   // left over, replaced
    exec("select p_OpenCfKb('BOX', 'CF2', '张三', 1)");
    auto q = open("select * from p_OpenCFsp('CF2', 3)");
    ASSERT_EQ(q->RecordCount(), 2);
    ASSERT_TRUE(q->Locate("P_ID", "STRIP"));
    EXPECT_EQ(q->FieldByName("sl").AsCurrency(), M("10"));
    // zsl is the staged quantity times the second argument: 10 x 3 = 30 for STRIP and 1 x 3 = 3
    // for LEAF.
    EXPECT_EQ(q->FieldByName("zsl").AsCurrency(), M("30"));
    EXPECT_EQ(q->FieldByName("dj").AsCurrency(), Currency());
    EXPECT_EQ(q->FieldByName("P_Name").AsString(), QStringLiteral("阿莫西林 板"));
    ASSERT_TRUE(q->Locate("P_ID", "LEAF"));
    EXPECT_EQ(q->FieldByName("zsl").AsCurrency(), M("3"));
    EXPECT_EQ(scalar("select count(*) from T_Table where id = 'CF2' and U_Name = '张三'").toInt(), 2);

    // saving again replaces only that goods' recipe of that kind
    exec("delete from T_Table where id = 'CF2' and P_ID = 'LEAF'");
    exec("select p_SaveCfKb('BOX', 1, 'CF2')");
    // LEAF from the first save must be gone: a save replaces the old recipe instead of merging
    // into it.
    EXPECT_EQ(column("select P_ID_2 from CfKb where P_ID_1 = 'BOX' and zt = 1", {}, "P_ID_2"), QStringList({"STRIP"}));
    EXPECT_EQ(column("select P_ID_2 from CfKb where P_ID_1 = 'BOX' and zt = 2", {}, "P_ID_2"), QStringList({"STRIP"}));

    // a goods without a recipe leaves the document without staged lines
    exec("select p_OpenCfKb('STRIP', 'CF2', '张三', 1)");
    // CF2 still held its STRIP line before this call, so the old lines are cleared even when there
    // is no recipe to copy.
    EXPECT_EQ(scalar("select count(*) from T_Table where id = 'CF2'").toInt(), 0);
    // other documents keep their lines
    EXPECT_EQ(scalar("select count(*) from T_Table where id = 'CF1'").toInt(), 2);
}

TEST_F(SplitBundle, StagedLinesComeInTheOrderTheyWereStaged)
{
    stage("KB9", "STRIP", "2");
    stage("KB9", "BOX", "1");
    stage("KB9", "LEAF", "0.5");
    // The staging order differs from code order, which would give BOX, LEAF, STRIP.
    EXPECT_EQ(column("select * from p_OpenCFsp('KB9', 4)", {}, "P_ID"), QStringList({"STRIP", "BOX", "LEAF"}));
    QList<Currency> zsl;
    for (const QString& v : column("select * from p_OpenCFsp('KB9', 4)", {}, "zsl")) zsl << Currency::FromString(v);
    EXPECT_EQ(zsl, QList<Currency>({M("8"), M("4"), M("2")}));
}

} // namespace
