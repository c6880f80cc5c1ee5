#include "core/stock/MovedWorth.h"

#include "core/stock/StockLots.h"

namespace movedworth {

namespace {

// The kinds whose rows come in (a lot, or a bundle's product) and go out.
const char* const kInKinds = "1, 2, 5, 8, 10, 12, 13";
const char* const kLotKinds = "1, 2, 5, 8, 10, 12";
const char* const kOutKinds = "3, 4, 6, 7, 9, 11, 14";

// The expression of a term without its sign, and whether it is taken away.
QString Bare(const QString& term, bool* subtracted)
{
    const QString t = term.trimmed();
    *subtracted = t.startsWith(QLatin1Char('-'));
    return *subtracted ? t.mid(1).trimmed() : t;
}

} // namespace

QString RowsSql(const QString& where, const QString& columns)
{
    // The base quantity, the line quantity and the row's cost per line unit.
    const QString u = QStringLiteral("coalesce(c.Unit_SL, c.Sl, 0)");
    const QString sl = QStringLiteral("coalesce(c.Sl, 0)");
    const QString cost = QStringLiteral("coalesce(case when c.Zt in (1, 2, 11, 12, 13, 14) then c.Dj else c.Cb end, 0)");
    // The split-off units per base unit of a row in the goods' split-off unit, from the goods joined
    // (b: the goods costed first in, first out; none for every other goods).
    const QString split = QStringLiteral(
        "(case when coalesce(b.Unit_Connec, 0) > 0 and trim(coalesce(c.T_P_Unit, '')) <> ''"
        " and trim(c.T_P_Unit) <> trim(coalesce(b.P_Unit, '')) and trim(c.T_P_Unit) = trim(coalesce(b.P_A_Unit, ''))"
        " then b.Unit_Connec end)");
    const QString worth = QStringLiteral(
                              "(case when b.P_ID is not null and c.Zt in (%1) then abs(%2) * %3"
                              " when b.P_ID is not null and c.Zt in (%4) and c.Lot_Worth is not null then c.Lot_Worth"
                              " + case when %2 = 0 then 0 else (abs(%2) - coalesce(c.Lot_SL, 0)) * abs(%5) * %6 / abs(%2) end"
                              " else abs(%5) * %6 end)")
                              .arg(QLatin1String(kLotKinds), u, StockLots::LotPriceSql(QStringLiteral("c"), split),
                                   QLatin1String(kOutKinds), sl, cost);
    return QStringLiteral("select %6, x.amt, case when c.Zt in (%1) then x.amt else -x.amt end as w"
                          "  from StockChange c"
                          "  left join (select g.P_ID, g.P_Unit, g.P_A_Unit, g.Unit_Connec from PartBasic g"
                          "              where g.P_Costing = '%2') b on b.P_ID = c.P_ID"
                          "  cross join lateral (select (case when c.Zt in (2, 4, 6, 8, 10) then sign(%3) else 1 end)"
                          "                             * %4 as amt) x"
                          " where coalesce(c.wx_zt, 0) <> 1%5")
        .arg(QLatin1String(kInKinds), kCostingFifo, sl, worth,
             where.trimmed().isEmpty() ? QString() : QStringLiteral(" and (") + where + QLatin1Char(')'),
             columns.isEmpty() ? QStringLiteral("c.*") : columns);
}

QString RevaluationsSql(const QString& where)
{
    return QStringLiteral("select v.P_ID, v.W_Name, v.Date_Time,"
                          "       (coalesce(v.H_CB, 0) - coalesce(v.Y_CB, 0)) * coalesce(v.SL, 0) as w"
                          "  from CB_Change v"
                          " where not exists (select 1 from PartBasic f where f.P_ID = v.P_ID and f.P_Costing = '%1')%2")
        .arg(kCostingFifo, where.trimmed().isEmpty() ? QString() : QStringLiteral(" and (") + where + QLatin1Char(')'));
}

QString RunningSql(const QStringList& terms, int count, int decimals)
{
    QString sum;
    for (int i = 0; i < count && i < terms.size(); ++i) {
        bool minus = false;
        const QString t = Bare(terms[i], &minus);
        sum += (i == 0 ? (minus ? QStringLiteral("-") : QString()) : (minus ? QStringLiteral(" - ") : QStringLiteral(" + "))) +
               QStringLiteral("(%1)").arg(t);
    }
    if (sum.isEmpty()) sum = QStringLiteral("0");
    return QStringLiteral("round(%1, %2)").arg(sum).arg(decimals);
}

} // namespace movedworth
