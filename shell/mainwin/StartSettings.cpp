#include "shell/mainwin/StartSettings.h"

#include "core/debuglog/DebugLog.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "platform/ProtectedSecret.h"
#include "shell/settings/CompanyStore.h"
#include "shell/settings/SysSetupStore.h"

#include <QSqlDatabase>

namespace StartSettings {

bool WriteCardReaderSection(const SysSetupRow& row)
{
    IniFile ini(AppHome::FilePath(QStringLiteral("Sys_Setup.ini")));
    IniFile::Batch batch(ini);
    const QString ic = QStringLiteral("IC");
    bool ok = ini.WriteBool(ic, QStringLiteral("ICzt"), row.IC);
    ok = ini.WriteInteger(ic, QStringLiteral("IClx"), row.IC_LX) && ok;
    ok = ini.WriteInteger(ic, QStringLiteral("ICdk"), row.IC_DK) && ok;
    // The card password is a secret like the others: stored protected (the file becomes 0600).
    const QString password = row.IC_MM.isEmpty() ? QString() : ProtectedSecret::Protect(row.IC_MM);
    if (!row.IC_MM.isEmpty() && password.isEmpty()) DebugLog(QStringLiteral("无法加密保存读卡器密码：密钥文件不可用"));
    ok = ini.WriteString(ic, QStringLiteral("ICPWD"), password) && ok;
    ok = batch.Commit() && ok;
    if (!ok) DebugLog(QStringLiteral("写入 Sys_Setup.ini 失败：%1").arg(ini.LastError()));
    return ok;
}

bool Load(QWidget* parent)
{
    const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("ADOConnection1"), false);
    QString error;
    SysSetupRow row;
    if (!LoadSysSetup(db, &error, &row)) {
        DebugLog(QStringLiteral("读取 Sys_Setup 失败：%1").arg(error));
        MsgBox::Error(QString::fromUtf8(SysSetupFailed), QStringLiteral("系统信息"), parent);
        return false;
    }
    WriteCardReaderSection(row);
    if (!LoadCompany(db, &error)) MsgBox::Error(error, QStringLiteral("系统信息"), parent);
    return true;
}

} // namespace StartSettings
