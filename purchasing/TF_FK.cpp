/*
 * Ties the shared accounts window to the supplier side, its payment sheet and its procedure
 * object.
 */
#include "purchasing/TF_FK.h"

#include "core/db/TMyADOQuery.h"
#include "platform/MsgBox.h"
#include "purchasing/TF_FK_FKD.h"
#include "purchasing/TF_FK_Procedure.h"

TF_FK::TF_FK(QWidget* parent) : TAccountsWindow(QStringLiteral("F_FK"), accounts::Side::Supplier, parent)
{
}

bool TF_FK::OpenPayment(const QString& supplierId)
{
    TF_FK_FKD sheet(this);
    try {
        // An empty id opens the sheet with no supplier selected; a database error here returns
        // false before the sheet is shown.
        if (!supplierId.isEmpty()) sheet.SelectSupplier(supplierId);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return false;
    }
    return sheet.exec() == QDialog::Accepted;
}

std::unique_ptr<TAccountsProcedure> TF_FK::MakeProcedure()
{
    return std::make_unique<TF_FK_Procedure>(this);
}
