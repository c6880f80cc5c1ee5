#pragma once
// The database server of the data module's start-up (TDM stays the facade the screens call):
// where the server is and as whom the program logs in ("SysSetup.ini" [Server]: Port,
// PrivateServer, S_User, S_Pass; [SetRoles]: the passwords of the sets' roles), waiting for the program's own server and starting it while the
// operator watches, bringing a database in from its dump file, and starting the server again when
// it died under the running program.

#include "core/dm/StartupPrompts.h"
#include "core/server/ServerConnection.h"

#include <QString>

class PrivateServer;

class DataServerStartup {
public:
    // server: the program's own cluster (not owned); settingsFile: "<home>/SysSetup.ini".
    DataServerStartup(PrivateServer& server, QString settingsFile);

    struct Settings {
        ServerParams params; // the server in use: address, administrator and password
        QString portText;    // the program's own server's port as stored
        bool local = false;  // the machine's default server instead of the program's own
    };
    // Reads the settings; on first start registers the port and generates the administrator's
    // password (stored protected; one typed into the file in the clear is stored protected).
    Settings ReadSettings();
    // [Server] S_User, default "sa".
    QString AdminRole() const;
    // The password of the login role of one account set ([SetRoles] <role>, stored protected like
    // the administrator's): generated when there is none yet (then *generated is true).
    QString SetRolePassword(const QString& role, bool* generated = nullptr);

    // Waits for the program's own server in the prompt "正在启动数据服务....", starting it where it
    // is not running. Without prompts the wait counts as cancelled.
    StartupPrompts::WaitResult WaitForServer(const ServerParams& params, StartupPrompts* prompts);

    // Starts the program's own server again when it does not answer (it died or was killed); the
    // processes of a dead server may take a moment to go, so a few tries. False when it stays away.
    bool RestartIfDown();

private:
    PrivateServer& m_server;
    QString m_settingsFile;
};
