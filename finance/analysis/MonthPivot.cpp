#include "finance/analysis/MonthPivot.h"

#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"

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
    // The year as a range on Date_Time ("2026" <= Date_Time < "2027": the texts that begin with
    // the year), the month from its characters 6 and 7.
    QStringList months;
    for (int m = 1; m <= 12; ++m) {
        const QString in = QStringLiteral("filter (where substr(c.Date_Time, 6, 2) = '%1')")
                               .arg(m, 2, 10, QLatin1Char('0'));
        months << QStringLiteral("coalesce(sum(coalesce(c.Unit_SL, c.Sl, 0)) %1, 0) as %2").arg(in, MonthQuantityField(m))
               << QStringLiteral("round(coalesce(sum(coalesce(c.Dj, 0) * coalesce(c.dzl, 1) * coalesce(c.Sl, 0)) %1, 0), 4)"
                                 " as %2")
                      .arg(in, MonthAmountField(m));
    }
    QStringList kinds;
    for (int k : f.kinds)
        kinds << QString::number(k);
    if (kinds.isEmpty()) kinds << QStringLiteral("null");
    q.SQL.Add(QStringLiteral("select c.P_ID as spid, b.P_Name as spmc, b.P_Unit as dw, b.P_Type as gg,"
                             " coalesce(sum(coalesce(c.Unit_SL, c.Sl, 0)), 0) as zsl,"
                             " round(coalesce(sum(coalesce(c.Dj, 0) * coalesce(c.dzl, 1) * coalesce(c.Sl, 0)), 0), 4) as zje,"
                             " %1"
                             " from StockChange c join PartBasic b on b.P_ID = c.P_ID"
                             " where c.Zt in (%2) and c.Date_Time >= :y1 and c.Date_Time < :y2")
                  .arg(months.join(QStringLiteral(", ")), kinds.join(QStringLiteral(", "))));
    q.Param(QStringLiteral("y1"), QStringLiteral("%1").arg(f.year, 4, 10, QLatin1Char('0')));
    q.Param(QStringLiteral("y2"), QStringLiteral("%1").arg(f.year + 1, 4, 10, QLatin1Char('0')));
    if (!f.types.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and b.P_Specifications = any(cast(:types as varchar[]))"));
        q.Param(QStringLiteral("types"), SqlArrayOf(f.types));
    }
    if (!f.warehouse.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and c.W_Name = :w"));
        q.Param(QStringLiteral("w"), f.warehouse);
    }
    if (!f.partner.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and c.DW_Name = :p"));
        q.Param(QStringLiteral("p"), f.partner);
    }
    if (!f.search.trimmed().isEmpty()) {
        q.SQL.Add(QStringLiteral(" and (b.P_ID ilike f_ContainsPattern(:t) or b.P_Name ilike f_ContainsPattern(:t)"
                                 " or b.P_NameShort ilike f_ContainsPattern(:t) or b.P_Tm ilike f_ContainsPattern(:t))"));
        q.Param(QStringLiteral("t"), f.search);
    }
    q.SQL.Add(QStringLiteral(" group by c.P_ID, b.P_Name, b.P_Unit, b.P_Type order by c.P_ID"));
}

QList<MonthPoint> MonthChartPoints(const TMyADOQuery& pivot, bool quantities)
{
    QList<MonthPoint> points;
    for (int m = 1; m <= 12; ++m) {
        MonthPoint p;
        p.label = MonthLabel(m);
        p.value = pivot.FieldByName(quantities ? MonthQuantityField(m) : MonthAmountField(m)).AsFloat();
        p.colour = MonthColour(m);
        points << p;
    }
    return points;
}

} // namespace analysis
