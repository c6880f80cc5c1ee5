#pragma once
// Message boxes of the program. Every box goes through here, never through
// QMessageBox directly, so that tests can answer them from a script.

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace MsgBox {

struct Request {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    QWidget* parent = nullptr;
};

// Shows the box (or asks the installed handler) and returns the button chosen.
QMessageBox::StandardButton Show(const Request& request);

// "系统信息" with the information icon.
void Info(const QString& text, const QString& caption = QStringLiteral("系统信息"), QWidget* parent = nullptr);
// An error: same caption by default, critical icon.
void Error(const QString& text, const QString& caption = QStringLiteral("系统信息"), QWidget* parent = nullptr);
// A warning icon box.
void Warning(const QString& text, const QString& caption = QStringLiteral("系统信息"), QWidget* parent = nullptr);
// "系统提示" with Yes/No, No being the default; true for Yes.
bool YesNo(const QString& text, const QString& caption = QStringLiteral("系统提示"), QWidget* parent = nullptr);
// Yes/No/Cancel with Cancel as default.
QMessageBox::StandardButton YesNoCancel(const QString& text, const QString& caption = QStringLiteral("系统提示"),
                                        QWidget* parent = nullptr);

// A handler replaces the real dialog (tests). Returns the previous handler.
using Handler = std::function<QMessageBox::StandardButton(const Request&)>;
Handler SetHandler(Handler handler);

// A watcher reads every box as it is shown, whoever answers it (the test suite's guard over the
// words the operator reads). Returns the previous watcher.
using Watcher = std::function<void(const Request&)>;
Watcher SetWatcher(Watcher watcher);

// Nobody is there to answer (a check run, no display): every box writes its caption and text to
// standard error and is answered with its default button at once, never waiting.
void RouteToStandardError();

// Shows the messages of the code below the windows (platform/Notice.h) as information boxes.
void RouteNotices();

} // namespace MsgBox
