// The employee, warehouse, settlement-account and branch windows driven as an operator drives them.

#include "appkit/ListWindow.h"
#include "appkit/WindowRegistry.h"
#include "appkit/staff/RegisteredEditor.h"
#include "appkit/staff/TF_SelectYG.h"
#include "core/dm/Globals.h"
#include "masterdata/MasterdataWindows.h"
#include "masterdata/staff/StaffEditors.h"
#include "masterdata/staff/StaffLists.h"
#include "masterdata/staff/TF_ygtc.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/PopupMenu.h"
#include "tests/harness/Typing.h"
#include "tests/masterdata/partners/PartyFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using yytest::child;
using yytest::click;
using yytest::type;

class StaffWindowsTest : public yytest::PartyFixture {
protected:
    static void show(QWidget& w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
    }
    static QLineEdit* edit(QWidget* parent, const char* name) { return child<QLineEdit>(parent, name); }
    // A key pressed in w, its window being the active one (as it is under the operator's hands).
    static void key(QWidget* w, Qt::Key k)
    {
        if (QApplication::activeWindow() != w->window()) QApplication::setActiveWindow(w->window());
        QTest::keyClick(w, k);
    }
    // The names in a list's column, in the order shown.
    static QStringList column(const ListWindow& list, const QString& field)
    {
        QStringList out;
        const int c = list.Grid->ColumnOfField(field);
        for (int r = 0; r < list.Grid->RowCount(); ++r)
            out << list.Grid->CellText(r, c);
        return out;
    }
    static void select(ListWindow& list, const QString& field, const QString& value)
    {
        const int c = list.Grid->ColumnOfField(field);
        for (int r = 0; r < list.Grid->RowCount(); ++r)
            if (list.Grid->CellText(r, c) == value) list.Grid->SetCurrentSourceRow(r);
    }
    QString text(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toString(); }
    int count(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toInt(); }
};

// F2 on the list, then three employees in one go: refusals keep the dialog open with the focus on
// the field; each save reads the list behind again and keeps the department for the next one.
TEST_F(StaffWindowsTest, EmployeesAddedOneAfterAnotherKeepTheDepartment)
{
    exec(QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('00007','老员工',0)"));
    TF_Set_Personnel list;
    show(list);
    EXPECT_EQ(column(list, QStringLiteral("Personnel_Name")), QStringList{QStringLiteral("老员工")});

    yytest::ModalScript modal;
    QStringList behind; // the list's rows after each save
    modal.on(QStringLiteral("F_Set_PersonnelAdd"), [&](QWidget* d) {
        QApplication::setActiveWindow(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("添加员工"));
        EXPECT_EQ(edit(d, "AdvEdit1")->text(), QStringLiteral("00008"));
        EXPECT_TRUE(child<QCheckBox>(d, "CheckBox3")->isChecked());
        {
            // No name: refused, focus on the name.
            yytest::MsgBoxScript boxes;
            boxes.answer(QMessageBox::Ok);
            key(d, Qt::Key_F5);
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("员工姓名不能为空，请重新输入！")});
            EXPECT_EQ(boxes.shown().value(0).caption, QStringLiteral("系统信息"));
        }
        EXPECT_EQ(QApplication::focusWidget(), edit(d, "AdvEdit2"));
        // Enter moves from name to department to remark; Enter in the remark saves.
        yytest::typeText(edit(d, "AdvEdit2"), QStringLiteral("张三"));
        key(edit(d, "AdvEdit2"), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), edit(d, "AdvEdit3"));
        yytest::typeText(edit(d, "AdvEdit3"), QStringLiteral("药房"));
        key(edit(d, "AdvEdit3"), Qt::Key_Return);
        yytest::typeText(edit(d, "AdvEdit4"), QStringLiteral("夜班"));
        child<QCheckBox>(d, "CheckBox1")->setChecked(true);
        key(edit(d, "AdvEdit4"), Qt::Key_Return);
        behind << QString::number(list.Grid->RowCount());
        EXPECT_EQ(edit(d, "AdvEdit1")->text(), QStringLiteral("00009"));
        EXPECT_EQ(edit(d, "AdvEdit2")->text(), QString());
        EXPECT_EQ(edit(d, "AdvEdit3")->text(), QStringLiteral("药房"));
        EXPECT_EQ(edit(d, "AdvEdit4")->text(), QString());
        EXPECT_FALSE(child<QCheckBox>(d, "CheckBox1")->isChecked());
        EXPECT_EQ(QApplication::focusWidget(), edit(d, "AdvEdit1"));

        // A code in use: refused, focus on the code, nothing stored.
        type(d, "AdvEdit1", QStringLiteral("00007"));
        type(d, "AdvEdit2", QStringLiteral("李四"));
        {
            yytest::MsgBoxScript boxes;
            boxes.answer(QMessageBox::Ok);
            key(d, Qt::Key_F5);
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该员工编号已经存在，请重新输入！")});
        }
        EXPECT_EQ(QApplication::focusWidget(), edit(d, "AdvEdit1"));
        type(d, "AdvEdit1", QStringLiteral("00009"));
        click(d, "Button1");
        behind << QString::number(list.Grid->RowCount());
        EXPECT_EQ(edit(d, "AdvEdit3")->text(), QStringLiteral("药房"));
        key(d, Qt::Key_Escape);
    });
    key(&list, Qt::Key_F2);
    EXPECT_EQ(modal.pending(), 0);
    // The disabled one shows only with "显示禁用员工".
    EXPECT_EQ(behind, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(text(QStringLiteral("select Personnel_Section || '/' || Personnel_BZ || '/' || Personnel_Stop from "
                                  "PersonnelBasic where Personnel_Name = '张三'")),
              QStringLiteral("药房/夜班/1"));
    EXPECT_EQ(text(QStringLiteral("select Personnel_Section from PersonnelBasic where Personnel_Name = '李四'")),
              QStringLiteral("药房"));
    QTest::mouseClick(list.CheckBox1, Qt::LeftButton);
    EXPECT_EQ(column(list, QStringLiteral("Personnel_Name")),
              (QStringList{QStringLiteral("老员工"), QStringLiteral("张三"), QStringLiteral("李四")}));
    // The setting is kept for the next time.
    TF_Set_PersonnelAdd again;
    EXPECT_TRUE(again.CheckBox3->isChecked());
}

// Modify (F3) renames the employee everywhere; delete is refused in the system's words for an
// employee named on a movement, asks first for another, and No keeps it.
TEST_F(StaffWindowsTest, EmployeeRenamedAndDeletedFromTheList)
{
    exec(QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Section) values"
                        "('00001','王五','前台'),('00002','赵六','库房')"));
    exec(QStringLiteral("insert into StockChange(id,Personnel_Name) values('XS1','王五')"));
    TF_Set_Personnel list;
    show(list);
    select(list, QStringLiteral("Personnel_Name"), QStringLiteral("王五"));

    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Set_PersonnelAdd"), [&](QWidget* d) {
        QApplication::setActiveWindow(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改员工"));
        EXPECT_FALSE(edit(d, "AdvEdit1")->isEnabled());
        EXPECT_FALSE(child<QCheckBox>(d, "CheckBox3")->isVisible());
        EXPECT_EQ(edit(d, "AdvEdit3")->text(), QStringLiteral("前台"));
        type(d, "AdvEdit2", QStringLiteral(" 王五一 "));
        key(d, Qt::Key_F5);
    });
    key(&list, Qt::Key_F3);
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(list.CurrentValue(QStringLiteral("Personnel_Name")), QStringLiteral("王五一"));
    EXPECT_EQ(text(QStringLiteral("select Personnel_Name from StockChange where id = 'XS1'")), QStringLiteral("王五一"));

    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        key(&list, Qt::Key_F4);
        ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("该员工已经发生过业务，不能删除！")});
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统信息"));
    }
    select(list, QStringLiteral("Personnel_Name"), QStringLiteral("赵六"));
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        yytest::MsgBoxScript boxes;
        boxes.answer(answer);
        key(&list, Qt::Key_F4);
        ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("是否要删除该员工信息吗?")});
        EXPECT_EQ(boxes.shown()[0].defaultButton, QMessageBox::No);
        EXPECT_EQ(count(QStringLiteral("select count(*) from PersonnelBasic where Personnel_id = '00002'")),
                  answer == QMessageBox::No ? 1 : 0);
    }
    EXPECT_EQ(column(list, QStringLiteral("Personnel_Name")), QStringList{QStringLiteral("王五一")});
}

// The commission dialog from F7: a refused tier, a tier whose bounds compare as whole numbers, a
// changed tier, the save; then the same dialog again shows what was stored, and mode 4 without
// tiers leaves none.
TEST_F(StaffWindowsTest, CommissionTiersEnteredInThePanelAndSaved)
{
    exec(QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Section) values"
                        "('00001','王五','前台')"));
    TF_Set_Personnel list;
    show(list);
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_ygtc"), [&](QWidget* w) {
        auto* d = static_cast<TF_ygtc*>(w);
        QApplication::setActiveWindow(d);
        EXPECT_EQ(d->LabelName->text(), QStringLiteral("王五"));
        EXPECT_TRUE(d->RadioButton[0]->isChecked());
        QTest::mouseClick(d->RadioButton[2], Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(d->PageControl1->currentIndex(), 2);
        EXPECT_EQ(qobject_cast<QGroupBox*>(d->PageControl1->currentWidget())->title(),
                  QStringLiteral("按销售额分等级百分比提成"));
        click(d, "AddTier2");
        EXPECT_TRUE(d->Panel1->isVisible());
        EXPECT_EQ(d->TierValueLabel->text(), QStringLiteral("提成比例："));
        EXPECT_EQ(d->TierUnit->text(), QStringLiteral("%"));
        // 200 to 100 is refused; Enter moves start -> end -> value, Enter in the value saves.
        yytest::typeText(d->TierStart, QStringLiteral("200"));
        key(d->TierStart, Qt::Key_Return);
        d->TierEnd->selectAll();
        yytest::typeText(d->TierEnd, QStringLiteral("100"));
        key(d->TierEnd, Qt::Key_Return);
        d->TierValue->selectAll();
        yytest::typeText(d->TierValue, QStringLiteral("5"));
        {
            yytest::MsgBoxScript boxes;
            boxes.answer(QMessageBox::Ok);
            key(d->TierValue, Qt::Key_Return);
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("等级上限不能大于等级下限！")});
        }
        EXPECT_TRUE(d->Panel1->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), d->TierStart);
        yytest::typeText(d->TierStart, QStringLiteral("100.50"));
        d->TierEnd->setFocus();
        d->TierEnd->selectAll();
        yytest::typeText(d->TierEnd, QStringLiteral("100.20"));
        key(d->TierEnd, Qt::Key_Return);
        key(d->TierValue, Qt::Key_Return);
        EXPECT_FALSE(d->Panel1->isVisible());
        ASSERT_EQ(d->TierList2->rowCount(), 1);
        EXPECT_EQ(d->TierList2->item(0, 3)->text(), QStringLiteral("100.50至100.20元提成5.00%"));
        // A second tier, then the first changed through a double click.
        click(d, "AddTier2");
        yytest::typeText(d->TierStart, QStringLiteral("1000"));
        key(d->TierStart, Qt::Key_Return);
        yytest::typeText(d->TierEnd, QStringLiteral("5000"));
        key(d->TierEnd, Qt::Key_Return);
        yytest::typeText(d->TierValue, QStringLiteral("8"));
        key(d->TierValue, Qt::Key_Return);
        d->TierList2->setCurrentCell(0, 0);
        d->EditTier();
        EXPECT_EQ(d->TierStart->text(), QStringLiteral("100.50"));
        d->TierValue->setFocus();
        d->TierValue->selectAll();
        yytest::typeText(d->TierValue, QStringLiteral("6"));
        key(d->TierValue, Qt::Key_Return);
        // Leaving the panel drops what it held.
        click(d, "AddTier2");
        d->TierList2->setFocus();
        EXPECT_FALSE(d->Panel1->isVisible());
        ASSERT_EQ(d->TierList2->rowCount(), 2);
        EXPECT_EQ(d->TierList2->item(0, 2)->text(), QStringLiteral("6.00"));
        key(d, Qt::Key_F5);
    });
    key(&list, Qt::Key_F7);
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(text(QStringLiteral("select string_agg(Tc_SX || '-' || Tc_XX || ':' || Tc_JE || '/' || Tc_zt, ',' order by Tc_SX)"
                                  " from Personnel_Tc where Personnel_id = '00001'")),
              QStringLiteral("100.5000-100.2000:6.0000/0,1000.0000-5000.0000:8.0000/0"));
    EXPECT_EQ(count(QStringLiteral("select Personnel_Tc from PersonnelBasic where Personnel_id = '00001'")), 2);

    // Opened again: mode 2 with its tiers; mode 4 chosen and saved without tiers.
    TF_ygtc d(QStringLiteral("00001"));
    show(d);
    EXPECT_TRUE(d.RadioButton[2]->isChecked());
    EXPECT_EQ(d.TierList2->rowCount(), 2);
    // The arrow keys move through the modes as clicks do.
    d.RadioButton[2]->setFocus();
    key(d.RadioButton[2], Qt::Key_Down);
    EXPECT_EQ(d.PageControl1->currentIndex(), 3);
    key(d.RadioButton[3], Qt::Key_Down);
    EXPECT_TRUE(d.RadioButton[4]->isChecked());
    EXPECT_EQ(d.PageControl1->currentIndex(), 4);
    EXPECT_EQ(qobject_cast<QGroupBox*>(d.PageControl1->currentWidget())->title(),
              QStringLiteral("按销售额分等级固定金额提成"));
    d.SaveClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(count(QStringLiteral("select Personnel_Tc from PersonnelBasic where Personnel_id = '00001'")), 4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Personnel_Tc where Personnel_id = '00001'")), 0);
}

} // namespace

namespace {

// Warehouses: added from the list (blanks trimmed; a name differing only by blanks refused),
// renamed, and deletion refused while stock is kept in it; every change is in UserWareList at once.
TEST_F(StaffWindowsTest, WarehousesAddedRenamedAndDeletedFromTheList)
{
    TF_Set_WareHouse list;
    show(list);
    EXPECT_EQ(list.StatusText(), QStringLiteral("  F2-添加仓库 F3-修改仓库 F4-删除仓库 Esc-退出"));
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Set_Ware_Add"), [&](QWidget* d) {
        type(d, "AdvEdit1", QStringLiteral(" 一号库 "));
        key(edit(d, "AdvEdit1"), Qt::Key_Return);
    });
    modal.on(QStringLiteral("F_Set_Ware_Add"), [&](QWidget* d) {
        type(d, "AdvEdit1", QStringLiteral("一号库  "));
        {
            yytest::MsgBoxScript boxes;
            boxes.answer(QMessageBox::Ok);
            key(edit(d, "AdvEdit1"), Qt::Key_Return);
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该仓库名称已经存在，请重新输入！")});
        }
        EXPECT_TRUE(d->isVisible());
        type(d, "AdvEdit1", QStringLiteral("二号库"));
        click(d, "Button1");
    });
    key(&list, Qt::Key_F2);
    key(&list, Qt::Key_F2);
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(column(list, QStringLiteral("W_Name")), (QStringList{QStringLiteral("一号库"), QStringLiteral("二号库")}));
    EXPECT_TRUE(UserWareList.contains(QStringLiteral("二号库")));

    select(list, QStringLiteral("W_Name"), QStringLiteral("一号库"));
    exec(QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL) values('一号库','P1',0)"));
    modal.on(QStringLiteral("F_Set_Ware_Add"), [&](QWidget* d) {
        EXPECT_EQ(edit(d, "AdvEdit1")->text(), QStringLiteral("一号库"));
        type(d, "AdvEdit1", QStringLiteral("中心库"));
        key(edit(d, "AdvEdit1"), Qt::Key_Return);
    });
    key(&list, Qt::Key_F3);
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(list.CurrentValue(QStringLiteral("W_Name")), QStringLiteral("中心库"));
    EXPECT_EQ(text(QStringLiteral("select W_Name from Stock where P_ID = 'P1'")), QStringLiteral("中心库"));
    EXPECT_TRUE(UserWareList.contains(QStringLiteral("中心库")));
    EXPECT_FALSE(UserWareList.contains(QStringLiteral("一号库")));
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        key(&list, Qt::Key_F4);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该仓库已经在使用，不能删除！")});
    }
    select(list, QStringLiteral("W_Name"), QStringLiteral("二号库"));
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Yes);
        key(&list, Qt::Key_F4);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("是否要删除该仓库吗?")});
    }
    EXPECT_EQ(column(list, QStringLiteral("W_Name")), QStringList{QStringLiteral("中心库")});
    EXPECT_FALSE(UserWareList.contains(QStringLiteral("二号库")));
}

// Settlement accounts: the opening amount is fixed while money rows name the account, which can
// still be renamed but not deleted; an unused one is deleted after the question.
TEST_F(StaffWindowsTest, SettlementAccountsAmountLockedWhileInUse)
{
    exec(QStringLiteral("insert into Settlement(Settlement,S_Money,dqje) values('现金',100,100),('银行',0,0)"));
    exec(QStringLiteral("insert into Fy_Sr_jl(Settlement) values('现金')"));
    TF_Set_Settlement list;
    show(list);
    EXPECT_EQ(list.Grid->FooterText(list.Grid->ColumnOfField(QStringLiteral("S_Money"))), QStringLiteral("100.00"));

    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Set_SettlementAdd"), [&](QWidget* d) {
        // The longest name the column holds keeps the dialog on the screen.
        type(d, "AdvEdit1", QString(100, QChar(0x8D26)));
        QApplication::processEvents();
        const QRect screen = d->screen()->availableGeometry();
        EXPECT_LE(d->minimumSizeHint().width(), screen.width());
        EXPECT_LE(d->frameGeometry().width(), screen.width());
        // A name in use, then a new one with its opening amount; Enter moves from name to amount.
        type(d, "AdvEdit1", QStringLiteral("银行 "));
        key(edit(d, "AdvEdit1"), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), edit(d, "AdvEdit2"));
        // The opening amount is money: more than two decimals are refused on the field.
        yytest::typeText(edit(d, "AdvEdit2"), QStringLiteral("50.555"));
        {
            yytest::MsgBoxScript boxes;
            boxes.answer(QMessageBox::Ok);
            key(edit(d, "AdvEdit2"), Qt::Key_Return);
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请输入有效的数值！")});
        }
        EXPECT_EQ(QApplication::focusWidget(), edit(d, "AdvEdit2"));
        edit(d, "AdvEdit2")->clear();
        yytest::typeText(edit(d, "AdvEdit2"), QStringLiteral("50.5"));
        {
            yytest::MsgBoxScript boxes;
            boxes.answer(QMessageBox::Ok);
            key(edit(d, "AdvEdit2"), Qt::Key_Return);
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该付款方式已经存在，请重新输入！")});
        }
        EXPECT_EQ(QApplication::focusWidget(), edit(d, "AdvEdit1"));
        type(d, "AdvEdit1", QStringLiteral("微信"));
        key(edit(d, "AdvEdit1"), Qt::Key_Return);
        key(edit(d, "AdvEdit2"), Qt::Key_Return);
    });
    key(&list, Qt::Key_F2);
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(text(QStringLiteral("select S_Money || '/' || dqje from Settlement where Settlement = '微信'")),
              QStringLiteral("50.5000/50.5000"));
    EXPECT_EQ(list.CurrentValue(QStringLiteral("Settlement")), QStringLiteral("微信"));

    select(list, QStringLiteral("Settlement"), QStringLiteral("现金"));
    modal.on(QStringLiteral("F_Set_SettlementAdd"), [&](QWidget* d) {
        EXPECT_FALSE(edit(d, "AdvEdit2")->isEnabled());
        EXPECT_EQ(edit(d, "AdvEdit2")->text(), QStringLiteral("100.00"));
        type(d, "AdvEdit1", QStringLiteral("现金箱"));
        key(edit(d, "AdvEdit1"), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), d->findChild<QWidget*>(QStringLiteral("Button1")));
        key(QApplication::focusWidget(), Qt::Key_Return);
    });
    key(&list, Qt::Key_F3);
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(text(QStringLiteral("select Settlement from Fy_Sr_jl")), QStringLiteral("现金箱"));
    EXPECT_EQ(list.CurrentValue(QStringLiteral("Settlement")), QStringLiteral("现金箱"));
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        key(&list, Qt::Key_F4);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该付款方式已经在使用，不能删除！")});
    }
    select(list, QStringLiteral("Settlement"), QStringLiteral("银行"));
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Yes);
        key(&list, Qt::Key_F4);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("是否要删除该付款方式吗?")});
    }
    QStringList left = column(list, QStringLiteral("Settlement"));
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("微信"), QStringLiteral("现金箱")}));
}

// Branches: continue-adding clears every field; the head office can be renamed but neither
// stopped nor deleted; a branch named on a movement stays.
TEST_F(StaffWindowsTest, BranchesAddedAndTheHeadOfficeKept)
{
    TF_Chain list;
    show(list);
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_ChainAdd"), [&](QWidget* d) {
        type(d, "AdvEdit1", QStringLiteral("02"));
        for (const char* e : {"AdvEdit1", "AdvEdit2", "AdvEdit3", "AdvEdit4"}) {
            key(edit(d, e), Qt::Key_Return);
            yytest::typeText(QApplication::focusWidget(), QStringLiteral("东城"));
        }
        key(edit(d, "AdvEdit5"), Qt::Key_Return);
        for (const char* e : {"AdvEdit1", "AdvEdit2", "AdvEdit3", "AdvEdit4", "AdvEdit5"})
            EXPECT_EQ(edit(d, e)->text(), QString()) << e;
        EXPECT_EQ(QApplication::focusWidget(), edit(d, "AdvEdit1"));
        EXPECT_EQ(list.Grid->RowCount(), 2);
        key(d, Qt::Key_Escape);
    });
    key(&list, Qt::Key_F2);
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(text(QStringLiteral("select Chain_Name || Chain_Tel || Chain_Address || Chain_bz from Chain where Chain_id = '02'")),
              QStringLiteral("东城东城东城东城"));

    select(list, QStringLiteral("Chain_ID"), QStringLiteral("01"));
    modal.on(QStringLiteral("F_ChainAdd"), [&](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改分店"));
        type(d, "AdvEdit2", QStringLiteral("总部"));
        child<QCheckBox>(d, "CheckBox1")->setChecked(true);
        {
            yytest::MsgBoxScript boxes;
            boxes.answer(QMessageBox::Ok);
            key(d, Qt::Key_F5);
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("总店不能停止使用！")});
        }
        child<QCheckBox>(d, "CheckBox1")->setChecked(false);
        key(d, Qt::Key_F5);
    });
    key(&list, Qt::Key_F3);
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(text(QStringLiteral("select Chain_Name from Users where U_Name = 'admin'")), QStringLiteral("总部"));

    exec(QStringLiteral("insert into StockChange(id,Chain_id) values('XS1','02')"));
    const struct {
        const char* code;
        QString refusal;
    } refused[] = {{"01", QStringLiteral("该分店为系统默认不能被删除！")}, {"02", QStringLiteral("该分店已经在使用不能被删除！")}};
    for (const auto& c : refused) {
        select(list, QStringLiteral("Chain_ID"), QLatin1String(c.code));
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        key(&list, Qt::Key_F4);
        EXPECT_EQ(boxes.texts(), QStringList{c.refusal}) << c.code;
    }
    EXPECT_EQ(list.Grid->RowCount(), 2);
}

// The picker: the search runs on Enter; Down moves the cursor, Space chooses; F5 adds an employee
// through the registered dialog and the picker stands on it.
TEST_F(StaffWindowsTest, PickerSearchesChoosesAndAddsThroughTheRegistry)
{
    Nav::RegisterStaffWindows();
    exec(QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_NameShort,Personnel_Stop)"
                        " values('00001','张三','ZS',0),('00002','张小明','ZXM',0),('00003','李四','LS',0),"
                        "('00004','张离职','ZLZ',1)"));
    TF_SelectYG picker;
    picker.RunQuery();
    show(picker);
    EXPECT_EQ(picker.Grid->RowCount(), 3);
    yytest::typeText(picker.Edit1, QStringLiteral("z"));
    key(picker.Edit1, Qt::Key_Return);
    EXPECT_EQ(picker.Grid->RowCount(), 2); // the disabled one is never offered
    key(picker.Edit1, Qt::Key_Down);
    key(picker.Edit1, Qt::Key_Space);
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    EXPECT_EQ(picker.PersonnelName(), QStringLiteral("张小明"));
    EXPECT_EQ(DM->ADOQuery1->FieldByName(QStringLiteral("Personnel_Name")).AsString(), QStringLiteral("张小明"));

    // Matched as text: a % in the search finds nothing.
    picker.Edit1->setText(QStringLiteral("%"));
    key(picker.Edit1, Qt::Key_Return);
    EXPECT_EQ(picker.Grid->RowCount(), 0);
    picker.Edit1->clear();

    show(picker);
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Set_PersonnelAdd"), [&](QWidget* d) {
        EXPECT_FALSE(child<QCheckBox>(d, "CheckBox3")->isVisible());
        type(d, "AdvEdit2", QStringLiteral("王五"));
        key(d, Qt::Key_F5);
    });
    key(&picker, Qt::Key_F5);
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(picker.Grid->RowCount(), 4);
    key(picker.Grid->View(), Qt::Key_Return);
    EXPECT_EQ(picker.PersonnelName(), QStringLiteral("王五"));
    EXPECT_EQ(picker.PersonnelId(), QStringLiteral("00005"));
}

// A document window adds an account by name: the dialog returns the name after the commit, and
// nothing when the name is in use and the operator gives up.
TEST_F(StaffWindowsTest, AccountAddedByNameReturnsItsName)
{
    Nav::RegisterStaffWindows();
    exec(QStringLiteral("insert into Settlement(Settlement,S_Money,dqje) values('现金',0,0)"));
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Set_SettlementAdd"), [&](QWidget* d) {
        type(d, "AdvEdit1", QStringLiteral(" 支付宝 "));
        click(d, "Button1");
    });
    const auto added = RunRegisteredEditor(QStringLiteral("TF_Set_SettlementAdd"), nullptr);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->name, QStringLiteral("支付宝"));

    modal.on(QStringLiteral("F_Set_SettlementAdd"), [&](QWidget* d) {
        type(d, "AdvEdit1", QStringLiteral("现金"));
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        click(d, "Button1");
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该付款方式已经存在，请重新输入！")});
        key(d, Qt::Key_Escape);
    });
    EXPECT_FALSE(RunRegisteredEditor(QStringLiteral("TF_Set_SettlementAdd"), nullptr));
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Settlement")), 2);
    for (const char* name : {"TF_Set_Personnel", "TF_Set_WareHouse", "TF_Set_Settlement", "TF_Chain", "TF_Set_Ware_Add",
                             "TF_Set_PersonnelAdd", "TF_SelectYG"})
        EXPECT_TRUE(Nav::IsWindowRegistered(QLatin1String(name))) << name;
    EXPECT_TRUE(Nav::WindowRegistry::Instance().Find(QStringLiteral("TF_Set_Personnel"))->docked);
}

// The commission dialog is registered by name; the staff windows opened by name (not through the
// menu, which tests the right before) test their right themselves.
TEST_F(StaffWindowsTest, StaffWindowsOpenedByNameTestTheirOwnRight)
{
    Nav::RegisterStaffWindows();
    exec(QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Section,Personnel_Stop,"
                        "Personnel_Tc,Personnel_Tc_Je) values('00001','王五','门店',0,3,12.5)"));
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_ygtc"), [&](QWidget* d) {
        auto* f = static_cast<TF_ygtc*>(d);
        EXPECT_EQ(f->LabelName->text(), QStringLiteral("王五"));
        EXPECT_EQ(f->Mode(), CommissionMode::ProfitPercent);
        EXPECT_EQ(f->Edit3->text(), QStringLiteral("12.50"));
        f->Edit3->setText(QStringLiteral("15.00"));
        key(d, Qt::Key_F5);
    });
    const auto saved = RunRegisteredEditor(QStringLiteral("TF_ygtc"), nullptr, QStringLiteral("00001"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->code, QStringLiteral("00001"));
    EXPECT_EQ(saved->name, QStringLiteral("王五"));
    EXPECT_EQ(text(QStringLiteral("select Personnel_Tc_Je from PersonnelBasic where Personnel_id='00001'")),
              QStringLiteral("15.0000"));
    EXPECT_FALSE(RunRegisteredEditor(QStringLiteral("TF_ygtc"), nullptr, QStringLiteral("99999"))) << "no such employee";
    EXPECT_EQ(modal.pending(), 0);

    // An operator without the rights gets the permission box and no window.
    CurrentUserName = QStringLiteral("op");
    UserRights[1] = QStringLiteral("11111111000111111111011111");
    int denied = 0;
    const auto expectDenial = [&] {
        modal.on(QStringLiteral("F_Popedom"), [&denied](QWidget* p) {
            ++denied;
            yytest::click(p, "Button1");
        });
    };
    for (const char* name : {"TF_Set_Personnel", "TF_Set_WareHouse", "TF_Set_Settlement", "TF_ygtc"}) {
        const Nav::RegisteredWindow* r = Nav::WindowRegistry::Instance().Find(QLatin1String(name));
        ASSERT_NE(r, nullptr) << name;
        expectDenial();
        std::unique_ptr<QWidget> made(r->factory(nullptr));
        EXPECT_EQ(made, nullptr) << name;
    }
    EXPECT_EQ(denied, 4);
    expectDenial();
    EXPECT_FALSE(RunRegisteredEditor(QStringLiteral("TF_ygtc"), nullptr, QStringLiteral("00001")));
    EXPECT_EQ(denied, 5);
    EXPECT_EQ(modal.pending(), 0);
    // The branches and the add dialogs open without a right, as their openers have it.
    for (const char* name : {"TF_Chain", "TF_Set_PersonnelAdd", "TF_Set_SettlementAdd", "TF_Set_Ware_Add"}) {
        std::unique_ptr<QWidget> made(Nav::WindowRegistry::Instance().Find(QLatin1String(name))->factory(nullptr));
        EXPECT_NE(made, nullptr) << name;
    }
    EXPECT_EQ(denied, 5);
    // With the rights, by name as well.
    UserRights[1] = QString();
    std::unique_ptr<QWidget> list(Nav::WindowRegistry::Instance().Find(QStringLiteral("TF_Set_WareHouse"))->factory(nullptr));
    EXPECT_NE(list, nullptr);
    EXPECT_EQ(denied, 5);
}

} // namespace

namespace {

// Shown modally as the navigation shows a list (a dialog around it), Esc and "退出" close the
// dialog itself, not only the list inside it.
// The settlement accounts and the branches, each in the dialog the navigation shows it in: every
// column in view, the opening amounts too.
TEST_F(StaffWindowsTest, ModalListsShowEveryColumn)
{
    exec(QStringLiteral("insert into Settlement(Settlement,S_Money,dqje) values('现金',1000,1000)"));
    QWidget opener; // made by the navigation as a child of the main window
    for (ListWindow* list : std::initializer_list<ListWindow*>{new TF_Set_Settlement(&opener), new TF_Chain(&opener)}) {
        std::unique_ptr<QDialog> frame = ListWindow::InDialog(list, &opener);
        frame->show();
        QApplication::processEvents();
        QTableView* view = list->Grid->View();
        const int last = list->Grid->VisibleColumns().last();
        EXPECT_LE(view->columnViewportPosition(last) + view->columnWidth(last), view->viewport()->width())
            << list->objectName().toStdString() << " in " << frame->width() << " px";
    }
}

TEST_F(StaffWindowsTest, ModalListClosesItsDialog)
{
    for (const char* how : {"Esc", "退出"}) {
        QDialog frame;
        frame.setObjectName(QStringLiteral("F_Set_WareHouse"));
        auto* layout = new QVBoxLayout(&frame);
        auto* list = new TF_Set_WareHouse(&frame);
        layout->addWidget(list);
        yytest::ModalScript modal;
        modal.on(QStringLiteral("F_Set_WareHouse"), [&](QWidget* d) {
            QApplication::setActiveWindow(d);
            if (QLatin1String(how) == QLatin1String("Esc"))
                key(list->Grid->View(), Qt::Key_Escape);
            else
                click(list, "ToolButton4");
        });
        // Left open once the step has acted: ended, and the test fails (the script's own
        // time-out covers a step that never runs).
        QTimer leftOpen;
        QObject::connect(&leftOpen, &QTimer::timeout, &frame, [&] {
            if (modal.pending() == 0 && frame.isVisible()) frame.done(99);
        });
        leftOpen.start(20);
        EXPECT_EQ(frame.exec(), QDialog::Rejected) << how;
        EXPECT_EQ(modal.pending(), 0);
    }
}

} // namespace

namespace {

// "是否禁用" of the grid's menu: its check mark follows the current employee; choosing it
// toggles the flag and the list (without "显示禁用员工") no longer shows a disabled one.
TEST_F(StaffWindowsTest, EmployeeDisabledFromTheGridMenu)
{
    exec(QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('00001','王五',0)"));
    TF_Set_Personnel list;
    show(list);
    // Opens the grid's menu, reads the item's check mark and chooses it.
    auto chooseDisable = [&] {
        bool checked = false, found = false;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            for (QAction* a : menu->actions())
                if (a->text() == QStringLiteral("是否禁用")) {
                    found = true;
                    checked = a->isChecked();
                    menu->close();
                    a->trigger();
                    return;
                }
            menu->close();
        });
        emit list.Grid->View()->customContextMenuRequested(QPoint(5, 5));
        EXPECT_TRUE(found);
        return checked;
    };
    EXPECT_FALSE(chooseDisable());
    EXPECT_EQ(count(QStringLiteral("select Personnel_Stop from PersonnelBasic where Personnel_id = '00001'")), 1);
    EXPECT_EQ(list.Grid->RowCount(), 0);
    QTest::mouseClick(list.CheckBox1, Qt::LeftButton);
    EXPECT_EQ(list.Grid->RowCount(), 1);
    EXPECT_TRUE(chooseDisable());
    EXPECT_EQ(count(QStringLiteral("select Personnel_Stop from PersonnelBasic where Personnel_id = '00001'")), 0);
    EXPECT_EQ(list.CurrentValue(QStringLiteral("Personnel_id")), QStringLiteral("00001"));
}

} // namespace

namespace {

// The employee list as the operator meets it: tool bar captions and key hints, the status line,
// the criteria bar, the columns (the branch hidden), the grid menu; the search by Enter and by
// "查询"; a double click modifies; on an empty list F3, F4, F5 and F7 do nothing; F5 exports
// ("导出完成！") and F6 previews under "员工信息表".
TEST_F(StaffWindowsTest, TheEmployeeListsToolBarMenuSearchAndEmptyList)
{
    TF_Set_Personnel list;
    show(list);
    struct Tool {
        const char* name;
        const char* text;
        const char* hint;
    };
    for (const Tool& t : {Tool{"ToolButton1", "添加员工", "快捷键是：F2"}, Tool{"ToolButton2", "修改员工", "快捷键是：F3"},
                          Tool{"ToolButton3", "删除员工", "快捷键是：F4"}, Tool{"ToolButton4", "导出员工", "快捷键是：F5"},
                          Tool{"ToolButton5", "打印", "快捷键是：F6"}, Tool{"ToolButton6", "设置提成", "快捷键是：F7"},
                          Tool{"ToolButton7", "退出", "快捷键是：Esc"}}) {
        auto* b = child<QAbstractButton>(&list, t.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf8(t.text)) << t.name;
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(t.hint)) << t.name;
    }
    EXPECT_EQ(child<QLabel>(&list, "StatusBar1")->text(),
              QStringLiteral("  F2-添加员工 F3-修改员工 F4-删除员工 F5-导出员工 F6-打印 F7-设置提成 Esc-退出"));
    QStringList labels;
    for (QLabel* l : list.findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("员工编号或名称：")));
    EXPECT_EQ(list.CheckBox1->text(), QStringLiteral("显示禁用员工"));
    QStringList titles;
    for (int c = 0; c < list.Grid->Model()->columnCount(); ++c)
        if (!list.Grid->View()->isColumnHidden(c)) titles << list.Grid->Model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"员工编号", "员工姓名", "所在部门", "是否禁用", "备注"}));

    // An empty list: modify, delete, export and commission do nothing (no dialog, no box).
    {
        yytest::ModalScript modal;
        yytest::MsgBoxScript boxes;
        for (Qt::Key k : {Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F7})
            key(&list, k);
        EXPECT_TRUE(boxes.texts().isEmpty());
    }

    exec(QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_NameShort,Personnel_Stop) values"
                        "('00001','王五','WW',0),('00002','赵六','ZL',0)"));
    auto* search = child<QLineEdit>(&list, "SearchEdit");
    yytest::typeText(search, QStringLiteral("zl"));
    key(search, Qt::Key_Return);
    EXPECT_EQ(column(list, QStringLiteral("Personnel_Name")), QStringList{QStringLiteral("赵六")});
    search->clear();
    click(&list, "Button1"); // 查询
    EXPECT_EQ(column(list, QStringLiteral("Personnel_Name")), (QStringList{QStringLiteral("王五"), QStringLiteral("赵六")}));
    EXPECT_EQ(list.Grid->FooterText(list.Grid->ColumnOfField(QStringLiteral("Personnel_id"))), QStringLiteral("记录数："));
    EXPECT_EQ(list.Grid->FooterValue(QStringLiteral("Personnel_Name")).toInt(), 2);

    // The grid's menu: every entry in its order, export and print under their menu captions after
    // the delete, the column chooser last.
    QStringList menu;
    for (const QString& c : yytest::captions(yytest::openContextMenu(list.Grid->View(), QPoint(5, 5))))
        if (!c.isEmpty()) menu << c; // separators
    EXPECT_EQ(menu, (QStringList{"添加员工", "修改员工", "删除员工", "导    出", "打    印", "提成设置", "是否禁用",
                                 "设置显示列"}));

    // A double click modifies the employee under the pointer; the commission from the menu.
    QTableView* view = list.Grid->View();
    const QPoint at = view->visualRect(view->model()->index(1, 1)).center();
    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Set_PersonnelAdd"), [](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("修改员工"));
        EXPECT_EQ(edit(d, "AdvEdit2")->text(), QStringLiteral("赵六"));
        key(d, Qt::Key_Escape);
    });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(modal.pending(), 0);
    modal.on(QStringLiteral("F_ygtc"), [](QWidget* d) {
        EXPECT_EQ(static_cast<TF_ygtc*>(d)->LabelName->text(), QStringLiteral("赵六"));
        key(d, Qt::Key_Escape);
    });
    yytest::openContextMenu(list.Grid->View(), QPoint(5, 5), QStringLiteral("提成设置"));
    EXPECT_EQ(modal.pending(), 0);

    // F5: the save dialog, the file, "导出完成！"; F6: the preview under its title.
    QTemporaryDir dir;
    modal.on(QStringLiteral("SaveDialog1"), [&](QWidget* d) {
        auto* dialog = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(dir.filePath(QStringLiteral("员工")));
        static_cast<QDialog*>(dialog)->accept();
    });
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        key(&list, Qt::Key_F5);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导出完成！")});
    }
    EXPECT_FALSE(QDir(dir.path()).entryList({QStringLiteral("员工.xls*")}, QDir::Files).isEmpty());
    modal.on(QStringLiteral("PrintPreview"), [](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("员工信息表"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    key(&list, Qt::Key_F6);
    EXPECT_EQ(modal.pending(), 0);
}

// The commission dialog's pages: no commission with its text, per goods, the profit percentage
// (stored with two decimals), fixed-amount tiers with their captions and description, a tier
// deleted, the panel's "取消"; Esc and "退出(Esc)" leave everything stored as it was.
TEST_F(StaffWindowsTest, TheCommissionDialogsModesPagesAndWaysOut)
{
    exec(QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Section,Personnel_Tc,Personnel_Tc_Je)"
                        " values('00001','王五','前台',0,0)"));
    auto mode = [&] { return count(QStringLiteral("select Personnel_Tc from PersonnelBasic where Personnel_id='00001'")); };
    {
        TF_ygtc d(QStringLiteral("00001"));
        show(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("员工提成设置"));
        EXPECT_EQ(d.LabelCode->text(), QStringLiteral("00001"));
        EXPECT_EQ(d.LabelSection->text(), QStringLiteral("前台"));
        QStringList radios;
        for (QRadioButton* r : d.RadioButton)
            radios << r->text();
        EXPECT_EQ(radios, (QStringList{"该员不参与提成", "按商品销售提成", "按销售额分等级百分比提成",
                                       "按销售利润百分比提成", "按销售额分等级固定金额提成"}));
        EXPECT_EQ(d.PageControl1->currentIndex(), 0);
        auto* page0 = qobject_cast<QLabel*>(d.PageControl1->currentWidget());
        ASSERT_NE(page0, nullptr);
        EXPECT_EQ(page0->text(), QStringLiteral("该员工不参与任何提成"));
        EXPECT_EQ(d.Button1->text(), QStringLiteral("保存(F5)"));
        EXPECT_EQ(d.Button2->text(), QStringLiteral("退出(Esc)"));

        // Fixed-amount tiers: the panel's captions, two tiers, the first deleted, a third cancelled.
        QTest::mouseClick(d.RadioButton[4], Qt::LeftButton, {}, QPoint(5, 5));
        click(&d, "AddTier4");
        EXPECT_EQ(d.TierValueLabel->text(), QStringLiteral("提成金额："));
        EXPECT_EQ(d.TierUnit->text(), QStringLiteral("元"));
        for (const char* v : {"100", "500", "10"}) {
            QLineEdit* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(e, nullptr);
            e->selectAll();
            yytest::typeText(e, QString::fromLatin1(v));
            key(e, Qt::Key_Return);
        }
        click(&d, "AddTier4");
        for (const char* v : {"500", "900", "20"}) {
            QLineEdit* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(e, nullptr);
            e->selectAll();
            yytest::typeText(e, QString::fromLatin1(v));
            key(e, Qt::Key_Return);
        }
        ASSERT_EQ(d.TierList4->rowCount(), 2);
        EXPECT_EQ(d.TierList4->item(0, 3)->text(), QStringLiteral("100.00至500.00元提成10.00元"));
        d.TierList4->setCurrentCell(0, 0);
        click(&d, "DeleteTier4");
        ASSERT_EQ(d.TierList4->rowCount(), 1);
        EXPECT_EQ(d.TierList4->item(0, 0)->text(), QStringLiteral("500.00"));
        click(&d, "AddTier4");
        yytest::typeText(d.TierStart, QStringLiteral("7"));
        click(&d, "PanelCancel");
        EXPECT_FALSE(d.Panel1->isVisible());
        EXPECT_EQ(d.TierList4->rowCount(), 1);
        // Esc: nothing stored.
        key(&d, Qt::Key_Escape);
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    EXPECT_EQ(mode(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Personnel_Tc")), 0);
    {
        TF_ygtc d(QStringLiteral("00001"));
        show(d);
        QTest::mouseClick(d.RadioButton[3], Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(qobject_cast<QGroupBox*>(d.PageControl1->currentWidget())->title(), QStringLiteral("按销售利润百分比提成"));
        d.Edit3->setFocus();
        d.Edit3->selectAll();
        yytest::typeText(d.Edit3, QStringLiteral("12.5"));
        click(&d, "Button1");
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(mode(), 3);
    EXPECT_EQ(text(QStringLiteral("select Personnel_Tc_Je::text from PersonnelBasic where Personnel_id='00001'")),
              QStringLiteral("12.5000"));
    {
        TF_ygtc d(QStringLiteral("00001"));
        show(d);
        EXPECT_TRUE(d.RadioButton[3]->isChecked());
        EXPECT_EQ(d.Edit3->text(), QStringLiteral("12.50"));
        QTest::mouseClick(d.RadioButton[1], Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(d.PageControl1->currentIndex(), 1);
        click(&d, "Button2"); // 退出(Esc)
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    EXPECT_EQ(mode(), 3);
    {
        TF_ygtc d(QStringLiteral("00001"));
        show(d);
        QTest::mouseClick(d.RadioButton[1], Qt::LeftButton, {}, QPoint(5, 5));
        key(&d, Qt::Key_F5);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(mode(), 1);
    EXPECT_EQ(text(QStringLiteral("select Personnel_Tc_Je::text from PersonnelBasic where Personnel_id='00001'")),
              QStringLiteral("0.0000"));
}

} // namespace

namespace {

// The warehouse list and its dialog by every key and button: captions and hints, an empty list,
// the empty-name refusal, 退出 and Esc, a new warehouse given to every operator, a modify by
// double click with the name unchanged (branch columns cleared, nothing else), a rename onto
// another's name refused, a warehouse only movements name deleted, sorting and the filter row,
// and the operator's warehouse list read again when the list closes.
TEST_F(StaffWindowsTest, TheWarehouseListAndDialogByEveryKeyAndButton)
{
    exec(QStringLiteral("insert into Users(id,U_Name) values('09','zhang')"));
    auto list = std::make_unique<TF_Set_WareHouse>();
    show(*list);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("仓库设置"));
    struct Tool {
        const char* name;
        const char* text;
        const char* hint;
    };
    for (const Tool& t : {Tool{"ToolButton1", "添加仓库", "快捷键是：F2"}, Tool{"ToolButton2", "修改仓库", "快捷键是：F3"},
                          Tool{"ToolButton3", "删除仓库", "快捷键是：F4"}, Tool{"ToolButton4", "退出", "快捷键是：Esc"}}) {
        auto* b = child<QAbstractButton>(list.get(), t.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf8(t.text)) << t.name;
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(t.hint)) << t.name;
    }
    EXPECT_EQ(list->Grid->Model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("仓库名称"));
    {
        yytest::ModalScript modal; // nothing opens on an empty list
        yytest::MsgBoxScript boxes;
        key(list.get(), Qt::Key_F3);
        key(list.get(), Qt::Key_F4);
        EXPECT_TRUE(boxes.texts().isEmpty());
    }

    yytest::ModalScript modal;
    modal.on(QStringLiteral("F_Set_Ware_Add"), [&](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("仓库设置"));
        QStringList labels;
        for (QLabel* l : d->findChildren<QLabel*>())
            labels << l->text();
        EXPECT_TRUE(labels.contains(QStringLiteral("仓库名称："))) << labels.join('|').toStdString();
        EXPECT_EQ(child<QAbstractButton>(d, "Button1")->text(), QStringLiteral("保存"));
        EXPECT_EQ(child<QAbstractButton>(d, "Button2")->text(), QStringLiteral("退出"));
        {
            yytest::MsgBoxScript boxes;
            boxes.answer(QMessageBox::Ok);
            type(d, "AdvEdit1", QStringLiteral("   "));
            key(edit(d, "AdvEdit1"), Qt::Key_Return);
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("仓库名称不能为空！"));
            EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统信息"));
        }
        EXPECT_EQ(QApplication::focusWidget(), edit(d, "AdvEdit1"));
        click(d, "Button2");
    });
    modal.on(QStringLiteral("F_Set_Ware_Add"), [&](QWidget* d) {
        type(d, "AdvEdit1", QStringLiteral("西库"));
        key(d, Qt::Key_Escape);
    });
    modal.on(QStringLiteral("F_Set_Ware_Add"), [&](QWidget* d) {
        type(d, "AdvEdit1", QStringLiteral("东库"));
        key(edit(d, "AdvEdit1"), Qt::Key_Return);
    });
    modal.on(QStringLiteral("F_Set_Ware_Add"), [&](QWidget* d) {
        type(d, "AdvEdit1", QStringLiteral("北库"));
        click(d, "Button1");
    });
    for (int i = 0; i < 4; ++i)
        key(list.get(), Qt::Key_F2);
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from WareBasic where W_Name='西库'")), 0);
    EXPECT_EQ(text(QStringLiteral("select string_agg(U_Name, ',' order by U_Name) from U_Ware where W_Name='东库'")),
              text(QStringLiteral("select string_agg(U_Name, ',' order by U_Name) from Users")));
    EXPECT_TRUE(UserWareList.contains(QStringLiteral("东库")));
    EXPECT_EQ(list->Grid->FooterText(0), QStringLiteral("记录数：2")); // the only column: caption and count

    // Sorting by the title and the filter row, on the rows loaded.
    EXPECT_EQ(column(*list, QStringLiteral("W_Name")), (QStringList{"东库", "北库"}));
    QHeaderView* header = list->Grid->View()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    EXPECT_EQ(column(*list, QStringLiteral("W_Name")), (QStringList{"北库", "东库"})) << "pinyin order: bei before dong";
    ASSERT_NE(list->findChild<QLineEdit*>(QStringLiteral("Filter_W_Name")), nullptr);
    yytest::typeText(list->findChild<QLineEdit*>(QStringLiteral("Filter_W_Name")), QStringLiteral("东"));
    EXPECT_EQ(column(*list, QStringLiteral("W_Name")), QStringList{QStringLiteral("东库")});
    list->findChild<QLineEdit*>(QStringLiteral("Filter_W_Name"))->clear();

    // A modify with the name unchanged (by a double click): only the warehouse row, branch cleared.
    exec(QStringLiteral("update WareBasic set Chain_Name='一分店', Chain_ID='01' where W_Name='东库'"));
    exec(QStringLiteral("insert into StockChange(id,W_Name,P_ID) values('RK1','北库','P1')"));
    QTableView* view = list->Grid->View();
    const int shown = column(*list, QStringLiteral("W_Name")).indexOf(QStringLiteral("东库"));
    ASSERT_GE(shown, 0);
    const QPoint at = view->visualRect(view->model()->index(shown, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at); // the double click's first press
    modal.on(QStringLiteral("F_Set_Ware_Add"), [&](QWidget* d) {
        EXPECT_EQ(edit(d, "AdvEdit1")->text(), QStringLiteral("东库"));
        click(d, "Button1");
    });
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(text(QStringLiteral("select coalesce(Chain_Name,'') || '/' || coalesce(Chain_ID,'') from WareBasic where W_Name='东库'")),
              QStringLiteral("/"));
    EXPECT_EQ(text(QStringLiteral("select W_Name from StockChange where id='RK1'")), QStringLiteral("北库"));

    // Renamed onto the other's name: refused, the focus on the name, nothing changed.
    modal.on(QStringLiteral("F_Set_Ware_Add"), [&](QWidget* d) {
        type(d, "AdvEdit1", QStringLiteral(" 北库 "));
        {
            yytest::MsgBoxScript boxes;
            boxes.answer(QMessageBox::Ok);
            key(edit(d, "AdvEdit1"), Qt::Key_Return);
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该仓库名称已经存在，请重新输入！")});
        }
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), edit(d, "AdvEdit1"));
        key(d, Qt::Key_Escape);
    });
    key(list.get(), Qt::Key_F3);
    EXPECT_EQ(modal.pending(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from WareBasic where W_Name in ('东库','北库')")), 2);

    // Only movements name 北库 (no stock row): it is deleted, with its operators' rows.
    const int north = column(*list, QStringLiteral("W_Name")).indexOf(QStringLiteral("北库"));
    ASSERT_GE(north, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(north, 0)).center());
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Yes);
        key(list.get(), Qt::Key_F4);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统提示"));
        EXPECT_EQ(boxes.shown()[0].defaultButton, QMessageBox::No);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from WareBasic where W_Name='北库'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from U_Ware where W_Name='北库'")), 0);
    EXPECT_EQ(column(*list, QStringLiteral("W_Name")), QStringList{QStringLiteral("东库")});

    // Closing reads the operator's warehouses again.
    UserWareList.clear();
    key(list.get(), Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(UserWareList.contains(QStringLiteral("东库")));
}

} // namespace
