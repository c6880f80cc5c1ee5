#pragma once
// Program-wide state beside the data module. Strings are empty and flags false until set.

#include "core/db/Currency.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>

// The open account set: its database name (DBSet.S_Name) and its name shown to the operator
// (DBSet.DB_Name).
extern QString CurrentDBName;
extern QString CurrentAccountSetName;

// The logged-in operator.
extern QString CurrentUserName;   // Users.U_Name, or "admin"
extern QString CurrentUserCode;   // two-character code used in document numbers
extern QString LoginTime;         // "yyyy-mm-dd hh:mm:ss"
// Rights strings: 1 U_Setup, 2 U_Purchase, 3 U_Sale, 4 U_Kc, 5 U_Money, 6 U_Other, 7 U_Member,
// 8 U_POS; one character per right, "0" denies.
extern std::array<QString, 9> UserRights;
extern QStringList UserWareList;  // warehouses the operator may use

// Branch of the operator (never assigned: every branch id written is empty).
extern QString CurrentChainID;
extern QString CurrentChainName;

// Copies of the Sys_Setup switches.
extern QString SysCarID;
extern bool AllowNegativeStock;
extern bool WarnStockShortage;
extern bool WarnBelowMinimumPrice;
extern bool ForbidSaleBelowCost;
extern bool ShowSmsDialog;
extern bool AutoMemberCode;
extern Currency PurchasePriceAlert;
extern int AmountDecimals;
extern int AutoGoodsCode;
extern int LabelCodeMode;

// The Company row, for printouts.
extern QString CompanyName;
extern QString CompanyAddress;
extern QString CompanyPostCode;
extern QString CompanyTel;
extern QString CompanyFax;
extern QString CompanyWeb;
extern QImage CompanyLogo;           // null when there is none
extern QByteArray CompanyLogoStream; // the JPEG data

// The SMS gateway account and the automatic-SMS switches with their templates.
extern QString SmsUser;
extern QString SmsPassword;
extern QString SmsServerList;
extern int SmsNetIndex;
extern bool SmsBirthdayOn;
extern QString SmsBirthdayText;
extern bool SmsTopUpOn;
extern QString SmsTopUpText;
extern bool SmsMemberSpendOn;
extern QString SmsMemberSpendText;
extern bool SmsRedeemOn;
extern QString SmsRedeemText;
extern bool SmsCustomerSpendOn;
extern QString SmsCustomerSpendText;

// Chart series colours.
extern std::array<QColor, 9> ChartColors;

// One barcode label.
struct TM_Record {
    QString P_ID, P_Name, P_Tm, P_RetailPrice, P_Member_Price, P_Unit, P_Type, P_Brand, P_Address, NoteName,
        TY_Name;
};
// Labels to print, entries 1 to n used.
extern std::array<TM_Record, 1001> LabelBuffer;

// Clears everything that belongs to a logged-in operator and an open account set's settings.
void ResetSessionState();
