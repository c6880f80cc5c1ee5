#pragma once
// The entry of a vehicle job, shared by the repair order and the quotation, without a window: the
// customer and car lookups, the two line lists staged in T_Table under the window's number (part
// lines wx_zt 0 or none, service lines wx_zt 1) with their edits, and the totals.
//
//     repair::OpenPartLines(*DM->ADOWX1, number);      // the part list
//     repair::OpenServiceLines(*DM->ADOWX2, number);   // the service list
//     repair::SetServiceHours(autoId, hours);          // the fee follows at the line's rate
//     const repair::Balance b = repair::BalanceOf(cMoney); // "客户欠款：" / "客户预付："
//
// A staged line whose code has no goods (part) or service item (service) is neither listed nor
// posted. Every function runs on the main connection and throws EDatabaseError on a failure.

#include "core/db/Currency.h"

#include <QList>
#include <QString>
#include <optional>

class TMyADOQuery;

namespace repair {

// RepairLineKind: T_Table.wx_zt and the same column of TempSheet, StockChange and Quotations.
enum class LineKind : int { Part = 0, Service = 1 };

// ---- Lines.
// Part lines: Auto_ID, P_ID, P_Name, P_Unit, P_Type, P_Specifications, P_Brand, P_Address,
// dj, sl, zje (dj*sl), bz, Replace_ZT, in staging order.
void OpenPartLines(TMyADOQuery& q, const QString& number);
// Service lines: Auto_ID, P_ID, R_Name, dj, sl, ze, bz, Personnel_Name, R_FetchMoney.
void OpenServiceLines(TMyADOQuery& q, const QString& number);
// The totals of the lists: parts Σ dj×sl (to the cent), labour Σ ze.
Currency PartsTotal(const QString& number);
Currency LabourTotal(const QString& number);
int PartLineCount(const QString& number);

// A price, an hour figure, a fee, a rate or a commission of the repair windows: none is below 0, and
// a negative one is refused with "请输入有效的数值！" (thrown as EDatabaseError) before anything is
// written. Returns the figure.
Currency NotBelowZero(Currency figure);
// A service line's fee: as NotBelowZero, and in cents: a fee of more than two decimals is refused the
// same way (it would be booked as it is while every window shows and says it in cents).
Currency FeeInCents(Currency fee);

// A part's price (never below 0) and quantity. The quantity is a whole number of parts above 0, so that
// the amount shown is what the posting moves: "数量必须大于0！" for 0 or less, "请输入有效的数值！" for a
// fraction (refused, never rounded), and nothing is written. A line
// whose amount (price × quantity) no figure can hold is refused with "请输入有效的数值！".
void SetPartPrice(int autoId, Currency price);
void SetPartQuantity(int autoId, Currency quantity);
void SetPartLine(int autoId, Currency price, Currency quantity);
// The price rows of the price chooser: 批发价格1..3 and 零售价格 of the goods.
QList<QPair<QString, Currency>> PartPriceRows(const QString& goodsId);

// A service line's hours and fee, never below 0. The hours: the fee follows at the line's rate (1.5 h at 30.00: 45.00).
void SetServiceHours(int autoId, Currency hours);
void SetServiceFee(int autoId, Currency fee);
void SetServiceLine(int autoId, Currency hours, Currency fee);
void SetMechanic(int autoId, const QString& name);
// A line's remark or "确认更换" tick (either kind).
void SetLineRemark(int autoId, const QString& remark);
void SetReplaceTicked(int autoId, bool ticked);
void DeleteLine(int autoId);
// Every staged line of the number (the window is left without saving).
void DiscardLines(const QString& number);

// ---- Customers and cars.
struct Customer {
    QString id;
    QString name;
    QString linkman;
    QString tel;
    QString carNo;   // CustomerBasic.CarNO
    Currency money;  // C_Money: >= 0 debt, < 0 prepayment
};
std::optional<Customer> ReadCustomer(const QString& customerId);

struct Car {
    QString customerId;
    QString carNo;
    QString carType;
};
// The cars of a customer, in the order recorded.
QList<Car> CustomerCars(const QString& customerId);
// The car with that number (the first one recorded); nullopt when none.
std::optional<Car> FindCar(const QString& carNo);

// The customer's balance as the header shows it.
struct Balance {
    QString caption; // "客户欠款：" or "客户预付："
    Currency value;  // C_Money, or −C_Money for a prepayment
};
Balance BalanceOf(Currency cMoney);

} // namespace repair
