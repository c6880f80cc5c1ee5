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
// lines are gone afterwards. One transaction. A deposit below 0 is refused ("预付订金不能小于0！").
void SaveOrder(const QString& number, int kind, const OrderHeader& h);

// Takes order `id` back into the sheet: the lines staged under the sheet's number `oldNumber` and
// under the order's number go first, then the order's open lines (quantity above 0) are staged
// under the order's number for `user`. One transaction; returns the number of lines staged. An
// order taken in twice holds each of its lines once.
int TakeOrderIntoSheet(const QString& id, int kind, const QString& oldNumber, const QString& user);

// Deletes every row of order `id` of that kind (received or not). One transaction.
void DeleteOrder(const QString& id, int kind);

// The rows of order `id` with their goods: P_ID, P_Name, P_Type, T_P_Unit, P_Unit (the line's unit,
// the goods' own when the line names none: what the order's print reads), P_Brand, T_P_Tm, dj, sl,
// dzl, zje (dj * sl), ph, sc_date, Useful_Life.
void OpenOrderLines(TMyADOQuery& q, const QString& id, int kind);

// The partner table an order list joins (its own column names become the list's columns).
struct OrderParty {
    QString table;     // ProvideBasic / CustomerBasic
    QString key;       // Provide_id / C_ID
    QString name;      // Provide_Name / C_Name
    QString nameShort; // Provide_NameShort / C_NameShort
    QString linkman;   // Provide_Linkman / C_Linkman
    QString tel;       // Provide_Tel / C_Tel
    QString address;   // Provide_Address / C_Address
    QString balance;   // Provide_Money / C_Money
};
inline const OrderParty kSupplierOrders{
    QStringLiteral("ProvideBasic"),    QStringLiteral("Provide_id"),  QStringLiteral("Provide_Name"),
    QStringLiteral("Provide_NameShort"), QStringLiteral("Provide_Linkman"), QStringLiteral("Provide_Tel"),
    QStringLiteral("Provide_Address"), QStringLiteral("Provide_Money")};
inline const OrderParty kCustomerOrders{
    QStringLiteral("CustomerBasic"), QStringLiteral("C_ID"),     QStringLiteral("C_Name"),
    QStringLiteral("C_NameShort"),   QStringLiteral("C_Linkman"), QStringLiteral("C_Tel"),
    QStringLiteral("C_Address"),     QStringLiteral("C_Money")};

// The order list: one row per order of that kind dated from..to (id, W_Name, Provide_id, the
// partner's name, Date_Time, Personnel_Name, Settlement, U_Name, JhRQ, zje, zsl, yfje, SaveZT, the
// partner's linkman, phone, address and balance, dj_bz), whose partner's code, name, short name or
// phone contains `text` (empty: any); orders already received only with `received`.
void PrepareOrderList(TMyADOQuery& q, const OrderParty& p, int kind, const QDate& from, const QDate& to,
                      const QString& text, bool received);

} // namespace docs
