/*
 * Folds ledger rows into one line per document, kind, warehouse and handler. Open runs what
 * Prepare builds; Prepare writes the condition from KindCondition into the statement as fixed text
 * and binds the filter's other values as parameters.
 */
#include "core/stock/StockDocumentLists.h"

#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"

namespace StockDocumentLists {

namespace {

QString KindCondition(Kinds kinds)
{
    switch (kinds) {
    case Kinds::Transfers: return QStringLiteral("s.Zt in (7, 8)");
    case Kinds::LossesAndOverflows: return QStringLiteral("s.Zt in (9, 10)");
    case Kinds::Losses: return QStringLiteral("s.Zt = 9");
    case Kinds::Overflows: return QStringLiteral("s.Zt = 10");
    }
    // Reached only by a value outside the enum; the list is then empty instead of unfiltered.
    return QStringLiteral("false");
}

} // namespace

void Prepare(TMyADOQuery& q, const Filter& f)
{
    q.Close();
    q.SQL.Clear();
    // Amounts are summed before the single rounding, and negative quantities count by their size:
    // lines of 2 at 1.5 and -3 at 2 give a zje of 9.
    q.SQL.Add(QStringLiteral(
        "select s.id, s.Date_Time, s.Ztsm as ztsm, s.W_Name, s.Personnel_Name, s.Zt as zt,"
        " sum(abs(coalesce(s.Unit_SL, 0))) as zsl,"
        " round(sum(abs(coalesce(s.Sl, 0)) * coalesce(s.Dj, 0)), 4) as zje"
        " from StockChange s where %1"
        " and s.Date_Time >= :first and s.Date_Time < f_NextDay(:last)"
        " and coalesce(s.Chain_ID, '') = :chain"
        " and s.W_Name = any(cast(:wares as varchar[]))")
                  .arg(KindCondition(f.kinds)));
    if (!f.handler.isEmpty()) q.SQL.Add(QStringLiteral(" and s.Personnel_Name = :handler"));
    q.SQL.Add(QStringLiteral(" group by s.id, s.Ztsm, s.Date_Time, s.W_Name, s.Personnel_Name, s.Zt"
                             " order by s.Date_Time, s.id, s.Zt, s.W_Name"));
    // A null chain is bound as an empty text, since comparing with null would match no row.
    q.Param(QStringLiteral("first"), f.from.toString(QStringLiteral("yyyy-MM-dd")))
        .Param(QStringLiteral("last"), f.to.toString(QStringLiteral("yyyy-MM-dd")))
        .Param(QStringLiteral("chain"), f.chain.isNull() ? QStringLiteral("") : f.chain)
        .Param(QStringLiteral("wares"), SqlArrayOf(f.warehouses));
    if (!f.handler.isEmpty()) q.Param(QStringLiteral("handler"), f.handler);
}

void Open(TMyADOQuery& q, const Filter& f)
{
    Prepare(q, f);
    q.Open();
}

} // namespace StockDocumentLists
