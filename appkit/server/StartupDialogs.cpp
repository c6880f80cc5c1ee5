/*
 * Runs the three start-up dialogs for the data module and turns their outcome into a plain result:
 * a wait status, server parameters or an account set, with nullopt for a cancel. With Unattended
 * set, the two questions report an error without opening a dialog, while the wait still opens its
 * own and closes it on failure or time-out.
 */
#include "appkit/server/StartupDialogs.h"

#include "appkit/server/TF_Account.h"
#include "appkit/server/TF_DataServer.h"
#include "appkit/server/TF_SelectSQL.h"
#include "core/server/PrivateServer.h"
#include "platform/MsgBox.h"

#include <QPointer>
#include <QTimer>

StartupPrompts::WaitResult StartupDialogs::WaitForServer(const ServerWait& wait)
{
    TF_DataServer dlg;
    dlg.Params = wait.params;
    dlg.ServerExePath = wait.serverExePath;
    dlg.ServerRunning = wait.serverRunning;
    dlg.StartServer = wait.startServer;
    dlg.ServerAnswers = wait.serverAnswers;
    dlg.StartError = wait.startError;
    // A finished start step is tried at once; a failed one at the next tick (it may be one that
    // fails at once each time), or, unattended, it ends the wait with its reason.
    QPointer<TF_DataServer> guard(&dlg);
    const bool unattended = Unattended;
    // The visibility check keeps a late call from reporting after the wait has ended. The guard is
    // tested again after the message because the dialog may be gone by then. Rejecting makes the
    // result Cancelled.
    auto giveUp = [guard, wait](const QString& why) {
        if (!guard || !guard->isVisible()) return;
        const QString reason = wait.startError ? wait.startError() : QString();
        MsgBox::Error(reason.isEmpty() ? why : reason, QStringLiteral("正在启动数据服务...."));
        if (guard) guard->reject();
    };
    if (wait.server)
        QObject::connect(wait.server, &PrivateServer::StepFinished, &dlg, [guard, unattended, giveUp](bool ok) {
            if (ok && guard) guard->TryNow();
            else if (unattended) giveUp(QStringLiteral("数据库服务不能启动"));
        });
    // 600000 ms is ten minutes. With dlg as the context object, the timer cannot fire once the
    // dialog is destroyed.
    if (unattended)
        QTimer::singleShot(600000, &dlg, [giveUp] { giveUp(QStringLiteral("数据库服务没有在规定时间内启动")); });
    const int result = dlg.exec();
    // Tested first because LoginRefused (2) is neither Accepted (1) nor Rejected (0) and would
    // otherwise count as Cancelled.
    if (result == TF_DataServer::LoginRefused) return WaitResult::LoginRefused;
    return result == QDialog::Accepted ? WaitResult::Connected : WaitResult::Cancelled;
}

std::optional<ServerParams> StartupDialogs::SelectServer(const ServerChoice& choice)
{
    if (Unattended) {
        MsgBox::Error(QStringLiteral("不能登录数据库服务（%1），需要在“选择服务器”中输入数据库密码").arg(choice.role),
                      QStringLiteral("选择服务器"));
        return std::nullopt;
    }
    TF_SelectSQL dlg;
    dlg.SettingsFile = choice.settingsFile;
    dlg.Setup(choice.local, choice.port, choice.role);
    dlg.Connect = choice.connect;
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.Result;
}

std::optional<StartupPrompts::AccountSetChoice> StartupDialogs::ChooseAccountSet(const QList<AccountSetRow>& rows)
{
    if (Unattended) {
        MsgBox::Error(QStringLiteral("没有设为默认打开的账套，需要选择要打开的账套"), QStringLiteral("选择账套"));
        return std::nullopt;
    }
    TF_Account dlg;
    for (const AccountSetRow& r : rows)
        dlg.AddRow(r.name, r.dbName, r.remark);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return AccountSetChoice{dlg.SelectedAccountSetName(), dlg.SelectedDBName()};
}
