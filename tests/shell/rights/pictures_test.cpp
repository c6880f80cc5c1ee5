// Pictures of the operator windows as a user sees them, for looking at the layout:
//   YY_SCREENSHOT_DIR=/tmp/shots ./test_shell_rights --gtest_filter='OperatorPictures.*'
// Without that variable the test is skipped.

#include "appkit/auth/TF_Popedom.h"
#include "shell/rights/TF_Set_Use.h"
#include "shell/rights/TF_Set_UseAdd.h"
#include "shell/rights/TF_Set_Use_qx.h"
#include "tests/shell/rights/RightsFixture.h"
#include "tests/harness/Pictures.h"

#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {

using OperatorPictures = yytest::RightsFixture;


TEST_F(OperatorPictures, Windows)
{
    const QString dir = qEnvironmentVariable("YY_SCREENSHOT_DIR");
    // GTEST_SKIP returns from the test, so without the variable no directory is made and no window
    // is built.
    if (dir.isEmpty()) GTEST_SKIP() << "YY_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    addWarehouses({QStringLiteral("总仓"), QStringLiteral("门店")});
    addEmployee(QStringLiteral("P1"), QStringLiteral("小王"));
    addOperator(QStringLiteral("02"), QStringLiteral("张三"), true, true);
    // The third character is 0, so the expanded sale group has both granted and denied rights to
    // show.
    exec(QStringLiteral("update Users set U_Sale='1101' where id='02'"));

    TF_Set_Use list;
    yytest::SavePicture(list, dir, QStringLiteral("F_Set_Use"));
    TF_Set_UseAdd add;
    yytest::SavePicture(add, dir, QStringLiteral("F_Set_UseAdd"));
    TF_Set_UseAdd edit;
    // Loading an operator turns the add dialog into its edit form; the dialog above stays unloaded
    // to show the empty one.
    edit.LoadOperator(QStringLiteral("02"));
    yytest::SavePicture(edit, dir, QStringLiteral("F_Set_UseAdd_edit"));
    TF_Set_Use_qx grant;
    grant.LoadOperator(QStringLiteral("02"));
    // The group is opened before the picture so that its single rights can be seen.
    grant.GroupItem(RightGroup::Sale)->setExpanded(true);
    yytest::SavePicture(grant, dir, QStringLiteral("F_Set_Use_qx_back"));
    // The same window is photographed again on its second page, so both pictures show one
    // operator's rights.
    grant.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    yytest::SavePicture(grant, dir, QStringLiteral("F_Set_Use_qx_front"));
    TF_Popedom box;
    yytest::SavePicture(box, dir, QStringLiteral("F_Popedom"));
}

} // namespace
