#include "shell/acctsets/AccountSetSwitch.h"

#include "appkit/WaitCursor.h"
#include "appkit/WorkWindow.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/debuglog/DebugLog.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/server/SetOwnership.h"
#include "appkit/server/TF_Account.h"
#include "core/upgrade/SchemaUpgrade.h"
#include "platform/AppHome.h"
#include "platform/MsgBox.h"
#include "shell/acctsets/AccountSetStore.h"
#include "shell/acctsets/LoginLockMove.h"
#include "shell/acctsets/SetSession.h"
#include "core/dm/DataChange.h"

#include <QUuid>
#include <cstdlib>

namespace AccountSetHooks {
std::function<void(int)> EndProgram = [](int code) { std::exit(code); };
std::function<void(const SmsLoginInput&)> StartSmsLogin;
} // namespace AccountSetHooks

namespace {

const QString OpenError = QStringLiteral("打开系统错误：");
const QString ConnectError = QStringLiteral("连接数据库失败：");
const QString NoOperator = QStringLiteral("所选账套中没有当前操作员，不能更换账套！");
const QString LoggedInThere = QStringLiteral("该操作员已经登录所选账套，不能更换账套！");

// The new set, on a connection of its own before anything changes: brought up to date as the
// login does it, and the operator one of its back-office operators. Unchanged Status: fine.
SwitchOutcome checkNewSet(const ServerParams& server, const QString& dbName, const QString& userName)
{
    SwitchOutcome problem;
    const QString conn = QStringLiteral("yy_switch_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QString error;
        if (!ServerConnection::Open(conn, server, dbName, &error)) {
            problem = {SwitchStatus::Failed, ConnectError + error};
        } else {
            QSqlDatabase db = QSqlDatabase::database(conn, false);
            const QString gridIni =
                AppHome::Path().isEmpty() ? QString() : AppHome::FilePath(QStringLiteral("Grid.ini"));
            const LoginUpgradeResult up = RunLoginUpgrade(db, gridIni);
            if (!up.ok) {
                problem = {SwitchStatus::Failed, OpenError + up.error};
            } else if (!userName.isEmpty()) {
                try {
                    if (!IsBackOfficeOperator(db, userName)) problem = {SwitchStatus::Refused, NoOperator};
                } catch (const EDatabaseError& e) {
                    problem = {SwitchStatus::Failed, OpenError + e.Message()};
                }
            }
            db.close();
        }
    }
    ServerConnection::Remove(conn);
    return problem;
}

// Takes the operator's mark on the main connection: 0 taken, 1 held elsewhere, -1 error.
int takeMainMark(TDM& dm, QString* error)
{
    try {
        return dm.GetUse() ? 0 : 1;
    } catch (const EDatabaseError& e) {
        if (error) *error = e.Message();
        return -1;
    }
}

} // namespace

AccountSetSwitcher::AccountSetSwitcher(TDM& dm) : m_dm(dm) {}

bool AccountSetSwitcher::reopenOld(const QString& oldDB, QString* error)
{
    if (!m_dm.ConnectDatabase(m_dm.ADOConnection1, oldDB, error)) return false;
    if (CurrentUserName.isEmpty()) return true;
    const int r = takeMainMark(m_dm, error);
    if (r == 1 && error) *error = QStringLiteral("请选择其它用户，该用户已经登录！");
    return r == 0;
}

SwitchOutcome AccountSetSwitcher::SwitchTo(const QString& dbName, const QString& accountSetName)
{
    // What the operator reads: the server's words in the program's.
    SwitchOutcome outcome = switchTo(dbName, accountSetName);
    if (!outcome.Message.isEmpty()) {
        DebugLog(QStringLiteral("更换账套：%1").arg(outcome.Message));
        outcome.Message = ServerConnection::ReadableError(outcome.Message);
    }
    return outcome;
}

SwitchOutcome AccountSetSwitcher::switchTo(const QString& dbNameIn, const QString& accountSetName)
{
    const QString dbName = dbNameIn.trimmed();
    if (!AccountSetStore::IsValidDBName(dbName))
        return {SwitchStatus::Refused, OpenError + QStringLiteral("数据库名称不正确！")};
    if (dbName == CurrentDBName && m_dm.ADOConnection1.isOpen()) return {SwitchStatus::Unchanged, {}};

    // Only a registered set is opened.
    try {
        TMyADOQuery q(m_dm.ADObasicDB);
        q.SQL.Add(QStringLiteral("select count(*) as n from DBSet where trim(S_Name)=:v0"));
        q.Param(QStringLiteral("v0"), dbName);
        q.Open();
        if (q.FieldByName("n").AsInteger() == 0)
            return {SwitchStatus::Refused, OpenError + QStringLiteral("所选账套不存在！")};
        // ... and only a database that the program made as a set.
        const QString refusal = SetOwnership::SetRefusal(m_dm.ADObasicDB, dbName, m_dm.RegistryDBName);
        if (!refusal.isEmpty()) {
            DebugLog(QStringLiteral("更换账套：%1").arg(refusal));
            return {SwitchStatus::Refused, OpenError + refusal};
        }
    } catch (const EDatabaseError& e) {
        return {SwitchStatus::Failed, OpenError + e.Message()};
    }

    const QString user = CurrentUserName;
    SwitchOutcome problem = checkNewSet(m_dm.SetLoginFor(dbName), dbName, user);
    if (problem.Status != SwitchStatus::Unchanged) return problem;

    // The operator's mark in the new set first: refused there, nothing changes here.
    LoginLockMove move(m_dm.SetLoginFor(dbName), dbName, LoginMarkName(user));
    if (!user.isEmpty()) {
        QString error;
        switch (move.Take(&error)) {
        case LoginLockMove::TakeResult::Taken:
            break;
        case LoginLockMove::TakeResult::Refused:
            return {SwitchStatus::Refused, LoggedInThere};
        case LoginLockMove::TakeResult::Failed:
            return {SwitchStatus::Failed, ConnectError + error};
        }
    }

    const SetStateSnapshot before = SetStateSnapshot::Take();
    const QString oldDB = CurrentDBName;
    // Back to the old set as it was; Fatal when even that fails.
    auto goBack = [&](SwitchStatus status, const QString& why) -> SwitchOutcome {
        before.Restore();
        QString back;
        if (!reopenOld(oldDB, &back)) return {SwitchStatus::Fatal, ConnectError + back};
        return {status, why};
    };

    QString error;
    // Let go of the old set's mark before its session ends, so that it is free at once.
    if (!user.isEmpty()) m_dm.ExitUse(user);
    if (!m_dm.ConnectDatabase(m_dm.ADOConnection1, dbName, &error)) {
        move.Release();
        return goBack(SwitchStatus::Failed, ConnectError + error);
    }
    if (!user.isEmpty() && !move.HandOver(m_dm.ADOConnection1, &error)) {
        // The mark went free without reaching the main connection: take it directly.
        QString takeError;
        const int r = takeMainMark(m_dm, &takeError);
        if (r != 0) return goBack(SwitchStatus::Failed, r == 1 ? LoggedInThere : ConnectError + takeError);
    }

    CurrentDBName = dbName;
    CurrentAccountSetName = accountSetName;
    const SetReload reload = ReloadSetState(user);
    if (!reload.ok) return goBack(SwitchStatus::Failed, OpenError + reload.error);
    if (RmoHelper && RmoHelper->Connection.connectionName() == m_dm.ADOConnection1.connectionName())
        RmoHelper->Connection = m_dm.ADOConnection1;
    DebugLog(QStringLiteral("更换账套：%1（%2）").arg(CurrentAccountSetName, CurrentDBName));

    // The main window's trees, its shortcuts and what it shows of the open set follow the notice.
    AnnounceDataChange(DataKind::AccountSet);
    SwitchOutcome done{SwitchStatus::Switched, {}};
    done.StartSms = reload.startSms;
    done.Sms = reload.sms;
    return done;
}

bool RunAccountSetSwitch(QWidget* parent)
{
    if (!DM) return false;
    QVector<AccountSetRow> rows;
    try {
        QString error;
        if ((!DM->ADObasicDB.isOpen() || DM->ADObasicDB.databaseName() != DM->RegistryDBName) &&
            !DM->ConnectDatabase(DM->ADObasicDB, DM->RegistryDBName, &error))
            throw EDatabaseError(error);
        rows = AccountSetStore::FromDM().List();
    } catch (const EDatabaseError& e) {
        DebugLog(OpenError + e.Message());
        MsgBox::Info(OpenError + ServerConnection::ReadableError(e.Message()), QStringLiteral("系统信息"), parent);
        return false;
    }

    QString dbName, setName;
    {
        TF_Account chooser(parent);
        chooser.Tag = 1;
        for (const AccountSetRow& r : rows)
            chooser.AddRow(r.DB_Name, r.S_Name, r.DB_Bz);
        // Esc or "退出(Esc)" while switching: the switch is off, the program goes on.
        if (chooser.exec() != QDialog::Accepted) return false;
        dbName = chooser.SelectedDBName();
        setName = chooser.SelectedAccountSetName();
    }

    // The open windows belong to the old set: one holding unsaved work keeps everything as it is.
    const bool other = dbName.trimmed() != CurrentDBName;
    if (other && !AskWorkWindowsToClose()) return false;
    SwitchOutcome outcome;
    {
        WaitCursor wait;
        outcome = AccountSetSwitcher(*DM).SwitchTo(dbName, setName);
    }
    if (outcome.Status == SwitchStatus::Switched) CloseWorkWindows();
    if (!outcome.Message.isEmpty()) MsgBox::Info(outcome.Message, QStringLiteral("系统信息"), parent);
    if (outcome.Status == SwitchStatus::Fatal && AccountSetHooks::EndProgram) AccountSetHooks::EndProgram(0);
    if (outcome.StartSms && AccountSetHooks::StartSmsLogin) AccountSetHooks::StartSmsLogin(outcome.Sms);
    return outcome.Status == SwitchStatus::Switched;
}
