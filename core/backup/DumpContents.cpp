/*
 * Turns the listing of a dump's contents into entries and decides for each one whether it may be
 * loaded. Parse reduces each listing line to kind, schema and name, and keeps what it cannot read
 * as kind "?" so that it is still judged. An AllowList is built first from the entries of the set
 * in use; Refusal then compares a backup's entry with it and returns an empty string or the
 * reason. Both sides have to come through Parse, because objects are matched by exact text.
 */
#include "core/backup/DumpContents.h"

#include <QRegularExpression>

namespace DumpContents {

namespace {

// Every kind pg_dump writes, longest first where one begins another.
const QStringList& knownKinds()
{
    static const QStringList kinds = [] {
        QStringList k{QStringLiteral("TABLE DATA"),
                      QStringLiteral("TABLE"),
                      QStringLiteral("SEQUENCE SET"),
                      QStringLiteral("SEQUENCE OWNED BY"),
                      QStringLiteral("SEQUENCE"),
                      QStringLiteral("FK CONSTRAINT"),
                      QStringLiteral("CHECK CONSTRAINT"),
                      QStringLiteral("CONSTRAINT"),
                      QStringLiteral("DEFAULT ACL"),
                      QStringLiteral("DEFAULT"),
                      QStringLiteral("MATERIALIZED VIEW DATA"),
                      QStringLiteral("MATERIALIZED VIEW"),
                      QStringLiteral("VIEW"),
                      QStringLiteral("INDEX ATTACH"),
                      QStringLiteral("INDEX"),
                      QStringLiteral("FUNCTION"),
                      QStringLiteral("PROCEDURE"),
                      QStringLiteral("AGGREGATE"),
                      QStringLiteral("EVENT TRIGGER"),
                      QStringLiteral("TRIGGER"),
                      QStringLiteral("RULE"),
                      QStringLiteral("POLICY"),
                      QStringLiteral("ROW SECURITY"),
                      QStringLiteral("EXTENSION"),
                      QStringLiteral("SCHEMA"),
                      QStringLiteral("COMMENT"),
                      QStringLiteral("SECURITY LABEL"),
                      QStringLiteral("ACL"),
                      QStringLiteral("SHELL TYPE"),
                      QStringLiteral("TYPE"),
                      QStringLiteral("DOMAIN"),
                      QStringLiteral("OPERATOR CLASS"),
                      QStringLiteral("OPERATOR FAMILY"),
                      QStringLiteral("OPERATOR"),
                      QStringLiteral("CAST"),
                      QStringLiteral("COLLATION"),
                      QStringLiteral("CONVERSION"),
                      QStringLiteral("PROCEDURAL LANGUAGE"),
                      QStringLiteral("FOREIGN TABLE"),
                      QStringLiteral("FOREIGN DATA WRAPPER"),
                      QStringLiteral("SERVER"),
                      QStringLiteral("USER MAPPING"),
                      QStringLiteral("PUBLICATION TABLES IN SCHEMA"),
                      QStringLiteral("PUBLICATION TABLE"),
                      QStringLiteral("PUBLICATION"),
                      QStringLiteral("SUBSCRIPTION"),
                      QStringLiteral("LARGE OBJECT"),
                      QStringLiteral("BLOBS"),
                      QStringLiteral("BLOB"),
                      QStringLiteral("ENCODING"),
                      QStringLiteral("STDSTRINGS"),
                      QStringLiteral("SEARCHPATH"),
                      QStringLiteral("DATABASE PROPERTIES"),
                      QStringLiteral("DATABASE"),
                      QStringLiteral("STATISTICS"),
                      QStringLiteral("TEXT SEARCH CONFIGURATION"),
                      QStringLiteral("TEXT SEARCH DICTIONARY"),
                      QStringLiteral("TEXT SEARCH PARSER"),
                      QStringLiteral("TEXT SEARCH TEMPLATE"),
                      QStringLiteral("TRANSFORM"),
                      QStringLiteral("ACCESS METHOD")};
        // A kind that begins another is always the shorter one, so sorting by length alone puts
        // "TABLE DATA" before "TABLE". In the other order, a line "TABLE DATA public x" would be
        // read as a table in a schema called "DATA".
        std::stable_sort(k.begin(), k.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        return k;
    }();
    return kinds;
}

// The shape of the data: any name, in a schema the set uses.
bool isShapeKind(const QString& kind)
{
    // A kind listed here passes under any name, with only its schema checked. Kinds left out, such
    // as "TRIGGER" or "INDEX ATTACH", have to match an entry of the set exactly.
    static const QSet<QString> shape{QStringLiteral("TABLE"),        QStringLiteral("TABLE DATA"),
                                     QStringLiteral("SEQUENCE"),     QStringLiteral("SEQUENCE SET"),
                                     QStringLiteral("SEQUENCE OWNED BY"), QStringLiteral("DEFAULT"),
                                     QStringLiteral("CONSTRAINT"),   QStringLiteral("FK CONSTRAINT"),
                                     QStringLiteral("CHECK CONSTRAINT"), QStringLiteral("INDEX"),
                                     QStringLiteral("VIEW"),         QStringLiteral("COMMENT")};
    return shape.contains(kind);
}

// Entries that describe the archive and run nothing (privileges are not restored).
bool isArchiveKind(const QString& kind)
{
    static const QSet<QString> archive{QStringLiteral("ENCODING"), QStringLiteral("STDSTRINGS"),
                                       QStringLiteral("SEARCHPATH"), QStringLiteral("DATABASE"),
                                       QStringLiteral("DATABASE PROPERTIES"), QStringLiteral("ACL")};
    return archive.contains(kind);
}

QString key(const Entry& e)
{
    // The separator keeps field borders apart: schema "a" with name "bc" must not equal schema
    // "ab" with name "c".
    return e.kind + QLatin1Char('\n') + e.schema + QLatin1Char('\n') + e.name;
}

} // namespace

QList<Entry> Parse(const QStringList& lines)
{
    // Captures what follows the entry's number and its two object ids: "215; 1259 16385 TABLE
    // public sys_setup bob" leaves "TABLE public sys_setup bob". The numbers are not kept, since
    // they differ between databases.
    static const QRegularExpression head(QStringLiteral("^\\s*\\d+;\\s+\\d+\\s+\\d+\\s+(.*)$"));
    QList<Entry> out;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char(';'))) continue;
        const auto m = head.match(line);
        Entry e;
        e.line = line.trimmed();
        // Stays "?" when the line has another form or no known kind fits, which makes Refusal
        // reject the entry instead of it vanishing from the list.
        e.kind = QStringLiteral("?");
        if (!m.hasMatch()) {
            out << e;
            continue;
        }
        const QString rest = m.captured(1);
        for (const QString& k : knownKinds()) {
            // The added space demands a whole word, so "TABLESPACE x" is not taken for a "TABLE".
            if (!rest.startsWith(k + QLatin1Char(' '))) continue;
            e.kind = k;
            QStringList tokens = rest.mid(k.size() + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            e.schema = tokens.value(0);
            tokens.removeFirst();
            // The owner is left out of the name, so the same object matches under different roles.
            // "f(integer, text) bob" splits into three tokens and is joined again as "f(integer,
            // text)". A lone token is kept as the name, as in an entry listed without an owner.
            if (tokens.size() > 1) tokens.removeLast(); // the owner
            e.name = tokens.join(QLatin1Char(' '));
            break;
        }
        out << e;
    }
    return out;
}

AllowList::AllowList(const QList<Entry>& reference)
{
    // Tables and other shape entries in "public" are accepted even if the reference lists nothing
    // there.
    m_schemas.insert(QStringLiteral("public"));
    for (const Entry& e : reference) {
        // An unreadable reference line grants nothing.
        if (e.kind == QLatin1String("?")) continue;
        if (e.schema != QLatin1String("-") && !e.schema.isEmpty()) m_schemas.insert(e.schema);
        m_objects.insert(key(e));
    }
}

QString AllowList::Refusal(const Entry& e) const
{
    // Comes first because such an entry may have no schema or name to compare; the whole line is
    // reported instead.
    if (e.kind == QLatin1String("?")) return QStringLiteral("不能识别的内容：%1").arg(e.line);
    if (isArchiveKind(e.kind)) return {};
    if (isShapeKind(e.kind)) {
        if (e.schema == QLatin1String("-") || m_schemas.contains(e.schema)) return {};
        // Both values go in with one arg call, so a "%1" or "%2" inside a name from the dump is
        // not replaced in turn.
        return QStringLiteral("账套以外的架构 %1：%2").arg(e.schema, e.line);
    }
    if (m_objects.contains(key(e))) return {};
    // A SCHEMA entry has "-" as its schema and carries the schema's own name in the name field,
    // hence the separate message.
    if (e.kind == QLatin1String("SCHEMA")) return QStringLiteral("账套以外的架构 %1").arg(e.name);
    return QStringLiteral("账套中没有的%1 %2").arg(e.kind, e.name);
}

} // namespace DumpContents
