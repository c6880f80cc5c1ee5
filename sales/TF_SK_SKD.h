#pragma once
// "收款单": the customer receipt (appkit/dialogs/PaymentSheet.h), a modal dialog opened by the
// receivables window (TF_SK) with the customer of its current row, over the customer's open sales
// and repair orders. The receipt ("SK" + time stamp) raises the received and discount amounts (and
// the cash part) of the ticked documents by their shares, keeps the unallocated rest as the
// customer's prepayment and lowers the customer's balance. Settings in "SysSetup.ini", section
// F_SK_SKD.

#include "appkit/dialogs/PaymentSheet.h"

class TF_SK_SKD : public TPaymentSheet {
    Q_OBJECT
public:
    explicit TF_SK_SKD(QWidget* parent = nullptr);

    // The customer of that C_ID with its totals and open documents; amount and discount 0.
    Q_INVOKABLE void SelectCustomer(const QString& customerId) { SelectParty(customerId); }

protected:
    QString PickParty() override;
    Contact ReadParty(const QString& partyId) override;
};
