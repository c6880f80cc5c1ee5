/*
 * Reads the SQL texts from the resources and builds a new account set in two stages. The template
 * is committed in one transaction before RunLoginUpgrade opens one per step, so a failing step
 * leaves the template and the earlier steps in the database.
 */
#include "core/upgrade/AccountSetSchema.h"

#include "core/db/ScriptRunner.h"
#include "core/upgrade/SchemaUpgrade.h"

#include <QDir>
#include <QFile>
#include <QSqlError>

QString SchemaFileText(const QString& relativePath)
{
    QFile f(QStringLiteral(":/schema/") + relativePath);
    // A file that cannot be opened gives the same empty text as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(f.readAll());
}

QStringList SchemaFiles(const QString& folder)
{
    QDir dir(QStringLiteral(":/schema/") + folder);
    QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (QString& n : names)
        n = folder + QLatin1Char('/') + n;
    return names;
}

bool BuildAccountSetSchema(QSqlDatabase db, QString* error)
{
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };

    // The template "yy_DB": the base tables and rows, with the procedures that come with them.
    if (!db.transaction()) return fail(db.lastError().text());
    UpgradeRun run;
    run.db = db;
    QStringList errors;
    QString installError;
    bool ok = RunScriptMemo(db, BaseTemplateScript(), &errors);
    if (!ok) installError = errors.join(QLatin1Char('\n'));
    // Must stay before the commit: InstallProcedures relies on "set local", which lasts only until
    // the transaction ends.
    if (ok) ok = InstallProcedures(BaseProcedureNames(), run, &installError);
    if (ok && !db.commit()) {
        installError = db.lastError().text();
        ok = false;
    }
    if (!ok) {
        db.rollback();
        return fail(QStringLiteral("创建账套数据库失败：%1").arg(installError));
    }

    // Then the same upgrade steps that the login runs over every account set.
    const LoginUpgradeResult up = RunLoginUpgrade(db);
    if (!up.ok) return fail(up.error);
    // With a stored version above SchemaVersion, say 87 against 86, the loop runs no step and
    // still reports ok; this refuses it.
    if (up.toVersion != SchemaVersion)
        return fail(QStringLiteral("创建账套数据库失败：数据库版本为%1").arg(up.toVersion));
    return true;
}
