#pragma once
// The dialogs of the data module's start-up: "正在启动数据服务...." (TF_DataServer), "选择服务器"
// (TF_SelectSQL) and "选择账套" (TF_Account). The program entry gives them to the data module:
//
//     StartupDialogs dialogs;
//     dm.Prompts = &dialogs;

#include "core/dm/StartupPrompts.h"

class StartupDialogs : public StartupPrompts {
public:
    // Nobody is there to answer (--check, no display): a question ends the start-up at once and
    // a server that cannot be started ends the wait, each with its message through the message
    // boxes (which then write to standard error).
    bool Unattended = false;

    WaitResult WaitForServer(const ServerWait& wait) override;
    std::optional<ServerParams> SelectServer(const ServerChoice& choice) override;
    std::optional<AccountSetChoice> ChooseAccountSet(const QList<AccountSetRow>& rows) override;
};
