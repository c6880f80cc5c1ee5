#pragma once
// A list of texts bound as one array parameter ("{"a","b"}"), for `col = any(cast(:p as varchar[]))`:
// the values never become statement text, whatever they hold.

#include <QString>
#include <QStringList>

inline QString SqlArrayOf(const QStringList& values)
{
    QStringList items;
    items.reserve(values.size());
    for (QString v : values) {
        v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        v.replace(QLatin1Char('"'), QLatin1String("\\\""));
        items.append(QLatin1Char('"') + v + QLatin1Char('"'));
    }
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}
