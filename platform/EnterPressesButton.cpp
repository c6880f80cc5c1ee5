/*
 * Turns a plain Return or Enter on a focused push button or tool button into a click, through an
 * event filter. Install and InstallOn each look for an existing filter among the direct children
 * first, so a target carries one at most. With both in place the application's filter sees the key
 * first and consumes it, so the button's own filter does not click again.
 */
#include "platform/EnterPressesButton.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

void EnterPressesButton::Install(QCoreApplication& app)
{
    if (app.findChild<EnterPressesButton*>(QString(), Qt::FindDirectChildrenOnly)) return;
    app.installEventFilter(new EnterPressesButton(&app));
}

void EnterPressesButton::InstallOn(QAbstractButton* button)
{
    if (!button || button->findChild<EnterPressesButton*>(QString(), Qt::FindDirectChildrenOnly)) return;
    button->installEventFilter(new EnterPressesButton(button));
}

bool EnterPressesButton::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // Keypad Enter carries KeypadModifier, so that flag is masked out; Ctrl+Enter still passes
    // through.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button))) return false;
    if (!button->hasFocus() || !button->isEnabled() || !button->isVisible()) return false;
    // A push button that is its dialog's default reacts to Enter itself.
    if (auto* push = qobject_cast<QPushButton*>(button); push && (push->isDefault() || push->autoDefault()))
        return false;
    // A held key is consumed without a second click.
    if (key->isAutoRepeat()) return true;
    button->click();
    return true;
}
