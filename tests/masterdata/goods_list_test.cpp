// The goods list: by category with its sub-categories, by search text, disabled goods on request.

#include "core/dm/CategoryTreeNodes.h"
#include "core/stock/GoodsPicking.h"
#include "masterdata/goods/GoodsList.h"
#include "masterdata/goodsadmin/OpeningStock.h"
#include "tests/masterdata/GoodsFixture.h"

#include <QStandardItemModel>
#include <functional>

namespace goodstest {

using namespace Goods;

// Adds a disabled goods to the base set and loads the category tree the way the list uses it, from
// the table into a model. The tests then ask for goods codes only, in the order the query gives
// them.
class GoodsList : public yytest::GoodsTest {
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        addCategoriesAndGoods();
        addGoods(QStringLiteral("00004"), QStringLiteral("停用西药"), {}, QStringLiteral("00000004"));
        // 00004 shares its category with 00003, so the two answers for that category differ only
        // by the disabled goods.
        exec(QStringLiteral("update PartBasic set P_StopUse=1 where P_ID='00004'"));
        auto rows = open(CategoryTree::LoadSql(CategoryTree::GoodsCategoryTable));
        // The null item pointer needs its cast to name the type of the parent argument. With no
        // parent item, the level below the root code goes to the top of the tree.
        CategoryTree::LoadTreeLevel(CategoryTree::RootCode, static_cast<QStandardItem*>(nullptr), *rows, &tree);
    }
    // Runs the list query and returns its codes. An empty category list means no limit by
    // category, and an empty text means no search.
    QStringList codes(bool stopUse, const QString& categories, const QString& text)
    {
        TMyADOQuery q;
        OpenGoodsList(q, stopUse, categories, text);
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.FieldByName("P_ID").AsString();
        return out;
    }
    QStandardItemModel tree;
};

TEST_F(GoodsList, ACategoryListsItsGoodsAndThoseOfItsSubCategories)
{
    QStandardItem* zhong = CategoryTree::FindNode(&tree, QStringLiteral("00000002"));
    ASSERT_NE(zhong, nullptr);
    // The result is a quoted, comma-separated list with the sub-category ahead of the node itself.
    // The quotes belong to the text, as it goes into the query as it stands.
    EXPECT_EQ(CategoryList(zhong), QStringLiteral("'00000003','00000002'"));
    EXPECT_EQ(codes(false, CategoryList(zhong), {}), (QStringList{"00001", "00002"}));
    QStandardItem* xi = CategoryTree::FindNode(&tree, QStringLiteral("00000004"));
    EXPECT_EQ(codes(false, CategoryList(xi), {}), QStringList{"00003"});
    EXPECT_EQ(codes(true, CategoryList(xi), {}), (QStringList{"00003", "00004"})) << "disabled goods on request";
}

TEST_F(GoodsList, TheSearchLooksAtEveryCategory)
{
    EXPECT_EQ(codes(false, {}, QStringLiteral("690")), QStringList{"00001"});
    EXPECT_EQ(codes(false, {}, QStringLiteral("西")), QStringList{"00003"});
    EXPECT_EQ(codes(false, {}, {}), (QStringList{"00001", "00002", "00003"}));
    // In a LIKE pattern a bare % would match every goods. No goods contains that character, so the
    // right answer is none.
    EXPECT_EQ(codes(false, {}, QStringLiteral("%")), QStringList{}) << "the text is matched as it is typed";
}

// Every list that shows what a goods' stock is worth shows its lots' worth for goods costed first
// in, first out (with the stock no lot carries at the stock's cost), never quantity × stock cost,
// which at four decimals is not it: lots of 1 at 1.00 and 2 at 2.00 and one unit beyond them, at the
// cost 1.6667, are worth 6.6667 where 4 × 1.6667 = 6.6668. Weighted-average goods are worth quantity
// × cost.
TEST_F(GoodsList, EveryStockWorthIsTheLotsWorth)
{
    // Only 00001 is costed first in, first out; the others take the weighted average, so both
    // rules are met in one run.
    exec(QStringLiteral("update PartBasic set P_Costing = case P_ID when '00001' then '先进先出法' else '加权平均法' end"));
    exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values"
                        " ('总仓', '00001', 4, 1.6667), ('总仓', '00002', 3, 1.6667)"));
    // Each string is a quantity and a price pasted into values(...) as q and p. The two lots cover
    // 3 of the 4 units in stock, which leaves one unit to be valued at the stock's cost.
    for (const char* lot : {"1, 1", "2, 2"})
        exec(QStringLiteral("insert into StockChange (id, Zt, P_ID, W_Name, Sl, Unit_SL, T_SL, Dj, Cb)"
                            " select 'RK1', 2, '00001', '总仓', q, q, q, p, p from (values (%1)) v(q, p)")
                 .arg(QLatin1String(lot)));
    // The readers fill the same kind of query but list different things: two give one goods by
    // warehouse, the last gives one warehouse by goods. The key names the column that finds the
    // row.
    struct Reader {
        const char* what;
        std::function<void(TMyADOQuery&, const QString&)> open;
        const char* key;
    } readers[] = {
        {"goods' stock", [](TMyADOQuery& q, const QString& g) { OpenGoodsStock(q, g); }, "W_Name"},
        {"picked goods' stock", [](TMyADOQuery& q, const QString& g) { GoodsPicking::OpenGoodsStock(q, g); }, "W_Name"},
        {"opening stock list",
         [](TMyADOQuery& q, const QString&) {
             OpeningStock::PrepareGoods(q, QStringLiteral("总仓"), QString());
             q.Open();
         },
         "P_ID"},
    };
    const struct {
        const char* goods;
        // For 00001 the lots give 1 × 1 + 2 × 2 = 5, and the unit beyond them adds 1.6667, so
        // 6.6667. For 00002 it is 3 × 1.6667 = 5.0001.
        const char* worth;
    } cases[] = {{"00001", "6.6667"}, {"00002", "5.0001"}};
    for (const Reader& r : readers)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(r.what) + " " + c.goods);
            TMyADOQuery q;
            r.open(q, QString::fromLatin1(c.goods));
            const QString key = QLatin1String(r.key) == QLatin1String("P_ID") ? QString::fromLatin1(c.goods)
                                                                                : QStringLiteral("总仓");
            // Locate has to succeed before the field is read, since the worth must come from this
            // row and not from the one the query happens to stand on.
            ASSERT_TRUE(q.Locate(QLatin1String(r.key), key));
            EXPECT_EQ(q.FieldByName("Part_ZJE").AsCurrency().ToString(4).toStdString(), c.worth);
        }
}

} // namespace goodstest
