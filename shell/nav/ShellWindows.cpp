/*
 * Enters the shell's own windows in the window registry, each under the class name by which a
 * navigation command asks for it. Windows that need nothing but a parent go through
 * RegisterWindowClass; those that need a constructor argument or some setup are given a lambda
 * that makes them. The lambdas capture nothing and read the program's state when they are called,
 * not when they are registered.
 */
#include "shell/nav/ShellWindows.h"

#include "core/dm/Globals.h"
#include "appkit/upgrade/TF_SET_UpdateDB.h"
#include "platform/AppHome.h"
#include "shell/acctsets/TF_LinkData.h"
#include "shell/acctsets/TF_Set_Account.h"
#include "shell/backup/ProgramBackup.h"
#include "shell/backup/TF_Bf.h"
#include "shell/backup/TF_Restore.h"
#include "shell/login/TF_ChangePassword.h"
#include "appkit/WindowRegistry.h"
#include "shell/rights/TF_Set_Use.h"
#include "shell/settings/TF_Company.h"
#include "shell/settings/TF_Log.h"
#include "shell/settings/TF_Set_Initialization.h"
#include "shell/settings/TF_Set_Other.h"
#include "shell/settings/TF_Set_Parameter.h"

#include <QLineEdit>

namespace Nav {

void RegisterShellWindows()
{
    // Operators and rights.
    RegisterWindowClass<TF_Set_Use>(QStringLiteral("TF_Set_Use"), false);
    // "升级数据库": the steps also erase outdated grid layouts of the program's "Grid.ini".
    RegisterWindow(
        QStringLiteral("TF_SET_UpdateDB"),
        [](QWidget* parent) -> QWidget* {
            auto* dialog = new TF_SET_UpdateDB(parent);
            // Without a known program folder there is no path to build, so the dialog is left
            // without a grid file from here.
            if (!AppHome::Path().isEmpty()) dialog->setGridIniPath(AppHome::FilePath(QStringLiteral("Grid.ini")));
            return dialog;
        },
        false);
    // Settings.
    RegisterWindowClass<TF_Set_Parameter>(QStringLiteral("TF_Set_Parameter"), false);
    RegisterWindowClass<TF_Company>(QStringLiteral("TF_Company"), false);
    RegisterWindowClass<TF_Set_Initialization>(QStringLiteral("TF_Set_Initialization"), false);
    RegisterWindowClass<TF_Log>(QStringLiteral("TF_Log"), false);
    RegisterWindowClass<TF_Set_Other>(QStringLiteral("TF_Set_Other"), false);
    // Backup and restore of the open account set.
    RegisterWindow(
        QStringLiteral("TF_Bf"),
        [](QWidget* parent) -> QWidget* { return new TF_Bf(ProgramBackupEnvironment(), parent); }, false);
    // ProgramBackupEnvironment is called inside the lambda, as for TF_Bf, so each window gets the
    // environment as it stands when the window is made; a value captured at registration would be
    // frozen at program start.
    RegisterWindow(
        QStringLiteral("TF_Restore"),
        [](QWidget* parent) -> QWidget* { return new TF_Restore(ProgramBackupEnvironment(), parent); }, false);
    // Account sets: the management window (it lists DBSet itself) and the reconnection.
    RegisterWindowClass<TF_Set_Account>(QStringLiteral("TF_Set_Account"), false);
    RegisterWindowClass<TF_LinkData>(QStringLiteral("TF_LinkData"), false);
    // The current operator's password.
    RegisterWindow(
        QStringLiteral("TF_ChangePassword"),
        [](QWidget* parent) -> QWidget* {
            auto* dialog = new TF_ChangePassword(parent);
            // The global is read at each opening, so a renamed operator sees the new name; with
            // the name filled in, the focus goes on to the next field.
            dialog->AdvEdit1->setText(CurrentUserName);
            dialog->AdvEdit2->setFocus();
            return dialog;
        },
        false);
}

} // namespace Nav
