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
//     lacks, nothing of a kind a set never holds (rules, policies, publications, foreign tables,
//     casts, operators, types, ...: ForeignObjects), and every table, column, index, sequence,
//     view, trigger and routine in it is one that the program makes in a set of the schema
//     version the backup records: one of the reference, or one that the program made at that
//     version or before (core/schema/history/objects.txt). Every routine is owned by the role, not
//     SECURITY DEFINER, with exactly a definition the program installed (the routines are the
//     program's code, not the shop's data; a changed body is refused and named). A version that
//     is newer than the program's, or that the program never had, is refused.

#include "core/server/ServerConnection.h"

#include <QHash>
#include <QList>
#include <QSet>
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
    QSet<QString> objects;            // ObjectKey of every object of the reference (Objects)
};

// One object of a set as core/schema/check/objects.sql lists it.
struct SetObject {
    QString kind;   // "table", "column", "index", "sequence", "view", "trigger", "routine"
    QString name;   // "table.column", "table.trigger", a routine's signature
    QString digest; // a routine's definition digest; a trigger's routine; else empty
    QString Key() const { return kind + QLatin1Char('\t') + name + QLatin1Char('\t') + digest; }
};

// The objects of a database (a connection whose search_path is pg_catalog). False with the error.
bool Objects(QSqlDatabase db, QList<SetObject>* objects, QString* error = nullptr);

// What earlier versions made (core/schema/history/objects.txt): ObjectKey -> the first version
// that had it.
const QHash<QString, int>& History();
// The schema versions the program knows: those on record (a line "version" each) and its own.
QSet<int> KnownVersions();

// What a set never holds, one text each (core/schema/check/foreign_objects.sql).
QStringList ForeignObjects(QSqlDatabase db, QString* error = nullptr);

// The reference of this program on the server of `admin` (the set owner logs in as `owner`),
// built on first use and kept for the rest of the run. `binDir`: where pg_dump and pg_restore are.
const Reference& ProgramReference(const ServerParams& admin, const ServerParams& owner, const QString& binDir);

// Empty when the table of contents of a backup may be loaded, else why not.
QString TocRefusal(const QStringList& tocLines, const Reference& ref);

// Empty when the loaded database (a connection of the set owner) holds nothing foreign, else why.
// `accountSet` false: the database is not a set (the registry's dump): the checks of the set's
// version and objects are left out.
QString LoadedRefusal(QSqlDatabase loaded, const Reference& ref, const QString& ownerRole, bool accountSet = true);

// The routines of a database: signature -> definition (routines of extensions left out).
QHash<QString, QString> Routines(QSqlDatabase db, QString* error = nullptr);

} // namespace RestoreCheck
