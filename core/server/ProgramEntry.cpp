/*
 * Lets start-up go on only when the single-instance lock is taken, and sends Qt's messages into
 * the program's log. The two refusals of the lock each build a text and share one ending: standard
 * error or a box, then false. The message handler holds for the whole process, so it runs on
 * whichever thread raises a message.
 */
#include "core/server/ProgramEntry.h"

#include "core/debuglog/DebugLog.h"
#include "platform/Notice.h"
#include "platform/SingleInstanceLock.h"

#include <QCoreApplication>
#include <QThread>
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

void RouteQtMessagesToDebugLog()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "yy: %s\n", text.toUtf8().constData());
            std::fflush(stderr);
        }
        // A note that writing the log itself raises is not logged again.
        thread_local bool logging = false;
        if (logging) return;
        logging = true;
        const QString line = QStringLiteral("Qt：") + text;
        QCoreApplication* app = QCoreApplication::instance();
        // Before the application object exists, or on its thread, the line is logged at once.
        // Another thread posts it to that thread's event loop; the lambda keeps its own copy of
        // the line, because it runs after this handler has returned.
        if (!app || QThread::currentThread() == app->thread())
            DebugLog(line);
        else
            QMetaObject::invokeMethod(app, [line] { DebugLog(line); }, Qt::QueuedConnection);
        logging = false;
    });
}

} // namespace ProgramEntry
