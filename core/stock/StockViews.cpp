/*
 * Builds the SQL behind the stock pages: stock per goods, per warehouse, per class, the lots of
 * one goods and its sales. The Prepare functions close the caller's dataset, clear its SQL, add
 * the text piece by piece and bind the parameters; opening it is left to the caller. CostingOf and
 * GoodsSales run a query of their own and return the values. Worth comes from StockWorthSql, which
 * is used here with the Stock row aliased s and LotWorthSql joined as lw, so these aliases must
 * stay. Optional conditions start with "and", so they have to be added after a where clause and
 * before the grouping or ordering.
 */
#include "core/stock/StockViews.h"

#include "core/Kinds.h"
#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/stock/FifoCost.h"
#include "core/stock/StockLots.h"

namespace StockViews {

namespace {

// " and <column> = :w" or " and <column> = any(:ws)", bound; nothing for every warehouse.
void WarehouseCondition(TMyADOQuery& q, const QString& column, const Warehouses& w)
{
    // A single warehouse wins over the list: with both set, the list is ignored.
    if (!w.one.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and %1 = :w").arg(column));
        q.Param(QStringLiteral("w"), w.one);
    } else if (!w.all.isEmpty()) {
        // The names travel as one array parameter, so the SQL text stays the same for one
        // warehouse or twenty.
        q.SQL.Add(QStringLiteral(" and %1 = any(cast(:ws as varchar[]))").arg(column));
        q.Param(QStringLiteral("ws"), SqlArrayOf(w.all));
    }
}

// Date_Time is text, "yyyy-mm-dd hh:mm:ss", so a bare day sorts before the times of that day and
// can serve as a bound in a text comparison.
QString Day(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The cost a unit of the stock row `s` is shown at, LotWorthSql() joined as `lw`: where the goods
// has lots there and the row holds something, what the row is worth over its quantity (so that the
// cost shown times the quantity is the worth shown beside it); else the stock cost.
QString UnitWorthSql()
{
    // The test for a quantity other than 0 also guards the division. The cost is cut to four
    // decimals, so cost times quantity meets the worth up to that rounding: a worth of 10 over 3
    // units gives 3.3333, and times 3 that is 9.9999.
    return QStringLiteral("(case when lw.P_ID is not null and coalesce(s.Part_SL, 0) <> 0"
                          " then round(%1 / s.Part_SL, 4) else s.Part_CB end)")
        .arg(fifocost::StockWorthSql());
}

} // namespace

// The inner select sums the Stock rows per goods, the outer one derives the average cost, the
// worth and the text from these sums. The joins are inner, so a goods without a Stock row, or
// whose class is not in Part_Class, is not listed.
void PrepareStockList(TMyADOQuery& q, bool hideZero, const Warehouses& w, const QString& search,
                      const QStringList& types)
{
    q.Close();
    q.SQL.Clear();
    // Unit_SL spells the quantity in base and split-off units. The count of split-off units is
    // rounded first, so that a piece stored as 0.0833 of a pack of 12 (0.9996) counts as 1. With
    // 12 to the pack, 2.5 becomes 30 pieces: trunc(30 / 12) = 2 packs, and 30 - 2 * 12 = 6 pieces.
    // As trunc goes towards zero, -2.5 gives -2 and -6. A factor of 1 or less, or none, shows the
    // quantity rounded to whole base units.
    q.SQL.Add(QStringLiteral(
        "select g.P_ID, g.P_Name, g.P_Unit, g.P_Type, g.NoteName, g.P_Address, g.qty as zsl,"
        " case when g.qty = 0 then 0 else round(g.val / g.qty, 4) end as cb, round(g.val, 4) as zje,"
        " g.P_RetailPrice, round(coalesce(g.P_RetailPrice, 0) * g.qty, 4) as xsze, g.P_A_Unit, g.Unit_Connec_BZ,"
        " case when coalesce(g.Unit_Connec, 0) <= 1 then round(g.qty)::bigint::text || coalesce(g.P_Unit, '')"
        "      else trunc(round(g.qty * g.Unit_Connec) / g.Unit_Connec)::bigint::text || coalesce(g.P_Unit, '')"
        "           || (round(g.qty * g.Unit_Connec)"
        "               - trunc(round(g.qty * g.Unit_Connec) / g.Unit_Connec) * g.Unit_Connec)::bigint::text"
        "           || coalesce(g.P_A_Unit, '') end as Unit_SL"
        " from (select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, c.NoteName, b.P_Address, b.P_RetailPrice, b.P_A_Unit,"
        "              b.Unit_Connec, b.Unit_Connec_BZ, sum(coalesce(s.Part_SL, 0)) as qty,"
        "              sum(%1) as val"
        "         from Stock s join PartBasic b on b.P_ID = s.P_ID join Part_Class c on c.Child_Num = b.P_Specifications"
        "         left join (%2) lw on lw.P_ID = s.P_ID and lw.W_Name = s.W_Name"
        "        where true").arg(fifocost::StockWorthSql(), fifocost::LotWorthSql()));
    // This drops single Stock rows before they are summed, not goods by their total: 5 in one
    // warehouse and -5 in another still list the goods, with a quantity of 0.
    if (hideZero) q.SQL.Add(QStringLiteral(" and coalesce(s.Part_SL, 0) <> 0"));
    WarehouseCondition(q, QStringLiteral("s.W_Name"), w);
    if (!types.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and b.P_Specifications = any(cast(:types as varchar[]))"));
        q.Param(QStringLiteral("types"), SqlArrayOf(types));
    }
    if (!search.isEmpty()) {
        q.SQL.Add(QStringLiteral(
            " and (b.P_ID ilike f_ContainsPattern(:t) or b.P_Name ilike f_ContainsPattern(:t)"
            " or b.P_NameShort ilike f_ContainsPattern(:t) or b.P_Type ilike f_ContainsPattern(:t)"
            " or b.P_Brand ilike f_ContainsPattern(:t) or b.P_Tm ilike f_ContainsPattern(:t))"));
        q.Param(QStringLiteral("t"), search);
    }
    // Grouping by P_ID alone lets the other PartBasic columns be selected because PostgreSQL
    // derives them from the table's primary key; NoteName comes from another table and must be
    // named. The bracket closes the inner select, so conditions on s or b cannot follow it.
    q.SQL.Add(QStringLiteral(" group by b.P_ID, c.NoteName) g order by g.P_ID"));
}

// Names a pivot column, such as F_1_sl for the first warehouse. PrepareDistribution counts n from
// 1 in the order of its warehouse list, so a reader of the result has to use the same list in the
// same order.
QString DistributionField(int n, const char* suffix)
{
    return QStringLiteral("F_%1_%2").arg(n).arg(QLatin1String(suffix));
}

// Gives one row per goods with an id, in stock or not, with five columns for each warehouse in
// wares, followed by the totals.
void PrepareDistribution(TMyADOQuery& q, const QStringList& wares, const QString& search)
{
    q.Close();
    q.SQL.Clear();
    // One pass over the stock rows of the warehouses shown, pivoted per warehouse.
    const QString worth = fifocost::StockWorthSql();
    QStringList cols;
    for (int i = 0; i < wares.size(); ++i) {
        const int n = i + 1;
        // The filter makes an aggregate see the rows of one warehouse. Without such a row sum and
        // max give null, which the coalesce around them turns into 0.
        const QString in = QStringLiteral("filter (where s.W_Name = :w%1)").arg(n);
        // With one Stock row per goods and warehouse, max merely picks that row's cost; it is
        // there because the grouped select needs an aggregate.
        cols << QStringLiteral("coalesce(sum(s.Part_SL) %1, 0) as %2").arg(in, DistributionField(n, "sl"))
             << QStringLiteral("coalesce(max(%3) %1, 0) as %2").arg(in, DistributionField(n, "cb"), UnitWorthSql())
             << QStringLiteral("round(coalesce(sum(%3) %1, 0), 4) as %2").arg(in, DistributionField(n, "cbzj"), worth)
             << QStringLiteral("case when count(*) %1 > 0 then coalesce(b.P_RetailPrice, 0) else 0 end as %2")
                    .arg(in, DistributionField(n, "xsj"))
             << QStringLiteral("round(coalesce(sum(s.Part_SL) %1, 0) * coalesce(b.P_RetailPrice, 0), 4) as %2")
                    .arg(in, DistributionField(n, "xszj"));
    }
    // The totals need no filter, since the join already keeps to the warehouses in wares. They are
    // rounded once over the whole sum, so they can differ in the last decimal from the rounded
    // columns added up.
    cols << QStringLiteral("coalesce(sum(s.Part_SL), 0) as sl")
         << QStringLiteral("round(coalesce(sum(%1), 0), 4) as cbzj").arg(worth)
         << QStringLiteral("round(coalesce(sum(s.Part_SL), 0) * coalesce(b.P_RetailPrice, 0), 4) as xszj");
    // The warehouse condition stands in the join and not in the where clause; there it would
    // remove the goods that have no stock in these warehouses.
    q.SQL.Add(QStringLiteral("select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, c.NoteName, b.P_NameShort, %1, b.P_RetailPrice"
                             " from PartBasic b left join Part_Class c on c.Child_Num = b.P_Specifications"
                             " left join Stock s on s.P_ID = b.P_ID and s.W_Name = any(cast(:ws as varchar[]))"
                             " left join (%2) lw on lw.P_ID = s.P_ID and lw.W_Name = s.W_Name"
                             " where coalesce(b.P_ID, '') <> ''")
                  .arg(cols.join(QStringLiteral(", ")), fifocost::LotWorthSql()));
    q.Param(QStringLiteral("ws"), SqlArrayOf(wares));
    for (int i = 0; i < wares.size(); ++i)
        q.Param(QStringLiteral("w%1").arg(i + 1), wares[i]);
    // A search of nothing but spaces counts as no search; other text is bound as it was typed.
    if (!search.trimmed().isEmpty()) {
        q.SQL.Add(QStringLiteral(" and (b.P_ID ilike f_ContainsPattern(:t) or b.P_Name ilike f_ContainsPattern(:t)"
                                 " or b.P_NameShort ilike f_ContainsPattern(:t))"));
        q.Param(QStringLiteral("t"), search);
    }
    q.SQL.Add(QStringLiteral(" group by b.P_ID, b.P_Name, b.P_Unit, b.P_Type, c.NoteName, b.P_NameShort, b.P_RetailPrice"
                             " order by b.P_ID"));
}

// Gives one row per warehouse that has Stock rows of known goods. Here zcb is the worth at cost
// and zje the value at retail price, while in PrepareStockList zje is the worth at cost.
void PrepareWarehouseSummary(TMyADOQuery& q, const Warehouses& w)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("select s.W_Name as w_name, sum(coalesce(s.Part_SL, 0)) as zsl,"
                             " round(sum(%1), 4) as zcb,"
                             " round(sum(coalesce(s.Part_SL, 0) * coalesce(b.P_RetailPrice, 0)), 4) as zje"
                             " from Stock s join PartBasic b on b.P_ID = s.P_ID"
                             " left join (%2) lw on lw.P_ID = s.P_ID and lw.W_Name = s.W_Name where true")
                  .arg(fifocost::StockWorthSql(), fifocost::LotWorthSql()));
    WarehouseCondition(q, QStringLiteral("s.W_Name"), w);
    q.SQL.Add(QStringLiteral(" group by s.W_Name order by s.W_Name"));
}

// The same figures as PrepareWarehouseSummary, per goods class. An empty types or warehouses list
// sets no limit.
void PrepareCategorySummary(TMyADOQuery& q, const QStringList& types, const QStringList& warehouses)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("select b.P_Specifications, c.NoteName, sum(coalesce(s.Part_SL, 0)) as zsl,"
                             " round(sum(%1), 4) as zcb,"
                             " round(sum(coalesce(s.Part_SL, 0) * coalesce(b.P_RetailPrice, 0)), 4) as zje"
                             " from Stock s join PartBasic b on b.P_ID = s.P_ID"
                             " join Part_Class c on c.Child_Num = b.P_Specifications"
                             " left join (%2) lw on lw.P_ID = s.P_ID and lw.W_Name = s.W_Name where true")
                  .arg(fifocost::StockWorthSql(), fifocost::LotWorthSql()));
    WarehouseCondition(q, QStringLiteral("s.W_Name"), Warehouses{QString(), warehouses});
    if (!types.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and b.P_Specifications = any(cast(:types as varchar[]))"));
        q.Param(QStringLiteral("types"), SqlArrayOf(types));
    }
    q.SQL.Add(QStringLiteral(" group by b.P_Specifications, c.NoteName order by b.P_Specifications"));
}

// An unknown goods and one with a blank P_Costing both give an empty string, so the caller cannot
// tell them apart.
QString CostingOf(const QString& goodsId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select P_Costing from PartBasic where P_ID = :g"));
    q.Param(QStringLiteral("g"), goodsId);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName("P_Costing").AsString().trimmed();
}

// Returns four items for a select list; row is the table name or alias put before the columns. A
// line with Dj 10, dzl 0.9 and Sl 3 gives a zje of 27; a sales return with Cb 6 and Sl -2 gives dj
// 6, dzl 1, sl 2 and zje 12.
QString LotFiguresSql(const QString& row)
{
    // A sales return's lot came back, and a transfer's lot came in, at its cost (Cb, the cost it
    // left at), without a rate; every other lot at its line's price and rate. A sales return's lot,
    // which the ledger stores negative, is what came in all the same.
    const QString back = QStringLiteral("%1.Zt in (%2, %3)")
                             .arg(row)
                             .arg(int(StockMovementKind::SalesReturn))
                             .arg(int(StockMovementKind::TransferIn));
    const QString dj = QStringLiteral("(case when %1 then coalesce(%2.Cb, 0) else coalesce(%2.Dj, 0) end)").arg(back, row);
    const QString dzl = QStringLiteral("(case when %1 then 1 else coalesce(%2.dzl, 1) end)").arg(back, row);
    const QString sl = QStringLiteral("abs(coalesce(%1.Sl, 0))").arg(row);
    // The amount repeats the three expressions because SQL cannot use a column alias within the
    // select list that defines it.
    return QStringLiteral("%1 as dj, %2 as dzl, %3 as sl, round(%1 * %2 * %3, 4) as zje").arg(dj, dzl, sl);
}

// Lists the lots of one goods, oldest first, including those with nothing left, as T_SL is not
// filtered on.
void PrepareLots(TMyADOQuery& q, const QString& goodsId, const Warehouses& w)
{
    q.Close();
    q.SQL.Clear();
    // l: each lot with its price, rate and quantity as it came in (LotFiguresSql) and what is left
    // of it. What is left is worth its base quantity at the lot's price per base unit, the price the
    // lots' worth is counted at everywhere (StockLots::LotPriceSql).
    q.SQL.Add(QStringLiteral(
                  "select id, Date_Time, T_P_Unit, T_P_Tm, dj, dzl, sl, zje, W_Name,"
                  " Useful_Life, zt, t_sl, round(t_sl * lp, 4) as t_je, ph"
                  " from (select Auto_ID, id, Date_Time, T_P_Unit, T_P_Tm, %2 as lp, %3,"
                  "  W_Name, Useful_Life, Zt as zt, coalesce(T_SL, 0) as t_sl, ph"
                  "  from StockChange where P_ID = :g and Zt in (%1)")
                  .arg(LotMovementKindsSql(), StockLots::LotPriceSql(), LotFiguresSql(QStringLiteral("StockChange"))));
    q.Param(QStringLiteral("g"), goodsId);
    WarehouseCondition(q, QStringLiteral("W_Name"), w);
    // The warehouse condition had to go in before this bracket, inside the inner select. Auto_ID
    // keeps lots with the same time in a fixed order.
    q.SQL.Add(QStringLiteral(") l order by Date_Time, Auto_ID"));
}

// Gives one line per Stock row of the goods, without summing; a warehouse without such a row does
// not appear.
void PrepareGoodsDistribution(TMyADOQuery& q, const QString& goodsId, const QStringList& warehouses)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("select s.W_Name as w_name, s.Part_SL, %3 as Part_CB, round(%1, 4) as zje"
                             " from Stock s left join (%2) lw on lw.P_ID = s.P_ID and lw.W_Name = s.W_Name"
                             " where s.P_ID = :g")
                  .arg(fifocost::StockWorthSql(), fifocost::LotWorthSql(), UnitWorthSql()));
    q.Param(QStringLiteral("g"), goodsId);
    WarehouseCondition(q, QStringLiteral("s.W_Name"), Warehouses{QString(), warehouses});
    q.SQL.Add(QStringLiteral(" order by s.W_Name"));
}

// Sums kinds 4 and 5 of one goods in one chain, both days included. With Dj 10, dzl 0.9, Cb 6 and
// Sl 2, je is 18 and lr is (9 - 6) * 2 = 6; a row with Sl -1 takes 9 and 3 off again.
SalesFigures GoodsSales(const QString& goodsId, const QString& chainId, const QDate& from, const QDate& to)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral(
        "select coalesce(sum(Unit_SL), 0) as sl,"
        " round(coalesce(sum(coalesce(Dj, 0) * coalesce(Sl, 0) * coalesce(dzl, 1)), 0), 4) as je,"
        " round(coalesce(sum((coalesce(Dj, 0) * coalesce(dzl, 1) - coalesce(Cb, 0)) * coalesce(Sl, 0)), 0), 4) as lr"
        " from StockChange where P_ID = :g and Zt in (4, 5) and Chain_ID = :c"
        " and Date_Time >= :d1 and Date_Time < :d2"));
    q.Param(QStringLiteral("g"), goodsId);
    q.Param(QStringLiteral("c"), chainId);
    q.Param(QStringLiteral("d1"), Day(from));
    // The upper bound is the day after and is excluded, so that the last day counts up to its
    // final second.
    q.Param(QStringLiteral("d2"), Day(to.addDays(1)));
    q.Open();
    // An aggregate without group by returns exactly one row, so no check for an empty result is
    // needed; without matching movements the three figures are 0.
    return {q.FieldByName("sl").AsCurrency(), q.FieldByName("je").AsCurrency(), q.FieldByName("lr").AsCurrency()};
}

} // namespace StockViews
