#include "shell/login/LoginSession.h"

#include "appkit/CategoryTreeView.h"
#include "core/auth/PasswordHash.h"
#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/CategoryTreeRows.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/upgrade/SchemaUpgrade.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/ProtectedSecret.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

namespace {

// The operator whose one-login mark this program's connection holds.
QString g_heldMark;

QSqlDatabase MainDb()
{
    return QSqlDatabase::database(kMainConnection, false);
}

QString GridIniPath(const LoginHost& host)
{
    return host.gridIniPath.isEmpty() ? AppHome::FilePath(QStringLiteral("Grid.ini")) : host.gridIniPath;
}

QString SysSetupIniPath(const QString& path)
{
    return path.isEmpty() ? AppHome::FilePath(QStringLiteral("Sys_Setup.ini")) : path;
}

// Everything a login changes in the program-wide state, to put back when it does not complete.
struct SessionSnapshot {
    QString userName, userCode, loginTime;
    std::array<QString, 9> rights;
    QStringList wares;

    static SessionSnapshot Take() { return {CurrentUserName, CurrentUserCode, LoginTime, UserRights, UserWareList}; }
    void Restore() const
    {
        CurrentUserName = userName;
        CurrentUserCode = userCode;
        LoginTime = loginTime;
        UserRights = rights;
        UserWareList = wares;
    }
};

// True when this connection holds the one-login mark of `name` (the same key p_LineData locks).
bool HoldsLoginMark(const QString& name)
{
    TMyADOQuery q;
    q.SQL.Add(
        QStringLiteral("select exists (select 1 from pg_locks l"
                       " where l.locktype = 'advisory' and l.pid = pg_backend_pid() and l.granted"
                       "   and l.database = (select d.oid from pg_database d where d.datname = current_database())"
                       "   and l.classid = ((s.k >> 32) & 4294967295)::oid and l.objid = (s.k & 4294967295)::oid"
                       "   and l.objsubid = 1) as held"
                       " from (select hashtextextended(:v0, 0) as k) s"));
    q.Param(QStringLiteral("v0"), QString(TDM::LoginMarkPrefix + name));
    q.Open();
    return q.FieldByName("held").AsBoolean();
}

// Takes the mark of `name` for this connection (GetUse works on CurrentUserName, which stays
// the previous operator's until the login completes).
bool TakeLoginMark(const QString& name)
{
    const QString previous = CurrentUserName;
    CurrentUserName = name;
    bool taken = false;
    try {
        taken = DM->GetUse();
    } catch (...) {
        CurrentUserName = previous;
        throw;
    }
    CurrentUserName = previous;
    return taken;
}


QString ErrorText(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const EDatabaseError*>(&e)) return db->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

namespace LoginSession {

void ApplySmsSettings(const SmsSettings& s)
{
    SmsUser = s.user;
    SmsPassword = s.password;
    SmsNetIndex = s.netIndex;
    SmsBirthdayOn = s.birthdayOn;
    SmsBirthdayText = s.birthdayText;
    SmsMemberSpendOn = s.memberSpendOn;
    SmsMemberSpendText = s.memberSpendText;
    SmsTopUpOn = s.topUpOn;
    SmsTopUpText = s.topUpText;
    SmsRedeemOn = s.redeemOn;
    SmsRedeemText = s.redeemText;
    SmsCustomerSpendOn = s.customerSpendOn;
    SmsCustomerSpendText = s.customerSpendText;
    SmsServerList = s.serverList;
}

QList<LoginOperator> LoadOperators()
{
    // Account sets from before branches: the branch columns, the administrator in the head office.
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select count(*) as n from information_schema.columns"
                             " where table_schema = current_schema() and table_name = 'users'"
                             " and column_name = 'chain_id'"));
    q.Open();
    if (q.FieldByName("n").AsInteger() == 0) {
        const QStringList statements{
            QStringLiteral("alter table Users add column if not exists Chain_ID varchar(50)"),
            QStringLiteral("alter table Users add column if not exists Chain_Name varchar(250)"),
            QStringLiteral("update Users set Chain_ID='01',Chain_Name='总店' where u_name ='admin'"),
        };
        for (const QString& sql : statements) {
            QSqlQuery s(MainDb());
            s.exec(sql); // each on its own; a failure leaves the list as it is
        }
    }

    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("select U_Name, coalesce(U_Pass, '') = '' as no_pass from Users"
                             " where u_ht<>0 order by id, U_Name"));
    q.Open();
    QList<LoginOperator> list;
    for (q.First(); !q.Eof(); q.Next())
        list.append({q.FieldByName("U_Name").AsString(), q.FieldByName("no_pass").AsBoolean()});
    return list;
}

QString SmsServerListFromIni(const QString& sysSetupIniPath)
{
    const IniFile ini(SysSetupIniPath(sysSetupIniPath));
    QString list = ini.ReadString(QStringLiteral("SMS"), QStringLiteral("Net")).trimmed();
    if (list.isEmpty()) list = ini.ReadString(QStringLiteral("SMS"), QStringLiteral("List0")).trimmed();
    return list.isEmpty() ? kDefaultSmsServerList : list;
}

SmsSettings ReadSmsSettings(const QString& sysSetupIniPath)
{
    SmsSettings s;
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select * from SMS_SYS "));
    q.Open();
    if (!q.IsEmpty()) {
        s.user = q.FieldByName("SMS_Name").AsString();
        const QString stored = q.FieldByName("SMS_Pass").AsString();
        bool ok = true;
        const QString plain = ProtectedSecret::Unprotect(stored, &ok);
        if (ok) {
            s.password = plain;
        } else {
            s.passwordUnreadable = true; // never hand the protected form to the gateway
        }
        s.netIndex = q.FieldByName("net").AsInteger();
        s.birthdayOn = q.FieldByName("hysr").AsBoolean();
        s.birthdayText = q.FieldByName("hysr_nr").AsString();
        s.memberSpendOn = q.FieldByName("hyxf").AsBoolean();
        s.memberSpendText = q.FieldByName("hyxf_nr").AsString();
        s.topUpOn = q.FieldByName("hyjf").AsBoolean();
        s.topUpText = q.FieldByName("hyjf_nr").AsString();
        s.redeemOn = q.FieldByName("dhjf").AsBoolean();
        s.redeemText = q.FieldByName("dhjf_nr").AsString();
        s.customerSpendOn = q.FieldByName("khxf").AsBoolean();
        s.customerSpendText = q.FieldByName("khxf_nr").AsString();
        s.autoLogin = q.FieldByName("Auto_dl").AsBoolean();
    }
    s.serverList = SmsServerListFromIni(sysSetupIniPath);
    return s;
}

LoginOutcome Login(const QString& name, const QString& typedPassword, const LoginHost& host,
                   const std::function<void(int, int, int)>& progress)
{
    LoginOutcome out;
    if (!DM) {
        out.message = QStringLiteral("数据库没有连接");
        return out;
    }

    QString stored;
    bool markTaken = false; // taken by this login (not the mark it already held)
    const SessionSnapshot before = SessionSnapshot::Take();
    try {
        // 1. The password, compared exactly as typed.
        {
            TMyADOQuery q;
            q.SQL.Add(QStringLiteral("select coalesce(U_Pass, '') as U_Pass from Users where U_Name=:v0 and u_ht<>0"));
            q.Param(QStringLiteral("v0"), name);
            q.Open();
            const bool found = !q.IsEmpty();
            if (found) stored = q.FieldByName("U_Pass").AsString();
            const PasswordCheck check = found ? VerifyPassword(typedPassword, stored) : PasswordCheck{};
            if (!check.ok) {
                out.status = LoginOutcome::WrongPassword;
                out.message = kWrongPasswordText;
                return out;
            }
            if (!check.needsRehash) stored.clear(); // nothing to replace
        }

        // 2. The schema of the account set; a failed step stops the login unrecorded.
        const LoginUpgradeResult upgrade = RunLoginUpgrade(MainDb(), GridIniPath(host), progress);
        if (!upgrade.ok) {
            out.status = LoginOutcome::UpgradeFailed;
            out.message = upgrade.error;
            return out;
        }

        // 3. The one-login mark: the new operator's first, the previous one's only once the login
        //    has completed, so a refused shift change leaves the previous operator as they were.
        const bool sameMark = g_heldMark == name && HoldsLoginMark(name);
        if (!sameMark) {
            if (!TakeLoginMark(name)) {
                out.status = LoginOutcome::AlreadyLoggedIn;
                out.message = kAlreadyLoggedInText;
                return out;
            }
            markTaken = true;
        }

        // 4. The operator's state; reads first, then the writes in one transaction.
        CurrentUserName = name;
        if (!LoadOperatorRights(name)) throw EDatabaseError(kWrongPasswordText);
        DM->LoadUserWare();
        if (host.goodsTree) LoadTree(host.goodsTree, CategoryTree::LoadSql(CategoryTree::GoodsCategoryTable));
        if (host.customerTree) LoadTree(host.customerTree, CategoryTree::LoadSql(CategoryTree::CustomerTypeTable));
        SmsSettings sms = ReadSmsSettings(host.sysSetupIniPath);

        InTransaction([&] {
            if (!stored.isEmpty()) {
                // A clear-text password (or an older hash) is replaced by a new hash once it has
                // been accepted; a change made meanwhile by someone else is kept.
                TMyADOQuery u;
                u.SQL.Add(QStringLiteral("update Users set U_Pass=:v0 where U_Name=:v1 and U_Pass=:v2"));
                u.Param(QStringLiteral("v0"), HashPassword(typedPassword));
                u.Param(QStringLiteral("v1"), name);
                u.Param(QStringLiteral("v2"), stored);
                u.ExecSQL();
            }
            DM->WriteUseLog(kLoginLogText);
            TMyADOQuery c;
            c.SQL.Add(QStringLiteral("select p_LoginClear(:v0, :v1)"));
            c.Param(QStringLiteral("v0"), name);
            c.Param(QStringLiteral("v1"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
            c.Open();
        });

        // An SMS password kept in clear text by an older program is stored protected from now on.
        if (!sms.password.isEmpty() && !sms.passwordUnreadable) {
            TMyADOQuery p;
            p.SQL.Add(QStringLiteral("select SMS_Pass from SMS_SYS"));
            p.Open();
            for (p.First(); !p.Eof(); p.Next()) {
                const QString value = p.FieldByName("SMS_Pass").AsString();
                if (value.isEmpty() || ProtectedSecret::IsProtected(value)) continue;
                const QString protectedValue = ProtectedSecret::Protect(value);
                if (protectedValue.isEmpty()) continue; // no key: leave it for a later login
                TMyADOQuery w;
                w.SQL.Add(QStringLiteral("update SMS_SYS set SMS_Pass=:v0 where SMS_Pass=:v1"));
                w.Param(QStringLiteral("v0"), protectedValue);
                w.Param(QStringLiteral("v1"), value);
                try {
                    w.ExecSQL();
                } catch (const EDatabaseError&) {
                    // Stays as it was; the login does not depend on it.
                }
            }
        }

        // 5. Complete: the previous operator's mark goes, the settings take effect.
        if (!sameMark && !g_heldMark.isEmpty()) DM->ExitUse(g_heldMark);
        g_heldMark = name;
        ApplySmsSettings(sms);
        LoginTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));

        out.status = LoginOutcome::Ok;
        out.startSms = !SmsUser.isEmpty() && sms.autoLogin && !sms.passwordUnreadable;
        if (out.startSms) out.sms = {SmsServerList, SmsUser, SmsPassword};
        return out;
    } catch (const std::exception& e) {
        before.Restore();
        if (markTaken) DM->ExitUse(name);
        out.status = LoginOutcome::Error;
        out.message = ErrorText(e);
        return out;
    }
}

QString HeldLoginMark()
{
    return g_heldMark;
}

void ForgetLoginMark()
{
    g_heldMark.clear();
}

QString OperatorStatusText()
{
    return QStringLiteral("当前操作员：") + CurrentUserName;
}

} // namespace LoginSession

namespace PasswordChange {

PasswordChangeOutcome Change(const QString& userName, const QString& oldPassword, const QString& newPassword,
                             const QString& confirmation)
{
    PasswordChangeOutcome out;
    const QString newText = newPassword.trimmed();
    if (newText != confirmation.trimmed()) {
        out.status = PasswordChangeOutcome::Mismatch;
        out.message = kMismatchText;
        return out;
    }

    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select coalesce(U_Pass, '') as U_Pass from Users where U_Name=:v0"));
    q.Param(QStringLiteral("v0"), userName);
    q.Open();
    const QString stored = q.IsEmpty() ? QString() : q.FieldByName("U_Pass").AsString();
    if (q.IsEmpty() || !VerifyPassword(oldPassword.trimmed(), stored).ok) {
        out.status = PasswordChangeOutcome::WrongOldPassword;
        out.message = kWrongOldText;
        return out;
    }

    // Written only over the value just checked: a password changed meanwhile elsewhere is kept.
    TMyADOQuery u;
    u.SQL.Add(QStringLiteral("update Users set U_Pass=:v0 where U_Name=:v1 and coalesce(U_Pass, '')=:v2"));
    u.Param(QStringLiteral("v0"), HashPassword(newText));
    u.Param(QStringLiteral("v1"), userName);
    u.Param(QStringLiteral("v2"), stored);
    if (u.ExecSQL() == 0) {
        out.status = PasswordChangeOutcome::WrongOldPassword;
        out.message = kWrongOldText;
        return out;
    }
    out.status = PasswordChangeOutcome::Ok;
    out.message = kDoneText;
    return out;
}

} // namespace PasswordChange
