#pragma once
// A window's row of buttons (or its toolbar) from a small table:
//
//     const ButtonDef tools[] = {
//         {"ToolButton1", u"删除日志", Qt::Key_F2, [this] { ToolButton1Click(); }, Right::Setup_LogDelete},
//         {"ToolButton2", u"退出", Qt::Key_Escape, [this] { close(); }},
//     };
//     ButtonRow row = BuildButtonRow(this, tools);          // push buttons
//     ButtonRow bar = BuildButtonRow(this, tools, ButtonStyle::Tool, toolBar);
//
// Each button carries its objectName, its caption and the tooltip "快捷键是：F2"; its key (any
// QKeySequence: F-keys, Ctrl+S, Esc) runs the same action while the window is active, and so does
// Enter or Return on a button that has the focus. A button never takes Enter pressed in another
// control (no auto-default), so Enter keeps moving between the edits. A row's right is checked
// (CheckRight, the permission-denied box) before its action; a disabled button's key does nothing.

#include "core/auth/RightsCatalogue.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QToolBar;
class QWidget;

struct ButtonDef {
    const char* name;               // objectName ("Button1", "ToolButton2")
    const char16_t* caption;        // "保存"
    QKeySequence key;               // empty: no key
    std::function<void()> action;   // what a click, the key or Enter on the button runs
    std::optional<RightId> right{}; // checked before the action; refused: nothing runs
};

enum class ButtonStyle {
    Push, // QPushButton, in a horizontal layout
    Tool, // QToolButton with text under the icon (a toolbar)
};

struct ButtonRow {
    QBoxLayout* layout = nullptr; // the row (Push, or Tool without a toolbar); ends in a stretch
    QList<QAbstractButton*> buttons;
    // The button of that objectName; null when there is none.
    QAbstractButton* Button(const QString& name) const;
};

// Makes the buttons as children of owner. With a toolbar the buttons go onto it (no layout).
ButtonRow BuildButtonRow(QWidget* owner, std::initializer_list<ButtonDef> defs, ButtonStyle style = ButtonStyle::Push,
                         QToolBar* toolBar = nullptr);
ButtonRow BuildButtonRow(QWidget* owner, const QList<ButtonDef>& defs, ButtonStyle style = ButtonStyle::Push,
                         QToolBar* toolBar = nullptr);

// The tooltip of a key: "快捷键是：F2" (empty for no key).
QString ShortcutTip(const QKeySequence& key);
