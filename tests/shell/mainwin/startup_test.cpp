// The main window's part of the start after the login (settings of the account set, the card
// reader section, the company row, the timers), its first show, the toolbar openers with the
// data module, and the end of the program.

#include "appkit/FormServices.h"
#include "core/dm/TDMDataset.h"
#include "platform/IniFile.h"
#include "platform/ProtectedSecret.h"
#include "core/dm/DataChange.h"
#include "shell/mainwin/HelperPrograms.h"
#include "tests/harness/ModalScript.h"
#include "tests/shell/mainwin/MainWinFixture.h"

#include <QBuffer>
#include <QImage>
#include <QTimer>
#include <QTreeView>
#include <sys/stat.h>

namespace {

using StartUp = yytest::MainWinDbTest;

// Encodes the picture in memory, so no file is needed. JPEG is lossy but keeps the dimensions,
// which is why the logo is checked by its size and not by its pixels.
QByteArray jpeg(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return data;
}

// The class of the next modal window, which is then closed.
void closeNextModal(yytest::ModalScript& modals, QString* className)
{
    // The script runs this while the opener is still blocked in its modal call. The caller's
    // string must therefore outlive the script, and it is filled by the time the opener returns.
    // The close is what lets the opener go on.
    modals.then([className](QWidget* w) {
        *className = QString::fromLatin1(w->metaObject()->className());
        w->close();
    });
}

TEST_F(StartUp, TheSettingsOfTheAccountSetAreTakenOver)
{
    // The row has to be in place before AfterLogin, which carries it over into the globals checked
    // below. The card columns go on into an ini file instead.
    exec(QStringLiteral("update Sys_Setup set CarID='K9', PurchasePrice_TS=12.5, P_MinimumPrice_TS=1, Fkc=1, CK_TS=1, "
                        "SPid=1, MemberID=1, SMS_TX=0, set_xscb=1, htxsw=3, Tm_lx=2, IC=1, IC_LX=1, IC_DK=3, "
                        "IC_MM='a1b2'"));
    // The list binds in order, so the name is :v0, the address :v1 and the encoded picture :v2.
    exec(QStringLiteral("update Company set C_Name=:v0, C_Address=:v1, C_PostalCode='100000', C_Tel='010-1', "
                        "C_Fax='010-2', C_Net='www.example.cn', C_Image=:v2"),
         {QStringLiteral("沐禾大药房"), QStringLiteral("北京"), jpeg(40, 30)});
    makeForm();
    ASSERT_TRUE(form->AfterLogin());

    EXPECT_EQ(SysCarID, QStringLiteral("K9"));
    EXPECT_EQ(PurchasePriceAlert, Currency::FromString(QStringLiteral("12.5")));
    EXPECT_TRUE(WarnBelowMinimumPrice);
    EXPECT_TRUE(AllowNegativeStock);
    EXPECT_TRUE(WarnStockShortage);
    // SMS_TX is the one switch written as 0 above, so it is the one expected to be off.
    EXPECT_FALSE(ShowSmsDialog);
    EXPECT_TRUE(ForbidSaleBelowCost);
    EXPECT_EQ(AmountDecimals, 3);
    // None of the columns set above holds a 5, so this value is not a straight copy of one of
    // them.
    EXPECT_EQ(AutoGoodsCode, 5);
    EXPECT_TRUE(AutoMemberCode);
    EXPECT_EQ(LabelCodeMode, 2);

    // The card section lands in Sys_Setup.ini, with the underscore. The start switches that other
    // tests write are in SysSetup.ini, a separate file.
    const IniFile ic(home() + QStringLiteral("/Sys_Setup.ini"));
    EXPECT_TRUE(ic.ReadBool(QStringLiteral("IC"), QStringLiteral("ICzt")));
    EXPECT_EQ(ic.ReadInteger(QStringLiteral("IC"), QStringLiteral("IClx")), 1);
    EXPECT_EQ(ic.ReadInteger(QStringLiteral("IC"), QStringLiteral("ICdk")), 3);
    // The card password is kept protected, in a file only its owner may read.
    const QString storedPassword = ic.ReadString(QStringLiteral("IC"), QStringLiteral("ICPWD"));
    EXPECT_TRUE(ProtectedSecret::IsProtected(storedPassword)) << qPrintable(storedPassword);
    // The protected form must also turn back into the value of IC_MM. A store that only scrambled
    // it would pass the check above and fail here.
    EXPECT_EQ(ProtectedSecret::Unprotect(storedPassword), QStringLiteral("a1b2"));
    struct stat st {};
    // Asserted, because after a failed stat the mode below would still be zero and the comparison
    // would say nothing about the file.
    ASSERT_EQ(::stat(QFile::encodeName(home() + QStringLiteral("/Sys_Setup.ini")).constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries. 0600 leaves reading and writing
    // to the owner and nothing to group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(CompanyName, QStringLiteral("沐禾大药房"));
    EXPECT_EQ(CompanyAddress, QStringLiteral("北京"));
    EXPECT_EQ(CompanyPostCode, QStringLiteral("100000"));
    EXPECT_EQ(CompanyTel, QStringLiteral("010-1"));
    EXPECT_EQ(CompanyFax, QStringLiteral("010-2"));
    EXPECT_EQ(CompanyWeb, QStringLiteral("www.example.cn"));
    EXPECT_EQ(CompanyLogo.size(), QSize(40, 30));

    EXPECT_EQ(form->RzStatusPane1->text(), QStringLiteral("当前操作员：admin"));
    EXPECT_EQ(form->RzStatusPane2->text(), QStringLiteral("当前账套：演示数据库"));
    EXPECT_FALSE(form->Timer5->isActive()) << "the birthday SMS is off";
    // Timer1 exists only once the start has gone through; the failed start further down expects it
    // to be still null.
    ASSERT_NE(form->Timer1, nullptr);

    // The card reader switched off again is written so at the next start.
    exec(QStringLiteral("update Sys_Setup set IC=0, IC_MM=null"));
    makeForm();
    ASSERT_TRUE(form->AfterLogin());
    // The fallback for a missing key is true, so a false result can only come from a value that
    // was really written.
    EXPECT_FALSE(IniFile(home() + QStringLiteral("/Sys_Setup.ini"))
                     .ReadBool(QStringLiteral("IC"), QStringLiteral("ICzt"), true));
}

TEST_F(StartUp, AnEmptyCompanyTableGivesEmptyTextsAndNoLogo)
{
    // An old name is put in first, so that the empty text below must come from AfterLogin and not
    // from a global that was empty all along.
    CompanyName = QStringLiteral("旧的");
    exec(QStringLiteral("delete from Company"));
    makeForm();
    ASSERT_TRUE(form->AfterLogin());
    EXPECT_TRUE(CompanyName.isEmpty());
    EXPECT_TRUE(CompanyLogo.isNull());
}

TEST_F(StartUp, AFailedSysSetupReadEndsTheStartWithItsMessage)
{
    exec(QStringLiteral("drop table Sys_Setup"));
    // With the birthday switch on, an idle Timer5 at the end shows that the start broke off before
    // arming it, not that the switch was off.
    SmsBirthdayOn = true;
    makeForm();
    yytest::MsgBoxScript script;
    // The answer must be queued before AfterLogin, since the message box is modal and would
    // otherwise wait for a user.
    script.answer(QMessageBox::Ok);
    EXPECT_FALSE(form->AfterLogin());
    // Asserted, because the checks below read the first entry of the list.
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].text, QStringLiteral("程序在运行中出现异常，将退出系统！"));
    EXPECT_EQ(script.shown()[0].caption, QStringLiteral("系统信息"));
    EXPECT_EQ(script.shown()[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(form->Timer5->isActive());
    EXPECT_EQ(form->Timer1, nullptr);
}

TEST_F(StartUp, TheBirthdaySwitchArmsItsTimer)
{
    // Set ahead of AfterLogin, because the timer is expected to be running as soon as that
    // returns.
    SmsBirthdayOn = true;
    makeForm();
    ASSERT_TRUE(form->AfterLogin());
    EXPECT_TRUE(form->Timer5->isActive());
    // The interval is in milliseconds, so seven seconds. The handler is then called directly,
    // which spares the test that wait and needs no event loop.
    EXPECT_EQ(form->Timer5->interval(), 7000);
    // It runs once: an empty account sends nothing and the timer stops.
    form->Timer5Timer();
    EXPECT_FALSE(form->Timer5->isActive());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SMS_Record")).toInt(), 0);
}

TEST_F(StartUp, TheFirstShowBringsThePurchasePageAndArmsTheOneShotTimers)
{
    int reminders = 0;
    // The hook is shared by the whole program and captures the local counter by reference, so it
    // must be cleared before this test returns.
    MainWindowHooks::ShowReminders = [&](QWidget* parent) {
        ++reminders;
        EXPECT_EQ(parent, form.get());
        EXPECT_FALSE(DM->ADOQuery1->Active()) << "closed before the reminders window opens";
    };
    makeForm();
    ASSERT_TRUE(form->AfterLogin());
    // Another page is brought to the front first, so that finding the purchase page afterwards
    // proves the show switched to it.
    form->ShowNavigationPage(QStringLiteral("F_KC1"));
    form->show();
    EXPECT_EQ(form->CurrentNavigationPage(), QStringLiteral("F_Purchase1"));
    EXPECT_TRUE(form->findChild<QAbstractButton*>(QStringLiteral("AdvShapeButton10"))->isChecked());
    EXPECT_TRUE(form->Timer2->isActive());
    EXPECT_EQ(form->Timer2->interval(), 1000);
    EXPECT_TRUE(form->Timer_jrtx->isActive());
    EXPECT_EQ(form->Timer_jrtx->interval(), 5000);

    // The query is left open on purpose: the check inside the hook means something only if there
    // is a query to close.
    DM->ADOQuery1->SQL.Add(QStringLiteral("select 1"));
    DM->ADOQuery1->Open();
    // Calling the handler directly saves the wait of a second. It must also stop the timer itself,
    // since a repeating timer would open the reminders again.
    form->Timer2Timer();
    EXPECT_EQ(reminders, 1);
    EXPECT_FALSE(form->Timer2->isActive());
    // A second show (after a minimise) arms nothing again.
    form->hide();
    form->show();
    EXPECT_FALSE(form->Timer2->isActive());
    MainWindowHooks::ShowReminders = {};
}

TEST_F(StartUp, TheRemindersAtStartCanBeSwitchedOff)
{
    // Written before the window is made and shown, so the switch is in place whenever the start
    // reads it.
    IniFile(home() + QStringLiteral("/SysSetup.ini"))
        .WriteBool(QStringLiteral("F_Remind"), QStringLiteral("CheckBox1"), false);
    makeForm();
    // AfterLogin is left out here: the first show alone decides about these two timers.
    form->show();
    EXPECT_FALSE(form->Timer2->isActive());
    // The switch covers Timer2 only, so the other timer is armed all the same.
    EXPECT_TRUE(form->Timer_jrtx->isActive());
}

TEST_F(StartUp, TheStockButtonChecksTheRightRecordsTheRecentEntryAndDocks)
{
    // A simple window is registered under the class name the button opens, with true marking it as
    // docked. Its name is what FindForm looks for below, and its title is the caption expected in
    // the recent entry.
    Nav::RegisterWindow(
        QStringLiteral("TF_KC_Stock"),
        [](QWidget*) -> QWidget* { return new yytest::KeyWindow(QStringLiteral("F_KC_Stock"), QStringLiteral("库存状况")); },
        true);
    makeForm();
    form->show();
    form->UpdateToolbar();
    // Asserted, because a click on a disabled button does nothing and the refusal below would seem
    // to pass.
    ASSERT_TRUE(form->AdvShapeButton3->isEnabled());

    // Refused: the permission-denied box, nothing recorded, nothing opened.
    CurrentUserName = QStringLiteral("张三");
    // Eleven characters, with the 0 in the last place. The granted string further down differs
    // only there, so it is the eleventh right of group 4 that decides.
    UserRights[4] = QStringLiteral("11111111110");
    QString shown;
    {
        yytest::ModalScript modals;
        closeNextModal(modals, &shown);
        // The click returns only after the box has been closed, so the class name is known on the
        // next line. The block then ends the script before the permitted click.
        form->AdvShapeButton3->click();
    }
    EXPECT_EQ(shown, QStringLiteral("TF_Popedom"));
    // The single tab was there before the click, so nothing was docked.
    EXPECT_EQ(form->AdvPageControl1->count(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Often where zt=2")).toInt(), 0);

    UserRights[4] = QStringLiteral("11111111111");
    // An open query is prepared so that the click has something to close, as checked after it.
    DM->ADOQuery7->SQL.Add(QStringLiteral("select 1"));
    DM->ADOQuery7->Open();
    form->AdvShapeButton3->click();
    ASSERT_EQ(form->AdvPageControl1->count(), 2);
    EXPECT_FALSE(DM->ADOQuery7->Active());
    EXPECT_TRUE(FindForm(nullptr, QStringLiteral("F_KC_Stock")));
    auto recent = open(QStringLiteral("select Form, Sender, Caption from Often where zt=2"));
    // Exactly one row also shows that the refused click left nothing behind.
    ASSERT_EQ(recent->RecordCount(), 1);
    EXPECT_EQ(recent->FieldByName("Form").AsString(), QStringLiteral("Form1"));
    EXPECT_EQ(recent->FieldByName("Sender").AsString(), QStringLiteral("AdvShapeButton3"));
    EXPECT_EQ(recent->FieldByName("Caption").AsString(), QStringLiteral("库存状况"));

    form->ActiveForm()->close();
    // No event loop runs in the test, so deletions put off by the close are carried out here.
    // Without this the window could still be found.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FindForm(nullptr, QStringLiteral("F_KC_Stock")));
    // The registry is shared by the process, so the entry is taken out again to keep it from later
    // tests.
    Nav::WindowRegistry::Instance().Unregister(QStringLiteral("TF_KC_Stock"));
}

TEST_F(StartUp, TheCategoryTreesAndTheOpenSetAreShownAnewWhenTheAccountSetChanges)
{
    // Rows whose father is 00000001 hang directly under the top node, so this one should appear as
    // its only child.
    exec(QStringLiteral("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) "
                        "values ('00000001', '00000002', '西药', 0, 0)"));
    makeForm();
    // Changing the global alone refreshes nothing; the window takes up the new name when the
    // change is announced.
    CurrentAccountSetName = QStringLiteral("乙账套");
    AnnounceDataChange(DataKind::Goods); // other news leave the trees alone
    // A tree that has not been filled yet may have no model at all, which counts as no rows.
    EXPECT_EQ(form->RzTreeView1->model() ? form->RzTreeView1->model()->rowCount() : 0, 0);
    EXPECT_NE(form->RzStatusPane2->text(), QStringLiteral("当前账套：乙账套"));
    AnnounceDataChange(DataKind::AccountSet);
    EXPECT_EQ(form->RzStatusPane2->text(), QStringLiteral("当前账套：乙账套"));
    // The model is fetched after the announcement, since the tree may have had none before.
    QAbstractItemModel* goods = form->RzTreeView1->model();
    ASSERT_NE(goods, nullptr);
    ASSERT_EQ(goods->rowCount(), 1);
    EXPECT_EQ(goods->index(0, 0).data().toString(), QStringLiteral("商品类别"));
    EXPECT_EQ(goods->index(0, 0, {}).model()->rowCount(goods->index(0, 0)), 1);
    ASSERT_NE(form->RzTreeView2->model(), nullptr);
    EXPECT_EQ(form->RzTreeView2->model()->index(0, 0).data().toString(), QStringLiteral("所有客户"));
    // The form was not shown in this test, so the trees were filled without being on the screen.
    EXPECT_FALSE(form->RzTreeView1->isVisible());
    // The window must stop listening when it is destroyed, or the next announcement would call
    // into a deleted object.
    form.reset();
    AnnounceDataChange(DataKind::AccountSet); // no main window: nobody listens
}

TEST_F(StartUp, TheCategoryTreesKeepTheOrderOfAddingAndFollowTheEditors)
{
    exec(QStringLiteral("insert into Part_Class (Father_Num, Child_Num, NoteName, Folder, FileType) "
                        "values ('00000001', '00000002', '西药', 0, 0), ('00000001', '00000003', '中药', 0, 0)"));
    // The renamed row now stands last in the table; the tree keeps the order the nodes were added in.
    exec(QStringLiteral("update Part_Class set NoteName = '西药类' where Child_Num = '00000002'"));
    makeForm();
    // A category editor's notice reads that tree again.
    AnnounceDataChange(DataKind::GoodsCategories);
    QAbstractItemModel* goods = form->RzTreeView1->model();
    ASSERT_NE(goods, nullptr);
    ASSERT_EQ(goods->rowCount(), 1);
    const QModelIndex top = goods->index(0, 0);
    ASSERT_EQ(goods->rowCount(top), 2);
    EXPECT_EQ(goods->index(0, 0, top).data().toString(), QStringLiteral("西药类"));
    EXPECT_EQ(goods->index(1, 0, top).data().toString(), QStringLiteral("中药"));
    // Each editor's notice refreshes only its own tree, so the customer tree is still empty until
    // CustomerTypes is announced below.
    EXPECT_EQ(form->RzTreeView2->model() ? form->RzTreeView2->model()->rowCount() : 0, 0) << "the other tree waits";
    exec(QStringLiteral("insert into Customer_Type (Father_Num, Child_Num, NoteName, Folder, FileType) "
                        "values ('00000001', '00000002', '批发', 0, 0)"));
    AnnounceDataChange(DataKind::CustomerTypes);
    QAbstractItemModel* types = form->RzTreeView2->model();
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->rowCount(types->index(0, 0)), 1);
}

TEST_F(StartUp, ExitAsksFirstThenLogsTheEndAndFreesTheLogo)
{
    // A logo is stored so that its release at the end can be seen.
    exec(QStringLiteral("update Company set C_Image=:v0"), {jpeg(8, 8)});
    makeForm();
    ASSERT_TRUE(form->AfterLogin());
    form->show();
    ASSERT_FALSE(CompanyLogo.isNull());
    {
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::No);
        // close() gives false when the window refuses the close event, here because the question
        // was answered with No.
        EXPECT_FALSE(form->close());
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("是否要退出该系统?")});
    }
    EXPECT_TRUE(form->isVisible());
    // The end is logged only after the Yes, so a refused exit must leave no row.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseLog where Content='退出程序'")).toInt(), 0);
    {
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::Yes);
        EXPECT_TRUE(form->close());
    }
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(scalar(QStringLiteral("select U_Name from UseLog where Content='退出程序'")).toString(),
              QStringLiteral("admin"));
    // Both the decoded picture and the bytes it came from must be released.
    EXPECT_TRUE(CompanyLogo.isNull());
    EXPECT_TRUE(CompanyLogoStream.isEmpty());
}

TEST_F(StartUp, ExitOffersTheBackupWhenTheSettingsSaySo)
{
    IniFile(home() + QStringLiteral("/SysSetup.ini"))
        .WriteBool(QStringLiteral("F_Bf"), QStringLiteral("CheckBox2"), true);
    makeForm();
    form->show();
    QString shown;
    yytest::MsgBoxScript script;
    script.answer(QMessageBox::Yes);
    yytest::ModalScript modals;
    // Both scripts have to be ready before close(), because the question and the backup window
    // come up within that one call.
    closeNextModal(modals, &shown);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(shown, QStringLiteral("TF_AutoBf"));
    // Closing the backup window does not call off the exit, which is still logged once.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseLog where Content='退出程序'")).toInt(), 1);
}

TEST_F(StartUp, TheCompanionStartsWithTheFirstShowWhenSetAndEndsWithTheProgram)
{
    // A stand-in for the mobile-upload companion that runs until it is ended.
    QFile program(home() + QStringLiteral("/Zuzedi_Devevi"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // With exec the shell is replaced by sleep, so the process id noted below is that of the
    // sleeping program, and ending it leaves no child behind.
    program.write("#!/bin/sh\nexec sleep 60\n");
    program.close();
    // A newly written file normally has no execute permission and could not be started.
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);

    // Not set: the first show starts nothing.
    makeForm();
    ASSERT_TRUE(form->AfterLogin());
    form->show();
    EXPECT_FALSE(form->Companion->IsRunning());

    IniFile(home() + QStringLiteral("/SysSetup.ini")).WriteBool(QStringLiteral("Android"), QStringLiteral("Run"), true);
    // The companion is tied to the first show, so a new window is needed for the changed setting
    // to take effect.
    makeForm();
    ASSERT_TRUE(form->AfterLogin());
    form->show();
    ASSERT_TRUE(form->Companion->IsRunning());
    // Noted while the process runs, because the id is needed after it has ended.
    const qint64 pid = form->Companion->ProcessId();
    {
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::No);
        EXPECT_FALSE(form->close());
    }
    EXPECT_TRUE(form->Companion->IsRunning()) << "staying in the program leaves the companion running";
    {
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::Yes);
        EXPECT_TRUE(form->close());
    }
    EXPECT_FALSE(form->Companion->IsRunning());
    // The entry under /proc stays until an ended process has been waited for, so its absence shows
    // that the process is gone and collected.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1/cmdline").arg(pid)));
}

} // namespace
