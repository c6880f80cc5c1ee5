// The goods list: by category with its sub-categories, by search text, disabled goods on request.

#include "core/dm/CategoryTreeNodes.h"
#include "masterdata/goods/GoodsList.h"
#include "tests/masterdata/GoodsFixture.h"

#include <QStandardItemModel>

namespace {

using namespace Goods;

class GoodsList : public yytest::GoodsTest {
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        // 商品类别 > 中药 > 饮片; 商品类别 > 西药
        exec(QStringLiteral("insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) values"
                            "(2,'00000001','00000002','中药',0,0),(3,'00000002','00000003','饮片',0,0),"
                            "(4,'00000001','00000004','西药',0,0)"));
        addGoods(QStringLiteral("00001"), QStringLiteral("当归"), QStringLiteral("6901"), QStringLiteral("00000003"));
        addGoods(QStringLiteral("00002"), QStringLiteral("中药丸"), {}, QStringLiteral("00000002"));
        addGoods(QStringLiteral("00003"), QStringLiteral("阿莫西林"), {}, QStringLiteral("00000004"));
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

} // namespace
