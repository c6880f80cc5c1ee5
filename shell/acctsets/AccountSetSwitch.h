#pragma once
// The switch of the open account set while the program runs, without a new login.
//
// The hub tile "更换账套" and the main window's status-bar link "点击更换账套" call
//     RunAccountSetSwitch(parent);
// which lists the sets in the chooser TF_Account (cancel: nothing changes) and switches to the
// chosen one with AccountSetSwitcher::SwitchTo.
//
// A switch reads everything that belongs to the new set (schema brought up to date as the login
// does, the operator's rights and code, parameters, company, SMS settings) and takes the
// operator's one-login mark there before it changes anything; then it moves the program's
// main connection and the mark to the new set and puts what it read in force. When the new set
// refuses (the operator is no operator there, or is logged in there already) or cannot be
// read, the program stays on the old set as it was.

#include <QString>
#include <functional>

class QWidget;
class TDM;

namespace AccountSetHooks {
// The main window shows the open set ("当前账套：" + CurrentAccountSetName). Default: nothing.
extern std::function<void()> CurrentSetChanged;
// Ends the program at once with the exit code, after a switch lost both the new and the old
// set. Default: ends the process.
extern std::function<void(int)> EndProgram;
} // namespace AccountSetHooks

enum class SwitchStatus {
    Switched,  // the new set is open
    Unchanged, // the chosen set is the open one
    Refused,   // the new set refused; the old set is open as before
    Failed,    // the new set could not be opened; the old set is open as before
    Fatal,     // neither the new nor the old set could be opened: the program has to end
};

struct SwitchOutcome {
    SwitchStatus Status = SwitchStatus::Unchanged;
    QString Message; // for the operator (caption "系统信息"); empty when switched or unchanged
};

class AccountSetSwitcher {
public:
    explicit AccountSetSwitcher(TDM& dm);

    // Switches the program to the registered set of database dbName.
    SwitchOutcome SwitchTo(const QString& dbName, const QString& accountSetName);

private:
    TDM& m_dm;
    bool reopenOld(const QString& oldDB, QString* error);
};

// The whole switch with its windows and messages. True when another set is now open.
bool RunAccountSetSwitch(QWidget* parent = nullptr);
