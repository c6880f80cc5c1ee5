#include "sales/exchange/ExchangeRules.h"

#include "core/Kinds.h"

namespace exchange {

namespace {

docs::AmountRules::Options RuleOptions()
{
    docs::AmountRules::Options o;
    o.paidFollowsDue = true;
    o.deduction = true;
    o.tickOnPrepayment = false;
    return o;
}

} // namespace

ExchangeAmounts::ExchangeAmounts() : AmountRules(RuleOptions()) {}

void ExchangeAmounts::ApplyDirection()
{
    // The deduction is available only while the customer holds a prepayment and the sheet receives.
    if (m_balance && m_receiving)
        AmountRules::SetPartyBalance(*m_balance);
    else if (m_balance)
        AmountRules::SetPartyBalance(Currency());
    else
        AmountRules::ClearParty();
}

void ExchangeAmounts::SetTotals(Currency returned, Currency given)
{
    m_returned = returned;
    m_given = given;
    if (Receiving() != m_receiving) {
        m_receiving = Receiving();
        ApplyDirection();
    }
    const Currency diff = m_given - m_returned;
    SetDue(diff < Currency() ? -diff : diff);
}

void ExchangeAmounts::SetDeductionTicked(bool on)
{
    if (!m_receiving) return;
    // Ticked with r = due - discount - received still open: a prepayment that covers no more than r
    // is deducted and the rest of r stays received; a larger one leaves nothing received, and the
    // received amount's own rule then deducts what the prepayment covers and leaves the rest owed.
    // Unticked: nothing deducted, the whole due less the discount received.
    const docs::SheetAmounts& v = Values();
    const bool deducts = on && v.deductionAvailable;
    const Currency open = v.due - v.discount - v.paid;
    const Currency prepaid = v.prepaid;
    AmountRules::SetDeductionTicked(on);
    if (!deducts) return;
    SetPaid(prepaid <= open ? v.due - v.discount - prepaid : Currency());
}

void ExchangeAmounts::SetCustomerBalance(std::optional<Currency> balance)
{
    m_balance = balance;
    AmountRules::SetDeductionTicked(false);
    ApplyDirection();
}

bool ExchangeAmounts::BecomesPrepayment() const
{
    const Currency owed = Values().owed;
    return m_receiving ? owed < Currency() : owed > Currency();
}

Currency ExchangeAmounts::BalanceAfter() const
{
    return m_balance.value_or(Currency()) + BalanceChange();
}

Currency ExchangeAmounts::BalanceChange() const
{
    const docs::SheetAmounts& v = Values();
    const Currency deducted = v.DeductionOn() ? v.deduction : Currency();
    return (m_receiving ? v.owed : -v.owed) + deducted;
}

void TakeAmounts(ExchangeSheet& s, const ExchangeAmounts& a)
{
    const docs::SheetAmounts& v = a.Values();
    s.returnedTotal = a.ReturnedTotal();
    s.givenTotal = a.GivenTotal();
    s.due = v.due;
    s.received = v.paid;
    s.discount = v.discount;
    s.owed = v.owed;
    s.deductionOn = v.DeductionOn();
    s.prepaymentDeducted = s.deductionOn ? v.deduction : Currency();
}

docs::CkDoc ExchangeHeader(const ExchangeSheet& s, const QString& dateTime)
{
    const int sign = s.Receiving() ? 1 : -1;
    docs::CkDoc d;
    d.id = s.id;
    d.Date_Time = dateTime;
    d.C_id = s.customerId;
    d.C_Name = s.customerName;
    d.W_Name = s.outWarehouse;
    d.InvoiceNO = QStringLiteral("");
    d.YS_je = s.due * int64_t(sign);
    d.Received(s.received * int64_t(sign));
    d.YH_je = d.YH = s.discount * int64_t(sign);
    d.Personnel_Name = s.employee;
    d.bz = s.remark;
    d.dj_zt = int(DocumentKind::Sale);
    d.Settlement = s.settlement;
    d.sm = QStringLiteral("销售换货:[") + s.settlement + QStringLiteral("]收款于[") + s.customerName +
           QStringLiteral("]") + s.received.ToString(2) + QStringLiteral("元");
    if (s.repaymentTicked && !s.owed.IsZero() && s.repaymentDate.isValid())
        d.HK_Date_Time = s.repaymentDate.toString(QStringLiteral("yyyy-MM-dd"));
    else
        d.HK_Date_Time = QStringLiteral("");
    d.U_Name = s.userName;
    d.Chain_ID = s.chainId;
    d.th_id = QStringLiteral("");
    d.Temp_ID = QStringLiteral("");
    d.XSDD_ID = QStringLiteral("");
    // Only a receiving sheet uses the prepayment; it is never negated.
    d.YFK_JE = s.Receiving() && s.deductionOn ? s.prepaymentDeducted : Currency();
    return d;
}

} // namespace exchange
