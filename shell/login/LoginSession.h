#pragma once
// The login of a back-office operator, without any window: the list of operators offered, the
// password check, the schema upgrade of the open account set, the one-login mark, the operator's
// rights, code and warehouses, the clean-up of the operator's leftovers, the category trees of the
// main window and the SMS settings. TF_Login drives it; the shift change uses the same sequence.
//
// A login either completes or leaves everything as it was: a wrong password, a failed upgrade
// step, a name logged in elsewhere or a database error keep the previous operator (if any) logged
// in with their mark, rights and settings, and write nothing.

#include "shell/login/SmsLoginWorker.h"

#include <QList>
#include <QString>
#include <functional>

class QObject;
class QTreeView;

// What the window that opens the login offers it.
struct LoginHost {
    QTreeView* goodsTree = nullptr;    // the main window's goods-category tree (RzTreeView1)
    QTreeView* customerTree = nullptr; // the main window's customer-type tree (RzTreeView2)
    // Parent of the SMS gateway login worker; must live as long as the program (the main window).
    QObject* owner = nullptr;
    // Shows the SMS login's result text (the main window's status pane RzStatusPane3).
    std::function<void(const QString&)> showSmsStatus;
    QString gridIniPath;     // "Grid.ini" (layouts that upgrade steps erase); empty: the home folder's
    QString sysSetupIniPath; // "Sys_Setup.ini" ([SMS] Net); empty: the home folder's
};

// One name of the login list. Passwords are never loaded into the list.
struct LoginOperator {
    QString name;
    bool noPassword = false; // the operator has no password: an empty entry logs in
};

struct LoginOutcome {
    enum Status {
        Ok,
        WrongPassword,   // focus the password field
        AlreadyLoggedIn, // focus the name list
        UpgradeFailed,   // the account set could not be brought up to date
        Error,           // a database error; nothing was changed
    };
    Status status = Error;
    QString message;       // the box to show (empty for Ok)
    bool startSms = false; // the SMS gateway login is to run
    SmsLoginInput sms;     // its copies of the settings
};

// The SMS settings of the account set (SMS_SYS) and the server list.
struct SmsSettings {
    QString user;
    QString password;                // clear text, recovered from its protected form
    bool passwordUnreadable = false; // stored protected but cannot be recovered here
    int netIndex = 0;
    bool birthdayOn = false, memberSpendOn = false, topUpOn = false, redeemOn = false, customerSpendOn = false;
    QString birthdayText, memberSpendText, topUpText, redeemText, customerSpendText;
    bool autoLogin = false; // Auto_dl
    QString serverList;
};

namespace LoginSession {

inline const QString kWrongPasswordText = QStringLiteral("您输入的用户密码不正确，请重新输入！");
inline const QString kAlreadyLoggedInText = QStringLiteral("请选择其它用户，该用户已经登录！");
inline const QString kAdminNoPasswordHint = QStringLiteral("admin初始密码为空");
inline const QString kLoginLogText = QStringLiteral("登录程序");

// Server list used when "Sys_Setup.ini" has neither [SMS] Net nor the installation's list 0
// ([SMS] List0): the loopback address, so that no message leaves the machine before the
// installation names its gateway.
inline const QString kDefaultSmsServerList = QStringLiteral("127.0.0.1:8860");

// The operators offered at login (back-office access), in code order. Adds the branch columns
// to Users when an old account set lacks them. Database errors reach the caller (EDatabaseError).
QList<LoginOperator> LoadOperators();

// The whole login sequence for `name` with the password as typed (not trimmed). On Ok the
// program-wide state holds the new operator (CurrentUserName, CurrentUserCode, UserRights,
// UserWareList, LoginTime, the Sms* settings), the operator's mark is held and a previous
// operator's mark released. `progress` is told before each upgrade step runs.
LoginOutcome Login(const QString& name, const QString& typedPassword, const LoginHost& host,
                   const std::function<void(int step, int fromVersion, int lastStep)>& progress = {});

// The operator whose one-login mark this program holds (empty before the first login).
QString HeldLoginMark();
// Forgets the held mark without releasing it (the connection it was taken on is gone).
void ForgetLoginMark();

// The SMS settings as the login reads them. Throws EDatabaseError.
SmsSettings ReadSmsSettings(const QString& sysSetupIniPath);
// The server list of "Sys_Setup.ini": [SMS] Net, else [SMS] List0, else kDefaultSmsServerList.
QString SmsServerListFromIni(const QString& sysSetupIniPath);

// "当前操作员：" and the operator, for the main window's status pane.
QString OperatorStatusText();

} // namespace LoginSession

// The change of the current operator's password (TF_ChangePassword without the window).
struct PasswordChangeOutcome {
    enum Status { Ok, Mismatch, WrongOldPassword };
    Status status = WrongOldPassword;
    QString message;
};

namespace PasswordChange {

inline const QString kMismatchText = QStringLiteral("新密码与确认密码不相同，请重新输入！");
inline const QString kWrongOldText = QStringLiteral("旧密码不正确，请重新输入！");
inline const QString kDoneText = QStringLiteral("密码修改完成！");

// Checks the entries (old, new and confirmation are trimmed) and stores the new password as a
// hash (an empty new password removes the password). Database errors reach the caller.
PasswordChangeOutcome Change(const QString& userName, const QString& oldPassword, const QString& newPassword,
                             const QString& confirmation);

} // namespace PasswordChange
