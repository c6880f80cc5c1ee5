#pragma once
// Runs SQL scripts made of batches separated by lines that hold only "GO"
// (any letter case, blanks around it allowed; "GO;" is not a separator). Each batch goes to
// the server as one text, so function bodies may hold semicolons. Text after the last "GO"
// runs as a batch too.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Splits a script into its batches (batches holding only blanks and "--" comments dropped).
QStringList SplitScriptBatches(const QString& script);

// Runs the batches in order. Returns true when every batch succeeded; each failure adds
// "batch N: <error text>" to errors. A failing batch does not stop the others, except inside
// a transaction, which the failure has aborted: there the run stops at the failure.
bool RunScriptMemo(QSqlDatabase db, const QString& script, QStringList* errors = nullptr);

class TMyADOQuery;

// The script runner behind the local OpenSQL and ExecText of the transaction object. Lines that
// hold only "GO" or only "||" (any case, blanks around them allowed) end a batch; blank lines are
// dropped; every ended batch that holds text is executed on the query, and the text after the last
// such line is opened (mode 'O') or executed (mode 'E'). Nothing inside a line is touched: "||"
// within a statement stays the concatenation operator. Errors reach the caller.
void RunSQLScript(TMyADOQuery& query, const QString& script, char mode);
