#pragma once
// Stock alarms: goods whose stock, summed over every warehouse, is above their upper limit
// (PartBasic.P_StockUp) or below their lower limit (P_StockDown); a limit of 0 means none. The rows
// have the columns p_id, p_name, P_Unit, P_Type, sl, P_StockUp, P_StockDown, lx ("超出上限" /
// "超出下限"), Lately_PurchasePrice, P_TM; all alarms list the upper ones, then the lower ones.

#include <QString>

class TMyADOQuery;

namespace StockAlarms {

enum class Kind { All, Upper, Lower };

inline const QString kUpperText = QStringLiteral("超出上限");
inline const QString kLowerText = QStringLiteral("超出下限");

// Opens the alarms of the kind into q; a non-empty search keeps goods whose number, name or short
// code contains it.
void Open(TMyADOQuery& q, Kind kind, const QString& goodsSearch = {});
// The same statement with its values bound, not opened (q is closed and cleared first).
void Prepare(TMyADOQuery& q, Kind kind, const QString& goodsSearch = {});

} // namespace StockAlarms
