#pragma once
// How the program reaches a PostgreSQL server: the address, the administrator role and its
// password, and the named Qt connections opened with them.

#include <functional>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

struct ServerParams {
    QString host;     // a socket folder ("/...") or an address; empty: the machine's default
    int port = 0;     // 0: the default port
    QString user;     // the administrator role
    QString password; // handed to the driver as a connection option, never put into any text
    // For a socket: the system user the server must run as (checked before any password is
    // sent); empty: not checked.
    QString requirePeer;

    // The address as the operator sees it: "127.0.0.1,5432", "(LOCAL)" or the socket folder.
    QString DataSource() const;
};

namespace ServerConnection {

// The database every server has, used where a connection to no particular database is needed.
QString MaintenanceDatabase();

// Runs `work` on an administrator's connection to the maintenance database: `admin` itself when
// it is there, else a connection of its own with the same login, closed again afterwards. False
// when that connection cannot be opened (`error` says why) or `work` returns false.
bool OnMaintenance(QSqlDatabase admin, QString* error, const std::function<bool(QSqlDatabase)>& work);

// While one lives, OnMaintenance on the administrator's connection `admin` uses one connection to
// the maintenance database, opened at its first use and closed when the hold ends, in place of a
// connection for each call (start-up's checks of the sets' record, the marks of interrupted work,
// the rights on the server's databases). A connection of another login or name opens its own as
// before. A second hold while one is in force changes nothing and does not end it.
class MaintenanceHold {
public:
    explicit MaintenanceHold(const QSqlDatabase& admin);
    ~MaintenanceHold();
    MaintenanceHold(const MaintenanceHold&) = delete;
    MaintenanceHold& operator=(const MaintenanceHold&) = delete;

private:
    bool m_started = false; // this hold started the one in force (a second one leaves it alone)
};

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

// What the operator reads of a failed connection or statement of the start-up, the registry and
// the switch of sets: the client library's words ("connection to server on socket ... failed:")
// go, the server's refusals of a login (no such database, a wrong password, no right to connect,
// a server starting up) become the program's own reasons, and everything else is what
// ServerMessage::Readable, the one readable form of every message box, makes of it. The caller's
// own words before the server's part stay; what is left of the server's is never shown: an English
// remainder becomes "数据库操作没有完成。". The server's text goes to the debug log.
QString ReadableError(const QString& text);

// Runs one statement on `db`: as it is when `values` is empty (statements such as CREATE DATABASE
// cannot be prepared), else prepared with `values` bound to :v0, :v1, ... in order. On failure
// `error` gets the server's words.
bool Run(QSqlDatabase db, const QString& sql, const QVariantList& values = {}, QString* error = nullptr);

// The one role that owned every account set in older versions. Each set now has a role of its
// own (SetOwnership::RoleOf); the start-up moves the sets of this role to theirs.
QString SetOwnerRole();
// Makes a set's role on the server of `admin` when it is missing: it can log in but has no
// superuser rights, may not create databases or roles, and is member of no other role (so none of
// pg_execute_server_program, pg_read_server_files, pg_write_server_files). Takes from it every
// right and membership it must not have (somebody may have given them). False with the reason.
bool EnsureSetOwnerRole(QSqlDatabase admin, const QString& role, QString* error = nullptr);
// Gives the role a new password (the administrator's connection). False with the server's text.
bool SetRolePassword(QSqlDatabase admin, const QString& role, const QString& password, QString* error = nullptr);
// True when the role of `login` is a superuser or has a right or membership the set owner must
// not have (checked on a connection of that role).
bool IsPrivileged(QSqlDatabase login);

} // namespace ServerConnection
