#pragma once
// Spreading a payment and a discount over a party's open documents, as the payment sheets do
// (the supplier payment, the customer receipt). Headless and in memory: nothing is written until
// the sheet saves, and the save checks the shares again against the documents as they are then
// (see purchasing/SupplierPayment.h), so two payments entered at once never overwrite each other.
//
// The rule (AllocateToDocument): a document ticked takes, of what stays open on it (Left()), the
// whole remaining discount first, then as much of the remaining payment as fits; a discount larger
// than what is open closes the document by discount alone and the rest of the discount goes on to
// the next ticked document. Unticking gives back exactly what the document had received. Changing
// the payment (or the discount) spreads it again over the ticked documents in list order, keeping
// the allocation of the other amount.
//
// Amounts are rounded to two decimals; payment and discount are never below zero.

#include "core/db/Currency.h"

#include <QList>
#include <QString>

namespace docs {

// One open document of the party: its amounts as stored and this payment's shares of it.
struct OpenDocument {
    QString id;
    QString Date_Time;
    QString W_Name;
    QString InvoiceNO;
    QString Personnel_Name;
    QString Settlement;
    QString bz;
    Currency due;         // YF_je / YS_je
    Currency paid;        // SF_je / SS_je as stored
    Currency discount;    // YH_je as stored
    Currency deducted;    // the prepayment deducted (yfk_je)
    bool ticked = false;
    Currency sharePaid;      // of this payment
    Currency shareDiscount;  // of this payment's discount

    // Open before this payment (qk).
    Currency Open() const { return due - paid - discount - deducted; }
    // Open after this payment's shares (T_QK_je).
    Currency Left() const { return Open() - sharePaid - shareDiscount; }
};

class PaymentAllocation {
public:
    // The documents, none ticked; payment and discount 0.
    void SetDocuments(QList<OpenDocument> documents);
    const QList<OpenDocument>& Documents() const { return m_docs; }

    // The payment (discount) typed: it is spread again over the ticked documents in list order,
    // the other amount's allocation kept. Negative amounts are refused by the caller
    // (NegativeAmount) and treated as 0 here.
    void SetPayment(Currency payment);
    void SetDiscount(Currency discount);
    Currency Payment() const { return m_payment; }
    Currency Discount() const { return m_discount; }

    // Ticks or unticks document `index` (AllocateToDocument).
    void AllocateToDocument(int index, bool tick);
    // "选择全部欠款单据": every document ticked (whatever remains goes to each in list order) or
    // unticked (everything given back).
    void TickAll(bool tick);

    // The parts not allocated to any document.
    Currency RemainingPayment() const { return m_remainingPayment; }
    Currency RemainingDiscount() const { return m_remainingDiscount; }
    // Ticked documents and the sum of what was open on them.
    int SelectedCount() const { return m_count; }
    Currency SelectedTotal() const { return m_total; }

private:
    void Allocate(OpenDocument& d);
    void Spread();
    QList<OpenDocument> m_docs;
    Currency m_payment;
    Currency m_discount;
    Currency m_remainingPayment;
    Currency m_remainingDiscount;
    int m_count = 0;
    Currency m_total;
};

// The refusal of a negative payment or discount (a payment sheet pays out; money coming back is a
// return): the message, or empty when both are 0 or more.
// `paymentCaption` names the amount ("付款金额", "收款金额").
QString NegativeAmount(Currency payment, Currency discount, const QString& paymentCaption = QStringLiteral("付款金额"));

} // namespace docs
