// Program entry: the debug log, the single running copy, the single-copy responder, the data
// module's start-up (database server, registry, account set), the main window (it takes the
// responder over), the login, the settings of the account set, then the main window until the
// program ends.

#include "app/AllWindows.h"
#include "appkit/auth/CheckRight.h"
#include "appkit/debuglog/TBaseDebug.h"
#include "appkit/server/StartupDialogs.h"
#include "core/debuglog/DebugLog.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/server/ProgramEntry.h"
#include "core/server/SingleCopyGuard.h"
#include "platform/AppHome.h"
#include "platform/MsgBox.h"
#include "platform/QtTranslations.h"
#include "platform/widgets/FileSizes.h"
#include "printing/DocumentPrint.h"
#include "printing/PrintRoutines.h"
#include "platform/SingleInstanceLock.h"
#include "shell/acctsets/AccountSetWindows.h"
#include "shell/mainwin/LoginStep.h"
#include "shell/mainwin/TApplication.h"
#include "shell/mainwin/TForm1.h"
#include "shell/nav/MainWindowNav.h"
#include "shell/nav/ShellWindows.h"

#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    // Qt's dialogs show what they read of the machine (the file dialogs' dates) in Chinese too.
    QtTranslations::UseChineseSystemLocale();
    // Qt's and the drivers' own notes go to the debug log, not to the console.
    ProgramEntry::RouteQtMessagesToDebugLog();
    auto application = std::make_unique<TApplication>(argc, argv);
    TApplication& app = *application;
    // A run that ends before the main window is made leaves the application object to the end of
    // the process: taking it down would make its platform's font database read the whole font
    // configuration only to drop it again. Everything declared after it ends as usual.
    auto endEarly = [&application](int code) {
        std::fflush(stdout);
        std::fflush(stderr);
        (void)application.release();
        return code;
    };
    // No display name: a window's title is its own caption, not the caption with the program's
    // title after it (which a narrow message box cut to "系…"). The main window shows the title.
    TApplication::NameProgram();
    // Chinese on every machine: the calendars and file dialogs too, whatever the system's locale.
    QtTranslations::UseChinese(app);
    FileSizes::InstallForAll(app);

    const QStringList args = app.arguments();
    QString error;
    if (!AppHome::Init(args, &error)) {
        std::fprintf(stderr, "yy: %s\n", qPrintable(error));
        return endEarly(1);
    }
    // The shipped report and label templates, where the home folder has none of its own yet.
    Printing::InstallDefaultTemplates();
    // Windows print through the kit; these are the routines behind it.
    Printing::InstallPrintRoutines();
    // --check: start up, report the open account set and end (scripts, machines without a display).
    const bool checkOnly = args.contains(QStringLiteral("--check"));

    // The messages of the data layer are message boxes.
    MsgBox::RouteNotices();
    TBaseDebug debugWindow;
    DebugLog(QStringLiteral("程序文件夹(%1)").arg(AppHome::Path()));

    // Without a display (--check, or the offscreen platform) a message box would wait for ever.
    const QString platform = QGuiApplication::platformName();
    const bool headless =
        checkOnly || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    // There every box goes to standard error, and a start that could not finish ends non-zero.
    if (headless) MsgBox::RouteToStandardError();
    SingleInstanceLock lock;
    if (!ProgramEntry::CheckSingleCopy(lock, headless)) return endEarly(headless ? 1 : 0);

    // The chooser's "新增" and "删除", the hub's account-set tiles.
    AccountSetWindows::Install();

    // The data module outlives the main window: work windows may use it while they are freed.
    TDM dm;
    StartupDialogs startupDialogs;
    startupDialogs.Unattended = headless;
    dm.Prompts = &startupDialogs;
    // The single-copy responder is bound before the data module's start-up probes; the main
    // window, built once an account set is open, takes it over.
    auto responder = std::make_unique<SingleCopyResponder>();
    responder->Bind(SingleCopy::Port());
    if (!RunGuarded([&] { return dm.DataModuleCreate(); }))
        return endEarly(headless && dm.ExitCode == 0 ? 1 : dm.ExitCode);

    const QString opened = QStringLiteral("当前账套：%1（%2）").arg(CurrentAccountSetName, CurrentDBName);
    std::printf("yy: %s\n", qPrintable(opened));
    std::fflush(stdout);
    if (checkOnly) return endEarly(0);

    TForm1 form(responder.release());
    debugWindow.SetMainWindow(&form);

    // Rights refused inside the data module's services show the permission-denied box.
    dm.RightCheck = [&form](int group, int position) { return CheckRight(group, position, &form); };
    InstallSessionHooks(&form);
    if (!RunGuarded([&] { return RunLogin(&form); })) return headless ? 1 : 0;
    // The windows the menu, the navigation pages and the toolbar open, then the navigation.
    RegisterAllWindows();
    Nav::AttachToMainWindow(&form);
    if (!RunGuarded([&] { return form.AfterLogin(); })) return 1;

    // --screenshot FILE: a picture of the screen (or, without a real screen, of the window) a few
    // seconds after the start, then the end (scripts/screenshot-mainwindow).
    const int shot = args.indexOf(QStringLiteral("--screenshot"));
    if (shot >= 0 && shot + 1 < args.size()) {
        const QString file = args.at(shot + 1);
        if (QScreen* screen = QGuiApplication::primaryScreen()) form.setGeometry(screen->availableGeometry());
        QTimer::singleShot(3000, &form, [&form, file] {
            const bool realScreen = QGuiApplication::platformName() != QLatin1String("offscreen");
            QScreen* screen = QGuiApplication::primaryScreen();
            const QPixmap picture = realScreen && screen ? screen->grabWindow(0) : form.grab();
            const bool saved = picture.save(file);
            std::printf("yy: %s %s\n", saved ? "saved" : "could not save", qPrintable(file));
            std::fflush(stdout);
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    form.showMaximized();
    const int rc = app.exec();
    // A log file asked for (Alt+P) that could not be written is told in a box.
    debugWindow.Finish();
    return rc;
}
