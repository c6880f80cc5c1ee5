#include "core/server/ProgramEntry.h"

#include "core/debuglog/DebugLog.h"
#include "platform/MsgBox.h"
#include "platform/SingleInstanceLock.h"

#include <cstdio>

namespace ProgramEntry {

bool CheckSingleCopy(SingleInstanceLock& lock, bool headless)
{
    if (lock.TryLock()) return true;
    DebugLog(QStringLiteral("程序锁已被占用：%1").arg(lock.FileName()));
    const QString text = QStringLiteral("程序已经运行！");
    if (headless) {
        std::fprintf(stderr, "yy: %s\n", text.toUtf8().constData());
        std::fflush(stderr);
    } else {
        MsgBox::Info(text, QStringLiteral("提示信息"));
    }
    return false;
}

} // namespace ProgramEntry
