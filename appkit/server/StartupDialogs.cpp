#include "appkit/server/StartupDialogs.h"

#include "appkit/server/TF_Account.h"
#include "appkit/server/TF_DataServer.h"
#include "appkit/server/TF_SelectSQL.h"
#include "core/server/PrivateServer.h"

StartupPrompts::WaitResult StartupDialogs::WaitForServer(const ServerWait& wait)
{
    TF_DataServer dlg;
    dlg.Params = wait.params;
    dlg.ServerExePath = wait.serverExePath;
    dlg.ServerRunning = wait.serverRunning;
    dlg.StartServer = wait.startServer;
    dlg.ServerAnswers = wait.serverAnswers;
    dlg.StartError = wait.startError;
    if (wait.server) QObject::connect(wait.server, &PrivateServer::StepFinished, &dlg, &TF_DataServer::TryNow);
    const int result = dlg.exec();
    if (result == TF_DataServer::LoginRefused) return WaitResult::LoginRefused;
    return result == QDialog::Accepted ? WaitResult::Connected : WaitResult::Cancelled;
}

std::optional<ServerParams> StartupDialogs::SelectServer(const ServerChoice& choice)
{
    TF_SelectSQL dlg;
    dlg.SettingsFile = choice.settingsFile;
    dlg.Setup(choice.local, choice.port, choice.role);
    dlg.Connect = choice.connect;
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.Result;
}

std::optional<StartupPrompts::AccountSetChoice> StartupDialogs::ChooseAccountSet(const QList<AccountSetRow>& rows)
{
    TF_Account dlg;
    for (const AccountSetRow& r : rows)
        dlg.AddRow(r.name, r.dbName, r.remark);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return AccountSetChoice{dlg.SelectedAccountSetName(), dlg.SelectedDBName()};
}
