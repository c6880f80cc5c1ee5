#include "core/server/ServerConnection.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QString ServerParams::DataSource() const
{
    if (host.isEmpty()) return QStringLiteral("(LOCAL)");
    if (host.startsWith(QLatin1Char('/'))) return host;
    return port > 0 ? host + QLatin1Char(',') + QString::number(port) : host;
}

namespace ServerConnection {

QString MaintenanceDatabase()
{
    return QStringLiteral("postgres");
}

QString PassFileLine(const QString& user, const QString& password)
{
    auto field = [](QString v) {
        v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        v.replace(QLatin1Char(':'), QLatin1String("\\:"));
        return v;
    };
    return QStringLiteral("*:*:*:") + field(user) + QLatin1Char(':') + field(password);
}

QString ErrorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    const QString d = e.driverText().trimmed();
    if (t.isEmpty()) t = d;
    return t.simplified();
}

bool Open(const QString& connectionName, const ServerParams& p, const QString& database, QString* error)
{
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    if (db.isOpen()) db.close();
    db.setHostName(p.host);
    db.setPort(p.port > 0 ? p.port : -1);
    db.setUserName(p.user);
    db.setPassword(p.password);
    db.setDatabaseName(database);
    db.setConnectOptions(QStringLiteral("connect_timeout=5;application_name=yy"));
    if (db.open()) return true;
    if (error) *error = ErrorText(db.lastError());
    return false;
}

void Remove(const QString& connectionName)
{
    if (QSqlDatabase::contains(connectionName)) {
        QSqlDatabase::database(connectionName, false).close();
        QSqlDatabase::removeDatabase(connectionName);
    }
}

bool IsValidDatabaseName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,62}$"));
    return re.match(name).hasMatch();
}

QString QuoteIdentifier(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

int DatabaseExists(const QSqlDatabase& db, const QString& name, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select count(*) from pg_database where datname=:v0"));
    q.bindValue(QStringLiteral(":v0"), name);
    if (!q.exec() || !q.next()) {
        if (error) *error = ErrorText(q.lastError());
        return -1;
    }
    return q.value(0).toInt() > 0 ? 1 : 0;
}

QString SetOwnerRole()
{
    return QStringLiteral("yy_owner");
}

bool EnsureSetOwnerRole(QSqlDatabase admin, const QString& role, QString* error)
{
    auto exists = [&] {
        QSqlQuery q(admin);
        q.prepare(QStringLiteral("select rolsuper from pg_roles where rolname = :v0"));
        q.bindValue(QStringLiteral(":v0"), role);
        return q.exec() && q.next() ? (q.value(0).toBool() ? 2 : 1) : 0;
    };
    int state = exists();
    if (state == 0) {
        QSqlQuery q(admin);
        // Another program on the same server may make it at the same moment: looked at again.
        if (!q.exec(QStringLiteral("create role ") + QuoteIdentifier(role) +
                    QStringLiteral(" login nosuperuser nocreatedb nocreaterole noreplication nobypassrls")) &&
            (state = exists()) == 0) {
            if (error) *error = ErrorText(q.lastError());
            return false;
        }
        state = exists();
    }
    if (state == 2) {
        if (error) *error = QStringLiteral("账套所有者角色 %1 有超级用户权限，不能用于恢复数据").arg(role);
        return false;
    }
    return state == 1;
}

} // namespace ServerConnection

