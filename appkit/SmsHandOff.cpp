/*
 * Looks the SMS screen up in the registry, builds it, hands it the phones and runs it modally when
 * it is a dialog.
 */
#include "appkit/SmsHandOff.h"

#include "appkit/WaitCursor.h"
#include "appkit/WindowRegistry.h"
#include "core/dm/TDM.h"

#include <QDialog>
#include <QMetaObject>
#include <memory>

bool OpenSmsWithNumbers(const QStringList& phones, QWidget* parent)
{
    const Nav::RegisteredWindow* window = Nav::WindowRegistry::Instance().Find(QStringLiteral("TF_SMS"));
    if (!window || !window->factory) return false;
    std::unique_ptr<QWidget> screen;
    {
        WaitCursor wait;
        if (DM) {
            DM->ADOsms1->Close();
            DM->ADOsms2->Close();
            DM->ADOsms3->Close();
        }
        screen.reset(window->factory(parent));
        if (!screen) return false;
        // Called by name, so no include of the screen is needed; its TakeNumbers must be invokable
        // with one QStringList.
        QMetaObject::invokeMethod(screen.get(), "TakeNumbers", Qt::DirectConnection, Q_ARG(QStringList, phones));
    }
    if (auto* dialog = qobject_cast<QDialog*>(screen.get())) dialog->exec();
    return true;
}
