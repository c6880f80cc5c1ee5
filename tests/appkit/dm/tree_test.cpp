// Category trees loaded by the data module, and the code lists taken from them.

#include "appkit/CategoryTreeView.h"
#include "tests/core/dm/DmFixture.h"

#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

namespace {

using yytest::DmTest;

// Fills the category tables with small sets of rows, loads them through LoadTree into a tree
// widget or tree view, and compares the result. A row hangs under the row whose Child_Num equals
// its Father_Num, and a Father_Num of "0" puts it at the top level. The loaded nodes keep their
// row's data, from which GetString builds the list of codes below a node. The shape helpers turn a
// tree into one line of text, so a single comparison covers both nesting and order.
class CategoryTrees : public DmTest {
protected:
    // Rows: {ID, Father_Num, Child_Num, NoteName}.
    void setRows(const QString& table, const QList<QStringList>& rows)
    {
        // A new database already has a top row in these tables, as the account set test shows, so
        // the table is emptied before the sample goes in.
        exec(QStringLiteral("delete from ") + table);
        // Only values can be bound as parameters, so the table name is joined into the text while
        // the four fields are bound, the ID as a number.
        for (const QStringList& r : rows)
            exec(QStringLiteral("insert into ") + table +
                     QStringLiteral("(ID,Father_Num,Child_Num,NoteName) values(:v0,:v1,:v2,:v3)"),
                 {r[0].toInt(), r[1], r[2], r[3]});
    }

    // The goods categories: 所有类型 > (中药 > 饮片, 西药), 器械 (a leaf).
    void setSampleCategories()
    {
        setRows(QStringLiteral("Part_Class"), {{"1", "0", "00000001", "所有类型"},
                                               {"2", "00000001", "00000002", "中药"},
                                               {"3", "00000002", "00000003", "饮片"},
                                               {"4", "00000001", "00000004", "西药"},
                                               {"5", "0", "00000005", "器械"}});
    }

    // "name(children...)" of a tree widget, for comparing shapes.
    static QString shape(const QTreeWidgetItem* item)
    {
        // A leaf gives its bare name; a node with children adds them in brackets, as in 中药(饮片),
        // each child built by the same call.
        QString s = item->text(0);
        if (item->childCount() == 0) return s;
        QStringList children;
        for (int i = 0; i < item->childCount(); ++i)
            children << shape(item->child(i));
        return s + QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    static QString shape(const QTreeWidget& tree)
    {
        QStringList top;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            top << shape(tree.topLevelItem(i));
        return top.join(QLatin1Char(';'));
    }
};

TEST_F(CategoryTrees, LoadTreeBuildsTheTreeFromTheTopLevelCode)
{
    setSampleCategories();
    QTreeWidget tree;
    // A node left from before the load; it must be missing from the shape below, since loading
    // replaces the content.
    new QTreeWidgetItem(&tree, QStringList{QStringLiteral("旧节点")});
    LoadTree(&tree, QStringLiteral("select * from Part_Class order by ID"));

    EXPECT_EQ(shape(tree), QStringLiteral("所有类型(中药(饮片),西药);器械"));
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded()) << "the first node is expanded";
    EXPECT_FALSE(tree.topLevelItem(0)->child(0)->isExpanded());

    // The record comes from the item itself, so it can be read after the query is finished.
    const TTree_NodeDate node = CategoryTree::NodeData(tree.topLevelItem(0)->child(0));
    EXPECT_EQ(node.ID, 2);
    EXPECT_EQ(node.Child_Num, QStringLiteral("00000002"));
    EXPECT_EQ(node.NoteName, QStringLiteral("中药"));
}

TEST_F(CategoryTrees, SiblingsKeepTheOrderOfTheRows)
{
    setSampleCategories();
    QTreeWidget tree;
    // In descending order 饮片 (ID 3) arrives before its parent 中药 (ID 2), and the top row 所有类型
    // comes last of all. The nesting must not depend on parents being read first; only the order
    // among siblings follows the rows.
    LoadTree(&tree, QStringLiteral("select * from Part_Class order by ID desc"));
    EXPECT_EQ(shape(tree), QStringLiteral("器械;所有类型(西药,中药(饮片))"));
}

TEST_F(CategoryTrees, RowsThatWouldLoopAreLeftOut)
{
    setRows(QStringLiteral("Customer_Type"), {{"1", "0", "00000001", "所有客户"},
                                              {"2", "0", "0", "自己的父节点"},
                                              {"3", "00000009", "00000008", "环甲"},
                                              {"4", "00000008", "00000009", "环乙"},
                                              {"5", " 00000001 ", " 00000005 ", "零售客户 "}});
    QTreeWidget tree;
    LoadTree(&tree, QStringLiteral("select * from Customer_Type order by ID"));
    // Row 2 has the top-level code 0 as its own code and would be its own parent. Rows 3 and 4 are
    // each other's parent and are never reached from the top. Row 5 is kept, because the spaces
    // around its codes and name are trimmed before they are compared and stored.
    EXPECT_EQ(shape(tree), QStringLiteral("所有客户(零售客户)"));
    EXPECT_EQ(CategoryTree::NodeData(tree.topLevelItem(0)->child(0)).Child_Num, QStringLiteral("00000005"));
}

TEST_F(CategoryTrees, GetStringListsTheDescendantsDepthFirst)
{
    // A node with children A (which has the child A1) and B.
    setRows(QStringLiteral("Part_Class"), {{"1", "0", "00000001", "所有类型"},
                                           {"2", "00000001", "00000002", "A"},
                                           {"3", "00000002", "00000003", "A1"},
                                           {"4", "00000001", "00000004", "B"}});
    QTreeWidget tree;
    LoadTree(&tree, QStringLiteral("select * from Part_Class order by ID"));
    const QTreeWidgetItem* root = tree.topLevelItem(0);
    ASSERT_NE(root, nullptr);

    // The node's own code is not in the list, and each code is preceded by a comma, so the text
    // continues a list and cannot stand as one. A1 (00000003) comes before B (00000004) because
    // A's branch is finished first.
    EXPECT_EQ(GetString(root), QStringLiteral(",'00000002','00000003','00000004'"));
    EXPECT_EQ(GetString(root->child(0)), QStringLiteral(",'00000003'"));
    EXPECT_EQ(GetString(root->child(0)->child(0)), QString()) << "a leaf";
    EXPECT_EQ(GetString(root->child(1)), QString()) << "a leaf";
    // A null item and an invalid index give the same empty text as a leaf.
    EXPECT_EQ(GetString(static_cast<const QTreeWidgetItem*>(nullptr)), QString());
    EXPECT_EQ(dm().GetString(QModelIndex()), QString());

    // The same through the view's model.
    const QModelIndex top = tree.model()->index(0, 0);
    EXPECT_EQ(dm().GetString(top), QStringLiteral(",'00000002','00000003','00000004'"));
}

TEST_F(CategoryTrees, ATreeViewGetsAModelOfCategoryItems)
{
    setSampleCategories();
    QTreeView view;
    LoadTree(&view, QStringLiteral("select * from Part_Class order by ID"));
    // The view had no model before the load, so this one was put there by LoadTree.
    auto* model = qobject_cast<QStandardItemModel*>(view.model());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->item(0)->text(), QStringLiteral("所有类型"));
    EXPECT_TRUE(view.isExpanded(model->index(0, 0)));
    EXPECT_EQ(dm().GetString(model->item(0)), QStringLiteral(",'00000002','00000003','00000004'"));
    EXPECT_EQ(dm().GetString(model->item(1)), QString());

    // Loading again replaces the nodes in the same model.
    setRows(QStringLiteral("Part_Class"), {{"1", "0", "00000001", "所有类型"}});
    LoadTree(&view, QStringLiteral("select * from Part_Class"));
    // The model object stays the same, so pointers to it remain valid after a reload; pointers to
    // its old items do not.
    EXPECT_EQ(view.model(), model);
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_FALSE(model->item(0)->hasChildren());
}

TEST_F(CategoryTrees, TheTreeOfANewAccountSetHasItsTopNode)
{
    // No rows are set here: the single top node of each tree comes from the new database itself.
    QTreeWidget goods, customers;
    LoadTree(&goods, QStringLiteral("select * from Part_Class"));
    LoadTree(&customers, QStringLiteral("select * from Customer_Type"));
    ASSERT_EQ(goods.topLevelItemCount(), 1);
    ASSERT_EQ(customers.topLevelItemCount(), 1);
    EXPECT_EQ(CategoryTree::NodeData(goods.topLevelItem(0)).Child_Num, QStringLiteral("00000001"));
    EXPECT_EQ(CategoryTree::NodeData(customers.topLevelItem(0)).Child_Num, QStringLiteral("00000001"));
}

TEST_F(CategoryTrees, ABadStatementReachesTheCaller)
{
    QTreeWidget tree;
    // The error is not swallowed or shown by LoadTree: it leaves the call as an exception, and the
    // tree, empty before, gets no partial content.
    EXPECT_THROW(LoadTree(&tree, QStringLiteral("select * from NoSuchTable")), EDatabaseError);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

} // namespace
