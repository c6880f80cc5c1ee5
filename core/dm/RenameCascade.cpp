/*
 * Turns each step into one update and sums the affected rows; an error ends the loop after earlier
 * updates, which the caller's rollback must undo.
 */
#include "core/dm/RenameCascade.h"

#include "core/db/SqlIdentifier.h"
#include "core/db/TMyADOQuery.h"

int RenameEverywhere(const QList<RenameStep>& steps, const QString& newName, const QString& oldName,
                     const QString& code)
{
    int changed = 0;
    for (const RenameStep& step : steps) {
        const QString column = CheckedIdentifier(step.nameColumn);
        const QString where = step.selection.isEmpty() ? column + QStringLiteral(" = :oldName") : step.selection;
        TMyADOQuery q;
        // One arg call fills all three places at once, so a % inside the selection, as in 'LS%',
        // stays untouched.
        q.SQL.Add(
            QStringLiteral("update %1 set %2 = :newName where %3").arg(CheckedIdentifier(step.table), column, where));
        q.Param(QStringLiteral("newName"), newName);
        q.Param(QStringLiteral("oldName"), oldName);
        q.Param(QStringLiteral("code"), code);
        changed += q.ExecSQL();
    }
    return changed;
}
