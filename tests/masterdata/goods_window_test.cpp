// The goods window "药品信息" driven like a user: categories and search, the deletions and their
// refusals, the rights of its commands, disabling, the stock detail, and the editor from the list.

#include "appkit/GridFilterRow.h"
#include "appkit/QueryWindow.h"
#include "appkit/WindowRegistry.h"
#include "core/dm/CategoryTreeNodes.h"
#include "masterdata/MasterdataWindows.h"
#include "masterdata/goods/CategoryEditing.h"
#include "masterdata/goods/TF_Part.h"
#include "masterdata/goods/TF_PartBasic.h"
#include "platform/IniFile.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/masterdata/GoodsFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

namespace {

using yytest::child;
using yytest::click;

class GoodsWindow : public yytest::GoodsTest {
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        addCategoriesAndGoods();
        exec(QStringLiteral("insert into WareBasic(id,W_Name) values('1','总仓'),('2','门店')"));
        // 00001 holds only its opening stock, 00002 was sold.
        addMovement(QStringLiteral("00001"), 1);
        exec(QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总仓','00001',5,2.5),"
                             "('门店','00001',1,2.5),('总仓','00002',3,1)"));
        addMovement(QStringLiteral("00002"), 2);
        window = std::make_unique<TF_Part>();
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        GoodsTest::TearDown();
    }

    // The codes listed, in the grid's order.
    QStringList listed() const
    {
        QStringList out;
        for (int r = 0; r < window->Grid->RowCount(); ++r)
            out << window->Grid->CellText(r, 0);
        return out;
    }
    // A key in the list (the window active again after a modal box, as the offscreen platform
    // does not give it back by itself).
    void press(Qt::Key key)
    {
        QApplication::setActiveWindow(window.get());
        QTest::keyClick(window->Grid->View(), key);
    }
    void search(const QString& text)
    {
        auto* edit = child<QLineEdit>(window.get(), "SearchEdit");
        edit->clear();
        yytest::typeText(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void chooseCategory(const QString& name)
    {
        const auto found = window->TreeModel->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        QTreeView* tree = window->RzTreeView1;
        tree->expandAll();
        const QRect r = tree->visualRect(found.first()->index());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    }
    void selectCode(const QString& code)
    {
        const int row = listed().indexOf(code);
        ASSERT_GE(row, 0) << code.toStdString();
        QTest::mouseClick(window->Grid->View()->viewport(), Qt::LeftButton, {},
                          window->Grid->View()->visualRect(window->Grid->View()->model()->index(row, 1)).center());
        ASSERT_EQ(window->CurrentCode(), code);
    }

    std::unique_ptr<TF_Part> window;
};

TEST_F(GoodsWindow, CategoriesSearchDisablingAndTheStockDetail)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("药品信息"));
    EXPECT_EQ(window->objectName(), QStringLiteral("F_Part"));
    EXPECT_TRUE(listed().isEmpty()) << "nothing is listed before a category or a search";
    EXPECT_TRUE(window->RzTreeView1->isExpanded(window->TreeModel->index(0, 0)));

    chooseCategory(QStringLiteral("中药"));
    EXPECT_EQ(listed(), (QStringList{"00001", "00002"})) << "the category and its sub-categories";
    chooseCategory(QStringLiteral("西药"));
    EXPECT_EQ(listed(), QStringList{"00003"});
    search(QStringLiteral("690"));
    EXPECT_EQ(listed(), QStringList{"00001"}) << "the search ignores the chosen category";
    chooseCategory(window->TreeModel->item(0)->text());
    EXPECT_TRUE(child<QLineEdit>(window.get(), "SearchEdit")->text().isEmpty());
    EXPECT_EQ(listed(), (QStringList{"00001", "00002", "00003"})) << "the first node lists every goods";

    // The stock detail follows the current goods while it is shown.
    EXPECT_TRUE(window->DBGridEh2->isHidden());
    selectCode(QStringLiteral("00001"));
    window->N_ShowStock->trigger();
    EXPECT_FALSE(window->DBGridEh2->isHidden());
    ASSERT_EQ(window->DBGridEh2->RowCount(), 2);
    QStringList stock;
    for (int r = 0; r < 2; ++r)
        stock << window->DBGridEh2->CellText(r, 1) + QLatin1Char('/') + window->DBGridEh2->CellText(r, 4);
    stock.sort();
    EXPECT_EQ(stock, (QStringList{QStringLiteral("总仓/12.50"), QStringLiteral("门店/2.50")}));
    selectCode(QStringLiteral("00002"));
    EXPECT_EQ(window->DBGridEh2->RowCount(), 1);
    EXPECT_EQ(window->DBGridEh2->CellText(0, 1), QStringLiteral("总仓"));

    // Disabling removes the goods from the list unless disabled goods are shown.
    window->N_StopUse->trigger();
    EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("P_ID='00002' and P_StopUse<>0")), 1);
    EXPECT_EQ(listed(), (QStringList{"00001", "00003"}));
    QTest::mouseClick(window->CheckBox1, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(listed(), (QStringList{"00001", "00002", "00003"}));
    selectCode(QStringLiteral("00002"));
    window->N_StopUse->trigger();
    EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("P_ID='00002' and P_StopUse=0")), 1);
    EXPECT_EQ(window->CurrentCode(), QStringLiteral("00002")) << "the list moves back to the goods";

    // F2 hides and shows the category panel.
    press(Qt::Key_F2);
    EXPECT_TRUE(window->Panel_Tree->isHidden());
    EXPECT_EQ(child<QToolButton>(window.get(), "ToolButton1")->text(), QStringLiteral("显示类型"));
    press(Qt::Key_F2);
    EXPECT_FALSE(window->Panel_Tree->isHidden());
}

// Both grids narrow the rows loaded by their filter rows; the list keeps the narrowing through a
// new search and moves to a goods among the rows it leaves.
TEST_F(GoodsWindow, TheFilterRowsNarrowTheRowsLoaded)
{
    search(QString());
    ASSERT_EQ(listed(), (QStringList{"00001", "00002", "00003"}));
    QLineEdit* category = window->FilterRow1->EditOf(QStringLiteral("cx"));
    ASSERT_NE(category, nullptr);
    yytest::typeText(category, QStringLiteral("药"));
    EXPECT_EQ(listed(), (QStringList{"00002", "00003"})) << "中药 and 西药, not 饮片";
    search(QString());
    EXPECT_EQ(listed(), (QStringList{"00002", "00003"})) << "a new search is narrowed again";

    // Disabling with the disabled goods shown: the list stays on the goods among the narrowed rows.
    QTest::mouseClick(window->CheckBox1, Qt::LeftButton, {}, QPoint(5, 5));
    selectCode(QStringLiteral("00002"));
    window->N_StopUse->trigger();
    EXPECT_EQ(window->Grid->CurrentSourceRow(), 0);
    EXPECT_EQ(window->CurrentCode(), QStringLiteral("00002"));
    category->clear();
    EXPECT_EQ(listed(), (QStringList{"00001", "00002", "00003"}));

    selectCode(QStringLiteral("00001"));
    window->N_ShowStock->trigger();
    ASSERT_EQ(window->DBGridEh2->RowCount(), 2);
    EXPECT_TRUE(window->FilterRow2->isVisible());
    yytest::typeText(window->FilterRow2->EditOf(QStringLiteral("W_Name")), QStringLiteral("门"));
    ASSERT_EQ(window->DBGridEh2->RowCount(), 1);
    EXPECT_EQ(window->DBGridEh2->CellText(0, 1), QStringLiteral("门店"));
    window->N_ShowStock->trigger();
    EXPECT_FALSE(window->FilterRow2->isVisible()) << "the filter row goes with its grid";
}

// The list before a category or a search: export does nothing, print previews the empty grid.
TEST_F(GoodsWindow, AnEmptyListPrintsAnEmptyGridAndExportsNothing)
{
    ASSERT_EQ(window->Grid->RowCount(), 0);
    yytest::ModalScript modals; // a save dialog coming up would fail the script
    press(Qt::Key_F7);
    modals.on(QStringLiteral("PrintPreview"), [](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("药品信息"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    press(Qt::Key_F9);
    EXPECT_EQ(modals.pending(), 0);
}

TEST_F(GoodsWindow, DeletionRefusesGoodsWithBusinessAndForcedDeletionTakesThem)
{
    yytest::MsgBoxScript boxes;
    press(Qt::Key_F5); // an empty list: nothing, no box
    EXPECT_TRUE(boxes.texts().isEmpty());

    search(QString());
    selectCode(QStringLiteral("00002"));
    boxes.answer(QMessageBox::Ok);
    press(Qt::Key_F5);
    EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("P_ID='00002'")), 1);

    selectCode(QStringLiteral("00001"));
    boxes.answer(QMessageBox::No).answer(QMessageBox::Yes);
    press(Qt::Key_F5);
    EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("P_ID='00001'")), 1) << "No keeps the goods";
    press(Qt::Key_F5);
    EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("P_ID='00001'")), 0);
    EXPECT_EQ(count(QStringLiteral("Stock"), QStringLiteral("P_ID='00001'")), 0);
    EXPECT_EQ(count(QStringLiteral("StockChange"), QStringLiteral("P_ID='00001'")), 0);
    EXPECT_EQ(listed(), (QStringList{"00002", "00003"}));

    selectCode(QStringLiteral("00002"));
    boxes.answer(QMessageBox::No).answer(QMessageBox::Yes);
    window->N_ForceDelete->trigger();
    EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("P_ID='00002'")), 1);
    window->N_ForceDelete->trigger();
    EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("P_ID='00002'")), 0);
    EXPECT_EQ(count(QStringLiteral("StockChange"), QStringLiteral("P_ID='00002'")), 0);
    EXPECT_EQ(count(QStringLiteral("UseLog"), QStringLiteral("Content=:v0"), {QStringLiteral("强制删除药品：[00002]")}), 1);
    EXPECT_EQ(listed(), QStringList{"00003"});

    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("该药品已经发生过业务，不能删除！"),
                                          QStringLiteral("是否要删除该药品信息?"), QStringLiteral("是否要删除该药品信息?"),
                                          QStringLiteral("强制删除药品信息，可能会导致一些账务不准。是否要删除该药品信息？"),
                                          QStringLiteral("强制删除药品信息，可能会导致一些账务不准。是否要删除该药品信息？")}));
}

// A "0" at the command's position of U_Setup shows the permission-denied box, and nothing else
// happens (no editor, no question, no deletion, no file, no preview).
TEST_F(GoodsWindow, EachCommandChecksItsRight)
{
    search(QString());
    selectCode(QStringLiteral("00001"));
    struct Case {
        int position;
        std::function<void()> run;
        const char* what;
    };
    const Case cases[] = {
        {2, [&] { press(Qt::Key_F3); }, "add"},
        {3, [&] { press(Qt::Key_F4); }, "edit"},
        {3, [&] { QTest::mouseDClick(window->Grid->View()->viewport(), Qt::LeftButton, {},
                                     window->Grid->View()->visualRect(window->Grid->View()->model()->index(0, 1)).center()); },
         "double click"},
        {4, [&] { press(Qt::Key_F5); }, "delete"},
        {4, [&] { window->N_ForceDelete->trigger(); }, "forced delete"},
        {6, [&] { press(Qt::Key_F7); }, "export"},
        {6, [&] { press(Qt::Key_F9); }, "print"},
        {6, [&] { window->N_Print->trigger(); }, "print from the menu"},
    };
    CurrentUserName = QStringLiteral("张三");
    for (const Case& c : cases) {
        UserRights[1] = QString(11, QLatin1Char('1'));
        UserRights[1][c.position - 1] = QLatin1Char('0');
        yytest::ModalScript script;
        script.on(QStringLiteral("F_Popedom"), [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
        c.run();
        EXPECT_EQ(script.seen(), QStringList{QStringLiteral("F_Popedom")}) << c.what;
    }
    EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("true")), 3);
}

// The editor from the list: a new goods is listed and current afterwards; an edit is shown; a
// category added in the editor appears in the window's tree.
TEST_F(GoodsWindow, TheEditorAddsAndEditsFromTheList)
{
    IniFile(home() + QStringLiteral("/SysSetup.ini")).WriteBool(QStringLiteral("F_PartBasic"), QStringLiteral("CheckBox3"), false);
    chooseCategory(QStringLiteral("西药"));
    yytest::ModalScript script;
    script.on(QStringLiteral("F_PartBasic"), [](QWidget* w) {
        auto* f = static_cast<TF_PartBasic*>(w);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("添加药品信息"));
        EXPECT_EQ(f->Edit_P_ID->text(), QStringLiteral("00004"));
        f->Edit_P_Name->setFocus();
        yytest::typeText(f->Edit_P_Name, QStringLiteral("黄连"));
        QTest::mouseClick(f->Button_Category, Qt::LeftButton);
        // A category added in the editor's panel, then the goods' own category chosen.
        f->TreeView_Category->setCurrentIndex(f->CategoryModel()->index(0, 0));
        f->CategoryMenu->AddChild();
        const auto found = f->CategoryModel()->findItems(QStringLiteral("饮片"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        f->TreeView_Category->setCurrentIndex(found.first()->index());
        QTest::mouseClick(f->Button_PanelOk, Qt::LeftButton);
        QTest::keyClick(f, Qt::Key_F5);
    });
    press(Qt::Key_F3);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(listed(), (QStringList{"00001", "00002", "00003", "00004"})) << "the search runs again";
    EXPECT_EQ(window->CurrentCode(), QStringLiteral("00004"));
    EXPECT_EQ(window->TreeModel->findItems(QStringLiteral("新类型"), Qt::MatchExactly | Qt::MatchRecursive).size(), 1)
        << "the editor's tree comes back";

    selectCode(QStringLiteral("00003"));
    script.on(QStringLiteral("F_PartBasic"), [](QWidget* w) {
        auto* f = static_cast<TF_PartBasic*>(w);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("修改药品信息"));
        EXPECT_EQ(f->Edit_P_Name->text(), QStringLiteral("阿莫西林"));
        EXPECT_EQ(f->Edit_Category->text(), QStringLiteral("西药"));
        f->Edit_P_Name->setFocus();
        f->Edit_P_Name->selectAll();
        yytest::typeText(f->Edit_P_Name, QStringLiteral("阿莫西林胶囊"));
        QTest::keyClick(f, Qt::Key_F5);
    });
    press(Qt::Key_F4);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(window->CurrentCode(), QStringLiteral("00003"));
    EXPECT_EQ(window->Grid->CellText(listed().indexOf(QStringLiteral("00003")), 1), QStringLiteral("阿莫西林胶囊"));
}

// The window works on a copy of the main window's cached tree and gives its changes back when it
// closes.
TEST_F(GoodsWindow, TheCategoryTreeComesFromTheMainWindowAndGoesBack)
{
    QWidget main;
    main.setObjectName(QStringLiteral("Form1"));
    auto* cachedView = new QTreeView(&main);
    cachedView->setObjectName(QStringLiteral("RzTreeView1"));
    QStandardItemModel cached;
    cachedView->setModel(&cached);
    auto rows = open(CategoryTree::LoadSql(CategoryTree::GoodsCategoryTable));
    CategoryTree::LoadTreeLevel(CategoryTree::RootCode, static_cast<QStandardItem*>(nullptr), *rows, &cached);
    TTree_NodeDate onlyCached;
    onlyCached.ID = 99;
    onlyCached.Child_Num = QStringLiteral("00000099");
    onlyCached.NoteName = QStringLiteral("仅在缓存");
    cached.appendRow(CategoryTree::MakeNodeItem(onlyCached, &cached));

    TF_Part own;
    own.show();
    EXPECT_EQ(own.TreeModel->findItems(QStringLiteral("仅在缓存")).size(), 1) << "the cached tree, not the table";
    own.RzTreeView1->setCurrentIndex(own.TreeModel->index(0, 0));
    click(&own, "Button2"); // "增加": a sub-category of the first node
    EXPECT_EQ(count(QStringLiteral("Part_Class"), QStringLiteral("NoteName='新类型'")), 1);
    EXPECT_TRUE(cached.findItems(QStringLiteral("新类型"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    own.close();
    EXPECT_EQ(cached.findItems(QStringLiteral("新类型"), Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
}

// A query window with the category pick, as the reports and document queries have it.
class CategoryQuery : public TQueryWindow {
public:
    CategoryQuery() : TQueryWindow(QStringLiteral("F_CategoryQuery"), QStringLiteral("查询"))
    {
        AddPage(QStringLiteral("查询"), QStringLiteral("DBGridEh1"), QStringLiteral("查询"));
        QueryOptions o;
        o.categories = true;
        BuildQuery(o);
    }
    int Nodes(const QString& name)
    {
        auto* model = qobject_cast<QStandardItemModel*>(findChild<QTreeView*>(QStringLiteral("RzTreeView1"))->model());
        return model ? int(model->findItems(name, Qt::MatchExactly | Qt::MatchRecursive).size()) : -1;
    }

protected:
    void PreparePage(int, TMyADOQuery& q) override { q.SQL.Add(QStringLiteral("select 1 as x where false")); }
};

// Goods saved and categories changed elsewhere are announced: an open goods list reads its goods
// and its tree again, an open query window its category tree.
TEST_F(GoodsWindow, GoodsAndCategoriesChangedElsewhereShowInTheOpenWindows)
{
    search(QString());
    ASSERT_EQ(listed(), (QStringList{"00001", "00002", "00003"}));
    selectCode(QStringLiteral("00002"));
    CategoryQuery query;
    EXPECT_EQ(query.Nodes(QStringLiteral("西药")), 1);

    // A goods editor of its own (as a picker opens it): the list shows the new goods and stays on its row.
    TF_PartBasic editor;
    editor.setProperty("Tag", 1);
    editor.show();
    yytest::type(&editor, "Edit_P_ID", QStringLiteral("00009"));
    yytest::type(&editor, "Edit_P_Name", QStringLiteral("新药"));
    click(&editor, "Button_Category");
    const auto found = editor.CategoryModel()->findItems(QStringLiteral("西药"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    editor.TreeView_Category->setCurrentIndex(found.first()->index());
    click(&editor, "Button_PanelOk");
    click(&editor, "Button_Save");
    ASSERT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(listed(), (QStringList{"00001", "00002", "00003", "00009"}));
    EXPECT_EQ(window->CurrentCode(), QStringLiteral("00002"));

    // A category added in another goods list: this list's tree and the query window's tree have it.
    TF_Part other;
    other.show();
    other.RzTreeView1->setCurrentIndex(other.TreeModel->index(0, 0));
    click(&other, "Button2");
    EXPECT_EQ(window->TreeModel->findItems(QStringLiteral("新类型"), Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
    EXPECT_EQ(query.Nodes(QStringLiteral("新类型")), 1);
}

TEST(GoodsWindows, TheGoodsListAndTheEditorAreRegisteredByName)
{
    Nav::RegisterGoodsWindows();
    const auto& registry = Nav::WindowRegistry::Instance();
    ASSERT_NE(registry.Find(QStringLiteral("TF_Part")), nullptr);
    EXPECT_TRUE(registry.Find(QStringLiteral("TF_Part"))->docked);
    EXPECT_EQ(registry.FindDocked(QStringLiteral("F_Part")), registry.Find(QStringLiteral("TF_Part")));
    ASSERT_NE(registry.Find(QStringLiteral("TF_PartBasic")), nullptr);
    EXPECT_FALSE(registry.Find(QStringLiteral("TF_PartBasic"))->docked);
    Nav::WindowRegistry::Instance().Unregister(QStringLiteral("TF_Part"));
    Nav::WindowRegistry::Instance().Unregister(QStringLiteral("TF_PartBasic"));
}

} // namespace
