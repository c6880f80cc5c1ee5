/*
 * Puts messages and questions before the operator as modal Qt boxes. The short calls (Info, YesNo
 * and the rest) just fill in a Request; Show does the work for them all. It rewrites the text,
 * shows the result to the watcher, and then takes the answer from the installed handler or,
 * without one, from a real QMessageBox. Watcher and handler are single process-wide slots, so
 * installing one replaces the one before.
 */
#include "platform/MsgBox.h"

#include "platform/Notice.h"
#include "platform/ServerMessage.h"

#include <QAbstractButton>
#include <QApplication>
#include <cstdio>

namespace MsgBox {

namespace {
// A static inside a function is built on first use, so a handler can be installed during static
// initialisation of another file, whatever the order.
Handler& handler()
{
    static Handler h;
    return h;
}
Watcher& watcher()
{
    static Watcher w;
    return w;
}
} // namespace

Watcher SetWatcher(Watcher w)
{
    // A moved-from std::function has an unspecified value, so the slot is assigned straight
    // afterwards. Passing an empty w switches watching off.
    Watcher old = std::move(watcher());
    watcher() = std::move(w);
    return old;
}

Handler SetHandler(Handler h)
{
    Handler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

QMessageBox::StandardButton Show(const Request& request)
{
    // A user never reads the server's raw text (its SQL, its English): the reason in our words.
    Request r = request;
    // Done before the watcher and the handler run, so both get the very words the box would show.
    r.text = ServerMessage::Readable(request.text);
    if (watcher()) watcher()(r);
    // The handler's answer goes back unchecked, so it has to be one of r.buttons.
    if (handler()) return handler()(r);
    QWidget* parent = r.parent ? r.parent : QApplication::activeWindow();
    QMessageBox box(r.icon, r.caption, r.text, r.buttons, parent);
    box.setDefaultButton(r.defaultButton);
    // Esc and closing the window give the escape button. Cancel is set after No and wins: Esc
    // answers Cancel in a Yes/No/Cancel box and No in a Yes/No box.
    if (r.buttons.testFlag(QMessageBox::No)) box.setEscapeButton(QMessageBox::No);
    if (r.buttons.testFlag(QMessageBox::Cancel)) box.setEscapeButton(QMessageBox::Cancel);
    // button() gives null for a button the box does not have, hence the tests here and below.
    if (auto* def = box.button(r.defaultButton)) def->setFocus();
    // Yes/No buttons keep the keyboard's Y and N accelerators of the caption-less buttons.
    if (auto* yes = box.button(QMessageBox::Yes)) yes->setText(QStringLiteral("是(&Y)"));
    if (auto* no = box.button(QMessageBox::No)) no->setText(QStringLiteral("否(&N)"));
    if (auto* ok = box.button(QMessageBox::Ok)) ok->setText(QStringLiteral("确定"));
    if (auto* cancel = box.button(QMessageBox::Cancel)) cancel->setText(QStringLiteral("取消"));
    return QMessageBox::StandardButton(box.exec());
}

void RouteToStandardError()
{
    SetHandler([](const Request& r) {
        std::fprintf(stderr, "yy: %s：%s\n", r.caption.toUtf8().constData(), r.text.toUtf8().constData());
        std::fflush(stderr);
        // With nobody there, YesNo therefore gives false and YesNoCancel gives Cancel.
        return r.defaultButton;
    });
}

void RouteNotices()
{
    // Error and Info in the lambda are the ones of this namespace, so a notice passes through
    // Show, its watcher and its handler too.
    Notice::SetHandler([](Notice::Level level, const QString& text, const QString& caption) {
        if (level == Notice::Level::Error)
            Error(text, caption);
        else
            Info(text, caption);
    });
}

void Info(const QString& text, const QString& caption, QWidget* parent)
{
    Show({caption, text, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok, parent});
}

void Error(const QString& text, const QString& caption, QWidget* parent)
{
    Show({caption, text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, parent});
}

void Warning(const QString& text, const QString& caption, QWidget* parent)
{
    Show({caption, text, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok, parent});
}

bool YesNo(const QString& text, const QString& caption, QWidget* parent)
{
    return Show({caption, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, parent})
           == QMessageBox::Yes;
}

QMessageBox::StandardButton YesNoCancel(const QString& text, const QString& caption, QWidget* parent)
{
    return Show({caption, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                 QMessageBox::Cancel, parent});
}

} // namespace MsgBox
