/*
 * Compares the total stock of goods with their limits and lists those outside them. Open runs what
 * Prepare builds, and Prepare puts together one or two halves from Part. Each half names its own
 * text parameter, so the bindings must follow the same kind and search tests as the building of
 * the statement.
 */
#include "core/stock/StockAlarms.h"

#include "core/db/TMyADOQuery.h"

namespace StockAlarms {

namespace {

QString Part(bool upper, bool search)
{
    QString sql = QStringLiteral(
        "select g.P_ID as p_id, g.P_Name as p_name, g.P_Unit, g.P_Type, s.sl, g.P_StockUp, g.P_StockDown, "
        "cast(:%1 as varchar) as lx, g.Lately_PurchasePrice, g.P_Tm as P_TM "
        "from (select P_ID, sum(coalesce(Part_SL, 0)) as sl from Stock group by P_ID) s "
        "join PartBasic g on g.P_ID = s.P_ID where ")
                      .arg(upper ? QStringLiteral("up_text") : QStringLiteral("down_text"));
    // Both comparisons are strict: with an upper limit of 100, a total of 100 raises nothing and
    // 101 does.
    sql += upper ? QStringLiteral("coalesce(g.P_StockUp, 0) <> 0 and s.sl > g.P_StockUp")
                 : QStringLiteral("coalesce(g.P_StockDown, 0) <> 0 and s.sl < g.P_StockDown");
    if (search)
        sql += QStringLiteral(" and (g.P_ID ilike f_ContainsPattern(:goods) or g.P_Name ilike f_ContainsPattern(:goods) "
                              "or g.P_NameShort ilike f_ContainsPattern(:goods))");
    return sql;
}

} // namespace

void Prepare(TMyADOQuery& q, Kind kind, const QString& goodsSearch)
{
    const QString search = goodsSearch.trimmed();
    q.Close();
    q.SQL.Clear();
    QString sql;
    // Each half is sorted inside its own subselect, because a bare order by cannot stand before
    // union all, and one after it would sort both halves together.
    if (kind != Kind::Lower) sql = QStringLiteral("select * from (") + Part(true, !search.isEmpty()) + QStringLiteral(" order by g.P_ID) up");
    if (kind == Kind::All) sql += QStringLiteral(" union all ");
    if (kind != Kind::Upper)
        sql += QStringLiteral("select * from (") + Part(false, !search.isEmpty()) + QStringLiteral(" order by g.P_ID) down");
    q.SQL.Add(sql);
    if (kind != Kind::Lower) q.Param(QStringLiteral("up_text"), kUpperText);
    if (kind != Kind::Upper) q.Param(QStringLiteral("down_text"), kLowerText);
    if (!search.isEmpty()) q.Param(QStringLiteral("goods"), search);
}

void Open(TMyADOQuery& q, Kind kind, const QString& goodsSearch)
{
    Prepare(q, kind, goodsSearch);
    q.Open();
}

} // namespace StockAlarms
