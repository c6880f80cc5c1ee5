/*
 * Hands supplier payments to the payment code both sides share, naming the supplier side in each
 * call and converting the header on the way.
 */
#include "purchasing/SupplierPayment.h"

#include "core/docs/PartyPayment.h"

namespace purchasing {

namespace {

// Copied field by field: a field added to both headers stays at its default in the shared code
// until it is copied here too.
docs::PaymentHeader Header(const PaymentHeader& h)
{
    docs::PaymentHeader d;
    d.PartyId = h.SupplierId;
    d.PartyName = h.SupplierName;
    d.Settlement = h.Settlement;
    d.Personnel_Name = h.Personnel_Name;
    d.bz = h.bz;
    d.date = h.date;
    return d;
}

} // namespace

SupplierTotals ReadSupplierTotals(const QString& supplierId)
{
    const docs::PartyTotals p = docs::ReadPartyTotals(docs::PartySide::Supplier(), supplierId);
    SupplierTotals t;
    t.due = p.due;
    t.paid = p.paid;
    t.discount = p.discount;
    // Carried along only; Balance() leaves it out, so due 1000, paid 700 and discount 50 give 250
    // whatever was deducted.
    t.deducted = p.deducted;
    return t;
}

QList<docs::OpenDocument> OpenReceipts(const QString& supplierId)
{
    return docs::OpenDocuments(docs::PartySide::Supplier(), supplierId);
}

QString CheckPayment(const PaymentHeader& h, const docs::PaymentAllocation& a)
{
    return docs::CheckPayment(docs::PartySide::Supplier(), Header(h), a);
}

QString ConfirmText(const PaymentHeader& h, const docs::PaymentAllocation& a)
{
    return docs::ConfirmText(docs::PartySide::Supplier(), Header(h), a);
}

QString SavePayment(const PaymentHeader& h, const docs::PaymentAllocation& a, const QDateTime& now)
{
    return docs::SavePayment(docs::PartySide::Supplier(), Header(h), a, now);
}

} // namespace purchasing
