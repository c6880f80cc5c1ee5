/*
 * Keeps the shortcut and the recent-operation rows of Often apart by their zt value, and works out
 * where the shortcut buttons go. Both readers share Read and differ in the kind and the sort
 * direction. SaveShortcuts deletes and reinserts the rows one by one, so the order of the list
 * comes back as the order of the ids.
 */
#include "shell/nav/OftenStore.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "shell/nav/NavTables.h"

namespace Nav::OftenStore {

namespace {

QVector<OftenRow> Read(ShortcutKind kind, const QString& order)
{
    TMyADOQuery q;
    // A sort direction cannot be a bound parameter, so it is joined to the text; the two callers
    // pass the fixed words asc and desc.
    q.SQL.Add(QStringLiteral("select id, Form, Sender, Caption from Often where zt=:v0 order by id ") + order);
    q.Param(QStringLiteral("v0"), static_cast<int>(kind));
    q.Open();
    QVector<OftenRow> rows;
    for (q.First(); !q.Eof(); q.Next())
        rows.append({q.FieldByName("id").AsInteger(), q.FieldByName("Form").AsString(),
                     q.FieldByName("Sender").AsString(), q.FieldByName("Caption").AsString()});
    return rows;
}

} // namespace

QVector<OftenRow> ReadShortcuts()
{
    return Read(ShortcutKind::Shortcut, QStringLiteral("asc"));
}

QVector<OftenRow> ReadRecentOperations()
{
    return Read(ShortcutKind::Recent, QStringLiteral("desc"));
}

void SaveShortcuts(const QVector<ShortcutOffer>& shortcuts)
{
    InTransaction([&] {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("delete from Often where zt=:v0"));
        q.Param(QStringLiteral("v0"), static_cast<int>(ShortcutKind::Shortcut));
        q.ExecSQL();
        for (const ShortcutOffer& s : shortcuts) {
            q.Close();
            q.SQL.Clear();
            q.SQL.Add(QStringLiteral("insert into Often(Form,Sender,zt,Caption)"));
            q.SQL.Add(QStringLiteral("values(:v0,:v1,:v2,:v3)"));
            q.Param(QStringLiteral("v0"), s.key);
            q.Param(QStringLiteral("v1"), s.control);
            q.Param(QStringLiteral("v2"), static_cast<int>(ShortcutKind::Shortcut));
            q.Param(QStringLiteral("v3"), s.caption);
            q.ExecSQL();
        }
    });
}

void ClearRecentOperations()
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("delete from Often where zt=:v0"));
    q.Param(QStringLiteral("v0"), static_cast<int>(ShortcutKind::Recent));
    q.ExecSQL();
}

QPoint ButtonPosition(int index)
{
    int left = 28;
    int top = 24;
    // Each step goes 106 to the right and wraps past 665: index 6 lands on left 664 and stays in
    // the row, index 7 would reach 770 and goes to (28, 113).
    for (int i = 0; i < index; ++i) {
        left += 106;
        if (left > 665) {
            left = 28;
            top += 89;
        }
    }
    return {left, top};
}

} // namespace Nav::OftenStore
