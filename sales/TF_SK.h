#pragma once
// "收款账务": what customers owe the shop and what they paid (appkit/AccountsWindow.h), the place
// customer receipts are entered from (收款 F2, right 7 of the sales rights). Opened as "收款分析"
// behind right 6 by the navigation, docked or modal.
//
// The sale windows' "客户账务信息" make it through the registry and call its slot
// ShowPartyAccounts(customerName) before showing it modally (ListWindow::InDialog).
//
// The receipt dialog is the registered window "TF_SK_SKD"; it is given the customer of the current
// row through its slot SelectCustomer(QString) and counts as saved when it closes with OK.

#include "appkit/AccountsWindow.h"

class TF_SK : public TAccountsWindow {
    Q_OBJECT
public:
    explicit TF_SK(QWidget* parent = nullptr);

protected:
    bool OpenPayment(const QString& customerId) override;
    std::unique_ptr<TAccountsProcedure> MakeProcedure() override;
};
