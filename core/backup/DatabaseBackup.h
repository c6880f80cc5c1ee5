#pragma once
// Backup and restore of the open account set.
//
// A backup is the database's dump in the archive format of pg_dump (-Fc), written to a "*.Dat"
// file by the client program, so the folder only has to be reachable from this machine. The dump
// is written beside the target under a temporary name and renamed over it when complete: a failed
// backup leaves no partial file and keeps an older file of the same name.
//
// A backup file is code, and it travels by mail: before anything of it runs, its table of
// contents is checked against what this program installs into a set (RestoreCheck), it is
// loaded into a new database logged in as a login role made for this one load, which owns that
// database and nothing else and has no superuser rights (no COPY TO PROGRAM, no server files, no
// roles, no event triggers, no other set's database to comment on, change or drop), never as the
// administrator or the set's role. The loaded database is checked again (no event trigger, no
// foreign schema or extension, every routine the program's own with the body the program
// installs) and passes the upgrade's schema check; only then is it handed to the set's role
// (with its own settings and flags put back) and the load role dropped, before it takes the
// set's name. A set of an earlier schema version is brought up to date there by the upgrade
// steps, logged in as the set's role, and every routine is installed again as this version has
// it. Every load has a time bound and can be called off (RestoreOptions). The backup itself is
// taken logged in as the set's role.

// A restore loads the dump into a new database and only then swaps the names: the database in
// use is renamed aside, the new one takes its name, the program reconnects and the old one is
// dropped. Until the swap the database in use is not touched, so a file that is foreign,
// truncated or damaged, or a restore that fails part-way, leaves it exactly as it was.
//
// Neither touches the program's connections or state except through the hooks it is given; the
// backup may run on any thread.

#include "core/server/ServerConnection.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// Where the database is and how to reach it.
struct BackupTarget {
    ServerParams server; // address, port, administrator role and password (databases only)
    QString database;    // the account set's database name
    QString binDir;      // folder of pg_dump and pg_restore; empty: found on this machine
    // The set's own role (no superuser rights), as which a backup is taken and to which a
    // restored database is handed, and its login (address and password); an empty login is the
    // server's address with the role and no password; an empty role is the set's role
    // (SetOwnership::RoleOf of the database).
    QString ownerRole;
    ServerParams owner;
    ServerParams OwnerLogin() const;
};

// Progress of a long run: percent 0..100 and what is being done. Called on the caller's thread,
// also while nothing changes, so that a progress window can keep itself painted.
using BackupProgress = std::function<void(int percent, const QString& stage)>;

struct RestoreHooks {
    // Closes the program's own connections to the database (before the swap).
    std::function<void()> closeConnections;
    // Opens them again on the restored database; false with the reason.
    std::function<bool(QString* error)> reconnect;
};

struct RestoreOptions {
    // Tables that every account set has; a dump without them is refused as foreign.
    QStringList requiredTables{QStringLiteral("sys_setup")};
    // Tests: called at "load" (the new database made and marked, before pg_restore loads it) and
    // at "swap" (connections switched off, before the renames); true makes the restore fail
    // there, as an error of the server would. A test may also hold the restore up there.
    std::function<bool(const QString& moment)> failAt;
    // The check a restored database passes before it takes the set's name: the one the upgrade
    // makes (its schema version readable and not newer than this program's). False with why.
    std::function<bool(QSqlDatabase restored, QString* why)> checkSchema = DefaultSchemaCheck;
    static bool DefaultSchemaCheck(QSqlDatabase restored, QString* why);
    // The longest a load may take (loading, checking, bringing it up to date); 0: two minutes
    // and two seconds for each megabyte of the file. A load that takes longer is ended and
    // leaves nothing, as a refused one does.
    int timeLimitSeconds = 0;
    // An account set (its version and every object checked); false: the registry's table alone.
    bool accountSet = true;
    // Asked while the file loads (the progress window's "取消"): true ends the load the same way.
    std::function<bool()> cancelled;
};

namespace DatabaseBackup {

// The file name of a backup taken at `when`: year, month, day, hour and minute without leading
// zeros joined by "_", then ".Dat" (5 March 2024 09:07 -> "2024_3_5_9_7.Dat").
QString BackupFileName(const QDateTime& when);

// The trimmed folder, "/" and the backup file name.
QString BackupFilePath(const QString& folder, const QDateTime& when);

// Dumps the database into `file`. False with the reason.
bool Backup(const BackupTarget& target, const QString& file, const BackupProgress& progress, QString* error);

// Puts the backup in `file` ("*.Dat", or a packed file ending in ".zipx" in any letter case,
// which is unpacked beside it first into a new file that stays only when the restore succeeds)
// in place of the database. `usedFile` receives the file the
// database was restored from. False with the reason; the database is then unchanged, unless the
// reason says that only the reconnection failed.
bool Restore(const BackupTarget& target, const QString& file, const RestoreHooks& hooks, const BackupProgress& progress,
             QString* error, const RestoreOptions& options = {}, QString* usedFile = nullptr);

// Brings the backup in `file` into the server as the new database `target.database` (which must
// not exist), through the same checks as a restore: the start-up's attach of the dumps found in
// "SQLData". `requiredTables` as in RestoreOptions. False with the reason; nothing is left then.
bool Attach(const BackupTarget& target, const QString& file, QString* error, const RestoreOptions& options = {});

// Loads the backup in `file` through the same checks as Attach into a database of its own,
// calls `read` on it logged in as the load role (a role without any right beyond that database),
// and drops it again: what `read` takes out of it is all that stays. False with the reason
// (from the checks, or from `read`).
bool Read(const BackupTarget& target, const QString& file, const std::function<bool(QSqlDatabase, QString*)>& read,
          QString* error, const RestoreOptions& options = {});

} // namespace DatabaseBackup
