// The operator list and its add and edit dialog, driven like a user.

#include "core/auth/PasswordHash.h"
#include "core/auth/Rights.h"
#include "platform/widgets/DataGrid.h"
#include "shell/mainwin/TForm1.h"
#include "shell/rights/OperatorEvents.h"
#include "shell/rights/TF_Set_Use.h"
#include "shell/rights/TF_Set_UseAdd.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/ModalScript.h"
#include "tests/shell/rights/RightsFixture.h"
#include "tests/harness/Typing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using yytest::child;
using yytest::click;
using yytest::type;

// Gives each test two warehouses, 总仓 and 门店, on top of what the base fixture prepares. The
// dialog's warehouse list shows them in that order, which the tests rely on when they read items 0
// and 1.
class OperatorWindowsTest : public yytest::RightsFixture {
protected:
    void SetUp() override
    {
        RightsFixture::SetUp();
        addWarehouses({QStringLiteral("总仓"), QStringLiteral("门店")});
    }

    // Ticks one warehouse by its exact name. The ASSERT needs a void function and leaves this
    // helper alone, not the calling test: with no match or several, nothing is ticked and the
    // caller carries on with a failure recorded.
    static void tickWare(QWidget* dialog, const QString& ware)
    {
        auto* list = child<QListWidget>(dialog, "CheckListBox1");
        const auto found = list->findItems(ware, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        found.first()->setCheckState(Qt::Checked);
    }
};

TEST_F(OperatorWindowsTest, DeniedRightShowsTheBoxAndOpensNothing)
{
    CurrentUserName = QStringLiteral("张三");
    // The one 0 is the 11th character, so that position decides here. The next test uses the
    // opposite string, with a 1 at position 11 and 0 everywhere else.
    UserRights[1] = QStringLiteral("11111111110111");
    yytest::ModalScript script;
    // The handler has to be registered before the call, because a modal window blocks until
    // something closes it.
    script.on(QStringLiteral("F_Popedom"), [](QWidget* box) { click(box, "Button1"); });
    EXPECT_FALSE(ShowOperatorSettings());
    EXPECT_EQ(script.pending(), 0);
    // The list of windows seen is compared as a whole, so a second window after the refusal would
    // fail the test too.
    EXPECT_EQ(script.seen(), QStringList{QStringLiteral("F_Popedom")}) << "the operator list never opened";
}

TEST_F(OperatorWindowsTest, AllowedRightOpensTheList)
{
    CurrentUserName = QStringLiteral("张三");
    // All zeros except the 11th character: this one right is enough to open the list.
    UserRights[1] = QStringLiteral("0000000000100");
    addOperator(QStringLiteral("02"), QStringLiteral("张三"), true, true);
    QStringList names;
    QString footer, count;
    yytest::ModalScript script;
    // The list window lives just as long as the modal call, so the handler copies the grid texts
    // into locals and the checks run afterwards. Escape at the end closes the window and lets
    // ShowOperatorSettings return.
    script.on(QStringLiteral("F_Set_Use"), [&](QWidget* list) {
        auto* grid = child<DataGrid>(list, "DBGridEh1");
        for (int row = 0; row < grid->RowCount(); ++row)
            names.append(grid->CellText(row, 0));
        footer = grid->FooterText(0);
        count = grid->FooterText(1);
        QTest::keyClick(list, Qt::Key_Escape);
    });
    EXPECT_TRUE(ShowOperatorSettings());
    EXPECT_EQ(script.seen(), QStringList{QStringLiteral("F_Set_Use")});
    // admin is in the database before the test adds anyone, so the grid has two rows and the
    // footer counts 2.
    EXPECT_EQ(names, (QStringList{QStringLiteral("admin"), QStringLiteral("张三")}));
    EXPECT_EQ(footer, QStringLiteral("记录数："));
    EXPECT_EQ(count, QStringLiteral("2"));
}

// Follows one new operator from the add button through the dialog into the tables and back to the
// selected row of the list.
TEST_F(OperatorWindowsTest, AddThroughTheList)
{
    TF_Set_Use list;
    EXPECT_EQ(list.RecordCount(), 1);
    yytest::ModalScript script;
    script.on(QStringLiteral("F_Set_UseAdd"), [](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("添加操作员"));
        EXPECT_TRUE(child<QCheckBox>(d, "CheckBox1")->isChecked());
        // The box is disabled because this test leaves CurrentChainID alone;
        // HeadOfficeChoosesTheBranch sets it to 01 and finds the box enabled.
        EXPECT_FALSE(child<QComboBox>(d, "AdvComboBox1")->isEnabled()) << "branches only in the head office";
        type(d, "AdvEdit1", QStringLiteral("王五"));
        type(d, "AdvEdit2", QStringLiteral("secret"));
        type(d, "AdvEdit3", QStringLiteral("secret"));
        tickWare(d, QStringLiteral("门店"));
        click(d, "Button1");
    });
    // The click returns after the modal dialog has closed, so the list has already been reloaded
    // when the checks below run.
    click(&list, "BtnAdd");
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(list.RecordCount(), 2);
    EXPECT_EQ(list.CurrentName(), QStringLiteral("王五")) << "the list goes to the new operator";
    const QString id = list.CurrentId();
    // admin holds 01, so the next id is 02, kept as text with its leading zero.
    EXPECT_EQ(id, QStringLiteral("02"));
    // Two checks are needed: the typed password must match the stored value, and the stored value
    // must have the form of a hash, not clear text.
    EXPECT_TRUE(VerifyPassword(QStringLiteral("secret"), column(id, QStringLiteral("U_Pass"))).ok);
    EXPECT_TRUE(IsPasswordHash(column(id, QStringLiteral("U_Pass"))));
    // 总仓 was left unticked, so one row is expected. The warehouses are looked up by operator name,
    // not by id.
    EXPECT_EQ(waresOf(QStringLiteral("王五")), QStringList{QStringLiteral("门店")});
}

TEST_F(OperatorWindowsTest, BadInputGetsAMessageAndWritesNothing)
{
    // This operator makes the name in the last case a duplicate. Together with admin he also
    // accounts for the 2 users expected at the end.
    addOperator(QStringLiteral("02"), QStringLiteral("张三"));
    struct Case {
        const char* what;
        QString name, password, confirm;
        bool backOffice;
        QString message;
        // Object name of the field that must have the focus once the message is closed.
        const char* focus;
    };
    // Each case is meant to trip one check and pass the rest. Two blanks count as an empty name,
    // and two empty passwords count as equal, so the last two cases get past the password
    // comparison.
    const Case cases[] = {
        {"blank name", QStringLiteral("  "), {}, {}, true, QStringLiteral("操作员名称不能为空！"), "AdvEdit1"},
        {"passwords differ", QStringLiteral("王五"), QStringLiteral("a"), QStringLiteral("b"), true,
         QStringLiteral("两次输入的密码不相同，请重新输入！"), "AdvEdit2"},
        {"no access", QStringLiteral("王五"), {}, {}, false, QStringLiteral("请选择操作权限！"), "AdvEdit2"},
        {"name in use",
         QStringLiteral("张三"),
         {},
         {},
         true,
         QStringLiteral("该操作员名称已经存在，请重新输入！"),
         "AdvEdit1"},
    };
    for (const Case& c : cases) {
        // A new dialog for each case keeps text and focus of the previous one out of the result.
        TF_Set_UseAdd dialog;
        type(&dialog, "AdvEdit1", c.name);
        type(&dialog, "AdvEdit2", c.password);
        type(&dialog, "AdvEdit3", c.confirm);
        child<QCheckBox>(&dialog, "CheckBox1")->setChecked(c.backOffice);
        // The script must exist before the click, since the message box would otherwise wait for a
        // user.
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        click(&dialog, "Button1");
        EXPECT_EQ(boxes.texts(), QStringList{c.message}) << c.what;
        EXPECT_EQ(boxes.shown().value(0).caption, QStringLiteral("系统信息")) << c.what;
        // QWidget::focusWidget reports the child that last asked for the focus, so this works
        // although the dialog is not shown.
        EXPECT_EQ(dialog.focusWidget(), child<QWidget>(&dialog, c.focus)) << c.what;
        // A new QDialog already reports Rejected; a save that went through would have turned this
        // into Accepted.
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.what << ": the dialog stays open";
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Users")).toInt(), 2);
    // A refused input must not leave a row in the use log either.
    EXPECT_EQ(useLogRows(), 0);
}

TEST_F(OperatorWindowsTest, EditNeverShowsTheStoredPassword)
{
    // Runs once with a password stored as clear text and once with a hashed one, as U_Pass can
    // hold both forms.
    for (const QString& stored : {QStringLiteral("clear-text"), HashPassword(QStringLiteral("hashed"))}) {
        // The second round adds the same id again, so the row of the first round has to go.
        exec(QStringLiteral("delete from Users where id='02'"));
        addOperator(QStringLiteral("02"), QStringLiteral("张三"), true, true, stored);
        // The warehouse row from the first round may still be there, hence the conflict clause.
        exec(QStringLiteral("insert into U_Ware(U_Name,w_name) values('张三','总仓') on conflict do nothing"));

        TF_Set_UseAdd dialog;
        ASSERT_TRUE(dialog.LoadOperator(QStringLiteral("02")));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("修改操作员"));
        EXPECT_EQ(child<QLineEdit>(&dialog, "AdvEdit1")->text(), QStringLiteral("张三"));
        EXPECT_TRUE(child<QLineEdit>(&dialog, "AdvEdit2")->text().isEmpty());
        EXPECT_TRUE(child<QLineEdit>(&dialog, "AdvEdit3")->text().isEmpty());
        EXPECT_TRUE(child<QCheckBox>(&dialog, "CheckBox2")->isChecked());
        auto* wares = child<QListWidget>(&dialog, "CheckListBox1");
        EXPECT_EQ(wares->item(0)->checkState(), Qt::Checked);
        EXPECT_EQ(wares->item(1)->checkState(), Qt::Unchecked);

        // Saving untouched keeps the password as it is.
        click(&dialog, "Button1");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // Compares the raw column: empty password fields mean no change, and a clear-text password
        // is not turned into a hash on the way.
        EXPECT_EQ(column(QStringLiteral("02"), QStringLiteral("U_Pass")), stored);
    }
}

// Walks the dialog with Enter alone. The passwords stay empty and CheckBox1 keeps its initial
// tick, which is enough for a valid operator.
TEST_F(OperatorWindowsTest, KeysMoveOnAndSave)
{
    TF_Set_UseAdd dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto* name = child<QLineEdit>(&dialog, "AdvEdit1");
    name->setFocus();
    yytest::typeText(name, QStringLiteral("钱七"));
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(dialog.focusWidget(), child<QWidget>(&dialog, "AdvEdit2"));
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog.focusWidget(), child<QWidget>(&dialog, "AdvEdit3"));
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    // Enter passes over AdvComboBox1 because it is disabled outside the head office.
    EXPECT_EQ(dialog.focusWidget(), child<QWidget>(&dialog, "Button1")) << "the branch box is not in use";
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Users where U_Name='钱七'")).toInt(), 1);
}

TEST_F(OperatorWindowsTest, HeadOfficeChoosesTheBranch)
{
    // Must be set before the dialog is built, as the branch box is checked straight after
    // construction.
    CurrentChainID = QStringLiteral("01");
    exec(QStringLiteral("insert into Chain(Chain_id,Chain_Name) values('02','东门店')"));
    TF_Set_UseAdd dialog;
    auto* branch = child<QComboBox>(&dialog, "AdvComboBox1");
    ASSERT_TRUE(branch->isEnabled());
    EXPECT_EQ(branch->count(), 2);
    branch->setCurrentIndex(branch->findText(QStringLiteral("东门店")));
    type(&dialog, "AdvEdit1", QStringLiteral("孙八"));
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // F5 goes to the dialog itself and saves just as Button1 does.
    QTest::keyClick(&dialog, Qt::Key_F5);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The user row keeps both the id and the name of the branch, so the expected text joins them
    // as 02/东门店.
    EXPECT_EQ(scalar(QStringLiteral("select Chain_ID||'/'||Chain_Name from Users where U_Name='孙八'")).toString(),
              QStringLiteral("02/东门店"));

    TF_Set_UseAdd edit;
    // SavedId hands over the id given to the new operator, so the edit dialog can load that row
    // and show its branch again.
    ASSERT_TRUE(edit.LoadOperator(dialog.SavedId()));
    EXPECT_EQ(child<QComboBox>(&edit, "AdvComboBox1")->currentText(), QStringLiteral("东门店"));
}

TEST_F(OperatorWindowsTest, AdministratorCannotBeRenamedDeletedOrGranted)
{
    TF_Set_Use list;
    ASSERT_TRUE(list.Locate(QStringLiteral("01")));
    {
        yytest::MsgBoxScript boxes;
        // One answer for each of the two refusals; the texts below must come in the order of the
        // clicks.
        boxes.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
        click(&list, "BtnDelete");
        click(&list, "BtnGrant");
        EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("admin为系统管理员不能删除！"),
                                              QStringLiteral("admin为系统管理员，已有所有权限，不能授权了！")}));
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Users where U_Name='admin'")).toInt(), 1);

    // Starts as true so that a handler that does not run fails the last check instead of passing
    // it.
    bool nameEnabled = true;
    yytest::ModalScript script;
    script.on(QStringLiteral("F_Set_UseAdd"), [&](QWidget* d) {
        nameEnabled = child<QLineEdit>(d, "AdvEdit1")->isEnabled();
        // Closes the modal dialog, without which the click on BtnEdit would not return.
        click(d, "Button2");
    });
    click(&list, "BtnEdit");
    EXPECT_EQ(script.pending(), 0);
    EXPECT_FALSE(nameEnabled);
}

TEST_F(OperatorWindowsTest, DeleteAsksFirst)
{
    addOperator(QStringLiteral("02"), QStringLiteral("张三"));
    // Gives the operator a warehouse row, so the last check can show that deleting him removes it
    // as well.
    exec(QStringLiteral("insert into U_Ware(U_Name,w_name) values('张三','总仓')"));
    TF_Set_Use list;
    list.show();
    QApplication::setActiveWindow(&list);
    ASSERT_TRUE(list.Locate(QStringLiteral("02")));
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::No);
        // F4 takes the same path as BtnDelete, so the refusal is tried by key and the consent by
        // button.
        QTest::keyClick(&list, Qt::Key_F4);
        // An ASSERT, because the next lines index the first box.
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统提示"));
        EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("是否要删除该操作员?"));
    }
    EXPECT_EQ(list.RecordCount(), 2);
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Yes);
        click(&list, "BtnDelete");
    }
    EXPECT_EQ(list.RecordCount(), 1);
    EXPECT_TRUE(waresOf(QStringLiteral("张三")).isEmpty());
}

TEST_F(OperatorWindowsTest, RenamingTheLoggedInOperatorTellsTheMainWindow)
{
    addOperator(QStringLiteral("02"), QStringLiteral("张三"));
    CurrentUserName = QStringLiteral("张三");
    // The spy must be connected before the rename, or the signal would be missed.
    QSignalSpy renamed(OperatorEvents::Instance(), &OperatorEvents::CurrentOperatorRenamed);
    TForm1 mainWindow(nullptr, false);
    mainWindow.RzStatusPane1->setText(QStringLiteral("当前操作员：张三"));

    TF_Set_Use list;
    ASSERT_TRUE(list.Locate(QStringLiteral("02")));
    yytest::ModalScript script;
    script.on(QStringLiteral("F_Set_UseAdd"), [](QWidget* d) {
        type(d, "AdvEdit1", QStringLiteral("张三丰"));
        click(d, "Button1");
    });
    list.show();
    QTableView* grid = child<DataGrid>(&list, "DBGridEh1")->View();
    // Row 0 is admin, so row 1 is 张三. The rectangle is in viewport coordinates, which is why the
    // mouse events go to the viewport and not to the grid.
    const QPoint row = grid->visualRect(grid->model()->index(1, 0)).center();
    // A Qt item view accepts a double click on the cell that was pressed before it, so a single
    // click goes first.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(script.pending(), 0);
    // Exactly one signal is expected, and the next line reads its argument, hence the ASSERT.
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(0).toString(), QStringLiteral("张三丰"));
    EXPECT_EQ(mainWindow.RzStatusPane1->text(), QStringLiteral("当前操作员：张三丰"));
    EXPECT_EQ(CurrentUserName, QStringLiteral("张三丰"));
    // The test ticks no warehouse for this operator, yet after the rename the list holds both.
    EXPECT_EQ(UserWareList, (QStringList{QStringLiteral("总仓"), QStringLiteral("门店")}));
    EXPECT_EQ(list.CurrentName(), QStringLiteral("张三丰"));
}

TEST_F(OperatorWindowsTest, SaveFailureKeepsTheDialogOpen)
{
    addOperator(QStringLiteral("02"), QStringLiteral("张三"));
    // Makes the database itself refuse part of the save, by a trigger that raises an error on each
    // updated row.
    exec(QStringLiteral("create function refuse_update() returns trigger language plpgsql as "
                        "$$ begin raise exception '测试拒绝保存'; end $$"));
    exec(QStringLiteral("create trigger refuse_update before update on StockChange for each row "
                        "execute function refuse_update()"));
    // A row-level trigger fires for rows that are really updated, so one row with the old name
    // must exist. Inserting it is not refused, since the trigger covers updates alone.
    exec(QStringLiteral("insert into StockChange(U_Name) values('张三')"));

    TF_Set_UseAdd dialog;
    ASSERT_TRUE(dialog.LoadOperator(QStringLiteral("02")));
    // The new name makes the save update StockChange too, which runs into the trigger.
    type(&dialog, "AdvEdit1", QStringLiteral("张三丰"));
    yytest::MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    click(&dialog, "Button1");
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("保存失败"));
    EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("测试拒绝保存")));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The old name is still in Users: the rename there and the one in StockChange succeed or fail
    // together.
    EXPECT_EQ(column(QStringLiteral("02"), QStringLiteral("U_Name")), QStringLiteral("张三"));
}

} // namespace
