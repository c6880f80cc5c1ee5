#pragma once
// Choosing a line's price with the button of its 单价 cell, as the operator does: the cell made
// current, its button clicked, one row of "选择价格" taken.

#include "appkit/pickers/LineDialogs.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/ModalScript.h"

#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace yytest {

// Clicks the button of the 单价 (dj) cell of `row` and takes row `pick` of the price list, through
// the test's own modal script when it keeps one. Returns the price kinds the list offered, in its
// order (none when no list came up).
inline QStringList ChoosePriceByCellButton(DataGrid* g, int row, int pick, ModalScript& modal)
{
    const int dj = g->ColumnOfField(QStringLiteral("dj"));
    g->SetCurrentSourceRow(row, dj);
    const QRect button = g->CellButtonRect(row, dj);
    EXPECT_FALSE(button.isEmpty()) << "the 单价 cell has its button";
    QStringList kinds;
    modal.on(QStringLiteral("F_SelectPrice"), [&kinds, pick](QWidget* d) {
        auto* p = static_cast<TF_SelectPrice*>(d);
        for (int r = 0; r < p->StringGrid1->rowCount(); ++r) {
            const QTableWidgetItem* kind = p->StringGrid1->item(r, 0);
            kinds << (kind ? kind->text() : QString());
        }
        p->StringGrid1->setCurrentCell(pick, 1);
        p->Button1->click();
    });
    if (!button.isEmpty()) QTest::mouseClick(g->View()->viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_EQ(modal.pending(), 0);
    return kinds;
}

inline QStringList ChoosePriceByCellButton(DataGrid* g, int row, int pick)
{
    ModalScript modal;
    return ChoosePriceByCellButton(g, row, pick, modal);
}

} // namespace yytest
