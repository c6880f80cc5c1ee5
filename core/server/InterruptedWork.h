#pragma once
// Work on the server that a crash (kill -9 of the program or of its helper programs) may stop
// part-way, and how the next start puts it right.
//
// A database made for a restore or for a new account set carries a comment with a marker until
// it takes the name of the set in one transaction (which also clears the mark); the database a
// restore set aside carries the replaced mark. Only databases that bear a mark are ever touched:
//   restore-of:N   a restore into a new database that did not finish         -> dropped
//   creating:N     a new account set that was never registered              -> dropped
//   replaced:N     the old database of a finished restore                   -> dropped; when the
//                  name N is free (cannot happen with the one-transaction swap) it gets N back
// A set whose connections were switched off for a swap that never came accepts them again.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace InterruptedWork {

inline const QString RestoreMark = QStringLiteral("yy-restore-of:");
inline const QString CreatingMark = QStringLiteral("yy-creating:");
inline const QString ReplacedMark = QStringLiteral("yy-replaced:");

// The SQL literal of a mark for the database `name` (a checked identifier).
QString MarkLiteral(const QString& mark, const QString& name);

// Marks `database` (comment on database); false with the server's text.
bool Mark(QSqlDatabase admin, const QString& database, const QString& mark, const QString& name,
          QString* error = nullptr);

// Puts right what interrupted work left on the server of `admin` (a connection of the
// administrator). `accountSets`: the database names of the registered sets. Returns what was
// done, one line each, for the debug log.
QStringList Recover(QSqlDatabase admin, const QStringList& accountSets);

} // namespace InterruptedWork
