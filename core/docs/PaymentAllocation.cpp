/*
 * Keeps the split of one payment and one discount over a party's documents in memory, brought up
 * to date at each tick or change of amount. Allocate is the one place that hands out shares;
 * ticking, TickAll and Spread go through it. For either amount the shares given and the remaining
 * part add up to the amount entered, so whatever is taken from a document must go back to the
 * remainder.
 */
#include "core/docs/PaymentAllocation.h"

namespace docs {

namespace {

Currency Money(Currency c)
{
    return c < Currency() ? Currency() : c.Rounded(2);
}

} // namespace

void PaymentAllocation::SetDocuments(QList<OpenDocument> documents)
{
    m_docs = std::move(documents);
    for (OpenDocument& d : m_docs) {
        d.ticked = false;
        d.sharePaid = d.shareDiscount = Currency();
    }
    m_payment = m_discount = m_remainingPayment = m_remainingDiscount = m_total = Currency();
    m_count = 0;
}

// With 100 open, a discount of 30 and a payment of 50, room is 70 and the document takes both,
// leaving 20 open. With a discount of 120 it takes 100 of it, 20 stays for the next document and
// the payment is untouched. A ticked document is counted even when nothing was left to give.
void PaymentAllocation::Allocate(OpenDocument& d)
{
    if (!m_remainingPayment.IsZero() || !m_remainingDiscount.IsZero()) {
        const Currency q = d.Left();
        if (q >= m_remainingDiscount) {
            const Currency room = q - m_remainingDiscount;
            const Currency pay = room >= m_remainingPayment ? m_remainingPayment : room;
            d.shareDiscount += m_remainingDiscount;
            d.sharePaid += pay;
            m_remainingPayment -= pay;
            m_remainingDiscount = Currency();
        } else if (q > Currency()) {
            d.shareDiscount += q;
            m_remainingDiscount -= q;
        }
    }
    ++m_count;
    m_total += d.Open();
}

void PaymentAllocation::AllocateToDocument(int index, bool tick)
{
    if (index < 0 || index >= m_docs.size()) return;
    OpenDocument& d = m_docs[index];
    if (tick == d.ticked) return;
    d.ticked = tick;
    if (tick) {
        Allocate(d);
        return;
    }
    m_remainingDiscount += d.shareDiscount;
    m_remainingPayment += d.sharePaid;
    d.sharePaid = d.shareDiscount = Currency();
    --m_count;
    m_total -= d.Open();
}

void PaymentAllocation::TickAll(bool tick)
{
    if (!tick) {
        for (int i = 0; i < m_docs.size(); ++i)
            AllocateToDocument(i, false);
        return;
    }
    // Every document takes what remains, in list order, also those ticked before.
    m_count = 0;
    // Count and total start again because Allocate adds each document anew; the shares stay, and
    // Left() already allows for them.
    m_total = Currency();
    for (OpenDocument& d : m_docs) {
        d.ticked = true;
        Allocate(d);
    }
}

void PaymentAllocation::Spread()
{
    m_count = 0;
    m_total = Currency();
    for (OpenDocument& d : m_docs)
        if (d.ticked) Allocate(d);
}

void PaymentAllocation::SetPayment(Currency payment)
{
    m_payment = Money(payment);
    // The whole amount is free again, so the old shares have to be cleared before Spread or they
    // would count twice.
    m_remainingPayment = m_payment;
    for (OpenDocument& d : m_docs)
        d.sharePaid = Currency();
    Spread();
}

void PaymentAllocation::SetDiscount(Currency discount)
{
    m_discount = Money(discount);
    m_remainingDiscount = m_discount;
    for (OpenDocument& d : m_docs)
        d.shareDiscount = Currency();
    Spread();
}

QString NegativeAmount(Currency payment, Currency discount, const QString& paymentCaption)
{
    if (payment < Currency()) return paymentCaption + QStringLiteral("不能为负数！");
    if (discount < Currency()) return QStringLiteral("优惠金额不能为负数！");
    return QString();
}

} // namespace docs
