#pragma once
// The workshop's service items (RepairBasic) and the service picker's basket, without a window.
//
// A service item has a code (R_ID), a name, standard hours, a charge per hour and a fixed
// commission per performed item. The picker stages its choices in a basket (T_Table1 under the
// caller's number) and its save moves them into the caller's lines (T_Table, wx_zt 1) in one
// transaction. Every function runs on the main connection and throws EDatabaseError on a failure;
// a change of more than one statement rolls back completely.

#include "core/db/Currency.h"

#include <QString>
#include <optional>

class TMyADOQuery;

namespace repair {

struct ServiceItem {
    QString code;       // R_ID
    QString name;       // R_Name
    int hours = 1;      // Man_Haur, whole hours
    Currency rate;      // R_Expense, per standard hour
    Currency commission; // R_FetchMoney, per performed item
    QString remark;     // R_BZ
};

// The labour fee of `hours` at `rate`, to the cent (1.5 h at 25.00: 37.50).
Currency LabourFee(Currency hours, Currency rate);

// Adds a service item; code and name are trimmed first. A refusal (nothing written) is returned
// as the message the editor shows: an empty code or name, hours, rate or commission below 0
// ("请输入有效的数值！"), or a code or name (compared trimmed) already in use. Database errors are thrown.
std::optional<QString> AddServiceItem(const ServiceItem& item);

// The items whose code, name or short code contains `text` whatever its case ("gh" finds GHJY; its
// own %, _ and \ match themselves; all for an empty text), by code:
// R_ID, R_Name, R_NameShort, Man_Haur, R_Expense, R_FetchMoney, R_BZ.
void SearchServiceItems(TMyADOQuery& q, const QString& text);

// ---- The picker's basket (T_Table1 under the caller's number). Hours, rates and fees are never
// below 0 (repair::NotBelowZero refuses them).
// Auto_ID, P_ID, R_Name, dj, sl, ze, bz of the basket lines, in the order chosen.
void OpenBasket(TMyADOQuery& q, const QString& sheetId);
// One basket line of the item at `rate` for `hours`; its fee is LabourFee(hours, rate). A fee that no
// figure can hold is refused with "请输入有效的数值！" (thrown), nothing staged.
void AddToBasket(const QString& sheetId, const QString& code, Currency hours, Currency rate,
                 const QString& userName);
// New hours: the fee follows them at the line's rate.
void SetBasketHours(int autoId, Currency hours);
void SetBasketFee(int autoId, Currency fee);
void SetBasketRemark(int autoId, const QString& remark);
void DeleteBasketLine(int autoId);
// Moves the basket of `sheetId` into the caller's lines as service lines (one transaction); a
// second save adds to the lines staged before. An empty basket is refused with the picker's message.
// Only the rows of service items move: parts the goods picker left under the number stay for it.
std::optional<QString> SaveBasket(const QString& sheetId);

} // namespace repair
