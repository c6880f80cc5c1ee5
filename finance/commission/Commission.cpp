/*
 * Works out commissions in memory from four reads: the employees, their document totals, their
 * line commissions and the tiers. The last three go into hashes first, the totals and line sums
 * under the employee's name and the tiers under the id; one pass over the employees then looks up
 * what the stored mode needs. MatchTier picks the tier for the two graded modes.
 * BuildCommissionLines prepares the single lines behind the per-line sum.
 */
#include "finance/commission/Commission.h"

#include "core/db/TMyADOQuery.h"
#include "finance/analysis/Conditions.h"

#include <QHash>

namespace finance {

namespace {

// 5 -> "5", 2.5 -> "2.5": the figure without trailing zeros.
QString plainNumber(Currency c)
{
    // ToString(4) gives a decimal point, and the loop stops there at the latest: "10.0000" becomes
    // "10." and then "10", so the zeros of the whole part stay.
    QString t = c.ToString(4);
    while (t.endsWith(u'0')) t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
    return t;
}

// Totals of one employee name; the defaults stand for a name without documents.
struct Figures {
    Currency sales, profit;
};

} // namespace

QString CommissionModeText(int mode)
{
    switch (mode) {
    case 0: return QStringLiteral("不提成");
    case 1: return QStringLiteral("按商品销售提成");
    case 2: return QStringLiteral("按销售额分等级百分比提成");
    case 3: return QStringLiteral("按销售利润百分比提成");
    case 4: return QStringLiteral("按销售额分等级固定金额提成");
    default: return QString();
    }
}

std::optional<CommissionTier> MatchTier(const QList<CommissionTier>& tiers, Currency sales)
{
    // Both ends count as inside. With tiers 0 to 1000 and 1000 to 5000, sales of 1000 fit both and
    // the second wins. Of two matching tiers with the same start the earlier in the list stays,
    // and sales outside all tiers give no value.
    std::optional<CommissionTier> best;
    for (const CommissionTier& t : tiers)
        if (t.start <= sales && sales <= t.end && (!best || t.start > best->start)) best = t;
    return best;
}

QList<CommissionRow> ComputeCommissions(const CommissionFilter& f)
{
    const bool one = !f.employee.isEmpty();

    TMyADOQuery e;
    // The always true condition lets the optional ones below each begin with "and".
    e.SQL.Add(QStringLiteral("select Personnel_id, Personnel_Name, coalesce(Personnel_Tc, 0) as tc,"
                             " coalesce(Personnel_Tc_Je, 0) as tcje from PersonnelBasic where 1 = 1"));
    if (!f.withStopped) e.SQL.Add(QStringLiteral(" and Personnel_Stop = 0"));
    if (one) e.SQL.Add(QStringLiteral(" and Personnel_Name = :e"));
    e.SQL.Add(QStringLiteral(" order by Personnel_id"));
    if (one) e.Param(QStringLiteral("e"), f.employee);
    e.Open();

    TMyADOQuery d;
    d.SQL.Add(QStringLiteral("select Personnel_Name,"
                             " coalesce(sum(coalesce(YS_je, 0) - coalesce(YH_je, 0)), 0) as s,"
                             " coalesce(sum(coalesce(YS_je, 0) - coalesce(YH_je, 0) - coalesce(XS_CB, 0)), 0) as p"
                             " from PJ_CK where dj_zt in (1, 2)"));
    // Adds to the where clause, so it has to come before the group by.
    analysis::AddPeriod(d, QStringLiteral("Date_Time"), f.from, f.to);
    if (one) d.SQL.Add(QStringLiteral(" and Personnel_Name = :e"));
    d.SQL.Add(QStringLiteral(" group by Personnel_Name"));
    if (one) d.Param(QStringLiteral("e"), f.employee);
    d.Open();
    QHash<QString, Figures> figures;
    for (d.First(); !d.Eof(); d.Next())
        figures.insert(d.FieldByName("Personnel_Name").AsString(),
                       {d.FieldByName("s").AsCurrency(), d.FieldByName("p").AsCurrency()});

    TMyADOQuery l;
    // Takes the same movement kinds, name and period as BuildCommissionLines, so the detail lines
    // add up to this sum.
    l.SQL.Add(QStringLiteral("select Personnel_Name, coalesce(sum(tcje), 0) as l from StockChange"
                             " where Zt in (4, 5)"));
    analysis::AddPeriod(l, QStringLiteral("Date_Time"), f.from, f.to);
    if (one) l.SQL.Add(QStringLiteral(" and Personnel_Name = :e"));
    l.SQL.Add(QStringLiteral(" group by Personnel_Name"));
    if (one) l.Param(QStringLiteral("e"), f.employee);
    l.Open();
    QHash<QString, Currency> lines;
    for (l.First(); !l.Eof(); l.Next())
        lines.insert(l.FieldByName("Personnel_Name").AsString(), l.FieldByName("l").AsCurrency());

    TMyADOQuery t;
    // A tier lacking either bound is left out, as it could not be compared. No order is needed,
    // because MatchTier compares the starts itself.
    t.SQL.Add(QStringLiteral("select Personnel_id, Tc_SX, Tc_XX, Tc_JE, Tc_bz from Personnel_Tc"
                             " where Tc_SX is not null and Tc_XX is not null"));
    t.Open();
    QHash<QString, QList<CommissionTier>> tiers;
    for (t.First(); !t.Eof(); t.Next())
        tiers[t.FieldByName("Personnel_id").AsString()].append(
            {t.FieldByName("Tc_SX").AsCurrency(), t.FieldByName("Tc_XX").AsCurrency(),
             t.FieldByName("Tc_JE").AsCurrency(), t.FieldByName("Tc_bz").AsString()});

    QList<CommissionRow> rows;
    for (e.First(); !e.Eof(); e.Next()) {
        CommissionRow r;
        r.id = e.FieldByName("Personnel_id").AsString();
        r.name = e.FieldByName("Personnel_Name").AsString();
        r.mode = e.FieldByName("tc").AsInteger();
        // An employee without documents in the period is not in the hash and gets the default
        // figures, so the row still appears.
        const Figures fig = figures.value(r.name);
        r.sales = fig.sales;
        r.profit = fig.profit;
        r.modeKnown = r.mode >= 0 && r.mode <= 4;
        r.modeText = CommissionModeText(r.mode);
        switch (r.mode) {
        case 1:
            r.amount = lines.value(r.name);
            if (f.lineRemark) r.remark = QStringLiteral("双击查看提成明细");
            break;
        case 2:
        case 4:
            if (auto tier = MatchTier(tiers.value(r.id), r.sales)) {
                // Sales of 12000 in a tier of value 2.5 give 300 in mode 2; in mode 4 the value
                // itself is the amount.
                r.amount = r.mode == 2 ? r.sales * tier->value / Currency::FromInt(100) : tier->value;
                r.remark = tier->remark;
            } else {
                // The amount keeps its default of zero; the remark tells this apart from a tier
                // that pays nothing.
                r.remark = QStringLiteral("销售金额不在提成等级中");
            }
            break;
        case 3: {
            const Currency pct = e.FieldByName("tcje").AsCurrency();
            // The sign of the profit carries through: a profit of -200 at 5 percent gives -10.
            r.amount = r.profit * pct / Currency::FromInt(100);
            r.remark = QStringLiteral("按销售利润的") + plainNumber(pct) + QStringLiteral("%提成");
            break;
        }
        default:
            break;
        }
        rows.append(r);
    }
    return rows;
}

// Clears the old statement, so q can be used again. The left join keeps lines whose goods is not
// in PartBasic, with empty name and unit.
void BuildCommissionLines(TMyADOQuery& q, const QString& employee, const QDate& from, const QDate& to)
{
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("select sc.P_ID, p.P_Name, p.P_Unit, sc.dj, sc.sl,"
                             " round(")
              + analysis::LineAmount(QStringLiteral("sc"))
              + QStringLiteral(", 4) as zje, sc.tcje from StockChange sc left join PartBasic p on p.P_ID = sc.P_ID"
                             " where sc.Zt in (4, 5) and sc.Personnel_Name = :e"));
    q.Param(QStringLiteral("e"), employee);
    analysis::AddPeriod(q, QStringLiteral("sc.Date_Time"), from, to);
}

} // namespace finance
