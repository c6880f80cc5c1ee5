/*
 * Builds the SQL for member follow-up lists and member sales statistics on a query the caller
 * supplies, and leaves running it to the caller. Each function replaces the statement first and
 * then binds its values. Sales lines and member totals share one source clause and one binding
 * helper, whose conditions must stay in step.
 */
#include "members/tracking/MemberTracking.h"

#include "core/dm/PartyQueries.h"

namespace MemberTracking {

namespace {

QString Day(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The member lines of the counter's sales in the period (alias s for the movement, p for the goods).
QString LinesFrom(const QString& member)
{
    // The end is exclusive: for the 1st to the 3rd, d2 is the 4th, so a sale late on the 3rd still
    // counts. The left join keeps sales whose goods have no PartBasic row.
    QString sql = QStringLiteral(" from StockChange s left join PartBasic p on p.P_ID = s.P_ID"
                                 " where s.id like 'LS%' and coalesce(s.DW_ID, '') <> ''"
                                 " and s.Date_Time >= :d1 and s.Date_Time < :d2");
    if (!member.isEmpty()) sql += QStringLiteral(" and (s.DW_ID ilike :member or s.DW_Name ilike :member)");
    return sql;
}

// Binds :member under the same test that LinesFrom uses to add it, so placeholders and values
// match.
void BindPeriod(TMyADOQuery& q, const QDate& from, const QDate& to, const QString& member)
{
    q.Param(QStringLiteral("d1"), Day(from));
    q.Param(QStringLiteral("d2"), Day(to.addDays(1)));
    if (!member.isEmpty()) q.Param(QStringLiteral("member"), ContainsPattern(member));
}

void Start(TMyADOQuery& q, const QString& sql)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(sql);
}

} // namespace

void PrepareTracking(TMyADOQuery& q, Mode mode, int days, const QString& amount, const QDate& today)
{
    QString sql = QStringLiteral("select * from Member where ");
    switch (mode) {
    case Mode::NotBought:
        // The first ten characters on or before the day: every text before the day after it (an empty
        // text included).
        Start(q, sql + QStringLiteral("(End_Rq is null or End_Rq < :next)"));
        // With 30 days the bound is today − 29, exclusive, so a last purchase exactly 30 days ago
        // is listed.
        q.Param(QStringLiteral("next"), Day(today.addDays(-days + 1)));
        break;
    case Mode::Expiring:
        Start(q, sql + QStringLiteral("End_Data >= :today and End_Data < :limit"));
        q.Param(QStringLiteral("today"), Day(today));
        // The limit is exclusive: 7 days covers today to today + 6, and 0 days lists nobody.
        q.Param(QStringLiteral("limit"), Day(today.addDays(days)));
        break;
    case Mode::LowBalance:
        Start(q, sql + QStringLiteral("coalesce(M_Money, 0) <= cast(:amount as numeric)"));
        // An empty text cannot be cast to numeric, so it becomes 0.
        q.Param(QStringLiteral("amount"), amount.trimmed().isEmpty() ? QStringLiteral("0") : amount.trimmed());
        break;
    }
}

void PrepareLines(TMyADOQuery& q, const QDate& from, const QDate& to, const QString& member, const QString& goods)
{
    QString sql = QStringLiteral(
                      "select s.id, s.P_ID, p.P_Name, s.T_P_Unit, s.DW_ID, s.DW_Name, s.Dj, s.Sl, s.dzl,"
                      " round(s.Dj * s.Sl * s.dzl, 4) as zje, round(s.Dj * s.dzl, 4) as zhj, s.Date_Time")
        + LinesFrom(member);
    if (!goods.isEmpty())
        sql += QStringLiteral(" and (s.P_ID ilike :goods or p.P_Name ilike :goods or p.P_NameShort ilike :goods)");
    Start(q, sql + QStringLiteral(" order by s.Date_Time desc"));
    BindPeriod(q, from, to, member);
    if (!goods.isEmpty()) q.Param(QStringLiteral("goods"), ContainsPattern(goods));
}

void PrepareTotals(TMyADOQuery& q, const QDate& from, const QDate& to, const QString& member)
{
    // Rounds after summing, whereas PrepareLines rounds each line. With Dj 10, dzl 0.9, Cb 6 and
    // Sl 2, xsje is 18, xscb 12 and lr 6.
    Start(q, QStringLiteral("select s.DW_ID, s.DW_Name, sum(s.Sl) as xssl, round(sum(s.Sl * s.Dj * s.dzl), 4) as xsje,"
                            " round(sum(s.Cb * s.Sl), 4) as xscb, round(sum((s.Dj * s.dzl - s.Cb) * s.Sl), 4) as lr")
                 + LinesFrom(member) + QStringLiteral(" group by s.DW_ID, s.DW_Name order by s.DW_ID"));
    BindPeriod(q, from, to, member);
}

} // namespace MemberTracking
