/*
 * Selects stock lots by expiry date, either within a coming span or already expired. The four
 * public functions share one statement built by Open, which takes their date condition as SQL
 * text; each then binds the dates itself. The Open functions run the query, while the Prepare ones
 * add the branch and warehouse filter and leave running it to the caller.
 */
#include "core/stock/ExpiringLots.h"

#include "core/Kinds.h"
#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"

namespace ExpiringLots {

namespace {

// Year-first, zero-padded text sorts in date order, so comparing it with Useful_Life as text
// compares the dates.
QString Day(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// scoped: only the lots of `chain` in `warehouses` (bound as :chain and :wares).
void Open(TMyADOQuery& q, const QString& condition, const QString& warehouse, bool scoped = false)
{
    // Despite its name this does not run the query. It resets the SQL, since Add appends, and
    // binds only :w; the parameters of the condition and of the scoped filter are left to the
    // caller.
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("select s.id, s.Date_Time, s.P_ID, g.P_Name as P_name, s.Unit_SL, s.W_Name, s.Useful_Life, "
                             "s.Zt as zt, s.T_SL as t_sl, s.ph from StockChange s join PartBasic g on g.P_ID = s.P_ID "
                             "where s.T_SL > 0 and s.Zt in (%1) and coalesce(s.Useful_Life, '') <> '' and %2")
                  .arg(LotMovementKindsSql(), condition));
    if (!warehouse.isEmpty()) q.SQL.Add(QStringLiteral(" and s.W_Name = :w"));
    if (scoped)
        q.SQL.Add(QStringLiteral(" and s.W_Name = any(cast(:wares as varchar[])) and coalesce(s.Chain_ID, '') = :chain"));
    // Auto_ID fixes the order of lots that expire on the same day.
    q.SQL.Add(QStringLiteral(" order by s.Useful_Life, s.Auto_ID"));
    if (!warehouse.isEmpty()) q.Param(QStringLiteral("w"), warehouse);
}

} // namespace

void OpenExpiring(TMyADOQuery& q, const QDate& today, int days, const QString& warehouse)
{
    Open(q, QStringLiteral("s.Useful_Life > :d1 and s.Useful_Life <= :d2"), warehouse);
    q.Param(QStringLiteral("d1"), Day(today));
    // With today 2024-03-01 and 7 days, lots from 03-02 to 03-08 qualify. A negative count is
    // treated as 0, which makes both bounds today and selects nothing.
    q.Param(QStringLiteral("d2"), Day(today.addDays(qMax(0, days))));
    q.Open();
}

void OpenExpired(TMyADOQuery& q, const QDate& today, const QString& warehouse)
{
    // Today belongs here and is excluded from the expiring span, so no lot shows in both lists.
    Open(q, QStringLiteral("s.Useful_Life <= :d1"), warehouse);
    q.Param(QStringLiteral("d1"), Day(today));
    q.Open();
}

void PrepareExpiring(TMyADOQuery& q, const QDate& today, int days, const QStringList& warehouses, const QString& chain)
{
    // The single-warehouse argument stays empty because the array filter takes its place.
    Open(q, QStringLiteral("s.Useful_Life > :d1 and s.Useful_Life <= :d2"), QString(), true);
    q.Param(QStringLiteral("d1"), Day(today));
    q.Param(QStringLiteral("d2"), Day(today.addDays(qMax(0, days))));
    q.Param(QStringLiteral("wares"), SqlArrayOf(warehouses));
    // Rows without a branch are compared as empty text, so a null chain is bound as empty text
    // too; an SQL null would match no row.
    q.Param(QStringLiteral("chain"), chain.isNull() ? QStringLiteral("") : chain);
}

void PrepareExpired(TMyADOQuery& q, const QDate& today, const QStringList& warehouses, const QString& chain)
{
    Open(q, QStringLiteral("s.Useful_Life <= :d1"), QString(), true);
    q.Param(QStringLiteral("d1"), Day(today));
    q.Param(QStringLiteral("wares"), SqlArrayOf(warehouses));
    q.Param(QStringLiteral("chain"), chain.isNull() ? QStringLiteral("") : chain);
}

} // namespace ExpiringLots
