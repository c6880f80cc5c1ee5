// Entry of every test executable: a QApplication on the offscreen platform, so
// that widgets can be created and driven, then GoogleTest.

#include "tests/harness/MsgBoxScript.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    yytest::InstallStrictMsgBoxHandler();
    MsgBox::RouteNotices();
    return RUN_ALL_TESTS();
}
