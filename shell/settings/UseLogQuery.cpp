/*
 * Prepares the log viewer's select on a query that the caller opens, lists operator names, and
 * empties the log.
 */
#include "shell/settings/UseLogQuery.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/UseLog.h"

void ApplyUseLogFilter(TMyADOQuery& query, const UseLogFilter& filter)
{
    // A reused query would otherwise keep the last call's operator clause and its v2 value.
    query.Close();
    query.SQL.Clear();
    query.Parameters.Clear();
    // The upper bound is exclusive and passes through f_NextDay, so rows late on the last day
    // still count.
    query.SQL.Add(QStringLiteral("select * from UseLog where Date_Time >= :v0 and Date_Time < f_NextDay(:v1)"));
    query.Param(QStringLiteral("v0"), filter.from.toString(QStringLiteral("yyyy-MM-dd")));
    query.Param(QStringLiteral("v1"), filter.to.toString(QStringLiteral("yyyy-MM-dd")));
    if (!filter.allOperators()) {
        query.SQL.Add(QStringLiteral("and U_Name=:v2"));
        query.Param(QStringLiteral("v2"), filter.oper);
    }
}

QStringList UseLogOperators()
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select U_Name from Users"));
    q.Open();
    QStringList names;
    for (q.First(); !q.Eof(); q.Next())
        names.append(q.FieldByName("U_Name").AsString());
    return names;
}

void ClearUseLog()
{
    InTransaction([] {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("delete from UseLog"));
        q.ExecSQL();
        // Follows the delete because an earlier row would be erased with the rest.
        WriteUseLog(QStringLiteral("清除所有日志"));
    });
}
