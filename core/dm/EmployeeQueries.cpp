/*
 * Builds the employee query by appending optional conditions to a base that drops null or empty
 * codes; a null Personnel_Stop counts as not stopped.
 */
#include "core/dm/EmployeeQueries.h"

QString EmployeeListSQL(bool withSearch, bool showStopped)
{
    QString sql = QStringLiteral("select * from PersonnelBasic where coalesce(Personnel_id,'') <> ''");
    if (!showStopped) sql += QStringLiteral(" and coalesce(Personnel_Stop,0) = 0");
    if (withSearch)
        sql += QStringLiteral(" and (Personnel_id ilike :pat or Personnel_Name ilike :pat"
                              " or Personnel_NameShort ilike :pat)");
    return sql + QStringLiteral(" order by Personnel_id");
}
