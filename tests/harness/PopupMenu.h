#pragma once
// A context menu as the operator uses it: the widget asked for its menu at a point (its own
// coordinates, the viewport's for a list or tree), the entries read while the menu is up, and one
// of them chosen.

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace yytest {

struct MenuEntry {
    QString text; // empty for a separator
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
    bool operator==(const MenuEntry&) const = default;
};

// Asks `widget` for its context menu at `at`; while the menu is up, `choose` names the entry to
// run (empty: none, the menu is closed). Returns the entries the menu showed (none when no menu
// came up). Works for a menu run with exec() and for one shown with popup().
inline QList<MenuEntry> openContextMenu(QWidget* widget, const QPoint& at, const QString& choose = {})
{
    struct State {
        QList<MenuEntry> entries;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    auto handle = [state, choose] {
        if (state->done) return;
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        state->done = true;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            state->entries.append({a->isSeparator() ? QString() : a->text(), a->isCheckable(), a->isChecked(), a->isEnabled()});
            if (!choose.isEmpty() && a->text() == choose && a->isEnabled()) chosen = a;
        }
        menu->close();
        if (chosen) chosen->trigger();
    };
    QTimer::singleShot(0, handle); // a menu run with exec() is up inside the signal
    Q_EMIT widget->customContextMenuRequested(at);
    handle(); // a menu shown with popup() is up once the signal returns
    state->done = true;
    return state->entries;
}

// The captions of the entries ("" for a separator).
inline QStringList captions(const QList<MenuEntry>& entries)
{
    QStringList out;
    for (const MenuEntry& e : entries)
        out << e.text;
    return out;
}

// The entry captioned `text` (a default entry when there is none).
inline MenuEntry entry(const QList<MenuEntry>& entries, const QString& text)
{
    for (const MenuEntry& e : entries)
        if (e.text == text) return e;
    return {};
}

} // namespace yytest
