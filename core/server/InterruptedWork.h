#pragma once
// Work on the server that a crash (kill -9 of the program or of its helper programs) may stop
// part-way, and how the next start puts it right.
//
// A database made for a restore or for a new account set bears a mark until it takes the name of
// the set (in the same transaction as the rename where the server allows); the database a restore
// set aside bears the replaced mark. The marks live in the table yy_interrupted_work of the
// server's maintenance database, keyed by the database's oid: only the administrator makes and
// writes that table, so nothing a set's role can do (it owns its own database, and may comment
// on it or change its settings) makes the administrator drop or rename a database. Only databases
// that bear a mark are ever touched:
//   restore-of:N   a restore into a new database that did not finish         -> dropped
//   creating:N     a new account set that was never registered              -> dropped (kept,
//                  and the mark gone, when the set was registered under its name already)
//   replaced:N     the old database of a finished restore                   -> dropped; when the
//                  name N is free (cannot happen with the one-transaction swap) it gets N back
// A set whose connections were switched off for a swap that never came accepts them again, and
// the login roles a restore made for loading a backup (LoadRolePrefix) go, and so does the login
// role an attach, a restore or a new set made for a set that never came (SetOwnership::RoleOf of
// no database there, owning nothing and granted nothing on the server, not logged in, and no
// such work of another program under way for that name).

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace InterruptedWork {

inline const QString RestoreMark = QStringLiteral("yy-restore-of:");
inline const QString CreatingMark = QStringLiteral("yy-creating:");
inline const QString ReplacedMark = QStringLiteral("yy-replaced:");
// The roles a restore makes to load a backup as: "yy_load_" and eight hex digits.
inline const QString LoadRolePrefix = QStringLiteral("yy_load_");

// Marks `database` (an administrator's connection to any database of the server: on the
// maintenance database the mark joins the connection's transaction). False with the server's text.
bool Mark(QSqlDatabase admin, const QString& database, const QString& mark, const QString& name,
          QString* error = nullptr);
// Takes the mark off `database` (the same).
bool Clear(QSqlDatabase admin, const QString& database, QString* error = nullptr);
// Forgets the marks of databases that are gone (called after dropping one: a new database may
// get the same oid one day).
void ForgetGone(QSqlDatabase admin);
// The mark of `database` ("yy-restore-of:N" ...), empty when none.
QString MarkOf(QSqlDatabase admin, const QString& database);

// Puts right what interrupted work left on the server of `admin` (a connection of the
// administrator). `accountSets`: the database names of the registered sets. Returns what was
// done, one line each, for the debug log; `droppedSetRoles` receives the sets' login roles that
// went (their stored passwords are the caller's to forget).
QStringList Recover(QSqlDatabase admin, const QStringList& accountSets, QStringList* droppedSetRoles = nullptr);

} // namespace InterruptedWork
