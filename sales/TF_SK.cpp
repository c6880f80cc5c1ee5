/*
 * Feeds the shared accounts window the customer side and opens the receipt dialog through the
 * window registry, reporting success once it is accepted.
 */
#include "sales/TF_SK.h"

#include "appkit/WindowRegistry.h"
#include "sales/TF_SK_Procedure.h"

#include <QDialog>
#include <QMetaObject>

TF_SK::TF_SK(QWidget* parent) : TAccountsWindow(QStringLiteral("F_SK"), accounts::Side::Customer, parent)
{
}

bool TF_SK::OpenPayment(const QString& customerId)
{
    const Nav::RegisteredWindow* registered = Nav::WindowRegistry::Instance().Find(QStringLiteral("TF_SK_SKD"));
    if (!registered || !registered->factory) return false;
    // The unique_ptr deletes the dialog on each return although it has a parent; a factory that
    // yields null or no QDialog ends in false.
    std::unique_ptr<QWidget> made(registered->factory(this));
    auto* dialog = qobject_cast<QDialog*>(made.get());
    if (!dialog) return false;
    if (dialog->objectName().isEmpty()) dialog->setObjectName(Nav::DefaultFormName(QStringLiteral("TF_SK_SKD")));
    if (!customerId.isEmpty())
        QMetaObject::invokeMethod(dialog, "SelectCustomer", Qt::DirectConnection, Q_ARG(QString, customerId));
    return dialog->exec() == QDialog::Accepted;
}

std::unique_ptr<TAccountsProcedure> TF_SK::MakeProcedure()
{
    return std::make_unique<TF_SK_Procedure>(this);
}
