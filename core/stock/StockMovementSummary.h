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
//     every movement dated after DateTo rolled back. Its worth qmje is the stock's worth that
//     evening: the present worth (what 库存情况 shows: goods costed first in, first out at what their
//     lots are worth, each at its price, and what no lot carries at the stock cost; other goods at
//     quantity x stock cost) less the worth every movement after DateTo moved and every revaluation
//     after it added (core/stock/MovedWorth.h), so that a period that ended before today closes at
//     the lots as they stood and the average cost as it stood. A goods without a Stock row has
//     qmsl and qmje 0.
//   - The period's columns count the movements dated DateFrom to DateTo by kind: in cg (2),
//     xt (5), by (10), dr (8), cfrk (12), kbrk (13); out xs (4, and the goods lines of repair
//     orders, kind 6, with the sign they were stored with), ct (3), bs (9), dc (7), cfck (11),
//     kbck (14). Quantities are Unit_SL (base units; Sl where a row has none; goods counted in
//     split-off units summed in whole split-off units, then shown in base units); sales and returns-in
//     keep their stored sign where the kind says so, the others count by absolute value.
//   - Amounts are the worth each movement moved of the stock (MovedWorth.h): a lot of goods costed
//     first in, first out at the lot's price, what such goods took out at the prices of the lots it
//     came from; every other movement at the price of its line where that is what the stock moved
//     at (purchases, splits, bundles), else at its cost (Cb: transfers, sales, sales returns,
//     purchase returns, losses, overflows), never at the price the line shows (a transfer's latest
//     purchase price, a sale's selling price, a loss's or overflow's entered price, a purchase
//     return's refund: the money is the other reports' figure, not stock).
//   - Opening entries (kind 1) of the period are in qcjzsl/qcjzje and in no total: they are part
//     of the opening stock qcsl = qmsl + ckzsl - rkzsl, qcje = qmje + ckzje - rkzje, worked out
//     from the exact figures, so that the opening of a day is the closing of the day before (what
//     changed the worth inside the period without a row moving it lands in its opening: a
//     revaluation, a receipt's re-averaging, a receipt into stock below zero, what a reversal left).
//     A goods with no movement before the period (in the warehouses asked) and no opening quantity
//     opens it at 0.00: nothing was there; what no row carried is counted with its purchases (cgje,
//     and so rkzje) instead, so that its row still adds up to the worth it closes at.
//   - Every figure is shown as the difference of rounded running sums of the row's exact figures
//     in the order opening, the six in, the six out (MovedWorth.h, RunningSql): amounts to two
//     decimals, quantities to four. So opening + in - out = closing holds for every goods as shown,
//     in quantities and in amounts, the columns add up to their totals as shown, and each figure is
//     within a cent (a ten-thousandth) of its exact value.
//   - Service lines of repair orders (wx_zt 1) move no stock and count nowhere.
// A document taken back (red, un-posted or deleted) leaves no row; for weighted-average goods its
// reversal gives the stock's worth back exactly what its rows moved (core/docs/DocumentReversal.h),
// so a new set still opens at nothing; where no stock is left to carry the rest (the cost is kept
// then) or the rest is below nothing (the cost is 0), that rest is what no row carried.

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
