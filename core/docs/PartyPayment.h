#pragma once
// A payment sheet of either side: the supplier payment (付款单) and the customer receipt (收款单).
// The amount and the discount given are allocated over the partner's open documents
// (docs::PaymentAllocation, held by the sheet until the save) and saved in one transaction.
//
// The save locks every document that gets a share, checks that the share still fits what is open on
// it now (another payment may have settled it meanwhile), and raises its paid and discount amounts
// (and the cash part, on the customer side) by the shares only; it writes one allocation row per
// document with a share, the payment document (kind 3, the side's prefix + time stamp, holding the
// unallocated rest), an allocation row for that rest, lowers the partner's balance by amount +
// discount and logs the operation. Any failure rolls all of it back (thrown as EDatabaseError).

#include "core/db/Currency.h"
#include "core/docs/PartySide.h"
#include "core/docs/PaymentAllocation.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace docs {

// The partner's totals over all its documents, as the payment sheet's header shows them.
struct PartyTotals {
    Currency due;      // sum of the due amounts
    Currency paid;     // sum of the paid amounts
    Currency discount; // sum of YH_je
    Currency deducted; // sum of yfk_je
    // The one balance: Σ(due − paid − discount) (> 0 owed, < 0 a prepayment).
    Currency Balance() const { return due - paid - discount; }
};
PartyTotals ReadPartyTotals(const PartySide& side, const QString& partyId);

// The partner's open documents (of the kinds a payment settles, open amount above 0), oldest first.
QList<OpenDocument> OpenDocuments(const PartySide& side, const QString& partyId);

struct PaymentHeader {
    QString PartyId;
    QString PartyName;
    QString Settlement;
    QString Personnel_Name;
    QString bz;  // 附加内容
    QDate date;  // the payment's date
    // The amount and the discount as the operator typed them ("120", "120.5"): the confirmation, the
    // memo and the log show them so. Empty (or a text that is not the allocation's amount): two decimals.
    QString paymentText;
    QString discountText;
    // The sheet's identity (NewSheetIdentity, Documents.h): saved once, a second save of the same
    // sheet is refused. Empty: not checked.
    QString sheet;
};

// The checks of the sheet's choices, in order: partner, settlement account, employee; the message or empty.
QString CheckPaymentHeader(const PartySide& side, const PaymentHeader& h);
// The check before the confirmation: the message, or empty when the payment may be saved.
QString CheckPayment(const PartySide& side, const PaymentHeader& h, const PaymentAllocation& a);
// The confirmation question.
QString ConfirmText(const PartySide& side, const PaymentHeader& h, const PaymentAllocation& a);

// Saves the payment; returns its number. `now` is the clock (the number's stamp and the time of day
// of Date_Time); invalid: the current time.
QString SavePayment(const PartySide& side, const PaymentHeader& h, const PaymentAllocation& a,
                    const QDateTime& now = QDateTime());

} // namespace docs
