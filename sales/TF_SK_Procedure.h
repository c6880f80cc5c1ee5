#pragma once
// "收款过程": the receipts and discounts allocated to one sale, sales return or repair order.

#include "appkit/AccountsWindow.h"

class TF_SK_Procedure : public TAccountsProcedure {
    Q_OBJECT
public:
    explicit TF_SK_Procedure(QWidget* parent = nullptr)
        : TAccountsProcedure(QStringLiteral("F_SK_Procedure"), accounts::Side::Customer, parent)
    {
    }
};
