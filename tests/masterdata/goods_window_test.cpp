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
#include "tests/harness/PopupMenu.h"
#include "tests/harness/Typing.h"
#include "tests/masterdata/GoodsFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QFileDialog>
#include <QLabel>
#include <QStandardItemModel>
#include <QTemporaryDir>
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

    // The tree's node captioned `name` (null, and a failure, when there is none).
    QStandardItem* node(const QString& name) const
    {
        const auto found = window->TreeModel->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1) << name.toStdString();
        return found.size() == 1 ? found.first() : nullptr;
    }
    // The tree's menu asked for on the node (a right click on it), `entry` chosen.
    QList<yytest::MenuEntry> treeMenu(const QString& name, const QString& entry = {})
    {
        window->RzTreeView1->expandAll();
        const QRect r = window->RzTreeView1->visualRect(node(name)->index());
        return yytest::openContextMenu(window->RzTreeView1, r.center(), entry);
    }
    // The goods grid's menu asked for on its first row, `entry` chosen.
    QList<yytest::MenuEntry> gridMenu(const QString& entry = {})
    {
        return yytest::openContextMenu(window->Grid->View(), QPoint(5, 5), entry);
    }
    // The in-place editor of the tree, when a node is being renamed.
    QLineEdit* nodeEditor() const
    {
        for (QLineEdit* e : window->RzTreeView1->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }
    // Types a name over the node being edited and ends the edit with Enter.
    void typeNodeName(const QString& name)
    {
        QLineEdit* editor = nodeEditor();
        ASSERT_NE(editor, nullptr) << "no node is being edited";
        editor->selectAll();
        yytest::typeText(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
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

// The window's tool bar (captions and key hints), status line, criteria bar and both grids' menus:
// the goods menu ticks 禁用药品 for a disabled goods and 显示库存明细 while the detail shows.
TEST_F(GoodsWindow, ToolBarStatusLineAndMenusAreTheWindows)
{
    struct Tool {
        const char* name;
        const char* text;
        const char* hint;
    };
    const Tool tools[] = {
        {"ToolButton1", "隐藏类型", "快捷键是：F2"}, {"ToolButton2", "添加药品", "快捷键是：F3"},
        {"ToolButton3", "修改药品", "快捷键是：F4"}, {"ToolButton4", "删除药品", "快捷键是：F5"},
        {"ToolButton5", "批量调价", "快捷键是：F6"}, {"ToolButton6", "导出药品", "快捷键是：F7"},
        {"ToolButton7", "导入药品", "快捷键是：F8"}, {"ToolButton8", "打印", "快捷键是：F9"},
        {"ToolButton9", "退出", "快捷键是：Esc"},
    };
    for (const Tool& t : tools) {
        auto* b = child<QToolButton>(window.get(), t.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf8(t.text)) << t.name;
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(t.hint)) << t.name;
    }
    EXPECT_EQ(child<QLabel>(window.get(), "StatusBar1")->text(),
              QStringLiteral("  F2-隐藏类型 F3-添加 F4-修改 F5-删除 F6-批量调价 F7-导出 F8-导入 F9-打印 Esc-退出"));
    QStringList labels;
    for (QLabel* l : window->findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("请输入药品编码或名称：")));
    EXPECT_EQ(window->CheckBox1->text(), QStringLiteral("显示禁用药品"));
    EXPECT_EQ(QApplication::focusWidget(), child<QLineEdit>(window.get(), "SearchEdit")) << "the search field has the focus";

    // "查询" searches with the text typed, as Enter does.
    yytest::typeText(child<QLineEdit>(window.get(), "SearchEdit"), QStringLiteral("阿莫"));
    click(window.get(), "Button1");
    EXPECT_EQ(listed(), QStringList{"00003"});
    search(QString());

    const QStringList goodsMenu{"添加药品", "修改药品", "删除药品", "强制删除", "批量调价", "导出药品", "导入药品",
                                "打    印", "",        "禁用药品", "显示库存明细", "",        "设置显示列"};
    selectCode(QStringLiteral("00002"));
    auto entries = gridMenu();
    EXPECT_EQ(yytest::captions(entries), goodsMenu);
    EXPECT_TRUE(yytest::entry(entries, QStringLiteral("禁用药品")).checkable);
    EXPECT_FALSE(yytest::entry(entries, QStringLiteral("禁用药品")).checked);
    EXPECT_FALSE(yytest::entry(entries, QStringLiteral("显示库存明细")).checked);

    // Both toggles run from the menu.
    QTest::mouseClick(window->CheckBox1, Qt::LeftButton, {}, QPoint(5, 5));
    gridMenu(QStringLiteral("禁用药品"));
    EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("P_ID='00002' and P_StopUse<>0")), 1);
    ASSERT_EQ(window->CurrentCode(), QStringLiteral("00002"));
    gridMenu(QStringLiteral("显示库存明细"));
    EXPECT_FALSE(window->DBGridEh2->isHidden());
    entries = gridMenu();
    EXPECT_TRUE(yytest::entry(entries, QStringLiteral("禁用药品")).checked) << "the current goods is disabled";
    EXPECT_TRUE(yytest::entry(entries, QStringLiteral("显示库存明细")).checked) << "the detail is shown";
    selectCode(QStringLiteral("00001"));
    EXPECT_FALSE(yytest::entry(gridMenu(), QStringLiteral("禁用药品")).checked);

    // The stock detail: its columns and its own menu.
    QStringList titles;
    for (int c = 0; c < window->DBGridEh2->Model()->columnCount(); ++c)
        titles << window->DBGridEh2->Model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"药品编号", "所在仓库", "库存数量", "成本价", "库存总价"}));
    EXPECT_EQ(yytest::captions(yytest::openContextMenu(window->DBGridEh2, QPoint(5, 5))),
              QStringList{QStringLiteral("设置显示列")});
    gridMenu(QStringLiteral("显示库存明细"));
    EXPECT_TRUE(window->DBGridEh2->isHidden());
}

// The category panel and the tree's menu: a root and a child added and named in place, a
// rename, "所有类型" kept from editing, and the deletion's question and refusals.
TEST_F(GoodsWindow, TheCategoryPanelAndTheTreeMenuAddRenameAndDelete)
{
    EXPECT_EQ(yytest::captions(treeMenu(QStringLiteral("西药"))),
              (QStringList{"增加根类型", "增加子类型", "修改类型", "删除类型"}));
    for (const char* name : {"Button2", "Button3", "Button4"})
        ASSERT_NE(child<QAbstractButton>(window.get(), name), nullptr);
    EXPECT_EQ(child<QAbstractButton>(window.get(), "Button2")->text(), QStringLiteral("增加"));
    EXPECT_EQ(child<QAbstractButton>(window.get(), "Button3")->text(), QStringLiteral("修改"));
    EXPECT_EQ(child<QAbstractButton>(window.get(), "Button4")->text(), QStringLiteral("删除"));

    // 增加根类型: a new root, selected and being named.
    treeMenu(QStringLiteral("西药"), QStringLiteral("增加根类型"));
    typeNodeName(QStringLiteral("保健品"));
    EXPECT_EQ(count(QStringLiteral("Part_Class"), QStringLiteral("NoteName='保健品' and Father_Num='0'")), 1);
    ASSERT_NE(node(QStringLiteral("保健品")), nullptr);
    EXPECT_EQ(node(QStringLiteral("保健品"))->parent(), nullptr) << "a root of the tree";

    // 增加子类型 from the menu, 增加 from the panel: children of the node chosen.
    treeMenu(QStringLiteral("保健品"), QStringLiteral("增加子类型"));
    typeNodeName(QStringLiteral("维生素"));
    window->RzTreeView1->setCurrentIndex(node(QStringLiteral("西药"))->index());
    click(window.get(), "Button2");
    typeNodeName(QStringLiteral("抗生素"));
    const QString xiyao = QStringLiteral("(select Child_Num from Part_Class where NoteName='西药')");
    EXPECT_EQ(count(QStringLiteral("Part_Class"), QStringLiteral("NoteName='抗生素' and Father_Num=") + xiyao), 1);
    EXPECT_EQ(node(QStringLiteral("维生素"))->parent(), node(QStringLiteral("保健品")));

    // 修改类型 and 修改 rename in place; the first node cannot be edited.
    treeMenu(QStringLiteral("抗生素"), QStringLiteral("修改类型"));
    typeNodeName(QStringLiteral("抗菌药"));
    EXPECT_EQ(count(QStringLiteral("Part_Class"), QStringLiteral("NoteName='抗菌药'")), 1);
    EXPECT_EQ(count(QStringLiteral("Part_Class"), QStringLiteral("NoteName='抗生素'")), 0);
    window->RzTreeView1->setCurrentIndex(node(QStringLiteral("维生素"))->index());
    click(window.get(), "Button3");
    typeNodeName(QStringLiteral("维生素类"));
    EXPECT_EQ(count(QStringLiteral("Part_Class"), QStringLiteral("NoteName='维生素类'")), 1);
    const QString first = window->TreeModel->item(0)->text();
    treeMenu(first, QStringLiteral("修改类型"));
    EXPECT_EQ(nodeEditor(), nullptr) << "the first node is not edited";

    // 删除类型 / 删除: the question first (No keeps), then the refusals, then the deletion.
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::No);
    treeMenu(QStringLiteral("抗菌药"), QStringLiteral("删除类型"));
    EXPECT_EQ(count(QStringLiteral("Part_Class"), QStringLiteral("NoteName='抗菌药'")), 1);
    boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    treeMenu(QStringLiteral("中药"), QStringLiteral("删除类型")); // has 饮片 below it
    boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    window->RzTreeView1->setCurrentIndex(node(QStringLiteral("饮片"))->index());
    click(window.get(), "Button4"); // holds 当归
    boxes.answer(QMessageBox::Yes);
    treeMenu(QStringLiteral("抗菌药"), QStringLiteral("删除类型"));
    EXPECT_EQ(count(QStringLiteral("Part_Class"), QStringLiteral("NoteName='抗菌药'")), 0);
    EXPECT_TRUE(window->TreeModel->findItems(QStringLiteral("抗菌药"), Qt::MatchExactly | Qt::MatchRecursive).isEmpty());
    EXPECT_EQ(count(QStringLiteral("Part_Class"), QStringLiteral("NoteName in ('中药','饮片')")), 2);
    ASSERT_EQ(boxes.shown().size(), 6);
    const QStringList texts = boxes.texts();
    EXPECT_EQ(texts, (QStringList{"是否要删除该类型?", "是否要删除该类型?", "该类型下有子类型不能删除!", "是否要删除该类型?",
                                  "该类型下有商品，不能删除！", "是否要删除该类型?"}));
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统提示"));
    EXPECT_EQ(boxes.shown()[2].caption, QStringLiteral("信息提示"));
    EXPECT_EQ(boxes.shown()[4].caption, QStringLiteral("系统信息"));
}

// "所有类型" alone (no sub-category) is still not deleted: "该类型不能删除!".
TEST_F(GoodsWindow, TheFirstNodeIsNeverDeleted)
{
    window.reset();
    exec(QStringLiteral("update PartBasic set P_Specifications=null"));
    exec(QStringLiteral("delete from Part_Class where Child_Num<>'00000001'"));
    window = std::make_unique<TF_Part>();
    window->show();
    ASSERT_EQ(window->TreeModel->rowCount(), 1);
    ASSERT_EQ(window->TreeModel->item(0)->rowCount(), 0);
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    treeMenu(window->TreeModel->item(0)->text(), QStringLiteral("删除类型"));
    EXPECT_EQ(boxes.texts(), (QStringList{"是否要删除该类型?", "该类型不能删除!"}));
    EXPECT_EQ(count(QStringLiteral("Part_Class"), QStringLiteral("Child_Num='00000001'")), 1);
    EXPECT_EQ(window->TreeModel->rowCount(), 1);
}

// With no category at all, a child cannot be added: "请先添加根类型!".
TEST_F(GoodsWindow, WithAnEmptyTreeAChildAsksForARootFirst)
{
    window.reset();
    exec(QStringLiteral("delete from Part_Class"));
    window = std::make_unique<TF_Part>();
    window->show();
    ASSERT_EQ(window->TreeModel->rowCount(), 0);
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    click(window.get(), "Button2");
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().text, QStringLiteral("请先添加根类型!"));
    EXPECT_EQ(boxes.shown().first().caption, QStringLiteral("信息提示"));
    EXPECT_EQ(count(QStringLiteral("Part_Class"), QStringLiteral("true")), 0);
}

// Export with rows: the save dialog, the file and "导出完成！"; Esc closes the window.
TEST_F(GoodsWindow, ExportWritesTheListedGoodsAndEscClosesTheWindow)
{
    search(QString());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("药品"));
    yytest::ModalScript modals;
    modals.on(QStringLiteral("SaveDialog1"), [&](QWidget* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(file);
        static_cast<QDialog*>(dialog)->accept();
    });
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    press(Qt::Key_F7);
    EXPECT_EQ(modals.pending(), 0);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().text, QStringLiteral("导出完成！"));
    EXPECT_EQ(boxes.shown().first().caption, QStringLiteral("系统信息"));
    EXPECT_FALSE(QDir(dir.path()).entryList({QStringLiteral("药品.xls*")}, QDir::Files).isEmpty());

    ASSERT_TRUE(window->isVisible());
    press(Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

// F6 and F8 (and their menu entries) open the bulk price and import dialogs behind rights 5 and
// 6; on an empty list edit, bulk prices and the forced delete do nothing.
TEST_F(GoodsWindow, BulkPricesAndImportOpenTheirDialogsBehindTheirRights)
{
    Nav::RegisterGoodsAdminWindows();
    window = std::make_unique<TF_Part>();
    window->show();
    QApplication::setActiveWindow(window.get());
    {
        yytest::ModalScript modals; // nothing may come up
        yytest::MsgBoxScript boxes;
        press(Qt::Key_F4);
        press(Qt::Key_F6);
        window->N_ForceDelete->trigger();
        EXPECT_TRUE(boxes.texts().isEmpty());
    }
    search(QString());
    {
        yytest::ModalScript modals;
        modals.on(QStringLiteral("F_SetPrice"), [](QDialog* d) { d->reject(); })
            .on(QStringLiteral("F_M_Input_new"), [](QDialog* d) { d->reject(); })
            .on(QStringLiteral("F_SetPrice"), [](QDialog* d) { d->reject(); })
            .on(QStringLiteral("F_M_Input_new"), [](QDialog* d) { d->reject(); });
        press(Qt::Key_F6);
        press(Qt::Key_F8);
        gridMenu(QStringLiteral("批量调价"));
        gridMenu(QStringLiteral("导入药品"));
        EXPECT_EQ(modals.pending(), 0);
    }
    CurrentUserName = QStringLiteral("张三");
    struct Case {
        int position;
        Qt::Key key;
    };
    for (const Case& c : {Case{5, Qt::Key_F6}, Case{6, Qt::Key_F8}}) {
        UserRights[1] = QString(11, QLatin1Char('1'));
        UserRights[1][c.position - 1] = QLatin1Char('0');
        yytest::ModalScript script;
        script.on(QStringLiteral("F_Popedom"), [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
        press(c.key);
        EXPECT_EQ(script.seen(), QStringList{QStringLiteral("F_Popedom")}) << c.position;
    }
    window.reset();
    Nav::WindowRegistry::Instance().Unregister(QStringLiteral("TF_SetPrice"));
    Nav::WindowRegistry::Instance().Unregister(QStringLiteral("TF_M_Input_new"));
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

// A forced deletion the server fails (here: out of memory, raised by a trigger) is told under
// "删除失败" in the program's words; every row stays, the list too.
TEST_F(GoodsWindow, AFailedForcedDeletionIsToldAndTheListKeepsItsRows)
{
    exec(QStringLiteral("create function refuse() returns trigger language plpgsql as "
                        "$$ begin raise exception 'refused' using errcode = '53200'; end $$"));
    exec(QStringLiteral("create trigger refuse before delete on StockChange for each row execute function refuse()"));
    search(QString());
    selectCode(QStringLiteral("00002"));
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    gridMenu(QStringLiteral("强制删除"));
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统提示"));
    EXPECT_EQ(boxes.shown()[1].caption, QStringLiteral("删除失败"));
    EXPECT_EQ(boxes.shown()[1].icon, QMessageBox::Critical);
    EXPECT_FALSE(boxes.shown()[1].text.contains(QStringLiteral("refused"))) << boxes.shown()[1].text.toStdString();
    EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("P_ID='00002'")), 1);
    EXPECT_EQ(count(QStringLiteral("Stock"), QStringLiteral("P_ID='00002'")), 1);
    EXPECT_EQ(count(QStringLiteral("UseLog"), QStringLiteral("Content like '强制删除药品%'")), 0);
    EXPECT_EQ(listed(), (QStringList{"00001", "00002", "00003"}));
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
