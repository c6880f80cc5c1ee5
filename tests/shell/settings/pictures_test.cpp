// Pictures of the settings windows as a user sees them, for looking at the layout:
//   YY_SCREENSHOT_DIR=/tmp/shots ./test_shell_settings --gtest_filter='SettingsPictures.*'
// Without that variable the test is skipped.

#include "SettingsTest.h"

#include "shell/settings/TF_Company.h"
#include "shell/settings/TF_Log.h"
#include "shell/settings/TF_Set_Initialization.h"
#include "shell/settings/TF_Set_Other.h"
#include "shell/settings/TF_Set_Parameter.h"

#include <QDir>
#include <QPixmap>
#include <QTest>

namespace {

using SettingsPictures = settingstest::SettingsTest;

void Save(QWidget& w, const QString& dir, const QString& name)
{
    w.show();
    QTest::qWait(20);
    EXPECT_TRUE(w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    w.hide();
}

TEST_F(SettingsPictures, Windows)
{
    const QString dir = qEnvironmentVariable("YY_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "YY_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    exec("update Company set C_Name='康宁大药房', C_Address='中山路1号', C_Tel='0571-88886666'");
    exec("insert into UseLog(Date_Time,U_Name,Content) values(:v0,'admin','修改参数设置')",
         {QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss")});

    TF_Set_Other hub;
    Save(hub, dir, QStringLiteral("F_Set_Other"));
    TF_Set_Parameter parameters;
    Save(parameters, dir, QStringLiteral("F_Set_Parameter"));
    TF_Company company;
    Save(company, dir, QStringLiteral("F_Company"));
    TF_Set_Initialization init;
    Save(init, dir, QStringLiteral("F_Set_Initialization"));
    TF_Log log;
    Save(log, dir, QStringLiteral("F_Log"));
}

} // namespace
