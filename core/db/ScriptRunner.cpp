#include "core/db/ScriptRunner.h"

#include <QSqlError>
#include <QSqlQuery>

QStringList SplitScriptBatches(const QString& script)
{
    QStringList batches;
    QString batch;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        QString line = raw;
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
            if (!batch.trimmed().isEmpty()) batches.append(batch);
            batch.clear();
        } else {
            batch += line;
            batch += QLatin1Char('\n');
        }
    }
    if (!batch.trimmed().isEmpty()) batches.append(batch);
    return batches;
}

bool RunScriptMemo(QSqlDatabase db, const QString& script, QStringList* errors)
{
    bool allOk = true;
    for (const QString& batch : SplitScriptBatches(script)) {
        QSqlQuery q(db);
        if (!q.exec(batch)) {
            allOk = false;
            if (errors) {
                QString msg = q.lastError().databaseText().trimmed();
                if (msg.isEmpty()) msg = q.lastError().text().trimmed();
                errors->append(msg);
            }
        }
    }
    return allOk;
}
