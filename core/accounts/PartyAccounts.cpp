/*
 * Builds the SQL behind the partner accounts, one text for both sides, with table and column names
 * taken from the side descriptor that Info returns. A Prepare function appends a select ending in
 * a where clause to the caller's query, lets the small helpers add their "and" conditions and bind
 * their parameters, and puts grouping and ordering last. That order matters because the fragments
 * are simply concatenated, so the query has to arrive empty. Running the prepared query is left to
 * the caller, while SetReconciled executes its own update.
 */
#include "core/accounts/PartyAccounts.h"

#include "core/Kinds.h"
#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/PartyQueries.h"

namespace accounts {

namespace {

QString DayStart(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// What stays open on a document of the side, as an expression over its row d.
QString OpenAmount(const docs::PartySide& s)
{
    // Nulls count as 0, since a single null would make the whole difference null. Due 100, paid
    // 60, discount 5 and prepayment 10 leave 25 open.
    return QStringLiteral("(coalesce(d.%1, 0) - coalesce(d.%2, 0) - coalesce(d.YH_je, 0) - coalesce(d.yfk_je, 0))")
        .arg(s.due, s.paid);
}

// The range is half open, so the last day counts in full: from and to both 2026-03-05 give >=
// 2026-03-05 00:00:00 and < 2026-03-06 00:00:00.
void Period(TMyADOQuery& q, const QString& column, const AccountsFilter& f)
{
    q.SQL.Add(QStringLiteral(" and %1 >= :d1 and %1 < :d2").arg(column));
    q.Param(QStringLiteral("d1"), DayStart(f.from));
    q.Param(QStringLiteral("d2"), DayStart(f.to.addDays(1)));
}

void Employee(TMyADOQuery& q, const QString& column, const AccountsFilter& f)
{
    // An empty employee adds neither text nor parameter, so the statement holds no placeholder
    // without a value.
    if (f.employee.isEmpty()) return;
    q.SQL.Add(QStringLiteral(" and %1 = :employee").arg(column));
    q.Param(QStringLiteral("employee"), f.employee);
}

void Party(TMyADOQuery& q, const QString& column, const AccountsFilter& f)
{
    if (f.party.isEmpty()) return;
    q.SQL.Add(QStringLiteral(" and %1 = :party").arg(column));
    q.Param(QStringLiteral("party"), f.party);
}

// The customer types: the partner whose code is in `idColumn` is of one of the types.
void Types(TMyADOQuery& q, const docs::PartySide& s, const QString& idColumn, const AccountsFilter& f)
{
    // Types chosen on the supplier side are ignored. The exists test, unlike a join, cannot
    // multiply the document rows and so cannot inflate sums.
    if (!s.customers || f.types.isEmpty()) return;
    q.SQL.Add(QStringLiteral(" and exists (select 1 from CustomerBasic c where c.C_ID = %1"
                             " and c.C_Type = any(cast(:types as varchar[])))")
                  .arg(idColumn));
    q.Param(QStringLiteral("types"), SqlArrayOf(f.types));
}

// The document columns of the party detail and the ledger.
QString DocumentColumns(const docs::PartySide& s, bool signedOpen)
{
    const QString open = OpenAmount(s);
    QString cols = QStringLiteral("select d.id, d.Date_Time, d.%1, d.%2, d.W_Name, d.InvoiceNO, d.sm, d.%3, d.%4,"
                                  " d.YH_je, d.yfk_je,")
                       .arg(s.partyId, s.partyName, s.due, s.paid);
    // For an open amount of -30 the signed form gives qk -30 and an empty yf, the other form qk 0
    // and yf 30. The cast gives the empty column a numeric type.
    if (signedOpen)
        cols += QStringLiteral(" %1 as qk, cast(null as numeric(19,4)) as yf,").arg(open);
    else
        cols += QStringLiteral(" greatest(%1, 0) as qk, greatest(-%1, 0) as yf,").arg(open);
    cols += QStringLiteral(" d.Personnel_Name, d.Settlement, d.bz, d.Dj_zt");
    if (s.customers) cols += QStringLiteral(", d.HK_Date_Time");
    // "where true" lets callers append conditions that all begin with "and", even when no filter
    // is set.
    return cols + QStringLiteral(" from %1 d where true").arg(s.header);
}

// The id settles the order of documents that share the same time.
const QString kNewestFirst = QStringLiteral(" order by d.Date_Time desc, d.id desc");

} // namespace

const docs::PartySide& Info(Side side)
{
    return side == Side::Supplier ? docs::PartySide::Supplier() : docs::PartySide::Customer();
}

void PrepareStatement(Side side, const AccountsFilter& f, bool allTime, bool indebtedOnly, TMyADOQuery& q)
{
    const docs::PartySide& s = Info(side);
    const QString open = OpenAmount(s);
    q.SQL.Add(QStringLiteral("select d.%1, d.%2, sum(coalesce(d.%3, 0)) as %5, sum(coalesce(d.%4, 0)) as %6,"
                             " sum(coalesce(d.YH_je, 0)) as YH, sum(coalesce(d.yfk_je, 0)) as yfk,")
                  .arg(s.partyId, s.partyName, s.due, s.paid, s.statementDue, s.paidTotal));
    // The split is made per document before summing, so debts and credits do not cancel: open
    // amounts of 100 and -30 give qk 100 and t_yf 30, not 70 and 0.
    q.SQL.Add(QStringLiteral(" sum(greatest(%1, 0)) as qk, sum(greatest(-%1, 0)) as t_yf,").arg(open));
    // The deducted prepayment stays out of the balance: due 100, paid 60, discount 5 and
    // prepayment 10 give je 35, although qk is 25.
    q.SQL.Add(QStringLiteral(" sum(coalesce(d.%1, 0) - coalesce(d.%2, 0) - coalesce(d.YH_je, 0)) as je")
                  .arg(s.due, s.paid));
    // Supplier documents without a partner name are dropped here; on the customer side the inner
    // join drops documents whose C_id has no CustomerBasic row.
    if (side == Side::Supplier)
        q.SQL.Add(QStringLiteral(" from PJ_RK d where coalesce(d.Provide_Name, '') <> ''"));
    else
        q.SQL.Add(QStringLiteral(" from PJ_CK d join CustomerBasic cb on cb.C_ID = d.C_id where true"));
    Party(q, QStringLiteral("d.") + s.partyName, f);
    Types(q, s, QStringLiteral("d.") + s.partyId, f);
    if (!allTime) Period(q, QStringLiteral("d.Date_Time"), f);
    // Every account of a supplier is its whole history whoever handled it; a customer's keeps the
    // employee chosen.
    if (!allTime || side == Side::Customer) Employee(q, QStringLiteral("d.Personnel_Name"), f);
    // Grouping covers the name held on the documents too, so one partner id found under two names
    // gives two rows.
    q.SQL.Add(QStringLiteral(" group by d.%1, d.%2").arg(s.partyId, s.partyName));
    // The sum is written out again because PostgreSQL does not accept the output alias je in a
    // having clause.
    if (indebtedOnly)
        q.SQL.Add(QStringLiteral(" having sum(coalesce(d.%1, 0) - coalesce(d.%2, 0) - coalesce(d.YH_je, 0)) > 0")
                      .arg(s.due, s.paid));
    q.SQL.Add(QStringLiteral(" order by d.%1").arg(s.partyId));
}

// Of the filter only the dates are used; the partner comes from partyId, and the filter's name and
// types are not applied.
void PreparePartyDocuments(Side side, const QString& partyId, const AccountsFilter& f, bool allTime, TMyADOQuery& q)
{
    const docs::PartySide& s = Info(side);
    q.SQL.Add(DocumentColumns(s, false));
    q.SQL.Add(QStringLiteral(" and d.%1 = :partyid").arg(s.partyId));
    q.Param(QStringLiteral("partyid"), partyId);
    if (!allTime) Period(q, QStringLiteral("d.Date_Time"), f);
    q.SQL.Add(kNewestFirst);
}

void PrepareLedger(Side side, const AccountsFilter& f, int kind, bool openOnly, TMyADOQuery& q)
{
    const docs::PartySide& s = Info(side);
    q.SQL.Add(DocumentColumns(s, kind > 0 && side == Side::Supplier));
    // The open test replaces the period instead of narrowing it, so old unpaid documents still
    // appear. It repeats the expression because a where clause cannot see the alias qk.
    if (openOnly)
        q.SQL.Add(QStringLiteral(" and %1 > 0").arg(OpenAmount(s)));
    else
        Period(q, QStringLiteral("d.Date_Time"), f);
    Party(q, QStringLiteral("d.") + s.partyName, f);
    Employee(q, QStringLiteral("d.Personnel_Name"), f);
    Types(q, s, QStringLiteral("d.") + s.partyId, f);
    if (kind > 0) {
        q.SQL.Add(QStringLiteral(" and d.Dj_zt = :kind"));
        q.Param(QStringLiteral("kind"), kind);
    }
    q.SQL.Add(kNewestFirst);
}

void PrepareDocumentLines(Side side, const QString& id, TMyADOQuery& q)
{
    // A missing rate counts as 1: price 10, quantity 3 and dzl 0.9 give zje 27 for a customer, and
    // 30 when dzl is null. Supplier amounts ignore dzl.
    const QString rate = side == Side::Customer ? QStringLiteral(" * coalesce(s.dzl, 1)") : QString();
    q.SQL.Add(QStringLiteral(
                  "select s.Auto_ID, s.id, s.Zt, s.Ztsm, s.P_ID, p.P_Name, s.T_P_Unit, s.Dj, s.dzl, abs(s.Sl) as sl,"
                  " s.Dj * abs(s.Sl)%1 as zje, s.Date_Time, s.U_Name, s.W_Name, s.DW_Name, s.Personnel_Name,"
                  " s.Compare_ZW, s.bz, s.ph from StockChange s join PartBasic p on p.P_ID = s.P_ID"
                  " where s.id = :id order by s.Auto_ID")
                  .arg(rate));
    q.Param(QStringLiteral("id"), id);
}

void PrepareDocumentList(Side side, const AccountsFilter& f, TMyADOQuery& q)
{
    const docs::PartySide& s = Info(side);
    q.SQL.Add(QStringLiteral("select d.* from %1 d where true").arg(s.header));
    Period(q, QStringLiteral("d.Date_Time"), f);
    Party(q, QStringLiteral("d.") + s.partyName, f);
    Employee(q, QStringLiteral("d.Personnel_Name"), f);
    Types(q, s, QStringLiteral("d.") + s.partyId, f);
    q.SQL.Add(kNewestFirst);
}

void PrepareReconciliation(Side side, const AccountsFilter& f, TMyADOQuery& q)
{
    const docs::PartySide& s = Info(side);
    const QString rate = side == Side::Customer ? QStringLiteral(" * coalesce(s.dzl, 1)") : QString();
    // Unlike the lines of a single document, quantity and amount keep the sign stored in Sl, so
    // opposite movements offset each other in a total. A null tick reads as 0.
    q.SQL.Add(QStringLiteral(
                  "select s.Auto_ID, s.id, s.Zt, s.Ztsm, s.P_ID, p.P_Name, s.T_P_Unit, s.Dj, s.dzl, s.Sl as sl,"
                  " s.Dj * s.Sl%1 as zje, s.Date_Time, s.U_Name, s.W_Name, s.DW_Name, s.Personnel_Name,"
                  " coalesce(s.Compare_ZW, 0) as Compare_ZW, s.DW_ID, s.ph"
                  " from StockChange s join PartBasic p on p.P_ID = s.P_ID where s.Zt in (:out, :back)")
                  .arg(rate));
    q.Param(QStringLiteral("out"), s.movementOut).Param(QStringLiteral("back"), s.movementBack);
    Period(q, QStringLiteral("s.Date_Time"), f);
    Party(q, QStringLiteral("s.DW_Name"), f);
    Employee(q, QStringLiteral("s.Personnel_Name"), f);
    // Movement rows carry the partner's id in DW_ID, so the type test runs on that column instead
    // of the side's document column.
    Types(q, s, QStringLiteral("s.DW_ID"), f);
    q.SQL.Add(QStringLiteral(" order by s.Date_Time desc, s.Auto_ID desc"));
}

void SetReconciled(Side side, int autoId, bool ticked)
{
    const docs::PartySide& s = Info(side);
    TMyADOQuery q;
    // The Zt condition limits the update to this side's two movement kinds; an Auto_ID of some
    // other movement changes nothing.
    q.SQL.Add(QStringLiteral("update StockChange set Compare_ZW = :tick where Auto_ID = :id and Zt in (:out, :back)"));
    q.Param(QStringLiteral("tick"), ticked ? 1 : 0)
        .Param(QStringLiteral("id"), autoId)
        .Param(QStringLiteral("out"), s.movementOut)
        .Param(QStringLiteral("back"), s.movementBack);
    q.ExecSQL();
}

void PreparePaymentHistory(Side side, const QString& documentId, TMyADOQuery& q)
{
    q.SQL.Add(QStringLiteral("select Fk_ID, Date_Time, Fk_je, Yh_je, Settlement, zt, FkTo_ID from %1"
                             " where FkTo_ID = :id order by Date_Time, Fk_ID")
                  .arg(Info(side).allocations));
    q.Param(QStringLiteral("id"), documentId);
}

void PreparePartyLookup(Side side, const QString& text, TMyADOQuery& q)
{
    // The supplier lookup is built entirely by the picker, so the customer select below must not
    // be appended after it.
    if (side == Side::Supplier) {
        PrepareSupplierPicker(q, text);
        return;
    }
    q.SQL.Add(QStringLiteral("select C_ID, C_Name, C_NameShort, cast('客户' as varchar(10)) as lx, C_Linkman, C_Tel,"
                             " C_Address, CarNO, C_BZ from CustomerBasic where coalesce(C_Stop, 0) = 0"));
    // Blank text, spaces included, adds no condition and lists all customers not stopped; a null
    // C_Stop counts as not stopped.
    if (!text.trimmed().isEmpty()) {
        q.SQL.Add(QStringLiteral(" and (C_ID ilike :pat or C_Name ilike :pat or C_NameShort ilike :pat"
                                 " or CarNO ilike :pat)"));
        // One bound pattern serves all four columns, and ilike makes the match ignore case.
        q.Param(QStringLiteral("pat"), ContainsPattern(text));
    }
    q.SQL.Add(QStringLiteral(" order by C_ID"));
}

} // namespace accounts
