#pragma once
// The rules of a stock transfer that hold without a window: its number, its staged lines with their
// base-unit values, the refusal of lines that would move nothing or a negative quantity, the
// shortage list of the source warehouse, and how each line takes from the source lots.
//
// Quantities: a line's quantity sl is in its own unit T_P_Unit; Stock, the lots and the shortage
// list count in the goods' base unit P_Unit, converted as every posting converts
// (docs::ToBaseUnits). Everything runs on the main connection, inside the caller's transaction
// when there is one.

#include "core/db/Currency.h"
#include "core/docs/DocumentPosting.h"
#include "core/docs/StockSheets.h"

#include <QDate>
#include <QList>
#include <QString>

namespace inventory {

// The next transfer number of the day for the logged-in operator: "DB" + "yyyyMMdd" + the
// operator's code + "-" + a sequence of at least four digits, from the kind-7 counter of p_Getid
// (each call hands out a number of its own, also past 9999 a day).
QString NextTransferNo(const QDate& day);

// The staged lines of sheet `sheetId` in line order, with their goods and base-unit values.
// Throws EDatabaseError for a line whose goods is gone or whose unit is neither of the goods' units.
QList<docs::PostingLine> TransferLines(const QString& sheetId);

// The price of a line per base unit (dj, the transfer knows no discount).
Currency TransferBasePrice(const docs::PostingLine& line);

// Why the posting refuses the sheet's lines, empty when it does not: a quantity of 0 or below, or a
// line in the split-off unit of goods whose unit factor is 0 (it would move nothing). Names the goods.
QString TransferLineRefusal(const QList<docs::PostingLine>& lines);

// A goods whose base quantity on the sheet exceeds what the source warehouse holds.
using TransferShortage = docs::StockShortage;

// The shortage list: per goods of the sheet (in the order of its first line), the sum of its base
// quantities against Part_SL in `source`; goods without a Stock row there count as holding 0.
// lockRows: the Stock rows read are locked for the rest of the caller's transaction (in goods
// order), so the figures stay true until the posting writes them.
QList<TransferShortage> TransferShortages(const QList<docs::PostingLine>& lines, const QString& source,
                                          bool lockRows);

// The list as the operator reads it: per goods "商品编码：" + P_ID + "  库存数量：" + Part_SL +
// "  调出数量：" + quantity, one goods a line.
QString TransferShortageText(const QList<TransferShortage>& shortages);

// The lot a staged line names (t_id) and its production date, as the line dialog chose them.
void SetStagedLineLot(int autoId, int tId, const QString& scDate);

// How a line takes its quantity from the source lots (docs::SheetLotRule).
using TransferLotRule = docs::SheetLotRule;
TransferLotRule LotRuleOf(const docs::PostingLine& line);

} // namespace inventory
