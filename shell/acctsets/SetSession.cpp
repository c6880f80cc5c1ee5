/*
 * Copies the globals that belong to the open set out and back, and fills them again from the main
 * connection. Take has to run before anything is moved or reloaded; ReloadSetState follows once
 * the main connection is on the new set, and Restore undoes a reload that did not return ok. The
 * field lists of Take and Restore must stay in step with what the reload changes: a global missing
 * there would keep the new set's value after the return to the old one.
 */
#include "shell/acctsets/SetSession.h"

#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "shell/login/LoginSession.h"
#include "shell/settings/CompanyStore.h"
#include "shell/settings/SysSetupStore.h"

SetStateSnapshot SetStateSnapshot::Take()
{
    // Qt's strings, lists and images share their data until one side is written, so these copies
    // are cheap and later changes to the globals do not reach them.
    SetStateSnapshot s;
    s.dbName = CurrentDBName;
    s.setName = CurrentAccountSetName;
    s.rights = UserRights;
    s.userCode = CurrentUserCode;
    s.wares = UserWareList;
    s.sysCarID = SysCarID;
    s.allowNegativeStock = AllowNegativeStock;
    s.warnStockShortage = WarnStockShortage;
    s.warnBelowMinimumPrice = WarnBelowMinimumPrice;
    s.forbidSaleBelowCost = ForbidSaleBelowCost;
    s.showSmsDialog = ShowSmsDialog;
    s.autoMemberCode = AutoMemberCode;
    s.purchasePriceAlert = PurchasePriceAlert;
    s.amountDecimals = AmountDecimals;
    s.autoGoodsCode = AutoGoodsCode;
    s.labelCodeMode = LabelCodeMode;
    s.companyName = CompanyName;
    s.companyAddress = CompanyAddress;
    s.companyPostCode = CompanyPostCode;
    s.companyTel = CompanyTel;
    s.companyFax = CompanyFax;
    s.companyWeb = CompanyWeb;
    s.companyLogo = CompanyLogo;
    s.companyLogoStream = CompanyLogoStream;
    s.smsUser = SmsUser;
    s.smsPassword = SmsPassword;
    s.smsServerList = SmsServerList;
    s.smsNetIndex = SmsNetIndex;
    s.smsBirthdayOn = SmsBirthdayOn;
    s.smsTopUpOn = SmsTopUpOn;
    s.smsMemberSpendOn = SmsMemberSpendOn;
    s.smsRedeemOn = SmsRedeemOn;
    s.smsCustomerSpendOn = SmsCustomerSpendOn;
    s.smsBirthdayText = SmsBirthdayText;
    s.smsTopUpText = SmsTopUpText;
    s.smsMemberSpendText = SmsMemberSpendText;
    s.smsRedeemText = SmsRedeemText;
    s.smsCustomerSpendText = SmsCustomerSpendText;
    return s;
}

// Puts back memory only and runs no query; bringing the main connection back to the old set is up
// to the caller.
void SetStateSnapshot::Restore() const
{
    CurrentDBName = dbName;
    CurrentAccountSetName = setName;
    UserRights = rights;
    CurrentUserCode = userCode;
    UserWareList = wares;
    SysCarID = sysCarID;
    AllowNegativeStock = allowNegativeStock;
    WarnStockShortage = warnStockShortage;
    WarnBelowMinimumPrice = warnBelowMinimumPrice;
    ForbidSaleBelowCost = forbidSaleBelowCost;
    ShowSmsDialog = showSmsDialog;
    AutoMemberCode = autoMemberCode;
    PurchasePriceAlert = purchasePriceAlert;
    AmountDecimals = amountDecimals;
    AutoGoodsCode = autoGoodsCode;
    LabelCodeMode = labelCodeMode;
    CompanyName = companyName;
    CompanyAddress = companyAddress;
    CompanyPostCode = companyPostCode;
    CompanyTel = companyTel;
    CompanyFax = companyFax;
    CompanyWeb = companyWeb;
    CompanyLogo = companyLogo;
    CompanyLogoStream = companyLogoStream;
    SmsUser = smsUser;
    SmsPassword = smsPassword;
    SmsServerList = smsServerList;
    SmsNetIndex = smsNetIndex;
    SmsBirthdayOn = smsBirthdayOn;
    SmsTopUpOn = smsTopUpOn;
    SmsMemberSpendOn = smsMemberSpendOn;
    SmsRedeemOn = smsRedeemOn;
    SmsCustomerSpendOn = smsCustomerSpendOn;
    SmsBirthdayText = smsBirthdayText;
    SmsTopUpText = smsTopUpText;
    SmsMemberSpendText = smsMemberSpendText;
    SmsRedeemText = smsRedeemText;
    SmsCustomerSpendText = smsCustomerSpendText;
}

// A count yields a row even when nobody matches, so n is read without a test for an empty result.
// An operator with u_ht 1 gives n = 1 and true; with u_ht 0 or null the row is not counted, which
// gives false.
bool IsBackOfficeOperator(QSqlDatabase db, const QString& userName)
{
    TMyADOQuery q(db);
    q.SQL.Add(QStringLiteral("select count(*) as n from Users where U_Name=:v0 and u_ht<>0"));
    q.Param(QStringLiteral("v0"), userName);
    q.Open();
    return q.FieldByName("n").AsInteger() > 0;
}

// ok stays false until the last step, so every early return and every caught database error counts
// as failure. Rights and warehouses come first, then parameters and company, and the SMS globals
// last.
SetReload ReloadSetState(const QString& userName)
{
    SetReload r;
    try {
        // With an empty name the rights, code and warehouses are left as they are; settings and
        // company are still read.
        if (!userName.isEmpty()) {
            if (!LoadOperatorRights(userName)) {
                r.error = QStringLiteral("所选账套中没有当前操作员，不能更换账套！");
                return r;
            }
            if (DM) DM->LoadUserWare();
        }
        // The SMS settings as the login reads them (the account and switches are the set's).
        const SmsSettings sms = LoginSession::ReadSmsSettings(QString());
        QString error;
        // The false hands the connection over as it stands, without Qt opening it by itself.
        const QSqlDatabase main = QSqlDatabase::database(kMainConnection, false);
        // The company is not read once the parameters have failed, so the error belongs to the
        // first step that went wrong.
        if (!LoadSysSetup(main, &error) || !LoadCompany(main, &error)) {
            r.error = error;
            return r;
        }
        // Assigned only after the loads that can fail; until here the values read wait in the
        // local sms.
        SmsUser = sms.user;
        SmsPassword = sms.password;
        SmsNetIndex = sms.netIndex;
        SmsBirthdayOn = sms.birthdayOn;
        SmsBirthdayText = sms.birthdayText;
        SmsMemberSpendOn = sms.memberSpendOn;
        SmsMemberSpendText = sms.memberSpendText;
        SmsTopUpOn = sms.topUpOn;
        SmsTopUpText = sms.topUpText;
        SmsRedeemOn = sms.redeemOn;
        SmsRedeemText = sms.redeemText;
        SmsCustomerSpendOn = sms.customerSpendOn;
        SmsCustomerSpendText = sms.customerSpendText;
        SmsServerList = sms.serverList;
        // All four conditions must hold. With autoLogin on but an empty SMS account, for example,
        // no gateway login starts, although the reload itself still succeeds.
        r.startSms = !userName.isEmpty() && !SmsUser.isEmpty() && sms.autoLogin && !sms.passwordUnreadable;
        if (r.startSms) r.sms = {SmsServerList, SmsUser, SmsPassword};
        r.ok = true;
    } catch (const EDatabaseError& e) {
        // Only EDatabaseError becomes an error text; other exceptions go through to the caller.
        r.error = e.Message();
    }
    return r;
}
