#pragma once
// The rules of a stock transfer that hold without a window: its number, its staged lines with the
// goods data the posting needs, the refusal of lines that would move nothing or a negative
// quantity, the shortage list of the source warehouse, and how each line takes from the source lots.
//
// Quantities: a line's quantity sl is in its own unit T_P_Unit; Stock, the lots and the shortage
// list count in the goods' base unit P_Unit (BaseQuantity). Everything runs on the main
// connection, inside the caller's transaction when there is one.

#include "core/db/Currency.h"

#include <QDate>
#include <QList>
#include <QString>

namespace inventory {

// The next transfer number of the day for the operator: "DB" + "yyyyMMdd" + the operator's code +
// "-" + a sequence of at least four digits, from the kind-7 counter of p_Getid (each call hands out
// a number of its own, also past 9999 a day).
QString NextTransferNo(const QDate& day, const QString& userName, const QString& userCode);

// One staged line of a transfer with its goods.
struct TransferLine {
    int Auto_ID = 0;
    QString P_ID;
    QString P_Name;
    Currency sl;       // in the line unit
    Currency dj;       // per line unit
    QString T_P_Unit;
    QString T_P_Tm;
    QString ph;
    QString Useful_Life;
    QString SC_Date;
    QString bz;
    int t_id = 0;      // the chosen source lot, 0 when none
    // of the goods
    QString P_Unit;
    int Unit_Connec = 0;
    bool PH_YN = false;
    int P_Useful_Life = 0;
    QString P_Costing;

    // The line is in a unit other than the goods' base unit.
    bool SecondUnit() const { return T_P_Unit != P_Unit; }
    // q: the quantity in the base unit (sl, or sl × Unit_Connec for a line in another unit).
    Currency BaseQuantity() const;
    // p: the price per base unit (dj, or dj ÷ Unit_Connec rounded to four decimals; 0 when
    // Unit_Connec is 0).
    Currency BasePrice() const;
    bool Fifo() const;
    bool ShelfLife() const { return P_Useful_Life != 0; }
};

// The staged lines of sheet `sheetId` in line order, with their goods (lines of goods no longer on
// file are left out).
QList<TransferLine> ReadTransferLines(const QString& sheetId);

// Why the posting refuses the sheet's lines, empty when it does not: a quantity of 0 or below, or a
// line in another unit of goods whose unit factor is 0 (it would move nothing). Names the goods.
QString TransferLineRefusal(const QList<TransferLine>& lines);

// A goods whose base quantity on the sheet exceeds what the source warehouse holds.
struct TransferShortage {
    QString P_ID;
    Currency onHand; // Part_SL of the source Stock row, 0 when there is none
    Currency out;    // the sum of the goods' base quantities on the sheet
    bool hasRow = false;
};

// The shortage list: per goods of the sheet (in the order of its first line), the sum of its base
// quantities against Part_SL in `source`; goods without a Stock row there count as holding 0.
// lockRows: the Stock rows read are locked for the rest of the caller's transaction (in goods
// order), so the figures stay true until the posting writes them.
QList<TransferShortage> TransferShortages(const QList<TransferLine>& lines, const QString& source, bool lockRows);

// The list as the operator reads it: per goods "商品编码：" + P_ID + "  库存数量：" + Part_SL +
// "  调出数量：" + quantity and a line break.
QString TransferShortageText(const QList<TransferShortage>& shortages);

// How a line takes its quantity from the source lots.
enum class TransferLotRule {
    None,       // the goods' lots are not consumed
    ChosenLot,  // the chosen lot (batch goods always; other goods when a lot was chosen)
    Fifo,       // first in, first out over the goods' lots in the source
};
TransferLotRule LotRuleOf(const TransferLine& line);

} // namespace inventory
