#include "core/stock/StockMovementSummary.h"

#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/stock/FifoCost.h"

#include <QDate>

namespace {

// One period column pair: the kinds it counts, and how its quantity and amount read a row.
struct Column {
    const char* name;
    const char* kinds;
    // Which of the sums per goods and kind (the statement's "kinds") it reads, over q (base
    // quantity), s (line quantity), dj (line price), cb (line cost): q = sum(q), aq = sum(abs(q)),
    // sdj = sum(s * dj), asdj = sum(abs(s) * dj), scb = sum(s * cb), ascb = sum(abs(s) * cb).
    // Sums of exact numbers: a column of several kinds adds up its kinds' sums to the same figure.
    const char* quantity;
    const char* amount;
};

// Quantities of goods counted in split-off units (core/stock/SplitUnits.h) are summed as counts of
// them (each row's quantity holds its own count) and shown in base units, so that twelve pieces of
// 1盒=12片 sum to 1, not to 12 × 0.0833.
//
// In order of the result. Every amount is the stock's value that moved: purchases, splits and
// bundles at the price of their line (the cost they move at); everything else at the worth the row
// moved of the stock (Cb: the cost at which the goods left, came back or came in), not at the price
// the line shows (a transfer's latest purchase price, a sale's selling price, a loss's or overflow's
// entered price, a purchase return's refund), so that a row's amounts add up like its quantities and
// each warehouse's opening on a new set is nothing. Amounts are in yuan, two decimals.
const Column kColumns[] = {
    {"cg", "2", "q", "sdj"},
    {"xt", "5", "aq", "ascb"},
    {"by", "10", "q", "scb"},
    {"dr", "8", "q", "scb"},
    {"cfrk", "12", "q", "asdj"},
    {"kbrk", "13", "q", "asdj"},
    {"xs", "4, 6", "q", "scb"},
    {"ct", "3", "aq", "ascb"},
    {"bs", "9", "aq", "ascb"},
    {"dc", "7", "aq", "ascb"},
    {"cfck", "11", "aq", "asdj"},
    {"kbck", "14", "aq", "asdj"},
    {"qcjz", "1", "aq", "asdj"},
};
constexpr int kInColumns = 6; // the first six come in, the next six go out

QString Sums()
{
    QStringList parts;
    for (const Column& c : kColumns) {
        const QString n = QLatin1String(c.name);
        parts << QStringLiteral("round(coalesce(sum(%1) filter (where Zt in (%2)), 0) / max(uu), 4) as %3sl")
                     .arg(QLatin1String(c.quantity), QLatin1String(c.kinds), n)
              << QStringLiteral("round(coalesce(sum(%1) filter (where Zt in (%2)), 0), 2) as %3je")
                     .arg(QLatin1String(c.amount), QLatin1String(c.kinds), n);
    }
    return parts.join(QStringLiteral(",\n       "));
}

// The exact total of the quantities (`quantity`) or amounts of the six columns from `first`, over
// the sums per goods and kind, before any column is rounded: what the opening is worked out from, so
// that a set with nothing before the period opens it at 0 to the last decimal shown, whatever the
// columns round to one by one.
QString ExactTotal(bool quantity, int first)
{
    QStringList parts;
    for (int i = first; i < first + kInColumns; ++i)
        parts << QStringLiteral("coalesce(sum(%1) filter (where Zt in (%2)), 0)")
                     .arg(QLatin1String(quantity ? kColumns[i].quantity : kColumns[i].amount), QLatin1String(kColumns[i].kinds));
    return QStringLiteral("(") + parts.join(QStringLiteral(" + ")) + (quantity ? QStringLiteral(") / max(uu)") : QStringLiteral(")"));
}

QString Total(const char* suffix, int first)
{
    QStringList parts;
    for (int i = first; i < first + kInColumns; ++i)
        parts << QStringLiteral("coalesce(m.%1%2, 0)").arg(QLatin1String(kColumns[i].name), QLatin1String(suffix));
    return parts.join(QStringLiteral(" + "));
}

QString Fields()
{
    QStringList parts;
    for (const Column& c : kColumns) {
        const QString n = QLatin1String(c.name);
        parts << QStringLiteral("coalesce(m.%1sl, 0) as %1sl, coalesce(m.%1je, 0) as %1je").arg(n);
    }
    return parts.join(QStringLiteral(", "));
}

// The bound after the period's last day on Date_Time ("yyyy-mm-dd hh:mm:ss"): the next day; for a
// text that is no date, the first text after every time of that "day".
QString DayAfter(const QString& day)
{
    const QDate d = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    if (d.isValid()) return d.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    return day + QStringLiteral(" ~");
}

} // namespace

const QStringList& StockMovementSummaryFields()
{
    static const QStringList fields = [] {
        QStringList f{QStringLiteral("spid"), QStringLiteral("spmc"), QStringLiteral("dw"), QStringLiteral("qcsl"),
                      QStringLiteral("qcje")};
        for (int i = 0; i < 2 * kInColumns; ++i) {
            f << QLatin1String(kColumns[i].name) + QStringLiteral("sl") << QLatin1String(kColumns[i].name) + QStringLiteral("je");
            if (i == kInColumns - 1) f << QStringLiteral("rkzsl") << QStringLiteral("rkzje");
        }
        f << QStringLiteral("ckzsl") << QStringLiteral("ckzje") << QStringLiteral("qmsl") << QStringLiteral("qmje")
          << QStringLiteral("qcjzsl") << QStringLiteral("qcjzje");
        return f;
    }();
    return fields;
}

void PrepareStockMovementSummary(TMyADOQuery& q, const TStockBD& bd)
{
    q.Close();
    q.SQL.Clear();
    const bool filter = !bd.GoodsFilter.isEmpty();
    const bool oneWarehouse = !bd.W_Name.isEmpty();
    const bool someWarehouses = !oneWarehouse && !bd.Warehouses.isEmpty();
    const QString wareOfMovement = oneWarehouse      ? QStringLiteral(" and c.W_Name = :w")
                                   : someWarehouses ? QStringLiteral(" and c.W_Name = any(cast(:ws as varchar[]))")
                                                    : QString();
    QString wareOfStock = wareOfMovement;
    wareOfStock.replace(QStringLiteral("c.W_Name"), QStringLiteral("s.W_Name"));

    // goods: the goods listed; mv: the movements of the period (a period that ends before it begins
    // has none), with the split-off factor of the few goods that have one; kinds: their sums per
    // goods and kind; sums: the columns per goods; after: what moved after the period (rolled back
    // from the present stock), from the kept monthly figures (f_StockNetFrom); cur: the present
    // stock and its value.
    QString sql = QStringLiteral(
        "with goods as (\n"
        "  select b.P_ID, b.P_Name, b.P_Unit from PartBasic b\n"
        "   where coalesce(b.P_ID, '') <> ''%1\n"
        "), mv as (\n"
        "  select c.P_ID, c.Zt,\n"
        "         case when pb.u > 0 then round(coalesce(c.Unit_SL, c.Sl, 0) * pb.u)\n"
        "              else coalesce(c.Unit_SL, c.Sl, 0) end as q,\n"
        "         case when pb.u > 0 then pb.u else 1 end as uu, coalesce(c.Sl, 0) as s,\n"
        "         coalesce(c.Dj, 0) as dj, coalesce(c.Cb, 0) as cb\n"
        "    from StockChange c\n"
        "    left join (select b.P_ID, b.Unit_Connec as u from PartBasic b\n"
        "                where coalesce(b.Unit_Connec, 0) > 0 and trim(coalesce(b.P_A_Unit, '')) <> ''\n"
        "                  and trim(b.P_A_Unit) <> trim(coalesce(b.P_Unit, ''))) pb on pb.P_ID = c.P_ID\n"
        "   where c.Date_Time >= :from and c.Date_Time < :after\n"
        "     and coalesce(c.wx_zt, 0) <> 1%2%11\n"
        "), kinds as (\n"
        "  select P_ID, Zt, max(uu) as uu, sum(q) as q, sum(abs(q)) as aq, sum(s * dj) as sdj,\n"
        "         sum(abs(s) * dj) as asdj, sum(s * cb) as scb, sum(abs(s) * cb) as ascb\n"
        "    from mv group by P_ID, Zt\n"
        "), sums as (\n"
        "  select P_ID,\n"
        "       %3,\n"
        "       %15 as rkx, %16 as ckx, %17 as rkq, %18 as ckq\n"
        "    from kinds group by P_ID\n"
        "), after as (\n"
        "  select a.P_ID, a.sl as net_after from f_StockNetFrom(:after, %12, '') a\n"
        "), cur as (\n"
        "  select s.P_ID, sum(coalesce(s.Part_SL, 0)) as qty, sum(%13) as val\n"
        "    from Stock s left join (%14) lw on lw.P_ID = s.P_ID and lw.W_Name = s.W_Name\n"
        "   where coalesce(s.P_ID, '') <> ''%4 group by s.P_ID\n"
        "), r as (\n"
        "  select g.P_ID as spid, g.P_Name as spmc, g.P_Unit as dw, %5,\n"
        "         %6 as rkzsl, %7 as rkzje, %8 as ckzsl, %9 as ckzje,\n"
        "         coalesce(m.rkx, 0) as rkx, coalesce(m.ckx, 0) as ckx, coalesce(m.rkq, 0) as rkq,\n"
        "         coalesce(m.ckq, 0) as ckq,\n"
        "         exists (select 1 from StockChange c where c.P_ID = g.P_ID and c.Date_Time < :from\n"
        "                   and coalesce(c.wx_zt, 0) <> 1%19) as earlier,\n"
        "         case when cur.P_ID is null then 0 else cur.qty - coalesce(a.net_after, 0) end as qmsl,\n"
        "         case when cur.P_ID is null then 0\n"
        "              when coalesce(a.net_after, 0) = 0 then cur.val\n"
        "              when cur.qty = 0 then 0\n"
        "              else (cur.qty - a.net_after) * cur.val / cur.qty end as qmv\n"
        "    from goods g left join sums m on m.P_ID = g.P_ID left join after a on a.P_ID = g.P_ID\n"
        "         left join cur on cur.P_ID = g.P_ID\n"
        ")\n"
        "select spid, spmc, dw, round(qmsl + ckq - rkq, 4) as qcsl,\n"
        "       case when earlier or round(qmsl + ckq - rkq, 4) <> 0 then round(qmv + ckx - rkx, 2) else 0.00 end as qcje,\n"
        "       cgsl, cgje, xtsl, xtje, bysl, byje, drsl, drje, cfrksl, cfrkje, kbrksl, kbrkje,\n"
        "       rkzsl, rkzje,\n"
        "       xssl, xsje, ctsl, ctje, bssl, bsje, dcsl, dcje, cfcksl, cfckje, kbcksl, kbckje,\n"
        "       ckzsl, ckzje,\n"
        "       qmsl, round(qmv, 2) as qmje, qcjzsl, qcjzje\n"
        "  from r\n"
        " order by spid");
    sql = sql.arg(filter ? QStringLiteral(
                               "\n     and (b.P_ID ilike f_ContainsPattern(:t) or b.P_Name ilike f_ContainsPattern(:t)"
                               " or b.P_NameShort ilike f_ContainsPattern(:t) or b.P_Tm ilike f_ContainsPattern(:t)"
                               " or b.P_Type ilike f_ContainsPattern(:t) or b.P_Brand ilike f_ContainsPattern(:t))")
                         : QString(),
                  wareOfMovement, Sums(), wareOfStock, Fields(), Total("sl", 0), Total("je", 0),
                  Total("sl", kInColumns), Total("je", kInColumns));
    // With a goods filter only the goods listed are summed.
    sql = sql.arg(filter ? QStringLiteral(" and c.P_ID in (select P_ID from goods)") : QString(),
                  oneWarehouse      ? QStringLiteral("array[cast(:w as varchar)]")
                  : someWarehouses ? QStringLiteral("cast(:ws as varchar[])")
                                   : QStringLiteral("null"),
                  fifocost::StockWorthSql(), fifocost::LotWorthSql());
    sql = sql.arg(ExactTotal(false, 0), ExactTotal(false, kInColumns), ExactTotal(true, 0), ExactTotal(true, kInColumns),
                  wareOfMovement);
    q.SQL.Add(sql);
    q.Param(QStringLiteral("from"), bd.DateFrom);
    q.Param(QStringLiteral("after"), DayAfter(bd.DateTo));
    if (filter) q.Param(QStringLiteral("t"), bd.GoodsFilter);
    if (oneWarehouse) q.Param(QStringLiteral("w"), bd.W_Name);
    if (someWarehouses) q.Param(QStringLiteral("ws"), SqlArrayOf(bd.Warehouses));
}

void StockMovementSummary(TMyADOQuery& rows, const TStockBD& bd)
{
    PrepareStockMovementSummary(rows, bd);
    rows.Open();
}
