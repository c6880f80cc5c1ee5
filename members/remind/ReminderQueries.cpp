/*
 * Builds the SQL of the receivables, customer sales and birthday lists, binds the values and opens
 * the caller's query with it. The Open functions close the query and empty its SQL first, so one
 * query object can be used again and again. Days turns a span of dates into the month-day texts
 * that birthdays are matched with. Database errors are not caught here and reach the caller.
 */
#include "members/remind/ReminderQueries.h"

#include "core/db/TMyADOQuery.h"
#include "core/util/LunarCalendar.h"

#include <QSet>

namespace Reminders {

namespace {

// Year first and zero-padded, so the text order that SQL compares by is also the date order.
QString Day(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Longer windows than a (lunar) year hold every day of it.
constexpr int kLongestWindow = 400;

// Both ends count: 2 days from 30 December give 12-30, 12-31 and 01-01. Repeats and empty texts
// are left out, and the order of the days is kept.
template <typename F> QStringList Days(const QDate& today, int days, F text)
{
    QStringList out;
    QSet<QString> seen;
    // A negative count becomes 0, which is today alone; 1000 becomes 400.
    const int last = qBound(0, days, kLongestWindow);
    for (int i = 0; i <= last; ++i) {
        const QString t = text(today.addDays(i));
        if (!t.isEmpty() && !seen.contains(t)) {
            seen.insert(t);
            out << t;
        }
    }
    return out;
}

} // namespace

void OpenReceivables(TMyADOQuery& q, DueMode mode, int days, const QDate& today)
{
    q.Close();
    q.SQL.Clear();
    // The inner select exists so that the conditions added below can use the names qk and due.
    // Null amounts count as 0: YS_je 500, SS_je 200, YH_je 20 and yfk_je null give qk 280.
    q.SQL.Add(QStringLiteral(
        "select * from (select p.id, p.Date_Time, p.C_id, p.C_Name, p.W_Name, p.InvoiceNO, c.C_Tel, c.C_Linkman, "
        "c.C_Address, coalesce(p.YS_je, 0) - coalesce(p.SS_je, 0) - coalesce(p.YH_je, 0) - coalesce(p.yfk_je, 0) as qk, "
        "p.Personnel_Name, p.Settlement, p.bz, p.Dj_zt, p.HK_Date_Time, left(p.HK_Date_Time, 10) as due "
        "from PJ_CK p join CustomerBasic c on c.C_ID = p.C_id where p.Dj_zt in (1, 4)) r where qk > 0"));
    switch (mode) {
    case DueMode::Today:
        q.SQL.Add(QStringLiteral(" and due = :d1"));
        break;
    case DueMode::Overdue:
        q.SQL.Add(QStringLiteral(" and due < :d1"));
        break;
    case DueMode::All:
        break;
    case DueMode::Within:
        // Today is excluded: from 10 May with 3 days this takes 11 to 13 May, and 0 days matches
        // nothing.
        q.SQL.Add(QStringLiteral(" and due > :d1 and due <= :d2"));
        break;
    }
    q.SQL.Add(QStringLiteral(" order by due, id"));
    if (mode != DueMode::All) q.Param(QStringLiteral("d1"), Day(today));
    if (mode == DueMode::Within) q.Param(QStringLiteral("d2"), Day(today.addDays(qMax(0, days))));
    q.Open();
}

void OpenCustomerSales(TMyADOQuery& q, std::optional<int> idleDays, std::optional<Currency> below, const QDate& today)
{
    q.Close();
    q.SQL.Clear();
    // The left join keeps customers without documents, with rq null and zje 0. The closing "where
    // true" lets either condition be added with "and".
    q.SQL.Add(QStringLiteral(
        "select * from (select c.C_ID, c.C_Name, c.C_Linkman, c.C_Tel, c.C_Address, c.C_BZ, t.rq, "
        "coalesce(t.zje, 0) as zje from CustomerBasic c left join (select C_id, max(Date_Time) as rq, "
        "sum(coalesce(YS_JE, 0) - coalesce(YH_JE, 0)) as zje from PJ_CK group by C_id) t on t.C_id = c.C_ID "
        "where coalesce(c.C_Stop, 0) = 0) r where true"));
    if (idleDays) q.SQL.Add(QStringLiteral(" and (rq is null or left(rq, 10) < :d)"));
    if (below) q.SQL.Add(QStringLiteral(" and zje < :x"));
    q.SQL.Add(QStringLiteral(" order by C_ID"));
    // With 30 days on 31 May the limit is 1 May: a last document of 30 April is listed, one of 1
    // May is not.
    if (idleDays) q.Param(QStringLiteral("d"), Day(today.addDays(-qMax(0, *idleDays))));
    if (below) q.Param(QStringLiteral("x"), *below);
    q.Open();
}

QStringList SolarDays(const QDate& today, int days)
{
    return Days(today, days, [](const QDate& d) { return d.toString(QStringLiteral("MM-dd")); });
}

QStringList LunarDays(const QDate& today, int days)
{
    return Days(today, days, [](const QDate& d) { return FormatDateKind(1, d); });
}

void OpenBirthdays(TMyADOQuery& q, int days, const QDate& today)
{
    // BirState holds 0 (solar) or 1 (lunar) as text; anything that is not a number is neither.
    static const QString kState =
        QStringLiteral("(case when trim(BirState) ~ '^[0-9]{1,9}$' then trim(BirState)::integer end)");
    q.Close();
    q.SQL.Clear();
    // The pattern in kState is tested before the cast, since casting other text would fail the
    // whole query; nine digits at most fit an integer. Each list is bound as one comma-joined text
    // that SQL splits again, and the single arg call fills both %1.
    q.SQL.Add(QStringLiteral(
                  "select M_ID, M_Name, M_Tel, '生日提醒' as lx, '公历' || M_Birthday as Remind_bz, M_Money, M_Consume, "
                  "M_Integral, M_Address, M_Bz from Member where %1 = 0 and coalesce(M_Birthday, '') <> '' "
                  "and M_Birthday = any(string_to_array(:solar, ',')) "
                  "union all "
                  "select M_ID, M_Name, M_Tel, '生日提醒' as lx, '农历' || M_Birthday as Remind_bz, M_Money, M_Consume, "
                  "M_Integral, M_Address, M_Bz from Member where %1 = 1 and coalesce(M_Birthday, '') <> '' "
                  "and M_Birthday = any(string_to_array(:lunar, ','))")
                  .arg(kState));
    q.Param(QStringLiteral("solar"), SolarDays(today, days).join(QLatin1Char(',')));
    q.Param(QStringLiteral("lunar"), LunarDays(today, days).join(QLatin1Char(',')));
    q.Open();
}

} // namespace Reminders
