#pragma once
// What the stock alarm does with its list (StockAlarms.h): a goods' limit changed, and the pending
// sheets parked for the goods outside their limits -- one pending purchase (TempSheet kind 2, "RK")
// for the goods below their lower limit, one pending purchase return (kind 3, "CT") for those above
// their upper limit, each line the quantity that brings the stock back to the limit. The purchase
// receipt and return windows take them over like any other pending sheet.

#include "core/db/Currency.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class TMyADOQuery;

namespace StockAlarms {

// One row of the alarm list.
struct AlarmLine {
    QString P_ID;
    Currency sl;   // the stock over every warehouse
    Currency up;   // P_StockUp
    Currency down; // P_StockDown
    bool upper = false; // "超出上限"; otherwise below the lower limit
    Currency price;     // Lately_PurchasePrice
    QString unit;       // P_Unit
    QString barcode;    // P_TM
};

// The rows of an opened alarm list, in list order (the query's cursor is left on the first row).
QList<AlarmLine> LinesOf(TMyADOQuery& alarms);

// The number of a sheet parked by the alarm: prefix + the moment "yyyyMMddss" + "-" + a four-digit
// sequence, one more than the largest sequence (characters 14 to 17) among the numbers of that
// form of the day's ledger rows (StockChange) and pending sheets (TempSheet) of `kind`, "-0001"
// for the first; a number in use moves on to the next sequence. Runs inside the caller's
// transaction, which it serialises with every other alarm numbering until it ends.
QString SecondsDocumentNumber(const QString& prefix, int kind, const QDateTime& now);

// The sheets one run parked; a number is empty when its sheet got no line.
struct ParkedSheets {
    QString purchase;
    int purchaseLines = 0;
    QString purchaseReturn;
    int returnLines = 0;
};

// Parks the lines in one transaction (nothing remains on an error, which is thrown as
// EDatabaseError). Every line gets dj = the last purchase price, dzl 1, the date of `now`, state 0
// (open) and the branch CurrentChainID. `now` invalid: the clock.
ParkedSheets ParkPendingSheets(const QList<AlarmLine>& lines, const QDateTime& now = QDateTime());

// The message after parking: "保存的进货单号为：[...]" and "保存的退货单号为：[...]", a carriage
// return between, for the sheets that got lines.
QString ParkedMessage(const ParkedSheets& sheets);

// Why a limit cannot be stored, empty when it can (a limit below 0 would flag every goods).
QString LimitRefusal(int limit);
// Stores the upper (P_StockUp) or lower (P_StockDown) limit of the goods; 0 switches that alarm
// off. A refused limit throws EDatabaseError with LimitRefusal's text and changes nothing.
void SetLimit(const QString& goodsId, bool upper, int limit);

} // namespace StockAlarms
