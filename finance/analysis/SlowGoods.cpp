#include "finance/analysis/SlowGoods.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/PartyQueries.h"
#include "finance/analysis/SalesSummary.h"

namespace finance {

void PrepareSlowGoods(TMyADOQuery& q, const QString& warehouse, const QString& search)
{
    q.Close();
    q.SQL.Clear();
    const bool oneWarehouse = !warehouse.isEmpty();
    const QString place = oneWarehouse ? QStringLiteral(" and W_Name = :w") : QString();
    // The movements in one pass: kinds 1-3 in, 4-5 sold; then the stock rows.
    q.SQL.Add(QStringLiteral(
                  "select p.P_ID as p_id, coalesce(p.P_Name,'') as p_name, coalesce(p.P_Unit,'') as P_Unit,"
                  " sum(x.jhsl) as jhsl, sum(x.xssl) as xssl, sum(x.kcsl) as kcsl,"
                  " case when sum(x.jhsl) = 0 then 0 else round(sum(x.xssl) * 100 / sum(x.jhsl), 2) end as bl"
                  " from (select s.P_ID,"
                  "  sum(case when s.Zt <= :lastIn then %1 else 0 end) as jhsl,"
                  "  sum(case when s.Zt > :lastIn then %1 else 0 end) as xssl, 0 as kcsl"
                  "  from StockChange s where s.Zt between :firstIn and :lastSold%2 group by s.P_ID"
                  "  union all select P_ID, 0, 0, sum(coalesce(Part_SL,0)) from Stock where true%2 group by P_ID) x"
                  " join PartBasic p on p.P_ID = x.P_ID")
                  .arg(LineQuantitySql(), place));
    q.Param(QStringLiteral("firstIn"), int(StockMovementKind::OpeningStock));
    q.Param(QStringLiteral("lastIn"), int(StockMovementKind::PurchaseReturn));
    q.Param(QStringLiteral("lastSold"), int(StockMovementKind::SalesReturn));
    if (oneWarehouse) q.Param(QStringLiteral("w"), warehouse);
    if (!search.trimmed().isEmpty()) {
        q.SQL.Add(QStringLiteral(" where (p.P_ID ilike :pat or p.P_Name ilike :pat or p.P_Tm ilike :pat"
                                 " or p.P_NameShort ilike :pat)"));
        q.Param(QStringLiteral("pat"), ContainsPattern(search));
    }
    q.SQL.Add(QStringLiteral(" group by p.P_ID, p.P_Name, p.P_Unit order by p.P_ID"));
}

void PrepareSalesTracking(TMyADOQuery& q, const SalesTrackingChoice& choice)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral(
        "select k.P_ID as p_id, k.p_name, k.dw, k.gg, k.kcsl, g.jhrq, coalesce(l.xsrq,'') as xsrq,"
        " coalesce(g.DW_Name,'') as dwname, k.bz"
        " from (select DW_Name, P_ID, max(Date_Time) as jhrq from StockChange where Zt = :purchase"
        "  group by P_ID, DW_Name) g"
        " join (select t.P_ID, coalesce(p.P_Name,'') as p_name, coalesce(p.P_Unit,'') as dw,"
        "  coalesce(p.P_Type,'') as gg, coalesce(p.P_BZ,'') as bz, sum(coalesce(t.Part_SL,0)) as kcsl"
        "  from Stock t join PartBasic p on p.P_ID = t.P_ID group by t.P_ID, p.P_Name, p.P_Unit, p.P_Type, p.P_BZ) k"
        "  on k.P_ID = g.P_ID"
        " left join (select P_ID, max(Date_Time) as xsrq from StockChange where Zt = :sale group by P_ID) l"
        "  on l.P_ID = g.P_ID"
        " where l.xsrq is null"));
    if (!choice.neverSoldOnly) {
        q.SQL.Add(QStringLiteral(" or cast(l.xsrq as timestamp) > cast(g.jhrq as timestamp)"
                                 " + cast(:days as integer) * interval '1 day'"));
        q.Param(QStringLiteral("days"), choice.days);
    }
    q.SQL.Add(QStringLiteral(" order by k.P_ID, g.DW_Name"));
    q.Param(QStringLiteral("purchase"), int(StockMovementKind::PurchaseReceipt));
    q.Param(QStringLiteral("sale"), int(StockMovementKind::Sale));
}

} // namespace finance
