/*
 * Keeps pending orders in TempSheet and moves their lines to and from T_Table, where an order is
 * edited. SaveOrder turns a header into a ParkedSheet and parks the staged lines under it;
 * TakeOrderIntoSheet copies them back; the remaining calls look up, delete or read the saved rows.
 * Number and kind together pick out an order in TempSheet. SaveOrder does not call
 * MissingForOrder, so a caller that wants a complete header runs that check first.
 */
#include "core/docs/Orders.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/dm/PartyQueries.h"
#include "core/docs/Documents.h"

namespace docs {

namespace {

QString Day(const QDate& d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("");
}

} // namespace

OrderGap MissingForOrder(const OrderHeader& h, int lineCount)
{
    // The first gap found is the one reported: three lines with a party but neither warehouse nor
    // employee give Warehouse.
    if (lineCount <= 0) return OrderGap::Lines;
    if (h.partyId.isEmpty()) return OrderGap::Party;
    if (h.warehouse.isEmpty()) return OrderGap::Warehouse;
    if (h.employee.isEmpty()) return OrderGap::Employee;
    if (h.settlement.isEmpty() && h.deposit != Currency()) return OrderGap::Settlement;
    return OrderGap::None;
}

bool OrderExists(const QString& id, int kind)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select count(*) as n from TempSheet where id = :id and Zt = :zt"));
    q.Param(QStringLiteral("id"), id).Param(QStringLiteral("zt"), kind);
    q.Open();
    // Counts rows, one per order line, so an order of three lines gives 3; hence the test for more
    // than 0.
    return q.FieldByName("n").AsInteger() > 0;
}

void SaveOrder(const QString& number, int kind, const OrderHeader& h)
{
    if (h.deposit < Currency()) throw EDatabaseError(QStringLiteral("预付订金不能小于0！"));
    ParkedSheet s;
    s.docId = number;
    s.W_Name = h.warehouse;
    s.GhsID = h.partyId;
    s.GhsName = h.partyName;
    s.rq = Day(h.date);
    s.Personnel_Name = h.employee;
    s.kind = kind;
    s.Chain_ID = CurrentChainID;
    s.JhRQ = Day(h.deliveryDate);
    s.YFJE = h.deposit;
    s.Settlement = h.settlement;
    // The order keeps its own number: p_SaveTemp replaces the rows of that number.
    s.Temp_ID = number;
    s.dj_bz = h.remark;
    InTransaction([&] {
        const QString saved = ParkDocument(s);
        // The operator who saved the order, for the order lists.
        TMyADOQuery who;
        // Goes by the number ParkDocument returned and marks every row of the order. Sharing the
        // transaction means a failure here also undoes the parking.
        who.SQL.Add(QStringLiteral("update TempSheet set U_Name = :u where id = :id and Zt = :zt"));
        who.Param(QStringLiteral("u"), CurrentUserName).Param(QStringLiteral("id"), saved).Param(QStringLiteral("zt"), kind);
        who.ExecSQL();
    });
}

int TakeOrderIntoSheet(const QString& id, int kind, const QString& oldNumber, const QString& user)
{
    // Declared outside the lambda so the count outlasts it. It is 0 when the order has no line to
    // stage, and the sheet's old lines are gone all the same.
    int staged = 0;
    InTransaction([&] {
        TMyADOQuery clear;
        clear.SQL.Add(QStringLiteral("delete from T_Table where id = :old or id = :id"));
        clear.Param(QStringLiteral("old"), oldNumber).Param(QStringLiteral("id"), id);
        clear.ExecSQL();
        TMyADOQuery copy;
        // Quantities 5, 0 and 2 stage two lines; a null quantity counts as 0. Sorting by ctid,
        // PostgreSQL's physical row position, stands in for a line number.
        copy.SQL.Add(QStringLiteral(
            "insert into T_Table (id, P_ID, sl, dj, U_Name, bz, T_P_Unit, T_P_Tm, Useful_Life, dzl, SC_Date, ph, t_id)"
            " select s.id, s.P_ID, s.sl, s.dj, :u, coalesce(s.bz, ''), s.T_P_Unit, s.T_P_Tm, s.Useful_Life,"
            " coalesce(s.dzl, 1), s.sc_date, s.ph, 0"
            " from TempSheet s where s.id = :id and s.Zt = :zt and coalesce(s.sl, 0) > 0 order by s.ctid"));
        copy.Param(QStringLiteral("u"), user).Param(QStringLiteral("id"), id).Param(QStringLiteral("zt"), kind);
        copy.ExecSQL();
        TMyADOQuery n;
        n.SQL.Add(QStringLiteral("select count(*) as n from T_Table where id = :id"));
        n.Param(QStringLiteral("id"), id);
        n.Open();
        staged = n.FieldByName("n").AsInteger();
    });
    return staged;
}

void DeleteOrder(const QString& id, int kind)
{
    InTransaction([&] {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("delete from TempSheet where id = :id and Zt = :zt"));
        q.Param(QStringLiteral("id"), id).Param(QStringLiteral("zt"), kind);
        q.ExecSQL();
    });
}

void OpenOrderLines(TMyADOQuery& q, const QString& id, int kind)
{
    q.Close();
    q.SQL.Clear();
    // The inner join leaves out a line whose goods are not in PartBasic. A unit of spaces only
    // becomes null through nullif and so gives way to the goods' own.
    q.SQL.Add(QStringLiteral(
        "select s.P_ID, p.P_Name, p.P_Type, s.T_P_Unit,"
        " coalesce(nullif(trim(s.T_P_Unit), ''), p.P_Unit) as P_Unit, p.P_Brand, s.T_P_Tm, s.dj, s.sl, coalesce(s.dzl, 1) as dzl,"
        " round(s.dj * s.sl, 2) as zje, s.ph, s.sc_date, s.Useful_Life"
        " from TempSheet s join PartBasic p on p.P_ID = s.P_ID where s.id = :id and s.Zt = :zt order by s.ctid"));
    q.Param(QStringLiteral("id"), id).Param(QStringLiteral("zt"), kind);
    q.Open();
}

// Adds SQL and parameters but neither clears nor opens q: the caller passes a query with empty SQL
// and opens it afterwards.
void PrepareOrderList(TMyADOQuery& q, const OrderParty& p, int kind, const QDate& from, const QDate& to,
                      const QString& text, bool received)
{
    // The column names are the two partner tables' own (constants above), never input.
    const QString party = QStringLiteral("g.%1, g.%2, g.%3, g.%4").arg(p.linkman, p.tel, p.address, p.balance);
    // Folds the rows of an order into one. A line with dj 10, sl 3 and dzl 12 adds 360 to zje but
    // only 3 to zsl; a null dzl counts as 1.
    QString sql = QStringLiteral(
                      "select s.id, s.W_Name, s.Provide_id, g.%1, s.Date_Time, s.Personnel_Name, s.Settlement,"
                      " max(s.U_Name) as U_Name, s.JhRQ, sum(s.dj * s.sl * coalesce(s.dzl, 1)) as zje, sum(s.sl) as zsl,"
                      " s.YFJE as yfje, coalesce(s.SaveZT, 0) as SaveZT, %2, s.dj_bz"
                      " from TempSheet s join %3 g on g.%4 = s.Provide_id"
                      " where s.Zt = :zt and s.Date_Time >= :d1 and s.Date_Time < f_NextDay(:d2)")
                      .arg(p.name, party, p.table, p.key);
    // This test must match the one that binds :pat below, so that placeholder and parameter appear
    // together.
    if (!text.isEmpty())
        sql += QStringLiteral(" and (s.Provide_id ilike :pat or g.%1 ilike :pat or g.%2 ilike :pat or g.%3 ilike :pat)")
                   .arg(p.name, p.nameShort, p.tel);
    if (!received) sql += QStringLiteral(" and coalesce(s.SaveZT, 0) = 0");
    // Repeats every selected column that is not aggregated; a column added to the select above has
    // to be added here too.
    sql += QStringLiteral(" group by s.id, s.W_Name, s.Provide_id, g.%1, s.Date_Time, s.Personnel_Name, s.Settlement, s.JhRQ,"
                          " s.YFJE, coalesce(s.SaveZT, 0), %2, s.dj_bz"
                          " order by s.id")
               .arg(p.name, party);
    q.SQL.Add(sql);
    q.Param(QStringLiteral("zt"), kind)
        .Param(QStringLiteral("d1"), from.toString(QStringLiteral("yyyy-MM-dd")))
        .Param(QStringLiteral("d2"), to.toString(QStringLiteral("yyyy-MM-dd")));
    if (!text.isEmpty()) q.Param(QStringLiteral("pat"), ContainsPattern(text));
}

} // namespace docs
