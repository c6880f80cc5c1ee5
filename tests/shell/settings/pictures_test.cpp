// Pictures of the settings windows as a user sees them, for looking at the layout:
//   YY_SCREENSHOT_DIR=/tmp/shots ./test_shell_settings --gtest_filter='SettingsPictures.*'
// Without that variable the test is skipped.

#include "SettingsTest.h"

#include "shell/settings/TF_Company.h"
#include "shell/settings/TF_Log.h"
#include "shell/settings/TF_Set_Initialization.h"
#include "shell/settings/TF_Set_Other.h"
#include "shell/settings/TF_Set_Parameter.h"
#include "tests/harness/Pictures.h"

#include <QDir>
#include <QPixmap>
#include <QTest>

namespace {

using SettingsPictures = settingstest::SettingsTest;

// Hides each window once its picture is taken, because the window objects all live until the test
// ends and would otherwise pile up on screen.
void SaveAndHide(QWidget& w, const QString& dir, const QString& name)
{
    yytest::SavePicture(w, dir, name);
    w.hide();
}

TEST_F(SettingsPictures, Windows)
{
    const QString dir = qEnvironmentVariable("YY_SCREENSHOT_DIR");
    // An unset and an empty variable both give an empty string. GTEST_SKIP returns from the test
    // at once, so no folder is made and no row is written.
    if (dir.isEmpty()) GTEST_SKIP() << "YY_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    // The company and log rows go in before any window is built, so windows that read them have
    // something to show.
    exec("update Company set C_Name='康宁大药房', C_Address='中山路1号', C_Tel='0571-88886666'");
    exec("insert into UseLog(Date_Time,U_Name,Content) values(:v0,'admin','修改参数设置')",
         {QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss")});

    // Each window is built only after the previous one is hidden.
    TF_Set_Other hub;
    SaveAndHide(hub, dir, QStringLiteral("F_Set_Other"));
    TF_Set_Parameter parameters;
    SaveAndHide(parameters, dir, QStringLiteral("F_Set_Parameter"));
    TF_Company company;
    SaveAndHide(company, dir, QStringLiteral("F_Company"));
    TF_Set_Initialization init;
    SaveAndHide(init, dir, QStringLiteral("F_Set_Initialization"));
    TF_Log log;
    SaveAndHide(log, dir, QStringLiteral("F_Log"));
}

} // namespace
