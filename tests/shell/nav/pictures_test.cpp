// Pictures of the navigation as a user sees it, for looking at the layout:
//   YY_SCREENSHOT_DIR=/tmp/shots ./test_shell_nav --gtest_filter='NavPictures.*'
// Without that variable the test is skipped.

#include "shell/mainwin/TForm1.h"
#include "shell/nav/MainWindowNav.h"
#include "shell/nav/NavTables.h"
#include "shell/nav/ShellWindows.h"
#include "shell/nav/TF_Often_Custom.h"
#include "tests/shell/nav/NavFixture.h"
#include "tests/harness/Pictures.h"

#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <QTest>

namespace {

using NavPictures = yytest::NavTest;


// Saves pictures of the navigation: one of the main form for each navigation page, one for each
// named menu, and one of the customisation dialog. The windows are registered and four shortcuts
// are written to Often before the form is attached, so the pictures show enabled items and filled
// shortcut buttons.
TEST_F(NavPictures, PagesMenusAndShortcuts)
{
    const QString dir = qEnvironmentVariable("YY_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "YY_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    Nav::RegisterShellWindows();
    for (const char* w : {"TF_S_XS", "TF_P_Purchase", "TF_KC_Stock", "TF_Member", "TF_Part"})
        yytest::RegisterFake(QString::fromLatin1(w), true);
    exec(QStringLiteral("insert into Often(Form,Sender,zt,Caption) values"
                        "('Sale','AdvShapeButton1',1,'商品销售'),('Purchase','AdvShapeButton1',1,'采购进货'),"
                        "('Form1','AdvShapeButton3',1,'库存状况'),('KC','AdvShapeButton8',1,'调拔查询')"));

    TForm1 form(nullptr, false);
    Nav::AttachToMainWindow(&form);
    form.resize(1280, 800);
    for (const Nav::PageDef& p : Nav::Pages()) {
        form.ShowNavigationPage(p.instance);
        yytest::SavePicture(form, dir, QStringLiteral("nav_") + p.instance);
    }
    // Only direct children of the menu bar are taken, so menus nested deeper get no picture of
    // their own.
    for (QMenu* m : form.menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        if (m->objectName().isEmpty()) continue; // the menu bar's own overflow menu
        m->popup(QPoint(0, 0));
        // popup() returns at once; the short wait lets the events run that lay out and paint the
        // menu before it is grabbed.
        QTest::qWait(20);
        EXPECT_TRUE(
            m->grab().save(QDir(dir).filePath(QStringLiteral("menu_") + m->objectName() + QStringLiteral(".png"))));
        m->hide();
    }
    Nav::TF_Often_Custom custom;
    yytest::SavePicture(custom, dir, QStringLiteral("F_Often_Custom"));
}

} // namespace
