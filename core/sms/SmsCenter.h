#pragma once
// The SMS screen's work without its window: the gateway account (login, balance, password), the
// automatic-SMS switches and templates of SMS_SYS, the content and number checks, the bulk send with
// its record row, the recipient lists and the record list. The screen (members/sms/TF_SMS) gathers
// input, calls these and shows their messages; every message box text comes from here.
//
// The gateway password lives in SMS_SYS.SMS_Pass in ProtectedSecret's form and in the program-wide
// SmsPassword in the clear (as the login keeps it); it is never shown, logged or put into a message.

#include "core/db/TMyADOQuery.h"
#include "core/sms/AutoSms.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace SmsCenter {

// ---- Where a message sends the operator: the control that gets the focus.
enum class Focus { None, Account, Password, OldPassword, NewPassword, Template, Numbers, Text };

// ---- Status pane of the main window ("短信用户登录成功;剩余条数:N条"). The main window installs the
// sink; without one the text goes nowhere.
using StatusSink = std::function<void(const QString&)>;
void SetStatusSink(StatusSink sink);
void ShowStatus(const QString& text);

// ---- Settings of the gateway.
// The server list of a network choice (0 "网通用户", 1 "电信用户"): "Sys_Setup.ini" [SMS] List0 or
// List1, the installation's settings; list 1 falls back to list 0 and list 0 to the built-in
// loopback default when unset.
QString ServerList(int netIndex, const QString& sysSetupIni = {});
inline const QString kDefaultServerList = QStringLiteral("127.0.0.1:8860");

// The SMS_SYS row as the screen shows it. The password is not part of it: the box starts empty.
struct Settings {
    QString account;
    int net = 0;
    bool autoLogin = false;
    bool birthdayOn = false, topUpOn = false, memberSpendOn = false, customerSpendOn = false;
    QString birthdayText, topUpText, memberSpendText, customerSpendText;
    bool passwordStored = false; // SMS_SYS holds a password (the login may leave the box empty)
};
Settings ReadSettings();

// ---- 1. Login ("登录").
struct LoginResult {
    bool ok = false;      // logged in; SMS_SYS, the program-wide copies and the ini were written
    int code = 0;         // SkInit's answer (when it was called)
    QString message;      // the box to show ("" for none)
    Focus focus = Focus::None;
};
// account and typedPassword as typed (trimmed here). An empty password box uses the password stored
// in SMS_SYS. Only an answer 0 saves anything.
LoginResult Login(const QString& account, const QString& typedPassword, int netIndex,
                  const QString& sysSetupIni = {});

// ---- 2. Balance ("显示余额").
struct BalanceResult {
    int code = 0;
    int messagesLeft = 0; // the gateway's balance div 10
    QString label;        // "N条" for the label next to "剩余条数：" (code 0 only)
    QString message;      // the box for an error ("" when code 0)
};
// Also shows "短信用户登录成功;剩余条数:N条" on the status sink when the answer is 0.
BalanceResult QueryBalance();

// ---- 3. Password change (TF_SMS_Pass "确认修改").
struct PasswordResult {
    bool close = false; // the dialog closes (after the gateway was asked, whatever it answered)
    bool changed = false;
    QString message;
    Focus focus = Focus::None;
};
PasswordResult ChangePassword(const QString& oldPassword, const QString& newPassword, const QString& confirm);

// ---- 4. Templates and 5. switches of the automatic SMS.
enum class Template { Birthday, TopUp, MemberSpend, CustomerSpend };
struct TemplateResult {
    bool saved = false;
    QString message;
    int selectFrom = -1; // the refused character's position in the text as typed (-1: none)
};
// Refuses an empty text and, but for the customer purchase template, the refused characters; saves
// the trimmed text into SMS_SYS and the program-wide template.
TemplateResult SaveTemplate(Template which, const QString& text);

enum class Switch { Birthday, TopUp, MemberSpend, CustomerSpend, AutoLogin };
// Writes the switch to SMS_SYS and its program-wide copy (the auto login has none).
void SetSwitch(Switch which, bool on);

// ---- 6. Content check (the screen's Get_Str).
struct ContentResult {
    bool ok = false;
    QString message;    // "检查完成，输入内容全部合法！" on success; the refusal otherwise
    QString refusedWord; // between the first "(" and the first ")" of the gateway's explanation
};
ContentResult CheckContent(const QString& text);

// ---- 7. Bulk send.
// Bytes of the trimmed text in GBK, as the phone counts them.
int GbkLength(const QString& text);
// More than 120 GBK bytes: the send asks first.
bool TooLong(const QString& text);
inline const QString kTooLongQuestion = QStringLiteral("短信内容过长，可能会导致内容接收不全，是否继续?");

struct BulkResult {
    int code = 0;
    QString resultText; // what the result box holds now (the previous text for an unknown code)
    QString refused;    // the numbers the gateway refused
    bool recorded = false;
};
// One SkMultiSend of the whole (trimmed) list, then one SMS_Record row "自定义发送" whose zt is the
// trimmed result text. The caller has made the checks before (empty fields, length, content).
BulkResult BulkSend(const QString& numbers, const QString& text, const QString& previousResult,
                    const QString& user, const QDateTime& now = QDateTime::currentDateTime());

// ---- 8. Number check ("检查手机号").
struct NumberCheck {
    bool ok = false;
    int badLine = -1; // index of the first line that does not pass
    QString message;
};
NumberCheck CheckNumbers(const QString& numbers);
// One line passes: empty, or 11 or 12 characters beginning with "1" or "0" (trimmed first).
bool NumberLinePasses(const QString& line);

// ---- 9. Recipient lists.
// The member types of the choice: "所有类型" then Member_Type.M_T_Name by id.
QStringList MemberTypeChoices();
inline const QString kAllMemberTypes = QStringLiteral("所有类型");
// Members not stopped (M_State 0); search on number, name, short code and phone; type by name.
void OpenMembers(TMyADOQuery& q, const QString& search, const QString& type);
// Customers not stopped, with their type's name (NoteName); search on number, name, short code and
// phone; typeCode (empty: all) keeps that type and every type below it.
void OpenCustomers(TMyADOQuery& q, const QString& search, const QString& typeCode);
// "群发短信": each trimmed phone that begins with "1" and has exactly 11 characters, in order.
QStringList BulkNumbers(const QStringList& phones);
inline bool BulkNumberPasses(const QString& phone)
{
    const QString p = phone.trimmed();
    return p.size() == 11 && p.startsWith(QLatin1Char('1'));
}

// ---- 10. Records.
void OpenRecords(TMyADOQuery& q, const QDate& from, const QDate& to, const QString& search);
inline const QString kClearQuestion = QStringLiteral("是否要清除所有的短信记录?");
// Deletes every SMS_Record row, whatever its date. Needs right 17 of U_Setup ("删除日志"): false
// (nothing deleted) without it.
bool ClearRecords();

// ---- 11. The count label of a number box: "共有N个电话", N the lines of the box.
int LineCount(const QString& boxText);
QString CountText(const QString& boxText);

} // namespace SmsCenter

class Sheet;

namespace SmsCenter {

// ---- 12. Number imports (TF_SMS_Txt, TF_SMS_Excel).
// A text file of numbers, in UTF-8 (with or without BOM) or GBK, trimmed. False with the reason.
bool ReadNumberFile(const QString& fileName, QString& text, QString* error = nullptr);
// The loaded text with every occurrence of the separator made a line break; an empty separator (or
// a line break) gives the loaded text.
QString SplitNumbers(const QString& loaded, const QString& separator);
// Column `column` of the sheet from row 1 on, each cell trimmed, one per line, ending at the first
// empty cell (at most 65535 rows); column 0 or below gives nothing.
QString ColumnNumbers(const Sheet& sheet, int column);

} // namespace SmsCenter
