/*
 * Extends the statement held by a query with conditions that begin with " and ", so its where
 * clause must already be there. A helper picks a fresh parameter name, binds the value under it
 * and then adds the text that refers to it; an empty list or text adds neither. Column names and
 * aliases go into the SQL unquoted, so callers pass fixed names, not input.
 */
#include "finance/analysis/Conditions.h"

#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"

namespace analysis {

QString FreshParam(TMyADOQuery& q, const QString& hint)
{
    // The name is picked but not reserved: a second call with the same hint returns it again until
    // the parameter exists, so create it before asking for another.
    for (int n = q.Parameters.Count();; ++n) {
        const QString name = QStringLiteral("a_%1_%2").arg(n).arg(hint);
        if (!q.Parameters.FindParam(name)) return name;
    }
}

void AddPeriod(TMyADOQuery& q, const QString& column, const QDate& from, const QDate& to)
{
    const QString a = FreshParam(q, QStringLiteral("from"));
    q.Param(a, from.toString(QStringLiteral("yyyy-MM-dd")));
    const QString b = FreshParam(q, QStringLiteral("to"));
    // The time of day follows the date in the text, so the limit is the next day: for 1 to 31
    // March it is 1 April, and a sale on 31 March at 18:00 still counts.
    q.Param(b, to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
    q.SQL.Add(QStringLiteral(" and %1 >= :%2 and %1 < :%3").arg(column, a, b));
}

QString AsTypedContainsPattern(const QString& text)
{
    QString t = text;
    // The backslash goes first, or it would double the ones added for "%" and "_". The text 5%_
    // becomes %5\%\_%.
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

void AddContains(TMyADOQuery& q, const QStringList& columns, const QString& text)
{
    if (text.trimmed().isEmpty() || columns.isEmpty()) return;
    const QString p = FreshParam(q, QStringLiteral("text"));
    q.Param(p, AsTypedContainsPattern(text));
    QStringList tests;
    for (const QString& c : columns)
        tests << QStringLiteral("%1 ilike :%2").arg(c, p);
    q.SQL.Add(QStringLiteral(" and (") + tests.join(QStringLiteral(" or ")) + QLatin1Char(')'));
}

void AddTypeCodes(TMyADOQuery& q, const QString& column, const QStringList& codes)
{
    if (codes.isEmpty()) return;
    const QString p = FreshParam(q, QStringLiteral("types"));
    q.Param(p, SqlArrayOf(codes));
    q.SQL.Add(QStringLiteral(" and %1 = any(cast(:%2 as varchar[]))").arg(column, p));
}

void AddKinds(TMyADOQuery& q, const QString& column, const QList<int>& kinds)
{
    if (kinds.isEmpty()) return;
    QStringList items;
    for (int k : kinds) items << QString::number(k);
    const QString p = FreshParam(q, QStringLiteral("kinds"));
    q.Param(p, QString(QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}')));
    q.SQL.Add(QStringLiteral(" and %1 = any(cast(:%2 as integer[]))").arg(column, p));
}

void AddEquals(TMyADOQuery& q, const QString& column, const QString& value)
{
    if (value.isEmpty()) return;
    const QString p = FreshParam(q, QStringLiteral("v"));
    q.Param(p, value);
    q.SQL.Add(QStringLiteral(" and %1 = :%2").arg(column, p));
}

QString WarehouseScopeCondition(TMyADOQuery& q, const QString& column, const QString& chosen,
                                const QStringList& wareList)
{
    if (!chosen.isEmpty() && chosen != QStringLiteral("所有仓库")) {
        const QString p = FreshParam(q, QStringLiteral("w"));
        q.Param(p, chosen);
        return QStringLiteral(" and %1 = :%2").arg(column, p);
    }
    if (wareList.isEmpty()) return {};
    const QString p = FreshParam(q, QStringLiteral("wares"));
    q.Param(p, SqlArrayOf(wareList));
    return QStringLiteral(" and %1 = any(cast(:%2 as varchar[]))").arg(column, p);
}

void AddWarehouseScope(TMyADOQuery& q, const QString& column, const QString& chosen, const QStringList& wareList)
{
    const QString condition = WarehouseScopeCondition(q, column, chosen, wareList);
    if (!condition.isEmpty()) q.SQL.Add(condition);
}

QString LineAmount(const QString& alias)
{
    // With Dj 2.50, dzl 12 and Sl 3 the amount is 90; without a dzl it is 7.50.
    return QStringLiteral("%1.Dj * coalesce(%1.dzl, 1) * %1.Sl").arg(alias);
}

QString StockQuantity(const QString& alias)
{
    return QStringLiteral("coalesce(%1.Unit_SL, %1.Sl)").arg(alias);
}

} // namespace analysis
