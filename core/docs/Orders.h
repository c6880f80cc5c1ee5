#pragma once
// Orders (purchase orders "CD", sales orders "XD"): pending sheets of kind 22 or 44 in TempSheet,
// one row per line with the header repeated on every row, numbered by day through p_Getid's
// counter over all operators (NextDocumentNumber), so that no two operators ever hold one number.
//
// The order window keeps the order being edited as staged lines in T_Table under its number
// (docs::DocumentSheet); these calls save it, take a saved order back into the sheet, delete it
// and read its lines. Every change runs in one RmoHelper transaction and throws EDatabaseError on
// a failure, which leaves everything as it was. Every value is a bound parameter.

#include "core/db/Currency.h"

#include <QDate>
#include <QString>

class TMyADOQuery;

namespace docs {

// The header of an order as saved (repeated on every TempSheet row of the order).
struct OrderHeader {
    QString partyId;
    QString partyName;
    QString warehouse;
    QString employee;
    QString settlement;
    QDate date;
    QDate deliveryDate;
    Currency deposit;
    QString remark;
};

// What a save is missing, in the order the save checks it; None: the header may be saved.
enum class OrderGap { None, Lines, Party, Warehouse, Employee, Settlement };
// A payment method is needed only with a deposit.
OrderGap MissingForOrder(const OrderHeader& h, int lineCount);

// True when an order of that number and kind exists.
bool OrderExists(const QString& id, int kind);

// Saves the lines staged under `number` as order `number` of that kind (p_SaveTemp with the order's
// header), replacing every row an order of that number had (its received mark cleared); the staged
// lines are gone afterwards. One transaction.
void SaveOrder(const QString& number, int kind, const OrderHeader& h);

// Takes order `id` back into the sheet: the lines staged under the sheet's number `oldNumber` and
// under the order's number go first, then the order's open lines (quantity above 0) are staged
// under the order's number for `user`. One transaction; returns the number of lines staged. An
// order taken in twice holds each of its lines once.
int TakeOrderIntoSheet(const QString& id, int kind, const QString& oldNumber, const QString& user);

// Deletes every row of order `id` of that kind (received or not). One transaction.
void DeleteOrder(const QString& id, int kind);

// The rows of order `id` with their goods: P_ID, P_Name, P_Type, T_P_Unit, P_Brand, T_P_Tm, dj, sl,
// dzl, zje (dj * sl), ph, sc_date, Useful_Life.
void OpenOrderLines(TMyADOQuery& q, const QString& id, int kind);

} // namespace docs
