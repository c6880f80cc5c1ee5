// The login and change-password dialogs driven like a user, and the SMS gateway login that a
// completed login starts, against the loopback gateway.

#include "platform/IniFile.h"
#include "platform/ProtectedSecret.h"
#include "shell/login/TF_ChangePassword.h"
#include "shell/login/TF_Login.h"
#include "tests/harness/FakeSmsGateway.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/shell/login/LoginFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using yytest::LoginTest;
using yytest::child;
using yytest::click;
using yytest::type;

// Replaces the static TF_Login::EndProcess hook with a recorder, so a dialog that asks to end the
// program adds its exit code to m_endCodes and the test process goes on. A test then checks for
// one code, or for an empty list where ending would be wrong.
class LoginDialogTest : public LoginTest {
protected:
    void SetUp() override
    {
        LoginTest::SetUp();
        // The hook is static and so shared by every TF_Login in the process. The old one has to be
        // kept before the next line overwrites it.
        m_savedEnd = TF_Login::EndProcess;
        // The lambda captures this fixture, so it must not stay installed after the fixture is
        // gone; TearDown takes it out again.
        TF_Login::EndProcess = [this](int code) { m_endCodes << code; };
    }
    void TearDown() override
    {
        TF_Login::EndProcess = m_savedEnd;
        LoginTest::TearDown();
    }

    // Waits until the window is really on screen, because the tests go on to check focus and send
    // key and mouse events. A failed ASSERT leaves only this helper, not the test that called it.
    static void show(QWidget* w)
    {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    // Picks the operator by name, so a test does not depend on the row order of the list. findText
    // gives -1 for a missing name, and setCurrentIndex(-1) would silently clear the choice, hence
    // the check in between.
    static void choose(TF_Login& dlg, const QString& name)
    {
        auto* combo = child<QComboBox>(&dlg, "AdvComboBox1");
        const int i = combo->findText(name);
        ASSERT_GE(i, 0) << name.toStdString();
        combo->setCurrentIndex(i);
    }

    // Exit codes in the order they were asked for. Two calls with 0 would give {0, 0}, so
    // comparing with {0} also proves that the end was asked for once.
    QList<int> m_endCodes;

private:
    std::function<void(int)> m_savedEnd;
};

TEST_F(LoginDialogTest, RightPasswordLogsInAndWrongOneKeepsTheDialog)
{
    addOperator(QStringLiteral("02"), QStringLiteral("张三"), HashPassword(QStringLiteral("z9")));
    TF_Login dlg(LoginHost{});
    EXPECT_EQ(dlg.objectName(), QStringLiteral("F_Login"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("用户登录"));
    EXPECT_TRUE(dlg.windowFlags() & Qt::FramelessWindowHint);
    show(&dlg);
    EXPECT_EQ(child<QComboBox>(&dlg, "AdvComboBox1")->currentText(), QStringLiteral("admin")) << "the first name";
    EXPECT_EQ(child<QLineEdit>(&dlg, "AdvEdit1")->echoMode(), QLineEdit::Password);

    choose(dlg, QStringLiteral("张三"));
    // Differs from the stored z9 in letter case only, so the refusal shows that case counts from
    // the dialog down to the check.
    type(&dlg, "AdvEdit1", QStringLiteral("Z9"));
    {
        // The script lives for this block only; the accepted login further down runs without a
        // prepared answer because it should show no message.
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        QTest::mouseClick(child<QPushButton>(&dlg, "AdvShapeButton1"), Qt::LeftButton);
        ASSERT_EQ(script.shown().size(), 1);
        EXPECT_EQ(script.shown()[0].caption, QStringLiteral("系统信息"));
        EXPECT_EQ(script.shown()[0].text, QStringLiteral("您输入的用户密码不正确，请重新输入！"));
        EXPECT_EQ(script.shown()[0].icon, QMessageBox::Information);
    }
    EXPECT_TRUE(dlg.isVisible());
    // QDialog::Rejected is also 0, the value a fresh dialog starts with, so this line alone cannot
    // tell a closed dialog from an open one. The visibility check before it does that.
    EXPECT_EQ(dlg.result(), 0);
    // After a wrong password the focus is back in the password field, so the user can type again
    // at once.
    EXPECT_EQ(dlg.focusWidget(), child<QLineEdit>(&dlg, "AdvEdit1"));
    EXPECT_EQ(CurrentUserName, QString());

    // Enter in the password field runs OK.
    type(&dlg, "AdvEdit1", QStringLiteral("z9"));
    QTest::keyClick(child<QLineEdit>(&dlg, "AdvEdit1"), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(CurrentUserName, QStringLiteral("张三"));
    // An accepted login closes the dialog without going through EndProcess.
    EXPECT_TRUE(m_endCodes.isEmpty());
}

TEST_F(LoginDialogTest, EnterInTheNameListMovesToThePasswordAndAdminGetsTheHint)
{
    addOperator(QStringLiteral("02"), QStringLiteral("张三"), QString());
    TF_Login dlg(LoginHost{});
    show(&dlg);
    auto* combo = child<QComboBox>(&dlg, "AdvComboBox1");
    auto* edit = child<QLineEdit>(&dlg, "AdvEdit1");
    combo->setFocus();
    ASSERT_EQ(combo->currentText(), QStringLiteral("admin"));
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(dlg.focusWidget(), edit);
    // The hint says that admin's initial password is empty. It appears because admin is chosen and
    // the account has no password yet.
    EXPECT_EQ(edit->toolTip(), QStringLiteral("admin初始密码为空"));

    choose(dlg, QStringLiteral("张三"));
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Return);
    // 张三 has no password either, so an empty password alone does not bring the hint. The check
    // also shows that the text set for admin a moment ago is removed when another name is chosen.
    EXPECT_EQ(edit->toolTip(), QString()) << "only the administrator without a password gets the hint";

    exec(QStringLiteral("update Users set U_Pass=:v0 where U_Name='admin'"), {HashPassword(QStringLiteral("a"))});
    // A second dialog is built after admin has been given a password, so the result does not hang
    // on when the first one read the operators.
    TF_Login again(LoginHost{});
    show(&again);
    child<QComboBox>(&again, "AdvComboBox1")->setFocus();
    QTest::keyClick(child<QComboBox>(&again, "AdvComboBox1"), Qt::Key_Return);
    EXPECT_EQ(child<QLineEdit>(&again, "AdvEdit1")->toolTip(), QString());
}

TEST_F(LoginDialogTest, NameLoggedInElsewhereIsRefusedAndTheDialogStays)
{
    addOperator(QStringLiteral("02"), QStringLiteral("张三"), QString());
    // Takes the login mark for 张三 over another connection, as a second running copy would; 0 means
    // it was obtained. The account has no password, so the refusal below can only come from the
    // mark.
    ASSERT_EQ(markOnSecondConnection(QStringLiteral("张三")), 0);
    TF_Login dlg(LoginHost{});
    show(&dlg);
    choose(dlg, QStringLiteral("张三"));
    {
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        QTest::mouseClick(child<QPushButton>(&dlg, "AdvShapeButton1"), Qt::LeftButton);
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请选择其它用户，该用户已经登录！")});
    }
    EXPECT_TRUE(dlg.isVisible());
    // Focus goes to the name list here, not to the password field, because another name is needed
    // and not another password.
    EXPECT_EQ(dlg.focusWidget(), child<QComboBox>(&dlg, "AdvComboBox1"));
    // overrideCursor() returns null when no override is left, so a wait cursor set during the
    // attempt must be restored on the refused path too.
    EXPECT_FALSE(QApplication::overrideCursor()) << "the normal cursor is back";
    EXPECT_EQ(CurrentUserName, QString());
}

TEST_F(LoginDialogTest, CancelEndsTheProgramOnlyAtStartUp)
{
    // Tag tells the two uses of the dialog apart: 0 for start-up, 1 for a shift change. Each row
    // gives the exit codes expected from leaving by button or by Esc; an empty list means the
    // program must go on running.
    const struct {
        int tag;
        bool escape;
        QList<int> ends;
    } cases[] = {
        {0, false, {0}}, // start-up: the cancel button ends the program
        {0, true, {0}},  // and so does Esc
        {1, false, {}},  // shift change: the cancel button only closes
        {1, true, {}},   // and so does Esc: open windows keep what they hold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << c.tag << (c.escape ? " Esc" : " button"));
        // The list belongs to the fixture and would otherwise carry the code of one case into the
        // next.
        m_endCodes.clear();
        TF_Login dlg(LoginHost{});
        dlg.Tag = c.tag;
        show(&dlg);
        if (c.escape)
            QTest::keyClick(child<QLineEdit>(&dlg, "AdvEdit1"), Qt::Key_Escape);
        else
            QTest::mouseClick(child<QPushButton>(&dlg, "AdvShapeButton2"), Qt::LeftButton);
        EXPECT_EQ(m_endCodes, c.ends);
        // Needed beside the result check, since Rejected equals the starting value of result() and
        // would pass for a dialog that is still open.
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    EXPECT_EQ(CurrentUserName, QString());
}

TEST_F(LoginDialogTest, ShiftChangeThroughTheDialog)
{
    addOperator(QStringLiteral("02"), QStringLiteral("张三"), HashPassword(QStringLiteral("z")));
    addOperator(QStringLiteral("03"), QStringLiteral("李四"), QString());
    // Logs admin in without a window, so there is a previous operator whose state and mark the
    // shift change has to keep or hand over.
    ASSERT_EQ(LoginSession::Login(QStringLiteral("admin"), QString(), LoginHost{}).status, LoginOutcome::Ok);
    ASSERT_EQ(markOnSecondConnection(QStringLiteral("李四")), 0);

    // Run() shows the dialog modally; the user works it from the event loop.
    bool refusedSeen = false;
    yytest::MsgBoxScript script;
    script.answer(QMessageBox::Ok);
    // Run() blocks until the dialog closes, so the user's actions are queued first. The zero timer
    // fires once the modal event loop is running, when activeModalWidget() can find the dialog.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TF_Login*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->Tag, 1);
        choose(*dlg, QStringLiteral("李四"));
        QTest::mouseClick(child<QPushButton>(dlg, "AdvShapeButton1"), Qt::LeftButton);
        // Read between the two attempts, because by the time Run() returns the dialog is closed
        // and 张三 has replaced admin.
        refusedSeen = dlg->isVisible() && CurrentUserName == QLatin1String("admin");
        choose(*dlg, QStringLiteral("张三"));
        type(dlg, "AdvEdit1", QStringLiteral("z"));
        QTest::mouseClick(child<QPushButton>(dlg, "AdvShapeButton1"), Qt::LeftButton);
    });
    // Run() gives true when a login was completed and false when the dialog was cancelled, as the
    // second call below shows.
    EXPECT_TRUE(TF_Login::Run(LoginHost{}, 1));
    EXPECT_TRUE(refusedSeen) << "the refused name left the dialog open and admin logged in";
    // One text in the list means that the refusal showed its message and the accepted login showed
    // none.
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请选择其它用户，该用户已经登录！")});
    EXPECT_EQ(CurrentUserName, QStringLiteral("张三"));
    // The mark of admin is free again, which is what lets admin log in on another copy after the
    // shift change.
    EXPECT_TRUE(markFree(QStringLiteral("admin")));
    EXPECT_TRUE(m_endCodes.isEmpty());

    // A shift change that is cancelled changes nothing.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TF_Login*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        QTest::mouseClick(child<QPushButton>(dlg, "AdvShapeButton2"), Qt::LeftButton);
    });
    EXPECT_FALSE(TF_Login::Run(LoginHost{}, 1));
    EXPECT_EQ(CurrentUserName, QStringLiteral("张三"));
    // Cancelling must leave the mark in place as well as the name; otherwise another copy could
    // log in as 张三 while this one still works under that name.
    EXPECT_FALSE(markFree(QStringLiteral("张三")));
    EXPECT_TRUE(m_endCodes.isEmpty());
}

TEST_F(LoginDialogTest, LoginReloadsTheMainWindowTrees)
{
    // Both classes name 00000001 as their father, so they are expected as the two children of the
    // single top node.
    exec(QStringLiteral("insert into Part_Class(Father_Num,Child_Num,NoteName,Folder,FileType)"
                        " values('00000001','00000002','西药',0,0),('00000001','00000003','中药',0,0)"));
    // The renamed row stands last in the table; the tree keeps the order of adding.
    exec(QStringLiteral("update Part_Class set NoteName='西药类' where Child_Num='00000002'"));
    // The host holds plain pointers to these views, so they are declared before it and outlive the
    // login that fills them.
    QTreeView goods, customers;
    LoginHost host;
    host.goodsTree = &goods;
    host.customerTree = &customers;
    // No dialog is involved: LoginSession::Login fills the trees given in the host, and a host
    // without trees, as in the other tests, is accepted too.
    ASSERT_EQ(LoginSession::Login(QStringLiteral("admin"), QString(), host).status, LoginOutcome::Ok);
    ASSERT_NE(goods.model(), nullptr);
    ASSERT_EQ(goods.model()->rowCount(), 1);
    const QModelIndex top = goods.model()->index(0, 0);
    EXPECT_EQ(top.data().toString(), QStringLiteral("商品类别"));
    ASSERT_EQ(goods.model()->rowCount(top), 2);
    EXPECT_EQ(goods.model()->index(0, 0, top).data().toString(), QStringLiteral("西药类"));
    EXPECT_EQ(goods.model()->index(1, 0, top).data().toString(), QStringLiteral("中药"));
    ASSERT_NE(customers.model(), nullptr);
    EXPECT_EQ(customers.model()->index(0, 0).data().toString(), QStringLiteral("所有客户"));
}

TEST_F(LoginDialogTest, ChangePasswordDialog)
{
    addOperator(QStringLiteral("02"), QStringLiteral("张三"), HashPassword(QStringLiteral("old")));
    // Only the global name is set and no login is run; the dialog takes the operator to change
    // from here and shows it read-only.
    CurrentUserName = QStringLiteral("张三");

    yytest::MsgBoxScript script;
    // Three answers for the three messages expected in order: new passwords differ, old password
    // wrong, change done.
    script.answer(QMessageBox::Ok).answer(QMessageBox::Ok).answer(QMessageBox::Ok);
    bool closedAfterSave = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TF_ChangePassword*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("修改当前操作员密码"));
        auto* who = child<QLineEdit>(dlg, "AdvEdit1");
        EXPECT_EQ(who->text(), QStringLiteral("张三"));
        EXPECT_TRUE(who->isReadOnly());

        // The old password is right and only n1 and n2 differ, so the focus moves to the new
        // password.
        type(dlg, "AdvEdit2", QStringLiteral("old"));
        type(dlg, "AdvEdit3", QStringLiteral("n1"));
        type(dlg, "AdvEdit4", QStringLiteral("n2"));
        QTest::mouseClick(child<QPushButton>(dlg, "Button1"), Qt::LeftButton);
        EXPECT_EQ(dlg->focusWidget(), child<QLineEdit>(dlg, "AdvEdit3"));

        // The new password has a trailing blank and its confirmation has none, yet they count as
        // equal because entries are trimmed. The attempt therefore gets as far as the old
        // password, which is the wrong one this time.
        type(dlg, "AdvEdit2", QStringLiteral("bad"));
        type(dlg, "AdvEdit3", QStringLiteral("n1 "));
        type(dlg, "AdvEdit4", QStringLiteral("n1"));
        QTest::mouseClick(child<QPushButton>(dlg, "Button1"), Qt::LeftButton);
        EXPECT_EQ(dlg->focusWidget(), child<QLineEdit>(dlg, "AdvEdit2"));

        type(dlg, "AdvEdit2", QStringLiteral("old"));
        // Enter moves on to the save button, which saves.
        QTest::keyClick(child<QLineEdit>(dlg, "AdvEdit4"), Qt::Key_Return);
        EXPECT_EQ(dlg->focusWidget(), child<QPushButton>(dlg, "Button1"));
        QTest::keyClick(child<QPushButton>(dlg, "Button1"), Qt::Key_Space);
        // Read inside the callback while the dialog still exists. The variable starts as false, so
        // a callback that stopped early at its ASSERT also fails the test.
        closedAfterSave = !dlg->isVisible();
    });
    TF_ChangePassword::Run();
    EXPECT_EQ(script.texts(),
              (QStringList{QStringLiteral("新密码与确认密码不相同，请重新输入！"),
                           QStringLiteral("旧密码不正确，请重新输入！"), QStringLiteral("密码修改完成！")}));
    EXPECT_TRUE(closedAfterSave);
    const QString stored = storedPassword(QStringLiteral("张三"));
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("n1"), stored).ok) << "stored without the trailing blank";
}

// The SMS gateway login that follows a login.
class SmsLoginTest : public LoginDialogTest {
protected:
    void SetUp() override
    {
        LoginDialogTest::SetUp();
        // The balance of 1234 set here appears as 123 in the status text, so what the user sees is
        // a message count worked out from the balance and not the balance itself.
        gateway.setAccount(QStringLiteral("shop01"), QStringLiteral("gw-pass"), 1234);
        // Points the installation's server list at the loopback gateway. This must be in place
        // before a login, which reads the list together with the SMS settings.
        IniFile ini(homePath() + QStringLiteral("/Sys_Setup.ini"));
        ASSERT_TRUE(ini.WriteString(QStringLiteral("SMS"), QStringLiteral("Net"), gateway.serverList()));
    }

    // Writes the password column exactly as given, so the caller decides whether it holds a
    // protected value, clear text or a value protected with another key. The switches alternate
    // between 1 and 0 and each text is different, so two columns read the wrong way round would
    // show.
    void setSmsRow(const QString& account, const QString& storedPassword, bool autoLogin)
    {
        exec(QStringLiteral("update SMS_SYS set SMS_Name=:v0, SMS_Pass=:v1, Auto_dl=:v2, net=1,"
                            " hysr=1, hysr_nr='生日快乐', hyjf=0, hyjf_nr='交费', hyxf=1, hyxf_nr='消费',"
                            " dhjf=0, dhjf_nr='兑换', khxf=1, khxf_nr='客户'"),
             {account, storedPassword, autoLogin ? 1 : 0});
    }

    // Logs in as admin through the dialog; returns the status texts shown once the SMS login
    // has reported (or nothing when none ran).
    QStringList loginAndCollectStatus()
    {
        // The callback writes into status by reference, and both status and owner are declared
        // before the dialog and so outlive it. The wait below keeps the worker from reporting
        // after they are gone.
        QStringList status;
        QObject owner;
        LoginHost host;
        host.owner = &owner;
        host.showSmsStatus = [&](const QString& text) { status << text; };
        TF_Login dlg(host);
        dlg.show();
        // Nothing is chosen or typed: admin is the first name in the list and has no password.
        QTest::mouseClick(child<QPushButton>(&dlg, "AdvShapeButton1"), Qt::LeftButton);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        // There is no worker when automatic login is off or the account is empty; the list then
        // stays empty without waiting.
        if (SmsLoginWorker* worker = dlg.SmsWorker()) {
            // QPointer turns null when the worker is destroyed, so the wait ends after the report
            // and not merely after the network reply. EXPECT is used because ASSERT cannot leave a
            // function that returns a value.
            QPointer<SmsLoginWorker> alive(worker);
            EXPECT_TRUE(waitFor([&] { return alive.isNull(); })) << "the worker reports and goes";
        }
        return status;
    }

    yytest::FakeSmsGateway gateway;
};

TEST_F(SmsLoginTest, SettingsAreLoadedAtLogin)
{
    // Automatic login is off, which shows that the settings are loaded even when no gateway login
    // follows.
    setSmsRow(QStringLiteral("shop01"), ProtectedSecret::Protect(QStringLiteral("gw-pass")), false);
    ASSERT_EQ(LoginSession::Login(QStringLiteral("admin"), QString(), LoginHost{}).status, LoginOutcome::Ok);
    EXPECT_EQ(SmsUser, QStringLiteral("shop01"));
    // The row holds the protected form; the global used for sending holds the readable password.
    EXPECT_EQ(SmsPassword, QStringLiteral("gw-pass"));
    EXPECT_EQ(SmsNetIndex, 1);
    EXPECT_EQ(SmsServerList, gateway.serverList());
    EXPECT_TRUE(SmsBirthdayOn);
    EXPECT_EQ(SmsBirthdayText, QStringLiteral("生日快乐"));
    EXPECT_FALSE(SmsTopUpOn);
    EXPECT_EQ(SmsTopUpText, QStringLiteral("交费"));
    EXPECT_TRUE(SmsMemberSpendOn);
    EXPECT_EQ(SmsMemberSpendText, QStringLiteral("消费"));
    EXPECT_FALSE(SmsRedeemOn);
    EXPECT_EQ(SmsRedeemText, QStringLiteral("兑换"));
    EXPECT_TRUE(SmsCustomerSpendOn);
    EXPECT_EQ(SmsCustomerSpendText, QStringLiteral("客户"));
}

// Builds the file up one key at a time. With no file the built-in default is used, then List0,
// then Net, which wins although List0 is still there.
TEST_F(SmsLoginTest, ServerListFallsBackToTheInstallationsList)
{
    const QString path = homePath() + QStringLiteral("/other.ini");
    EXPECT_EQ(LoginSession::SmsServerListFromIni(path), LoginSession::kDefaultSmsServerList);
    IniFile ini(path);
    ini.WriteString(QStringLiteral("SMS"), QStringLiteral("List0"), QStringLiteral("10.0.0.5:9000"));
    EXPECT_EQ(LoginSession::SmsServerListFromIni(path), QStringLiteral("10.0.0.5:9000"));
    ini.WriteString(QStringLiteral("SMS"), QStringLiteral("Net"), QStringLiteral("10.0.0.6:9000;10.0.0.7:9000"));
    EXPECT_EQ(LoginSession::SmsServerListFromIni(path), QStringLiteral("10.0.0.6:9000;10.0.0.7:9000"));
}

TEST_F(SmsLoginTest, WorkerResultCodesInTheStatusText)
{
    // Both login and balance can be forced to a code. Blanks around account and password are
    // accepted, letter case is not ignored, and results such as 7099 or -1 show no text at all.
    // When only the balance fails with 10054, the success text appears without a count.
    const struct {
        const char* what;
        const char* account;
        const char* password;
        int forcedInit;    // -999: the gateway answers for itself
        int forcedBalance; // -999: likewise
        QStringList status;
    } cases[] = {
        {"logged in", " shop01 ", "gw-pass ", -999, -999, {"短信用户登录成功;剩余条数:123条"}},
        {"unknown account", "shop02", "gw-pass", -999, -999, {"短信用户登录失败:用户名不存在或错误！"}},
        {"wrong password", "shop01", "GW-PASS", -999, -999, {"短信用户登录失败:密码错误！"}},
        {"other result", "shop01", "gw-pass", 7099, -999, {}},
        {"no network", "shop01", "gw-pass", -1, -999, {}},
        {"balance unreadable", "shop01", "gw-pass", -999, 10054, {"短信用户登录成功"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both codes are set again for every case, so a value forced by one row does not reach the
        // next.
        gateway.forceCode(QStringLiteral("init"), c.forcedInit);
        gateway.forceCode(QStringLiteral("balance"), c.forcedBalance);
        setSmsRow(QString::fromUtf8(c.account), ProtectedSecret::Protect(QString::fromUtf8(c.password)), true);
        EXPECT_EQ(loginAndCollectStatus(), c.status);
    }
    gateway.forceCode(QStringLiteral("init"), -999);
    gateway.forceCode(QStringLiteral("balance"), -999);
}

TEST_F(SmsLoginTest, NoGatewayLoginWithoutAutoLoginOrAccount)
{
    setSmsRow(QStringLiteral("shop01"), ProtectedSecret::Protect(QStringLiteral("gw-pass")), false);
    EXPECT_TRUE(loginAndCollectStatus().isEmpty());
    setSmsRow(QString(), ProtectedSecret::Protect(QStringLiteral("gw-pass")), true);
    EXPECT_TRUE(loginAndCollectStatus().isEmpty());
    // An empty status list is not enough here, since some failed gateway logins are silent too.
    // The request count proves that the gateway was not contacted.
    EXPECT_EQ(gateway.requestCount(), 0);
}

TEST_F(SmsLoginTest, ClearTextSmsPasswordIsStoredProtected)
{
    setSmsRow(QStringLiteral("shop01"), QStringLiteral("gw-pass"), true);
    // The clear text still works for this login; it is replaced in the table, not refused.
    EXPECT_EQ(loginAndCollectStatus(), QStringList{QStringLiteral("短信用户登录成功;剩余条数:123条")});
    const QString stored = scalar(QStringLiteral("select SMS_Pass from SMS_SYS")).toString();
    EXPECT_TRUE(ProtectedSecret::IsProtected(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("gw-pass")));
    EXPECT_EQ(ProtectedSecret::Unprotect(stored), QStringLiteral("gw-pass"));
}

TEST_F(SmsLoginTest, UnreadableProtectedPasswordNeverReachesTheGateway)
{
    // Protected on another machine: this installation's key does not open it.
    const QString foreign =
        ProtectedSecret::Protect(QStringLiteral("gw-pass"), homePath() + QStringLiteral("/other.key"));
    // The value must be recognised as protected even though it cannot be opened. Taken for clear
    // text, it would be sent to the gateway as the password and protected a second time.
    ASSERT_TRUE(ProtectedSecret::IsProtected(foreign));
    setSmsRow(QStringLiteral("shop01"), foreign, true);
    EXPECT_TRUE(loginAndCollectStatus().isEmpty());
    EXPECT_EQ(gateway.requestCount(), 0);
    EXPECT_EQ(SmsPassword, QString());
    EXPECT_EQ(scalar(QStringLiteral("select SMS_Pass from SMS_SYS")).toString(), foreign) << "left as it was";
}

} // namespace
