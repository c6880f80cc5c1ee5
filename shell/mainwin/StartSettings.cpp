#include "shell/mainwin/StartSettings.h"

#include "core/cards/CardSettings.h"
#include "core/debuglog/DebugLog.h"
#include "platform/MsgBox.h"
#include "shell/settings/CompanyStore.h"
#include "shell/settings/SysSetupStore.h"

#include <QSqlDatabase>

namespace StartSettings {

bool WriteCardReaderSection(const SysSetupRow& row)
{
    QString error;
    const bool ok = cards::WriteCardReaderSection(row.IC, row.IC_LX, row.IC_DK, row.IC_MM, &error);
    if (!ok) DebugLog(error);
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
