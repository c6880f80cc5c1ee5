#include "core/server/InterruptedWork.h"

#include "core/server/ServerConnection.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace InterruptedWork {

QString MarkLiteral(const QString& mark, const QString& name)
{
    QString text = mark + name;
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

bool Mark(QSqlDatabase admin, const QString& database, const QString& mark, const QString& name, QString* error)
{
    QSqlQuery q(admin);
    if (q.exec(QStringLiteral("comment on database ") + ServerConnection::QuoteIdentifier(database) +
               QStringLiteral(" is ") + MarkLiteral(mark, name)))
        return true;
    if (error) *error = ServerConnection::ErrorText(q.lastError());
    return false;
}

QStringList Recover(QSqlDatabase admin, const QStringList& accountSets)
{
    QStringList done;
    auto run = [&](const QString& sql, const QString& what) {
        QSqlQuery q(admin);
        if (q.exec(sql))
            done << what;
        else
            done << what + QStringLiteral("失败：") + ServerConnection::ErrorText(q.lastError());
    };
    struct Marked {
        QString database, mark, name;
    };
    QList<Marked> marked;
    QStringList existing, closed;
    {
        // Every database once, with its mark, whether somebody else is connected to it (work under
        // way by another program on a shared server, not a leftover) and whether it accepts
        // connections.
        QSqlQuery q(admin);
        q.exec(QStringLiteral("select d.datname, coalesce(c.description, ''), "
                              "d.oid in (select a.datid from pg_stat_get_activity(null) a where a.datid is not null "
                              "and a.pid <> pg_backend_pid()), d.datallowconn from pg_database d "
                              "left join pg_shdescription c on c.objoid = d.oid and c.classoid = 'pg_database'::regclass "
                              "order by d.datname"));
        while (q.next()) {
            const QString db = q.value(0).toString();
            existing << db;
            if (!q.value(3).toBool()) closed << db;
            if (q.value(2).toBool()) continue;
            const QString comment = q.value(1).toString();
            bool isMarked = false;
            for (const QString& mark : {RestoreMark, CreatingMark, ReplacedMark})
                if (comment.startsWith(mark)) {
                    marked.append({db, mark, comment.mid(mark.size())});
                    isMarked = true;
                }
            // Killed between creating the database and marking it: known by its name alone.
            static const QRegularExpression temporary(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*_(rst|new)_[0-9a-f]{8}$"));
            if (!isMarked && comment.isEmpty() && temporary.match(db).hasMatch() &&
                !accountSets.contains(db, Qt::CaseInsensitive))
                marked.append({db, RestoreMark, QString()});
        }
    }
    for (const Marked& m : marked) {
        const QString quoted = ServerConnection::QuoteIdentifier(m.database);
        if (m.mark == ReplacedMark && !existing.contains(m.name) && ServerConnection::IsValidDatabaseName(m.name)) {
            run(QStringLiteral("alter database ") + quoted + QStringLiteral(" rename to ") +
                    ServerConnection::QuoteIdentifier(m.name),
                QStringLiteral("数据库 %1 改回原名 %2").arg(m.database, m.name));
            run(QStringLiteral("comment on database ") + ServerConnection::QuoteIdentifier(m.name) +
                    QStringLiteral(" is null"),
                QStringLiteral("清除数据库 %1 的标记").arg(m.name));
            existing << m.name;
            if (closed.removeAll(m.database) > 0) closed << m.name;
            continue;
        }
        run(QStringLiteral("drop database if exists ") + quoted + QStringLiteral(" with (force)"),
            QStringLiteral("删除中断后残留的数据库 %1").arg(m.database));
        closed.removeAll(m.database);
    }
    // A set left not accepting connections by a swap that did not happen.
    for (const QString& db : closed)
        if (accountSets.contains(db, Qt::CaseSensitive))
            run(QStringLiteral("alter database ") + ServerConnection::QuoteIdentifier(db) +
                    QStringLiteral(" with allow_connections true"),
                QStringLiteral("数据库 %1 重新允许连接").arg(db));
    return done;
}

} // namespace InterruptedWork
