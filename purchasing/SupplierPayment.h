#pragma once
// A supplier payment (付款单): the payment and discount given to a supplier, allocated over its
// open purchase receipts (docs::PaymentAllocation), saved in one transaction by the payment save
// both sides share (core/docs/PartyPayment.h).
//
// The save locks every receipt that gets a share, checks that the share still fits what is open
// on it now (another payment may have settled it meanwhile), and raises its paid and discount
// amounts by the shares; it writes one GhsFk row per receipt with a share, the payment document
// (PJ_RK kind 3, "FK" + time stamp, holding the unallocated rest), a GhsFk row for that rest, lowers
// the supplier's balance by payment + discount and logs the operation. Any failure rolls all of it
// back (thrown as EDatabaseError).

#include "core/db/Currency.h"
#include "core/docs/PaymentAllocation.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace purchasing {

// The supplier's totals over all its documents, as the payment sheet's header shows them.
struct SupplierTotals {
    Currency due;        // sum of YF_je
    Currency paid;       // sum of SF_je
    Currency discount;   // sum of YH_je
    Currency deducted;   // sum of yfk_je
    // The one balance: Σ(YF_je − SF_je − YH_je) (> 0 the shop owes, < 0 a prepayment).
    Currency Balance() const { return due - paid - discount; }
};
SupplierTotals ReadSupplierTotals(const QString& supplierId);

// The supplier's open purchase receipts (open amount above 0), oldest first.
QList<docs::OpenDocument> OpenReceipts(const QString& supplierId);

struct PaymentHeader {
    QString SupplierId;
    QString SupplierName;
    QString Settlement;
    QString Personnel_Name;
    QString bz;              // 附加内容
    QDate date;              // 付款日期
};

// The check before the confirmation: the message, or empty when the payment may be saved.
QString CheckPayment(const PaymentHeader& h, const docs::PaymentAllocation& a);
// The confirmation question.
QString ConfirmText(const PaymentHeader& h, const docs::PaymentAllocation& a);

// Saves the payment; returns its number. `now` is the clock (the number's stamp and the time of
// day of Date_Time); invalid: the current time.
QString SavePayment(const PaymentHeader& h, const docs::PaymentAllocation& a, const QDateTime& now = QDateTime());

} // namespace purchasing
