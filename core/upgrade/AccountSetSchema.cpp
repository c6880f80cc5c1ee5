#include "core/upgrade/AccountSetSchema.h"

#include "core/db/ScriptRunner.h"

#include <QDir>
#include <QFile>

QString SchemaFileText(const QString& relativePath)
{
    QFile f(QStringLiteral(":/schema/") + relativePath);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

QStringList SchemaFiles(const QString& folder)
{
    QDir dir(QStringLiteral(":/schema/") + folder);
    QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (QString& n : names) n = folder + QLatin1Char('/') + n;
    return names;
}

bool BuildAccountSetSchema(QSqlDatabase db, QString* error)
{
    QStringList errors;
    auto runAll = [&](const QStringList& files) {
        for (const QString& file : files) {
            QStringList errs;
            if (!RunScriptMemo(db, SchemaFileText(file), &errs))
                for (const QString& e : errs) errors.append(file + QStringLiteral(": ") + e);
        }
    };
    runAll(SchemaFiles(QStringLiteral("base")));
    runAll(SchemaFiles(QStringLiteral("proc")));
    if (!errors.isEmpty()) {
        if (error) *error = errors.join(QLatin1Char('\n'));
        return false;
    }
    return true;
}
