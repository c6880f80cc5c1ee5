#pragma once
// The backup settings: section "F_Bf" of "SysSetup.ini" (key = the backup dialog's control), and
// what the backup windows and the automatic backup need from the running program.

#include "core/backup/DatabaseBackup.h"

#include <QString>
#include <functional>

class IniFile;

namespace BackupKeys {
inline const QString Section = QStringLiteral("F_Bf");
inline const QString AutoBackup = QStringLiteral("CheckBox1");   // automatic backup on
inline const QString AutoFolder = QStringLiteral("AdvEdit2");    // folder of the automatic backups
inline const QString Hours = QStringLiteral("AdvEdit3");         // hours between automatic backups
inline const QString PromptAtExit = QStringLiteral("CheckBox2"); // exit prompt
inline const QString MailAfter = QStringLiteral("CheckBox3");    // mail every automatic backup
inline const QString Recipients = QStringLiteral("AdvEdit8");    // ";"-separated addresses
inline const QString MailHost = QStringLiteral("MailHost");
inline const QString MailPort = QStringLiteral("MailPort");
inline const QString MailUser = QStringLiteral("MailUser");
inline const QString MailPassword = QStringLiteral("MailPassword"); // stored protected
// The mail server is a relay on this machine or network without encryption: the login may go
// in the clear. Off by default; without it a server that offers no TLS gets no password.
inline const QString MailPlainRelay = QStringLiteral("MailPlainRelay");
} // namespace BackupKeys

struct BackupSettings {
    bool autoBackup = false;
    QString autoFolder;
    int hours = 0;
    bool promptAtExit = false;
    bool mailAfterBackup = false;
    QString recipients;
    QString mailHost;
    int mailPort = 25;
    QString mailUser;
    bool mailPlainRelay = false;
    bool hasMailPassword = false; // a password is stored (its text is read only when mailing)

    static BackupSettings Read(const IniFile& ini);
};

// The stored mail password in the clear. False with a message when it is stored but cannot be
// recovered (the value was changed, or the installation's key is gone).
bool ReadMailPassword(const IniFile& ini, QString* password, QString* error);
// Stores the mail password protected. False with a message when it cannot be protected.
bool WriteMailPassword(IniFile& ini, const QString& password, QString* error);

// What the backup windows and the automatic backup take from the running program.
struct BackupEnvironment {
    std::function<BackupTarget()> target;            // the open account set, read when needed
    RestoreHooks hooks;                              // the program's connection, around a restore
    std::function<void(const QString&)> writeUseLog; // one line into the operation log
    QString settingsFile;                            // "SysSetup.ini"
    QString caFile;                                  // certificates for mail TLS; empty: the system's
};
