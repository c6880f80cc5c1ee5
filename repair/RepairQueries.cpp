/*
 * Builds the statements of the repair queries on a TMyADOQuery of the caller, and reads the name
 * lists with a query of its own. Each Prepare function adds a select that already ends in a where
 * condition; the helpers then append " and ..." pieces and bind their values, and the ordering
 * comes last. Text is only appended, so the query must arrive without SQL. The Prepare functions
 * leave opening it to the caller.
 */
#include "repair/RepairQueries.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/PartyQueries.h"
#include "repair/RepairEntry.h"

namespace repair {

namespace {

// Year first and zero-padded, so that comparing the texts compares the dates.
QString day(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The whole days from..to on `column` (its first ten characters: a date alone or a date and time).
void period(TMyADOQuery& q, const QString& column, const QDate& from, const QDate& to)
{
    // The end is the day after `to`, exclusive: with to = 2024-03-31 the bound is < '2024-04-01',
    // so '2024-03-31 17:20' is still in, which <= '2024-03-31' would lose. The names d1 and d2 are
    // fixed, so a statement can take one period.
    q.SQL.Add(QStringLiteral(" and %1 >= :d1 and %1 < :d2").arg(column));
    q.Param(QStringLiteral("d1"), day(from)).Param(QStringLiteral("d2"), day(to.addDays(1)));
}

// `text` contained in any of `columns`, under its own parameter.
void contains(TMyADOQuery& q, const QString& param, const QStringList& columns, const QString& text)
{
    // Trimming only decides whether the filter applies; the pattern is made from the text as
    // given.
    if (text.trimmed().isEmpty()) return;
    QStringList terms;
    for (const QString& c : columns)
        terms << QStringLiteral("%1 ilike :%2").arg(c, param);
    // The parentheses are needed because "and" binds tighter than "or": without them a match on
    // the second column would pass whatever the kind or period.
    q.SQL.Add(QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + QLatin1Char(')'));
    q.Param(param, ContainsPattern(text));
}

// An empty value means no filter, so this cannot ask for rows whose column is empty;
// PrepareServiceLines writes that condition itself. `column` goes into the text unbound and must
// come from the program.
void equals(TMyADOQuery& q, const QString& param, const QString& column, const QString& value)
{
    if (value.isEmpty()) return;
    q.SQL.Add(QStringLiteral(" and %1 = :%2").arg(column, param));
    q.Param(param, value);
}

// Runs `sql` at once and returns the first column of each row, in the statement's order.
QStringList names(const QString& sql)
{
    QStringList out;
    TMyADOQuery q;
    q.SQL.Add(sql);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        out << q.Fields(0).AsString();
    return out;
}

} // namespace

// The kinds of document and line are part of the statement's text (numbers of the program, never
// typed), so that the indexes kept for them serve every run; what the operator types is bound.

void PrepareOrders(TMyADOQuery& q, const OrderFilter& f)
{
    // With YS_je 500, SS_je 300, YH_je 20 and XS_CB 350, qk is 180 and lr is 130: what was
    // received counts for qk but not for lr. Nulls count as 0, otherwise one missing amount would
    // make the whole result null.
    q.SQL.Add(QStringLiteral(
        "select id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, CType, CarNO, pj_je, wx_je, Other_je, YS_je, SS_je,"
        " YH_je, coalesce(YS_je, 0) - coalesce(SS_je, 0) - coalesce(YH_je, 0) as qk, HK_Date_Time, Personnel_Name,"
        " Settlement, bz, Dj_zt, coalesce(YS_je, 0) - coalesce(XS_CB, 0) - coalesce(YH_je, 0) as lr, XS_CB"
        " from PJ_CK where Dj_zt = %1").arg(int(DocumentKind::RepairOrder)));
    contains(q, QStringLiteral("cust"), {QStringLiteral("C_id"), QStringLiteral("C_Name")}, f.customer);
    contains(q, QStringLiteral("car"), {QStringLiteral("CarNO")}, f.carNo);
    contains(q, QStringLiteral("num"), {QStringLiteral("InvoiceNO"), QStringLiteral("id")}, f.number);
    equals(q, QStringLiteral("handler"), QStringLiteral("Personnel_Name"), f.handler);
    equals(q, QStringLiteral("ctype"), QStringLiteral("CType"), f.carType);
    // Takes the place of the period, so d1 and d2 are then neither in the text nor bound; the
    // other filters still apply. The test is <> 0, so a negative remainder (100 due, 120 received)
    // is listed too.
    if (f.owingOnly)
        q.SQL.Add(QStringLiteral(" and coalesce(YS_je, 0) - coalesce(SS_je, 0) - coalesce(YH_je, 0) <> 0"));
    else
        period(q, QStringLiteral("Date_Time"), f.from, f.to);
    q.SQL.Add(QStringLiteral(" order by Date_Time desc, id desc"));
}

void PrepareServiceLines(TMyADOQuery& q, const ServiceLineFilter& f)
{
    // Both joins are inner: a line whose code is not in RepairBasic, or whose order has no PJ_CK
    // row, does not appear.
    q.SQL.Add(QStringLiteral(
        "select s.id, s.Zt, s.P_ID, s.Dj, s.Sl, s.ze, s.Date_Time, s.U_Name, s.W_Name, s.DW_ID, s.DW_Name,"
        " s.Personnel_Name, s.Personnel_Name_wx, s.Settlement, s.wx_zt, h.CarNO, h.CType, r.R_Name"
        " from StockChange s join RepairBasic r on r.R_ID = s.P_ID join PJ_CK h on h.id = s.id"
        " where s.Zt = %1 and s.wx_zt = %2").arg(int(StockMovementKind::Repair)).arg(int(LineKind::Service)));
    period(q, QStringLiteral("s.Date_Time"), f.from, f.to);
    // Null and empty both count as no mechanic.
    if (f.withoutMechanic)
        q.SQL.Add(QStringLiteral(" and coalesce(s.Personnel_Name_wx, '') = ''"));
    else
        equals(q, QStringLiteral("mech"), QStringLiteral("s.Personnel_Name_wx"), f.mechanic);
    equals(q, QStringLiteral("ctype"), QStringLiteral("h.CType"), f.carType);
    contains(q, QStringLiteral("cust"), {QStringLiteral("s.DW_Name")}, f.customer);
    contains(q, QStringLiteral("car"), {QStringLiteral("h.CarNO")}, f.carNo);
    contains(q, QStringLiteral("num"), {QStringLiteral("s.id")}, f.number);
    contains(q, QStringLiteral("item"), {QStringLiteral("s.P_ID"), QStringLiteral("r.R_Name"), QStringLiteral("r.R_NameShort")},
             f.item);
    q.SQL.Add(QStringLiteral(" order by s.Date_Time desc, s.Auto_ID desc"));
}

void PrepareParts(TMyADOQuery& q, const PartLineFilter& f)
{
    // A null wx_zt is read as 0 here. For Dj 12.50, Cb 8.20 and Sl 3, zje is 37.50 and lr 12.90; a
    // null Cb counts as 0, so lr then equals zje.
    q.SQL.Add(QStringLiteral(
        "select s.id, s.Zt, s.Ztsm, s.P_ID, p.P_Name, p.P_Unit, h.CarNO, h.CType, s.Dj, s.Sl, s.Cb,"
        " round(coalesce(s.Dj, 0) * coalesce(s.Sl, 0), 2) as zje,"
        " round((coalesce(s.Dj, 0) - coalesce(s.Cb, 0)) * coalesce(s.Sl, 0), 2) as lr,"
        " s.Date_Time, s.U_Name, s.W_Name, s.DW_Name, s.Personnel_Name"
        " from StockChange s join PartBasic p on p.P_ID = s.P_ID join PJ_CK h on h.id = s.id"
        " where s.Zt = %1 and coalesce(s.wx_zt, 0) = %2").arg(int(StockMovementKind::Repair)).arg(int(LineKind::Part)));
    period(q, QStringLiteral("s.Date_Time"), f.from, f.to);
    contains(q, QStringLiteral("cust"), {QStringLiteral("s.DW_Name")}, f.customer);
    contains(q, QStringLiteral("car"), {QStringLiteral("h.CarNO")}, f.carNo);
    contains(q, QStringLiteral("num"), {QStringLiteral("s.id")}, f.number);
    contains(q, QStringLiteral("part"), {QStringLiteral("s.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort")},
             f.part);
    equals(q, QStringLiteral("handler"), QStringLiteral("s.Personnel_Name"), f.handler);
    equals(q, QStringLiteral("ctype"), QStringLiteral("h.CType"), f.carType);
    q.SQL.Add(QStringLiteral(" order by s.Date_Time desc, s.Auto_ID desc"));
}

// Grouping uses the same coalesce as the select, so null and empty names fall into one row. There
// is no join to RepairBasic, so lines whose code is missing there count here although
// PrepareServiceLines drops them.
void PrepareStaff(TMyADOQuery& q, const StaffFilter& f)
{
    q.SQL.Add(QStringLiteral(
        "select coalesce(Personnel_Name_wx, '') as Personnel_Name_wx, count(*) as cs, coalesce(sum(Sl), 0) as zsl,"
        " coalesce(sum(ze), 0) as zje, coalesce(sum(tc), 0) as tcje"
        " from StockChange where Zt = %1 and wx_zt = %2").arg(int(StockMovementKind::Repair)).arg(int(LineKind::Service)));
    period(q, QStringLiteral("Date_Time"), f.from, f.to);
    equals(q, QStringLiteral("mech"), QStringLiteral("Personnel_Name_wx"), f.mechanic);
    q.SQL.Add(QStringLiteral(" group by coalesce(Personnel_Name_wx, '') order by 1"));
}

QStringList HandlerNames()
{
    return names(QStringLiteral("select Personnel_Name from PersonnelBasic where coalesce(Personnel_Stop, 0) = 0"
                                " order by Personnel_Name"));
}

QStringList MechanicNames()
{
    return names(QStringLiteral("select Personnel_Name from PersonnelBasic where coalesce(Personnel_Stop, 0) = 0"
                                " and coalesce(Personnel_Repair, 0) <> 0 order by Personnel_Name"));
}

// Sorted by C_ID, not by name, and not made distinct: two customers of one name give two entries.
QStringList CustomerNames()
{
    return names(QStringLiteral("select C_Name from CustomerBasic where coalesce(C_Stop, 0) = 0 order by C_ID"));
}

// Reads every kind of document in PJ_CK, not only repair orders.
QStringList CarTypes()
{
    return names(QStringLiteral("select distinct CType from PJ_CK where coalesce(CType, '') <> '' order by CType"));
}

} // namespace repair
