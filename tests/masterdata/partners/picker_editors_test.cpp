// The pickers open the party editors by name, behind the right that guards the party's list.

#include "appkit/WindowRegistry.h"
#include "appkit/partners/TF_SelectGhs.h"
#include "appkit/partners/TF_SelectKh.h"
#include "core/dm/TDM.h"
#include "masterdata/MasterdataWindows.h"
#include "masterdata/partners/TF_Set_Provide.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/Typing.h"
#include "tests/masterdata/partners/PartyFixture.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// The window registry is reached through a shared Instance, so it is emptied on both sides of each
// test, and one test's registrations do not carry over into the next.
class PickerEditorsTest : public yytest::PartyFixture {
protected:
    void SetUp() override
    {
        PartyFixture::SetUp();
        // Clearing has to come before the registration, which would otherwise be wiped again.
        Nav::WindowRegistry::Instance().Clear();
        Nav::RegisterPartnerWindows();
        // The default customer has the lowest code, and a second customer stands beside it. With
        // one supplier stored, the next free codes are 00003 for customers and 00002 for
        // suppliers, which the add tests expect.
        CustomerInput def = Customer(QStringLiteral("00001"), QStringLiteral("默认客户甲"));
        def.isDefault = true;
        saveOk(def);
        saveOk(Customer(QStringLiteral("00002"), QStringLiteral("乙")));
        saveOk(Supplier(QStringLiteral("00001"), QStringLiteral("华东医药")));
    }
    void TearDown() override
    {
        Nav::WindowRegistry::Instance().Clear();
        PartyFixture::TearDown();
    }
    static void show(QDialog& d)
    {
        // Qt delivers shortcuts to the active window, so the dialog is made active explicitly
        // instead of leaving that to the window system.
        d.show();
        QApplication::setActiveWindow(&d);
    }
    // Both pickers leave their current row in this shared query, so the choice can still be read
    // after the dialog has closed. The field name must belong to the picker used last.
    static QString chosen(const char* field) { return DM->ADOQuery1->FieldByName(QLatin1String(field)).AsString(); }
};

// Add and modify are tried in both pickers, and each of the four attempts must end at the refusal
// box.
TEST_F(PickerEditorsTest, AddAndModifyRefusedWithoutTheRight)
{
    CurrentUserName = QStringLiteral("clerk");
    // The seventh and eighth places are 0, and those are the two rights this test takes away.
    UserRights[1] = QStringLiteral("1111110011"); // 供货商设置 and 客户设置 denied
    TF_SelectKh kh;
    TF_SelectGhs ghs;
    struct Case {
        PartyPicker* picker;
        Qt::Key key;
    };
    for (const Case& c :
         {Case{&kh, Qt::Key_F5}, Case{&kh, Qt::Key_F6}, Case{&ghs, Qt::Key_F5}, Case{&ghs, Qt::Key_F6}}) {
        // The search fills the list first, so F6 has a current row and the refusal can only be
        // about the right.
        c.picker->SpeedButton6Click();
        show(*c.picker);
        yytest::ModalScript script;
        // The handler has to be in place before the key is sent, because keyClick does not return
        // until the modal box is closed. Escape closes it.
        script.on(QStringLiteral("F_Popedom"), [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
        QTest::keyClick(c.picker->AdvEdit1, c.key);
        EXPECT_EQ(script.pending(), 0);
        // Comparing the whole list of windows seen also fails if an editor opens after the box.
        EXPECT_EQ(script.seen(), QStringList{QStringLiteral("F_Popedom")}) << "no editor after the refusal";
        c.picker->hide();
    }
}

TEST_F(PickerEditorsTest, AddedSupplierBecomesTheCurrentRow)
{
    // The list window must exist before the save; one created later would load both suppliers
    // anyway and prove nothing about following changes.
    TF_Set_Provide list; // open in its tab meanwhile
    TF_SelectGhs picker;
    picker.SpeedButton6Click();
    show(picker);
    yytest::ModalScript script;
    script.on(QStringLiteral("F_Set_ProvideAdd"), [](QWidget* d) {
        EXPECT_FALSE(d->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->isVisible());
        // With 00001 stored, the editor proposes 00002 by itself; the script fills in just the
        // name.
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))->text(), QStringLiteral("00002"));
        d->findChild<QLineEdit*>(QStringLiteral("AdvEdit2"))->setText(QStringLiteral("华北制药"));
        QApplication::setActiveWindow(d);
        QTest::keyClick(d, Qt::Key_F5); // saved and closed: continue-adding is off in a picker
    });
    // This call blocks while the editor is open, so the checks below already see the saved
    // supplier.
    QTest::keyClick(picker.AdvEdit1, Qt::Key_F5);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(picker.RecordCount(), 2);
    EXPECT_EQ(chosen("Provide_id"), QStringLiteral("00002"));
    EXPECT_EQ(list.Query.RecordCount(), 2) << "the supplier list follows a save made elsewhere";
    // The editor was the active window last, so the picker is shown and activated again before it
    // gets F4.
    show(picker);
    QTest::keyClick(picker.AdvEdit1, Qt::Key_F4);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(chosen("Provide_Name"), QStringLiteral("华北制药"));
}

// Saving a default customer must not collide with its own flag: the rule of one default party
// looks at other rows only.
TEST_F(PickerEditorsTest, DefaultCustomerModifiedFromThePickerStaysDefault)
{
    TF_SelectKh picker;
    picker.SpeedButton6Click();
    show(picker);
    // F6 works on the current row, so the test stops here if that is not the default customer.
    ASSERT_EQ(chosen("C_ID"), QStringLiteral("00001"));
    yytest::ModalScript script;
    script.on(QStringLiteral("F_Set_CustomerAdd"), [](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改客户"));
        EXPECT_TRUE(d->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->isChecked());
        d->findChild<QLineEdit*>(QStringLiteral("AdvEdit4"))->setText(QStringLiteral("0571-1234"));
        QApplication::setActiveWindow(d);
        QTest::keyClick(d, Qt::Key_F5);
    });
    QTest::keyClick(picker.AdvEdit1, Qt::Key_F6);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(chosen("C_ID"), QStringLiteral("00001"));
    // The new number is read from the picker's query without another search, so the picker has to
    // reload after the editor saves.
    EXPECT_EQ(chosen("C_Tel"), QStringLiteral("0571-1234"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from CustomerBasic where mr=1 and C_ID='00001'")), 1);
}

// The customer picker as the operator sees it: caption, search caption and hint, the buttons with
// their keys, the columns with their footers, the status line and the type tree opened.
TEST_F(PickerEditorsTest, TheCustomerPickerShowsItsCaptionsKeysAndColumns)
{
    TF_SelectKh picker;
    picker.SpeedButton6Click();
    show(picker);
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("选择客户"));
    QStringList labels;
    // The search caption is looked for among all labels, and the failure message prints the texts
    // that were found.
    for (QLabel* l : picker.findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("客户编号或名称："))) << labels.join('|').toStdString();
    EXPECT_EQ(picker.AdvEdit1->toolTip(), QStringLiteral("可以输入客户编号、名称或名称简拼查询。快捷键是：F2"));
    EXPECT_EQ(picker.findChild<QLabel*>(QStringLiteral("StatusBar1"))->text(),
              QStringLiteral("  F2-输入客户编号 F3-查询 F4-选中 F5-新增 F6-修改 Esc-退出"));
    struct Tool {
        const char* name;
        const char* text;
        const char* hint;
    };
    for (const Tool& t : {Tool{"SpeedButton6", "查询", "快捷键是：F3"}, Tool{"SpeedButton1", "选中", "快捷键是：F4"},
                          Tool{"SpeedButton2", "新增", "快捷键是：F5"}, Tool{"SpeedButton3", "修改", "快捷键是：F6"},
                          Tool{"SpeedButton4", "退出", "快捷键是：Esc"}}) {
        QAbstractButton* b = picker.Buttons.Button(QLatin1String(t.name));
        // A missing button ends the test here, before the pointer is used for text and hint.
        ASSERT_NE(b, nullptr) << t.name;
        EXPECT_EQ(b->text(), QString::fromUtf8(t.text)) << t.name;
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(t.hint)) << t.name;
    }
    QStringList titles;
    // The titles are collected in column order, so a swapped column fails the comparison just as a
    // missing one does.
    for (int c = 0; c < picker.DBGridEh1->Model()->columnCount(); ++c)
        titles << picker.DBGridEh1->Model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"客户编号", "客户名称", "客户类型", "联系人", "联系电话", "业务员", "联系地址",
                                   "默认售价", "备注"}));
    // The footer is split over two columns: the caption stands under the code and the number, 2
    // for the customers of the set-up, under the name.
    EXPECT_EQ(picker.DBGridEh1->FooterText(picker.DBGridEh1->ColumnOfField(QStringLiteral("C_ID"))),
              QStringLiteral("记录数："));
    EXPECT_EQ(picker.DBGridEh1->FooterValue(QStringLiteral("C_Name")).toInt(), 2);
    EXPECT_TRUE(picker.TreeView1->isExpanded(picker.TreeView1->model()->index(0, 0)));
    EXPECT_NE(picker.FilterRow, nullptr) << "the grid has its filter row";
}

// The buttons by the mouse: 查询 searches, 选中 chooses the current row, a double click chooses,
// 退出 cancels though the list has rows.
TEST_F(PickerEditorsTest, TheCustomerPickersButtonsAndADoubleClick)
{
    {
        // Each of the three parts has its own block, so one picker is destroyed before the next is
        // built on the same query.
        TF_SelectKh picker;
        show(picker);
        // This picker is shown without a search first. The typed name matches one of the two
        // customers, so a single row proves that the button applied the filter.
        yytest::typeText(picker.AdvEdit1, QStringLiteral("乙"));
        QTest::mouseClick(picker.Buttons.Button(QStringLiteral("SpeedButton6")), Qt::LeftButton);
        ASSERT_EQ(picker.RecordCount(), 1);
        QTest::mouseClick(picker.Buttons.Button(QStringLiteral("SpeedButton1")), Qt::LeftButton);
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(chosen("C_ID"), QStringLiteral("00002"));
    }
    {
        TF_SelectKh picker;
        picker.SpeedButton6Click();
        show(picker);
        ASSERT_EQ(picker.RecordCount(), 2);
        QTableView* view = picker.DBGridEh1->View();
        // The last row is used so that a double click that ignored its position and took the first
        // row would be noticed.
        const int row = picker.DBGridEh1->RowCount() - 1;
        // visualRect gives viewport coordinates, which is why the mouse events below go to the
        // viewport and not to the view.
        const QPoint at = view->visualRect(view->model()->index(row, 1)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at); // the first press of the double click
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        // Column 0 holds the customer code, so the clicked row is compared with the row the query
        // ended on.
        EXPECT_EQ(chosen("C_ID"), picker.DBGridEh1->CellText(row, 0));
    }
    {
        TF_SelectKh picker;
        picker.SpeedButton6Click();
        show(picker);
        // Rows are required here so that the rejection comes from the button and not from an empty
        // list.
        ASSERT_EQ(picker.RecordCount(), 2);
        QTest::mouseClick(picker.Buttons.Button(QStringLiteral("SpeedButton4")), Qt::LeftButton);
        EXPECT_EQ(picker.result(), QDialog::Rejected);
        EXPECT_FALSE(picker.isVisible());
    }
}

// F5 adds a customer in the editor without "保存后继续添加"; the saved customer is the current row
// and F4 chooses it. F6 on a customer whose balance moved: "修改客户", code and opening balance
// locked.
TEST_F(PickerEditorsTest, AddedCustomerBecomesTheCurrentRowAndAnEditLocksWhatItShould)
{
    // The new type hangs below 00000001 and must exist before the editor opens, because the script
    // picks the first child of the top node.
    exec(QStringLiteral(
        "insert into Customer_Type(Father_Num,Child_Num,NoteName) values('00000001','00000002','诊所')"));
    TF_SelectKh picker;
    picker.SpeedButton6Click();
    show(picker);
    yytest::ModalScript script;
    script.on(QStringLiteral("F_Set_CustomerAdd"), [](QWidget* d) {
        EXPECT_FALSE(d->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->isVisible());
        EXPECT_EQ(d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))->text(), QStringLiteral("00003"));
        d->findChild<QLineEdit*>(QStringLiteral("AdvEdit2"))->setText(QStringLiteral("丙诊所"));
        // The type from the editor's panel: its tree is the picker's.
        QTest::mouseClick(d->findChild<QAbstractButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
        auto* tree = d->findChild<QTreeWidget*>(QStringLiteral("TreeView1"));
        // A failed ASSERT inside the lambda leaves only the lambda; the test itself goes on to the
        // checks after keyClick.
        ASSERT_NE(tree, nullptr);
        ASSERT_GT(tree->topLevelItemCount(), 0);
        ASSERT_GT(tree->topLevelItem(0)->childCount(), 0);
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        // Return takes over the selected type. Without one the store's check on the customer type
        // would refuse the save below.
        QTest::keyClick(tree, Qt::Key_Return);
        QApplication::setActiveWindow(d);
        QTest::keyClick(d, Qt::Key_F5);
    });
    QTest::keyClick(picker.AdvEdit1, Qt::Key_F5);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(picker.RecordCount(), 3);
    EXPECT_EQ(chosen("C_ID"), QStringLiteral("00003"));

    // The direct update makes the balance of 25 differ from the opening of 10, the state in which
    // the opening may no longer be edited.
    exec(QStringLiteral("update CustomerBasic set Customer_Qcje=10, C_Money=25 where C_ID='00003'"));
    show(picker);
    // The first handler for this window name is used up, so the second opening needs one of its
    // own; pending() is checked again for it.
    script.on(QStringLiteral("F_Set_CustomerAdd"), [](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改客户"));
        EXPECT_FALSE(d->findChild<QLineEdit*>(QStringLiteral("AdvEdit1"))->isEnabled()) << "the code";
        EXPECT_FALSE(d->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->isVisible());
        auto* opening = d->findChild<QLineEdit*>(QStringLiteral("AdvEdit6"));
        EXPECT_EQ(opening->text(), QStringLiteral("10.00"));
        EXPECT_FALSE(opening->isEnabled()) << "the balance has moved since the opening";
        QApplication::setActiveWindow(d);
        // Escape leaves the editor without saving, and the picker must still stand on 00003
        // afterwards.
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QTest::keyClick(picker.AdvEdit1, Qt::Key_F6);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(chosen("C_ID"), QStringLiteral("00003"));
    show(picker);
    QTest::keyClick(picker.AdvEdit1, Qt::Key_F4);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(chosen("C_Name"), QStringLiteral("丙诊所"));
}

} // namespace
