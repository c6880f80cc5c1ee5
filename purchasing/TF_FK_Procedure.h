#pragma once
// "付款过程": the payments and discounts allocated to one purchase receipt or return.

#include "appkit/AccountsWindow.h"

class TF_FK_Procedure : public TAccountsProcedure {
    Q_OBJECT
public:
    explicit TF_FK_Procedure(QWidget* parent = nullptr)
        : TAccountsProcedure(QStringLiteral("F_FK_Procedure"), accounts::Side::Supplier, parent)
    {
    }
};
