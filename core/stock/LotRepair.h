#pragma once
// Repairing a stock lot: the lot rows of the ledger (StockChange rows of LotMovementKinds) found by
// goods or batch, and one lot's production date, expiry date, batch number and remaining quantity
// corrected. When the goods' stock in that warehouse is held entirely in its lots (the lots'
// remaining quantities sum to Stock.Part_SL), the stock follows the change of the remaining
// quantity; otherwise only the lot changes. The stock cost of goods costed first in, first out is
// settled to their lots' worth in the same transaction (FifoCost.h).

#include "core/db/Currency.h"

#include <QString>

class TMyADOQuery;

namespace LotRepair {

// Every lot row with its goods, exhausted lots included, by date: columns id, Date_Time, T_P_Unit,
// T_P_Tm, dj, dzl, sl, zje (as the lot query shows them, StockViews::LotFiguresSql), W_Name,
// Useful_Life, zt, t_sl, ph, p_id, p_name, SC_Date, Auto_ID. A search text (trimmed; blank: every lot) keeps the rows whose goods number, name,
// barcode, short code or batch number contains it.
void OpenLots(TMyADOQuery& q, const QString& search);
// The same statement with its value bound, not opened (q is closed and cleared first).
void PrepareLots(TMyADOQuery& q, const QString& search);

struct Change {
    int autoId = 0;
    QString scDate;     // "yyyy-mm-dd"; empty: no production date
    QString usefulLife; // "yyyy-mm-dd"; empty: no expiry date
    QString ph;         // stored without surrounding blanks
    Currency remaining; // the lot's new remaining quantity
};

// Why the change cannot be stored, empty when it can.
QString Refusal(const Change& change);

// Stores the change in one transaction: the goods' stock row and the lot rows of that warehouse
// stay locked while their sum is compared, so no posting changes them in between. Returns whether
// the stock followed. A refusal or an error (a lot that no longer exists among them) throws
// EDatabaseError and changes nothing.
bool Repair(const Change& change);

} // namespace LotRepair
