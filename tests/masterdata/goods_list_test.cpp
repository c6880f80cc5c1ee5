// The goods list: by category with its sub-categories, by search text, disabled goods on request.

#include "core/dm/CategoryTreeNodes.h"
#include "masterdata/goods/GoodsList.h"
#include "tests/masterdata/GoodsFixture.h"

#include <QStandardItemModel>

namespace goodstest {

using namespace Goods;

class GoodsList : public yytest::GoodsTest {
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        addCategoriesAndGoods();
        addGoods(QStringLiteral("00004"), QStringLiteral("停用西药"), {}, QStringLiteral("00000004"));
        exec(QStringLiteral("update PartBasic set P_StopUse=1 where P_ID='00004'"));
        auto rows = open(CategoryTree::LoadSql(CategoryTree::GoodsCategoryTable));
        CategoryTree::LoadTreeLevel(CategoryTree::RootCode, static_cast<QStandardItem*>(nullptr), *rows, &tree);
    }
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
    EXPECT_EQ(codes(false, {}, QStringLiteral("%")), QStringList{}) << "the text is matched as it is typed";
}

} // namespace goodstest
