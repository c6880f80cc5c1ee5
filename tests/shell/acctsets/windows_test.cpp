// The account-set windows as an operator uses them: the chooser during a switch (pick, cancel,
// add, delete), the creation wizard, the management window with its edit dialog, the
// reconnection dialog and the hub's tiles.

#include "AcctFixture.h"

#include "core/dm/Globals.h"
#include "appkit/server/TF_Account.h"
#include "platform/widgets/DataGrid.h"
#include "core/dm/DataChange.h"
#include "shell/acctsets/AccountSetSwitch.h"
#include "shell/acctsets/AccountSetWindows.h"
#include "shell/acctsets/LoginLockMove.h"
#include "shell/acctsets/TF_AccountAddSQL.h"
#include "shell/acctsets/TF_LinkData.h"
#include "shell/acctsets/TF_Set_Account.h"
#include "shell/acctsets/TF_Set_Account_M.h"
#include "shell/settings/TF_Set_Other.h"
#include "tests/harness/Typing.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace acctsettest {
namespace {

using yytest::MsgBoxScript;

// These tests drive the real windows by keys and clicks, then check the registry, the databases on
// the server and the program's globals. Modal dialogs block the code that opens them, so a test
// first queues handlers in ModalScript and answers in MsgBoxScript, and then triggers the action;
// both are used up in the order the windows appear. SetUp() installs the account-set handlers and
// tiles into process-wide state, and TearDown() takes them out again. Sets are listed in the order
// they were registered, which the row numbers in the tests rely on.
class Windows : public AcctTest {
protected:
    void SetUp() override
    {
        AcctTest::SetUp();
        // Has to be read before Install() replaces the factories, or TearDown() would have nothing
        // to put back.
        m_hubTiles = SettingsHubTiles();
        AccountSetWindows::Install();
    }
    void TearDown() override
    {
        // Install() changed the process's chooser buttons and hub tiles: the suites after this one
        // see the program without the account-set windows.
        TF_Account::AddHandler = nullptr;
        TF_Account::DeleteHandler = nullptr;
        for (const HubTile& t : m_hubTiles)
            SetHubTileFactory(t.caption, t.factory);
        // PostgreSQL does not drop a database while it is marked as a template, so the mark is
        // removed before the base class finishes.
        for (const QString& t : m_templates)
            execOn(admin(), "alter database " + ServerConnection::QuoteIdentifier(t) + " is_template false");
        // Runs last because the loop above still needs the admin() connection of the base class.
        AcctTest::TearDown();
    }
    // A registered set whose database the server refuses to drop (a template database).
    QString undroppableSet()
    {
        const QString name = freshName();
        execOn(admin(), "create database " + ServerConnection::QuoteIdentifier(name));
        // The template mark is what makes a later DROP DATABASE fail, even for a role that may
        // otherwise drop the database.
        execOn(admin(), "alter database " + ServerConnection::QuoteIdentifier(name) + " is_template true");
        m_templates << name;
        // DB_ZT 0 registers it as an ordinary set, not as the marked one.
        registryExec("insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values('模板','','',:v0,0)", {name});
        return name;
    }
    // Types into an edit: ASCII key by key, other text committed as an input method does.
    static void type(QLineEdit* e, const QString& text) { yytest::type(e, text, yytest::Input::InputMethod); }
    static TF_Account* chooser(QDialog* d)
    {
        // A dialog of another class gives null here. EXPECT is used since ASSERT cannot stand in a
        // function that returns a value; the object name in the message tells which dialog came up
        // instead.
        auto* c = qobject_cast<TF_Account*>(d);
        EXPECT_TRUE(c) << d->objectName().toStdString();
        return c;
    }
    // The cells are read from top to bottom, so the list also shows the row order. Each cell in
    // the column must have an item, because item() gives null for one that was not set.
    static QStringList column(QTableWidget* grid, int col)
    {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->item(r, col)->text();
        return out;
    }
    QStringList m_templates;
    QVector<HubTile> m_hubTiles; // the tiles before Install()
};

TEST_F(Windows, TheChooserSwitchesOnEnterOrF5AndEscCallsTheSwitchOff)
{
    const QString b = createSet("乙", "第二个");
    loginAs("admin");
    int shown = 0; // account-set notices
    // The connection ends with this object. Being declared after shown, it is destroyed first, so
    // the lambda cannot run with a dead reference to the counter.
    QObject listener;
    QObject::connect(&DataChanges::Instance(), &DataChanges::Changed, &listener, [&](DataKind kind, const QString&) {
        if (kind == DataKind::AccountSet) ++shown;
    });

    // Esc: nothing changes and the program goes on.
    {
        ModalScript modals(ModalScript::DialogsOnly);
        QStringList names, headers;
        int tag = -1;
        // Queued before RunAccountSetSwitch(), which does not return until the dialog closes. What
        // the handler reads is kept in locals and checked afterwards.
        modals.then([&](QDialog* d) {
            TF_Account* c = chooser(d);
            tag = c->Tag;
            names = column(c->StringGrid1, 1);
            for (int i = 0; i < 3; ++i)
                headers << c->StringGrid1->horizontalHeaderItem(i)->text();
            EXPECT_TRUE(c->Button3->isVisible());
            EXPECT_TRUE(c->Button4->isVisible());
            // Sent to the grid and not to the dialog, because the list is where the operator's
            // keys go.
            QTest::keyClick(c->StringGrid1, Qt::Key_Escape);
        });
        EXPECT_FALSE(RunAccountSetSwitch());
        // The chooser carries Tag 1 during a switch; 0 stands for start-up, where a failed
        // deletion ends it.
        EXPECT_EQ(tag, 1);
        EXPECT_EQ(names, (QStringList{dbName(), b}));
        EXPECT_EQ(headers, (QStringList{"账套名称", "数据库名称", "账套说明"}));
    }
    EXPECT_EQ(CurrentDBName, dbName());
    EXPECT_EQ(scalar("select current_database()").toString(), dbName());
    // A switch that was called off must not send a notice, or other windows would reload for
    // nothing.
    EXPECT_EQ(shown, 0);

    // The second row, Enter: switched, and the switch is announced.
    {
        ModalScript modals(ModalScript::DialogsOnly);
        modals.then([&](QDialog* d) {
            TF_Account* c = chooser(d);
            c->StringGrid1->setFocus();
            // One step down reaches the second row, so the chooser must have opened with the first
            // one selected.
            QTest::keyClick(c->StringGrid1, Qt::Key_Down);
            QTest::keyClick(c->StringGrid1, Qt::Key_Return);
        });
        EXPECT_TRUE(RunAccountSetSwitch());
    }
    EXPECT_EQ(CurrentDBName, b);
    EXPECT_EQ(CurrentAccountSetName, "乙");
    EXPECT_EQ(scalar("select current_database()").toString(), b);
    // Exactly one notice: the earlier cancelled attempt added none and the real switch does not
    // announce itself twice.
    EXPECT_EQ(shown, 1);

    // "退出(Esc)" too calls it off; F5 on the first row goes back.
    {
        ModalScript modals(ModalScript::DialogsOnly);
        modals.then([&](QDialog* d) { QTest::mouseClick(chooser(d)->Button2, Qt::LeftButton); });
        EXPECT_FALSE(RunAccountSetSwitch());
    }
    EXPECT_EQ(CurrentDBName, b);
    {
        ModalScript modals(ModalScript::DialogsOnly);
        // No row is picked here. With 乙 open, F5 still leads to the first set, so the chooser
        // starts on its first row and not on the row of the open set.
        modals.then([&](QDialog* d) { QTest::keyClick(chooser(d), Qt::Key_F5); });
        EXPECT_TRUE(RunAccountSetSwitch());
    }
    EXPECT_EQ(CurrentDBName, dbName());
    EXPECT_EQ(settledMarkHolders("admin", 1),
              QStringList{dbName() + ":" + scalar("select pg_backend_pid()").toString()});
}

TEST_F(Windows, ARefusedSwitchIsReportedAndTheProgramStaysOnItsSet)
{
    const QString b = createSet("乙");
    loginAs("admin");
    QSqlDatabase otherCopy = connectTo(b, "acct_other_copy");
    // The mark in 乙 is held by another session, so the switch will be refused after the operator
    // has chosen.
    ASSERT_EQ(TakeLoginMark(otherCopy, "admin"), 0);
    MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    // Dialogs are left to this script and message boxes to MsgBoxScript, so each kind has its own
    // queue.
    ModalScript modals(ModalScript::DialogsOnly);
    modals.then([&](QDialog* d) {
        TF_Account* c = chooser(d);
        c->StringGrid1->selectRow(1);
        QTest::mouseClick(c->Button1, Qt::LeftButton);
    });
    // The result is false for a refusal just as for Esc; the message box is what tells the two
    // apart.
    EXPECT_FALSE(RunAccountSetSwitch());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "系统信息");
    EXPECT_EQ(boxes.shown()[0].text, "该操作员已经登录所选账套，不能更换账套！");
    EXPECT_EQ(CurrentDBName, dbName());
    EXPECT_EQ(scalar("select current_database()").toString(), dbName());
}

TEST_F(Windows, AddAndDeleteFromTheChooserDuringASwitch)
{
    const QString b = createSet("乙");
    const QString newName = freshName();
    // The answers follow the order of the boxes, not of the handlers below: the wizard complains
    // first, since it runs to its end inside the chooser's first click.
    MsgBoxScript boxes;
    boxes
        .answer(QMessageBox::Ok)   // bad database name
        .answer(QMessageBox::Ok)   // the open set
        .answer(QMessageBox::No)   // "确认要删除该账套吗?"
        .answer(QMessageBox::Yes); // again
    ModalScript modals(ModalScript::DialogsOnly);
    QStringList afterAdd, afterDelete;
    int wizardTag = -1;
    modals.then([&](QDialog* d) {
        TF_Account* c = chooser(d);
        // The click returns when the wizard has closed, so the second handler runs in the middle
        // of this one and the list can be read on the next line.
        QTest::mouseClick(c->Button3, Qt::LeftButton); // 新增: the wizard below
        afterAdd = column(c->StringGrid1, 1);
        // Rows 0 and 1 are the two existing sets, so the new one is appended as row 2 without
        // reopening the chooser.
        EXPECT_EQ(c->StringGrid1->item(2, 0)->text(), "丁账套");
        EXPECT_EQ(c->StringGrid1->item(2, 2)->text(), "新开");

        // This set is refused with a notice and no question, which is why its answer in the queue
        // is Ok and not Yes.
        c->StringGrid1->selectRow(0); // the open set
        QTest::mouseClick(c->Button4, Qt::LeftButton);
        c->StringGrid1->selectRow(2);
        QTest::mouseClick(c->Button4, Qt::LeftButton); // No
        // The same row is still selected after No, so the click can be repeated without choosing
        // it again.
        QTest::mouseClick(c->Button4, Qt::LeftButton); // Yes
        afterDelete = column(c->StringGrid1, 1);
        EXPECT_TRUE(c->isVisible());
        // Adding and deleting do not count as a choice: leaving by Esc still makes the whole
        // switch return false.
        QTest::keyClick(c, Qt::Key_Escape);
    });
    modals.then([&](QDialog* d) {
        auto* w = qobject_cast<TF_AccountAddSQL*>(d);
        ASSERT_TRUE(w);
        wizardTag = w->Tag;
        type(w->AdvEdit1, "丁账套");
        // The leading 9 breaks the rule that the name starts with a letter; the wizard must stay
        // on its first page.
        type(w->AdvEdit2, "9" + newName);
        type(w->AdvEdit3, "新开");
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        EXPECT_EQ(w->PageControl1->currentIndex(), 0);
        EXPECT_EQ(w->focusWidget(), w->AdvEdit2); // the focus the dialog gives, even before its window is active
        // Typing replaces what the field holds: the summary page later shows newName without the
        // 9.
        type(w->AdvEdit2, newName);
        QTest::keyClick(w->AdvEdit3, Qt::Key_Return);
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        // ASSERT, because the controls used next are on this page and the remaining steps make no
        // sense without it.
        ASSERT_EQ(w->PageControl1->currentIndex(), 1);
        w->CheckBox4->setChecked(true);
        type(w->AdvEdit5, "5.5");
        QTest::mouseClick(w->Button3, Qt::LeftButton);
        ASSERT_EQ(w->PageControl1->currentIndex(), 2);
        // The last page repeats what was entered on the first one, before Button6 starts the
        // creation.
        EXPECT_EQ(w->Label10->text(), "丁账套");
        EXPECT_EQ(w->Label11->text(), newName);
        EXPECT_EQ(w->Label12->text(), "新开");
        QTest::mouseClick(w->Button6, Qt::LeftButton);
    });
    EXPECT_FALSE(RunAccountSetSwitch());
    // The wizard gets Tag 0 when opened from the chooser and 1 from the management window.
    EXPECT_EQ(wizardTag, 0);
    EXPECT_EQ(afterAdd, (QStringList{dbName(), b, newName}));
    EXPECT_EQ(afterDelete, (QStringList{dbName(), b}));
    // The same question appears twice because the first answer was No; the set may disappear only
    // after the second.
    EXPECT_EQ(boxes.texts(),
              (QStringList{"数据库名称必须以字母开头，并且不能使用汉字或其它特殊字符。",
                           "删除账套失败：该账套正在使用，不能删除！", "确认要删除该账套吗?", "确认要删除该账套吗?"}));
    EXPECT_EQ(boxes.shown()[2].caption, "系统提示");
    EXPECT_EQ(boxes.shown()[2].icon, QMessageBox::Question);
    // Deletion has two halves, the database and its registry row, and both must be gone.
    EXPECT_FALSE(databaseExists(newName));
    EXPECT_EQ(registryNames(), (QStringList{dbName(), b}));
    EXPECT_EQ(CurrentDBName, dbName());
}

TEST_F(Windows, AFailedDeletionEndsTheChooserOnlyAtStartUp)
{
    const QString stuck = undroppableSet();
    struct Case {
        int tag;
        bool stays;
    };
    // The start-up case comes second because it clears CurrentDBName, which would spoil the case
    // with an open set.
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.tag);
        if (c.tag == 0) CurrentDBName.clear(); // nothing is open yet at start-up
        MsgBoxScript boxes;
        // Yes to the question, then Ok to the report that the server would not drop the database.
        boxes.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
        // The chooser is built and filled by hand, since RunAccountSetSwitch() would not show it
        // in its start-up form. The undroppable set is row 1.
        TF_Account ch;
        ch.Tag = c.tag;
        ch.AddRow("账套甲", dbName(), "");
        ch.AddRow("模板", stuck, "");
        bool stays = false;
        ModalScript modals(ModalScript::DialogsOnly);
        modals.then([&](QDialog* d) {
            TF_Account* shown = chooser(d);
            shown->StringGrid1->selectRow(1);
            QTest::mouseClick(shown->Button4, Qt::LeftButton);
            stays = shown->isVisible();
            // A chooser that stayed open must be closed here, or exec() would not return. Both
            // cases thus end as Rejected, and the value of stays is what separates them.
            if (stays) shown->reject();
        });
        EXPECT_EQ(ch.exec(), QDialog::Rejected);
        EXPECT_EQ(stays, c.stays);
        ASSERT_EQ(boxes.shown().size(), 2);
        EXPECT_TRUE(boxes.shown()[1].text.startsWith("删除账套失败：")) << boxes.shown()[1].text.toStdString();
        // The text must be longer than its fixed beginning, so a reason follows; its wording is
        // not tied down.
        EXPECT_GT(boxes.shown()[1].text.size(), QString("删除账套失败：").size());
        // After a failed drop the row, the database and the registry entry must all remain, so
        // that the set can still be used.
        EXPECT_EQ(ch.RowCount(), 2);
        EXPECT_TRUE(databaseExists(stuck));
        EXPECT_EQ(registryNames(), (QStringList{dbName(), stuck}));
    }
}

// The wizard's note says where the new set's database is made: on the program's own server on this
// machine, or, when the operator chose another server, on the server the program is connected to.
TEST_F(Windows, TheWizardSaysOnWhichServerTheSetIsMade)
{
    const bool wasLocal = m_dm->LocalServer;
    // Read the flag with care: false goes with the text about the program's own server on this
    // machine, true with the one about the server the program is connected to.
    const struct {
        bool local;
        const char* server;
    } cases[] = {{false, "本机上本程序自带的数据库服务器"}, {true, "本程序所连接的数据库服务器"}};
    for (const auto& c : cases) {
        m_dm->LocalServer = c.local;
        // Built after the flag is set and read without being shown, so the note must be ready once
        // the constructor is done.
        TF_AccountAddSQL w;
        const QString note = w.findChild<QLabel*>(QStringLiteral("Label4"))->text();
        const QString expected = QStringLiteral("数据库名称必须以字母开头，并且不能使用汉字或其它特殊字符。\r\n"
                                                "系统会自动把帐套数据库创建到") +
                                 QString::fromUtf8(c.server) + QStringLiteral("中。");
        // Compared as standard strings so that a failure prints readable text. The \r\n inside the
        // note is part of the comparison.
        EXPECT_EQ(note.toStdString(), expected.toStdString());
    }
    m_dm->LocalServer = wasLocal;
}

TEST_F(Windows, TheWizardReportsAFailedCreationAndStaysOnItsLastPage)
{
    MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    TF_AccountAddSQL w;
    // The callback handed to the store always fails with a text of its own, so the wizard passes
    // its pages as usual and the creation breaks at that step.
    w.SetStore(AccountSetStore(m_dm->ADObasicDB, m_dm->Server, m_registry, [](QSqlDatabase, QString* error) {
        *error = "模拟的失败";
        return false;
    }));
    const QString name = freshName();
    ModalScript modals(ModalScript::DialogsOnly);
    bool stays = false;
    int page = -1;
    modals.then([&](QDialog* d) {
        auto* wz = qobject_cast<TF_AccountAddSQL*>(d);
        type(wz->AdvEdit1, "失败的账套");
        type(wz->AdvEdit2, name);
        // Button1 and Button3 lead on through the pages and Button6 starts the creation; the
        // settings page is accepted as it stands.
        QTest::mouseClick(wz->Button1, Qt::LeftButton);
        QTest::mouseClick(wz->Button3, Qt::LeftButton);
        QTest::mouseClick(wz->Button6, Qt::LeftButton);
        // Read before Esc, which would close the wizard and hide whether it had stayed by itself.
        stays = wz->isVisible();
        page = wz->PageControl1->currentIndex();
        QTest::keyClick(wz, Qt::Key_Escape);
    });
    EXPECT_EQ(w.exec(), QDialog::Rejected);
    EXPECT_TRUE(stays);
    EXPECT_EQ(page, 2);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "增加账套失败");
    // The callback's text reaches the operator unchanged, under the caption for a failed creation.
    EXPECT_EQ(boxes.shown()[0].text, "模拟的失败");
    // A creation that fails part-way must leave neither a database nor a registry row behind, so
    // that the same name can be tried again.
    EXPECT_FALSE(databaseExists(name));
    EXPECT_EQ(registryNames(), QStringList{dbName()});
}

TEST_F(Windows, ManagementWindowAddsEditsAndDeletes)
{
    const QString b = createSet("乙", "备注乙");
    const QString stuck = undroppableSet();
    TF_Set_Account win;
    EXPECT_EQ(win.windowTitle(), "账套管理");
    DataGrid* grid = win.DBGridEh1;
    // Row 0 is the open set, row 1 is 乙 and row 2 the one that cannot be dropped; the steps below
    // address them by these numbers.
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->FooterText(0), "记录数：");
    EXPECT_EQ(grid->FooterValue(1).toInt(), 3);
    EXPECT_EQ(grid->CellText(0, 0), "账套甲");
    EXPECT_EQ(grid->CellText(1, 1), b);
    EXPECT_EQ(grid->CellText(1, 4), "备注乙");
    EXPECT_EQ(grid->CellValue(0, 3).toInt(), 1);
    win.show();

    // 添加: the wizard; the cursor goes to the new set; the program's set stays open with its
    // own settings.
    AllowNegativeStock = false;
    AutoGoodsCode = 0;
    PurchasePriceAlert = Currency::FromString("1");
    const QString added = freshName();
    {
        ModalScript modals(ModalScript::DialogsOnly);
        modals.then([&](QDialog* d) {
            auto* w = qobject_cast<TF_AccountAddSQL*>(d);
            ASSERT_TRUE(w);
            EXPECT_EQ(w->Tag, 1);
            type(w->AdvEdit1, "戊");
            type(w->AdvEdit2, added);
            // With this box ticked the new set gets DB_ZT 1 in the registry. That marks the set
            // but does not open it, as the unchanged CurrentDBName shows.
            w->CheckBox8->setChecked(true);
            QTest::mouseClick(w->Button1, Qt::LeftButton);
            w->CheckBox4->setChecked(true);
            w->CheckBox6->setChecked(true);
            type(w->AdvEdit5, "8.88");
            QTest::mouseClick(w->Button3, Qt::LeftButton);
            QTest::mouseClick(w->Button6, Qt::LeftButton);
        });
        QTest::mouseClick(win.ToolButton1, Qt::LeftButton);
    }
    ASSERT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(win.CurrentSName(), added);
    EXPECT_EQ(registryScalar("select S_Name from DBSet where DB_ZT=1").toString(), added);
    EXPECT_EQ(CurrentDBName, dbName());
    // The wizard's choices belong in the new set's own Sys_Setup. The globals describe the open
    // set and keep the values given above, for example price 1 here against 8.8800 there.
    EXPECT_FALSE(AllowNegativeStock);
    EXPECT_EQ(AutoGoodsCode, 0);
    EXPECT_EQ(PurchasePriceAlert, Currency::FromString("1"));
    // concat_ws leaves out nulls, so a setting that was not written would make the string shorter
    // instead of passing unnoticed. The price typed as 8.88 comes back with four decimals.
    EXPECT_EQ(
        scalarOn(connectTo(added, "acct_added"), "select concat_ws('|', Fkc, SPid, PurchasePrice_TS) from Sys_Setup")
            .toString(),
        "1|1|8.8800");

    // 修改 on set 乙 (a double click): a blank name is refused; Enter in the remark saves.
    grid->SetCurrentSourceRow(1);
    {
        MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        ModalScript modals(ModalScript::DialogsOnly);
        modals.then([&](QDialog* d) {
            auto* m = qobject_cast<TF_Set_Account_M*>(d);
            ASSERT_TRUE(m);
            EXPECT_EQ(m->Label3->text(), b);
            EXPECT_EQ(m->AdvEdit1->text(), "乙");
            EXPECT_EQ(m->AdvEdit2->text(), "备注乙");
            EXPECT_FALSE(m->CheckBox8->isChecked());
            // Blanks alone count as an empty name, so the dialog refuses them, stays open and puts
            // the focus back on the name.
            type(m->AdvEdit1, "  ");
            QTest::mouseClick(m->Button1, Qt::LeftButton);
            EXPECT_TRUE(m->isVisible());
            EXPECT_EQ(m->focusWidget(), m->AdvEdit1);
            type(m->AdvEdit1, "乙（改）");
            m->CheckBox8->setChecked(true);
            type(m->AdvEdit2, "新备注");
            // Enter in the remark saves and closes the dialog, so no further click is needed to
            // end this handler.
            QTest::keyClick(m->AdvEdit2, Qt::Key_Return);
        });
        QTableView* view = grid->View();
        // An item view receives its mouse events on the viewport, so the click position is worked
        // out from the cell's rectangle there.
        const QRect cell = view->visualRect(view->model()->index(1, 0));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(boxes.texts(), QStringList{"账套名称不能为空！"});
    }
    // After the save the cursor must still be on the edited set, although its name has changed;
    // S_Name, the database name, stays the key.
    EXPECT_EQ(win.CurrentSName(), b);
    EXPECT_EQ(grid->CellText(1, 0), "乙（改）");
    EXPECT_EQ(
        registryScalar("select concat_ws('|', DB_Name, DB_Bz, DB_ZT) from DBSet where S_Name=:v0", {b}).toString(),
        "乙（改）|新备注|1");
    // Marking 乙 takes the mark away from the set added before, so one row keeps DB_ZT 1 and not
    // two.
    EXPECT_EQ(registryScalar("select count(*) from DBSet where DB_ZT=1").toInt(), 1);

    // 删除: the open set is refused before anything is asked; a failed drop is reported and
    // the window goes on; set 乙 goes after a Yes.
    {
        MsgBoxScript boxes;
        // Ok for the refused open set, Yes and Ok for the drop that fails, and the last Yes for 乙.
        boxes.answer(QMessageBox::Ok).answer(QMessageBox::Yes).answer(QMessageBox::Ok).answer(QMessageBox::Yes);
        grid->SetCurrentSourceRow(0);
        QTest::mouseClick(win.ToolButton3, Qt::LeftButton);
        grid->SetCurrentSourceRow(2);
        // Makes sure that the cursor is on the intended set before a deletion is confirmed with
        // Yes.
        ASSERT_EQ(win.CurrentSName(), stuck);
        QTest::mouseClick(win.ToolButton3, Qt::LeftButton);
        // Row 1 goes last: removing it moves the rows below up by one, and the earlier row numbers
        // would no longer fit.
        grid->SetCurrentSourceRow(1);
        QTest::mouseClick(win.ToolButton3, Qt::LeftButton);
        ASSERT_EQ(boxes.shown().size(), 4);
        EXPECT_EQ(boxes.shown()[0].text, "删除账套失败：该账套正在使用，不能删除！");
        EXPECT_EQ(boxes.shown()[1].text, "确认要删除该账套吗?");
        EXPECT_TRUE(boxes.shown()[2].text.startsWith("删除账套失败：")) << boxes.shown()[2].text.toStdString();
        EXPECT_EQ(boxes.shown()[3].text, "确认要删除该账套吗?");
    }
    EXPECT_TRUE(win.isVisible());
    EXPECT_FALSE(databaseExists(b));
    EXPECT_TRUE(databaseExists(stuck));
    EXPECT_EQ(registryNames(), (QStringList{dbName(), stuck, added}));
    // Four rows less 乙; the failed drop must not have taken its row away.
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(scalar("select current_database()").toString(), dbName());

    QTest::keyClick(&win, Qt::Key_Escape);
    EXPECT_FALSE(win.isVisible());
}

TEST_F(Windows, ReconnectingTakesTheOperatorsMarkAgain)
{
    loginAs("admin");
    const QString before = scalar("select pg_backend_pid()").toString();
    MsgBoxScript boxes;
    boxes.answer(QMessageBox::Ok);
    TF_LinkData dlg;
    // The button is clicked without running the dialog, so the reconnection happens within this
    // call.
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{"连接数据库成功！"});
    const QString after = scalar("select pg_backend_pid()").toString();
    // A different pid proves that a new session was opened and that the success message was not
    // given for the old one.
    EXPECT_NE(after, before);
    // The mark belongs to a session and does not follow the program by itself. After reconnecting
    // it must be held once, by the new session, or another copy could log in as the same operator.
    EXPECT_EQ(settledMarkHolders("admin", 1), QStringList{dbName() + ":" + after});
}

TEST_F(Windows, TheHubOpensTheManagementWindowAndTheSwitch)
{
    // Created after SetUp() has installed the tiles, so the hub finds working factories for both
    // captions.
    TF_Set_Other hub;
    hub.show();
    QPushButton* manage = hub.Tile("账套管理");
    QPushButton* change = hub.Tile("更换账套");
    ASSERT_TRUE(manage && change);
    EXPECT_TRUE(manage->isEnabled());
    EXPECT_TRUE(change->isEnabled());
    // The two handlers match the order of the clicks below; each closes its window, since a click
    // does not return while a modal window is open.
    ModalScript modals(ModalScript::DialogsOnly);
    modals.then([](QDialog* d) {
        EXPECT_EQ(d->objectName(), "TF_Set_Account");
        d->reject();
    });
    modals.then([](QDialog* d) {
        EXPECT_EQ(d->objectName(), "TF_Account");
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QTest::mouseClick(manage, Qt::LeftButton);
    QTest::mouseClick(change, Qt::LeftButton);
    // Closing either window leads back to the hub, and the cancelled switch leaves the open set as
    // it was.
    EXPECT_TRUE(hub.isVisible());
    EXPECT_EQ(CurrentDBName, dbName());
}

} // namespace
} // namespace acctsettest
