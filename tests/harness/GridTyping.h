#pragma once
// Typing into a grid cell as the operator does: the cell made current, its text typed, Enter.

#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <QTest>

namespace yytest {

// Types `text` (ASCII) into the cell of `row` and `field` of the grid and presses Enter.
inline void typeIntoCell(DataGrid* g, int row, const char* field, const char* text)
{
    QApplication::setActiveWindow(g->window());
    g->View()->setCurrentIndex(g->Model()->index(row, g->ColumnOfField(QString::fromLatin1(field))));
    g->View()->setFocus();
    auto target = [g] { return QApplication::focusWidget() ? QApplication::focusWidget() : g->View(); };
    for (const char* c = text; *c; ++c)
        QTest::keyClick(target(), *c);
    QTest::keyClick(target(), Qt::Key_Return);
}

} // namespace yytest
