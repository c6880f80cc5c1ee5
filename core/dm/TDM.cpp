#include "core/dm/TDM.h"

#include "core/db/ScriptRunner.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/debuglog/DebugLog.h"
#include "core/dm/Globals.h"
#include "core/server/DataServerStartup.h"
#include "core/server/InterruptedWork.h"
#include "core/server/PrivateServer.h"
#include "core/server/SetOwnership.h"
#include "core/backup/DatabaseBackup.h"
#include "core/server/SingleCopyGuard.h"
#include "core/dm/StartupPrompts.h"
#include "core/upgrade/AccountSetSchema.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/Notice.h"
#include "platform/ProcessList.h"
#include "platform/PrivateFolder.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QSqlError>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QPair>
#include <QVariant>
#include <algorithm>

TDM* DM = nullptr;

// The start-up's statements (the registry, the server's maintenance database, the sets' roles, a
// set's first login) run while the data module is being made, on the administrator's connection
// and on connections of their own: not through the query class, whose statements belong to the
// open set and whose lost-connection recovery is this module's, installed only once the start-up
// is through. RecoverLostConnection is that recovery: its statement cannot go through the class
// that called it. Each reports its error as text for the start-up's messages.
namespace {

// The server's start-up steps on the module's own server and settings file.
DataServerStartup serverStartup(const TDM& dm)
{
    return DataServerStartup(*dm.DataServer, dm.SettingsFile());
}

QSqlDatabase namedConnection(const QString& name)
{
    return QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                        : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
}

} // namespace

TDM::TDM(QObject* parent) : QObject(parent)
{
    m_ownMain = !QSqlDatabase::contains(MainConnectionName);
    m_ownBasic = !QSqlDatabase::contains(BasicConnectionName);
    ADOConnection1 = namedConnection(MainConnectionName);
    ADObasicDB = namedConnection(BasicConnectionName);
    DataServer = new PrivateServer(AppHome::Path(), this);
    BuildSchema = [](QSqlDatabase db, QString* error) { return BuildAccountSetSchema(db, error); };
    ProbeOtherCopy = [] { return SingleCopy::Probe(SingleCopy::Port()); };
    if (!DM) DM = this;
}

TDM::~TDM()
{
    if (DM == this) OnConnectionLost = nullptr;
    ReleaseSharedDatasets();
    // Only what this module made itself goes: a connection or transaction object that existed
    // before it (a test's) stays.
    if (m_rmo && RmoHelper == m_rmo) RmoHelper = nullptr;
    delete m_rmo;
    ADOConnection1 = QSqlDatabase();
    ADObasicDB = QSqlDatabase();
    if (m_ownMain) ServerConnection::Remove(MainConnectionName);
    if (m_ownBasic) ServerConnection::Remove(BasicConnectionName);
    if (DM == this) DM = nullptr;
}

QString TDM::SettingsFile() const
{
    return AppHome::FilePath(QLatin1String(AppHome::SysSetupIni));
}

QString TDM::AdminRole() const
{
    return serverStartup(*this).AdminRole();
}

bool TDM::exec(QSqlDatabase& db, const QString& sql, const QVariantList& values, QString* error)
{
    return ServerConnection::Run(db, sql, values, error);
}

ServerParams TDM::SetLoginFor(const QString& database) const
{
    const auto it = m_setLogins.constFind(database);
    if (it != m_setLogins.constEnd()) return *it;
    return SetLogin.user.isEmpty() ? Server : SetLogin;
}

ServerParams TDM::SetLoginParams() const
{
    return SetLoginFor(CurrentDBName);
}

bool TDM::ConnectDatabase(QSqlDatabase& db, const QString& database, QString* error)
{
    const bool administration = database == ServerConnection::MaintenanceDatabase() ||
                                (!RegistryDBName.isEmpty() && database == RegistryDBName);
    if (administration) return ServerConnection::Open(db.connectionName(), Server, database, error);
    return openSet(db.connectionName(), database, error);
}

// Start-up opens the administrator's connection to a database once: one already open there under
// the same login is kept.
static bool OpenAs(const QSqlDatabase& db, const ServerParams& p, const QString& database)
{
    return db.isOpen() && db.databaseName() == database && db.userName() == p.user && db.hostName() == p.host &&
           db.port() == (p.port > 0 ? p.port : -1);
}

ServerParams TDM::PrepareSetLogin(const QString& database, QString* error, bool* made)
{
    const QString role = SetOwnership::RoleOf(database);
    QSqlQuery q(ADObasicDB);
    q.prepare(QStringLiteral("select count(*) from pg_roles where rolname = :v0"));
    q.bindValue(QStringLiteral(":v0"), role);
    if (!q.exec() || !q.next()) {
        if (error) *error = ServerConnection::ErrorText(q.lastError());
        return {};
    }
    const bool existed = q.value(0).toInt() > 0;
    if (made) *made = !existed;
    if (!ServerConnection::EnsureSetOwnerRole(ADObasicDB, role, error)) return {};
    ServerParams login = Server;
    login.user = role;
    bool generated = false;
    login.password = serverStartup(*this).SetRolePassword(role, &generated);
    // A new role, or a password of its own made just now: the server learns it.
    if ((!existed || generated) && !ServerConnection::SetRolePassword(ADObasicDB, role, login.password, error))
        return {};
    m_setLogins.insert(database, login);
    return login;
}

bool TDM::openSet(const QString& connectionName, const QString& database, QString* error)
{
    const ServerParams login = SetLoginFor(database);
    if (ServerConnection::Open(connectionName, login, database, error)) return true;
    if (!m_setLogins.contains(database) || m_passwordsGiven.contains(login.user) || !ADObasicDB.isOpen())
        return false;
    // A password the server does not know (another cluster, somebody changed it): given again.
    DebugLog(QStringLiteral("账套角色 %1 不能登录，重新设置其密码").arg(login.user));
    m_passwordsGiven.insert(login.user);
    return ServerConnection::SetRolePassword(ADObasicDB, login.user, login.password, error) &&
           ServerConnection::Open(connectionName, login, database, error);
}

bool TDM::checkSetLogin(QSqlDatabase login, QString* error)
{
    if (!ServerConnection::IsPrivileged(login)) return true;
    if (error) *error = QStringLiteral("账套角色 %1 有超级用户或其它不应有的权限").arg(login.userName());
    return false;
}

bool TDM::FindProcess(const QString& exeName) const
{
    return ProcessList::FindProcess(exeName);
}

bool TDM::SingleCopyGuard()
{
    return ProbeOtherCopy && ProbeOtherCopy();
}

bool TDM::GetPort(ServerParams& params, QString& portText)
{
    const DataServerStartup::Settings settings = serverStartup(*this).ReadSettings();
    params = settings.params;
    portText = settings.portText;
    return settings.local;
}

bool TDM::Run_MSDE(bool local, const ServerParams& params)
{
    if (local) return false;
    const auto result = serverStartup(*this).WaitForServer(params, Prompts);
    if (result == StartupPrompts::WaitResult::LoginRefused) return false;
    if (result != StartupPrompts::WaitResult::Connected) throw EndProcess{0};
    return ConnectDatabase(ADOConnection1, ServerConnection::MaintenanceDatabase());
}

void TDM::selectServer(const QString& portText)
{
    StartupPrompts::ServerChoice choice;
    choice.settingsFile = SettingsFile();
    choice.local = LocalServer;
    choice.port = portText;
    choice.role = Server.user;
    // The program's own server is reached only through its private socket, never over the
    // network: the address of the dialog names it, the port names the socket.
    PrivateServer* own = LocalServer ? nullptr : DataServer;
    auto reach = [own](const ServerParams& p) {
        if (!own) return p;
        if (p.port > 0) own->SetPort(p.port);
        return own->Params(p.user, p.password);
    };
    choice.connect = [reach](const ServerParams& p, QString* error) {
        QString why;
        if (ServerConnection::Open(MainConnectionName, reach(p), ServerConnection::MaintenanceDatabase(), &why))
            return true;
        DebugLog(QStringLiteral("连接数据库服务失败：%1").arg(why));
        if (error) *error = ServerConnection::ReadableError(why);
        return false;
    };
    const std::optional<ServerParams> chosen = Prompts ? Prompts->SelectServer(choice) : std::nullopt;
    if (!chosen) throw EndProcess{0};
    Server = reach(*chosen);
}

namespace {

// The registry's rows as plain values, read from a loaded dump (logged in as the load role): only
// columns of the server's own types, each as its text.
struct RegistryDumpRow {
    QString name, date, remark, database;
    int current = 0;
};

bool readRegistryRows(QSqlDatabase loaded, QList<RegistryDumpRow>* rows, QString* why)
{
    QSqlQuery q(loaded);
    if (!q.exec(QStringLiteral(
            "select count(*) from pg_catalog.pg_attribute where attrelid = 'public.dbset'::regclass "
            "and attnum > 0 and not attisdropped and atttypid >= 16384")) ||
        !q.next() || q.value(0).toInt() != 0) {
        if (why) *why = QStringLiteral("注册数据库的表 DBSet 不是本系统的");
        return false;
    }
    if (!q.exec(QStringLiteral("select pg_catalog.row_to_json(t)::text from public.dbset t"))) {
        if (why) *why = ServerConnection::ErrorText(q.lastError());
        return false;
    }
    QList<QPair<qint64, RegistryDumpRow>> found;
    while (q.next()) {
        const QJsonObject o = QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object();
        auto text = [&](const char* key) {
            const QJsonValue v = o.value(QLatin1String(key));
            return v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble()) : QString();
        };
        RegistryDumpRow r{text("db_name"), text("rq"), text("db_bz"), text("s_name").trimmed(),
                          o.value(QLatin1String("db_zt")).toInt() == 1 ? 1 : 0};
        found.append({qint64(o.value(QLatin1String("id")).toDouble()), r});
    }
    // A value longer than the program's column (registry/DBSet.sql) could not be kept: the file's
    // fault, refused like any other content of it a registry may not hold.
    auto tooLong = [](const QString& v, int length) { return v.toUcs4().size() > length; };
    for (const auto& f : std::as_const(found)) {
        const RegistryDumpRow& r = f.second;
        if (tooLong(r.name, 50) || tooLong(r.date, 50) || tooLong(r.remark, 250) || tooLong(r.database, 50)) {
            if (why) *why = QStringLiteral("注册数据库的表 DBSet 中有超过长度的内容");
            return false;
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& f : std::as_const(found))
        rows->append(f.second);
    return true;
}

// Makes the registry database `name` with the program's own table DBSet holding `rows` (plain
// values), on the server of the administrator's connection `admin` (logged in with `params`).
// Built under a name of its own and renamed when whole: a start killed part-way leaves no
// registry short of its rows (the next start drops the marked leftover and makes it again).
bool makeRegistry(QSqlDatabase admin, const ServerParams& params, const QString& name,
                  const QList<RegistryDumpRow>& rows, QString* error)
{
    const QString building = name + QStringLiteral("_new_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString conn = QStringLiteral("yy_registry_build");
    bool ok = ServerConnection::Run(admin,
                                    QStringLiteral("create database ") + ServerConnection::QuoteIdentifier(building) +
                                        QStringLiteral(" template template0"),
                                    {}, error) &&
              InterruptedWork::Mark(admin, building, InterruptedWork::CreatingMark, name, error);
    if (ok) {
        ok = ServerConnection::Open(conn, params, building, error);
        QSqlDatabase db = QSqlDatabase::database(conn, false);
        QStringList scriptErrors;
        if (ok && !RunScriptMemo(db, SchemaFileText(QStringLiteral("registry/DBSet.sql")), &scriptErrors)) {
            if (error) *error = scriptErrors.join(QLatin1Char('\n'));
            ok = false;
        }
        ok = ok && db.transaction();
        for (const RegistryDumpRow& r : rows) {
            ok = ok && ServerConnection::Run(
                           db, QStringLiteral("insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values(:v0,:v1,:v2,:v3,:v4)"),
                           {r.name, r.date, r.remark, r.database, r.current}, error);
        }
        if (ok && !db.commit()) {
            if (error) *error = ServerConnection::ErrorText(db.lastError());
            ok = false;
        }
        db.close();
    }
    ServerConnection::Remove(conn);
    ok = ok &&
         ServerConnection::Run(admin,
                               QStringLiteral("alter database ") + ServerConnection::QuoteIdentifier(building) +
                                   QStringLiteral(" rename to ") + ServerConnection::QuoteIdentifier(name),
                               {}, error) &&
         InterruptedWork::Clear(admin, name, error);
    if (!ok) {
        ServerConnection::Run(admin, QStringLiteral("drop database if exists ") +
                                         ServerConnection::QuoteIdentifier(building) + QStringLiteral(" with (force)"));
        InterruptedWork::ForgetGone(admin);
    }
    return ok;
}

} // namespace

bool TDM::AttachDB(const QString& nameIn, const QString& pathIn, const ServerParams& params, QString* errorOut)
{
    // A dump file is loaded like a restored backup: by a role of its own, checked before and
    // after, and handed to the set's role.
    const QString name = nameIn.trimmed();
    QString error;
    BackupTarget target;
    target.server = params;
    target.database = name;
    if (DataServer && DataServer->DiscoverBinaries()) target.binDir = DataServer->BinDir();
    const bool registry = name == RegistryDBName;
    bool ok = false;
    if (registry) {
        // The registry holds the one plain table DBSet (and its sequence and indexes): the
        // administrator uses it, so nothing of the dump's definitions is kept, not even a default.
        RestoreOptions options = AttachOptions;
        options.accountSet = false;
        options.requiredTables = {QStringLiteral("dbset")};
        options.checkSchema = [](QSqlDatabase db, QString* why) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral(
                    "select (select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                    "where n.nspname = 'public' and c.relkind not in ('r', 'S', 'i')) + "
                    "(select count(*) from pg_rewrite w join pg_class c on c.oid = w.ev_class "
                    "join pg_namespace n on n.oid = c.relnamespace where n.nspname = 'public') + "
                    "(select count(*) from pg_trigger t where not t.tgisinternal) + "
                    "(select count(*) from pg_policy) + "
                    "(select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                    "where n.nspname = 'public')")) ||
                !q.next() || q.value(0).toInt() != 0) {
                if (why) *why = QStringLiteral("注册数据库中有表以外的内容");
                return false;
            }
            return true;
        };
        QList<RegistryDumpRow> rows;
        ok = DatabaseBackup::Read(
            target, pathIn.trimmed(), [&](QSqlDatabase db, QString* why) { return readRegistryRows(db, &rows, why); },
            &error, options);
        // The program's own table, and the rows as plain values.
        if (ok) ok = makeRegistry(ADObasicDB, params, name, rows, &error);
    } else {
        // Never the server's own databases, the registry or a template.
        bool madeRole = false;
        const bool reserved = !ServerConnection::IsValidDatabaseName(name) ||
                              name.compare(ServerConnection::MaintenanceDatabase(), Qt::CaseInsensitive) == 0 ||
                              name.compare(RegistryDBName, Qt::CaseInsensitive) == 0 ||
                              name.compare(QStringLiteral("template0"), Qt::CaseInsensitive) == 0 ||
                              name.compare(QStringLiteral("template1"), Qt::CaseInsensitive) == 0;
        if (reserved) error = QStringLiteral("%1 不能作为账套").arg(name);
        if (!reserved) target.owner = PrepareSetLogin(name, &error, &madeRole);
        ok = !target.owner.user.isEmpty() && DatabaseBackup::Attach(target, pathIn.trimmed(), &error, AttachOptions);
        if (!ok && madeRole) {
            // A refused attach leaves nothing: the role made for it and its password go again.
            const QString role = target.owner.user;
            QString dropError;
            if (!exec(ADObasicDB, QStringLiteral("drop role if exists ") + ServerConnection::QuoteIdentifier(role), {},
                      &dropError))
                DebugLog(QStringLiteral("删除角色 %1 失败：%2").arg(role, dropError));
            IniFile(SettingsFile()).DeleteKey(QStringLiteral("SetRoles"), role);
            m_setLogins.remove(name);
            m_passwordsGiven.remove(role);
        }
    }
    if (!ok) DebugLog(QStringLiteral("附加数据库 %1 失败：%2").arg(name, error));
    if (!ok && errorOut) *errorOut = error;
    return ok;
}

int TDM::demoSetMade(QString* error)
{
    // Looked at as the set's own role (the set given to it first): nothing of the set runs as the
    // administrator. The base tables and rows of a set, its first version row among them, come in
    // one transaction, and each later step with its own row: a set that holds a version row is a
    // set at that version, which the login brings up to date; one without was cut short before.
    secureSets({DemoDBName});
    const QString conn = QStringLiteral("yy_demo_look");
    int made = -1;
    if (openSet(conn, DemoDBName, error)) {
        QSqlQuery q(QSqlDatabase::database(conn, false));
        if (q.exec(QStringLiteral("select to_regclass('data_ver') is not null")) && q.next())
            made = q.value(0).toBool() ? 1 : 0;
        if (made == 1)
            made = q.exec(QStringLiteral("select exists (select 1 from Data_ver)")) && q.next()
                       ? (q.value(0).toBool() ? 1 : 0)
                       : -1;
        if (made < 0 && error) *error = ServerConnection::ErrorText(q.lastError());
        q.finish();
        QSqlDatabase::database(conn, false).close();
    }
    ServerConnection::Remove(conn);
    return made;
}

bool TDM::CreateDemoAccountSet(QString* errorOut)
{
    QString error;
    auto fail = [&](const QString& e) {
        if (errorOut) *errorOut = e;
        DebugLog(QStringLiteral("创建演示账套失败：%1").arg(e));
        return false;
    };
    const ServerParams owner = PrepareSetLogin(DemoDBName, &error);
    if (owner.user.isEmpty()) return fail(error);
    const QString quoted = ServerConnection::QuoteIdentifier(DemoDBName);
    const int exists = ServerConnection::DatabaseExists(ADObasicDB, DemoDBName, &error);
    if (exists < 0) return fail(error);
    auto registerDemoSet = [&](QSqlDatabase& registry) {
        return exec(registry,
                    QStringLiteral("insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values(:v0,:v1,:v2,:v3,:v4)"),
                    {DemoAccountSetName, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), QString(),
                     DemoDBName, 1},
                    &error);
    };
    // Only reached while no set is registered. A database of that name that is not the program's
    // (not recorded, nor its role's) is left alone. One the program made keeps its data: registered
    // again when it holds its version rows; only one whose making was cut short before goes and
    // is made again (a set being made under its temporary name is the clean-up's to drop).
    if (exists == 1) {
        QSqlQuery q(ADObasicDB);
        q.prepare(QStringLiteral("select pg_get_userbyid(datdba) from pg_database where datname = :v0"));
        q.bindValue(QStringLiteral(":v0"), DemoDBName);
        const bool own = q.exec() && q.next() && q.value(0).toString() == owner.user;
        if (!own && !SetOwnership::SetRefusal(ADObasicDB, DemoDBName, RegistryDBName).isEmpty())
            return fail(QStringLiteral("数据库 %1 已经存在，不是本程序建立的账套").arg(DemoDBName));
        const int made = demoSetMade(&error);
        if (made < 0) return fail(error);
        if (made == 1) {
            if (!registerDemoSet(ADObasicDB)) return fail(error);
            DebugLog(QStringLiteral("演示账套 %1 重新记入账套注册").arg(DemoDBName));
            return true;
        }
        DebugLog(QStringLiteral("演示账套 %1 没有建成，重新建立").arg(DemoDBName));
        if (!exec(ADObasicDB, QStringLiteral("drop database ") + quoted + QStringLiteral(" with (force)"), {}, &error))
            return fail(error);
    }
    // Made under a temporary name, marked, that takes the set's name in the transaction that
    // registers it: a making cut short leaves no half-built set under the set's name, only a
    // marked database that the next start drops.
    const QString building =
        DemoDBName + QStringLiteral("_new_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    const QString quotedBuilding = ServerConnection::QuoteIdentifier(building);
    if (!exec(ADObasicDB,
              QStringLiteral("create database ") + quotedBuilding + QStringLiteral(" owner ") +
                  ServerConnection::QuoteIdentifier(owner.user) + QStringLiteral(" template template0"),
              {}, &error))
        return fail(error);
    // Built logged in as the set's role: every object of the set is its own.
    const QString conn = QStringLiteral("yy_demo");
    bool built = InterruptedWork::Mark(ADObasicDB, building, InterruptedWork::CreatingMark, DemoDBName, &error) &&
                 SetOwnership::RecordSet(ADObasicDB, building, &error) &&
                 SetOwnership::ResetSet(ADObasicDB, building, owner.user, nullptr, &error);
    if (built) {
        built = ServerConnection::Open(conn, owner, building, &error);
        if (built) {
            QSqlDatabase db = QSqlDatabase::database(conn, false);
            built = BuildSchema && BuildSchema(db, &error);
            db.close();
        }
    }
    ServerConnection::Remove(conn);
    if (built) {
        built = ADObasicDB.transaction();
        if (!built) error = ServerConnection::ErrorText(ADObasicDB.lastError());
        built = built && registerDemoSet(ADObasicDB) &&
                exec(ADObasicDB, QStringLiteral("alter database ") + quotedBuilding + QStringLiteral(" rename to ") + quoted,
                     {}, &error);
        if (built && !ADObasicDB.commit()) {
            error = ServerConnection::ErrorText(ADObasicDB.lastError());
            built = false;
        }
        if (!built) ADObasicDB.rollback();
    }
    if (!built) {
        QString dropError;
        exec(ADObasicDB, QStringLiteral("drop database if exists ") + quotedBuilding + QStringLiteral(" with (force)"),
             {}, &dropError);
        InterruptedWork::ForgetGone(ADObasicDB);
        return fail(error);
    }
    // Registered: the mark goes (left by a crash here, the next start finds the set registered
    // under its name and only takes the mark off).
    if (!InterruptedWork::Clear(ADObasicDB, DemoDBName, &error))
        DebugLog(QStringLiteral("清除演示账套的标记失败：%1").arg(error));
    DebugLog(QStringLiteral("演示账套已创建"));
    return true;
}

bool TDM::RecoverLostConnection(const QString& connectionName)
{
    DebugLog(QStringLiteral("与数据库服务的连接中断，重新连接"));
    // The remote mode's local connection is a file of its own: nothing of the server's to renew.
    if (RmoHelper && RmoHelper->Remote()) return false;
    const bool main = connectionName == MainConnectionName;
    if (!main && connectionName != BasicConnectionName) return false;
    // The program's own server is started again when it is down (it died, or was killed); then
    // both connections went with it. Else only the lost one is renewed: the other keeps its
    // session (the login mark, a transaction, temporary tables).
    const bool serverWasDown = !LocalServer && DataServer && !DataServer->IsReady();
    if (serverWasDown && !serverStartup(*this).RestartIfDown()) return false;
    QString error;
    if ((main || serverWasDown) && !ConnectDatabase(ADOConnection1, CurrentDBName, &error)) {
        DebugLog(QStringLiteral("重新连接账套失败：%1").arg(error));
        if (main) return false;
    }
    if ((!main || serverWasDown) && !RegistryDBName.isEmpty() && !ConnectDatabase(ADObasicDB, RegistryDBName, &error)) {
        DebugLog(QStringLiteral("重新连接注册数据库失败：%1").arg(error));
        if (!main) return false;
    }
    if (!main && !serverWasDown) return true;
    // The old session's transaction is gone with it; the login mark is taken again, on the new
    // session directly (the shared datasets keep what their users read, and the statements of the
    // lost transaction stay refused until its owner rolls it back).
    if (RmoHelper) RmoHelper->ConnectionReset();
    if (!m_loginMarkOf.isEmpty()) {
        QSqlQuery q(ADOConnection1);
        q.prepare(QStringLiteral("select LineData from p_LineData(:v0)"));
        q.bindValue(QStringLiteral(":v0"), QString(LoginMarkPrefix + m_loginMarkOf));
        if (!q.exec() || !q.next())
            DebugLog(QStringLiteral("重新连接后不能取得登录标记：%1").arg(ServerConnection::ErrorText(q.lastError())));
        else if (q.value(0).toInt() == 1)
            DebugLog(QStringLiteral("重新连接后，操作员%1已在别处登录").arg(m_loginMarkOf));
    }
    return true;
}

void TDM::recoverInterruptedWork(const QStringList& sets)
{
    // A restore or a new set stopped by a crash is finished or undone before any set is opened.
    // The login role made for a set that never came goes with its stored password.
    QStringList roles;
    for (const QString& line : InterruptedWork::Recover(ADObasicDB, sets, &roles))
        DebugLog(line);
    if (roles.isEmpty()) return;
    IniFile ini(SettingsFile());
    for (const QString& role : std::as_const(roles)) {
        ini.DeleteKey(QStringLiteral("SetRoles"), role);
        m_passwordsGiven.remove(role);
    }
}

void TDM::secureSets(const QStringList& sets)
{
    // Each set to its own role (sets of older versions belong to the administrator or to the one
    // role that once owned every set), and what a set's role may change of itself and its
    // database put back to what the program sets: at every start, before anything logs in to it.
    QStringList existing;
    {
        QSqlQuery q(ADObasicDB);
        if (q.exec(QStringLiteral("select datname from pg_database")))
            while (q.next())
                existing << q.value(0).toString();
    }
    for (const QString& set : sets) {
        if (!ServerConnection::IsValidDatabaseName(set) || !existing.contains(set)) continue;
        QString error;
        QStringList done;
        const ServerParams login = PrepareSetLogin(set, &error);
        const int moved =
            login.user.isEmpty() ? -1 : SetOwnership::SecureSet(ADObasicDB, Server, set, login.user, &done, &error);
        for (const QString& line : std::as_const(done))
            DebugLog(line);
        if (moved < 0)
            DebugLog(QStringLiteral("账套 %1 不能交给它自己的角色：%2").arg(set, error));
        else if (moved > 0)
            DebugLog(QStringLiteral("账套 %1 已交给它自己的角色 %2（%3 个对象）").arg(set, login.user).arg(moved));
    }
}

namespace {

// A failed attach whose reason is the file itself (not a dump, cut short, foreign, holding what a
// registry or a set may not hold, or loading beyond the time bound of its size), as the backup's
// checks word it; any other reason is the server's or the machine's.
bool IsFileRefusal(const QString& error)
{
    for (const char* refusal : {"文件不是本系统的数据备份文件", "文件不是有效的数据备份文件", "备份文件不完整",
                                "备份文件中有不允许执行的内容", "备份文件的数据不能升级", "恢复超过了时间限制"})
        if (error.startsWith(QString::fromUtf8(refusal))) return true;
    return false;
}

// Renames a refused file to "<name>.refused-<date>-<time>" beside it; the new path, or empty when
// it could not be renamed.
QString setAside(const QString& file)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 0; n < 100; ++n) {
        const QString aside = file + QStringLiteral(".refused-") + stamp + (n ? QStringLiteral("-%1").arg(n) : QString());
        if (QFileInfo::exists(aside)) continue;
        if (QFile::rename(file, aside)) {
            DebugLog(QStringLiteral("文件 %1 改名为 %2").arg(file, aside));
            return aside;
        }
        break;
    }
    DebugLog(QStringLiteral("文件 %1 不能改名").arg(file));
    return QString();
}

// The reason of a refusal in the operator's words: its first line without the file it names
// (the message names it), then the lines of ours that follow; a line of a program's or the
// server's own words is left out.
QString refusalReason(const QString& error, const QString& file)
{
    QStringList out;
    const QStringList lines = error.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i].trimmed();
        if (i == 0) {
            const qsizetype at = line.indexOf(QChar(0xFF1A));
            if (at >= 0 && QFileInfo(line.mid(at + 1).trimmed()) == QFileInfo(file)) line = line.left(at);
        }
        line = ServerConnection::ReadableError(line);
        if (i > 0 && line.endsWith(QStringLiteral("数据库操作没有完成。"))) continue;
        out << line;
    }
    return out.join(QChar(0xFF1A));
}

void tellRefusedRegistry(const QString& file, const QString& aside, const QString& error)
{
    const QString shown = QDir::toNativeSeparators(file);
    QString text = QStringLiteral("注册数据库文件 %1 不能使用，没有附加。\n原因：%2\n").arg(shown, refusalReason(error, file));
    text += aside.isEmpty()
                ? QStringLiteral("该文件不能改名，请把它移出数据文件夹。\n")
                : QStringLiteral("该文件已改名为 %1 保留。\n").arg(QFileInfo(aside).fileName());
    text += QStringLiteral("系统将按数据库服务中已有的账套重新建立账套注册（没有账套时建立演示账套），"
                           "请在账套管理中检查账套名称。");
    Notice::Info(text, QStringLiteral("系统信息"));
}

// The sets the program made on the server of `admin` (SetOwnership::MadeSets) less the databases
// that work is still making or that a restore replaced: a mark of interrupted work naming another
// name than the database's own (a new set or a restore killed before its database took the set's
// name, or another program's under way). Such a database is dropped by the clean-up of interrupted
// work, never registered.
QStringList finishedSets(QSqlDatabase admin, const QString& registryName, QString* error)
{
    QStringList sets = SetOwnership::MadeSets(admin, registryName, error);
    sets.removeIf([&](const QString& set) {
        const QString mark = InterruptedWork::MarkOf(admin, set);
        return !mark.isEmpty() && !mark.endsWith(QLatin1Char(':') + set);
    });
    return sets;
}

// The registry row of a set found on the server: the name the operator gave it was a registry's
// that is lost, so the database's name stands in.
RegistryDumpRow foundRow(const QString& set, bool current)
{
    return {set == TDM::DemoDBName ? TDM::DemoAccountSetName : set,
            QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("重建账套注册时找回"), set,
            current ? 1 : 0};
}

} // namespace

void TDM::attachListedSets(const QString& folder)
{
    DebugLog(QStringLiteral("已附加注册数据库"));
    QString error;
    if (!ConnectDatabase(ADObasicDB, RegistryDBName, &error)) fatal(QStringLiteral("连接数据库错误："), error);
    QSqlQuery q(ADObasicDB);
    if (!q.exec(QStringLiteral("select S_Name from DBSet order by id")))
        fatal(QStringLiteral("连接数据库错误："), ServerConnection::ErrorText(q.lastError()));
    QStringList names;
    while (q.next())
        names << q.value(0).toString().trimmed();
    for (const QString& n : names) {
        if (!ServerConnection::IsValidDatabaseName(n) || ServerConnection::DatabaseExists(ADObasicDB, n) != 0)
            continue;
        AttachDB(n, folder + QLatin1Char('/') + n + QStringLiteral(".mdf"), Server);
    }
    // The sets the program made on this server that the file does not list stay reachable.
    const QStringList made = finishedSets(ADObasicDB, RegistryDBName, &error);
    for (const QString& set : made) {
        if (names.contains(set)) continue;
        const RegistryDumpRow r = foundRow(set, false);
        if (ServerConnection::Run(ADObasicDB,
                                  QStringLiteral("insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values(:v0,:v1,:v2,:v3,:v4)"),
                                  {r.name, r.date, r.remark, r.database, r.current}, &error))
            DebugLog(QStringLiteral("账套 %1 记入附加的账套注册").arg(set));
        else
            DebugLog(QStringLiteral("账套 %1 不能记入附加的账套注册：%2").arg(set, error));
    }
}

int TDM::rebuildRegistry()
{
    QString error;
    auto failed = [&] { fatal(QStringLiteral("连接数据库错误："), error); };
    // The sets the program made on this server, from its own record.
    QStringList sets = finishedSets(ADObasicDB, RegistryDBName, &error);
    if (!error.isEmpty()) failed();
    // A demo set whose making was cut short (earlier versions made it under its own name) is no
    // set to list: it is made again.
    QString lookError;
    if (sets.contains(DemoDBName) && demoSetMade(&lookError) == 0) sets.removeAll(DemoDBName);
    AppHome::SubFolder(QLatin1String(AppHome::SQLData));
    QList<RegistryDumpRow> rows;
    for (const QString& set : sets)
        rows.append(foundRow(set, sets.size() == 1));
    if (!makeRegistry(ADObasicDB, Server, RegistryDBName, rows, &error)) failed();
    if (!ConnectDatabase(ADObasicDB, RegistryDBName, &error)) failed();
    for (const QString& set : sets)
        DebugLog(QStringLiteral("账套 %1 记入重新建立的账套注册").arg(set));
    if (sets.isEmpty()) CreateDemoAccountSet();
    return int(sets.size());
}

void TDM::fatal(const QString& caption, const QString& error)
{
    DebugLog(caption + error);
    Notice::Info(caption + ServerConnection::ReadableError(error), QStringLiteral("系统信息"));
    throw EndProcess{0};
}

void TDM::ensureRegistryTable()
{
    auto fatal = [this](const QString& e) { TDM::fatal(QStringLiteral("连接数据库错误："), e); };
    QSqlQuery q(ADObasicDB);
    if (!q.exec(QStringLiteral("select to_regclass('dbset') is not null, exists (select 1 from pg_attribute "
                               "where attrelid = to_regclass('dbset') and attname = 'db_zt' and not attisdropped)")) ||
        !q.next())
        fatal(ServerConnection::ErrorText(q.lastError()));
    const bool table = q.value(0).toBool();
    const bool mark = q.value(1).toBool();
    QStringList scriptErrors;
    if (!table && !RunScriptMemo(ADObasicDB, SchemaFileText(QStringLiteral("registry/DBSet.sql")), &scriptErrors))
        fatal(scriptErrors.join(QLatin1Char('\n')));
    // Registries of older versions lack the default-set mark: add it, and nothing is current.
    if (table && !mark && RunScriptMemo(ADObasicDB, SchemaFileText(QStringLiteral("registry/DBSet_DB_ZT.sql"))))
        exec(ADObasicDB, QStringLiteral("update DBSet set DB_ZT=0"));
}

void TDM::openRegistry()
{
    auto fatal = [this](const QString& e) { TDM::fatal(QStringLiteral("连接数据库错误："), e); };
    m_registryRowsRead = false;
    QString error;
    // The first contact went to the registry itself when it is there; else to the maintenance database.
    const bool onRegistry = OpenAs(ADObasicDB, Server, RegistryDBName);
    if (!onRegistry && !OpenAs(ADObasicDB, Server, ServerConnection::MaintenanceDatabase()) &&
        !ConnectDatabase(ADObasicDB, ServerConnection::MaintenanceDatabase(), &error))
        fatal(error);
    const int exists = onRegistry ? 1 : ServerConnection::DatabaseExists(ADObasicDB, RegistryDBName, &error);
    if (exists < 0) fatal(error);
    const QString registryFile = AppHome::SubFolder(QLatin1String(AppHome::SQLData), false) + QLatin1Char('/') +
                                 RegistryDBName + QStringLiteral(".mdf");
    if (exists == 1) {
        if (!onRegistry && !ConnectDatabase(ADObasicDB, RegistryDBName, &error)) fatal(error);
        ensureRegistryTable();
        // The sets once: the crash clean-up, the move to the owner and the choice use them.
        QSqlQuery q(ADObasicDB);
        if (!q.exec(QStringLiteral("select DB_Name, S_Name, DB_ZT from DBSet order by id")))
            fatal(ServerConnection::ErrorText(q.lastError()));
        m_registryRows.clear();
        QList<RegistryRow> rows;
        QStringList registered;
        while (q.next()) {
            rows.append({q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toInt() == 1});
            registered << rows.last().database;
        }
        // Sets of older versions, which did not record their sets, are recorded once.
        for (const QString& set : SetOwnership::RecordEarlierSets(ADObasicDB, registered, RegistryDBName))
            DebugLog(QStringLiteral("账套 %1 记入本程序的账套").arg(set));
        recoverInterruptedWork(registered);
        // Only rows that name a set the program made count; the others are kept out of everything.
        QStringList sets;
        for (const RegistryRow& row : std::as_const(rows)) {
            if (!admitted(row.database)) continue;
            m_registryRows.append(row);
            sets << row.database;
        }
        m_registryRowsRead = true;
        secureSets(sets);
        // A demo set whose creation failed last time is tried again (never while the registry has
        // rows, even rows that are kept out: the demo set's name may be taken by a set).
        if (rows.isEmpty()) {
            m_registryRowsRead = false;
            CreateDemoAccountSet();
        }
    } else {
        // No registry on the server: the one its file in "SQLData" holds, else one made again
        // from the sets the server has (a first start: none, and the demo set is made).
        QString attachError;
        if (!QFileInfo(registryFile).isFile()) {
            rebuildRegistry();
        } else if (AttachDB(RegistryDBName, registryFile, Server, &attachError)) {
            attachListedSets(QFileInfo(registryFile).path());
        } else if (!IsFileRefusal(attachError)) {
            // The server's or the machine's trouble, not the file's: it stays for the next start.
            fatal(QStringLiteral("注册数据库文件 %1 不能附加：%2").arg(QDir::toNativeSeparators(registryFile), attachError));
        } else {
            // Nothing of the refused file is run or kept: it is set aside under a name that says
            // so, the operator is told, and the registry is made again from what the server knows.
            tellRefusedRegistry(registryFile, setAside(registryFile), attachError);
            rebuildRegistry();
        }
    }
    // Only the administrator connects to the registry and to the server's own databases; a set's
    // role connects to its own set alone (on the program's own server to no other database at all).
    QStringList closed;
    if (!SetOwnership::CloseServerDatabases(ADObasicDB, RegistryDBName, !LocalServer, &closed, &error))
        DebugLog(QStringLiteral("不能收回连接数据库的权限：%1").arg(error));
    for (const QString& line : std::as_const(closed))
        DebugLog(line);
}

bool TDM::admitted(const QString& database)
{
    const QString refusal = SetOwnership::SetRefusal(ADObasicDB, database, RegistryDBName);
    if (refusal.isEmpty()) return true;
    DebugLog(QStringLiteral("注册数据库中的账套 %1 不能使用：%2").arg(database, refusal));
    return false;
}

void TDM::chooseAccountSet()
{
    auto fatal = [this](const QString& e) { TDM::fatal(QStringLiteral("打开系统错误："), e); };
    QString error;
    if (!OpenAs(ADObasicDB, Server, RegistryDBName) && !ConnectDatabase(ADObasicDB, RegistryDBName, &error))
        fatal(error);
    // The sets as the registry's opening read them, when nothing changed them since.
    if (m_registryRowsRead) {
        for (const RegistryRow& row : std::as_const(m_registryRows))
            if (row.current) {
                CurrentDBName = row.database;
                CurrentAccountSetName = row.name;
                return;
            }
    }
    QSqlQuery q(ADObasicDB);
    if (!m_registryRowsRead) {
        if (!q.exec(QStringLiteral("select DB_Name, S_Name from DBSet where DB_ZT=1 order by id")))
            fatal(ServerConnection::ErrorText(q.lastError()));
        while (q.next()) {
            if (!admitted(q.value(1).toString().trimmed())) continue;
            CurrentDBName = q.value(1).toString().trimmed();
            CurrentAccountSetName = q.value(0).toString();
            return;
        }
    }
    if (!q.exec(QStringLiteral("select DB_Name, S_Name, DB_Bz from DBSet order by id")))
        fatal(ServerConnection::ErrorText(q.lastError()));
    QList<StartupPrompts::AccountSetRow> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toString()});
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [this](const StartupPrompts::AccountSetRow& r) { return !admitted(r.dbName); }),
               rows.end());
    const auto chosen = Prompts ? Prompts->ChooseAccountSet(rows) : std::nullopt;
    if (!chosen) throw EndProcess{0};
    CurrentDBName = chosen->dbName;
    CurrentAccountSetName = chosen->name;
}

bool TDM::DataModuleCreate()
{
    try {
        if (SingleCopyGuard()) {
            Notice::Info(QStringLiteral("系统中出现非法的连接程序，将退出系统！"), QStringLiteral("系统信息"));
            throw EndProcess{0};
        }

        // Files a crash left in the private folder (password files, partial dumps) go first.
        if (const int removed = PrivateFolder::Empty())
            DebugLog(QStringLiteral("清除上次运行遗留的临时文件 %1 个").arg(removed));

        QString portText;
        LocalServer = GetPort(Server, portText);
        RegistryDBName = QStringLiteral("Yy_DBSetStandard");
        QString error;
        // The first contact is the administrator's connection that the registry's opening goes on
        // with: to the registry itself, and to the server's maintenance database where the registry
        // is not there (yet).
        if (!ConnectDatabase(ADObasicDB, RegistryDBName, &error) &&
            (!error.contains(RegistryDBName, Qt::CaseInsensitive) ||
             !ConnectDatabase(ADObasicDB, ServerConnection::MaintenanceDatabase(), &error))) {
            DebugLog(QStringLiteral("连接数据库服务失败：%1").arg(error));
            if (!Run_MSDE(LocalServer, Server)) selectServer(portText);
        }
        DebugLog(QStringLiteral("数据库服务：%1").arg(Server.DataSource()));

        {
            // The registry's opening and the choice look at the server's own database several
            // times (the sets' record, the crash clean-up, the rights): over one connection.
            ServerConnection::MaintenanceHold maintenance(ADObasicDB);
            openRegistry();
            chooseAccountSet();
        }

        // The everyday connection logs in as the set's own role, checked on it.
        if (!m_setLogins.contains(CurrentDBName) && PrepareSetLogin(CurrentDBName, &error).user.isEmpty())
            fatal(QStringLiteral("连接数据库失败："), error);
        if (!ConnectDatabase(ADOConnection1, CurrentDBName, &error)) fatal(QStringLiteral("连接数据库失败："), error);
        if (!checkSetLogin(ADOConnection1, &error)) {
            ADOConnection1.close();
            fatal(QStringLiteral("连接数据库错误："), error);
        }
        DebugLog(QStringLiteral("打开账套：%1（%2）").arg(CurrentAccountSetName, CurrentDBName));

        if (!RmoHelper) RmoHelper = m_rmo = new TRmoHelper(0);
        RmoHelper->Connection = ADOConnection1;
        OnConnectionLost = [this](QSqlDatabase db) { return RecoverLostConnection(db.connectionName()); };
        return true;
    } catch (const EndProcess& e) {
        ExitCode = e.code;
        return false;
    }
}
