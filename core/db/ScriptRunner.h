#pragma once
// Runs SQL scripts made of batches separated by lines that hold only "GO"
// (any letter case, blanks around it allowed). Each batch goes to the server as
// one text, so function bodies may hold semicolons. Text after the last "GO"
// runs as a batch too.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Splits a script into its batches (blank batches dropped).
QStringList SplitScriptBatches(const QString& script);

// Runs every batch; a failing batch does not stop the others. Returns true when
// every batch succeeded; each failure adds "<error text>" to errors.
bool RunScriptMemo(QSqlDatabase db, const QString& script, QStringList* errors = nullptr);
