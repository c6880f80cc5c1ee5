#include "core/server/ProgramEntry.h"

#include "core/debuglog/DebugLog.h"
#include "platform/Notice.h"
#include "platform/SingleInstanceLock.h"

#include <cstdio>

namespace ProgramEntry {

bool CheckSingleCopy(SingleInstanceLock& lock, bool headless)
{
    QString text;
    switch (lock.Take()) {
    case SingleInstanceLock::State::Held:
        return true;
    case SingleInstanceLock::State::HeldByOther:
        DebugLog(QStringLiteral("程序锁已被占用：%1").arg(lock.FileName()));
        text = QStringLiteral("程序已经运行！");
        break;
    case SingleInstanceLock::State::Failed:
        // Not another copy: the lock file cannot be made. Said as it is, with the file and why.
        text = QStringLiteral("不能创建程序锁文件：%1\n%2").arg(lock.FileName(), lock.FailureReason());
        DebugLog(text);
        break;
    }
    if (headless) {
        std::fprintf(stderr, "yy: %s\n", text.toUtf8().constData());
        std::fflush(stderr);
    } else {
        Notice::Info(text, QStringLiteral("提示信息"));
    }
    return false;
}

} // namespace ProgramEntry
