#pragma once
// The worth each movement moved, and the stock's worth on any day.
//
// Every movement row of StockChange moved a worth of the stock, counted the same way by every
// window that shows it (进销存变动情况's columns, 商品变动情况's amounts and running worth):
//   - goods costed first in, first out (PartBasic.P_Costing "先进先出法"):
//       a lot (kinds 1, 2, 5, 8, 10, 12): its base quantity |Unit_SL| (else |Sl|) at the lot's
//         price (StockLots::LotPriceSql), exactly what it added to the lots' worth;
//       an out-going row (kinds 3, 4, 6, 7, 9, 11, 14) that recorded its takes (Lot_Worth not
//         null): what it took from each lot at that lot's price (Lot_Worth), and the part of its
//         base quantity no lot carried (|Unit_SL| - Lot_SL) at the row's cost;
//   - every other row (weighted-average and manual goods, bundle products, rows that recorded no
//     takes): |Sl| at the row's cost, Dj for opening entries, purchases, splits and bundles (the
//     price they moved at), Cb for the others (the cost at which the goods left, came back or came
//     in), never the selling price or the price a transfer's, loss's or return's line shows.
// The row's cost is Cb, Dj for the kinds 1, 2, 11, 12, 13 and 14. The amount a row counts in its
// column (`amt`) carries the sign of its line quantity for purchases, sales, repair goods, transfers
// in and overflows (kinds 2, 4, 6, 8, 10), as their quantity columns count them; the others count it
// as it is. Its effect on the stock's worth (`w`) is amt for the kinds that come in (1, 2, 5, 8, 10,
// 12, 13) and -amt for the kinds that go out. Service lines of repair orders (wx_zt 1) move nothing.
//
// The stock's worth at the end of a day D is what it is worth now (fifocost::StockWorthSql, what
// 库存情况 shows) less the effect w of every row dated after D, less every revaluation (调整均价 of
// goods not costed first in, first out: CB_Change (H_CB - Y_CB) x SL) dated after D. Its opening on
// a day is its closing less the day's rows, so a period's opening + in - out = closing exactly, and
// the closing of one day is the opening of the next. What changed the worth without a row moving it
// (a receipt's re-averaging to four decimals or into stock below zero, what a reversal left that
// the stock could not carry, the stock no lot carries revalued with the lots) is not rolled back:
// it lands in the worth of the days before it.
//
// Figures shown to a number of decimals are differences of rounded running sums (RunningSql), so
// that a row adds up as shown and its columns add up to their totals as shown, each figure within
// one unit of its last decimal of its exact value.

#include <QString>
#include <QStringList>

namespace movedworth {

// A statement over the movement rows of StockChange (aliased c) that move stock and meet `where`
// (conditions on c, with the caller's parameters, joined by "and"; empty: every row), one row per
// movement: `columns` of c (empty: every column), then amt and w as above. The goods costed first in, first out are
// joined by hash from PartBasic (with their split-off unit), so that a period's rows read through
// the Date_Time index cost one pass whatever their number.
QString RowsSql(const QString& where = QString(), const QString& columns = QString());

// A statement over the revaluations of CB_Change (aliased v) of goods not costed first in, first out
// that meet `where` (conditions on v): P_ID, W_Name, Date_Time and w = (H_CB - Y_CB) x SL, what each
// added to its warehouse's worth.
QString RevaluationsSql(const QString& where = QString());

// A row's figures shown to `decimals` decimals are the differences of the rounded running sums of
// its exact figures `terms`, in the order they add up: the first is the opening; each next one is
// added, or taken away when its text starts with "-". RunningSql: the first `count` terms added up
// and rounded (half away from zero). The opening shows RunningSql(terms, 1), a term added
// RunningSql(.., k + 1) - RunningSql(.., k), a term taken away RunningSql(.., k) - RunningSql(.., k + 1),
// the closing RunningSql(terms, terms.size()).
QString RunningSql(const QStringList& terms, int count, int decimals);

} // namespace movedworth
