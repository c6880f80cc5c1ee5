#pragma once
// What the program keeps in memory about the open account set and the operator's place in it:
// the operator's rights strings and code, the parameter row, the company row and the SMS
// settings. The switch of account sets reads all of it from the new set before it changes
// anything, and puts it in force only once the new set is open.

#include "shell/settings/CompanyStore.h"
#include "shell/settings/SysSetupStore.h"

#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>

// The operator's rights strings (UserRights 1 to 7) and two-character code.
struct OperatorRights {
    std::array<QString, 9> Rights; // entries 1..7 used
    QString Code;
};

// The SMS_SYS row.
struct SmsSettings {
    QString User;
    QString Password;
    int NetIndex = 0;
    bool BirthdayOn = false;
    QString BirthdayText;
    bool MemberSpendOn = false;
    QString MemberSpendText;
    bool TopUpOn = false;
    QString TopUpText;
    bool RedeemOn = false;
    QString RedeemText;
    bool CustomerSpendOn = false;
    QString CustomerSpendText;
};

struct SetSession {
    bool HasOperator = false; // false: read without an operator (nobody logged in)
    OperatorRights Operator;
    SysSetupRow Setup;
    CompanyInfo Company;
    SmsSettings Sms;
};

// The rights and code of a back-office operator of the set on db, as the login loads them
// ("admin": every right, code "01"); none when the set has no such operator or the operator
// has no back-office access there. Throws EDatabaseError.
std::optional<OperatorRights> ReadOperatorRights(QSqlDatabase db, const QString& userName);

// The SMS settings of the set on db (defaults when the row is missing). Throws EDatabaseError.
SmsSettings ReadSmsSettings(QSqlDatabase db);

// Everything of the set on db for the operator. None when the operator is no back-office
// operator of the set. Throws EDatabaseError.
std::optional<SetSession> ReadSetSession(QSqlDatabase db, const QString& userName);

// Puts the session in force: UserRights 1..7 and CurrentUserCode (when read for an operator),
// the parameter copies, the company copies and the SMS settings.
void ApplySetSession(const SetSession& session);
