/*
 * Builds the statement for the list of quotations and leaves the query closed with its parameters
 * set, for the caller to open. Each filter in use adds its condition to `where` and its values to
 * `values` together, so the text holds no placeholder without a value.
 */
#include "core/docs/QuotationList.h"

#include "core/db/TMyADOQuery.h"
#include "core/dm/PartyQueries.h"

#include <QStringList>
#include <QVariant>
#include <utility>
#include <vector>

void PrepareQuotationList(TMyADOQuery& q, const QuotationListFilter& f)
{
    q.Close();
    q.SQL.Clear();
    // Only the conditions in use become statement text (so the period is a plain range the
    // Date_Time index serves); their values are parameters.
    QStringList where{QStringLiteral("coalesce(WX_ZT, 0) = 0")};
    std::vector<std::pair<QString, QVariant>> values;
    if (f.dates) {
        where << QStringLiteral("Date_Time >= :d1 and Date_Time < :d2");
        values.emplace_back(QStringLiteral("d1"), f.from.toString(QStringLiteral("yyyy-MM-dd")));
        // The upper bound is the day after `to`, compared with <: a period ending on the 31st
        // takes in every time of day on the 31st and stops before the 1st.
        values.emplace_back(QStringLiteral("d2"), f.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    }
    // Text of blanks alone sets no condition; other text is handed to ContainsPattern untrimmed.
    const auto contains = [&](const QString& text, const QString& condition, const char* name) {
        if (text.trimmed().isEmpty()) return;
        where << condition;
        values.emplace_back(QLatin1String(name), ContainsPattern(text));
    };
    contains(f.text, QStringLiteral("(C_ID ilike :tx or C_Name ilike :tx or CarNO ilike :tx)"), "tx");
    if (!f.handler.isEmpty()) {
        where << QStringLiteral("Personnel_Name = :hd");
        values.emplace_back(QStringLiteral("hd"), f.handler);
    }
    contains(f.idContains, QStringLiteral("id ilike :ic"), "ic");
    contains(f.nameContains, QStringLiteral("C_Name ilike :nc"), "nc");
    contains(f.handlerContains, QStringLiteral("Personnel_Name ilike :pc"), "pc");

    // One row per number: the first row written (the header is the same on every row).
    q.SQL.Add(QStringLiteral(
        "select id, Date_Time, C_ID, C_Name, CarNO, C_Type, Fault, bz, Personnel_Name, PJ_je, WX_je, Other_je,"
        " coalesce(PJ_je, 0) + coalesce(WX_je, 0) + coalesce(Other_je, 0) as zje, C_Linkman, C_Tel"
        " from (select distinct on (id) id, Date_Time, C_ID, C_Name, CarNO, C_Type, Fault, bz, Personnel_Name, PJ_je,"
        " WX_je, Other_je, C_Linkman, C_Tel from Quotations"));
    q.SQL.Add(QStringLiteral(" where ") + where.join(QStringLiteral(" and ")));
    // distinct on keeps the first row of each id in the inner order, so that order must begin with
    // id, and Auto_ID decides which row stays. Sorting by date therefore needs the outer select.
    q.SQL.Add(QStringLiteral(" order by id, Auto_ID) x order by Date_Time desc, id desc"));
    for (const auto& [name, value] : values)
        q.Param(name, value);
}
