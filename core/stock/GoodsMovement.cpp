/*
 * Turns a filter of period, warehouse, goods and document type into one statement that lists
 * ledger rows with the worth left after each of them. The filter becomes conditions on the ledger,
 * the worth is worked backwards from what the stock is worth now, and the document type is applied
 * last, to the finished rows. That statement is only composed and its parameters bound here; the
 * caller opens the query. A type is tied to its movement kinds by its position in the list of
 * types alone. A separate reading gives the present stock quantity under the same warehouse rule.
 */
#include "core/stock/GoodsMovement.h"

#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/stock/FifoCost.h"
#include "core/stock/MovedWorth.h"

namespace {

QString Day(const QDate& d)
{
    // The text carries no time, so as a bound it means the start of that day. An invalid QDate
    // gives an empty string.
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

const QStringList& GoodsMovementTypes()
{
    // The order is a key: GoodsMovementKinds switches on the index of a text in this list, so a
    // type inserted or moved here needs its case changed there too.
    static const QStringList types{QStringLiteral("所有单据"), QStringLiteral("期初建账"), QStringLiteral("进货单"),
                                   QStringLiteral("进货退货单"), QStringLiteral("销售单"), QStringLiteral("销售退货单"),
                                   QStringLiteral("调拔单"),   QStringLiteral("报损单"), QStringLiteral("报溢单"),
                                   QStringLiteral("拆分单"),   QStringLiteral("捆绑单")};
    return types;
}

// An empty result means no filter by kind, which is what index 0 and any index outside the list
// get. Kind 6 belongs to none of the types, so its rows are listed only when there is no such
// filter.
QList<int> GoodsMovementKinds(int typeIndex)
{
    switch (typeIndex) {
    case 1: return {1};
    case 2: return {2};
    case 3: return {3};
    case 4: return {4};
    case 5: return {5};
    // One type can cover two kinds with opposite directions: the statement below counts 8 as
    // coming in (rsl) and 7 as going out (csl).
    case 6: return {7, 8};
    case 7: return {9};
    case 8: return {10};
    case 9: return {11, 12};
    case 10: return {13, 14};
    default: return {};
    }
}

// Works the worth after a row backwards from today. Say a pair is worth 100 now, 10 came in after
// the period, nothing was revalued, and the period holds a row of +30 followed by one of -20.
// After the last row the worth is 100 - 10 = 90; after the first it is 100 - 10 - (-20) = 110, and
// 110 - 20 is 90 again. The window and the final order both use Date_Time and then Auto_ID; they
// must stay the same, or the balance no longer runs from row to row.
void PrepareGoodsMovement(TMyADOQuery& q, const GoodsMovementFilter& f)
{
    q.Close();
    q.SQL.Clear();
    // The rows of the goods and warehouses asked, every kind: the worth after a row counts them all.
    QString where = QStringLiteral("c.Date_Time >= :d1 and c.Date_Time < :d2");
    // A single warehouse wins over the list; with both empty no condition is added and every
    // warehouse counts.
    if (!f.warehouse.isEmpty()) {
        where += QStringLiteral(" and c.W_Name = :w");
        q.Param(QStringLiteral("w"), f.warehouse);
    } else if (!f.warehouses.isEmpty()) {
        where += QStringLiteral(" and c.W_Name = any(cast(:ws as varchar[]))");
        q.Param(QStringLiteral("ws"), SqlArrayOf(f.warehouses));
    }
    // An exact goods id wins over the search text. A text of blanks only is empty once trimmed and
    // adds no condition.
    if (!f.goodsId.isEmpty()) {
        where += QStringLiteral(" and c.P_ID = :g");
        q.Param(QStringLiteral("g"), f.goodsId);
    } else if (!f.search.trimmed().isEmpty()) {
        where += QStringLiteral(
            " and c.P_ID in (select b.P_ID from PartBasic b where b.P_ID ilike f_ContainsPattern(:t)"
            " or b.P_Name ilike f_ContainsPattern(:t) or b.P_NameShort ilike f_ContainsPattern(:t)"
            " or b.P_Tm ilike f_ContainsPattern(:t) or b.P_Brand ilike f_ContainsPattern(:t)"
            " or b.P_Type ilike f_ContainsPattern(:t))");
        q.Param(QStringLiteral("t"), f.search.trimmed());
    }
    q.Param(QStringLiteral("d1"), Day(f.from));
    // The end is exclusive and one day on: a period up to 31 March binds 1 April, so a row of 31
    // March 23:59 is still inside. The same :d2 begins the rows counted as later, so no row is
    // counted twice or missed between the two.
    q.Param(QStringLiteral("d2"), Day(f.to.addDays(1)));
    QString kinds;
    const QList<int> list = GoodsMovementKinds(f.typeIndex);
    // The kinds go into the outer where, after the running worth is done. Put into the inner
    // condition, they would take the other kinds' rows out of the sum and shift every worth before
    // them.
    if (!list.isEmpty()) {
        QStringList k;
        for (int z : list) k << QString::number(z);
        kinds = QStringLiteral(" where c.Zt in (%1)").arg(k.join(QLatin1Char(',')));
    }

    // mv: the period's rows with what each moved (core/stock/MovedWorth.h); pairs: their goods and
    // warehouses; later: what moved there after the period; cur: what each pair is worth now (what
    // 库存情况 shows), its lots read through the lot indexes of those pairs alone; revalued: the
    // revaluations since the period began. The worth after a row is what its goods is worth now in
    // its warehouse less everything that moved or was revalued there after the row. A row's 入库 and
    // 出库 amounts are what it moved (amt) with its sign: goods that came back at a cost below zero
    // lower the worth, and the row runs from the one before by them.
    q.SQL.Add(QStringLiteral(
                  "with mv as (%1),\n"
                  " pairs as (select distinct P_ID, W_Name from mv),\n"
                  " later as (select c.P_ID, c.W_Name, sum(c.w) as w from (%2) c group by c.P_ID, c.W_Name),\n"
                  " cur as (select s.P_ID, s.W_Name, %3 as val from pairs p join Stock s on s.P_ID = p.P_ID and s.W_Name = p.W_Name\n"
                  "          left join (%4) lw on lw.P_ID = s.P_ID and lw.W_Name = s.W_Name),\n"
                  " revalued as materialized (%5),\n"
                  " run as (\n"
                  "  select mv.*, coalesce(cur.val, 0) - coalesce(l.w, 0)\n"
                  "         - coalesce(sum(mv.w) over (partition by mv.P_ID, mv.W_Name order by mv.Date_Time desc, mv.Auto_ID desc\n"
                  "                                    rows between unbounded preceding and 1 preceding), 0)\n"
                  "         - coalesce((select sum(v.w) from revalued v where v.P_ID = mv.P_ID and v.W_Name = mv.W_Name\n"
                  "                       and v.Date_Time > mv.Date_Time), 0) as worth\n"
                  "    from mv left join cur on cur.P_ID = mv.P_ID and cur.W_Name = mv.W_Name\n"
                  "         left join later l on l.P_ID = mv.P_ID and l.W_Name = mv.W_Name)\n"
                  "select c.Auto_ID, c.id, c.Zt as zt, c.Ztsm as ztsm, c.P_ID, b.P_Name as p_name,\n"
                  "       round(coalesce(c.Dj, 0) * coalesce(c.dzl, 1), 4) as sj, c.KC_sl,\n"
                  "       case when coalesce(c.KC_sl, 0) = 0 then 0 else round(c.worth / c.KC_sl, 4) end as Cb,\n"
                  "       c.Date_Time, c.T_P_Unit, c.U_Name, c.W_Name, c.Personnel_Name, c.Settlement, c.bz,\n"
                  "       round(coalesce(c.Dj, 0) * abs(coalesce(c.Sl, 0)) * coalesce(c.dzl, 1), 4) as zje,\n"
                  "       x.rsl, x.csl,\n"
                  "       case when x.rsl = 0 then 0 else round(x.rzje / x.rsl, 4) end as rsj,\n"
                  "       case when x.csl = 0 then 0 else round(x.czje / x.csl, 4) end as csj,\n"
                  "       round(x.rzje, 4) as rzje, round(x.czje, 4) as czje, round(c.worth, 4) as cbzje\n"
                  "  from run c join PartBasic b on b.P_ID = c.P_ID\n"
                  " cross join lateral (select\n"
                  "   case when c.Zt in (1, 2, 5, 8, 10, 12, 13) then abs(coalesce(c.Sl, 0)) else 0 end as rsl,\n"
                  "   case when c.Zt = 4 then coalesce(c.Sl, 0)\n"
                  "        when c.Zt in (3, 6, 7, 9, 11, 14) then abs(coalesce(c.Sl, 0)) else 0 end as csl,\n"
                  "   case when c.Zt in (1, 2, 5, 8, 10, 12, 13) then c.amt else 0 end as rzje,\n"
                  "   case when c.Zt in (3, 4, 6, 7, 9, 11, 14) then c.amt else 0 end as czje) x\n"
                  "%6\n"
                  " order by c.Date_Time, c.Auto_ID")
                  .arg(movedworth::RowsSql(where),
                       movedworth::RowsSql(QStringLiteral("c.Date_Time >= :d2 and (c.P_ID, c.W_Name) in (select P_ID, W_Name from pairs)"),
                                           QStringLiteral("c.P_ID, c.W_Name")),
                       fifocost::StockWorthSql(QStringLiteral("s"), QStringLiteral("lw")),
                       fifocost::PairLotWorthSql(QStringLiteral("(select array_agg(p.P_ID || '|' || p.W_Name) from pairs p)")),
                       movedworth::RevaluationsSql(QStringLiteral("v.Date_Time >= :d1 and (v.P_ID, v.W_Name) in (select P_ID, W_Name from pairs)")),
                       kinds));
}

// Gives a null QVariant when no Stock row matches, which differs from a quantity of 0: two rows of
// 5 and -5 give 0, not null.
QVariant GoodsStockQuantity(const QString& goodsId, const QString& warehouse, const QStringList& warehouses)
{
    TMyADOQuery q;
    // An aggregate without group by returns one row even when nothing matches, so the fields can
    // be read straight after Open; the count tells a missing stock row from a sum.
    q.SQL.Add(QStringLiteral("select sum(Part_SL) as sl, count(*) as n from Stock where P_ID = :g"));
    q.Param(QStringLiteral("g"), goodsId);
    if (!warehouse.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and W_Name = :w"));
        q.Param(QStringLiteral("w"), warehouse);
    } else if (!warehouses.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and W_Name = any(cast(:ws as varchar[]))"));
        q.Param(QStringLiteral("ws"), SqlArrayOf(warehouses));
    }
    q.Open();
    if (q.FieldByName("n").AsInteger() == 0) return {};
    return q.FieldByName("sl").Value();
}
