#include "shell/backup/ProgramBackup.h"

#include "core/debuglog/DebugLog.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/server/PrivateServer.h"
#include "platform/AppHome.h"
#include "shell/backup/TF_AutoBf.h"

namespace {

std::function<void(const QString&)>& useLog()
{
    static std::function<void(const QString&)> writer;
    return writer;
}

} // namespace

void SetBackupUseLog(std::function<void(const QString&)> writer)
{
    useLog() = std::move(writer);
}

BackupEnvironment ProgramBackupEnvironment()
{
    BackupEnvironment env;
    env.target = [] {
        BackupTarget t;
        t.database = CurrentDBName;
        if (DM) {
            t.server = DM->Server;
            if (DM->DataServer && DM->DataServer->DiscoverBinaries()) t.binDir = DM->DataServer->BinDir();
        }
        return t;
    };
    env.hooks.closeConnections = [] {
        if (DM) DM->ADOConnection1.close();
    };
    env.hooks.reconnect = [](QString* error) {
        if (!DM) return false;
        return DM->ConnectDatabase(DM->ADOConnection1, CurrentDBName, error);
    };
    env.writeUseLog = [](const QString& line) {
        if (useLog()) useLog()(line);
        else DebugLog(line);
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
