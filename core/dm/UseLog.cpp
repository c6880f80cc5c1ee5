#include "core/dm/UseLog.h"

#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"

#include <QDateTime>

void WriteUseLog(const QString& content)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:Date_Time,:U_Name,:Content)"));
    q.Param(QStringLiteral("Date_Time"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
        .Param(QStringLiteral("U_Name"), CurrentUserName)
        .Param(QStringLiteral("Content"), content);
    q.ExecSQL();
}
