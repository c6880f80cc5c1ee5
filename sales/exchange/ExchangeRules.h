#pragma once
// The rules of a sales exchange that need no window. An exchange takes goods back from a customer
// and gives other goods out on one document; the money settles the difference. When the goods given
// out are worth at least the goods taken back the customer pays (the sheet "receives"), otherwise
// the shop refunds the difference (the sheet "refunds").
//
// ExchangeAmounts keeps the footer in step, as the operator and the program change it:
//   A  either total changes: due := |given - returned|, then B;
//   B  the due changes: receiving, the received amount follows the due (the prepayment deducted
//      first while the deduction is ticked); refunding, the refund follows the due and no
//      prepayment is deducted (the money goes the other way);
//   C  received or discount changes: debt := due - received - discount (less the deduction);
//   D  the deduction is ticked or unticked (receiving only): ticked, what is still open after the
//      received amount (due - discount - received) takes the prepayment when it covers it, else
//      nothing is received and C settles the deduction and the debt; unticked, received := due -
//      discount.
// A new customer unticks the deduction; it is available while the customer holds a prepayment and
// the sheet receives.
//
// ExchangeHeader is the PJ_CK row the posting writes (kind 1, the amounts negated when the sheet
// refunds), BalanceAfter the customer's balance the print shows, both following the direction of
// the money.

#include "core/db/Currency.h"
#include "core/docs/DocumentSheet.h"
#include "core/docs/Documents.h"

#include <QDate>
#include <QString>
#include <optional>

namespace exchange {

class ExchangeAmounts : public docs::AmountRules {
public:
    ExchangeAmounts();

    Currency ReturnedTotal() const { return m_returned; }
    Currency GivenTotal() const { return m_given; }
    // The customer pays (given >= returned); false: the shop refunds.
    bool Receiving() const { return m_given >= m_returned; }
    // +1 receiving, -1 refunding: the sign of the amounts the header stores.
    int Sign() const { return Receiving() ? 1 : -1; }

    void SetTotals(Currency returned, Currency given); // A, then B
    // The customer's balance (> 0 owes the shop, < 0 a prepayment), nullopt: no customer; unticks the
    // deduction (its amount 0).
    void SetCustomerBalance(std::optional<Currency> balance);
    std::optional<Currency> CustomerBalance() const { return m_balance; }

    // As the document window calls them: the received amount and the discount (C), the deduction
    // ticked (D, receiving only), the customer's balance loaded or cleared.
    void SetDeductionTicked(bool on) override;
    void SetPartyBalance(Currency balance) override { SetCustomerBalance(balance); }
    void ClearParty() override { SetCustomerBalance(std::nullopt); }
    void SetReceived(Currency received) { SetPaid(received); }

    // The debt left moves the customer's balance towards a prepayment: receiving with a negative
    // debt (more received than due), refunding with a positive one (less refunded than due).
    bool BecomesPrepayment() const;
    // The customer's balance after the sheet: the balance, plus what the sheet leaves owed in the
    // direction of the money, plus the prepayment deducted.
    Currency BalanceAfter() const;
    // What the sheet moves the customer's balance by (BalanceAfter less the balance).
    Currency BalanceChange() const;

private:
    void ApplyDirection();
    Currency m_returned;
    Currency m_given;
    std::optional<Currency> m_balance;
    bool m_receiving = true;
};

// The exchange as the posting writes it; amounts as the window shows them (positive).
struct ExchangeSheet {
    QString id;                 // "HH..."
    QDate date;
    QString customerId;
    QString customerName;
    QString returnWarehouse;    // where the goods taken back go
    QString outWarehouse;       // where the goods given out leave from
    QString employee;
    QString settlement;
    QString remark;
    Currency returnedTotal;
    Currency givenTotal;
    Currency due;               // |given - returned|
    Currency received;          // received, or refunded
    Currency discount;
    Currency owed;
    Currency prepaymentDeducted;
    bool deductionOn = false;   // the deduction is available and ticked
    bool repaymentTicked = false;
    QDate repaymentDate;
    QString userName;
    QString chainId;

    bool Receiving() const { return givenTotal >= returnedTotal; }
};

// The sheet's values from the footer's amounts.
void TakeAmounts(ExchangeSheet& sheet, const ExchangeAmounts& amounts);

// The PJ_CK header of a posted exchange (kind 1; due, received and discount negated when it
// refunds; the prepayment deducted only while receiving). dateTime is "yyyy-MM-dd hh:mm:ss".
docs::CkDoc ExchangeHeader(const ExchangeSheet& sheet, const QString& dateTime);

} // namespace exchange
