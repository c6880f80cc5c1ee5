#pragma once
// The repair order without a window: its number, its amounts, the checks of its save, the pending
// repair order (temporary save and reopening) and the copy of a quotation into its lines.
//
// Numbers: "WX" + the order's date "yyyyMMdd" + the hour "hh" + "-" + the day's sequence (0001,
// 0002, ...). The sequence is counted per day over every operator, after the repair orders posted
// and parked that day, and reserved through p_Getid's counter (kind 6): two windows never hold
// one number, the numbers of a day ascend and never repeat.

#include "core/db/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace repair {

// The next repair order number for an order dated `day`; `now` gives the hour (the clock when
// invalid). Runs on the main connection.
QString NextRepairOrderNumber(const QDate& day, const QDateTime& now = QDateTime());

// ---- Amounts.
// parts + labour + other = total; the received amount follows the total when it changes (parts,
// labour and other set again to the same sum leave it as typed); received and discount
// give the owed amount (total − received − discount). An owed amount typed by hand is what the
// customer owes: the received amount becomes total − discount − owed, so that the debt posted and
// the money received always add up to the total.
struct RepairAmountValues {
    Currency parts;
    Currency labour;
    Currency other;
    Currency total;
    Currency received;
    Currency discount;
    Currency owed;
};

class RepairAmounts {
public:
    const RepairAmountValues& Values() const { return m_v; }
    void SetParts(Currency v);
    void SetLabour(Currency v);
    // Both line totals at once, as the lines read again give them.
    void SetLines(Currency parts, Currency labour);
    void SetOther(Currency v);
    void SetReceived(Currency v);
    void SetDiscount(Currency v);
    void SetOwed(Currency v);
    // A new order: other, received, discount 0 (the line totals as they are).
    void Reset();

private:
    void Total();
    RepairAmountValues m_v;
};

// ---- The header of an order.
struct RepairOrderHeader {
    QString id;
    QDate date;
    QString customerId;
    QString customerName;
    QString linkman;
    QString tel;
    QString carNo;
    QString carType;
    QString invoice;
    QDate pickUpDate;
    QString warehouse;
    QString employee;
    QString settlement;
    RepairAmountValues amounts;
    bool repaymentTicked = false;
    QDate repaymentDate;
    QString remark;
    QString userName; // empty: CurrentUserName
};

// What the save checks first (in this order); the window shows the message ("系统信息") and
// moves the focus to the field named.
enum class HeaderField { PartList, CustomerName, Warehouse, Employee, Settlement, Received };
struct HeaderRefusal {
    QString message;
    HeaderField field;
};
std::optional<HeaderRefusal> CheckHeader(const RepairOrderHeader& h, int partLines, int serviceLines);

// ---- Pending repair orders (TempSheet kind 6).
// Parks the staged lines of h.id as the pending order h.id (replacing an earlier parking of that
// number) in one transaction; the staged lines are gone afterwards.
void SaveRepairOrderTemp(const RepairOrderHeader& h);

// What an opened pending order or quotation brings into the window.
struct OpenedSheet {
    QString customerId;   // the sheet's Provide_id / the quotation's C_ID
    // pending order only:
    QString id;
    QDate date;
    QString warehouse;
    QString employee;
    QString invoice;
};
// The lines of pending order `sheetId` that `userName` ticked in the open dialog (the working copy
// docs::PrepareTakeOver made, with the quantities or hours kept there) replace the lines staged
// under `currentNumber`; the lines keep the sheet's number (the window goes on under it). One
// transaction; the pending order itself stays as it is.
OpenedSheet OpenPendingRepairOrder(const QString& currentNumber, const QString& sheetId, const QString& userName);
// The lines of quotation `quotationId` replace the lines staged under `currentNumber` and are
// staged under `newNumber`. One transaction; the quotation stays as it is.
OpenedSheet CopyQuotationLines(const QString& currentNumber, const QString& newNumber, const QString& quotationId,
                               const QString& userName);

} // namespace repair
