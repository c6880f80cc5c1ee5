#pragma once
// "付款账务": what the shop owes its suppliers and how it paid them (appkit/AccountsWindow.h), the
// place supplier payments are entered from (付款 F2, right 7 of U_Purchase, opens TF_FK_FKD for the
// supplier of the current row). Opened as "付款分析" behind right 6 by the navigation.

#include "appkit/AccountsWindow.h"

class TF_FK : public TAccountsWindow {
    Q_OBJECT
public:
    explicit TF_FK(QWidget* parent = nullptr);

protected:
    bool OpenPayment(const QString& supplierId) override;
    std::unique_ptr<TAccountsProcedure> MakeProcedure() override;
};
