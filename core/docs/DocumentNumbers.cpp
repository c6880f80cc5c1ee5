/*
 * Builds document numbers and master-record codes in three ways. Clock stamps are looked up in the
 * document tables and moved on second by second until one is free, with the last stamp per prefix
 * remembered for the life of the program. Daily numbers take their sequence from p_Getid on the
 * server, and a series only selects the prefix, the kind and whose counter is used. Record codes
 * are worked out from the largest code already in the table.
 */
#include "core/docs/DocumentNumbers.h"

#include "core/db/SqlIdentifier.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"

#include <QHash>

namespace {

// Takes the placeholder's name, not a number: the same marker goes into all five subqueries, so
// NumberTaken binds the value once.
QString DocumentNumberTaken(const QString& parameter)
{
    // Documents with a header, the ledger rows of sheets without one (the stocktaking's "BS"/"BY"),
    // the count sheets ("PD") and the cash-and-bank movements ("CR", "ZZ"). A transfer's save on the
    // server (p_SaveTransfer) looks in the same tables.
    return QStringLiteral("exists (select 1 from PJ_CK where id=%1 union all select 1 from PJ_RK where id=%1"
                          " union all select 1 from StockChange where id=%1"
                          " union all select 1 from StockPD where PD_ID=%1"
                          " union all select 1 from Xj_Yh_jl where T_ID=%1)")
        .arg(parameter);
}

bool NumberTaken(const QString& id)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select ") + DocumentNumberTaken(QStringLiteral(":v0")) + QStringLiteral(" as taken"));
    q.Param(QStringLiteral("v0"), id);
    q.Open();
    return q.FieldByName("taken").AsBoolean();
}

// The numbers stamped from the clock, the last one for each prefix.
QHash<QString, QDateTime>& LastFromClock()
{
    // Shared by FirstDocumentNumber and StampDocumentNumber. An entry stays even when the caller's
    // transaction rolls back, so the number is then skipped.
    static QHash<QString, QDateTime> last;
    return last;
}

// The second a number stamped from the clock starts at: the present one, or the one after the last
// this program stamped with the same prefix, so postings in a quick row do not walk again over the
// seconds they used up.
QDateTime ClockStart(const QString& prefix)
{
    // Milliseconds are dropped because the number shows whole seconds: 10:00:05.400 would
    // otherwise count as later than a remembered 10:00:05 and give the same text again. With
    // 10:00:05 remembered and the clock at 10:00:03, the start is 10:00:06.
    const QDateTime c = QDateTime::currentDateTime();
    QDateTime at(c.date(), QTime(c.time().hour(), c.time().minute(), c.time().second()));
    const auto it = LastFromClock().constFind(prefix);
    if (it != LastFromClock().constEnd() && *it >= at) at = it->addSecs(1);
    return at;
}

} // namespace


QString FirstDocumentNumber(const QString& prefix, const QDateTime& now)
{
    // No table is read here. A caller's own valid time is used as it stands and leaves the
    // remembered stamps alone.
    const QDateTime at = now.isValid() ? now : ClockStart(prefix);
    if (!now.isValid()) LastFromClock().insert(prefix, at);
    return prefix + at.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString StampDocumentNumber(const QString& prefix, const QDateTime& now)
{
    QDateTime at = now.isValid() ? now : ClockStart(prefix);
    for (;;) {
        const QString id = prefix + at.toString(QStringLiteral("yyyyMMddHHmmss"));
        if (!NumberTaken(id)) {
            // Remembers the second that was free, not the one the search began at: with :05 and
            // :06 taken, :07 is kept and the next stamp starts at :08 or later.
            if (!now.isValid()) LastFromClock().insert(prefix, at);
            return id;
        }
        at = at.addSecs(1);
    }
}

QString NextRecordCode(const QString& table, const QString& column, int digits)
{
    // Identifiers cannot be bound as parameters, so both are checked before they go into the SQL
    // text.
    const QString t = CheckedIdentifier(table);
    const QString c = CheckedIdentifier(column);
    TMyADOQuery q;
    // Blank codes are ignored. Comparing as numeric puts "100" above "99", which text order would
    // not.
    q.SQL.Add(QStringLiteral("select count(*) filter (where trim(%2) !~ '^[0-9]+$') as bad,"
                             " max(trim(%2)::numeric) filter (where trim(%2) ~ '^[0-9]+$') as top"
                             " from %1 where coalesce(trim(%2),'') <> ''")
                  .arg(t, c));
    q.Open();
    if (q.FieldByName("bad").AsInteger() > 0) return QString();
    // With no codes at all max is null, and starting from "0" gives the first code, 1.
    const QString top = q.FieldByName("top").IsNull() ? QStringLiteral("0") : q.FieldByName("top").AsString();
    // Whole numbers of any length: add one in decimal text.
    QString next = top;
    // Trailing nines turn to zero and the digit before them goes up by one: "199" becomes "200".
    // When every digit was a nine, i ends at -1 and a 1 goes in front: "999" becomes "1000".
    int i = int(next.size()) - 1;
    while (i >= 0 && next[i] == QLatin1Char('9'))
        next[i--] = QLatin1Char('0');
    if (i < 0)
        next.prepend(QLatin1Char('1'));
    else
        next[i] = QChar(next[i].unicode() + 1);
    while (next.size() > 1 && next.startsWith(QLatin1Char('0')))
        next.remove(0, 1);
    // Pads but never cuts: 121 becomes "00121" with five digits, while 100000 keeps its six.
    return next.rightJustified(digits, QLatin1Char('0'));
}

QString DailyDocumentNumber(const QString& prefix, const QDate& day, int kind, const QString& userName,
                            const QString& userCode)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select T_Str1, T_Str2 from p_Getid(:rq,:zt,:u_name,:s1,:s2)"));
    q.Param(QStringLiteral("rq"), day.toString(QStringLiteral("yyyy-MM-dd")))
        .Param(QStringLiteral("zt"), kind)
        .Param(QStringLiteral("u_name"), userName)
        .Param(QStringLiteral("s1"), QStringLiteral(""))
        .Param(QStringLiteral("s2"), QStringLiteral(""));
    q.Open();
    // Of the two texts the greater is the last sequence handed out.
    const QString a = q.FieldByName("T_Str1").AsString();
    const QString b = q.FieldByName("T_Str2").AsString();
    const QString last = a >= b ? a : b;
    // No sequence yet gives 1. A last sequence of "0007" gives 8, written "0008"; past 9999 the
    // number simply grows longer.
    const qlonglong next = last.isEmpty() ? 1 : last.toLongLong() + 1;
    return prefix + day.toString(QStringLiteral("yyyyMMdd")) + userCode + QLatin1Char('-')
           + QStringLiteral("%1").arg(next, 4, 10, QLatin1Char('0'));
}

QString PendingSheetNumber(const QDateTime& at)
{
    return QStringLiteral("T-") + at.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString SeriesPrefix(DocumentSeries series)
{
    // A new series needs a case here and in SeriesKind; otherwise its numbers carry no prefix and
    // are counted under kind 0.
    switch (series) {
    case DocumentSeries::Receipt: return QStringLiteral("RK");
    case DocumentSeries::PurchaseReturn: return QStringLiteral("CT");
    case DocumentSeries::Sale: return QStringLiteral("CK");
    case DocumentSeries::SalesReturn: return QStringLiteral("XT");
    case DocumentSeries::Exchange: return QStringLiteral("HH");
    case DocumentSeries::Transfer: return QStringLiteral("DB");
    case DocumentSeries::Loss: return QStringLiteral("BS");
    case DocumentSeries::Overflow: return QStringLiteral("BY");
    case DocumentSeries::Split: return QStringLiteral("CF");
    case DocumentSeries::Bundle: return QStringLiteral("KB");
    case DocumentSeries::PurchaseOrder: return QStringLiteral("CD");
    case DocumentSeries::SalesOrder: return QStringLiteral("XD");
    }
    return QString();
}

int SeriesKind(DocumentSeries series)
{
    switch (series) {
    case DocumentSeries::Receipt: return 2;
    case DocumentSeries::PurchaseReturn: return 3;
    case DocumentSeries::Sale: return 4;
    case DocumentSeries::SalesReturn: return 5;
    case DocumentSeries::Exchange: return 15;
    case DocumentSeries::Transfer: return 7;
    case DocumentSeries::Loss: return 9;
    case DocumentSeries::Overflow: return 10;
    case DocumentSeries::Split: return 11;
    case DocumentSeries::Bundle: return 13;
    case DocumentSeries::PurchaseOrder: return 22;
    case DocumentSeries::SalesOrder: return 44;
    }
    return 0;
}

QString NextDocumentNumber(DocumentSeries series, const QDate& day)
{
    // Orders pass an empty operator name to p_Getid, yet their number still contains the current
    // operator's code.
    const bool allOperators = series == DocumentSeries::PurchaseOrder || series == DocumentSeries::SalesOrder;
    return DailyDocumentNumber(SeriesPrefix(series), day, SeriesKind(series),
                               allOperators ? QStringLiteral("") : CurrentUserName, CurrentUserCode);
}
