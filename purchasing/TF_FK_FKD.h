#pragma once
// "付款单": the supplier payment sheet (appkit/dialogs/PaymentSheet.h), a modal dialog opened by the
// payables window (TF_FK) with the supplier of its current row, over the supplier's open purchase
// receipts. Settings in "SysSetup.ini", section F_FK_FKD.

#include "appkit/dialogs/PaymentSheet.h"

class TF_FK_FKD : public TPaymentSheet {
    Q_OBJECT
public:
    explicit TF_FK_FKD(QWidget* parent = nullptr);

    // The supplier of that Provide_ID with its totals and open receipts; payment and discount 0.
    Q_INVOKABLE void SelectSupplier(const QString& supplierId) { SelectParty(supplierId); }
    QString SupplierId() const { return PartyId(); }

protected:
    QString PickParty() override;
    Contact ReadParty(const QString& partyId) override;
};
