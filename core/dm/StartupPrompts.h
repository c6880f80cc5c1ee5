#pragma once
// What the data module's start-up (TDM::DataModuleCreate) asks of the operator, without knowing
// how it is asked: the window kit shows its dialogs for these (appkit/server/StartupDialogs.h);
// the program entry installs them. Without prompts every question counts as cancelled and the
// start-up ends.

#include "core/server/ServerConnection.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class PrivateServer;

class StartupPrompts {
public:
    virtual ~StartupPrompts() = default;

    // Waiting for the database server ("正在启动数据服务...."), starting it where it is not running.
    struct ServerWait {
        ServerParams params;                 // where to connect, with which role and password
        QString serverExePath;               // non-empty: the server may be started from here
        PrivateServer* server = nullptr;     // announces each finished start step
        std::function<bool()> serverRunning; // the server's process exists
        std::function<void()> startServer;   // takes the next start step (non-blocking)
        std::function<bool()> serverAnswers; // the server accepts connections
        std::function<QString()> startError; // the last start error
    };
    enum class WaitResult { Connected, Cancelled, LoginRefused };
    virtual WaitResult WaitForServer(const ServerWait& wait) = 0;

    // The administrator's password and the port when the stored ones do not reach the server;
    // connect tries a choice. nullopt: cancelled.
    struct ServerChoice {
        QString settingsFile;
        bool local = false;
        QString port;
        QString role;
        std::function<bool(const ServerParams&, QString*)> connect;
    };
    virtual std::optional<ServerParams> SelectServer(const ServerChoice& choice) = 0;

    // The account set to open when none is marked current. nullopt: cancelled.
    struct AccountSetRow {
        QString name;   // DB_Name, the account set's name
        QString dbName; // S_Name, its database
        QString remark;
    };
    struct AccountSetChoice {
        QString name;
        QString dbName;
    };
    virtual std::optional<AccountSetChoice> ChooseAccountSet(const QList<AccountSetRow>& rows) = 0;
};
