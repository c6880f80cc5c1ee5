#pragma once
// The table of contents of a dump (`pg_restore -l`), and the check that a backup holds only what
// an account set holds before anything of it runs.
//
// What an account set holds is read from the set itself (a schema-only dump of the database in
// use), never from a list written into the program, so that our own backups pass with whatever
// later versions add. A backup may hold:
//   - the shape of the data: tables and their data, sequences, defaults, constraints, indexes,
//     views and comments, with any name (older and newer versions differ), in a schema that the
//     set uses;
//   - every other kind of object (functions, procedures, triggers, extensions, types, ...) only
//     where the set has that very object: same kind, schema and name (with its argument types).
// Anything else (a materialized view, a foreign schema, an unknown function, a kind this check
// does not know) refuses the file.

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace DumpContents {

struct Entry {
    QString kind;   // "TABLE", "TABLE DATA", "FUNCTION", ...; "?" for a kind not known here
    QString schema; // "-" where there is none
    QString name;   // a function's name with its argument types; without the owner
    QString line;   // the whole line, for messages
};

// The entries of `pg_restore -l` output (comment lines skipped).
QList<Entry> Parse(const QStringList& lines);

class AllowList {
public:
    // What the reference (the set in use) holds.
    explicit AllowList(const QList<Entry>& reference);
    // Empty when the entry is allowed, else why not (in the operator's words).
    QString Refusal(const Entry& e) const;

private:
    QSet<QString> m_schemas;
    QSet<QString> m_objects; // kind + '\n' + schema + '\n' + name
};

} // namespace DumpContents
