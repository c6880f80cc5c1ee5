// Deleting goods: the normal deletion of goods without business, the forced deletion.

#include "tests/masterdata/GoodsFixture.h"

#include "core/db/TRmoHelper.h"

namespace goodstest {

using namespace Goods;
using yytest::GoodsTest;

// Tests both ways of deleting goods by filling the tables that refer to them and counting what is
// left. The normal deletion accepts goods with nothing but opening stock and refuses those with
// other movements; the forced one clears all listed tables and writes a log entry. Row counts
// taken before a deletion serve as the measure for goods that must stay untouched, and the tests
// also check that no transaction is left open.
class GoodsDeletion : public GoodsTest {
protected:
    // A goods with its opening stock: the Stock row and the kind-1 movement.
    void addWithOpeningStock(const QString& code)
    {
        addGoods(code);
        exec(QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('总仓',:v0,5,2,5)"), {code});
        addMovement(code, 1);
    }
    // One row naming the goods in every table the forced deletion clears.
    void fillEveryTable(const QString& code)
    {
        exec(QStringLiteral("insert into CB_Change(P_ID) values(:v0)"), {code});
        // CfKb can name the goods in either of two columns, so it gets one row for each.
        exec(QStringLiteral("insert into CfKb(P_ID_1,P_ID_2) values(:v0,'other')"), {code});
        exec(QStringLiteral("insert into CfKb(P_ID_1,P_ID_2) values('other',:v0)"), {code});
        exec(QStringLiteral("insert into Del_StockChange(P_ID) values(:v0)"), {code});
        exec(QStringLiteral("insert into khxsje(C_id,P_id) values('c',:v0)"), {code});
        exec(QStringLiteral("insert into khxsthje(C_id,P_id) values('c',:v0)"), {code});
        exec(QStringLiteral("insert into Part_Money(P_ID) values(:v0)"), {code});
        exec(QStringLiteral("insert into Part_Money_mx(p_id) values(:v0)"), {code});
        exec(QStringLiteral("insert into StockPD(P_ID) values(:v0)"), {code});
        exec(QStringLiteral("insert into TempSheet(P_ID) values(:v0)"), {code});
        addMovement(code, 2);
    }
    int rowsOf(const QString& code)
    {
        // The tables and columns come from ForcedDeletionTables itself, so a table added there is
        // counted at once, but it needs a row in fillEveryTable to be put to the test.
        int n = 0;
        for (const auto& [table, column] : ForcedDeletionTables())
            n += count(table, column + QStringLiteral("=:v0"), {code});
        return n;
    }
    int logRows() { return count(QStringLiteral("UseLog"), QStringLiteral("Content like '强制删除药品%'")); }
};

TEST_F(GoodsDeletion, OnlyOpeningStockIsNoBusiness)
{
    addWithOpeningStock(QStringLiteral("00001"));
    addWithOpeningStock(QStringLiteral("00002"));
    addMovement(QStringLiteral("00002"), 2); // a sale
    // The opening row of kind 1 counts as a movement but not as business; the added row of kind 2
    // makes the difference for 00002.
    EXPECT_TRUE(HasMovements(QStringLiteral("00001")));
    EXPECT_FALSE(HasBusiness(QStringLiteral("00001")));
    EXPECT_TRUE(HasBusiness(QStringLiteral("00002")));

    EXPECT_TRUE(DeleteGoods(QStringLiteral("00001")));
    EXPECT_EQ(rowsOf(QStringLiteral("00001")), 0);

    // The refusal is a return value, not an exception, and both movement rows, the opening one
    // included, must survive it.
    EXPECT_FALSE(DeleteGoods(QStringLiteral("00002")));
    EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("P_ID='00002'")), 1);
    EXPECT_EQ(count(QStringLiteral("StockChange"), QStringLiteral("P_ID='00002'")), 2);
    EXPECT_EQ(count(QStringLiteral("Stock"), QStringLiteral("P_ID='00002'")), 1);
    EXPECT_FALSE(RmoHelper->InTransaction());
}

TEST_F(GoodsDeletion, ForcedDeletionClearsEveryTableAndLogsOnce)
{
    addWithOpeningStock(QStringLiteral("00001"));
    fillEveryTable(QStringLiteral("00001"));
    addWithOpeningStock(QStringLiteral("00002"));
    fillEveryTable(QStringLiteral("00002"));
    // Goods 00002 has the same rows, so a delete without the right condition would show in this
    // count.
    const int otherRows = rowsOf(QStringLiteral("00002"));

    ForceDeleteGoods(QStringLiteral("00001"));
    EXPECT_EQ(rowsOf(QStringLiteral("00001")), 0);
    EXPECT_EQ(rowsOf(QStringLiteral("00002")), otherRows);
    // All log rows are joined with '|', so a second entry would change the text and fail the
    // comparison.
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(Content, '|') from UseLog")).toString(),
              QStringLiteral("强制删除药品：[00001]"));
}

TEST_F(GoodsDeletion, AFailingForcedDeletionLeavesEverything)
{
    addWithOpeningStock(QStringLiteral("00001"));
    fillEveryTable(QStringLiteral("00001"));
    const int before = rowsOf(QStringLiteral("00001"));
    // The last table refuses the deletion.
    exec(QStringLiteral("create function refuse() returns trigger language plpgsql as "
                        "$$ begin raise exception 'refused'; end $$"));
    // A row trigger fires only when there is a row to delete, which fillEveryTable has put into
    // TempSheet.
    exec(QStringLiteral("create trigger refuse before delete on TempSheet for each row execute function refuse()"));

    EXPECT_THROW(ForceDeleteGoods(QStringLiteral("00001")), EDatabaseError);
    // The deletions made before the failure must be rolled back, so the count equals the one taken
    // at the start.
    EXPECT_EQ(rowsOf(QStringLiteral("00001")), before);
    EXPECT_EQ(logRows(), 0);
    EXPECT_FALSE(RmoHelper->InTransaction());
}

} // namespace goodstest
