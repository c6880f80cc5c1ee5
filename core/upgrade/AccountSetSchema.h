#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Texts of the SQL files compiled into the program (":/schema/<relative path>").
QString SchemaFileText(const QString& relativePath);
// Relative paths (e.g. "base/010_x.sql") of the files in a schema folder, sorted by name.
QStringList SchemaFiles(const QString& folder);

// Makes an empty database a complete account set at the current schema version: the template
// "yy_DB" (the base tables and rows, core/schema/base/*.sql in name order, with the procedures
// that come with them), then the upgrade steps up to SchemaVersion exactly as the login runs them.
// Returns false with the reason in *error when any part fails.
bool BuildAccountSetSchema(QSqlDatabase db, QString* error);
