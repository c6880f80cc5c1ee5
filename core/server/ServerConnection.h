#pragma once
// How the program reaches a PostgreSQL server: the address, the administrator role and its
// password, and the named Qt connections opened with them.

#include <QSqlDatabase>
#include <QString>

struct ServerParams {
    QString host;     // a socket folder ("/...") or an address; empty: the machine's default
    int port = 0;     // 0: the default port
    QString user;     // the administrator role
    QString password; // handed to the driver as a connection option, never put into any text

    // The address as the operator sees it: "127.0.0.1,5432", "(LOCAL)" or the socket folder.
    QString DataSource() const;
};

namespace ServerConnection {

// The database every server has, used where a connection to no particular database is needed.
QString MaintenanceDatabase();

// Closes the named connection (creating it when missing) and opens it on `database` with `p`.
// On failure `error` receives the server's or driver's text.
bool Open(const QString& connectionName, const ServerParams& p, const QString& database, QString* error = nullptr);

// Removes a named connection (its handles must be gone).
void Remove(const QString& connectionName);

// Database names the program creates or attaches: a letter, then letters, digits or "_",
// at most 63 characters.
bool IsValidDatabaseName(const QString& name);

// The name quoted as an SQL identifier ("..." with inner quotes doubled).
QString QuoteIdentifier(const QString& name);

// pg_database lookup on an open connection; -1 when the query fails.
int DatabaseExists(const QSqlDatabase& db, const QString& name, QString* error = nullptr);

// A line of a libpq password file (PGPASSFILE) for any server and database: how the server
// programs (pg_restore, pg_upgrade) get the password without a command line or environment.
QString PassFileLine(const QString& user, const QString& password);

// The error of the last failed statement or connection in one line.
QString ErrorText(const QSqlError& e);

// The role that owns the account-set databases and as which a restore runs: it can log in but
// has no superuser rights and may not create databases or roles. The administrator only makes
// the role and the databases.
QString SetOwnerRole();
// Makes the role on the server of `admin` when it is missing. False with the server's text.
bool EnsureSetOwnerRole(QSqlDatabase admin, const QString& role, QString* error = nullptr);

} // namespace ServerConnection
