// Pictures of the login and change-password dialogs as a user sees them:
//   YY_SCREENSHOT_DIR=/tmp/shots ./test_shell_login --gtest_filter='LoginPictures.*'
// Without that variable the test is skipped.

#include "shell/login/TF_ChangePassword.h"
#include "shell/login/TF_Login.h"
#include "tests/shell/login/LoginFixture.h"
#include "tests/harness/Pictures.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using LoginPictures = yytest::LoginTest;


// Takes three pictures from two dialogs, reusing one login window for its plain and its upgrading
// state. The order matters: the plain picture is saved before the progress label and bar are
// filled and shown.
TEST_F(LoginPictures, Dialogs)
{
    const QString dir = qEnvironmentVariable("YY_SCREENSHOT_DIR");
    // GTEST_SKIP returns from the test body, so without a folder no directory, operator or dialog
    // is made.
    if (dir.isEmpty()) GTEST_SKIP() << "YY_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    addOperator(QStringLiteral("02"), QStringLiteral("张三"), QString());

    TF_Login login(LoginHost{});
    login.AdvEdit1->setFocus();
    yytest::SavePicture(login, dir, QStringLiteral("F_Login"));
    login.LabelProgress->setText(QStringLiteral("正在升级数据库（第45步，共53步），请稍候……"));
    login.LabelProgress->show();
    // The range starts at 44, so value 44 draws an empty bar: step 45 of 53 is running and none of
    // the nine steps is done.
    login.ProgressBar1->setRange(44, 53);
    login.ProgressBar1->setValue(44);
    login.ProgressBar1->show();
    yytest::SavePicture(login, dir, QStringLiteral("F_Login_upgrade"));

    CurrentUserName = QStringLiteral("张三");
    TF_ChangePassword change;
    change.AdvEdit1->setText(CurrentUserName);
    yytest::SavePicture(change, dir, QStringLiteral("F_ChangePassword"));
}

} // namespace
