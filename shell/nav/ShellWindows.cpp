#include "shell/nav/ShellWindows.h"

#include "core/upgrade/TF_SET_UpdateDB.h"
#include "platform/AppHome.h"
#include "shell/nav/WindowRegistry.h"
#include "shell/rights/TF_Set_Use.h"

namespace Nav {

void RegisterShellWindows()
{
    // "操作员设置"
    RegisterWindowClass<TF_Set_Use>(QStringLiteral("TF_Set_Use"), false);
    // "升级数据库": the steps also erase outdated grid layouts of the program's "Grid.ini".
    RegisterWindow(
        QStringLiteral("TF_SET_UpdateDB"),
        [](QWidget* parent) -> QWidget* {
            auto* dialog = new TF_SET_UpdateDB(parent);
            dialog->setGridIniPath(AppHome::FilePath(QStringLiteral("Grid.ini")));
            return dialog;
        },
        false);
}

} // namespace Nav
