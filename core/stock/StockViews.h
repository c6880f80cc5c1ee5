#pragma once
// The statements of the stock views: the stock list, the distribution over warehouses, the
// warehouse and category summaries, a goods' lots and its distribution with its sales figures.
// "All warehouses" is always a list of warehouses (the operator's), bound as one array; category
// filters are arrays of codes too.

#include "core/db/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TMyADOQuery;

namespace StockViews {

// Which warehouses count: one by name, else the list (empty list: every warehouse).
struct Warehouses {
    QString one;
    QStringList all;
};

// One row per goods with stock rows in the warehouses (goods whose category is not in the category
// tree are left out): P_ID, P_Name, P_Unit, P_Type, NoteName, P_Address, zsl, cb, zje,
// P_RetailPrice, xsze, P_A_Unit, Unit_Connec_BZ, Unit_SL (the quantity as whole units and the rest
// in split-off units). hideZero leaves out stock rows of quantity 0 before summing. types: category
// codes (empty: all). search: id, name, short code, pack description, brand or barcode contains it.
void PrepareStockList(TMyADOQuery& q, bool hideZero, const Warehouses& w, const QString& search,
                      const QStringList& types);

// One row per goods of the goods master (goods without stock too): P_ID, P_Name, P_Unit, P_Type,
// NoteName, P_NameShort, then for the n-th warehouse shown (from 1) F_<n>_sl, F_<n>_cb, F_<n>_cbzj,
// F_<n>_xsj, F_<n>_xszj, then the totals sl, cbzj, xszj over them and P_RetailPrice. The cost
// F_<n>_cb is the worth F_<n>_cbzj over the quantity wherever the goods has lots there (to four
// decimals), else the stock cost. search: id, name or short code contains it.
void PrepareDistribution(TMyADOQuery& q, const QStringList& wares, const QString& search);
// The field of the n-th warehouse (from 1): "F_<n>_" + suffix.
QString DistributionField(int n, const char* suffix);

// One row per warehouse: w_name, zsl, zcb, zje (at retail price).
void PrepareWarehouseSummary(TMyADOQuery& q, const Warehouses& w);
// One row per category: P_Specifications, NoteName, zsl, zcb, zje.
void PrepareCategorySummary(TMyADOQuery& q, const QStringList& types, const QStringList& warehouses);

// The goods' costing method ("先进先出法", ...); empty when it has none.
QString CostingOf(const QString& goodsId);
// A goods' lots (LotMovementKinds) in order of time: id, Date_Time, T_P_Unit, T_P_Tm, dj, dzl, sl,
// zje, W_Name, Useful_Life, zt, t_sl, t_je, ph. Every lot is what came in: sl its quantity (a sales
// return's lot too, which the ledger stores negative) at dj, its price in the line's unit (a sales
// return's lot at the cost at which the goods had left, Cb, never the selling price), zje = dj x dzl
// x sl; t_sl what of it is still on hand (in the goods' unit) and t_je its value at the lot's price,
// so that the sums of t_sl and t_je are the goods' stock and its value by lots.
void PrepareLots(TMyADOQuery& q, const QString& goodsId, const Warehouses& w);
// The columns dj, dzl, sl and zje of a lot as every lot list shows them (PrepareLots above), over
// the columns of its StockChange row `row` (a table alias).
QString LotFiguresSql(const QString& row);

// A goods' stock rows in the warehouses: w_name, Part_SL, Part_CB (the worth zje over the quantity
// wherever the goods has lots there, as in PrepareDistribution), zje.
void PrepareGoodsDistribution(TMyADOQuery& q, const QString& goodsId, const QStringList& warehouses);
struct SalesFigures {
    Currency quantity;
    Currency amount;
    Currency profit;
};
// The goods' sales and sales returns (kinds 4 and 5) of a branch from `from` to `to`.
SalesFigures GoodsSales(const QString& goodsId, const QString& chainId, const QDate& from, const QDate& to);

} // namespace StockViews
