#pragma once
// The dialogs of the data module's start-up: "正在启动数据服务...." (TF_DataServer), "选择服务器"
// (TF_SelectSQL) and "选择账套" (TF_Account). The program entry gives them to the data module:
//
//     StartupDialogs dialogs;
//     dm.Prompts = &dialogs;

#include "core/dm/StartupPrompts.h"

class StartupDialogs : public StartupPrompts {
public:
    WaitResult WaitForServer(const ServerWait& wait) override;
    std::optional<ServerParams> SelectServer(const ServerChoice& choice) override;
    std::optional<AccountSetChoice> ChooseAccountSet(const QList<AccountSetRow>& rows) override;
};
