/*
 * Writes operation log rows for the current operator, stamped with this machine's clock. Each
 * insert runs on a query of its own, so the data module's shared datasets keep their results. When
 * InOwnLocalTransaction says so, the insert is opened as a query that gives back the transaction
 * id, which goes to NoteOpenTransactionId; otherwise it is only executed.
 */
#include "core/dm/UseLog.h"

#include "core/db/CommitOutcome.h"
#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"

#include <QDateTime>

void WriteUseLog(const QString& content)
{
    // Written inside the program's own transaction, the row also returns that transaction's id,
    // which its commit needs and would otherwise ask for.
    const bool noteId = InOwnLocalTransaction();
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:Date_Time,:U_Name,:Content)") +
              (noteId ? QStringLiteral(" returning ") + TransactionIdColumn() + QStringLiteral(" as xid") : QString()));
    q.Param(QStringLiteral("Date_Time"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
        .Param(QStringLiteral("U_Name"), CurrentUserName)
        .Param(QStringLiteral("Content"), content);
    if (!noteId) {
        q.ExecSQL();
        return;
    }
    q.Open();
    NoteOpenTransactionId(q.FieldByName("xid").AsString());
}

void WriteUseLogs(const QStringList& contents)
{
    // An empty list writes nothing, and a single entry needs no array.
    if (contents.size() <= 1) {
        for (const QString& content : contents) WriteUseLog(content);
        return;
    }
    const bool noteId = InOwnLocalTransaction();
    TMyADOQuery q;
    const QString insert = QStringLiteral(
        "insert into UseLog(Date_Time,U_Name,Content) select :Date_Time, :U_Name, c.t"
        " from unnest(cast(:Contents as text[])) with ordinality as c(t, n) order by c.n");
    // The outer select has no from, so it yields one id row however many rows are inserted;
    // PostgreSQL runs the insert in the with even though nothing reads w.
    q.SQL.Add(noteId ? QStringLiteral("with w as (") + insert + QStringLiteral(") select ") + TransactionIdColumn() +
                           QStringLiteral(" as xid")
                     : insert);
    q.Param(QStringLiteral("Date_Time"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
        .Param(QStringLiteral("U_Name"), CurrentUserName)
        .Param(QStringLiteral("Contents"), SqlArrayOf(contents));
    if (!noteId) {
        q.ExecSQL();
        return;
    }
    q.Open();
    NoteOpenTransactionId(q.FieldByName("xid").AsString());
}
