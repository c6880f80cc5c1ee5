/*
 * Ties the backup code to the running program by filling a BackupEnvironment with functions over
 * the data module and the globals. The target is worked out each time it is asked for, so it
 * follows the set that is open at that moment. The hooks close the main connection and open it
 * again, and reconnect restores the operator's mark too. Each function checks DM first, since it
 * may be null.
 */
#include "shell/backup/ProgramBackup.h"

#include "core/debuglog/DebugLog.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/server/PrivateServer.h"
#include "platform/AppHome.h"
#include "shell/backup/TF_AutoBf.h"

BackupEnvironment ProgramBackupEnvironment()
{
    BackupEnvironment env;
    env.target = [] {
        BackupTarget t;
        t.database = CurrentDBName;
        if (DM) {
            t.server = DM->Server;
            // Backups log in as the set's own role, never as the administrator; a restore hands
            // what it loaded to that role.
            const ServerParams login = DM->SetLoginFor(CurrentDBName);
            // If the login equals the server's own user, the set has no separate role, and owner
            // and ownerRole keep their defaults.
            if (login.user != DM->Server.user) {
                t.owner = login;
                t.ownerRole = login.user;
            }
            if (DM->DataServer && DM->DataServer->DiscoverBinaries()) t.binDir = DM->DataServer->BinDir();
        }
        return t;
    };
    env.hooks.closeConnections = [] {
        if (DM) DM->ADOConnection1.close();
    };
    env.hooks.reconnect = [](QString* error) {
        if (!DM) return false;
        if (!DM->ConnectDatabase(DM->ADOConnection1, CurrentDBName, error)) return false;
        // The login mark lived on the closed connection.
        if (!CurrentUserName.isEmpty()) {
            try {
                // A mark that cannot be taken is just logged: the database is connected again, so
                // reconnect still reports success.
                if (!DM->GetUse()) DebugLog(QStringLiteral("恢复数据库后，操作员%1已在别处登录").arg(CurrentUserName));
            } catch (const std::exception& e) {
                DebugLog(QStringLiteral("恢复数据库后不能重新标记登录：%1").arg(QString::fromUtf8(e.what())));
            }
        }
        return true;
    };
    env.writeUseLog = [](const QString& line) {
        try {
            if (DM)
                DM->WriteUseLog(line);
            else
                DebugLog(line);
        } catch (const std::exception& e) {
            // A failed log entry must not break off the backup or restore that wrote it; the line
            // is kept in the debug log instead.
            DebugLog(QStringLiteral("写操作日志失败：%1（%2）").arg(QString::fromUtf8(e.what()), line));
        }
    };
    env.settingsFile = AppHome::FilePath(QLatin1String(AppHome::SysSetupIni));
    return env;
}

TAutoBackup* StartAutoBackup(QObject* owner)
{
    auto* a = new TAutoBackup(ProgramBackupEnvironment(), {}, owner);
    a->Start();
    return a;
}

void OfferBackupAtExit(QWidget* parent)
{
    OfferBackupAtExit(ProgramBackupEnvironment(), parent);
}
