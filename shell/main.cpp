// Program entry: the debug log window, the single running copy, the data module's start-up
// (database server, registry, account set), then the main window.

#include "core/debuglog/DebugLog.h"
#include "core/debuglog/TBaseDebug.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/server/ProgramEntry.h"
#include "core/server/SingleCopyGuard.h"
#include "platform/AppHome.h"
#include "platform/SingleInstanceLock.h"
#include "shell/acctsets/AccountSetWindows.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("yy"));
    QApplication::setApplicationDisplayName(QStringLiteral("药店管理系统"));

    const QStringList args = app.arguments();
    QString error;
    if (!AppHome::Init(args, &error)) {
        std::fprintf(stderr, "yy: %s\n", qPrintable(error));
        return 1;
    }
    // --check: start up, report the open account set and end (scripts, machines without a display).
    const bool checkOnly = args.contains(QStringLiteral("--check"));

    TBaseDebug debugWindow;
    DebugLog(QStringLiteral("程序文件夹(%1)").arg(AppHome::Path()));

    SingleInstanceLock lock;
    if (!ProgramEntry::CheckSingleCopy(lock)) return 0;

    // Answers the start-up probe of other copies; the main window owns it once it exists.
    SingleCopyResponder responder;
    responder.Bind(SingleCopy::Port());

    // The chooser's "新增" and "删除", the hub's account-set tiles.
    AccountSetWindows::Install();

    TDM dm;
    if (!dm.DataModuleCreate()) return dm.ExitCode;

    const QString opened = QStringLiteral("当前账套：%1（%2）").arg(CurrentAccountSetName, CurrentDBName);
    std::printf("yy: %s\n", qPrintable(opened));
    std::fflush(stdout);
    if (checkOnly) return 0;

    // Until the main window is there: a plain window that says which account set is open.
    QMainWindow window;
    window.setObjectName(QStringLiteral("TForm1"));
    window.setWindowTitle(QApplication::applicationDisplayName());
    auto* label = new QLabel(opened + QStringLiteral("\n\n主窗口尚未提供。"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(640, 400);
    debugWindow.SetMainWindow(&window);
    window.show();
    const int rc = app.exec();
    QString saved;
    if (!debugWindow.Finish(&saved, &error)) std::fprintf(stderr, "yy: %s\n", qPrintable(error));
    return rc;
}
