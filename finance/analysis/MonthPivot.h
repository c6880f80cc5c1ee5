#pragma once
// One row per goods with what moved in each month of a year: the quantity sl1 … sl12 (stock
// units) and the amount je1 … je12 (Dj x dzl x Sl) of the movement kinds asked for, and the year's
// totals zsl, zje. Returns carry negative quantities, so a month is net of them. Months after the
// present one count in the totals even while the window hides them; the chart draws all twelve.
//
//     MonthPivotFilter f;
//     f.kinds = {1, 2, 3};            // what came in: opening stock, purchases, purchase returns
//     f.year = QDate::currentDate().year();
//     PrepareMonthPivot(q, f);        // spid, spmc, dw, gg, zsl, zje, sl1, je1, …, sl12, je12

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TMyADOQuery;

namespace analysis {

struct MonthPivotFilter {
    QList<int> kinds;  // StockChange.Zt counted
    int year = 0;
    QStringList types; // category codes (empty: every category)
    QString warehouse; // W_Name equal to it (empty: the warehouses below)
    QStringList warehouses; // "所有仓库": the operator's (empty: every warehouse)
    QString partner;   // DW_Name equal to it when not empty (as typed)
    QString search;    // goods code, name, short code or barcode contains it
};

// The statement, ordered by goods code, with its values bound.
void PrepareMonthPivot(TMyADOQuery& q, const MonthPivotFilter& f);

// The pivot's fields in order: spid, spmc, dw, gg, zsl, zje, then sl1, je1, …, sl12, je12.
const QStringList& MonthPivotFields();
// "sl3", "je3".
QString MonthQuantityField(int month);
QString MonthAmountField(int month);
// The grid's upper title of a month ("一月份" … "十二月份") and the chart's label ("一月" … "十二月").
QString MonthTitle(int month);
QString MonthLabel(int month);
// The months the grid shows on a day: January up to the day's month.
int VisibleMonths(const QDate& today);
// The chart colour (index into ChartColors) of a month: (m - 1) mod 9.
int MonthColour(int month);

struct MonthPoint {
    QString label;
    double value = 0;
    int colour = 0;
};
// The twelve points of the current row of a pivot dataset: its amounts, or its quantities.
QList<MonthPoint> MonthChartPoints(const TMyADOQuery& pivot, bool quantities);

} // namespace analysis
