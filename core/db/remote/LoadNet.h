#pragma once
// Entering the remote mode. Nothing in the program calls it: in normal operation every query and
// the transaction object work on the local connection.
//
// LoadNet replaces the program's transaction object by one with a remote data client for the
// port, moves the local connection to the file "Data.db" (SQLite) in the home folder and connects
// the client. The remote user, password and server certificate are settings of "SysSetup.ini",
// section "Remote" (keys User, Pass, ServerCertificate); the password is kept protected.

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace RemoteMode {

inline const QString kLocalFile = QStringLiteral("Data.db");
inline const QString kSection = QStringLiteral("Remote");

// The program's exit routine when the local file is missing or unusable (tests replace it).
extern std::function<void(int)> EndProgram;

// Writes the remote user and password (protected) into "SysSetup.ini". False when the file cannot
// be written or the password cannot be protected.
bool SaveCredentials(const QString& user, const QString& password);

// Drops the transaction object that LoadNet made (RmoHelper is cleared when it was that one).
void Leave();

} // namespace RemoteMode

// localConnection: the program's local connection (reopened on the local file under its name).
// On success serverKind gets the server's kind. A missing or unusable "Data.db" shows
// "程序缺少系统文件，请重新安装！" and ends the program; any other failure gives false.
bool LoadNet(QSqlDatabase& localConnection, const QString& address, const QString& portText,
             QString& serverKind, const QString& extraText);
