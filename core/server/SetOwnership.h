#pragma once
// Each account set belongs to a login role of its own (RoleOf): the database and every object in
// it. The role owns nothing else, so nothing run logged in as it (the program's everyday work, a
// backup) can comment on, change, rename or drop another set. Sets made by older versions belong
// to the administrator or to the one role that once owned every set (ServerConnection::
// SetOwnerRole); the start-up moves each once to its own role.

#include "core/server/ServerConnection.h"

#include <QString>
#include <QStringList>

namespace SetOwnership {

// Gives the database `database` and every object in it that another role owns to `role`,
// logged in as the administrator `admin`, in one transaction (a crash part-way leaves the set as
// it was, and the next start does it again; a set that belongs to the role already is left
// alone). Event triggers (which only a superuser can make, and which would fire on the
// administrator's commands) are dropped first, while triggers cannot fire. Objects of
// extensions keep their owner. Returns how many objects changed owner, -1 on error (in *error);
// `done` receives one line for each event trigger dropped.
int MoveToOwner(const ServerParams& admin, const QString& database, const QString& role, QString* error = nullptr,
                QStringList* done = nullptr);

// The login role of the set in `database`: "yy_set_", the name in small letters (at most 40
// characters), "_" and eight hex digits of the name's hash (names that differ only in letter case
// get roles of their own).
QString RoleOf(const QString& database);
inline const QString RolePrefix = QStringLiteral("yy_set_");

// Puts back, on the administrator's connection `admin`, what a set's role may change of itself
// and of its database although the program never does: the role's own settings (ALTER ROLE ...
// SET, also those for one database) and the database's settings (ALTER DATABASE ... SET) go, the
// database accepts connections again, has no connection limit, is no template and has no comment,
// and nobody but its owner may connect to it. `done` receives one line for each thing put back
// (nothing when all was in order). False with the server's text.
bool ResetSet(QSqlDatabase admin, const QString& database, const QString& role, QStringList* done = nullptr,
              QString* error = nullptr);

// Gives the set in `database` to its role `role` (made when missing, its rights taken back):
// ResetSet first, so that no setting of the database reaches the administrator's session, then
// MoveToOwner when the database belongs to another role. `admin`: an open connection of the
// administrator; `adminParams`: its login (MoveToOwner works on a connection to the set).
// Idempotent. Returns the objects that changed owner, -1 on error.
int SecureSet(QSqlDatabase admin, const ServerParams& adminParams, const QString& database, const QString& role,
              QStringList* done = nullptr, QString* error = nullptr);

// Which databases are account sets. A set is a database the program made for a set (a new set,
// the demo set, a restore, an attach): it records each in the table yy_account_sets of the
// server's maintenance database, keyed by the database's oid, which only the administrator
// makes and writes. A registry row names a set only when its database is recorded there; the
// server's own databases, the registry and the templates never are. Rows of any other database
// are kept out of everything (no role is given it, nobody logs in to it through the program).

// Records `database` as an account set (an administrator's connection to any database of the
// server; on the maintenance database the record joins the connection's transaction).
bool RecordSet(QSqlDatabase admin, const QString& database, QString* error = nullptr);

// Empty when `database` is an account set the program made, else why not (in the operator's
// words). `registryName`: the registry database's name.
QString SetRefusal(QSqlDatabase admin, const QString& database, const QString& registryName);

// The registry's rows of a server whose sets were made before the program recorded them: the
// first time the record is looked at on that server (its table is not there yet), every
// registered database that exists and is no server database, registry or template is recorded.
// Returns the databases recorded (empty when the server had its record already).
QStringList RecordEarlierSets(QSqlDatabase admin, const QStringList& registered, const QString& registryName);

// The account sets the program made on the server of `admin`, oldest first: the databases its
// record names that are there (no template, no server database, no registry), and those that
// belong to their own set role (RoleOf: only the program makes such a role and gives it a
// database), which are recorded now. What a registry that was lost or refused is made again from.
QStringList MadeSets(QSqlDatabase admin, const QString& registryName, QString* error = nullptr);

// Takes back the right to connect from everybody (PUBLIC) on the server's own databases (the
// maintenance database, the templates) and the registry, and, with `everyDatabase`, on every
// other database of the server that is no set (a set's own grants are its owner's alone, see
// ResetSet). `done`: one line for each database changed.
bool CloseServerDatabases(QSqlDatabase admin, const QString& registryName, bool everyDatabase,
                          QStringList* done = nullptr, QString* error = nullptr);

} // namespace SetOwnership
