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

void Info(const QString& text, const QString& caption)
{
    if (handler()) {
        handler()(text, caption);
        return;
    }
    qWarning().noquote() << caption + QStringLiteral("：") + text;
}

Handler SetHandler(Handler h)
{
    Handler old = std::move(handler());
    handler() = std::move(h);
    return old;
}

} // namespace Notice
