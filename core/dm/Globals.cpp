/*
 * Defines the program-wide variables and resets part of them. They are plain globals that other
 * code reads and writes directly. LoadReport, for one, takes the company fields as they stand at
 * its call.
 */
#include "core/dm/Globals.h"

QString CurrentDBName;
QString CurrentAccountSetName;

QString CurrentUserName;
QString CurrentUserCode;
QString LoginTime;
std::array<QString, 9> UserRights;
QStringList UserWareList;

QString CurrentChainID;
QString CurrentChainName;

QString SysCarID;
bool AllowNegativeStock = false;
bool WarnStockShortage = false;
bool WarnBelowMinimumPrice = false;
bool ForbidSaleBelowCost = false;
bool ShowSmsDialog = false;
bool AutoMemberCode = false;
Currency PurchasePriceAlert;
int AmountDecimals = 2;
int AutoGoodsCode = 0;
int LabelCodeMode = 0;

QString CompanyName;
QString CompanyAddress;
QString CompanyPostCode;
QString CompanyTel;
QString CompanyFax;
QString CompanyWeb;
QImage CompanyLogo;
QByteArray CompanyLogoStream;

QString SmsUser;
QString SmsPassword;
QString SmsServerList;
int SmsNetIndex = 0;
bool SmsBirthdayOn = false;
QString SmsBirthdayText;
bool SmsTopUpOn = false;
QString SmsTopUpText;
bool SmsMemberSpendOn = false;
QString SmsMemberSpendText;
bool SmsRedeemOn = false;
QString SmsRedeemText;
bool SmsCustomerSpendOn = false;
QString SmsCustomerSpendText;

std::array<QColor, 9> ChartColors;
// Entry 0 is not used for a label: report row 0 reads entry 1, and the last possible label is
// entry 1000.
std::array<TM_Record, 1001> LabelBuffer;

// Empties the rights strings but keeps their nine slots, so indexes 1 to 8 stay valid;
// CurrentDBName and the company fields keep their values.
void ResetSessionState()
{
    CurrentUserName.clear();
    CurrentUserCode.clear();
    LoginTime.clear();
    for (auto& r : UserRights) r.clear();
    UserWareList.clear();
    SmsUser.clear();
    SmsPassword.clear();
    SmsServerList.clear();
    SmsNetIndex = 0;
    SmsBirthdayOn = SmsTopUpOn = SmsMemberSpendOn = SmsRedeemOn = SmsCustomerSpendOn = false;
    SmsBirthdayText.clear();
    SmsTopUpText.clear();
    SmsMemberSpendText.clear();
    SmsRedeemText.clear();
    SmsCustomerSpendText.clear();
}
