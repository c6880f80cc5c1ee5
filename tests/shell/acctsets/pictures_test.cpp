// Pictures of the account-set windows as a user sees them, for looking at the layout:
//   YY_SCREENSHOT_DIR=/tmp/shots ./test_shell_acctsets --gtest_filter='AccountSetPictures.*'
// Without that variable the test is skipped.

#include "AcctFixture.h"

#include "appkit/server/TF_Account.h"
#include "shell/acctsets/TF_AccountAddSQL.h"
#include "shell/acctsets/TF_LinkData.h"
#include "shell/acctsets/TF_Set_Account.h"
#include "shell/acctsets/TF_Set_Account_M.h"
#include "tests/harness/Pictures.h"

#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QStackedWidget>
#include <QTest>

namespace acctsettest {
namespace {

using AccountSetPictures = AcctTest;


TEST_F(AccountSetPictures, Windows)
{
    const QString dir = qEnvironmentVariable("YY_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "YY_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    // A second row gives the lists more than one set to show. Only the row is made; no database
    // stands behind the name.
    registryExec("insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values('分店账套','2024-03-01','二号店',:v0,0)",
                 {freshName()});

    TF_Account chooser;
    for (const AccountSetRow& r : store().List())
        chooser.AddRow(r.DB_Name, r.S_Name, r.DB_Bz);
    // The handlers belong to the class, not to this chooser, so they are cleared after the picture
    // lest they stay in place for later tests.
    TF_Account::AddHandler = [](TF_Account&) {};
    TF_Account::DeleteHandler = [](TF_Account&) {};
    yytest::SavePicture(chooser, dir, "TF_Account");
    TF_Account::AddHandler = nullptr;
    TF_Account::DeleteHandler = nullptr;

    TF_AccountAddSQL wizard;
    wizard.AdvEdit1->setText("新账套");
    wizard.AdvEdit2->setText("NewSet");
    yytest::SavePicture(wizard, dir, "TF_AccountAddSQL_1");
    // Switches the page directly, so the second picture does not depend on the wizard accepting
    // the entries of the first page.
    wizard.PageControl1->setCurrentIndex(1);
    yytest::SavePicture(wizard, dir, "TF_AccountAddSQL_2");
    wizard.Button3Click();
    yytest::SavePicture(wizard, dir, "TF_AccountAddSQL_3");

    TF_Set_Account manage;
    yytest::SavePicture(manage, dir, "TF_Set_Account");
    TF_Set_Account_M edit;
    // SetUp has registered a set, so the list has a first row; first() must not be called on an
    // empty list.
    edit.SetRow(store().List().first());
    yytest::SavePicture(edit, dir, "TF_Set_Account_M");
    TF_LinkData link;
    yytest::SavePicture(link, dir, "TF_LinkData");
}

} // namespace
} // namespace acctsettest
