#pragma once
// Typing into a grid cell as the operator does: the cell made current, its text typed, Enter.

#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <QHeaderView>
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

// A mouse click on the title of the column of `field`, as the operator sorts by it.
inline void clickTitle(DataGrid* g, const char* field)
{
    QHeaderView* h = g->View()->horizontalHeader();
    const int column = g->ColumnOfField(QString::fromLatin1(field));
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(column) + 5, h->height() / 2));
}

// The texts of the column of `field`, top to bottom, as the grid shows them.
inline QStringList columnTexts(DataGrid* g, const char* field)
{
    QStringList out;
    const int column = g->ColumnOfField(QString::fromLatin1(field));
    for (int r = 0; r < g->RowCount(); ++r)
        out << g->CellText(r, column);
    return out;
}

} // namespace yytest
