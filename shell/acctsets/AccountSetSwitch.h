#pragma once
// The switch of the open account set while the program runs, without a new login.
//
// The hub tile "更换账套" and the main window's status-bar link "点击更换账套" call
//     RunAccountSetSwitch(parent);
// which lists the sets in the chooser TF_Account (cancel: nothing changes) and switches to the
// chosen one with AccountSetSwitcher::SwitchTo.
//
// A switch first checks the new set on a connection of its own (schema brought up to date as the
// login does it; the operator must be a back-office operator there) and takes the operator's
// one-login mark there; then it moves the program's main connection and the mark to the new set
// and reads again, with the login's and the settings' own functions, what belongs to the set:
// rights and code, warehouses, parameters, company, SMS settings. When the new set refuses (the
// operator is no operator there, or is logged in there already) or cannot be read, the program
// stays on (or goes back to) the old set, as it was.

#include "shell/login/SmsLoginWorker.h"

#include <QString>
#include <functional>

class QWidget;
class TDM;

namespace AccountSetHooks {
// Ends the program at once with the exit code, after a switch lost both the new and the old
// set. Default: ends the process.
extern std::function<void(int)> EndProgram;
// Starts the SMS gateway login with the new set's account, as after a login (the main window
// shows its result). Default: nothing.
extern std::function<void(const SmsLoginInput&)> StartSmsLogin;
} // namespace AccountSetHooks

enum class SwitchStatus {
    Switched,  // the new set is open
    Unchanged, // the chosen set is the open one
    Refused,   // the new set refused; the old set is open as before
    Failed,    // the new set could not be opened; the old set is open as before
    Fatal,     // neither the new nor the old set could be opened: the program has to end
};

struct SwitchOutcome {
    SwitchOutcome() = default;
    SwitchOutcome(SwitchStatus status, QString message) : Status(status), Message(std::move(message)) {}

    SwitchStatus Status = SwitchStatus::Unchanged;
    QString Message;       // for the operator (caption "系统信息"); empty when switched or unchanged
    bool StartSms = false; // switched: the new set's SMS account logs in to the gateway
    SmsLoginInput Sms;
};

class AccountSetSwitcher {
public:
    explicit AccountSetSwitcher(TDM& dm);

    // Switches the program to the registered set of database dbName.
    SwitchOutcome SwitchTo(const QString& dbName, const QString& accountSetName);

private:
    TDM& m_dm;
    bool reopenOld(const QString& oldDB, QString* error);
    SwitchOutcome switchTo(const QString& dbName, const QString& accountSetName);
};

// The whole switch with its windows and messages. True when another set is now open.
bool RunAccountSetSwitch(QWidget* parent = nullptr);
