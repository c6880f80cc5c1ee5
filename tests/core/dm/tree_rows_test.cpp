// Adding, renaming and deleting category-tree nodes: the rows and the nodes of the model.

#include "core/dm/CategoryTreeNodes.h"
#include "tests/core/dm/DmFixture.h"

#include <QStandardItemModel>

namespace {

using yytest::DmTest;
namespace CT = CategoryTree;

// Every TEST_P below runs once for each of the two tree tables. The parameter is the table name,
// which is joined into the SQL because a table name cannot be a bound value.
class TreeRows : public DmTest, public ::testing::WithParamInterface<QString> {
protected:
    QString table() const { return GetParam(); }
    int rows() { return scalar(QStringLiteral("select count(*) from ") + table()).toInt(); }
    QString nameOf(int id)
    {
        return scalar(QStringLiteral("select NoteName from ") + table() + QStringLiteral(" where ID=:v0"), {id})
            .toString();
    }
    // A tree loaded the way the main window loads it.
    void load(QStandardItemModel& model)
    {
        // Cleared first, so that loading into a used model does not add the tree a second time.
        model.clear();
        // This local query hides the rows() method inside load().
        auto rows = open(CT::LoadSql(table()));
        // Loading starts at the root code with no parent item, so the first level lands directly
        // in the model, where the tests find it with model.item(0).
        CT::LoadTreeLevel(CT::RootCode, static_cast<QStandardItem*>(nullptr), *rows, &model);
    }
};

TEST_P(TreeRows, ANodeOfAnEmptyTableIsTheFirst)
{
    exec(QStringLiteral("delete from ") + table());
    // Deleting the rows does not rewind the ID counter. Without the restart the new node's ID
    // would depend on the IDs handed out before.
    exec(QStringLiteral("alter table ") + table() + QStringLiteral(" alter column ID restart with 1"));
    QStandardItemModel model;
    QStandardItem* node = nullptr;
    ASSERT_TRUE(CT::AddRootTreeNode(table(), &model, &node));
    const TTree_NodeDate d = CT::NodeData(node);
    EXPECT_EQ(d.ID, 1);
    // The code is the ID padded with zeros to eight digits: ID 1 gives 00000001.
    EXPECT_EQ(d.Child_Num, QStringLiteral("00000001"));
    EXPECT_EQ(node->text(), QStringLiteral("新类型"));
    // In PostgreSQL joining with || gives null as soon as one part is null, so this one comparison
    // also shows that none of the five columns was left null.
    EXPECT_EQ(scalar(QStringLiteral("select Father_Num || '/' || Child_Num || '/' || NoteName || '/' || Folder::int || "
                                    "'/' || FileType from ") + table()).toString(),
              QStringLiteral("0/00000001/新类型/0/0"));
}

TEST_P(TreeRows, CodesAreNeverGivenTwice)
{
    QStandardItemModel model;
    load(model);
    QStandardItem* top = model.item(0);
    QStandardItem* a = nullptr;
    QStandardItem* b = nullptr;
    ASSERT_TRUE(CT::AddChildTreeNode(table(), CT::NodeData(top).Child_Num, top, &a));
    ASSERT_TRUE(CT::AddChildTreeNode(table(), CT::NodeData(top).Child_Num, top, &b));
    // Read before the deletion below, which takes b's node out of the model.
    const QString newest = CT::NodeData(b).Child_Num;
    // A row is tied to its parent by code, not by ID: its Father_Num is the parent's Child_Num.
    EXPECT_EQ(scalar(QStringLiteral("select Father_Num from ") + table() + QStringLiteral(" where Child_Num=:v0"),
                     {newest}).toString(), CT::NodeData(top).Child_Num);

    // The newest node goes; the next one still gets a code of its own.
    CT::DeleteTreeNode(table(), b);
    QStandardItem* c = nullptr;
    ASSERT_TRUE(CT::AddChildTreeNode(table(), CT::NodeData(top).Child_Num, top, &c));
    // Taking the highest ID left in the table plus one would hand the deleted node's code out
    // again.
    EXPECT_NE(CT::NodeData(c).Child_Num, newest);
    EXPECT_EQ(CT::NodeData(c).Child_Num, CT::NodeCode(CT::NodeData(c).ID));

    // Rows written with their own IDs (an imported tree) do not make the next code collide.
    exec(QStringLiteral("insert into ") + table() +
         QStringLiteral("(ID,Father_Num,Child_Num,NoteName,Folder,FileType) values(500,'0','00000500','导入',0,0)"));
    QStandardItem* d = nullptr;
    // An insert that brings its own ID does not advance the table's ID counter, which is still far
    // below 500 here. The expected 501 shows that the highest existing ID is taken into account as
    // well.
    ASSERT_TRUE(CT::AddRootTreeNode(table(), &model, &d));
    EXPECT_EQ(CT::NodeData(d).Child_Num, QStringLiteral("00000501"));
}

TEST_P(TreeRows, AFailedInsertAddsNoNode)
{
    QStandardItemModel model;
    load(model);
    const int before = rows();
    // The insert is made to fail inside the database, after the caller has passed its own checks.
    // The plain create also needs a database without this function, although the test runs twice,
    // once per table.
    exec(QStringLiteral("create function refuse() returns trigger language plpgsql as "
                        "$$ begin raise exception 'refused'; end $$"));
    exec(QStringLiteral("create trigger refuse before insert on ") + table() +
         QStringLiteral(" for each row execute function refuse()"));
    QStandardItem* node = nullptr;
    // A failed insert is reported by the return value, not by an exception, and the output pointer
    // stays null.
    EXPECT_FALSE(CT::AddRootTreeNode(table(), &model, &node));
    EXPECT_FALSE(CT::AddChildTreeNode(table(), CT::NodeData(model.item(0)).Child_Num, model.item(0), &node));
    EXPECT_EQ(node, nullptr);
    // The model still has its one loaded top node without children, so a node is shown only once
    // its row exists.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.item(0)->rowCount(), 0);
    EXPECT_EQ(rows(), before);
}

TEST_P(TreeRows, SiblingsKeepTheirOrderAfterARename)
{
    QStandardItemModel model;
    load(model);
    QStandardItem* top = model.item(0);
    QList<QStandardItem*> kids;
    for (int i = 0; i < 3; ++i) {
        QStandardItem* n = nullptr;
        ASSERT_TRUE(CT::AddChildTreeNode(table(), CT::NodeData(top).Child_Num, top, &n));
        kids << n;
    }
    ASSERT_TRUE(CT::RenameTreeNode(kids[0], QStringLiteral("甲"), table()));
    ASSERT_TRUE(CT::RenameTreeNode(kids[1], QString(), table()));
    EXPECT_EQ(nameOf(CT::NodeData(kids[1]).ID), QString()) << "an empty name is stored";
    // A rename changes both the visible text and the NoteName kept in the node's data; the two
    // must agree.
    EXPECT_EQ(kids[0]->text(), QStringLiteral("甲"));
    EXPECT_EQ(CT::NodeData(kids[0]).NoteName, QStringLiteral("甲"));

    QStandardItemModel again;
    // PostgreSQL may return an updated row after the untouched ones when a query gives no order.
    // Loading into a second model shows that the load itself keeps the siblings in their old
    // order.
    load(again);
    ASSERT_EQ(again.item(0)->rowCount(), 3);
    EXPECT_EQ(again.item(0)->child(0)->text(), QStringLiteral("甲"));
    EXPECT_EQ(again.item(0)->child(1)->text(), QString());
    EXPECT_EQ(again.item(0)->child(2)->text(), QStringLiteral("新类型"));
}

TEST_P(TreeRows, DeletingANodeTakesItsWholeSubtree)
{
    QStandardItemModel model;
    load(model);
    QStandardItem* top = model.item(0);
    QStandardItem *child = nullptr, *grandchild = nullptr, *other = nullptr;
    // With the top row the table now holds four rows: top, child, grandchild and other.
    ASSERT_TRUE(CT::AddChildTreeNode(table(), CT::NodeData(top).Child_Num, top, &child));
    ASSERT_TRUE(CT::AddChildTreeNode(table(), CT::NodeData(child).Child_Num, child, &grandchild));
    ASSERT_TRUE(CT::AddChildTreeNode(table(), CT::NodeData(top).Child_Num, top, &other));
    const int otherId = CT::NodeData(other).ID;

    // Only the grandchild goes, which leaves three rows. A caller that wants the node itself gone
    // as well uses DeleteTreeNode.
    CT::DeleteTreeChildren(table(), child);
    EXPECT_EQ(rows(), 3) << "the node's own row is the caller's";

    CT::DeleteTreeNode(table(), child);
    // Left are top and other. The sibling has moved up to index 0, which is why it is recognised
    // by the ID saved earlier.
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(top->rowCount(), 1);
    EXPECT_EQ(CT::NodeData(top->child(0)).ID, otherId);
}

TEST_P(TreeRows, OnlyTheTwoTreeTablesAreAccepted)
{
    // The two calls refuse an unknown table in different ways: the insert throws, the rename
    // returns false.
    EXPECT_THROW(CT::InsertTreeRow(QStringLiteral("Part_Class; drop table PartBasic"), CT::RootCode), EDatabaseError);
    EXPECT_FALSE(CT::RenameTreeRow(QStringLiteral("PartBasic"), 1, QStringLiteral("x")));
    // The table name is compared without regard to case.
    EXPECT_TRUE(CT::IsTreeTable(QStringLiteral("part_class")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PartBasic")).toInt(), 0);
}

// The name generator puts the table into the test name, as in
// BothTables/TreeRows.AFailedInsertAddsNoNode/Part_Class. GoogleTest allows only letters, digits
// and underscores there.
INSTANTIATE_TEST_SUITE_P(BothTables, TreeRows,
                         ::testing::Values(QStringLiteral("Part_Class"), QStringLiteral("Customer_Type")),
                         [](const auto& info) { return info.param.toStdString(); });

class QueryIntegers : public DmTest {};

TEST_F(QueryIntegers, OneRowGivesItsNumberAnythingElseZero)
{
    // The 1 is the ID of the single row the tables start with.
    EXPECT_EQ(CT::QueryInteger(QStringLiteral("select max(ID) from Part_Class")), 1);
    EXPECT_EQ(CT::QueryInteger(QStringLiteral("select 7 where false")), 0);
    // Two rows give 0, not the value of the first one.
    EXPECT_EQ(CT::QueryInteger(QStringLiteral("select * from (values (1),(2)) v")), 0);
    EXPECT_EQ(CT::QueryInteger(QStringLiteral("select null::int")), 0);
    // Even a failing query gives 0 and does not throw, so a caller cannot tell an error from no
    // row, a null or a real 0.
    EXPECT_EQ(CT::QueryInteger(QStringLiteral("select * from NoSuchTable")), 0);
}

} // namespace
