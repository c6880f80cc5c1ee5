// Entry of every test executable: a QApplication on the offscreen platform, so
// that widgets can be created and driven, then GoogleTest.

#include "platform/QtTranslations.h"
#include "tests/harness/MsgBoxScript.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A test program started to try the program's start-up language does what the program's entry
    // does before its application object.
    if (qEnvironmentVariable("YY_LOCALE_CHILD") == QLatin1String("1")) QtTranslations::UseChineseSystemLocale();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    yytest::InstallStrictMsgBoxHandler();
    MsgBox::RouteNotices();
    return RUN_ALL_TESTS();
}
