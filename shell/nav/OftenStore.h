#pragma once
// The table Often: the operator's shortcuts (zt 1) and the recent operations (zt 2), shared by
// every operator of the account set.

#include <QPoint>
#include <QString>
#include <QVector>

namespace Nav {

struct ShortcutOffer;

enum class ShortcutKind : int {
    Shortcut = 1, // chosen by the operator in "自定义快捷键"
    Recent = 2,   // recorded by the tiles and the main window
};

struct OftenRow {
    int id = 0;
    QString form;   // the page key
    QString sender; // the control name
    QString caption;
};

namespace OftenStore {

// The shortcut rows in the order they were saved. Database errors reach the caller.
QVector<OftenRow> ReadShortcuts();
// The recent operations, newest first.
QVector<OftenRow> ReadRecentOperations();
// Replaces every shortcut row by the list, in list order, in one transaction: a failed save
// leaves the shortcuts as they were. Throws EDatabaseError.
void SaveShortcuts(const QVector<ShortcutOffer>& shortcuts);
// Deletes every recent operation.
void ClearRecentOperations();

// The most shortcuts the operator may define.
inline constexpr int kMaxShortcuts = 21;

// Where the n-th shortcut button goes on the shortcut panel (80 x 80 buttons, seven a row).
QPoint ButtonPosition(int index);
inline constexpr int kButtonSize = 80;

} // namespace OftenStore

} // namespace Nav
