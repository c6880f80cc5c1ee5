#pragma once
// The conditions every analysis statement shares, each written the one way that the indexes serve
// and with every value bound:
//
//     q.SQL.Add("select ... from StockChange sc join PartBasic p on p.P_ID = sc.P_ID where sc.Zt in (2, 3)");
//     AddPeriod(q, "sc.Date_Time", f.from, f.to);                 // the days from..to, both included
//     AddContains(q, {"sc.P_ID", "p.P_Name", "p.P_NameShort", "p.P_Tm"}, f.search);
//     AddTypeCodes(q, "p.P_Specifications", f.typeCodes);         // = any(:types), one array value
//     AddWarehouseScope(q, "sc.W_Name", f.warehouse, f.warehouses); // the one chosen, or the operator's
//     AddKinds(q, "sc.Zt", f.kindCodes);                          // = any(:kinds)
//     q.SQL.Add(" group by ...");
//
//     LineAmount("sc")    -> "sc.Dj * coalesce(sc.dzl, 1) * sc.Sl"  (a line without a rate counts 1)
//     StockQuantity("sc") -> "coalesce(sc.Unit_SL, sc.Sl)"          (quantity in the goods' stock unit)
//
// Dates are stored as text "yyyy-mm-dd hh:mm:ss"; the period is the range from the first day's text
// up to (not including) the text of the day after the last, which selects exactly the rows whose
// first ten characters lie between the two days, and a start after the end selects nothing.
// Parameter names start with "a_" and a running number, so several conditions (and the member's own
// parameters) never collide.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TMyADOQuery;

namespace analysis {

// " and col >= :from and col < :dayAfterTo"
void AddPeriod(TMyADOQuery& q, const QString& column, const QDate& from, const QDate& to);
// " and (col1 ilike :p escape '\' or col2 ...)": one of the columns contains the text as typed
// (spaces kept; "%", "_" and "\" match themselves); nothing for a blank text.
void AddContains(TMyADOQuery& q, const QStringList& columns, const QString& text);
// The pattern that AddContains binds: "%" + the text with "\", "%" and "_" escaped + "%".
QString AsTypedContainsPattern(const QString& text);
// " and col = any(cast(:codes as varchar[]))"; nothing for an empty list.
void AddTypeCodes(TMyADOQuery& q, const QString& column, const QStringList& codes);
// " and col = any(cast(:kinds as integer[]))"; nothing for an empty list.
void AddKinds(TMyADOQuery& q, const QString& column, const QList<int>& kinds);
// " and col = :value"; nothing for an empty value.
void AddEquals(TMyADOQuery& q, const QString& column, const QString& value);
// The warehouse condition of every analysis: the warehouse chosen (" and col = :w"), or for
// "所有仓库" (an empty choice) the operator's warehouses (" and col = any(:list)", UserWareList);
// nothing when no list is given.
void AddWarehouseScope(TMyADOQuery& q, const QString& column, const QString& chosen, const QStringList& wareList);
// The same condition as text (" and ..."; empty for none), its values bound on q, for a statement
// that needs it in more than one place.
QString WarehouseScopeCondition(TMyADOQuery& q, const QString& column, const QString& chosen,
                                const QStringList& wareList);

// The amount of a ledger line of the alias: price x rate x quantity (no rate: 1).
QString LineAmount(const QString& alias);
// The quantity of a ledger line of the alias in the goods' stock unit (no converted quantity: Sl).
QString StockQuantity(const QString& alias);

// A parameter name not used yet in the statement of q ("a_<n>_<hint>").
QString FreshParam(TMyADOQuery& q, const QString& hint);

} // namespace analysis
