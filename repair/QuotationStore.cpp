/*
 * Turns the lines staged in T_Table under a quotation number into rows of Quotations, and reads,
 * counts and deletes what is stored there. A window takes a number, has its header and line counts
 * checked, then saves; the save itself checks again only that there are lines, so customer and
 * handler rest on the earlier check. The two line filters serve both the sums and the insert,
 * which keeps the estimates in step with the rows written. Both deletions write their log rows in
 * the same statement that removes the quotations.
 */
#include "repair/QuotationStore.h"

#include "core/Kinds.h"
#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentNumbers.h"

namespace repair {

QString NextQuotationNumber(const QDate& day, const QDateTime& now)
{
    // Date and hour are independent: a quotation dated yesterday and numbered at 14:20 passes
    // yesterday's date with "14".
    const QDateTime at = now.isValid() ? now : QDateTime::currentDateTime();
    // As the repair order: the hour where other series carry the operator's code, one counter of
    // the day over every operator.
    return DailyDocumentNumber(DocPrefix::Quotation, day, kQuotationNumberKind, QString(),
                               at.toString(QStringLiteral("HH")));
}

// The first rule broken decides the answer, and nullopt means none was. The line counts are the
// caller's; nothing is read from the database here. A handler of blanks only is refused like an
// empty one.
std::optional<QuotationRefusal> CheckQuotation(const QuotationHeader& h, int partLines, int serviceLines)
{
    if (partLines == 0 && serviceLines == 0)
        return QuotationRefusal{QStringLiteral("请选择待换配件或维修项目！"), QuotationField::PartList};
    if (h.customerId.isEmpty()) return QuotationRefusal{QStringLiteral("请选择客户！"), QuotationField::CustomerName};
    if (h.handler.trimmed().isEmpty())
        return QuotationRefusal{QStringLiteral("请选择经办人！"), QuotationField::Handler};
    return std::nullopt;
}

namespace {

// The staged lines the lists show: part lines of goods that exist, service lines of service items
// that exist (repair/RepairEntry.h).
const char* const kPartLines = "from T_Table t join PartBasic g on g.P_ID = t.P_ID"
                               " where t.id = :id and coalesce(t.wx_zt, 0) = 0";
// No coalesce is needed here: a line with a null wx_zt already counts as a part line above, so no
// line can match both filters and be written twice.
const char* const kServiceLines = "from T_Table t join RepairBasic r on r.R_ID = t.P_ID"
                                  " where t.id = :id and t.wx_zt = 1";

} // namespace

// The steps depend on their order: the sums need the staged lines, the old rows must be gone
// before the new ones are inserted, and the staging is emptied or renumbered last because the
// insert still selects from it.
QuotationEstimates SaveQuotation(const QuotationHeader& h, const QString& moveLinesTo)
{
    // Taken once before the rows are written, so every row of the quotation carries the same
    // Date_Time.
    const QString time = h.time.isEmpty() ? QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")) : h.time;
    QuotationEstimates e;
    InTransaction([&] {
        TMyADOQuery sums;
        // Amounts are rounded per line before they are summed, as the insert rounds each zje, so
        // PJ_je equals the sum of the part rows. Two lines of 1.2345 × 3 = 3.7035 give 3.70 + 3.70
        // = 7.40, not 7.41.
        sums.SQL.Add(
            QStringLiteral("select (select count(*) %1) as parts, (select count(*) %2) as services,"
                           " (select coalesce(sum(round(coalesce(t.dj, 0) * coalesce(t.sl, 0), 2)), 0) %1) as pj,"
                           " (select coalesce(sum(coalesce(t.ze, 0)), 0) %2) as wx")
                .arg(QLatin1String(kPartLines), QLatin1String(kServiceLines)));
        sums.Param(QStringLiteral("id"), h.id);
        sums.Open();
        // The counts see only lines whose goods or service item still exists. The throw comes
        // before the delete below, so an empty sheet does not wipe the quotation saved earlier
        // under the number.
        if (sums.FieldByName("parts").AsInteger() + sums.FieldByName("services").AsInteger() == 0)
            throw EDatabaseError(QStringLiteral("请选择待换配件或维修项目！"));
        e.parts = sums.FieldByName("pj").AsCurrency();
        e.labour = sums.FieldByName("wx").AsCurrency();

        // Without this, saving the same number again would add a second set of rows beside the
        // first.
        TMyADOQuery old;
        old.SQL.Add(QStringLiteral("delete from Quotations where id = :id"));
        old.Param(QStringLiteral("id"), h.id);
        old.ExecSQL();

        // Part rows, then service rows, each in staging order (Auto_ID follows the insert order);
        // the estimates of the whole quotation go on the part rows only.
        TMyADOQuery rows;
        // x.kind becomes WX_ZT. A service row takes its amount from the stored fee t.ze, not from
        // dj × sl, and has an empty unit and Replace_ZT 1. Part lines of 7.50 and 12.00 with a fee
        // of 30.00 put PJ_je 19.50 and WX_je 30.00 on both part rows and null on the service row,
        // so the estimates must be read from one row and never summed over the rows.
        rows.SQL.Add(QStringLiteral(
                         "insert into Quotations (id, Date_Time, C_ID, C_Name, C_Linkman, C_Tel, CarNO, C_Type, Fault,"
                         " Other_je, bz, Personnel_Name, P_ID, P_Name, P_Unit, dj, sl, zje, Replace_ZT, P_bz, WX_ZT,"
                         " PJ_je, WX_je)"
                         " select :id, :at, :c, :cname, :link, :tel, :car, :ctype, :fault, :other, :bz, :emp, x.P_ID,"
                         " x.P_Name, x.P_Unit, x.dj, x.sl, x.zje, x.rz, x.P_bz, x.kind,"
                         " case when x.kind = 0 then cast(:pj as numeric) end,"
                         " case when x.kind = 0 then cast(:wx as numeric) end from ("
                         " select 0 as kind, t.Auto_ID, t.P_ID, g.P_Name, g.P_Unit, t.dj, t.sl,"
                         " round(coalesce(t.dj, 0) * coalesce(t.sl, 0), 2) as zje, coalesce(t.Replace_ZT, 0) as rz,"
                         " t.bz as P_bz %1"
                         " union all"
                         " select 1, t.Auto_ID, t.P_ID, r.R_Name, '', t.dj, t.sl, coalesce(t.ze, 0), 1, t.bz %2) x"
                         " order by x.kind, x.Auto_ID")
                         .arg(QLatin1String(kPartLines), QLatin1String(kServiceLines)));
        // The ten-character date, one blank and the time form the layout that ReadQuotation cuts
        // apart by position.
        rows.Param(QStringLiteral("id"), h.id)
            .Param(QStringLiteral("at"),
                   QString(h.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + time))
            .Param(QStringLiteral("c"), h.customerId)
            .Param(QStringLiteral("cname"), h.customerName)
            .Param(QStringLiteral("link"), h.linkman)
            .Param(QStringLiteral("tel"), h.tel)
            .Param(QStringLiteral("car"), h.carNo)
            .Param(QStringLiteral("ctype"), h.carType)
            .Param(QStringLiteral("fault"), h.fault)
            .Param(QStringLiteral("other"), h.other)
            .Param(QStringLiteral("bz"), h.remark)
            .Param(QStringLiteral("emp"), h.handler)
            .Param(QStringLiteral("pj"), e.parts)
            .Param(QStringLiteral("wx"), e.labour);
        rows.ExecSQL();

        TMyADOQuery staged;
        // Both branches work on every line under the number, including those the joins left out,
        // so nothing stays staged under it.
        if (moveLinesTo.isEmpty()) {
            staged.SQL.Add(QStringLiteral("delete from T_Table where id = :id"));
        } else {
            // Only the number changes; the lines keep their Auto_ID and with it their order.
            staged.SQL.Add(QStringLiteral("update T_Table set id = :to where id = :id"));
            staged.Param(QStringLiteral("to"), moveLinesTo);
        }
        // Bound after the branch because both statements use :id.
        staged.Param(QStringLiteral("id"), h.id);
        staged.ExecSQL();
    });
    return e;
}

std::optional<SavedQuotation> ReadQuotation(const QString& id)
{
    TMyADOQuery q;
    // Part rows sort first because only they hold the estimates. The two counts are subqueries of
    // their own, so the limit of one row does not affect them.
    q.SQL.Add(QStringLiteral(
        "select id, Date_Time, C_ID, C_Name, C_Linkman, C_Tel, CarNO, C_Type, Fault, Other_je, bz, Personnel_Name,"
        " PJ_je, WX_je,"
        " (select count(*) from Quotations p where p.id = q.id and coalesce(p.WX_ZT, 0) = 0) as parts,"
        " (select count(*) from Quotations s where s.id = q.id and s.WX_ZT = 1) as services"
        " from Quotations q where q.id = :id order by coalesce(q.WX_ZT, 0), q.Auto_ID limit 1"));
    q.Param(QStringLiteral("id"), id);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    SavedQuotation s;
    QuotationHeader& h = s.header;
    h.id = q.FieldByName("id").AsString();
    // Characters 0 to 9 are the date, 10 is the blank, and the time starts at 11. A text without a
    // time gives an empty h.time, which a later save replaces with the clock.
    const QString at = q.FieldByName("Date_Time").AsString();
    h.date = QDate::fromString(at.left(10), QStringLiteral("yyyy-MM-dd"));
    h.time = at.mid(11);
    h.customerId = q.FieldByName("C_ID").AsString();
    h.customerName = q.FieldByName("C_Name").AsString();
    h.linkman = q.FieldByName("C_Linkman").AsString();
    h.tel = q.FieldByName("C_Tel").AsString();
    h.carNo = q.FieldByName("CarNO").AsString();
    h.carType = q.FieldByName("C_Type").AsString();
    h.fault = q.FieldByName("Fault").AsString();
    h.other = q.FieldByName("Other_je").AsCurrency();
    h.remark = q.FieldByName("bz").AsString();
    h.handler = q.FieldByName("Personnel_Name").AsString();
    s.estimates.parts = q.FieldByName("PJ_je").AsCurrency();
    s.estimates.labour = q.FieldByName("WX_je").AsCurrency();
    s.partRows = q.FieldByName("parts").AsInteger();
    s.serviceRows = q.FieldByName("services").AsInteger();
    return s;
}

namespace {

// Deletes the quotations of the numbers bound as :ids and writes their log rows; returns the count.
int DeleteBound(const QString& ids)
{
    int deleted = 0;
    InTransaction([&] {
        TMyADOQuery del;
        // The delete returns one id per row, and distinct reduces these to one per quotation. With
        // three rows under A, two under B and none under C, two log rows are written and 2 is
        // returned.
        del.SQL.Add(
            QStringLiteral("with gone as (delete from Quotations where id = any(cast(:ids as varchar[])) returning id),"
                           " logged as (insert into UseLog (Date_Time, U_Name, Content)"
                           " select :at, :u, '删除估价单：' || g.id from (select distinct id from gone) g order by g.id"
                           " returning 1)"
                           " select count(*) from logged"));
        del.Param(QStringLiteral("ids"), ids)
            .Param(QStringLiteral("at"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            .Param(QStringLiteral("u"), CurrentUserName);
        // Opened rather than executed, since the statement ends in a select whose count is the
        // result.
        del.Open();
        deleted = del.Fields(0).AsInteger();
    });
    return deleted;
}

} // namespace

// An empty list ends here without a transaction. A number listed twice is still deleted, logged
// and counted once, because the statement matches rows and not list entries.
int DeleteQuotations(const QStringList& ids)
{
    if (ids.isEmpty()) return 0;
    return DeleteBound(SqlArrayOf(ids));
}

int DeleteAllQuotations()
{
    int deleted = 0;
    InTransaction([&] {
        TMyADOQuery del;
        // The same statement as in DeleteBound but without a where clause; a change to the log
        // text or the counting belongs in both.
        del.SQL.Add(
            QStringLiteral("with gone as (delete from Quotations returning id),"
                           " logged as (insert into UseLog (Date_Time, U_Name, Content)"
                           " select :at, :u, '删除估价单：' || g.id from (select distinct id from gone) g order by g.id"
                           " returning 1)"
                           " select count(*) from logged"));
        del.Param(QStringLiteral("at"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            .Param(QStringLiteral("u"), CurrentUserName);
        del.Open();
        deleted = del.Fields(0).AsInteger();
    });
    return deleted;
}

int QuotationCount()
{
    TMyADOQuery q;
    // Distinct, because a quotation has one row per line.
    q.SQL.Add(QStringLiteral("select count(distinct id) from Quotations"));
    q.Open();
    return q.Fields(0).AsInteger();
}

} // namespace repair
