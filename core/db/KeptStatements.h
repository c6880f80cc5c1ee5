#pragma once
// Statements with parameters, prepared once per connection and text and then run with new values
// in a single round trip (the query class's own prepare would send PREPARE, EXECUTE and DEALLOCATE
// every time). Kept per database session: a connection that was closed and opened again, or
// switched to another account set, starts with none. A kept statement whose result no longer fits
// a changed schema is prepared again, at once when no transaction is open, else at its next use;
// ForgetKeptStatements drops them all after the program changes the schema itself. A statement
// that reads grouped rows (a report), or any statement on a staging table (a document's lines before
// posting, staged and deleted all day) or on the count sheets, is not kept: it runs in the same single
// round trip, planned for its values each time.

#include "core/db/CellStore.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct KeptResult {
    QStringList fieldNames;
    CellStore cells; // row by row
    int rowCount = 0;
    int rowsAffected = 0;
};

enum class KeptRun {
    NotKept, // not a connection this works on: run the statement the ordinary way
    Ok,
    Failed,  // *error holds the server's message
};

// Runs text, whose parameters are $1, $2, ... in order of values, on db. wantRows: read the rows
// into *out (else only the count of affected rows).
KeptRun RunKeptStatement(QSqlDatabase db, const QString& text, const QVector<QVariant>& values, bool wantRows,
                         KeptResult* out, QString* error);

// Drops the statements kept for db (on the server too when no transaction is open).
void ForgetKeptStatements(QSqlDatabase db);

// True when db is a server connection whose link to the server broke (the client library noticed
// it when a statement failed); no round trip.
bool ConnectionBroken(const QSqlDatabase& db);

// How many statements are kept for db's session (for tests).
int KeptStatementCount(QSqlDatabase db);
