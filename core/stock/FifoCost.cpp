#include "core/stock/FifoCost.h"

#include "core/Kinds.h"
#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/stock/StockLots.h"

namespace fifocost {

namespace {

// Every lot row that holds (or owes) something and meets `condition`, as q (what it holds) and w
// (its worth), with its P_ID and W_Name; its goods, costed first in, first out, is at hand as `f`
// (joined by `goods`, or from the statement around). "Holds or owes" is written as T_SL > 0 or
// T_SL < 0, so that the open- and negative-lot indexes (P_ID, W_Name, Auto_ID where T_SL > 0 /
// T_SL < 0 and Zt in the lot kinds) serve it together.
QString LotRowsSql(const QString& goods, const QString& condition)
{
    return QStringLiteral("select StockChange.P_ID, StockChange.W_Name, StockChange.T_SL as q,"
                          " StockChange.T_SL * %1 as w from StockChange%2"
                          " where (StockChange.T_SL > 0 or StockChange.T_SL < 0) and StockChange.Zt in (%3)"
                          " and coalesce(StockChange.wx_zt, 0) <> 1 and %4")
        .arg(StockLots::LotPriceSqlWithGoods(QStringLiteral("f")), goods, LotMovementKindsSql(), condition);
}

} // namespace

QString LotWorthSql()
{
    return QStringLiteral("select l.P_ID, l.W_Name, sum(l.q) as q, sum(l.w) as w from (%1) l"
                          " group by l.P_ID, l.W_Name")
        .arg(LotRowsSql(QStringLiteral(" join PartBasic f on f.P_ID = StockChange.P_ID and f.P_Costing = '%1'")
                            .arg(kCostingFifo),
                        QStringLiteral("true")));
}

QString StockWorthSql(const QString& s, const QString& lw)
{
    return QStringLiteral("(case when %2.P_ID is null then coalesce(%1.Part_SL, 0) * coalesce(%1.Part_CB, 0)"
                          " else %2.w + (coalesce(%1.Part_SL, 0) - %2.q) * coalesce(%1.Part_CB, 0) end)")
        .arg(s, lw);
}

QString PairLotWorthSql(const QString& pairs)
{
    // Each pair's lots are read through the lot indexes by its goods and warehouse alone: what the
    // settle costs does not grow with the goods' history or with the other goods.
    return QStringLiteral("select k.P_ID, k.W_Name, lw.q, lw.w"
                          " from (select distinct split_part(p, '|', 1) as P_ID,"
                          "              substr(p, strpos(p, '|') + 1) as W_Name"
                          "         from unnest(%1) p where strpos(p, '|') > 0) k"
                          " join PartBasic f on f.P_ID = k.P_ID and f.P_Costing = '%2'"
                          " cross join lateral (select sum(o.q) as q, sum(o.w) as w from (%3) o) lw"
                          " where lw.q is not null")
        .arg(pairs, kCostingFifo,
             LotRowsSql(QString(), QStringLiteral("StockChange.P_ID = k.P_ID and StockChange.W_Name = k.W_Name")));
}

void Settle(const QStringList& pairs)
{
    if (pairs.isEmpty()) return;
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("update Stock s set Part_CB = round(l.w / l.q, 4)"
                             " from (%1) l where s.P_ID = l.P_ID and s.W_Name = l.W_Name and l.q > 0"
                             " and s.Part_CB is distinct from round(l.w / l.q, 4)")
                  .arg(PairLotWorthSql(QStringLiteral("cast(:pairs as varchar[])"))));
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
