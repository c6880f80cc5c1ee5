// Pictures of the main window as a user sees it, for looking at the layout:
//   YY_SHOT_DIR=/tmp/shots ./test_shell_mainwin --gtest_filter='MainWindowPictures.*'
// (scripts/screenshot-mainwindow takes the picture of the running program under Xvfb.)
// Without that variable the test is skipped.

#include "shell/mainwin/TF_Image_res.h"
#include "tests/shell/mainwin/MainWinFixture.h"

#include <QDir>
#include <QPixmap>

namespace {

using MainWindowPictures = yytest::MainWinDbTest;

TEST_F(MainWindowPictures, MainWindow)
{
    const QString dir = qEnvironmentVariable("YY_SHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "YY_SHOT_DIR not set";
    QDir().mkpath(dir);
    makeForm();
    ASSERT_TRUE(form->AfterLogin());
    form->resize(1280, 800);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_TRUE(form->grab().save(QDir(dir).filePath(QStringLiteral("Form1.png"))));

    Nav::RegisterWindow(
        QStringLiteral("TF_Part"),
        [](QWidget*) -> QWidget* { return new yytest::KeyWindow(QStringLiteral("F_Part"), QStringLiteral("商品设置")); },
        true);
    Nav::RegisterWindow(
        QStringLiteral("TF_S_XS"),
        [](QWidget*) -> QWidget* { return new yytest::KeyWindow(QStringLiteral("F_S_XS"), QStringLiteral("商品销售")); },
        true);
    for (const char* name : {"F_Part", "F_S_XS"}) {
        DockRequest r;
        r.formName = QLatin1String(name);
        form->OpenDockedForm(r);
    }
    // The last window opened is the one shown.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* shown = form->findChild<QWidget*>(QStringLiteral("F_S_XS"));
        return shown && shown->isVisible();
    }));
    EXPECT_TRUE(form->grab().save(QDir(dir).filePath(QStringLiteral("Form1_docked.png"))));
    Nav::WindowRegistry::Instance().Unregister(QStringLiteral("TF_Part"));
    Nav::WindowRegistry::Instance().Unregister(QStringLiteral("TF_S_XS"));

    TF_Image_res picture;
    picture.ShowPicture(11);
    picture.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picture));
    EXPECT_TRUE(picture.grab().save(QDir(dir).filePath(QStringLiteral("F_Image_res.png"))));
}

} // namespace
