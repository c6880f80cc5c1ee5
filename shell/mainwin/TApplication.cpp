#include "shell/mainwin/TApplication.h"

#include "platform/EnterPressesButton.h"

#include "core/db/TMyADOQuery.h"
#include "core/debuglog/DebugLog.h"
#include "core/dm/Conversions.h"
#include "core/dm/TDM.h"
#include "platform/MsgBox.h"

#include <QMetaObject>
#include <new>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    EnterPressesButton::Install(*this);
}

void TApplication::NameProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("yy"));
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    return RunGuarded([&] { return QApplication::notify(receiver, event); });
}

QString ExceptionText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const EDatabaseError& x) {
        return x.Message();
    } catch (const EConvertError& x) {
        return x.Message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("内存不足。");
    } catch (const std::exception& x) {
        const QString text = QString::fromUtf8(x.what());
        return text.isEmpty() ? QStringLiteral("程序运行出错。") : text;
    } catch (...) {
        return QStringLiteral("程序运行出错。");
    }
}

void ShowUnhandledException(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const TDM::EndProcess& end) {
        const int code = end.code;
        DebugLog(QStringLiteral("程序结束（%1）").arg(code));
        QMetaObject::invokeMethod(
            qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
        return;
    } catch (...) {
    }
    const QString text = ExceptionText(e);
    DebugLog(QStringLiteral("未处理的异常：%1").arg(text));
    MsgBox::Error(text);
}

bool RunGuarded(const std::function<bool()>& f, bool failed)
{
    try {
        return f();
    } catch (...) {
        ShowUnhandledException(std::current_exception());
        return failed;
    }
}
