#include "appkit/KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

KeyPreview::KeyPreview(QWidget* window, Handler handler)
    : QObject(window), m_window(window), m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (qApp) qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || m_busy || !m_window || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w->window() != m_window) return false;
    // A key that propagates from a child to its parents reaches the filter once per widget:
    // only its first receiver, the widget with the focus, counts.
    if (QApplication::focusWidget() && w != QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget()))
        return false;
    m_busy = true;
    const bool used = m_handler(watched, static_cast<QKeyEvent*>(event));
    m_busy = false;
    return used;
}
