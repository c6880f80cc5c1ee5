/*
 * Carries the reader settings between the table, the ini section and memory. The password passes
 * two layers on its way to the file, EncryptStr and then Protect, and ReadCardSettings undoes them
 * in reverse order. SaveCardSettings and WriteCardReaderSection share protectedForm and
 * writeSection but differ when the password cannot be protected: the first refuses before changing
 * anything, the second still writes the other keys and then returns false.
 */
#include "core/cards/CardSettings.h"

#include "core/db/TMyADOQuery.h"
#include "core/util/Cipher.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/ProtectedSecret.h"

#include <optional>

namespace cards {

namespace {

QString iniPath()
{
    return AppHome::FilePath(QLatin1String(kCardIniFile));
}

const QString kSection = QLatin1String(kCardSection);

} // namespace

QString EncipherCardPassword(const QString& clear)
{
    return clear.isEmpty() ? QString() : EncryptStr(clear);
}

QString DecipherCardPassword(const QString& stored, bool* ok)
{
    bool good = true;
    const QString clear = DecryptStr(stored, CipherDefaultKey(), &good);
    if (ok) *ok = good;
    return good ? clear : QString();
}

CardSettings ReadCardSettings()
{
    IniFile ini(iniPath());
    CardSettings s;
    s.enabled = ini.ReadBool(kSection, QStringLiteral("ICzt"), false);
    s.kind = ini.ReadInteger(kSection, QStringLiteral("IClx"), Card4442);
    s.port = ini.ReadInteger(kSection, QStringLiteral("ICdk"), 0);
    s.sector = ini.ReadInteger(kSection, QStringLiteral("SecNr"), 0);
    s.block = ini.ReadInteger(kSection, QStringLiteral("adr"), 1);
    bool ok = true;
    const QString stored = ProtectedSecret::Unprotect(ini.ReadString(kSection, QStringLiteral("ICPWD")), &ok);
    // Deciphering is tried only when the protection came off. A failure of either layer leaves ok
    // false, so passwordLost tells an unreadable password from one that was never set.
    if (ok) s.password = DecipherCardPassword(stored, &ok);
    s.passwordLost = !ok;
    return s;
}

namespace {

const QString kKeyUnavailable = QStringLiteral("无法加密保存读卡器密码：密钥文件不可用");

// The password as the file keeps it; nullopt when it cannot be protected (no key file).
std::optional<QString> protectedForm(const QString& stored)
{
    // Protect reports failure with an empty text, so an empty password is answered before it is
    // called; otherwise "no password" would look like a failure.
    if (stored.isEmpty()) return QString();
    const QString text = ProtectedSecret::Protect(stored);
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// ICPWD is left as it is when `password` is nullopt.
bool writeSection(bool enabled, int kind, int port, const std::optional<QString>& password, QString* error)
{
    IniFile ini(iniPath());
    IniFile::Batch batch(ini);
    bool ok = ini.WriteBool(kSection, QStringLiteral("ICzt"), enabled);
    // The write stands before "&& ok" so that it is still tried after an earlier key has failed,
    // while the failure stays remembered.
    ok = ini.WriteInteger(kSection, QStringLiteral("IClx"), kind) && ok;
    ok = ini.WriteInteger(kSection, QStringLiteral("ICdk"), port) && ok;
    if (password) ok = ini.WriteString(kSection, QStringLiteral("ICPWD"), *password) && ok;
    ok = batch.Commit() && ok;
    if (!ok && error) *error = QStringLiteral("写入 Sys_Setup.ini 失败：%1").arg(ini.LastError());
    return ok;
}

} // namespace

bool WriteCardReaderSection(bool enabled, int kind, int port, const QString& stored, QString* error)
{
    const std::optional<QString> password = protectedForm(stored);
    // A failed write returns here with its own reason, so the missing key is reported only when
    // the other values did reach the file.
    if (!writeSection(enabled, kind, port, password, error)) return false;
    if (!password && error) *error = kKeyUnavailable;
    return password.has_value();
}

QString CheckCardSettings(bool enabled, int kind, const QString& password)
{
    if (!enabled) return {};
    const QString p = password.trimmed();
    if (p.isEmpty()) return QStringLiteral("IC卡密码不能为空，请重新输入！");
    if (kind == CardM1) {
        if (p.size() != 12) return QStringLiteral("IC卡密码必须是12位，请重新输入！");
    } else if (p.size() != 6) {
        return QStringLiteral("IC卡密码必须是6位，请重新输入！");
    }
    return {};
}

bool SaveCardSettings(bool enabled, int kind, int port, const QString& password, QString* error)
{
    const QString stored = EncipherCardPassword(password.trimmed());
    // Protected before the table is touched, so that a missing key leaves both the row and the
    // file as they were.
    const std::optional<QString> kept = protectedForm(stored);
    if (!kept) {
        if (error) *error = kKeyUnavailable;
        return false;
    }
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("update Sys_Setup set IC=:v0,IC_LX=:v1,IC_DK=:v2,IC_MM=:v3"));
    q.Param(QStringLiteral("v0"), enabled ? 1 : 0);
    q.Param(QStringLiteral("v1"), kind);
    q.Param(QStringLiteral("v2"), port);
    q.Param(QStringLiteral("v3"), stored);
    // An exception here leaves the file unwritten. The file follows the row, so when only the file
    // write fails the update has already been executed.
    q.ExecSQL();
    return writeSection(enabled, kind, port, kept, error);
}

QString InitialPasswordHint(int kind)
{
    if (kind == CardM1)
        return QStringLiteral("原始密码为：%1，长度必须是12位。").arg(QLatin1String(kInitialM1Key));
    return QStringLiteral("原始密码为：%1，长度必须是6位。").arg(QLatin1String(kInitial4442Password));
}

} // namespace cards
