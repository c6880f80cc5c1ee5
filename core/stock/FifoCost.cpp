#include "core/stock/FifoCost.h"

#include "core/Kinds.h"
#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/stock/StockLots.h"

namespace fifocost {

QString LotWorthSql()
{
    return QStringLiteral("select StockChange.P_ID, StockChange.W_Name, sum(StockChange.T_SL) as q,"
                          " sum(StockChange.T_SL * %1) as w from StockChange"
                          " where StockChange.Zt in (%2) and coalesce(StockChange.T_SL, 0) <> 0"
                          " and coalesce(StockChange.wx_zt, 0) <> 1 and StockChange.P_ID in"
                          " (select f.P_ID from PartBasic f where f.P_Costing = '%3')"
                          " group by StockChange.P_ID, StockChange.W_Name")
        .arg(StockLots::LotPriceSql(), LotMovementKindsSql(), kCostingFifo);
}

QString StockWorthSql(const QString& s, const QString& lw)
{
    return QStringLiteral("(case when %2.P_ID is null then coalesce(%1.Part_SL, 0) * coalesce(%1.Part_CB, 0)"
                          " else %2.w + (coalesce(%1.Part_SL, 0) - %2.q) * coalesce(%1.Part_CB, 0) end)")
        .arg(s, lw);
}

void Settle(const QStringList& pairs)
{
    if (pairs.isEmpty()) return;
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("update Stock s set Part_CB = round(l.w / l.q, 4)"
                             " from (%1) l where l.P_ID || '|' || l.W_Name = any(cast(:pairs as varchar[]))"
                             " and s.P_ID = l.P_ID and s.W_Name = l.W_Name and l.q > 0"
                             " and s.Part_CB is distinct from round(l.w / l.q, 4)")
                  .arg(LotWorthSql()));
    q.Param(QStringLiteral("pairs"), SqlArrayOf(pairs));
    q.ExecSQL();
}

QStringList PairsOf(const QString& docId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select distinct c.P_ID || '|' || c.W_Name as k from StockChange c"
                             " join PartBasic g on g.P_ID = c.P_ID and g.P_Costing = '%1'"
                             " where c.id = :id and coalesce(c.wx_zt, 0) <> 1")
                  .arg(kCostingFifo));
    q.Param(QStringLiteral("id"), docId);
    q.Open();
    QStringList pairs;
    for (q.First(); !q.Eof(); q.Next()) pairs << q.FieldByName("k").AsString();
    return pairs;
}

} // namespace fifocost
