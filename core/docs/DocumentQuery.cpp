/*
 * Appends the where clause of a document or movement query to a statement whose select and from
 * parts must already stand in q.SQL. Each optional filter adds its condition and binds its
 * parameter in the same branch, so an empty filter leaves neither behind. DocumentTerms uses bare
 * column names, while MovementTerms needs the caller's aliases s and p; both finish in
 * placeAndEmployee.
 */
#include "core/docs/DocumentQuery.h"

#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/PartyQueries.h"

namespace docs {

namespace {

QString dayStart(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// The warehouse and the employee, on columns named alike in both tables (prefix: the alias).
void placeAndEmployee(TMyADOQuery& q, const QString& prefix, const DocumentQueryFilter& f)
{
    if (!f.warehouse.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and %1W_Name = :w").arg(prefix));
        q.Param(QStringLiteral("w"), f.warehouse);
    }
    if (!f.employee.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and %1Personnel_Name = :e").arg(prefix));
        q.Param(QStringLiteral("e"), f.employee);
    }
}

} // namespace

void DocumentTerms(TMyADOQuery& q, const PartySide& side, const DocumentQueryFilter& f)
{
    q.SQL.Add(QStringLiteral(" where Dj_zt in (1, 2) and Date_Time >= :d1 and Date_Time < :d2"));
    q.Param(QStringLiteral("d1"), dayStart(f.from));
    // The upper bound is the start of the day after f.to, excluded: a period ending 2024-03-31
    // stops before 2024-04-01 00:00:00, so a document at 23:59:59 on the 31st still counts.
    q.Param(QStringLiteral("d2"), dayStart(f.to.addDays(1)));
    if (!f.party.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and %1 = :party").arg(side.partyName));
        q.Param(QStringLiteral("party"), f.party);
    }
    if (!f.search.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and (InvoiceNO ilike :pat or id ilike :pat)"));
        q.Param(QStringLiteral("pat"), ContainsPattern(f.search));
    }
    if (f.kind > 0) {
        // Narrows the Dj_zt in (1, 2) above rather than replacing it, so a kind above 2 finds
        // nothing.
        q.SQL.Add(QStringLiteral(" and Dj_zt = :kind"));
        q.Param(QStringLiteral("kind"), f.kind);
    }
    placeAndEmployee(q, QString(), f);
}

void MovementTerms(TMyADOQuery& q, const PartySide& side, const DocumentQueryFilter& f, bool documentNumber)
{
    q.SQL.Add(QStringLiteral(" where s.Date_Time >= :d1 and s.Date_Time < :d2"));
    q.Param(QStringLiteral("d1"), dayStart(f.from));
    q.Param(QStringLiteral("d2"), dayStart(f.to.addDays(1)));
    if (f.kind > 0) {
        q.SQL.Add(QStringLiteral(" and s.Zt = :zt"));
        // Kind 1 gives movementOut and kind 2 gives movementOut + 1, so this relies on
        // movementBack directly following movementOut in PartySide.
        q.Param(QStringLiteral("zt"), side.movementOut + f.kind - 1);
    } else {
        q.SQL.Add(QStringLiteral(" and s.Zt in (%1, %2)").arg(side.movementOut).arg(side.movementBack));
    }
    if (!f.party.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and s.DW_Name = :party"));
        q.Param(QStringLiteral("party"), f.party);
    }
    if (!f.search.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and (s.P_ID ilike :pat or p.P_Name ilike :pat or p.P_NameShort ilike :pat"
                                 " or p.P_Tm ilike :pat"));
        // Either branch must close the parenthesis opened above; it keeps the or-terms together,
        // apart from the and-terms around them.
        q.SQL.Add(documentNumber ? QStringLiteral(" or s.id ilike :pat)") : QStringLiteral(")"));
        q.Param(QStringLiteral("pat"), ContainsPattern(f.search));
    }
    if (!f.types.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and p.P_Specifications = any(cast(:types as varchar[]))"));
        q.Param(QStringLiteral("types"), SqlArrayOf(f.types));
    }
    placeAndEmployee(q, QStringLiteral("s."), f);
}

} // namespace docs
