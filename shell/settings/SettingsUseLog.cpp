/*
 * Adds one row to the operation log, through the data module if there is one and otherwise by an
 * insert with the same three values: time, operator and text.
 */
#include "shell/settings/SettingsUseLog.h"

#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"

#include <QDateTime>

void WriteSettingsUseLog(const QString& content)
{
    if (DM) {
        DM->WriteUseLog(content);
        return;
    }
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"));
    q.Param(QStringLiteral("v0"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    q.Param(QStringLiteral("v1"), CurrentUserName);
    q.Param(QStringLiteral("v2"), content);
    q.ExecSQL();
}
