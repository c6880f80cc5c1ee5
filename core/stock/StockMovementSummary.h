#pragma once
// The stock movement of a period per goods: opening stock, what came in and went out by movement
// kind, and closing stock, with quantities (base units) and amounts (yuan, two decimals). Used by
// the stock query's movement page and by the stock movement analysis of the business reports.
//
//     TStockBD bd{"2026-01-01", "2026-01-31", "", ""};
//     bd.Warehouses = UserWareList;           // "所有仓库" as the operator's warehouses
//     StockMovementSummary(rows, bd);         // rows: one per goods of PartBasic matching the filter
//
// How the figures come about:
//   - The closing stock qmsl is the present stock (the goods' Stock rows of the warehouses) with
//     every movement dated after DateTo rolled back; qmje = qmsl x the present average cost
//     (sum of Part_SL x Part_CB / sum of Part_SL; 0 when the quantity sums to 0; goods costed first
//     in, first out at what their lots are worth, each at its price, and what no lot carries at the
//     stock cost, so that the stock that moved at its lots' cost closes). A goods without
//     a Stock row has qmsl, qmje and qcje 0.
//   - The period's columns count the movements dated DateFrom to DateTo by kind: in cg (2),
//     xt (5), by (10), dr (8), cfrk (12), kbrk (13); out xs (4, and the goods lines of repair
//     orders, kind 6, with the sign they were stored with), ct (3), bs (9), dc (7), cfck (11),
//     kbck (14). Quantities are Unit_SL (base units; Sl where a row has none; goods counted in
//     split-off units summed in whole split-off units, then shown in base units); sales and returns-in
//     keep their stored sign where the kind says so, the others count by absolute value.
//   - Amounts are the value of stock that moved: |Sl| x Dj of the line where the line's price is
//     what the stock moved at (purchases, splits, bundles); every other movement at the worth it
//     moved of the stock, Sl x Cb of the line (the cost at which the goods left, came in or came
//     back: transfers, sales, sales returns, purchase returns, losses, overflows), never at the price
//     the line shows (a transfer's latest purchase price, a sale's selling price, a loss's or
//     overflow's entered price, a purchase return's refund: the money is the other reports'
//     figure, not stock). Each column's sum and the opening and closing values are rounded to two
//     decimals.
//   - Opening entries (kind 1) of the period are in qcjzsl/qcjzje and in no total: they are part
//     of the opening stock qcsl = qmsl + ckzsl - rkzsl, qcje = qmje + ckzje - rkzje, each worked out
//     from the exact sums and rounded once (never from the columns as each rounds on its own). A
//     goods with no movement before the period (in the warehouses asked) and no opening quantity
//     opens it at 0.00: nothing was there, and what the averaging or a revaluation left over does not land in the opening.
//   - Service lines of repair orders (wx_zt 1) move no stock and count nowhere.
// The identity opening + in - out = closing holds for every goods, in quantities and in amounts
// (in amounts to the cent that the columns' own rounding and such leftovers may take).
// A document taken back (red, un-posted or deleted) leaves no row; for weighted-average goods its
// reversal gives the stock's worth back exactly what its rows moved (core/docs/DocumentReversal.h),
// so a new set still opens at nothing, unless no stock is left to carry the rest (the cost is kept
// then) or the rest is below nothing (the cost is 0).

#include <QString>
#include <QStringList>

class TMyADOQuery;

struct TStockBD {
    QString DateFrom;    // "yyyy-mm-dd", the period's first day
    QString DateTo;      // "yyyy-mm-dd", its last day
    QString W_Name;      // one warehouse; empty: the warehouses below
    QString GoodsFilter; // goods id, name, short code, barcode, pack description or brand contains it; empty: all
    // With W_Name empty: the warehouses that count (the operator's); empty list: every warehouse.
    QStringList Warehouses;
};

// The result's columns, in order: spid, spmc, dw, qcsl, qcje, cgsl, cgje, xtsl, xtje, bysl, byje,
// drsl, drje, cfrksl, cfrkje, kbrksl, kbrkje, rkzsl, rkzje, xssl, xsje, ctsl, ctje, bssl, bsje,
// dcsl, dcje, cfcksl, cfckje, kbcksl, kbckje, ckzsl, ckzje, qmsl, qmje, qcjzsl, qcjzje.
const QStringList& StockMovementSummaryFields();

// Empties the dataset and fills it with one row per goods, ordered by goods id, in one statement.
// Database errors reach the caller (the dataset is then closed).
void StockMovementSummary(TMyADOQuery& rows, const TStockBD& bd);
// The statement alone, with its parameters bound (benchmarks, callers that page).
void PrepareStockMovementSummary(TMyADOQuery& rows, const TStockBD& bd);
