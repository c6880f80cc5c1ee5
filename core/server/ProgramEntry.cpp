#include "core/server/ProgramEntry.h"

#include "core/debuglog/DebugLog.h"
#include "platform/Notice.h"
#include "platform/SingleInstanceLock.h"

namespace ProgramEntry {

bool CheckSingleCopy(SingleInstanceLock& lock)
{
    if (lock.TryLock()) return true;
    DebugLog(QStringLiteral("程序锁已被占用：%1").arg(lock.FileName()));
    Notice::Info(QStringLiteral("程序已经运行！"), QStringLiteral("提示信息"));
    return false;
}

} // namespace ProgramEntry
