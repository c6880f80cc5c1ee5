/*
 * Opens named Qt connections to PostgreSQL, runs the administrator's statements on them and turns
 * failures into text. Open prepares a connection from ServerParams; OnMaintenance lends callers
 * one to the maintenance database, either for a single call or shared through one static record
 * that MaintenanceHold fills and clears. That record has no lock, so holds and OnMaintenance calls
 * must not run on several threads at once. Errors leave here as one line from ErrorText, which
 * ReadableError can then turn into words for the operator.
 */
#include "core/server/ServerConnection.h"

#include "platform/ErrorClass.h"
#include "platform/ServerMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

QString ServerParams::DataSource() const
{
    if (host.isEmpty()) return QStringLiteral("(LOCAL)");
    // The port is left out for a socket folder even when one is set; an address shows it only when
    // it is above 0.
    if (host.startsWith(QLatin1Char('/'))) return host;
    return port > 0 ? host + QLatin1Char(',') + QString::number(port) : host;
}

// The layer below the query class: it opens the connections the query class then works on, and
// its statements (a database's existence, a role and its password, the rights of a login) run on
// the administrator's connections before the data module has its own, in the start-up, the attach
// and the restore; they report their errors as text.
namespace ServerConnection {

QString MaintenanceDatabase()
{
    return QStringLiteral("postgres");
}

namespace {

// The hold in force: the administrator's connection it serves (its name and login) and the name
// of the maintenance connection it keeps, empty until the first use.
struct Held {
    bool active = false;
    QString admin, user, host;
    int port = -1;
    QString name;
};

Held& held()
{
    static Held h;
    return h;
}

// The connection name alone would not do: Open can reopen the same name with another login or
// server, and the kept connection would then serve the wrong one.
bool heldFor(const QSqlDatabase& admin)
{
    const Held& h = held();
    return h.active && admin.connectionName() == h.admin && admin.userName() == h.user &&
           admin.hostName() == h.host && admin.port() == h.port;
}

} // namespace

MaintenanceHold::MaintenanceHold(const QSqlDatabase& admin)
{
    Held& h = held();
    // A nested hold leaves with m_started still false, so its destructor returns at once and the
    // outer hold's connection survives.
    if (h.active) return;
    m_started = true;
    h.active = true;
    h.admin = admin.connectionName();
    h.user = admin.userName();
    h.host = admin.hostName();
    h.port = admin.port();
    // Only the identity of the administrator's connection is recorded here. An empty name tells
    // OnMaintenance to make the connection at first use, and the destructor that there is nothing
    // to close.
    h.name.clear();
}

MaintenanceHold::~MaintenanceHold()
{
    if (!m_started) return;
    Held& h = held();
    if (!h.name.isEmpty()) {
        // The handle is a temporary that is gone at the end of this statement; removeDatabase must
        // come after, since Qt complains when a connection is removed while handles to it are
        // left.
        QSqlDatabase::database(h.name, false).close();
        QSqlDatabase::removeDatabase(h.name);
    }
    h = Held();
}

bool OnMaintenance(QSqlDatabase admin, QString* error, const std::function<bool(QSqlDatabase)>& work)
{
    if (admin.databaseName() == MaintenanceDatabase()) return work(admin);
    if (heldFor(admin)) {
        Held& h = held();
        if (h.name.isEmpty()) h.name = QStringLiteral("yy_maint_") + QUuid::createUuid().toString(QUuid::Id128);
        // The clone takes over the administrator's login and options. When its opening fails it
        // stays registered under h.name, so the next call finds it here, sees it closed and tries
        // again. The false keeps Qt from opening it unasked.
        QSqlDatabase m = QSqlDatabase::contains(h.name) ? QSqlDatabase::database(h.name, false)
                                                         : QSqlDatabase::cloneDatabase(admin, h.name);
        if (!m.isOpen()) {
            m.setDatabaseName(MaintenanceDatabase());
            if (!m.open()) {
                if (error) *error = ErrorText(m.lastError());
                return false;
            }
        }
        return work(m);
    }
    // A fresh random name for each call keeps nested or repeated calls from replacing each other's
    // connection.
    const QString name = QStringLiteral("yy_maint_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        // The inner block ends the life of m before removeDatabase below. For the same reason
        // `work` must not keep a copy of the handle or a query on it after it returns.
        QSqlDatabase m = QSqlDatabase::cloneDatabase(admin, name);
        m.setDatabaseName(MaintenanceDatabase());
        if (m.open())
            ok = work(m);
        else if (error)
            *error = ErrorText(m.lastError());
        m.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString PassFileLine(const QString& user, const QString& password)
{
    auto field = [](QString v) {
        // Backslashes go first; the other way round, the backslash put before a colon would itself
        // be doubled. The password a:b\c becomes a:b\\c here and a\:b\\c after the next line.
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
    // The driver's words serve only when the database gave none. Simplifying then turns line
    // breaks and runs of spaces into single spaces.
    if (t.isEmpty()) t = d;
    return t.simplified();
}

namespace {

// Full-width punctuation such as U+FF1A lies above the bound too, so a text with just a full-width
// colon counts as Chinese.
bool hasChinese(const QString& s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x2E80) return true;
    return false;
}

// The server's refusal of a login (the text after the client library's words), in the program's
// words; empty for any other.
QString loginRefusal(const QString& server)
{
    static const QRegularExpression noDatabase(QStringLiteral("database \"([^\"]*)\" does not exist"));
    static const QRegularExpression noRole(QStringLiteral("role \"([^\"]*)\" does not exist"));
    static const QRegularExpression noConnect(
        QStringLiteral("permission denied for database \"?([^\"\\s]*)\"?|User does not have CONNECT privilege|"
                       "is not permitted to log in"));
    static const QRegularExpression closed(QStringLiteral("database \"([^\"]*)\" is not currently accepting connections"));
    if (const auto m = noDatabase.match(server); m.hasMatch())
        return QStringLiteral("数据库 %1 不存在。").arg(m.captured(1));
    if (server.contains(QLatin1String("password authentication failed")) ||
        server.contains(QLatin1String("password is required")) ||
        server.contains(QLatin1String("no password supplied")))
        return QStringLiteral("数据库服务拒绝了登录：登录名或密码不正确。");
    if (const auto m = noRole.match(server); m.hasMatch())
        return QStringLiteral("数据库服务中没有登录名 %1。").arg(m.captured(1));
    // Only the first alternative captures a name: permission denied for database "a1" names a1,
    // while the other two leave the capture empty and get the general sentence.
    if (const auto m = noConnect.match(server); m.hasMatch())
        return m.captured(1).isEmpty() ? QStringLiteral("没有连接数据库的权限。")
                                       : QStringLiteral("没有连接数据库 %1 的权限。").arg(m.captured(1));
    if (const auto m = closed.match(server); m.hasMatch())
        return QStringLiteral("数据库 %1 暂时不接受连接，请稍后再试。").arg(m.captured(1));
    // The common beginning of several server messages, among them "the database system is starting
    // up" and "the database system is shutting down".
    if (server.contains(QLatin1String("the database system is")))
        return QStringLiteral("数据库服务正在启动或停止，请稍后再试。");
    if (server.contains(QLatin1String("no pg_hba.conf entry")))
        return QStringLiteral("数据库服务不允许从本机登录。");
    if (server.contains(QLatin1String("requirepeer")))
        return QStringLiteral("数据库服务不是由应有的系统用户运行的，没有连接。");
    return QString();
}

} // namespace

QString ReadableError(const QString& text)
{
    static const QRegularExpression client(QStringLiteral(
        "connection to server (?:on socket \"[^\"]*\"|at \"[^\"]*\"(?: \\([^)]*\\))?, port \\d+) failed:\\s*"));
    // The number of a script's batch (RunScriptMemo) is a note for the log.
    static const QRegularExpression batch(QStringLiteral("(^|\\n|\\x{FF1A})batch \\d+: "));
    QString t = text;
    t.replace(batch, QStringLiteral("\\1"));
    const QRegularExpressionMatch cm = client.match(t);
    // The client library's words are cut only when ErrorClass finds no kind of its own for the
    // text; a classified error reaches ServerMessage::Readable with them still in place.
    if (cm.hasMatch() && ErrorClass::Classify(t) == ErrorClass::Kind::None) {
        const QString before = t.left(cm.capturedStart());
        const QString rest = t.mid(cm.capturedEnd());
        const QString reason = loginRefusal(rest);
        if (!reason.isEmpty()) {
            ErrorClass::LogRaw(rest);
            return before + reason;
        }
        // For a refusal not in the list, only the connection prefix is dropped; the caller's words
        // and the server's remainder go on to the steps below.
        t = before + rest;
    }
    const QString out = ServerMessage::Readable(t);
    // Whatever is left after the caller's words (up to the last full-width colon before it) that
    // holds an English phrase and no word of ours is the server's or the driver's.
    static const QRegularExpression phrase(QStringLiteral("[A-Za-z]{2,} +[A-Za-z]{2,}"));
    const QRegularExpressionMatch pm = phrase.match(out);
    if (!pm.hasMatch()) return out;
    // With "保存失败：some error text" in `out`, the phrase starts at 5 and the colon is found at 4, so
    // the tail is "some error text" and the result "保存失败：数据库操作没有完成。". Without a colon the index is
    // -1: the tail is the whole text and nothing is kept before the general sentence.
    const qsizetype colon = out.lastIndexOf(QChar(0xFF1A), pm.capturedStart());
    const QString tail = out.mid(colon + 1);
    if (hasChinese(tail)) return out;
    ErrorClass::LogRaw(tail);
    return out.left(colon + 1) + QStringLiteral("数据库操作没有完成。");
}

bool Run(QSqlDatabase db, const QString& sql, const QVariantList& values, QString* error)
{
    QSqlQuery q(db);
    bool ok = true;
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        // A failed prepare skips both the binding and the execution, so lastError below still
        // tells why the prepare failed.
        for (int i = 0; ok && i < values.size(); ++i)
            q.bindValue(QStringLiteral(":v%1").arg(i), values.at(i));
        ok = ok && q.exec();
    }
    if (ok) return true;
    if (error) *error = ErrorText(q.lastError());
    return false;
}

bool Open(const QString& connectionName, const ServerParams& p, const QString& database, QString* error)
{
    // A name already registered is reused, since adding it again would replace the connection
    // under handles that others may hold.
    QSqlDatabase db = QSqlDatabase::contains(connectionName)
                          ? QSqlDatabase::database(connectionName, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    // Closed first because the new address, login and options take effect only when the connection
    // is opened.
    if (db.isOpen()) db.close();
    db.setHostName(p.host);
    // Qt reads -1 as the driver's default port, so 0 in ServerParams is translated.
    db.setPort(p.port > 0 ? p.port : -1);
    db.setUserName(p.user);
    db.setPassword(p.password);
    db.setDatabaseName(database);
    // Qt separates the options by semicolons. For a socket with the peer postgres the whole string
    // is "connect_timeout=5;application_name=yy;requirepeer=postgres"; the timeout is in seconds.
    QString options = QStringLiteral("connect_timeout=5;application_name=yy");
    // Before any password goes out, the socket's server must run as the expected user.
    if (!p.requirePeer.isEmpty() && p.host.startsWith(QLatin1Char('/')))
        options += QStringLiteral(";requirepeer=") + p.requirePeer;
    db.setConnectOptions(options);
    // After a failure the name stays registered but closed: a later Open can use it again, and
    // Remove drops it.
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
    // One letter plus up to 62 more characters gives 63, PostgreSQL's usual limit for a name. Role
    // names are checked by the same rule below.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,62}$"));
    return re.match(name).hasMatch();
}

QString QuoteIdentifier(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// The result has three values and must not be tested as a bool: -1, a failed query, would pass for
// "exists".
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
    auto fail = [&](const QString& e) {
        if (error) *error = e;
        return false;
    };
    if (!IsValidDatabaseName(role)) return fail(QStringLiteral("账套所有者角色名称不正确：%1").arg(role));
    // The role's rights and memberships in one look: no row while the role is not there.
    struct Found {
        bool ok = false, exists = false, rights = false;
        QStringList groups;
        QString error;
    };
    auto look = [&] {
        Found f;
        QSqlQuery q(admin);
        // The first column is true when the role has a right it must not have or lacks the right
        // to log in. The second lists its direct memberships as JSON, so group names with commas
        // or quotes arrive whole; it is null for a role without any, which gives an empty list.
        q.prepare(QStringLiteral(
            "select r.rolsuper or r.rolcreaterole or r.rolcreatedb or r.rolreplication or r.rolbypassrls "
            "or not r.rolcanlogin, (select json_agg(g.rolname order by g.rolname) from pg_auth_members m "
            "join pg_roles g on g.oid = m.roleid where m.member = r.oid) from pg_roles r where r.rolname = :v0"));
        q.bindValue(QStringLiteral(":v0"), role);
        if (!q.exec()) {
            f.error = ErrorText(q.lastError());
            return f;
        }
        // Set before the row is read, so that a missing role is a good answer (ok, not exists) and
        // differs from a failed query.
        f.ok = true;
        if (!q.next()) return f;
        f.exists = true;
        f.rights = q.value(0).toBool();
        for (const QJsonValue& g : QJsonDocument::fromJson(q.value(1).toString().toUtf8()).array())
            f.groups << g.toString();
        return f;
    };
    const QString quoted = QuoteIdentifier(role);
    const QString rights = QStringLiteral(" login nosuperuser nocreatedb nocreaterole noreplication nobypassrls");
    Found found = look();
    if (!found.ok) return fail(found.error);
    if (!found.exists) {
        QSqlQuery q(admin);
        // Another program on the same server may make it at the same moment: looked at again.
        const bool made = q.exec(QStringLiteral("create role ") + quoted + rights);
        // The second look decides, not the result of the create: if another program made the role
        // first, the create fails but the role exists and the checks below go on with its real
        // rights. The create's own error is reported only when it failed and the role cannot be
        // seen either.
        found = look();
        if (!found.ok || !found.exists) return fail(made ? found.error : ErrorText(q.lastError()));
    }
    // Rights somebody gave the role since are taken back, and so is every membership.
    if (found.rights && !QSqlQuery(admin).exec(QStringLiteral("alter role ") + quoted + rights))
        return fail(QStringLiteral("账套所有者角色 %1 有不应有的权限，无法收回").arg(role));
    // Stops at the first membership that cannot be revoked; those revoked before it stay revoked
    // unless the caller has a transaction around this. The group names come from the server, so
    // they are quoted rather than checked.
    for (const QString& g : std::as_const(found.groups)) {
        QSqlQuery r(admin);
        if (!r.exec(QStringLiteral("revoke ") + QuoteIdentifier(g) + QStringLiteral(" from ") + quoted))
            return fail(QStringLiteral("账套所有者角色 %1 属于角色 %2，无法收回：%3").arg(role, g, ErrorText(r.lastError())));
    }
    return true;
}

bool SetRolePassword(QSqlDatabase admin, const QString& role, const QString& password, QString* error)
{
    if (!IsValidDatabaseName(role)) {
        if (error) *error = QStringLiteral("角色名称不正确：%1").arg(role);
        return false;
    }
    // ALTER ROLE takes no parameters: the password goes in as a literal, its quotes doubled.
    QString literal = password;
    // The password a'b becomes a''b, which the server reads as one quote inside the literal
    // instead of its end.
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    QSqlQuery q(admin);
    if (q.exec(QStringLiteral("alter role ") + QuoteIdentifier(role) + QStringLiteral(" password '") + literal +
               QLatin1Char('\'')))
        return true;
    if (error) *error = ErrorText(q.lastError());
    return false;
}

bool IsPrivileged(QSqlDatabase login)
{
    QSqlQuery q(login);
    // A failed query or a missing row answers true, so a login whose rights cannot be read is
    // treated as privileged. Any direct membership counts as well, even in a role that carries no
    // special right.
    if (!q.exec(QStringLiteral(
            "select r.rolsuper or r.rolcreaterole or r.rolcreatedb or r.rolreplication or r.rolbypassrls "
            "or pg_has_role(current_user, 'pg_execute_server_program', 'usage') "
            "or pg_has_role(current_user, 'pg_read_server_files', 'usage') "
            "or pg_has_role(current_user, 'pg_write_server_files', 'usage') "
            "or exists (select 1 from pg_auth_members m where m.member = r.oid) "
            "from pg_roles r where r.rolname = session_user")) ||
        !q.next())
        return true;
    return q.value(0).toBool();
}

} // namespace ServerConnection
