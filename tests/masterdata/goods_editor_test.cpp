// The goods editor and its list editor, driven like a user.

#include "core/dm/CategoryTreeNodes.h"
#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "appkit/dialogs/LotDialogs.h"
#include "masterdata/goods/CategoryEditing.h"
#include "masterdata/goods/TF_PartBasic.h"
#include "masterdata/goods/TF_Unit.h"
#include "masterdata/staff/StaffEditors.h"
#include "platform/IniFile.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/masterdata/GoodsFixture.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/Typing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>

namespace goodstest {

using namespace Goods;

using yytest::child;
using yytest::click;
using yytest::type;

// Picks the entry by its visible text, so a test does not depend on the order in which the box was
// filled. A missing text gives findText -1, and the ASSERT then leaves only this helper: the
// failure is recorded while the calling test runs on.
void choose(QWidget* parent, const char* name, const QString& text)
{
    auto* c = child<QComboBox>(parent, name);
    const int i = c->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    c->setCurrentIndex(i);
}

// Every test of the editor starts from the rows added here: two warehouses, two units and one
// category below 00000001. The helpers drive the widgets by object name, so renaming a widget in
// the editor breaks them at run time, not at compile time.
class GoodsEditor : public yytest::GoodsTest {
protected:
    void SetUp() override
    {
        GoodsTest::SetUp();
        exec(QStringLiteral("insert into WareBasic(id,W_Name) values('1','总仓'),('2','门店')"));
        exec(QStringLiteral("insert into P_Unit values('盒'),('片')"));
        // 感冒药 is the child 00000002 of 00000001. A goods saved in it must carry the child code in
        // P_Specifications, which the first test checks.
        exec(QStringLiteral("insert into Part_Class(Father_Num,Child_Num,NoteName,Folder,FileType) "
                            "values('00000001','00000002','感冒药',0,0)"));
        // Turns on the proposed code. With 0 NextGoodsCode gives an empty string, and the tests
        // that count on 00018 or 00001 in a new editor would find no code.
        AutoGoodsCode = 1;
    }

    // Chooses the category through the panel: the button, the node, "确定".
    static void chooseCategory(TF_PartBasic& f, const QString& name)
    {
        click(&f, "Button_Category");
        auto* tree = child<QTreeView>(&f, "TreeView_Category");
        // isVisible is true only when the parents are shown too, so the caller must have called
        // show() on the editor first.
        ASSERT_TRUE(child<QWidget>(&f, "Panel_Category")->isVisible());
        // The recursive flag is needed because the category sits below another node, and a plain
        // search looks at the top level only. The name has to be unique in the tree, as exactly
        // one match is accepted.
        const auto found = f.CategoryModel()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(found.size(), 1);
        tree->setCurrentIndex(found.first()->index());
        click(&f, "Button_PanelOk");
    }
    // Types the name into the node being edited in place and presses Enter.
    static void nameInPlace(QTreeView* tree, const QString& name)
    {
        // The view creates this line edit only while a node is being edited, so AddChild or Rename
        // has to come first; otherwise the search gives null and the helper stops here.
        auto* editor = tree->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        // The present name is selected so that the typed one replaces it instead of being joined
        // to it.
        editor->selectAll();
        yytest::typeText(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt's standard item delegates queue the commit that Enter asks for, so the new name
        // reaches the model, and from there the table, only when the events are processed.
        QApplication::processEvents();
    }
    // The basic fields of a new goods.
    static void fillNew(TF_PartBasic& f, const QString& name)
    {
        type(&f, "Edit_P_Name", name);
        // Enter leaves the name as a user would; the first test then expects the general name to
        // hold the same text and the short name to be filled.
        QTest::keyClick(child<QLineEdit>(&f, "Edit_P_Name"), Qt::Key_Return);
        chooseCategory(f, QStringLiteral("感冒药"));
        // setCurrentText serves both kinds of box: an editable one takes the text as it is, any
        // other selects the matching row.
        child<QComboBox>(&f, "ComboBox_P_Unit")->setCurrentText(QStringLiteral("盒"));
    }
};

TEST_F(GoodsEditor, ANewGoodsWithOpeningStockAndContinuedAdding)
{
    // The largest code in the table decides the proposal: 17 + 1 = 18, padded to five digits as
    // 00018.
    exec(QStringLiteral("insert into PartBasic(P_ID,P_Name) values('00017','旧药')"));
    TF_PartBasic f;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("添加药品信息"));
    EXPECT_EQ(child<QLineEdit>(&f, "Edit_P_ID")->text(), QStringLiteral("00018"));
    EXPECT_TRUE(child<QCheckBox>(&f, "CheckBox3")->isChecked()) << "continued adding is the default";
    EXPECT_EQ(child<QLineEdit>(&f, "Edit_Unit_Connec")->text(), QStringLiteral("1")) << "单位关系 starts at 1";

    fillNew(f, QStringLiteral("感冒灵"));
    EXPECT_EQ(child<QLineEdit>(&f, "Edit_TY_Name")->text(), QStringLiteral("感冒灵"));
    EXPECT_FALSE(child<QLineEdit>(&f, "Edit_P_NameShort")->text().isEmpty());
    // Only the retail price is typed. The 12.5 expected in the member price, on the form and later
    // in the saved record, has to be carried over by the editor.
    type(&f, "Edit_P_RetailPrice", QStringLiteral("12.5"));
    EXPECT_EQ(child<QLineEdit>(&f, "Edit_P_Member_Price")->text(), QStringLiteral("12.5"));
    // The unit gives the number its meaning: 6 with 按月 is six months, stored as 6 × 30 = 180 days
    // with the text 6月.
    choose(&f, "ComboBox_ShelfUnit", QStringLiteral("按月"));
    EXPECT_EQ(child<QLabel>(&f, "Label_ShelfUnit")->text(), QStringLiteral("月"));
    type(&f, "Edit_ShelfNumber", QStringLiteral("6"));
    // A quantity above zero for a batch goods is what brings up the lot dialog on saving and leads
    // to the Stock and StockChange rows checked below.
    type(&f, "Edit_OpeningQty", QStringLiteral("5"));
    type(&f, "Edit_Cost", QStringLiteral("2.5"));

    // Batch goods: the production date, batch and expiry dialog asks for the lot.
    QString batch;
    // The handler has to be in place before F5 is sent, because the dialog is modal and has to be
    // answered while the save is still waiting for it.
    yytest::ModalScript script;
    script.on(QStringLiteral("Fph"), [&](QWidget* d) {
        EXPECT_EQ(child<QLabel>(d, "Label7")->text(), QStringLiteral("6月"));
        // The proposed batch is copied out here, since the dialog is closed by the next key and
        // the text is compared only after the save.
        batch = child<QLineEdit>(d, "Edit1")->text();
        QTest::keyClick(d, Qt::Key_F5);
    });
    QTest::keyClick(&f, Qt::Key_F5);
    // Shows that the dialog did open. If it had been skipped, the expectations inside the handler
    // would not have run and nothing else would say so.
    EXPECT_EQ(script.pending(), 0);
    // The proposed batch is today's year and month, so a run in December 2026 expects 202612.
    EXPECT_EQ(batch, QDate::currentDate().toString(QStringLiteral("yyyyMM")));

    auto g = LoadGoods(QStringLiteral("00018"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->P_Specifications, QStringLiteral("00000002"));
    EXPECT_EQ(g->P_Useful_Life, 180);
    EXPECT_EQ(g->P_Useful_Life_bz, QStringLiteral("6月"));
    EXPECT_EQ(g->P_Member_Price, Currency::FromString(QStringLiteral("12.5")));
    // Joining the columns checks the whole row in one comparison, and a null in one of them makes
    // the joined value null and fails it. No warehouse was chosen above, so 总仓 is the editor's own
    // preselection. Both numbers come back with four decimals.
    EXPECT_EQ(scalar(QStringLiteral("select W_Name || '/' || Part_SL || '/' || Part_CB from Stock")).toString(),
              QStringLiteral("总仓/5.0000/2.5000"));
    EXPECT_EQ(scalar(QStringLiteral("select ph from StockChange")).toString(), batch);

    // The editor stays open for the next goods: three years in the unit kept, the rest cleared.
    EXPECT_TRUE(f.isVisible());
    // LastCode still names the goods just saved, while the code box has already moved on to the
    // next proposal, 18 + 1 = 00019.
    EXPECT_EQ(f.LastCode(), QStringLiteral("00018"));
    EXPECT_EQ(child<QLineEdit>(&f, "Edit_P_ID")->text(), QStringLiteral("00019"));
    EXPECT_EQ(child<QComboBox>(&f, "ComboBox_ShelfUnit")->currentText(), QStringLiteral("按月"));
    // The 6 typed before is not kept: the number returns to three years expressed in the unit that
    // stayed, 3 × 12 = 36 months.
    EXPECT_EQ(child<QLineEdit>(&f, "Edit_ShelfNumber")->text(), QStringLiteral("36"));
    EXPECT_EQ(child<QLineEdit>(&f, "Edit_P_Name")->text(), QString());
    EXPECT_EQ(child<QLineEdit>(&f, "Edit_OpeningQty")->text(), QStringLiteral("0.000"));
    EXPECT_EQ(child<QLineEdit>(&f, "Edit_Unit_Connec")->text(), QStringLiteral("1")) << "as a new editor starts it";
    EXPECT_EQ(child<QLineEdit>(&f, "Edit_Category")->text(), QStringLiteral("感冒药")) << "the category is kept";
    // Three years in days are read whole in the number box.
    choose(&f, "ComboBox_ShelfUnit", QStringLiteral("按天"));
    // Three years of 365 days are 1095, the longest of the shelf life numbers used here.
    type(&f, "Edit_ShelfNumber", QStringLiteral("1095"));
    auto* number = child<QLineEdit>(&f, "Edit_ShelfNumber");
    // Measures the text in the box's own font against the box's width less 8 pixels. A wider text
    // would scroll inside the box and show only in part.
    EXPECT_GE(number->width() - 8, number->fontMetrics().horizontalAdvance(number->text()));
}

TEST_F(GoodsEditor, ChecksStopOnTheirFieldAndWriteNothing)
{
    // This row owns the barcode 690 that the third save runs into. It is also the only row that
    // may be in the table at the end.
    exec(QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Tm) values('00001','旧药','690')"));
    TF_PartBasic f;
    f.show();
    yytest::MsgBoxScript boxes;
    // The answers are used up in the order in which the boxes appear: code missing, category
    // missing, the barcode question, shelf life 0. Changing the order of the saves below means
    // changing this line too.
    boxes.answer(QMessageBox::Ok).answer(QMessageBox::Ok).answer(QMessageBox::No).answer(QMessageBox::Ok);
    // The editor starts with a proposed code, so it has to be emptied to reach the check for a
    // blank one.
    type(&f, "Edit_P_ID", QString());
    click(&f, "Button_Save");
    // focusWidget of the window names the child that holds the focus inside it even when the
    // window itself is not the active one, so the check does not depend on the desktop.
    EXPECT_EQ(f.focusWidget(), child<QWidget>(&f, "Edit_P_ID"));
    type(&f, "Edit_P_ID", QStringLiteral("00002"));
    type(&f, "Edit_P_Name", QStringLiteral("新药"));
    click(&f, "Button_Save"); // no category
    chooseCategory(f, QStringLiteral("感冒药"));
    type(&f, "Edit_P_Tm", QStringLiteral("690"));
    click(&f, "Button_Save"); // the barcode of 00001: No
    EXPECT_EQ(f.focusWidget(), child<QWidget>(&f, "Edit_P_Tm"));
    // The barcode is taken out again so that the last save meets no other problem than the shelf
    // life.
    type(&f, "Edit_P_Tm", QString());
    type(&f, "Edit_ShelfNumber", QStringLiteral("0"));
    click(&f, "Button_Save");
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("药品编码不能为空，请重新输入！"),
                                          QStringLiteral("药品类别不能为空，请重新输入！"),
                                          QStringLiteral("条码重复，是否继续保存?"), QStringLiteral("保质期不能为0！")}));
    // Only the seeded row is there, so none of the four refused saves has inserted anything.
    EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("true")), 1);
}

TEST_F(GoodsEditor, EditModeLoadsTheRowAndUpdatesIt)
{
    GoodsRecord g;
    g.P_ID = QStringLiteral("00005");
    g.P_Name = QStringLiteral("板蓝根");
    g.P_Specifications = QStringLiteral("00000002");
    g.P_Costing = QStringLiteral("加权平均法");
    // 400 days is set directly, because SetShelfLife would store 365 for one year. The form shows
    // whole years, 400 / 365 = 1, and saving turns that 1 back into 1 × 365 = 365 days, which is
    // checked at the end.
    g.P_Useful_Life = 400;
    g.P_Useful_Life_zt = ShelfYears;
    g.P_Useful_Life_bz = QStringLiteral("1年");
    g.tc = CommissionOfProfit;
    g.Tc_Money = Currency::FromInt(5);
    // Saved as a new goods with no opening lot and without passing the commission on to the
    // category, so Stock stays empty until the end of the test.
    ASSERT_EQ(SaveGoods(g, true, std::nullopt, false), SaveOutcome::Saved);
    // The movement is what locks the costing method in the editor; without it the expectation on
    // ComboBox_P_Costing would fail.
    addMovement(QStringLiteral("00005"), 2);

    TF_PartBasic f;
    // The record holds only the category's code, so its name is passed beside it; it turns up in
    // the text of CheckBox_CategoryTc.
    f.PrepareEdit(*LoadGoods(QStringLiteral("00005")), QStringLiteral("感冒药"));
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("修改药品信息"));
    EXPECT_TRUE(child<QLineEdit>(&f, "Edit_P_ID")->isReadOnly());
    // Opening stock belongs to adding a goods, so the group is hidden here and the save leaves
    // Stock empty.
    EXPECT_FALSE(child<QWidget>(&f, "GroupBox_Stock")->isVisible());
    EXPECT_FALSE(child<QWidget>(&f, "CheckBox3")->isVisible());
    EXPECT_FALSE(child<QWidget>(&f, "ComboBox_P_Costing")->isEnabled()) << "the goods has movements";
    EXPECT_EQ(child<QLineEdit>(&f, "Edit_ShelfNumber")->text(), QStringLiteral("1"));
    EXPECT_EQ(child<QLineEdit>(&f, "Edit_Tc3")->text(), QStringLiteral("5.00"));
    EXPECT_EQ(child<QCheckBox>(&f, "CheckBox_CategoryTc")->text(), QStringLiteral("\"感冒药\"类药品都按该提成模式"));

    type(&f, "Edit_P_Address", QStringLiteral("某药厂"));
    click(&f, "Button_Save");
    // When editing, one save closes the window as accepted, unlike adding, where it can stay open
    // for the next goods.
    EXPECT_EQ(f.result(), QDialog::Accepted);
    auto after = LoadGoods(QStringLiteral("00005"));
    EXPECT_EQ(after->P_Address, QStringLiteral("某药厂"));
    EXPECT_EQ(after->P_Useful_Life, 365) << "saved back as the one year shown";
    // The costing box was disabled, yet its value still has to be written back unchanged.
    EXPECT_EQ(after->P_Costing, QStringLiteral("加权平均法"));
    EXPECT_EQ(count(QStringLiteral("Stock"), QStringLiteral("true")), 0);
}

TEST_F(GoodsEditor, FromThePickerOneSaveClosesAndNoLotForGoodsWithoutStock)
{
    TF_PartBasic f;
    // The tag has to be set before the editor is shown. With 1 the box for continued adding is
    // hidden, and the save closes the window although that option is on by default.
    f.setProperty("Tag", 1);
    f.show();
    EXPECT_FALSE(child<QWidget>(&f, "CheckBox3")->isVisible());
    fillNew(f, QStringLiteral("针灸服务"));
    // Goods without stock are stored with Kc_SP=1. The choice disables the opening stock group,
    // and no lot dialog is scripted because none may appear.
    child<QAbstractButton>(&f, "RadioButton_NoStock")->click();
    EXPECT_FALSE(child<QWidget>(&f, "GroupBox_Stock")->isEnabled());
    type(&f, "Edit_OpeningQty", QStringLiteral("5"));
    click(&f, "Button_Save"); // no lot dialog: nothing is stocked
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("Kc_SP=1")), 1);
    EXPECT_EQ(count(QStringLiteral("StockChange"), QStringLiteral("true")), 0);
}

TEST_F(GoodsEditor, OptionsAreKeptInTheSettingsFile)
{
    {
        // The inner scope destroys the first editor before the file is read, so settings written
        // as late as its closing would count as well.
        TF_PartBasic f;
        f.show();
        EXPECT_FALSE(child<QCheckBox>(&f, "CheckBox4")->isChecked());
        // Clicks near the left edge, because a check box reacts only on its mark and text. The
        // centre of a wide box may lie beyond the text, and the click would do nothing.
        QTest::mouseClick(child<QCheckBox>(&f, "CheckBox3"), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(child<QCheckBox>(&f, "CheckBox4"), Qt::LeftButton, {}, QPoint(5, 5));
    }
    IniFile ini(home() + QStringLiteral("/SysSetup.ini"));
    // The default given to each read is the opposite of the value expected, so a key missing from
    // the file fails the test instead of passing by chance.
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("F_PartBasic"), QStringLiteral("CheckBox3"), true));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("F_PartBasic"), QStringLiteral("CheckBox4"), false));
    // This editor is never shown, so the options have to be read by the time it is constructed.
    TF_PartBasic again;
    EXPECT_FALSE(again.CheckBox3->isChecked());
    EXPECT_TRUE(again.CheckBox4->isChecked());
}

// The label run of "保存后打印条码": the count asked once, Cancel prints nothing.
TEST_F(GoodsEditor, TheBarcodeLabelsOfASavedGoodsGoToThePrintDispatchWithTheCount)
{
    // Takes the place of the print dispatch and records the label runs. The other kinds of
    // printing answer NotAvailable, as this test has no use for them.
    struct Prints : PrintDispatch {
        QList<LabelRun> runs;
        PrintResult PrintDocument(const QString&, const QString&, PrintMode, QWidget*) override { return PrintResult::NotAvailable; }
        PrintResult PrintSheet(const SheetPrint&, QWidget*) override { return PrintResult::NotAvailable; }
        PrintResult PrintLabels(const LabelRun& run, QWidget*) override
        {
            // Stores a copy, as the runs are looked at after the editor has finished with its own.
            runs << run;
            return PrintResult::Printed;
        }
        PrintResult OpenReportDesigner(const QString&, QWidget*) override { return PrintResult::NotAvailable; }
    } prints;
    PrintDispatch* previous = SetPrintDispatch(&prints);
    // The destructor puts the old dispatch back even when an ASSERT leaves the test early;
    // otherwise the global pointer would lead to a dead local. The order of declaration matters:
    // the editor goes first, then this guard, then prints.
    struct Restore {
        PrintDispatch* p;
        ~Restore() { SetPrintDispatch(p); }
    } restore{previous};

    TF_PartBasic f;
    f.show();
    QTest::mouseClick(child<QCheckBox>(&f, "CheckBox4"), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(f.CheckBox4->isChecked());
    fillNew(f, QStringLiteral("感冒灵"));
    yytest::ModalScript script;
    // The first prompt proposes 3 labels. The count is changed to 7, so the recorded run shows
    // that the typed value is used and not the proposal.
    script.on(QStringLiteral("F_TM_Yn"), [](QWidget* d) {
        EXPECT_EQ(child<QLineEdit>(d, "Edit1")->text(), QStringLiteral("3"));
        type(d, "Edit1", QStringLiteral("7"));
        QTest::keyClick(d, Qt::Key_F5);
    });
    // The second handler for the same dialog name answers the second save, so the two must stay in
    // this order.
    script.on(QStringLiteral("F_TM_Yn"), [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
    QTest::keyClick(&f, Qt::Key_F5); // saved: the editor stays open for the next goods
    ASSERT_EQ(prints.runs.size(), 1);
    EXPECT_EQ(prints.runs[0].mode, PrintMode::Preview);
    ASSERT_EQ(prints.runs[0].lines.size(), 1);
    // No goods existed before this save, so the proposed code was 00001.
    EXPECT_EQ(prints.runs[0].lines[0].goodsId, QStringLiteral("00001"));
    EXPECT_EQ(prints.runs[0].lines[0].count, 7);

    // The first save cleared the name, so the fields are filled again for the next goods, which
    // gets the code 00002.
    fillNew(f, QStringLiteral("板蓝根"));
    QTest::keyClick(&f, Qt::Key_F5); // the prompt cancelled
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(prints.runs.size(), 1);
    EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("P_ID='00002'")), 1) << "the goods is saved all the same";
}

// "..." beside the warehouses opens the warehouse dialog by name once it is registered, behind the
// warehouse right; the warehouse saved there is added to the list and chosen.
TEST_F(GoodsEditor, TheWarehouseButtonOpensTheRegisteredDialog)
{
    {
        // The button's state is settled when the editor is built, so this check needs an editor
        // made before the class is registered, and the rest of the test needs one made after.
        TF_PartBasic f;
        EXPECT_FALSE(f.Button_Warehouse->isEnabled()) << "no warehouse dialog registered";
    }
    Nav::RegisterWindowClass<TF_Set_Ware_Add>(QStringLiteral("TF_Set_Ware_Add"), false);
    // The registry is shared by the whole process. An entry left behind would enable the button in
    // a later editor and break the check above when the test is repeated.
    struct Unregister {
        ~Unregister() { Nav::WindowRegistry::Instance().Unregister(QStringLiteral("TF_Set_Ware_Add")); }
    } unregister;

    TF_PartBasic f;
    f.show();
    ASSERT_TRUE(f.Button_Warehouse->isEnabled());
    yytest::ModalScript script;
    script.on(QStringLiteral("F_Set_Ware_Add"), [](QWidget* d) {
        // The blanks around the name are typed on purpose: the row and the box must both show 西区仓
        // without them.
        type(d, "AdvEdit1", QStringLiteral(" 西区仓 "));
        click(d, "Button1");
    });
    script.on(QStringLiteral("F_Set_Ware_Add"), [](QWidget* d) { click(d, "Button2"); });
    click(&f, "Button_Warehouse");
    EXPECT_EQ(count(QStringLiteral("WareBasic"), QStringLiteral("W_Name='西区仓'")), 1);
    EXPECT_EQ(f.ComboBox_Warehouse->currentText(), QStringLiteral("西区仓"));
    click(&f, "Button_Warehouse"); // cancelled
    EXPECT_EQ(f.ComboBox_Warehouse->currentText(), QStringLiteral("西区仓"));
    // Two seeded warehouses and the new one make 3, so the cancelled dialog neither added an entry
    // nor doubled one.
    EXPECT_EQ(f.ComboBox_Warehouse->count(), 3);

    // The only 0 is at the ninth place of the string, and with it the button is refused. No
    // handler for the warehouse dialog is left by now; only the refusal box is scripted.
    UserRights[1] = QStringLiteral("11111111011");
    CurrentUserName = QStringLiteral("张三");
    script.on(QStringLiteral("F_Popedom"), [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
    click(&f, "Button_Warehouse"); // refused: the dialog does not open
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(GoodsEditor, CategoriesAddedInThePanelGetTheirRows)
{
    TF_PartBasic f;
    f.show();
    click(&f, "Button_Category");
    auto* tree = child<QTreeView>(&f, "TreeView_Category");
    // The first top-level node is the category 00000001, so the child added below it must be
    // stored with that Father_Num.
    tree->setCurrentIndex(f.CategoryModel()->index(0, 0));
    f.CategoryMenu->AddChild();
    // The new node is being renamed in place: type the name and press Enter.
    ASSERT_NO_FATAL_FAILURE(nameInPlace(tree, QStringLiteral("中成药")));
    EXPECT_EQ(count(QStringLiteral("Part_Class"), QStringLiteral("NoteName='中成药' and Father_Num='00000001'")), 1);
    // This Enter goes to the tree and not to the line edit: the renaming is over, and the key now
    // takes the current node and closes the panel.
    QTest::keyClick(tree, Qt::Key_Return); // takes the node
    EXPECT_EQ(child<QLineEdit>(&f, "Edit_Category")->text(), QStringLiteral("中成药"));
    EXPECT_FALSE(child<QWidget>(&f, "Panel_Category")->isVisible());

    // Deleting the first node from the panel: refused while it has sub-categories.
    yytest::MsgBoxScript boxes;
    // Yes answers the question whether to delete, Ok closes the refusal that follows.
    boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    tree->setCurrentIndex(f.CategoryModel()->index(0, 0));
    f.CategoryMenu->Delete();
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("该类型下有子类型不能删除!"));
}

// Renaming and deleting list values while a goods is open: the lists change, the goods keeps
// what it shows and its save stores that, and no goods row is touched.
TEST_F(GoodsEditor, TheListEditorChangesTheListsButNotTheOpenGoods)
{
    exec(QStringLiteral("insert into P_Brand values('片剂'),('胶囊')"));
    // A second goods with the same unit, never opened here, shows at the end that renaming a list
    // value does not reach into the goods rows.
    exec(QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit) values('00009','另一药','盒')"));
    GoodsRecord g;
    g.P_ID = QStringLiteral("00001");
    g.P_Name = QStringLiteral("药");
    g.P_Specifications = QStringLiteral("00000002");
    g.P_Unit = QStringLiteral("盒");
    g.P_Brand = QStringLiteral("片剂");
    ASSERT_EQ(SaveGoods(g, true, std::nullopt, false), SaveOutcome::Saved);
    TF_PartBasic f;
    f.PrepareEdit(*LoadGoods(QStringLiteral("00001")), QStringLiteral("感冒药"));
    f.show();
    ASSERT_EQ(f.ComboBox_P_Unit->currentText(), QStringLiteral("盒"));
    ASSERT_EQ(f.ComboBox_P_Brand->currentText(), QStringLiteral("片剂"));

    yytest::MsgBoxScript boxes;
    // Only the deletion asks a question. The renaming must not, as the list of texts below holds
    // that one alone.
    boxes.answer(QMessageBox::Yes);
    yytest::ModalScript script;
    // Selects the grid row by its text. An ASSERT in here leaves only this lambda, so the handler
    // goes on after a missing value with the failure recorded.
    auto pick = [](QWidget* d, const char* grid, const QString& value) {
        auto* g = child<QTableWidget>(d, grid);
        const auto found = g->findItems(value, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << value.toStdString();
        g->setCurrentItem(found.first());
    };
    script.on(QStringLiteral("F_Unit"), [&](QWidget* d) {
        // 盒 becomes 箱 ("修改", type, Enter).
        pick(d, "DBGrid1", QStringLiteral("盒"));
        click(d, "Button2");
        // The new text is stored by the Enter that follows, not by typing it.
        type(d, "Edit1", QStringLiteral("箱"));
        QTest::keyClick(child<QLineEdit>(d, "Edit1"), Qt::Key_Return);
        // The dosage form of the goods is deleted ("删除", Yes).
        child<QTabWidget>(d, "PageControl1")->setCurrentIndex(2);
        // DBGrid3 belongs to the third tab, index 2, which has to be brought to the front before
        // its row is picked.
        pick(d, "DBGrid3", QStringLiteral("片剂"));
        click(d, "Button3");
        click(d, "Button4");
    });
    click(&f, "Button_Unit");
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("是否要删除该剂型信息?")});
    EXPECT_EQ(count(QStringLiteral("P_Unit"), QStringLiteral("P_Unit='箱'")), 1);
    EXPECT_EQ(count(QStringLiteral("P_Unit"), QStringLiteral("P_Unit='盒'")), 0);
    EXPECT_EQ(count(QStringLiteral("P_Brand"), QStringLiteral("P_Brand='片剂'")), 0);
    EXPECT_GE(f.ComboBox_P_Unit->findText(QStringLiteral("箱")), 0);
    // The auxiliary unit box offers the same unit list, so the old unit must be gone there too;
    // findText gives -1 for a missing text.
    EXPECT_LT(f.ComboBox_P_A_Unit->findText(QStringLiteral("盒")), 0);
    EXPECT_LT(f.ComboBox_P_Brand->findText(QStringLiteral("片剂")), 0);
    EXPECT_EQ(f.ComboBox_P_Unit->currentText(), QStringLiteral("盒")) << "the open goods keeps its unit";
    EXPECT_EQ(f.ComboBox_P_Brand->currentText(), QStringLiteral("片剂"));

    click(&f, "Button_Save");
    EXPECT_EQ(f.result(), QDialog::Accepted);
    const auto after = LoadGoods(QStringLiteral("00001"));
    EXPECT_EQ(after->P_Unit, QStringLiteral("盒"));
    EXPECT_EQ(after->P_Brand, QStringLiteral("片剂"));
    EXPECT_EQ(scalar(QStringLiteral("select P_Unit from PartBasic where P_ID='00009'")).toString(), QStringLiteral("盒"));
}

// A goods saved without 拆零单位, 规格 or 剂型 adds no empty value to the pick lists, and an empty row
// already in a list shows neither in the editor's drop-downs nor in "编辑信息".
TEST_F(GoodsEditor, EmptyValuesStayOutOfThePickLists)
{
    GoodsRecord g;
    g.P_ID = QStringLiteral("00003");
    g.P_Name = QStringLiteral("药");
    g.P_Specifications = QStringLiteral("00000002");
    g.P_Unit = QStringLiteral("盒");
    ASSERT_EQ(SaveGoods(g, true, std::nullopt, false), SaveOutcome::Saved);
    {
        // Opens and saves the goods through the editor as well, since an empty box could add its
        // blank text to a list just as SaveGoods could.
        TF_PartBasic f;
        f.PrepareEdit(*LoadGoods(QStringLiteral("00003")), QStringLiteral("感冒药"));
        f.show();
        ASSERT_EQ(f.ComboBox_P_A_Unit->currentText(), QString());
        click(&f, "Button_Save");
        ASSERT_EQ(f.result(), QDialog::Accepted);
    }
    // Each of these tables has a column of its own name, so one string serves as both. The trim
    // also catches values made of blanks only.
    for (const char* table : {"P_Unit", "P_Type", "P_Brand"})
        EXPECT_EQ(count(QString::fromLatin1(table), QStringLiteral("trim(%1) = ''").arg(QString::fromLatin1(table))), 0)
            << table;

    // The blank rows are put in behind the editor's back, so what follows tests the reading of the
    // lists and not the saving.
    exec(QStringLiteral("insert into P_Unit values(''),(' ') on conflict do nothing"));
    exec(QStringLiteral("insert into P_Type values('') on conflict do nothing"));
    exec(QStringLiteral("insert into P_Brand values('') on conflict do nothing"));
    TF_PartBasic f;
    f.show();
    for (QComboBox* c : {f.ComboBox_P_Unit, f.ComboBox_P_A_Unit, f.ComboBox_P_Type, f.ComboBox_P_Brand})
        for (int i = 0; i < c->count(); ++i)
            EXPECT_FALSE(c->itemText(i).trimmed().isEmpty()) << c->objectName().toStdString() << " row " << i;
    EXPECT_EQ(f.ComboBox_P_Unit->count(), 2); // 盒, 片
    yytest::ModalScript script;
    script.on(QStringLiteral("F_Unit"), [&](QWidget* d) {
        for (const char* grid : {"DBGrid1", "DBGrid2", "DBGrid3"}) {
            auto* t = child<QTableWidget>(d, grid);
            for (int r = 0; r < t->rowCount(); ++r)
                EXPECT_FALSE(t->item(r, 0)->text().trimmed().isEmpty()) << grid << " row " << r;
        }
        // The dialog has to be closed by the handler, or the click on Button_Unit would not
        // return.
        click(d, "Button4");
    });
    click(&f, "Button_Unit");
    EXPECT_EQ(script.pending(), 0);
}

// Enter that ends renaming a category in the panel only ends the renaming; the next Enter takes
// the category under its new name.
TEST_F(GoodsEditor, EnterEndingACategoryRenameDoesNotTakeTheOldName)
{
    TF_PartBasic f;
    f.show();
    click(&f, "Button_Category");
    auto* tree = child<QTreeView>(&f, "TreeView_Category");
    const auto found = f.CategoryModel()->findItems(QStringLiteral("感冒药"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    tree->setCurrentIndex(found.first()->index());
    f.CategoryMenu->Rename();
    ASSERT_NO_FATAL_FAILURE(nameInPlace(tree, QStringLiteral("中成药")));
    // The row is looked up by its old Child_Num, which shows that the existing category was
    // renamed and no new one added.
    EXPECT_EQ(count(QStringLiteral("Part_Class"), QStringLiteral("NoteName='中成药' and Child_Num='00000002'")), 1);
    EXPECT_EQ(child<QLineEdit>(&f, "Edit_Category")->text(), QString()) << "the old name is not taken";
    ASSERT_TRUE(child<QWidget>(&f, "Panel_Category")->isVisible());
    // With the renaming finished, the tree itself gets this Enter and takes the current node.
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(child<QLineEdit>(&f, "Edit_Category")->text(), QStringLiteral("中成药"));
    EXPECT_FALSE(child<QWidget>(&f, "Panel_Category")->isVisible());
}

} // namespace goodstest
