#include "finance/analysis/MonthPivot.h"

#include "core/db/TMyADOQuery.h"
#include "finance/analysis/Conditions.h"

namespace analysis {

namespace {

const char* const kMonthNames[12] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "十二"};

} // namespace

QString MonthQuantityField(int month)
{
    return QStringLiteral("sl%1").arg(month);
}

QString MonthAmountField(int month)
{
    return QStringLiteral("je%1").arg(month);
}

QString MonthTitle(int month)
{
    return MonthLabel(month) + QStringLiteral("份");
}

QString MonthLabel(int month)
{
    if (month < 1 || month > 12) return QString();
    return QString::fromUtf8(kMonthNames[month - 1]) + QStringLiteral("月");
}

int VisibleMonths(const QDate& today)
{
    return today.isValid() ? today.month() : 12;
}

int MonthColour(int month)
{
    return (month - 1) % 9;
}

const QStringList& MonthPivotFields()
{
    static const QStringList fields = [] {
        QStringList f{QStringLiteral("spid"), QStringLiteral("spmc"), QStringLiteral("dw"), QStringLiteral("gg"),
                      QStringLiteral("zsl"), QStringLiteral("zje")};
        for (int m = 1; m <= 12; ++m)
            f << MonthQuantityField(m) << MonthAmountField(m);
        return f;
    }();
    return fields;
}

void PrepareMonthPivot(TMyADOQuery& q, const MonthPivotFilter& f)
{
    q.Close();
    q.SQL.Clear();
    q.Parameters.Clear();
    // One pass over the lines: each line's month is taken once from characters 6 and 7 (the year
    // as a range on Date_Time: the texts that begin with it), in a part the planner keeps as it is
    // ("offset 0"; merged into the sums it would cut the month out again for each of the 24), then
    // the lines are joined to their goods and summed per goods, its key alone (the goods' other
    // columns follow from it): no sort on the goods' texts, no second grouping of month sums.
    const QString quantity = StockQuantity(QStringLiteral("c"));
    const QString amount = LineAmount(QStringLiteral("c"));
    QStringList months;
    for (int m = 1; m <= 12; ++m) {
        const QString in = QStringLiteral("filter (where m.mm = '%1')").arg(m, 2, 10, QLatin1Char('0'));
        months << QStringLiteral("coalesce(sum(m.sl) %1, 0) as %2").arg(in, MonthQuantityField(m))
               << QStringLiteral("round(coalesce(sum(m.je) %1, 0), 4) as %2").arg(in, MonthAmountField(m));
    }
    QStringList kinds;
    for (int k : f.kinds)
        kinds << QString::number(k);
    if (kinds.isEmpty()) kinds << QStringLiteral("null");
    q.SQL.Add(QStringLiteral("select b.P_ID as spid, b.P_Name as spmc, b.P_Unit as dw, b.P_Type as gg,"
                             " coalesce(sum(m.sl), 0) as zsl, round(coalesce(sum(m.je), 0), 4) as zje, %1"
                             " from (select c.P_ID, substr(c.Date_Time, 6, 2) as mm, %2 as sl, %3 as je"
                             " from StockChange c"
                             " where c.Zt in (%4) and c.Date_Time >= :y1 and c.Date_Time < :y2")
                  .arg(months.join(QStringLiteral(", ")), quantity, amount, kinds.join(QStringLiteral(", "))));
    q.Param(QStringLiteral("y1"), QStringLiteral("%1").arg(f.year, 4, 10, QLatin1Char('0')));
    q.Param(QStringLiteral("y2"), QStringLiteral("%1").arg(f.year + 1, 4, 10, QLatin1Char('0')));
    AddWarehouseScope(q, QStringLiteral("c.W_Name"), f.warehouse, f.warehouses);
    AddEquals(q, QStringLiteral("c.DW_Name"), f.partner);
    q.SQL.Add(QStringLiteral(" offset 0) m join PartBasic b on b.P_ID = m.P_ID where true"));
    AddTypeCodes(q, QStringLiteral("b.P_Specifications"), f.types);
    AddContains(q, {QStringLiteral("b.P_ID"), QStringLiteral("b.P_Name"), QStringLiteral("b.P_NameShort"),
                    QStringLiteral("b.P_Tm")},
                f.search);
    q.SQL.Add(QStringLiteral(" group by b.P_ID order by b.P_ID"));
}

QList<MonthPoint> MonthChartPoints(const TMyADOQuery& pivot, bool quantities)
{
    QList<MonthPoint> points;
    for (int m = 1; m <= 12; ++m) {
        MonthPoint p;
        p.label = MonthLabel(m);
        p.value = pivot.FieldByName(quantities ? MonthQuantityField(m) : MonthAmountField(m)).AsCurrency().ToDouble();
        p.colour = MonthColour(m);
        points << p;
    }
    return points;
}

} // namespace analysis
