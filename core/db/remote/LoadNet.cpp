/*
 * Switches the program to a remote data server. LoadNet installs a new transaction object with a
 * client for the port, reopens the caller's connection on a local SQLite file, and connects the
 * client with the stored settings. The object's own Connection stays invalid, which is what makes
 * TRmoHelper choose the remote route. netHelper owns the object and RmoHelper only points to it,
 * so Leave has to clear both.
 */
#include "core/db/remote/LoadNet.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/db/remote/TRmoClient.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/Notice.h"
#include "platform/ProtectedSecret.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <cstdlib>
#include <memory>

namespace RemoteMode {

std::function<void(int)> EndProgram = [](int code) { std::exit(code); };

bool SaveCredentials(const QString& user, const QString& password)
{
    const QString stored = ProtectedSecret::Protect(password);
    // An empty result for a password that is not empty means protection failed; nothing has been
    // written yet.
    if (!password.isEmpty() && stored.isEmpty()) return false;
    IniFile ini(AppHome::FilePath(QString::fromLatin1(AppHome::SysSetupIni)));
    return ini.WriteString(kSection, QStringLiteral("User"), user)
           && ini.WriteString(kSection, QStringLiteral("Pass"), stored);
}

} // namespace RemoteMode

namespace {

// The transaction object of the remote mode (the program's one from then on).
std::unique_ptr<TRmoHelper>& netHelper()
{
    static std::unique_ptr<TRmoHelper> helper;
    return helper;
}

bool openLocalFile(QSqlDatabase& connection)
{
    const QString path = AppHome::FilePath(RemoteMode::kLocalFile);
    const QFileInfo info(path);
    // Checked first because SQLite would create a missing file on opening.
    if (!info.isFile()) return false;
    // The name is kept so that lookups by connection name find the reopened connection.
    const QString name = connection.isValid() ? connection.connectionName() : kMainConnection;
    connection.close();
    // Qt wants no handle left on a connection when it is removed, so this one is emptied first.
    connection = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    connection.setDatabaseName(path);
    if (!connection.open()) return false;
    // The file must be a database the program can write to.
    QSqlQuery probe(connection);
    // SQLite opens lazily, so a file that is no database or is read-only can pass open(). Asking
    // for the write lock brings that out, and ROLLBACK gives the lock back.
    return probe.exec(QStringLiteral("BEGIN IMMEDIATE")) && probe.exec(QStringLiteral("ROLLBACK"));
}

} // namespace

void RemoteMode::Leave()
{
    // Compared before the reset, so RmoHelper is not left pointing at a deleted object; a
    // different object stays in place.
    if (RmoHelper == netHelper().get()) RmoHelper = nullptr;
    netHelper().reset();
}

bool LoadNet(QSqlDatabase& localConnection, const QString& address, const QString& portText,
             QString& serverKind, const QString& extraText)
{
    bool portOk = false;
    const int port = portText.trimmed().toInt(&portOk);
    // "0", "65536" and "80a" end here, before the transaction object or the connection is touched.
    if (!portOk || port <= 0 || port > 65535) return false;

    // 1. The transaction object anew, with a client for the port.
    netHelper() = std::make_unique<TRmoHelper>(port);
    RmoHelper = netHelper().get();

    // 2. The local connection on the local file.
    if (!openLocalFile(localConnection)) {
        Notice::Info(QStringLiteral("程序缺少系统文件，请重新安装！"), QStringLiteral("系统信息"));
        RemoteMode::EndProgram(1);
        // Reached only when a replaced EndProgram returns.
        return false;
    }

    // 3. Remote mode: no local connection on the transaction object; credentials from the settings.
    try {
        RmoHelper->Connection = QSqlDatabase();
        IniFile ini(AppHome::FilePath(QString::fromLatin1(AppHome::SysSetupIni)));
        RmoSettings settings;
        settings.UserName = ini.ReadString(RemoteMode::kSection, QStringLiteral("User"));
        bool ok = true;
        settings.Password = ProtectedSecret::Unprotect(ini.ReadString(RemoteMode::kSection, QStringLiteral("Pass")), &ok);
        // A stored password that cannot be unprotected ends the attempt before any connecting.
        if (!ok) return false;
        settings.ServerCertificateFile = ini.ReadString(RemoteMode::kSection, QStringLiteral("ServerCertificate"));
        settings.ExtraText = extraText;
        TRmoClient* client = RmoHelper->Client();
        client->SetSettings(settings);
        if (!client->RmoConnect(address, -1)) return false;
        // Set only after a successful connect, so a false result leaves the caller's value as it
        // was.
        serverKind = client->ServerKind();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
