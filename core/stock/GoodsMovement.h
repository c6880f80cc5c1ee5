#pragma once
// The ledger rows of a period, one row per movement with what came in or went out, what it was
// worth, and the stock and its worth after it (the goods movement detail).
//
// Columns: Auto_ID, id, zt, ztsm, P_ID, p_name, sj (= Dj x dzl), KC_sl (the stock quantity recorded
// with the row), Cb, Date_Time, T_P_Unit, U_Name, W_Name, Personnel_Name, Settlement, bz, zje
// (= Dj x |Sl| x dzl); rsl = |Sl| for the kinds that come in (1, 2, 5, 8, 10, 12, 13), csl = Sl as
// stored for sales (4), |Sl| for 3, 6, 7, 9, 11, 14; rzje and czje the worth the row moved
// (core/stock/MovedWorth.h: a lot of goods costed first in, first out at its price, what such goods
// took out at the prices of its lots; other goods at the cost the row moved at), in its column;
// rsj = rzje / rsl, csj = czje / csl (0 where the quantity is 0); cbzje the worth of the goods in the
// row's warehouse after the row (what 库存情况 shows now, less what moved or was revalued there since),
// Cb = cbzje / KC_sl (0 where KC_sl is 0). Ordered by time and row, so the balance reads down the
// list.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TMyADOQuery;

// The document types of the detail's type box, "所有单据" first.
const QStringList& GoodsMovementTypes();
// The movement kinds of a type (index into GoodsMovementTypes); empty for "所有单据".
QList<int> GoodsMovementKinds(int typeIndex);

struct GoodsMovementFilter {
    QDate from;
    QDate to;
    int typeIndex = 0;
    QString warehouse;      // one warehouse; empty: the warehouses below
    QStringList warehouses; // with warehouse empty: these; empty: every warehouse
    QString goodsId;        // exactly this goods; empty: the search text decides
    QString search;         // goods id, name, short code, barcode, brand or pack description contains it
};

void PrepareGoodsMovement(TMyADOQuery& q, const GoodsMovementFilter& f);

// The goods' stock quantity in a warehouse, or summed over the warehouses (empty list: all); null
// when it has no stock row there.
QVariant GoodsStockQuantity(const QString& goodsId, const QString& warehouse, const QStringList& warehouses);
