#include "shell/acctsets/AccountSetSwitch.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/debuglog/DebugLog.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/server/TF_Account.h"
#include "core/upgrade/SchemaUpgrade.h"
#include "platform/AppHome.h"
#include "platform/MsgBox.h"
#include "shell/acctsets/AccountSetStore.h"
#include "shell/acctsets/LoginLockMove.h"
#include "shell/acctsets/SetSession.h"
#include "shell/settings/SettingsHooks.h"

#include <QApplication>
#include <QCursor>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <cstdlib>

namespace AccountSetHooks {
std::function<void()> CurrentSetChanged;
std::function<void(int)> EndProgram = [](int code) { std::exit(code); };
} // namespace AccountSetHooks

namespace {

const QString OpenError = QStringLiteral("打开系统错误：");
const QString ConnectError = QStringLiteral("连接数据库失败：");
const QString NoOperator = QStringLiteral("所选账套中没有当前操作员，不能更换账套！");
const QString LoggedInThere = QStringLiteral("该操作员已经登录所选账套，不能更换账套！");

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// What the new set holds, read on a connection of its own before anything changes.
struct Prepared {
    SetSession session;
    SwitchOutcome problem;
    bool ok = false;
};

Prepared readNewSet(const ServerParams& server, const QString& dbName, const QString& userName)
{
    Prepared p;
    const QString conn = QStringLiteral("yy_switch_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QString error;
        if (!ServerConnection::Open(conn, server, dbName, &error)) {
            p.problem = {SwitchStatus::Failed, ConnectError + error};
        } else {
            QSqlDatabase db = QSqlDatabase::database(conn, false);
            // The login brings a set up to date before anyone works in it; so does the switch.
            const QString gridIni =
                AppHome::Path().isEmpty() ? QString() : AppHome::FilePath(QStringLiteral("Grid.ini"));
            const LoginUpgradeResult up = RunLoginUpgrade(db, gridIni);
            if (!up.ok) {
                p.problem = {SwitchStatus::Failed, OpenError + up.error};
            } else {
                try {
                    auto session = ReadSetSession(db, userName);
                    if (!session) {
                        p.problem = {SwitchStatus::Refused, NoOperator};
                    } else {
                        p.session = *session;
                        p.ok = true;
                    }
                } catch (const EDatabaseError& e) {
                    p.problem = {SwitchStatus::Failed, OpenError + e.Message()};
                }
            }
            db.close();
        }
    }
    ServerConnection::Remove(conn);
    return p;
}

} // namespace

AccountSetSwitcher::AccountSetSwitcher(TDM& dm) : m_dm(dm) {}

bool AccountSetSwitcher::reopenOld(const QString& oldDB, QString* error)
{
    if (!m_dm.ConnectDatabase(m_dm.ADOConnection1, oldDB, error)) return false;
    if (CurrentUserName.isEmpty()) return true;
    const int r = TakeLoginMark(m_dm.ADOConnection1, CurrentUserName, error);
    if (r == 1 && error) *error = LoggedInThere;
    return r == 0;
}

SwitchOutcome AccountSetSwitcher::SwitchTo(const QString& dbNameIn, const QString& accountSetName)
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
    } catch (const EDatabaseError& e) {
        return {SwitchStatus::Failed, OpenError + e.Message()};
    }

    const QString user = CurrentUserName;
    Prepared prepared = readNewSet(m_dm.Server, dbName, user);
    if (!prepared.ok) return prepared.problem;

    // The operator's mark in the new set first: refused there, nothing changes here.
    LoginLockMove move(m_dm.Server, dbName, LoginMarkName(user));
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

    const QString oldDB = CurrentDBName;
    QString error;
    // Let go of the old set's mark before its session ends, so that it is free at once.
    if (!user.isEmpty()) ReleaseLoginMark(m_dm.ADOConnection1, user);
    if (!m_dm.ConnectDatabase(m_dm.ADOConnection1, dbName, &error)) {
        move.Release();
        QString back;
        if (!reopenOld(oldDB, &back)) return {SwitchStatus::Fatal, ConnectError + error};
        return {SwitchStatus::Failed, ConnectError + error};
    }
    if (!user.isEmpty() && !move.HandOver(m_dm.ADOConnection1, &error)) {
        // The mark went free without reaching the main connection: take it directly.
        QString takeError;
        const int r = TakeLoginMark(m_dm.ADOConnection1, user, &takeError);
        if (r != 0) {
            QString back;
            const QString why = r == 1 ? LoggedInThere : ConnectError + takeError;
            if (!reopenOld(oldDB, &back)) return {SwitchStatus::Fatal, ConnectError + back};
            return {SwitchStatus::Failed, why};
        }
    }

    CurrentDBName = dbName;
    CurrentAccountSetName = accountSetName;
    ApplySetSession(prepared.session);
    if (RmoHelper && RmoHelper->Connection.connectionName() == m_dm.ADOConnection1.connectionName())
        RmoHelper->Connection = m_dm.ADOConnection1;
    DebugLog(QStringLiteral("更换账套：%1（%2）").arg(CurrentAccountSetName, CurrentDBName));

    // The main window's trees and the operator's warehouses of the new set.
    try {
        if (SettingsHooks::ReloadCategoryTrees) SettingsHooks::ReloadCategoryTrees();
        if (SettingsHooks::ReloadUserWare) SettingsHooks::ReloadUserWare();
    } catch (const EDatabaseError& e) {
        DebugLog(QStringLiteral("更换账套后读取分类或仓库失败：%1").arg(e.Message()));
    }
    if (AccountSetHooks::CurrentSetChanged) AccountSetHooks::CurrentSetChanged();
    return {SwitchStatus::Switched, {}};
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
        MsgBox::Info(OpenError + e.Message(), QStringLiteral("系统信息"), parent);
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

    SwitchOutcome outcome;
    {
        WaitCursor wait;
        outcome = AccountSetSwitcher(*DM).SwitchTo(dbName, setName);
    }
    if (!outcome.Message.isEmpty()) MsgBox::Info(outcome.Message, QStringLiteral("系统信息"), parent);
    if (outcome.Status == SwitchStatus::Fatal && AccountSetHooks::EndProgram) AccountSetHooks::EndProgram(0);
    return outcome.Status == SwitchStatus::Switched;
}
