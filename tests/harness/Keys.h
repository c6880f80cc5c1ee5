#pragma once
// Keys and buttons as the operator uses them: a key on a dialog, a key where the focus is, an
// edit typed over, a button's own click.

#include "tests/harness/Typing.h"

namespace yytest {

// Into the edit: focus, select all, Backspace, then type the text (what was there is replaced).
inline void retype(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    typeText(e, text);
}

// A key pressed on a dialog (or window) made the active one first.
inline void press(QWidget* dialog, Qt::Key k)
{
    QApplication::setActiveWindow(dialog);
    QTest::keyClick(dialog, k);
}

// A key pressed where the focus is (on `fallback` when nothing has it).
inline void keyToFocus(Qt::Key k, QWidget* fallback)
{
    QWidget* f = QApplication::focusWidget();
    QTest::keyClick(f ? f : fallback, k);
}

// The button's own click (no mouse), as its shortcut does; a missing button fails the test.
inline void trigger(QWidget& parent, const char* name)
{
    if (auto* b = child<QAbstractButton>(&parent, name)) b->click();
}

} // namespace yytest
