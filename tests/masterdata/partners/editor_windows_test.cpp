// The customer and supplier editors driven as an operator drives them.

#include "appkit/WindowRegistry.h"
#include "masterdata/MasterdataWindows.h"
#include "masterdata/partners/TF_Set_CustomerAdd.h"
#include "masterdata/partners/TF_Set_ProvideAdd.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/Typing.h"
#include "tests/masterdata/partners/PartyFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

using yytest::child;
using yytest::type;

// Drives the customer and supplier editors with keys, clicks and typed text, then checks the
// widgets and the rows left in the database. A test puts in the rows it needs, builds a dialog,
// shows it through show, and reads the outcome back with open, text, money or count. Message boxes
// and nested dialogs come up in the middle of a key press or click, so their answers are scripted
// before it. Controls are looked up by object name, so renaming one in a dialog breaks the lookup
// here.
class EditorWindowsTest : public yytest::PartyFixture {
protected:
    static void show(QDialog& d)
    {
        d.show();
        // Qt gives keyboard focus only inside the active window, and showing a dialog does not
        // guarantee that it becomes active. The focus checks and the Enter steps depend on this.
        QApplication::setActiveWindow(&d);
    }
};

TEST_F(EditorWindowsTest, CustomerAddedWithTypeFromThePanelThenTheNext)
{
    // The type goes in before the dialog exists, so the tree finds it whenever it is filled. It
    // hangs under 00000001, the code of the top node.
    exec(QStringLiteral(
        "insert into Customer_Type(Father_Num,Child_Num,NoteName) values('00000001','00000002','医院')"));
    // The second employee has Personnel_Stop 1. A salesman list that ignored the flag would count
    // three items instead of two.
    exec(QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('1','王五',0),"
                        "('2','离职',1)"));
    TF_Set_CustomerAdd d;
    show(d);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("添加客户"));
    EXPECT_EQ(child<QLineEdit>(&d, "AdvEdit1")->text(), QStringLiteral("00001"));
    auto* salesmen = child<QComboBox>(&d, "ComboBox1");
    EXPECT_EQ(salesmen->count(), 2); // an empty item and the employee in use
    EXPECT_EQ(child<QComboBox>(&d, "ComboBox2")->currentText(), QStringLiteral("零售价"));

    // Saving without a type is refused and the type edit gets the focus.
    type(&d, "AdvEdit2", QStringLiteral("仁和医院"));
    {
        // The answer is queued before F5 because the box appears while the key is being handled.
        // The braces end the script, so a box raised by a later step is not answered by it.
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        QTest::keyClick(&d, Qt::Key_F5);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("客户类型不能为空，请重新输入！")});
    }
    EXPECT_EQ(d.focusWidget(), child<QWidget>(&d, "AdvEdit8"));

    // ">" opens the panel on the tree; "取消" closes it and the dialog is as it was, without a band
    // where the panel stood; Enter on a node takes it, the same way.
    QApplication::processEvents();
    // The size is taken after pending events have run, when the layout has settled. An earlier
    // reading could differ from the later ones for reasons unrelated to the panel.
    const QSize before = d.size();
    auto* tree = child<QTreeWidget>(&d, "TreeView1");
    QTest::mouseClick(child<QToolButton>(&d, "SpeedButton1"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(child<QWidget>(&d, "Panel1")->isVisible());
    QTest::mouseClick(child<QPushButton>(&d, "Button4"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(child<QWidget>(&d, "Panel1")->isVisible());
    EXPECT_EQ(d.size(), before);
    QTest::mouseClick(child<QToolButton>(&d, "SpeedButton1"), Qt::LeftButton);
    QApplication::processEvents();
    // Opening the panel must hand the focus to the tree, otherwise an operator's Enter would not
    // reach the node.
    EXPECT_EQ(d.focusWidget(), tree);
    // The top node stands for all customers: it is no customer's type, and choosing it says so
    // and leaves the panel open on the tree.
    ASSERT_GT(tree->topLevelItemCount(), 0);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("所有客户"));
    tree->setCurrentItem(tree->topLevelItem(0));
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        QTest::keyClick(tree, Qt::Key_Return);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("“所有客户”代表全部客户，不能作为客户类型，请选择其下的类型！")});
    }
    EXPECT_TRUE(child<QWidget>(&d, "Panel1")->isVisible());
    // The visible name and the code behind it are separate, so both are checked: a refused node
    // must leave neither of them set.
    EXPECT_TRUE(child<QLineEdit>(&d, "AdvEdit8")->text().isEmpty());
    EXPECT_TRUE(d.CustomerTypeCode().isEmpty());
    // The search is recursive because the node lies below the top one. first() needs a match,
    // which the inserted type row provides.
    tree->setCurrentItem(tree->findItems(QStringLiteral("医院"), Qt::MatchExactly | Qt::MatchRecursive).first());
    QTest::keyClick(tree, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(child<QWidget>(&d, "Panel1")->isVisible());
    EXPECT_EQ(d.size(), before);
    EXPECT_EQ(child<QLineEdit>(&d, "AdvEdit8")->text(), QStringLiteral("医院"));
    EXPECT_EQ(d.CustomerTypeCode(), QStringLiteral("00000002"));

    // The edit filters key by key: "1" stays, "a" is dropped, "2.34" is taken, and "5" is dropped
    // as a third decimal, which leaves 12.34.
    type(&d, "AdvEdit6", QStringLiteral("1a2.345"));
    EXPECT_EQ(child<QLineEdit>(&d, "AdvEdit6")->text(), QStringLiteral("12.34"));
    // Index 0 is the empty item, so 1 is the employee in use. The price kind index set next, 2, is
    // the number later found in mrsj.
    salesmen->setCurrentIndex(1);
    child<QComboBox>(&d, "ComboBox2")->setCurrentIndex(2);

    // "保存后继续添加" is on by default: the dialog stays for the next customer.
    ASSERT_TRUE(child<QCheckBox>(&d, "CheckBox3")->isChecked());
    // The spy has to be attached before the save, since it records only signals sent after that.
    // Its first argument is the saved code.
    QSignalSpy saved(&d, &PartyEditor::Saved);
    QTest::keyClick(&d, Qt::Key_F5);
    ASSERT_EQ(saved.count(), 1);
    EXPECT_EQ(saved.first().first().toString(), QStringLiteral("00001"));
    EXPECT_TRUE(d.isVisible());
    // The form is ready for another customer: the code has moved from 00001 to 00002, the name is
    // empty and the opening balance is back to 0.
    EXPECT_EQ(child<QLineEdit>(&d, "AdvEdit1")->text(), QStringLiteral("00002"));
    EXPECT_TRUE(child<QLineEdit>(&d, "AdvEdit2")->text().isEmpty());
    EXPECT_EQ(child<QLineEdit>(&d, "AdvEdit6")->text(), QStringLiteral("0"));
    auto row = open(QStringLiteral("select * from CustomerBasic where C_ID='00001'"));
    EXPECT_EQ(row->FieldByName("C_Name").AsString(), QStringLiteral("仁和医院"));
    EXPECT_EQ(row->FieldByName("C_Type").AsString(), QStringLiteral("00000002"));
    EXPECT_EQ(row->FieldByName("C_Personnel_Name").AsString(), QStringLiteral("王五"));
    EXPECT_EQ(row->FieldByName("mrsj").AsInteger(), 2);
    EXPECT_EQ(row->FieldByName("C_Money").AsCurrency(), Currency::FromString(QStringLiteral("12.34")));

    // Unchecked, a save closes with OK; the choice is kept for the next time.
    QTest::mouseClick(child<QCheckBox>(&d, "CheckBox3"), Qt::LeftButton);
    type(&d, "AdvEdit2", QStringLiteral("第二家"));
    QTest::keyClick(&d, Qt::Key_F5);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Code(), QStringLiteral("00002"));
    // The first dialog is still alive here, so the choice must have been stored by the click or
    // the save and not on destruction.
    TF_Set_CustomerAdd again;
    EXPECT_FALSE(child<QCheckBox>(&again, "CheckBox3")->isChecked());
}

TEST_F(EditorWindowsTest, CustomerEditedAfterAPostingKeepsItsOpeningBalance)
{
    CustomerInput in = Customer(QStringLiteral("00001"), QStringLiteral("甲"), Currency::FromInt(100));
    in.isDefault = true;
    in.priceKind = 4;
    saveOk(in);
    // This stands in for a posting: the opening balance stays 100 while the current balance
    // becomes 80, so the two can be told apart below.
    exec(QStringLiteral("update CustomerBasic set C_Money = 80"));

    TF_Set_CustomerAdd d;
    // The record is loaded before the dialog is shown, so the title, the locked edits and the
    // hidden check box are already those of modifying.
    ASSERT_TRUE(d.EditRecord(QStringLiteral("00001")));
    show(d);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("修改客户"));
    EXPECT_FALSE(child<QLineEdit>(&d, "AdvEdit1")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(&d, "CheckBox3")->isVisible());
    EXPECT_FALSE(child<QLineEdit>(&d, "AdvEdit6")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(&d, "AdvEdit6")->text(), QStringLiteral("100.00"));
    EXPECT_TRUE(child<QCheckBox>(&d, "CheckBox2")->isChecked());
    EXPECT_EQ(child<QComboBox>(&d, "ComboBox2")->currentText(), QStringLiteral("最近售价"));
    EXPECT_EQ(child<QLineEdit>(&d, "AdvEdit8")->text(), QStringLiteral("所有客户"));

    // Enter runs from the price kind back to the address while the opening is locked.
    child<QComboBox>(&d, "ComboBox2")->setFocus();
    QTest::keyClick(child<QComboBox>(&d, "ComboBox2"), Qt::Key_Return);
    EXPECT_EQ(d.focusWidget(), child<QWidget>(&d, "AdvEdit5"));

    type(&d, "AdvEdit2", QStringLiteral("甲改名"));
    QTest::mouseClick(child<QPushButton>(&d, "Button1"), Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(text(QStringLiteral("select C_Name from CustomerBasic")), QStringLiteral("甲改名"));
    EXPECT_EQ(text(QStringLiteral("select C_Name from PJ_CK")), QStringLiteral("甲改名"));
    // The editor showed 100.00, yet the save leaves 80. Writing the displayed opening back to
    // C_Money would undo the posting.
    EXPECT_EQ(money(QStringLiteral("select C_Money from CustomerBasic")), Currency::FromInt(80));
    // The customer was itself the default, so saving it again must not count as a second default.
    EXPECT_EQ(count(QStringLiteral("select count(*) from CustomerBasic where mr=1")), 1);
}

TEST_F(EditorWindowsTest, SupplierSavedByEnterInTheRemarkAndASecondDefaultRefused)
{
    SupplierInput first = Supplier(QStringLiteral("00001"), QStringLiteral("甲"));
    first.isDefault = true;
    saveOk(first);

    TF_Set_ProvideAdd d;
    // Without the continue option a successful save closes the dialog, which the Accepted result
    // below relies on.
    d.HideContinue();
    show(d);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("添加供货商"));
    EXPECT_EQ(child<QLineEdit>(&d, "AdvEdit1")->text(), QStringLiteral("00002"));
    type(&d, "AdvEdit2", QStringLiteral("乙药业"));
    QTest::keyClick(d.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(d.focusWidget(), child<QWidget>(&d, "AdvEdit3"));
    type(&d, "AdvEdit6", QStringLiteral("-50"));
    QTest::mouseClick(child<QCheckBox>(&d, "CheckBox2"), Qt::LeftButton);
    // The click on the check box can take the focus, so it is put back in the remark, where Enter
    // saves instead of moving on.
    child<QLineEdit>(&d, "AdvEdit7")->setFocus();
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        QTest::keyClick(child<QLineEdit>(&d, "AdvEdit7"), Qt::Key_Return);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("默认供货商已经存在，请重新输入！")});
    }
    EXPECT_TRUE(d.isVisible());
    // Only the default mark is taken off. The name and the -50 typed before the refusal must still
    // be there for the second attempt.
    QTest::mouseClick(child<QCheckBox>(&d, "CheckBox2"), Qt::LeftButton);
    child<QLineEdit>(&d, "AdvEdit7")->setFocus();
    QTest::keyClick(child<QLineEdit>(&d, "AdvEdit7"), Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // A negative opening is stored by its size on the other side: -50 gives SF_je 50 and leaves
    // YF_je at zero.
    EXPECT_EQ(money(QStringLiteral("select SF_je from PJ_RK where Provide_id='00002'")), Currency::FromInt(50));
    EXPECT_EQ(money(QStringLiteral("select YF_je from PJ_RK where Provide_id='00002'")), Currency());

    // Esc cancels without writing.
    TF_Set_ProvideAdd cancel;
    show(cancel);
    type(&cancel, "AdvEdit2", QStringLiteral("丙"));
    QTest::keyClick(&cancel, Qt::Key_Escape);
    EXPECT_EQ(cancel.result(), QDialog::Rejected);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ProvideBasic")), 2);
}

TEST_F(EditorWindowsTest, SalesmanAddedThroughTheEmployeeEditor)
{
    // The registry is one instance shared by the whole process. It is emptied here and again at
    // the end, so registrations do not pass between tests.
    Nav::WindowRegistry::Instance().Clear();
    TF_Set_CustomerAdd d;
    auto* plus = child<QToolButton>(&d, "SpeedButton2");
    EXPECT_FALSE(plus->isEnabled()); // no employee editor registered
    Nav::RegisterStaffWindows();
    // The dialog was built before the registration, so the button has to follow the registry and
    // not a state read once in the constructor.
    ASSERT_TRUE(plus->isEnabled());
    show(d);
    yytest::ModalScript script;
    script.on(QStringLiteral("F_Set_PersonnelAdd"), [](QWidget* e) {
        EXPECT_FALSE(e->findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->isVisible());
        // The blanks around the name are deliberate: the combo box and the table are both expected
        // to hold it trimmed.
        e->findChild<QLineEdit*>(QStringLiteral("AdvEdit2"))->setText(QStringLiteral(" 赵六 "));
        QApplication::setActiveWindow(e);
        QTest::keyClick(e, Qt::Key_F5);
    });
    QTest::mouseClick(plus, Qt::LeftButton);
    // Zero pending proves that the employee editor opened. Otherwise the expectations inside the
    // handler would be skipped unnoticed.
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(child<QComboBox>(&d, "ComboBox1")->currentText(), QStringLiteral("赵六"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from PersonnelBasic where Personnel_Name='赵六'")), 1);
    Nav::WindowRegistry::Instance().Clear();
}

} // namespace
