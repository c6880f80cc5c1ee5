/*
 * Turns the stock alarm's rows into pending purchase and return sheets, and stores the limits that
 * raise the alarm. LinesOf copies an opened query into plain lines. ParkPendingSheets splits them
 * by side, takes a number for each side that has lines and inserts one TempSheet row per line, all
 * in one transaction; ParkedMessage words the result. The numbering must run inside that
 * transaction, because its lock has to last until the new rows are committed. SetLimit works apart
 * from this, on PartBasic alone.
 */
#include "core/stock/AlarmSheets.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/stock/StockAlarms.h"

namespace StockAlarms {

QList<AlarmLine> LinesOf(TMyADOQuery& q)
{
    // A query that is not open gives an empty list, not an error. Any lx text other than
    // kUpperText makes the line a lower-limit one.
    QList<AlarmLine> lines;
    if (!q.Active()) return lines;
    for (q.First(); !q.Eof(); q.Next()) {
        AlarmLine l;
        l.P_ID = q.FieldByName("p_id").AsString();
        l.sl = q.FieldByName("sl").AsCurrency();
        l.up = q.FieldByName("P_StockUp").AsCurrency();
        l.down = q.FieldByName("P_StockDown").AsCurrency();
        l.upper = q.FieldByName("lx").AsString() == kUpperText;
        l.price = q.FieldByName("Lately_PurchasePrice").AsCurrency();
        l.unit = q.FieldByName("P_Unit").AsString();
        l.barcode = q.FieldByName("P_TM").AsString();
        lines.append(l);
    }
    q.First();
    return lines;
}

QString SecondsDocumentNumber(const QString& prefix, int kind, const QDateTime& now)
{
    const QString day = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    TMyADOQuery q;
    // One numbering at a time: the sequence read below stays the largest until this transaction ends.
    q.SQL.Add(QStringLiteral("select count(*) as n from (select pg_advisory_xact_lock(7311045)) l"));
    // The lock is a statement of its own so that, under read committed isolation, the next query
    // takes its snapshot after the wait and sees the numbers the previous holder committed.
    q.Open();
    // Numbers of the form "XX" + ten digits + "-" + sequence; pending sheets numbered "T-..." carry
    // no sequence and do not count.
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral(
        "select coalesce(max(cast(substr(x.id, 14, 4) as integer)), 0) as n from ("
        " select id from StockChange where Zt = :kind and Date_Time >= :day and Date_Time < f_NextDay(:day)"
        " union all"
        " select id from TempSheet where Zt = :kind and Date_Time >= :day and Date_Time < f_NextDay(:day)) x"
        " where x.id ~ '^.{12}-[0-9]{4}$'"));
    q.Param(QStringLiteral("kind"), kind).Param(QStringLiteral("day"), day);
    q.Open();
    // With RK2024031507-0003 as the day's largest, the substring from character 14 gives 0003 and
    // seq becomes 4; with no matching row, coalesce gives 0 and seq starts at 1.
    int seq = q.FieldByName("n").AsInteger() + 1;
    // The stamp holds the date and the seconds, without hours or minutes: 15 March 2024 at
    // 10:42:07 gives 2024031507. It can therefore recur within a day, and the sequence keeps the
    // numbers apart.
    const QString stamp = prefix + now.toString(QStringLiteral("yyyyMMddss")) + QLatin1Char('-');
    TMyADOQuery used;
    used.SQL.Add(QStringLiteral("select (exists (select 1 from StockChange where id = :id)"
                                " or exists (select 1 from TempSheet where id = :id)) as used"));
    // The maximum covers one kind and one day, while this probe looks for the id in both tables
    // whatever its kind or date.
    for (;; ++seq) {
        const QString id = stamp + QStringLiteral("%1").arg(seq, 4, 10, QLatin1Char('0'));
        used.Close();
        used.Param(QStringLiteral("id"), id);
        used.Open();
        if (!used.FieldByName("used").AsBoolean()) return id;
    }
}

ParkedSheets ParkPendingSheets(const QList<AlarmLine>& lines, const QDateTime& at)
{
    // The moment is read once, so both numbers and the rows' date agree even when the run crosses
    // midnight.
    const QDateTime now = at.isValid() ? at : QDateTime::currentDateTime();
    ParkedSheets made;
    for (const AlarmLine& l : lines)
        (l.upper ? made.returnLines : made.purchaseLines)++;
    // Both numbers are taken before any insert. An empty list takes no number and inserts nothing.
    InTransaction([&] {
        if (made.purchaseLines > 0)
            made.purchase = SecondsDocumentNumber(DocPrefix::PurchaseReceipt, toInt(SheetKind::PendingPurchaseReceipt), now);
        if (made.returnLines > 0)
            made.purchaseReturn = SecondsDocumentNumber(DocPrefix::PurchaseReturn, toInt(SheetKind::PendingPurchaseReturn), now);
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral(
            "insert into TempSheet (id, P_ID, sl, dj, dzl, W_Name, Provide_id, Zt, Provide_Name, Date_Time, InvoiceNO,"
            " bz, SaveZT, Personnel_Name, T_P_Unit, T_P_Tm, Chain_ID)"
            " values (:id, :p, :sl, :dj, 1, '', '', :zt, '', :day, '', '', 0, '', :unit, :tm, :chain)"));
        // The rows carry the same day text that the numbering filters on, so the next run counts
        // them.
        const QString day = now.date().toString(QStringLiteral("yyyy-MM-dd"));
        // Stock 120 over an upper limit of 100 returns 20; stock 4 under a lower limit of 10
        // purchases 6. Both differences are taken so that the quantity comes out positive.
        for (const AlarmLine& l : lines) {
            q.Param(QStringLiteral("id"), l.upper ? made.purchaseReturn : made.purchase)
                .Param(QStringLiteral("p"), l.P_ID)
                .Param(QStringLiteral("sl"), l.upper ? l.sl - l.up : l.down - l.sl)
                .Param(QStringLiteral("dj"), l.price)
                .Param(QStringLiteral("zt"), l.upper ? toInt(SheetKind::PendingPurchaseReturn)
                                                     : toInt(SheetKind::PendingPurchaseReceipt))
                .Param(QStringLiteral("day"), day)
                .Param(QStringLiteral("unit"), l.unit)
                .Param(QStringLiteral("tm"), l.barcode)
                .Param(QStringLiteral("chain"), CurrentChainID.isNull() ? QStringLiteral("") : CurrentChainID);
            q.ExecSQL();
        }
    });
    return made;
}

// When no sheet was parked the text is empty.
QString ParkedMessage(const ParkedSheets& sheets)
{
    QStringList parts;
    if (!sheets.purchase.isEmpty()) parts << QStringLiteral("保存的进货单号为：[") + sheets.purchase + QLatin1Char(']');
    if (!sheets.purchaseReturn.isEmpty())
        parts << QStringLiteral("保存的退货单号为：[") + sheets.purchaseReturn + QLatin1Char(']');
    return parts.join(QChar(13));
}

QString LimitRefusal(int limit)
{
    return limit < 0 ? QStringLiteral("库存上下限不能小于0！") : QString();
}

void SetLimit(const QString& goodsId, bool upper, int limit)
{
    const QString refusal = LimitRefusal(limit);
    if (!refusal.isEmpty()) throw EDatabaseError(refusal);
    TMyADOQuery q;
    // A column name cannot be a bound parameter, so each limit has its own statement.
    q.SQL.Add(upper ? QStringLiteral("update PartBasic set P_StockUp = :v where P_ID = :p")
                    : QStringLiteral("update PartBasic set P_StockDown = :v where P_ID = :p"));
    q.Param(QStringLiteral("v"), limit).Param(QStringLiteral("p"), goodsId);
    q.ExecSQL();
}

} // namespace StockAlarms
