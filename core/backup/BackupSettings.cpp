/*
 * Loads the backup settings from the ini file and keeps the mail password there in protected form.
 * Read only notes whether a password is stored; ReadMailPassword recovers its text when a mail is
 * to be sent, and WriteMailPassword replaces or clears it. Both report failure through an optional
 * error text.
 */
#include "core/backup/BackupSettings.h"

#include "platform/IniFile.h"
#include "platform/ProtectedSecret.h"

BackupSettings BackupSettings::Read(const IniFile& ini)
{
    using namespace BackupKeys;
    BackupSettings s;
    s.autoBackup = ini.ReadBool(Section, AutoBackup, false);
    s.autoFolder = ini.ReadString(Section, AutoFolder);
    s.hours = ini.ReadInteger(Section, Hours, 0);
    s.promptAtExit = ini.ReadBool(Section, PromptAtExit, false);
    s.mailAfterBackup = ini.ReadBool(Section, MailAfter, false);
    s.recipients = ini.ReadString(Section, Recipients);
    s.mailHost = ini.ReadString(Section, MailHost);
    s.mailPort = ini.ReadInteger(Section, MailPort, 25);
    s.mailUser = ini.ReadString(Section, MailUser);
    s.mailPlainRelay = ini.ReadBool(Section, MailPlainRelay, false);
    s.hasMailPassword = !ini.ReadString(Section, MailPassword).isEmpty();
    return s;
}

bool ReadMailPassword(const IniFile& ini, QString* password, QString* error)
{
    const QString stored = ini.ReadString(BackupKeys::Section, BackupKeys::MailPassword);
    bool ok = true;
    const QString plain = ProtectedSecret::Unprotect(stored, &ok);
    // On failure the caller's password is left untouched.
    if (!ok) {
        if (error) *error = QStringLiteral("邮箱密码无法读取，请重新输入邮箱密码。");
        return false;
    }
    if (password) *password = plain;
    return true;
}

bool WriteMailPassword(IniFile& ini, const QString& password, QString* error)
{
    // An empty password clears the stored value and skips Protect, whose empty result counts as a
    // failure below.
    if (password.isEmpty()) {
        if (ini.WriteString(BackupKeys::Section, BackupKeys::MailPassword, QString())) return true;
        if (error) *error = ini.LastError();
        return false;
    }
    const QString stored = ProtectedSecret::Protect(password);
    // Stops before writing, so a failed protection leaves the earlier stored password in place.
    if (stored.isEmpty()) {
        if (error) *error = QStringLiteral("邮箱密码不能加密保存。");
        return false;
    }
    if (ini.WriteString(BackupKeys::Section, BackupKeys::MailPassword, stored)) return true;
    if (error) *error = ini.LastError();
    return false;
}
