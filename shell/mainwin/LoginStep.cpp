#include "shell/mainwin/LoginStep.h"

#include "core/debuglog/DebugLog.h"
#include "shell/mainwin/TForm1.h"

bool RunLogin(TForm1* form)
{
    // TF_Login (start-up mode) is shown here modally over the main window once it exists.
    Q_UNUSED(form);
    DebugLog(QStringLiteral("登录窗口尚未提供，直接进入主窗口"));
    return true;
}
