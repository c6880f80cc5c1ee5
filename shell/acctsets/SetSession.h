#pragma once
// What the program keeps in memory about the open account set and the operator's place in it:
// the operator's rights strings and code, the warehouses, the parameter copies, the company row
// and the SMS settings. The switch of account sets reads all of it again from the new set, with
// the functions the login and the main window's start use; when that fails, the snapshot puts
// the old set's state back.

#include "shell/login/SmsLoginWorker.h"

#include <QByteArray>
#include <QImage>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>

#include "core/db/Currency.h"

// A copy of the program-wide state that belongs to the open set.
struct SetStateSnapshot {
    QString dbName, setName;
    std::array<QString, 9> rights;
    QString userCode;
    QStringList wares;
    QString sysCarID;
    bool allowNegativeStock = false, warnStockShortage = false, warnBelowMinimumPrice = false,
         forbidSaleBelowCost = false, showSmsDialog = false, autoMemberCode = false;
    Currency purchasePriceAlert;
    int amountDecimals = 2, autoGoodsCode = 0, labelCodeMode = 0;
    QString companyName, companyAddress, companyPostCode, companyTel, companyFax, companyWeb;
    QImage companyLogo;
    QByteArray companyLogoStream;
    QString smsUser, smsPassword, smsServerList;
    int smsNetIndex = 0;
    bool smsBirthdayOn = false, smsTopUpOn = false, smsMemberSpendOn = false, smsRedeemOn = false,
         smsCustomerSpendOn = false;
    QString smsBirthdayText, smsTopUpText, smsMemberSpendText, smsRedeemText, smsCustomerSpendText;

    static SetStateSnapshot Take();
    void Restore() const;
};

// True when the set on db has userName as a back-office operator (the login offers only those).
// Throws EDatabaseError.
bool IsBackOfficeOperator(QSqlDatabase db, const QString& userName);

struct SetReload {
    bool ok = false;
    QString error;         // why not, in the program's words
    bool startSms = false; // the SMS gateway login is to run, as after a login
    SmsLoginInput sms;     // its copies of the settings
};

// Reads, on the main connection (now on the new set), what belongs to the set for the operator
// userName (none: nobody logged in): rights and code, warehouses, SMS settings, parameters and
// company. On failure some of it may be read already: the caller restores its snapshot.
SetReload ReloadSetState(const QString& userName);
