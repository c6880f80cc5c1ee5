#pragma once
// Reading the shape and the contents of an account-set database for the schema tests.

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>

namespace yytest {

struct ColumnSpec {
    QString table; // as spelled in the list
    QString column;
    QString type;  // "varchar(100)", "numeric(19,4)", "integer", ...
    QString deflt; // "identity", "-" for none, else the default expression
    int step = 0;  // 0: base tables
};

// The expected list kept beside the schema tests (columns.tsv).
inline QList<ColumnSpec> ExpectedColumns()
{
    QList<ColumnSpec> list;
    // __FILE__ may be relative to the build folder (compiler caches rewrite paths); the tests run in
    // a folder below it, so look from there upwards.
    const QString here = QFileInfo(QStringLiteral(__FILE__)).path() + QStringLiteral("/columns.tsv");
    QFile f(here);
    for (QString up; !QFileInfo(here).isAbsolute() && !f.exists() && up.size() < 12; up += QStringLiteral("../"))
        f.setFileName(up + here);
    if (!f.open(QIODevice::ReadOnly)) return list;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const QStringList p = line.split(QLatin1Char('\t'));
        if (p.size() != 5) continue;
        list.append({p[0], p[1], p[2], p[3], p[4].toInt()});
    }
    return list;
}

inline QString ColumnKey(const QString& table, const QString& column)
{
    return table.toLower() + QLatin1Char('.') + column.toLower();
}

// "type|default" of every column of the database's tables, by "table.column" in lower case.
inline QMap<QString, QString> ActualColumns(QSqlDatabase db)
{
    QMap<QString, QString> map;
    QSqlQuery q(db);
    q.exec(QStringLiteral(
        "select c.table_name, c.column_name,"
        "       case when c.data_type = 'character varying' then 'varchar(' || c.character_maximum_length || ')'"
        "            when c.data_type = 'numeric' then 'numeric(' || c.numeric_precision || ',' || c.numeric_scale || "
        "')'"
        "            else c.data_type end,"
        "       case when c.is_identity = 'YES' then 'identity' else coalesce(c.column_default, '-') end"
        "  from information_schema.columns c"
        "  join information_schema.tables t on t.table_schema = c.table_schema and t.table_name = c.table_name"
        " where c.table_schema = current_schema() and t.table_type = 'BASE TABLE'"));
    while (q.next())
        map.insert(ColumnKey(q.value(0).toString(), q.value(1).toString()),
                   q.value(2).toString() + QLatin1Char('|') + q.value(3).toString());
    return map;
}

// Every differing column between the expected list (up to step `upToStep`) and the database.
// Tables outside the list (working tables that a procedure script keeps for itself) are not
// looked at.
inline QStringList CompareColumns(QSqlDatabase db, int upToStep)
{
    QStringList problems;
    const QMap<QString, QString> actual = ActualColumns(db);
    QMap<QString, bool> expectedKeys;
    QMap<QString, bool> listedTables;
    for (const ColumnSpec& c : ExpectedColumns()) {
        listedTables.insert(c.table.toLower(), true);
        if (c.step > upToStep) continue;
        const QString key = ColumnKey(c.table, c.column);
        expectedKeys.insert(key, true);
        const QString want = c.type + QLatin1Char('|') + c.deflt;
        if (!actual.contains(key))
            problems << QStringLiteral("missing %1.%2").arg(c.table, c.column);
        else if (actual.value(key) != want)
            problems << QStringLiteral("%1.%2 is %3, expected %4").arg(c.table, c.column, actual.value(key), want);
    }
    for (auto it = actual.begin(); it != actual.end(); ++it) {
        if (!expectedKeys.contains(it.key()) && listedTables.contains(it.key().section(QLatin1Char('.'), 0, 0)))
            problems << QStringLiteral("unexpected %1 (%2)").arg(it.key(), it.value());
    }
    return problems;
}

// Every row of every table as text, table by table, rows sorted: equal snapshots mean equal data.
inline QStringList DataSnapshot(QSqlDatabase db)
{
    QStringList out;
    QSqlQuery tables(db);
    tables.exec(QStringLiteral("select table_name from information_schema.tables"
                               " where table_schema = current_schema() and table_type = 'BASE TABLE'"
                               " order by table_name"));
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        QSqlQuery q(db);
        q.exec(QStringLiteral("select * from \"%1\"").arg(table));
        QStringList rows;
        while (q.next()) {
            QStringList values;
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i) {
                const QVariant v = q.value(i);
                values << rec.fieldName(i) + QLatin1Char('=') +
                              (v.isNull()
                                   ? QStringLiteral("<null>")
                                   : (v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                                          : v.toString()));
            }
            rows << values.join(QLatin1Char(','));
        }
        std::sort(rows.begin(), rows.end());
        out << QStringLiteral("[%1] %2 rows").arg(table).arg(rows.size());
        out += rows;
    }
    return out;
}

} // namespace yytest
