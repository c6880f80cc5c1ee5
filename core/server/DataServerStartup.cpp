/*
 * Turns the settings file into login parameters and keeps the program's own database server
 * running. ReadSettings() comes first: it gives m_server its port, and its params go on to
 * WaitForServer(), while RestartIfDown() serves later, once the server has stopped answering. Each
 * read opens the settings file again, so nothing from it is cached here, and passwords go back
 * into it in protected form.
 */
#include "core/server/DataServerStartup.h"

#include "core/debuglog/DebugLog.h"
#include "core/server/PrivateServer.h"
#include "platform/ErrorClass.h"
#include "platform/IniFile.h"
#include "platform/PrivateFolder.h"
#include "platform/ProtectedSecret.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

// Only a reference to the server is kept, so it must outlive this object.
DataServerStartup::DataServerStartup(PrivateServer& server, QString settingsFile)
    : m_server(server), m_settingsFile(std::move(settingsFile))
{
}

QString DataServerStartup::AdminRole() const
{
    const QString role = IniFile(m_settingsFile).ReadString(PrivateServer::SettingsSection, QStringLiteral("S_User")).trimmed();
    // A missing, empty or blank S_User all give "sa", because the value is trimmed first.
    return role.isEmpty() ? QStringLiteral("sa") : role;
}

QString DataServerStartup::SetRolePassword(const QString& role, bool* generated)
{
    // Section [SetRoles]: one protected password per set role, generated on first use.
    static const QString section = QStringLiteral("SetRoles");
    IniFile ini(m_settingsFile);
    const QString stored = ini.ReadString(section, role);
    QString password = ProtectedSecret::Unprotect(stored);
    if (!stored.isEmpty() && !ProtectedSecret::IsProtected(stored))
        ini.WriteString(section, role, ProtectedSecret::Protect(password));
    // Set before the password is filled in below, since afterwards a new one could not be told
    // from a stored one.
    if (generated) *generated = password.isEmpty();
    if (password.isEmpty()) {
        password = ProtectedSecret::GeneratePassword();
        const QString protectedValue = ProtectedSecret::Protect(password);
        if (protectedValue.isEmpty()) DebugLog(QStringLiteral("无法保存账套角色的密码：密钥文件不可用"));
        ini.WriteString(section, role, protectedValue);
    }
    return password;
}

DataServerStartup::Settings DataServerStartup::ReadSettings()
{
    Settings s;
    IniFile ini(m_settingsFile);
    // Writing the default port back leaves an entry in the file that can be found and edited.
    if (!ini.ValueExists(PrivateServer::SettingsSection, QStringLiteral("Port")))
        ini.WriteInteger(PrivateServer::SettingsSection, QStringLiteral("Port"), PrivateServer::DefaultPort);
    const int port = ini.ReadInteger(PrivateServer::SettingsSection, QStringLiteral("Port"), PrivateServer::DefaultPort);
    m_server.SetPort(port);
    s.portText = QString::number(port);
    // The key has the opposite sense of the field: PrivateServer false gives local = true, and a
    // missing key means the program's own server.
    s.local = !ini.ReadBool(PrivateServer::SettingsSection, QStringLiteral("PrivateServer"), true);
    const QString role = AdminRole();

    const QString stored = ini.ReadString(PrivateServer::SettingsSection, QStringLiteral("S_Pass"));
    QString password = ProtectedSecret::Unprotect(stored);
    if (!stored.isEmpty() && !ProtectedSecret::IsProtected(stored)) {
        // Typed into the file in the clear: accepted, and stored protected from now on.
        ini.WriteString(PrivateServer::SettingsSection, QStringLiteral("S_Pass"), ProtectedSecret::Protect(password));
    }
    // Only a cluster that does not exist yet can take a new password. For an existing cluster, or
    // the machine's default server, an empty password stays empty, as an invented one would not
    // match the role's.
    if (password.isEmpty() && !s.local && !m_server.ClusterExists()) {
        // First start: the administrator's password of the new cluster.
        password = ProtectedSecret::GeneratePassword();
        const QString protectedValue = ProtectedSecret::Protect(password);
        if (protectedValue.isEmpty()) DebugLog(QStringLiteral("无法保存数据库密码：密钥文件不可用"));
        ini.WriteString(PrivateServer::SettingsSection, QStringLiteral("S_Pass"), protectedValue);
    }
    // The paths in the private server's messages (a full disk) lie in its data folder, shown as
    // the "SQLData" folder; a server elsewhere keeps its folders to itself.
    if (s.local)
        ErrorClass::SetServerFolder(QString(), QString());
    else
        ErrorClass::SetServerFolder(m_server.DataDir(), QFileInfo(m_server.DataDir()).path());
    // For the machine's default server only user and password are filled in; address and port keep
    // the defaults of ServerParams, and the port read above does not reach them.
    if (s.local) {
        s.params.user = role;
        s.params.password = password;
    } else {
        s.params = m_server.Params(role, password);
    }
    return s;
}

StartupPrompts::WaitResult DataServerStartup::WaitForServer(const ServerParams& params, StartupPrompts* prompts)
{
    QString exePath;
    if (!m_server.IsRunning()) {
        if (!m_server.DiscoverBinaries()) {
            // No server programs on this machine: as with a refused login, another server is chosen.
            DebugLog(m_server.LastError());
            return StartupPrompts::WaitResult::LoginRefused;
        }
        // Stays empty when the server is already running, as no program has to be started then.
        exePath = m_server.BinDir() + QStringLiteral("/pg_ctl");
    }
    PrivateServer* server = &m_server;
    // The callbacks below hold their own copies of role and password and a plain pointer to the
    // server, so they do not depend on `params` but do need the server alive.
    const QString role = params.user;
    const QString password = params.password;
    StartupPrompts::ServerWait wait;
    wait.params = params;
    wait.serverExePath = exePath;
    wait.server = server;
    // A server still busy counts as running, not as one that is down.
    wait.serverRunning = [server] { return server->IsRunning() || server->Busy(); };
    wait.startServer = [server, role, password] { server->Kick(role, password); };
    wait.serverAnswers = [server] { return server->IsReady(); };
    wait.startError = [server] { return server->LastError(); };
    return prompts ? prompts->WaitForServer(wait) : StartupPrompts::WaitResult::Cancelled;
}

bool DataServerStartup::RestartIfDown()
{
    // Readiness is tested before every try, so a server that answers returns true at once.
    // Otherwise there are at most ten starts with nine pauses of one second between them, and the
    // calling thread blocks meanwhile. The tenth start is followed by one last test without a
    // pause.
    for (int attempt = 0; !m_server.IsReady(); ++attempt) {
        if (attempt >= 10) return false;
        if (attempt > 0) QThread::msleep(1000);
        // A pid file left by a dead server could make the new start believe that one is still
        // running.
        m_server.RemoveStalePidFile();
        // A failed start is only logged; the next round tries again.
        if (!m_server.Start()) DebugLog(QStringLiteral("不能重新启动数据库服务：%1").arg(m_server.LastError()));
    }
    return true;
}
