#pragma once
// The worth and the stock cost of goods costed first in, first out.
//
// The worth of such goods is the worth of their lots: Σ T_SL × the lot's price
// (StockLots::LotPriceSql), a lot's cost going wherever the lot goes (a sale, an exchange, a return,
// a loss or a transfer from a chosen lot costs that lot's price; a transfer carries it to the lot
// it makes). Their stock cost (Stock.Part_CB) follows one rule: the worth left over the quantity
// left, that is the lots' worth over what the lots hold, to four decimals, so that quantity × stock
// cost is the lots' worth (the stock no lot carries is worth the same per unit). Every posting and
// every reversal sets it so for the goods and warehouses its rows moved, once its lots have moved
// (a receipt does not leave the stock at its own price); a stock whose lots hold nothing (or owe)
// keeps its cost. Weighted-average goods keep their average.
//
// Every window that shows what the stock is worth (库存情况, 库存分布情况, 进销存变动情况, the goods'
// distribution) reads it through StockWorthSql, so that each shows the lots' worth to the cent.

#include <QString>
#include <QStringList>

namespace fifocost {

// Sets the stock cost of the stock rows `pairs` ("P_ID|W_Name") of goods costed first in, first out
// by the rule above. The caller holds the rows locked already (a posting or a reversal of them).
void Settle(const QStringList& pairs);

// The goods costed first in, first out and warehouses that the rows of document `docId` move, as
// Settle takes them.
QStringList PairsOf(const QString& docId);

// A statement over the lots of goods costed first in, first out that hold (or owe) something: per
// goods and warehouse P_ID, W_Name, q (what they hold) and w (their worth).
QString LotWorthSql();

// The same per pair of the array expression `pairs` (of "P_ID|W_Name", as Settle takes them) that is
// a goods costed first in, first out: P_ID, W_Name, q and w, read through the lot indexes of those
// goods and warehouses only (no other lot is read); a pair whose lots hold and owe nothing is left out.
QString PairLotWorthSql(const QString& pairs);

// The worth of the stock row `s` (its Part_SL and Part_CB) with LotWorthSql() joined as `lw` on its
// goods and warehouse: its lots' worth and the stock no lot carries at the stock's cost for goods
// costed first in, first out; quantity × stock cost for every other goods.
QString StockWorthSql(const QString& s = QStringLiteral("s"), const QString& lw = QStringLiteral("lw"));

} // namespace fifocost
