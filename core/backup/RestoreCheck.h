#pragma once
// What a backup file may bring into the server, checked against what this program itself
// installs into an account set.
//
// A backup travels (it is mailed), so it is untrusted input. It is loaded logged in as a role
// made for that one load, which owns nothing but the new database (no superuser rights: no COPY
// TO PROGRAM, no server files, no event triggers, no other roles or sets), and before and after
// the load it is compared with a reference: a set that this program builds from its own scripts,
// once per run, in a scratch database.
//   - Before: its table of contents holds nothing the reference does not have (DumpContents),
//     no event trigger, no extension and no schema of its own.
//   - After: the loaded database has no event trigger, no schema or extension the reference
//     lacks, and every routine in it is one of the program's, owned by the role, not SECURITY
//     DEFINER, with exactly the definition the program installs (the routines are the program's
//     code, not the shop's data; a changed body is refused and named).

#include "core/server/ServerConnection.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace RestoreCheck {

struct Reference {
    bool ok = false;
    QString error;
    QStringList toc;                  // pg_restore -l of the reference's schema
    QHash<QString, QString> routines; // signature -> definition (pg_get_functiondef)
    QStringList extensions;           // names of the extensions in the reference
};

// The reference of this program on the server of `admin` (the set owner logs in as `owner`),
// built on first use and kept for the rest of the run. `binDir`: where pg_dump and pg_restore are.
const Reference& ProgramReference(const ServerParams& admin, const ServerParams& owner, const QString& binDir);

// Empty when the table of contents of a backup may be loaded, else why not.
QString TocRefusal(const QStringList& tocLines, const Reference& ref);

// Empty when the loaded database (a connection of the set owner) holds nothing foreign, else why.
QString LoadedRefusal(QSqlDatabase loaded, const Reference& ref, const QString& ownerRole);

// The routines of a database: signature -> definition (routines of extensions left out).
QHash<QString, QString> Routines(QSqlDatabase db, QString* error = nullptr);

} // namespace RestoreCheck
