/*
 * Cuts a script into batches at separator lines and sends them to the database one after the
 * other. RunScriptMemo takes its batches from SplitScriptBatches, which keeps blank and comment
 * lines, and collects the error texts while it goes on. RunSQLScript splits for itself, drops
 * blank lines, also ends a batch at "||", and lets an exception of the query end the run.
 */
#include "core/db/ScriptRunner.h"

#include "core/db/TMyADOQuery.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Looks at the batch line by line for anything but blanks and "--" comments; a block comment
// counts as a statement.
bool HasStatement(const QString& batch)
{
    const QStringList lines = batch.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && !t.startsWith(QLatin1String("--"))) return true;
    }
    return false;
}

// SQLSTATE 25P02: the transaction is aborted, every further statement of it fails.
constexpr QLatin1String kInFailedTransaction("25P02");

} // namespace

QStringList SplitScriptBatches(const QString& script)
{
    QStringList batches;
    QString batch;
    QStringList lines = script.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast(); // the script's final line end
    for (const QString& raw : lines) {
        QString line = raw;
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
            if (HasStatement(batch)) batches.append(batch);
            batch.clear();
        } else {
            batch += line;
            batch += QLatin1Char('\n');
        }
    }
    if (HasStatement(batch)) batches.append(batch);
    return batches;
}

bool RunScriptMemo(QSqlDatabase db, const QString& script, QStringList* errors)
{
    bool allOk = true;
    const QStringList batches = SplitScriptBatches(script);
    for (qsizetype i = 0; i < batches.size(); ++i) {
        QSqlQuery q(db);
        if (q.exec(batches[i])) continue;
        const QSqlError err = q.lastError();
        // Needs an earlier failure in this run: a script started inside an already aborted
        // transaction still reports its first error.
        if (!allOk && err.nativeErrorCode() == kInFailedTransaction)
            break; // only the echo of the failure already reported
        allOk = false;
        if (errors) {
            QString msg = err.databaseText().trimmed();
            if (msg.isEmpty()) msg = err.text().trimmed();
            // The number counts the kept batches from 1: when a script begins with a batch of
            // comments alone, the next one is batch 1.
            errors->append(QStringLiteral("batch %1: %2").arg(i + 1).arg(msg));
        }
    }
    return allOk;
}

void RunSQLScript(TMyADOQuery& query, const QString& script, char mode)
{
    QStringList batch;
    auto runBatch = [&](bool last) {
        query.Close();
        query.SQL.Clear();
        for (const QString& line : batch) query.SQL.Add(line);
        batch.clear();
        // A script that ends in a separator has no text left for the last call, so mode 'O' then
        // opens nothing.
        if (last && mode == 'O') query.Open();
        else query.ExecSQL();
    };
    for (QString line : script.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty()) continue;
        if (t.compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0 || t == QLatin1String("||")) {
            if (!batch.isEmpty()) runBatch(false);
        } else {
            batch.append(line);
        }
    }
    if (!batch.isEmpty()) runBatch(true);
}
