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
// came up).
inline QList<MenuEntry> openContextMenu(QWidget* widget, const QPoint& at, const QString& choose = {})
{
    QList<MenuEntry> entries;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            entries.append({a->isSeparator() ? QString() : a->text(), a->isCheckable(), a->isChecked(), a->isEnabled()});
            if (!choose.isEmpty() && a->text() == choose && a->isEnabled()) chosen = a;
        }
        menu->close();
        if (chosen) chosen->trigger();
    });
    Q_EMIT widget->customContextMenuRequested(at);
    return entries;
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
