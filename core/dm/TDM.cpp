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
#include "platform/Notice.h"
#include "platform/ProcessList.h"
#include "platform/PrivateFolder.h"

#include <QDate>
#include <QFileInfo>
#include <QSqlError>
#include <QHash>
#include <QSqlQuery>
#include <QVariant>

TDM* DM = nullptr;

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
    QSqlQuery q(db);
    bool ok;
    if (values.isEmpty()) {
        ok = q.exec(sql); // statements such as CREATE DATABASE cannot be prepared
    } else {
        ok = q.prepare(sql);
        for (int i = 0; ok && i < values.size(); ++i)
            q.bindValue(QStringLiteral(":v%1").arg(i), values.at(i));
        ok = ok && q.exec();
    }
    if (!ok) {
        if (error) *error = ServerConnection::ErrorText(q.lastError());
        return false;
    }
    return true;
}

ServerParams TDM::SetLoginParams() const
{
    return SetLogin.user.isEmpty() ? Server : SetLogin;
}

bool TDM::ConnectDatabase(QSqlDatabase& db, const QString& database, QString* error)
{
    const bool administration = database == ServerConnection::MaintenanceDatabase() ||
                                (!RegistryDBName.isEmpty() && database == RegistryDBName);
    return ServerConnection::Open(db.connectionName(), administration ? Server : SetLoginParams(), database, error);
}

// Start-up opens the administrator's connection to a database once: one already open there under
// the same login is kept.
static bool OpenAs(const QSqlDatabase& db, const ServerParams& p, const QString& database)
{
    return db.isOpen() && db.databaseName() == database && db.userName() == p.user && db.hostName() == p.host &&
           db.port() == (p.port > 0 ? p.port : -1);
}

bool TDM::prepareOwnerRole(QString* error)
{
    // The login follows the server in use (its address may have been chosen in the dialog).
    ServerParams login = Server;
    login.user = SetLogin.user.isEmpty() ? serverStartup(*this).OwnerRole() : SetLogin.user;
    login.password = SetLogin.password;
    if (!ServerConnection::EnsureSetOwnerRole(ADObasicDB, login.user, error)) return false;
    SetLogin = login;
    m_ownerChecked = false;
    return true;
}

bool TDM::checkOwnerLogin(QSqlDatabase login, QString* error)
{
    if (!ServerConnection::IsPrivileged(login)) {
        m_ownerChecked = true;
        return true;
    }
    if (error) *error = QStringLiteral("账套所有者角色 %1 有超级用户或其它不应有的权限").arg(SetLogin.user);
    return false;
}

bool TDM::openAsOwner(const QString& connectionName, const QString& database, QString* error)
{
    if (ServerConnection::Open(connectionName, SetLogin, database, error)) return true;
    if (m_ownerChecked) return false;
    // A new role, or a password the server does not know (another cluster): it is given.
    DebugLog(QStringLiteral("账套所有者 %1 不能登录，重新设置其密码").arg(SetLogin.user));
    return ServerConnection::SetRolePassword(ADObasicDB, SetLogin.user, SetLogin.password, error) &&
           ServerConnection::Open(connectionName, SetLogin, database, error);
}

bool TDM::ensureOwnerLogin(QString* error)
{
    if (m_ownerChecked || SetLogin.user.isEmpty()) return true;
    const QString conn = QStringLiteral("yy_owner_check");
    QString why;
    const bool ok = openAsOwner(conn, ServerConnection::MaintenanceDatabase(), &why) &&
                    checkOwnerLogin(QSqlDatabase::database(conn, false), &why);
    ServerConnection::Remove(conn);
    if (!ok && error) *error = why;
    return ok;
}

bool TDM::PrepareSetOwner(QString* error)
{
    return prepareOwnerRole(error) && ensureOwnerLogin(error);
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
    SetLogin = settings.owner;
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
        return ServerConnection::Open(MainConnectionName, reach(p), ServerConnection::MaintenanceDatabase(), error);
    };
    const std::optional<ServerParams> chosen = Prompts ? Prompts->SelectServer(choice) : std::nullopt;
    if (!chosen) throw EndProcess{0};
    Server = reach(*chosen);
}

bool TDM::AttachDB(const QString& nameIn, const QString& pathIn, const ServerParams& params)
{
    // A dump file is loaded like a restored backup: logged in as the set owner, checked before
    // and after.
    const QString name = nameIn.trimmed();
    QString error;
    if (!ensureOwnerLogin(&error)) {
        DebugLog(QStringLiteral("附加数据库 %1 失败：%2").arg(name, error));
        return false;
    }
    BackupTarget target;
    target.server = params;
    target.database = name;
    target.owner = SetLoginParams();
    target.ownerRole = target.owner.user;
    if (DataServer && DataServer->DiscoverBinaries()) target.binDir = DataServer->BinDir();
    RestoreOptions options;
    const bool registry = name == RegistryDBName;
    if (registry) {
        // The registry holds the one plain table DBSet (and its sequence and indexes): the
        // administrator reads it, so nothing in it may run anything.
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
    }
    bool ok = DatabaseBackup::Attach(target, pathIn.trimmed(), &error, options);
    if (ok && registry) {
        // The registry belongs to the administrator, who alone uses it.
        if (SetOwnership::MoveToOwner(params, name, params.user, &error) < 0) {
            ok = false;
            QSqlQuery(ADObasicDB).exec(QStringLiteral("drop database if exists ") +
                                       ServerConnection::QuoteIdentifier(name) + QStringLiteral(" with (force)"));
        }
    }
    if (!ok) DebugLog(QStringLiteral("附加数据库 %1 失败：%2").arg(name, error));
    return ok;
}

bool TDM::CreateDemoAccountSet(QString* errorOut)
{
    QString error;
    auto fail = [&](const QString& e) {
        if (errorOut) *errorOut = e;
        DebugLog(QStringLiteral("创建演示账套失败：%1").arg(e));
        return false;
    };
    if (!ensureOwnerLogin(&error)) return fail(error);
    const QString quoted = ServerConnection::QuoteIdentifier(DemoDBName);
    const int exists = ServerConnection::DatabaseExists(ADObasicDB, DemoDBName, &error);
    if (exists < 0) return fail(error);
    // Only reached while no set is registered: a database of that name is what an interrupted
    // earlier attempt left.
    if (exists == 1 &&
        !exec(ADObasicDB, QStringLiteral("drop database ") + quoted + QStringLiteral(" with (force)"), {}, &error))
        return fail(error);
    const ServerParams owner = SetLoginParams();
    if (!exec(ADObasicDB,
              QStringLiteral("create database ") + quoted + QStringLiteral(" owner ") +
                  ServerConnection::QuoteIdentifier(owner.user),
              {}, &error))
        return fail(error);

    // Built logged in as the set owner: every object of the set is the owner's.
    const QString conn = QStringLiteral("yy_demo");
    bool built = false;
    {
        built = ServerConnection::Open(conn, owner, DemoDBName, &error);
        if (built) {
            QSqlDatabase db = QSqlDatabase::database(conn, false);
            built = BuildSchema && BuildSchema(db, &error);
            db.close();
        }
    }
    ServerConnection::Remove(conn);
    if (built)
        built = exec(
            ADObasicDB, QStringLiteral("insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values(:v0,:v1,:v2,:v3,:v4)"),
            {DemoAccountSetName, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), QString(), DemoDBName, 1},
            &error);
    if (!built) {
        QString dropError;
        exec(ADObasicDB, QStringLiteral("drop database if exists ") + quoted + QStringLiteral(" with (force)"), {},
             &dropError);
        return fail(error);
    }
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
    for (const QString& line : InterruptedWork::Recover(ADObasicDB, sets))
        DebugLog(line);
}

void TDM::moveSetsToOwner(const QStringList& sets)
{
    // Sets of older versions belong to the administrator: moved to the set owner, once.
    const ServerParams owner = SetLoginParams();
    if (owner.user == Server.user) return;
    QSqlQuery q(ADObasicDB);
    // The owner of each database, from the catalog: a set the owner role has is moved already
    // (the move gives the database away in the same transaction as its objects).
    QHash<QString, QString> owners;
    if (q.exec(QStringLiteral("select datname, pg_get_userbyid(datdba) from pg_database")))
        while (q.next())
            owners.insert(q.value(0).toString(), q.value(1).toString());
    for (const QString& set : sets) {
        if (!ServerConnection::IsValidDatabaseName(set) || !owners.contains(set) || owners.value(set) == owner.user)
            continue;
        QString error;
        QStringList done;
        const int moved = SetOwnership::MoveToOwner(Server, set, owner.user, &error, &done);
        for (const QString& line : done)
            DebugLog(line);
        if (moved < 0)
            DebugLog(QStringLiteral("账套 %1 不能交给账套所有者：%2").arg(set, error));
        else if (moved > 0)
            DebugLog(QStringLiteral("账套 %1 已交给账套所有者 %2（%3 个对象）").arg(set, owner.user).arg(moved));
    }
}

void TDM::ensureRegistryTable()
{
    auto fatal = [](const QString& e) {
        Notice::Info(QStringLiteral("连接数据库错误：") + e, QStringLiteral("系统信息"));
        throw EndProcess{0};
    };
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
    auto fatal = [](const QString& e) {
        Notice::Info(QStringLiteral("连接数据库错误：") + e, QStringLiteral("系统信息"));
        throw EndProcess{0};
    };
    m_registryRowsRead = false;
    QString error;
    // The first contact went to the registry itself when it is there; else to the maintenance database.
    const bool onRegistry = OpenAs(ADObasicDB, Server, RegistryDBName);
    if (!onRegistry && !OpenAs(ADObasicDB, Server, ServerConnection::MaintenanceDatabase()) &&
        !ConnectDatabase(ADObasicDB, ServerConnection::MaintenanceDatabase(), &error))
        fatal(error);
    if (!prepareOwnerRole(&error)) fatal(error);
    const int exists = onRegistry ? 1 : ServerConnection::DatabaseExists(ADObasicDB, RegistryDBName, &error);
    if (exists < 0) fatal(error);
    QStringList scriptErrors;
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
        QStringList sets;
        while (q.next()) {
            m_registryRows.append({q.value(0).toString(), q.value(1).toString().trimmed(), q.value(2).toInt() == 1});
            sets << m_registryRows.last().database;
        }
        m_registryRowsRead = true;
        recoverInterruptedWork(sets);
        moveSetsToOwner(sets);
        // A demo set whose creation failed last time is tried again.
        if (m_registryRows.isEmpty()) {
            m_registryRowsRead = false;
            CreateDemoAccountSet();
        }
    } else if (QFileInfo(registryFile).isFile()) {
        if (AttachDB(RegistryDBName, registryFile, Server)) {
            DebugLog(QStringLiteral("已附加注册数据库"));
            if (!ConnectDatabase(ADObasicDB, RegistryDBName, &error)) fatal(error);
            QSqlQuery q(ADObasicDB);
            if (!q.exec(QStringLiteral("select S_Name from DBSet order by id")))
                fatal(ServerConnection::ErrorText(q.lastError()));
            QStringList names;
            while (q.next())
                names << q.value(0).toString().trimmed();
            for (const QString& n : names) {
                if (!ServerConnection::IsValidDatabaseName(n) || ServerConnection::DatabaseExists(ADObasicDB, n) != 0)
                    continue;
                AttachDB(n, QFileInfo(registryFile).path() + QLatin1Char('/') + n + QStringLiteral(".mdf"), Server);
            }
        }
    } else {
        AppHome::SubFolder(QLatin1String(AppHome::SQLData));
        if (!exec(ADObasicDB, QStringLiteral("create database ") + ServerConnection::QuoteIdentifier(RegistryDBName),
                  {}, &error))
            fatal(error);
        if (!ConnectDatabase(ADObasicDB, RegistryDBName, &error)) fatal(error);
        if (!RunScriptMemo(ADObasicDB, SchemaFileText(QStringLiteral("registry/DBSet.sql")), &scriptErrors))
            fatal(scriptErrors.join(QLatin1Char('\n')));
        CreateDemoAccountSet();
    }
}

void TDM::chooseAccountSet()
{
    auto fatal = [](const QString& e) {
        Notice::Info(QStringLiteral("打开系统错误：") + e, QStringLiteral("系统信息"));
        throw EndProcess{0};
    };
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
        if (q.next()) {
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

        openRegistry();
        chooseAccountSet();

        // The everyday connection is the owner's first login of this start (unless the first start
        // or an attach needed it already): the login is made to work and the role checked on it.
        const bool ownerChecked = m_ownerChecked;
        if (!(ownerChecked ? ConnectDatabase(ADOConnection1, CurrentDBName, &error)
                           : openAsOwner(MainConnectionName, CurrentDBName, &error))) {
            Notice::Info(QStringLiteral("连接数据库失败：") + error, QStringLiteral("系统信息"));
            throw EndProcess{0};
        }
        if (!ownerChecked && !checkOwnerLogin(ADOConnection1, &error)) {
            ADOConnection1.close();
            Notice::Info(QStringLiteral("连接数据库错误：") + error, QStringLiteral("系统信息"));
            throw EndProcess{0};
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
