#include "core/stock/StockMovementSummary.h"

#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/stock/FifoCost.h"
#include "core/stock/MovedWorth.h"

#include <QDate>

namespace {

// One period column pair: the kinds it counts, and how its quantity reads a row.
struct Column {
    const char* name;
    const char* kinds;
    // Which of the sums per goods and kind (the statement's "kinds") its quantity reads, over q
    // (base quantity): q = sum(q), aq = sum(abs(q)). Its amount is the sum of what its rows moved
    // (amt, MovedWorth.h).
    const char* quantity;
};

// Quantities of goods counted in split-off units (core/stock/SplitUnits.h) are summed as counts of
// them (each row's quantity holds its own count) and shown in base units, so that twelve pieces of
// 1盒=12片 sum to 1, not to 12 × 0.0833.
//
// In order of the result: the six that come in, the six that go out, and the opening entries of
// the period, which are in no total.
const Column kColumns[] = {
    {"cg", "2", "q"},   {"xt", "5", "aq"},    {"by", "10", "q"},   {"dr", "8", "q"},    {"cfrk", "12", "q"},
    {"kbrk", "13", "q"}, {"xs", "4, 6", "q"}, {"ct", "3", "aq"},   {"bs", "9", "aq"},   {"dc", "7", "aq"},
    {"cfck", "11", "aq"}, {"kbck", "14", "aq"}, {"qcjz", "1", "aq"},
};
constexpr int kInColumns = 6; // the first six come in, the next six go out

// The exact sums per goods of every column: <name>q (quantity, base units) and <name>x (amount).
QString Sums()
{
    QStringList parts;
    for (const Column& c : kColumns) {
        const QString n = QLatin1String(c.name);
        parts << QStringLiteral("coalesce(sum(%1) filter (where Zt in (%2)), 0) / max(uu) as %3q")
                     .arg(QLatin1String(c.quantity), QLatin1String(c.kinds), n)
              << QStringLiteral("coalesce(sum(amt) filter (where Zt in (%1)), 0) as %2x").arg(QLatin1String(c.kinds), n);
    }
    return parts.join(QStringLiteral(",\n       "));
}

// The exact sums of the period columns carried to the row (0 for a goods that did not move).
QString Carried()
{
    QStringList parts;
    for (const Column& c : kColumns)
        parts << QStringLiteral("coalesce(m.%1q, 0) as %1q, coalesce(m.%1x, 0) as %1x").arg(QLatin1String(c.name));
    return parts.join(QStringLiteral(",\n         "));
}

// The exact total of the quantities (suffix "q") or amounts ("x") of the six columns from `first`.
QString Total(const char* suffix, int first)
{
    QStringList parts;
    for (int i = first; i < first + kInColumns; ++i)
        parts << QLatin1String(kColumns[i].name) + QLatin1String(suffix);
    return QStringLiteral("(") + parts.join(QStringLiteral(" + ")) + QStringLiteral(")");
}

// The exact figures of a row in the order they add up (MovedWorth.h): the opening o<x>, the six
// that come in, the six that go out (taken away); <x> is "q" for quantities, "x" for amounts. The
// worth no row of a goods new in the period carried is counted with its purchases (lx).
QStringList Terms(bool amounts)
{
    const QString exact = QLatin1String(amounts ? "x" : "q");
    QStringList terms{QStringLiteral("o") + exact};
    for (int i = 0; i < 2 * kInColumns; ++i)
        terms << (i < kInColumns ? QString() : QStringLiteral("-")) + QLatin1String(kColumns[i].name) + exact;
    if (amounts) terms[1] += QStringLiteral(" + lx");
    return terms;
}

// The rounded running sums r<x>0 .. r<x>12 of a row's terms, computed once per row.
QString RunningSums(bool amounts)
{
    const QStringList terms = Terms(amounts);
    const QString name = QLatin1String(amounts ? "rx" : "rq");
    QStringList out;
    for (int k = 0; k < terms.size(); ++k)
        out << movedworth::RunningSql(terms, k + 1, amounts ? 2 : 4) + QStringLiteral(" as %1%2").arg(name).arg(k);
    return out.join(QStringLiteral(",\n         "));
}

// A row's figures as shown, from its running sums (suffix "sl": quantities, "je": amounts): the
// opening, the six that come in, their total, the six that go out, their total, the closing.
QStringList Shown(const char* suffix)
{
    const QString s = QLatin1String(suffix);
    const QString r = QLatin1String(s == QLatin1String("je") ? "rx" : "rq");
    // The running sum at k less the one at j, named `name`.
    const auto diff = [&](int k, int j, const QString& name) {
        return QStringLiteral("%1%2 - %1%3 as %4%5").arg(r).arg(k).arg(j).arg(name, s);
    };
    QStringList out{QStringLiteral("%1%2 as qc%3").arg(r).arg(0).arg(s)};
    for (int i = 0; i < 2 * kInColumns; ++i) {
        const QString name = QLatin1String(kColumns[i].name);
        out << (i < kInColumns ? diff(i + 1, i, name) : diff(i, i + 1, name));
        if (i == kInColumns - 1) out << diff(kInColumns, 0, QStringLiteral("rkz"));
    }
    out << diff(kInColumns, 2 * kInColumns, QStringLiteral("ckz"))
        << QStringLiteral("%1%2 as qm%3").arg(r).arg(2 * kInColumns).arg(s);
    return out;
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
    // " and <alias>.W_Name = ..." for the warehouses asked; nothing for every warehouse.
    const auto wareOf = [&](const char* alias) {
        return oneWarehouse      ? QStringLiteral(" and %1.W_Name = :w").arg(QLatin1String(alias))
               : someWarehouses ? QStringLiteral(" and %1.W_Name = any(cast(:ws as varchar[]))").arg(QLatin1String(alias))
                                : QString();
    };
    const QString wareOfMovement = wareOf("c");
    // With a goods filter only the goods listed are summed.
    const QString goodsOfMovement = filter ? QStringLiteral(" and c.P_ID in (select P_ID from goods)") : QString();
    const QString movements = movedworth::RowsSql(QStringLiteral("c.Date_Time >= :from and c.Date_Time < :after") +
                                                      wareOfMovement + goodsOfMovement,
                                                  QStringLiteral("c.P_ID, c.Zt, c.Unit_SL, c.Sl"));
    const QString later = movedworth::RowsSql(QStringLiteral("c.Date_Time >= :after") + wareOfMovement + goodsOfMovement,
                                              QStringLiteral("c.P_ID"));
    const QString revaluations = movedworth::RevaluationsSql(
        QStringLiteral("v.Date_Time >= :after") + wareOf("v") +
        (filter ? QStringLiteral(" and v.P_ID in (select P_ID from goods)") : QString()));

    // goods: the goods listed; mv: the movements of the period (a period that ends before it begins
    // has none) with what each moved (MovedWorth.h), and the split-off factor of the few goods that
    // have one; kinds: their sums per goods and kind; sums: the columns per goods, exact; after: the
    // quantity that moved after the period (rolled back from the present stock), from the kept
    // monthly figures (f_StockNetFrom); later: the worth that moved after it, row by row through
    // the date; revalued: what the revaluations after it added; cur: the present stock and its
    // worth; fig: the exact closing (the present less what came after); e: whether a goods with no
    // opening quantity moved before the period (one row through the goods' dated index); r: the
    // exact opening (the closing less the period); running: the rounded
    // running sums of each row's figures, once, whose differences are the figures shown
    // (MovedWorth.h).
    QString sql = QStringLiteral(
        "with goods as (\n"
        "  select b.P_ID, b.P_Name, b.P_Unit from PartBasic b\n"
        "   where coalesce(b.P_ID, '') <> ''%1\n"
        "), mv as (\n"
        "  select c.P_ID, c.Zt,\n"
        "         case when pb.u > 0 then round(coalesce(c.Unit_SL, c.Sl, 0) * pb.u)\n"
        "              else coalesce(c.Unit_SL, c.Sl, 0) end as q,\n"
        "         case when pb.u > 0 then pb.u else 1 end as uu, c.amt\n"
        "    from (%2) c\n"
        "    left join (select b.P_ID, b.Unit_Connec as u from PartBasic b\n"
        "                where coalesce(b.Unit_Connec, 0) > 0 and trim(coalesce(b.P_A_Unit, '')) <> ''\n"
        "                  and trim(b.P_A_Unit) <> trim(coalesce(b.P_Unit, ''))) pb on pb.P_ID = c.P_ID\n"
        "), kinds as (\n"
        "  select P_ID, Zt, max(uu) as uu, sum(q) as q, sum(abs(q)) as aq, sum(amt) as amt\n"
        "    from mv group by P_ID, Zt\n"
        "), sums as (\n"
        "  select P_ID,\n"
        "       %3\n"
        "    from kinds group by P_ID\n"
        "), after as (\n"
        "  select a.P_ID, a.sl as net_after from f_StockNetFrom(:after, %4, '') a\n"
        "), later as (\n"
        "  select c.P_ID, sum(c.w) as w from (%5) c group by c.P_ID\n"
        "), revalued as (\n"
        "  select v.P_ID, sum(v.w) as w from (%6) v group by v.P_ID\n"
        "), cur as (\n"
        "  select s.P_ID, sum(coalesce(s.Part_SL, 0)) as qty, sum(%7) as val\n"
        "    from Stock s left join (%8) lw on lw.P_ID = s.P_ID and lw.W_Name = s.W_Name\n"
        "   where coalesce(s.P_ID, '') <> ''%9 group by s.P_ID\n"
        "), fig as (\n"
        "  select g.P_ID as spid, g.P_Name as spmc, g.P_Unit as dw,\n"
        "         %10,\n"
        "         case when cur.P_ID is null then 0 else cur.qty - coalesce(a.net_after, 0) end as cq,\n"
        "         case when cur.P_ID is null then 0\n"
        "              else cur.val - coalesce(l.w, 0) - coalesce(rv.w, 0) end as cx\n"
        "    from goods g left join sums m on m.P_ID = g.P_ID left join after a on a.P_ID = g.P_ID\n"
        "         left join later l on l.P_ID = g.P_ID left join revalued rv on rv.P_ID = g.P_ID\n"
        "         left join cur on cur.P_ID = g.P_ID\n"
        "), e as (\n"
        "  select fig.*, cq - %11 + %12 as oq, cx - %13 + %14 as ex,\n"
        "         ea.moved is null and round(cq - %11 + %12, 4) = 0 as fresh\n"
        "    from fig left join lateral (select 1 as moved from StockChange c\n"
        "                                 where round(fig.cq - %11 + %12, 4) = 0\n"
        "                                   and c.P_ID = fig.spid and c.Date_Time < :from\n"
        "                                   and coalesce(c.wx_zt, 0) <> 1%16 limit 1) ea on true\n"
        "), r as materialized (\n"
        "  select e.*, case when fresh then 0 else ex end as ox, case when fresh then ex else 0 end as lx from e\n"
        "), running as materialized (\n"
        "  select r.spid, r.spmc, r.dw, round(r.qcjzq, 4) as qcjzsl, round(r.qcjzx, 2) as qcjzje,\n"
        "         %17,\n"
        "         %18\n"
        "    from r\n"
        ")\n"
        "select spid, spmc, dw,\n"
        "       %15,\n"
        "       qcjzsl, qcjzje\n"
        "  from running\n"
        " order by spid");
    // The figures in the order of the result: qc, the six in, rkz, the six out, ckz, qm; each with
    // its quantity and amount.
    const QStringList sl = Shown("sl"), je = Shown("je");
    QStringList figures;
    for (int i = 0; i < sl.size(); ++i)
        figures << sl[i] << je[i];
    sql = sql.arg(filter ? QStringLiteral(
                               "\n     and (b.P_ID ilike f_ContainsPattern(:t) or b.P_Name ilike f_ContainsPattern(:t)"
                               " or b.P_NameShort ilike f_ContainsPattern(:t) or b.P_Tm ilike f_ContainsPattern(:t)"
                               " or b.P_Type ilike f_ContainsPattern(:t) or b.P_Brand ilike f_ContainsPattern(:t))")
                         : QString(),
                  movements, Sums(),
                  oneWarehouse      ? QStringLiteral("array[cast(:w as varchar)]")
                  : someWarehouses ? QStringLiteral("cast(:ws as varchar[])")
                                   : QStringLiteral("null"),
                  later, revaluations, fifocost::StockWorthSql(), fifocost::LotWorthSql(), wareOf("s"));
    sql = sql.arg(Carried(), Total("q", 0), Total("q", kInColumns), Total("x", 0), Total("x", kInColumns),
                  figures.join(QStringLiteral(",\n       ")), wareOfMovement, RunningSums(false), RunningSums(true));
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
