/*
 * Hands each message with its level to the one installed handler, or logs it as a Qt warning when
 * there is none; Info and Error differ just in the level they pass to show.
 */
#include "platform/Notice.h"

#include <QDebug>

namespace Notice {

namespace {
Handler& handler()
{
    static Handler h;
    return h;
}
} // namespace

void show(Level level, const QString& text, const QString& caption)
{
    if (handler()) {
        handler()(level, text, caption);
        return;
    }
    qWarning().noquote() << caption + QStringLiteral("：") + text;
}

void Info(const QString& text, const QString& caption)
{
    show(Level::Info, text, caption);
}

void Error(const QString& text, const QString& caption)
{
    show(Level::Error, text, caption);
}

Handler SetHandler(Handler h)
{
    Handler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

} // namespace Notice
