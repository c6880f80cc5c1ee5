/*
 * Runs a PostgreSQL server that belongs to one home folder: it finds the installed binaries,
 * creates or upgrades the cluster under that folder, and starts and stops it with pg_ctl. Start()
 * does this work and waits; Kick() begins one step at a time and reports through StepFinished.
 * Both go through DiscoverBinaries() and prepareFolders() first, because later steps rely on
 * m_binDir, the socket folder and a data folder that is either whole or gone. Clients reach the
 * server over a Unix socket in a private folder. Failing methods leave their message in
 * m_lastError.
 */
#include "core/server/PrivateServer.h"

#include "core/debuglog/DebugLog.h"
#include "core/server/ServerConnection.h"
#include "platform/AppHome.h"
#include "platform/ChildProcess.h"
#include "platform/ErrorClass.h"
#include "platform/ProcessList.h"
#include "platform/IniFile.h"
#include "platform/PrivateFolder.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

IniFile settingsOf(const QString& home)
{
    return IniFile(home + QLatin1Char('/') + QLatin1String(AppHome::SysSetupIni));
}

// A single quote inside a quoted value of postgresql.conf is written twice: /srv/o'neil becomes
// '/srv/o''neil'. Without that the value would end early and the server would refuse the file.
QString quoteConfValue(QString v)
{
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// pg_ctl hands the data folder and the log file to /bin/sh inside double quotes.
bool shellSafePath(const QString& p)
{
    // The double quote, $, backquote and backslash keep their meaning for the shell even inside
    // double quotes; spaces and other letters do not matter there and pass.
    static const QRegularExpression bad(QStringLiteral("[\"$`\\\\\\n\\r]"));
    return !bad.match(p).hasMatch();
}

// Empty when runuser is nowhere to be found; prepareFolders() turns that into an error before
// command() needs the path.
QString runuserProgram()
{
    QString p = QStandardPaths::findExecutable(QStringLiteral("runuser"));
    // An ordinary PATH often lacks the sbin folders, so they are searched by name as well.
    if (p.isEmpty())
        p = QStandardPaths::findExecutable(QStringLiteral("runuser"),
                                           {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return p;
}

} // namespace

PrivateServer::PrivateServer(const QString& homeDir, QObject* parent)
    : QObject(parent), m_home(QDir::cleanPath(homeDir))
{
    // The path was cleaned before it is used: socketBase() hashes m_home, and "/opt/yy/" and
    // "/opt/yy" must lead to the same socket folder.
    const IniFile ini = settingsOf(m_home);
    m_port = ini.ReadInteger(PrivateServer::SettingsSection, QStringLiteral("Port"), DefaultPort);
    // Only root can switch users, and PostgreSQL refuses to run as root. For any other user
    // m_runAs stays empty, which throughout this class means that the server runs as the program's
    // own user.
    if (::geteuid() == 0) m_runAs = ini.ReadString(PrivateServer::SettingsSection, QStringLiteral("RunAs"), QStringLiteral("postgres"));
}

PrivateServer::~PrivateServer()
{
    // The wait may deliver the finished signal right here; its handler then sets m_proc to null
    // and the delete below does nothing, the process object going with its parent. A step still
    // running after 30 seconds is killed by the delete.
    if (m_proc) {
        m_proc->waitForFinished(30000);
        delete m_proc;
    }
    // Still set only if no handler of startAsync() ran, so the password file does not outlive the
    // object.
    if (!m_pendingSecret.isEmpty()) QFile::remove(m_pendingSecret);
}

// The parent of this folder holds everything else that belongs to the cluster: the half-made new
// one, the ones set aside, the old one during an upgrade, and the home socket folder. Other
// methods get it with QFileInfo(DataDir()).path().
QString PrivateServer::DataDir() const
{
    return m_home + QLatin1Char('/') + QLatin1String(AppHome::SQLData) + QStringLiteral("/pgdata");
}

namespace {

// An unknown user gives uid_t(-1), which is no real account, so privateFolderOf() then refuses
// whatever folder it is shown.
uid_t uidOf(const QString& user)
{
    if (user.isEmpty()) return ::geteuid();
    const struct passwd* pw = ::getpwnam(user.toLocal8Bit().constData());
    return pw ? pw->pw_uid : uid_t(-1);
}

// A folder fit for the socket: a real folder (no link) of `uid` that nobody else may use.
bool privateFolderOf(const QByteArray& path, uid_t uid)
{
    // lstat looks at the name itself, so a link to a fitting folder is refused too. The mask 077
    // covers all rights of group and others: 0700 passes, 0750 does not.
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0;
}

// Hands a folder to `user` (no one: it stays the program's).
bool chownTo(const QString& path, const QString& user)
{
    // With no user named there is nothing to hand over, and callers may treat that as success.
    if (user.isEmpty()) return true;
    const struct passwd* pw = ::getpwnam(user.toLocal8Bit().constData());
    return pw && ::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) == 0;
}

} // namespace

QString PrivateServer::socketBase() const
{
    // The hash keeps the names of several home folders apart for the same user, and its eight
    // digits keep the path short. For uid 1000 the base is 22 bytes long, and with
    // "/.s.PGSQL.65535" 37, far below the limit for socket paths.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(m_home), QCryptographicHash::Sha256).toHex().left(8));
    return QStringLiteral("/tmp/.yy-%1-%2").arg(uint(uidOf(m_runAs))).arg(hash);
}

// Ten fixed names, the base and then -1 to -9. The order matters: SocketDir() takes the first
// usable one, so clients and server agree on it without storing it anywhere.
QStringList PrivateServer::SocketDirCandidates() const
{
    const QString base = socketBase();
    QStringList out{base};
    for (int n = 1; n < 10; ++n)
        out << base + QLatin1Char('-') + QString::number(n);
    return out;
}

QString PrivateServer::HomeSocketDir() const
{
    return QFileInfo(DataDir()).path() + QStringLiteral("/socket");
}

// Counted in encoded bytes, not characters: a Chinese character takes three in UTF-8. The strict
// comparison leaves room for the closing zero. On Linux sun_path has 108 bytes, so the folder's
// own path may have at most 107 - 15 = 92.
bool PrivateServer::SocketPathFits(const QString& dir)
{
    // The server's socket file in it, with the longest port, within the system's limit.
    return QFile::encodeName(dir + QStringLiteral("/.s.PGSQL.65535")).size() < qsizetype(sizeof(sockaddr_un::sun_path));
}

// The choice is made once and kept in m_socketDir until prepareSocketDir() clears it, so Params(),
// the server's configuration and the start all name the same folder. Although const, it fills
// cached members and, as a last resort, creates a folder. A fixed name is merely chosen here;
// prepareSocketDir() makes the folder.
QString PrivateServer::SocketDir() const
{
    if (!m_socketDir.isEmpty()) return m_socketDir;
    m_socketError.clear();
    const uid_t uid = uidOf(m_runAs);
    auto usable = [&](const QString& dir) {
        if (m_passedOver.contains(dir)) return false;
        const QByteArray path = QFile::encodeName(dir);
        struct stat st {};
        // Usable means that nothing has the name yet or that it is already our private folder. A
        // folder of another user, a link, or one open to others fails both tests.
        return ::lstat(path.constData(), &st) != 0 || privateFolderOf(path, uid);
    };
    // A name somebody else took first is passed over, the same way at every start.
    const QStringList candidates = SocketDirCandidates();
    for (const QString& c : candidates)
        if (usable(c)) return m_socketDir = c;
    // Every predictable name is taken: a folder of the program's own home, where nobody else
    // can make anything, when the socket's path fits there.
    const QString own = HomeSocketDir();
    if (SocketPathFits(own) && usable(own)) return m_socketDir = own;
    // Else a folder of a name nobody can guess, made here; the next start finds it again (only
    // this user can own a private folder).
    const QString base = socketBase();
    const QDir tmp(QFileInfo(base).path());
    // The pattern also finds the fixed names -1 to -9, which were already turned down above; the
    // test against the candidates leaves them out here.
    for (const QString& name : tmp.entryList({QFileInfo(base).fileName() + QStringLiteral("-*")},
                                             QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString dir = tmp.filePath(name);
        if (!candidates.contains(dir) && !m_passedOver.contains(dir) &&
            privateFolderOf(QFile::encodeName(dir), uid))
            return m_socketDir = dir;
    }
    // mkdtemp creates the folder with mode 0700 and writes the real name over the X's in this
    // buffer, so afterwards the pattern holds the path that was made.
    QByteArray pattern = QFile::encodeName(base + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(pattern.data())) {
        const QString made = QFile::decodeName(pattern);
        // When root made the folder for another user it must change hands first, since the check
        // is against the uid of the server's user. If either fails, the folder is taken away
        // again.
        if (chownTo(made, m_runAs) && privateFolderOf(pattern, uid)) return m_socketDir = made;
        ::rmdir(pattern.constData());
    }
    m_socketError = QStringLiteral("数据库服务的套接字文件夹都被其他用户占用或不能使用：%1（及其后的 -1 至 -9），"
                                   "程序文件夹中的 %2 也不能使用（路径太长或不是本程序的私有文件夹）。"
                                   "请删除这些文件夹，或把程序文件夹移到路径较短的位置。")
                        .arg(candidates.first(), own);
    // A path is returned even now, because callers such as Params() expect one. The failure itself
    // is in m_socketError, which prepareSocketDir() looks at before it touches the folder.
    return m_socketDir = candidates.first();
}

// The account the server process runs under: RunAs if set, else the program's effective user.
// Params() passes it on as the owner to expect at the other end of the socket.
QString PrivateServer::ServerUser() const
{
    if (!m_runAs.isEmpty()) return m_runAs;
    const struct passwd* pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

// Makes the chosen socket folder and confirms that it is ours. If another user gets the base name
// first, it goes into m_passedOver, the cached choice is cleared, and the next round picks the
// name with -1, and so on for three rounds.
bool PrivateServer::prepareSocketDir()
{
    const uid_t uid = uidOf(m_runAs);
    // A name taken between the choice and the making is passed over like one taken before.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString dir = SocketDir();
        if (!m_socketError.isEmpty()) {
            m_lastError = m_socketError;
            return false;
        }
        const QByteArray path = QFile::encodeName(dir);
        // mkdir either creates the folder or fails because the name exists, with no gap between
        // test and creation. A failure is no error yet: the folder may be ours from an earlier
        // start, which the check below decides.
        if (::mkdir(path.constData(), 0700) == 0) {
            if (!m_runAs.isEmpty() && !chownToRunAs(dir)) {
                ::rmdir(path.constData());
                m_lastError = QStringLiteral("无法把文件夹交给用户 %1：%2").arg(m_runAs, dir);
                return false;
            }
        }
        if (privateFolderOf(path, uid)) return true;
        DebugLog(QStringLiteral("数据库服务的套接字文件夹 %1 已被其他用户占用").arg(dir));
        m_passedOver << dir;
        m_socketDir.clear();
    }
    m_lastError = QStringLiteral("数据库服务的套接字文件夹 %1 不是本程序的私有文件夹（属于其他用户或权限不是 0700），请删除该文件夹")
                      .arg(m_passedOver.value(m_passedOver.size() - 1));
    return false;
}

// Tells on which socket the running server really listens, which may differ from SocketDir().
// Empty when the file cannot be read or has fewer than five lines; that differs from any chosen
// folder, so Start() and Kick() then restart the server.
QString PrivateServer::runningSocketDir() const
{
    // postmaster.pid: pid, data folder, start time, port, socket folder, ...
    QFile f(DataDir() + QStringLiteral("/postmaster.pid"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QList<QByteArray> lines = f.readAll().split('\n');
    return lines.size() > 4 ? QFile::decodeName(lines.at(4).trimmed()) : QString();
}

// Taken just before a start and kept in m_logStart, so that startFailureCause() can skip what
// earlier starts wrote. Zero when there is no log yet.
qint64 PrivateServer::logSize() const
{
    const QFileInfo log(DataDir() + QStringLiteral("/postmaster.log"));
    return log.exists() ? log.size() : 0;
}

QString PrivateServer::startFailureCause() const
{
    // Only what this start wrote: the lines of earlier starts are history, not the reason.
    QStringList lines;
    QFile log(DataDir() + QStringLiteral("/postmaster.log"));
    if (log.open(QIODevice::ReadOnly)) {
        // An offset beyond the end means the log was replaced or shortened since, so it is read
        // from its beginning.
        qint64 from = m_logStart >= 0 && m_logStart <= log.size() ? m_logStart : 0;
        // At most the last 20000 bytes are looked at: with a start offset of 5000 and a log of
        // 100000 bytes, reading begins at 80000. The first line may then be cut.
        if (log.size() - from > 20000) from = log.size() - 20000;
        log.seek(from);
        for (const QByteArray& line : log.readAll().split('\n')) {
            const QString l = QString::fromLocal8Bit(line).trimmed();
            if (!l.isEmpty()) lines << l;
        }
    }
    // The server's own words for the developer.
    DebugLog(lines.isEmpty() ? QStringLiteral("数据库服务没有写下启动日志（%1）").arg(log.fileName())
                             : QStringLiteral("数据库服务的启动日志：\n%1").arg(lines.join(QLatin1Char('\n'))));
    return StartFailureSummary(lines, QFileInfo(DataDir()).path(), m_port, ServerUser());
}

// Turns the server's log lines into one message for the operator. The first test that fits wins,
// so the order carries meaning: "could not open file" counts as damage, but a log that also tells
// of missing rights or a full disk must be reported as that, or the operator would be told that a
// sound cluster is broken.
QString PrivateServer::StartFailureSummary(const QStringList& lines, const QString& sqlData, int port,
                                           const QString& user)
{
    const QString text = lines.join(QLatin1Char('\n'));
    // True if any one of the phrases occurs, whatever its case. The port test calls it twice,
    // because a socket's file name alone, such as ".s.PGSQL.5432", also appears in the log of a
    // start that had no conflict.
    auto says = [&](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (text.contains(QLatin1String(w), Qt::CaseInsensitive)) return true;
        return false;
    };
    const QString folder = QDir::toNativeSeparators(sqlData);
    const ErrorClass::Kind kind = ErrorClass::Classify(text);
    if (kind == ErrorClass::Kind::DiskFull || kind == ErrorClass::Kind::OutOfMemory)
        return ErrorClass::Message(kind, folder);
    // The port or the socket: another server (or another copy of this one) has it.
    if (says({"could not bind", "Address already in use", "could not create any TCP/IP sockets",
              "could not create any Unix-domain sockets", ".s.PGSQL."}) &&
        says({"already in use", "already exists", "could not bind", "could not create any"}))
        return QStringLiteral("数据库服务的端口 %1 或其套接字已被其他程序占用。请关闭占用它的程序，"
                              "或在 SysSetup.ini 的 [Server] 中把 Port 改为其他端口后重试。")
            .arg(port);
    // Rights: the data folder must belong to the server's user and be closed to others.
    if (kind == ErrorClass::Kind::PermissionDenied || kind == ErrorClass::Kind::ReadOnly ||
        says({"has invalid permissions", "has wrong ownership", "is not owned by", "has group or world access"}))
        return QStringLiteral("数据库服务没有权限使用数据文件夹：%1。请检查该文件夹的权限（应属于用户 %2，"
                              "只有该用户可以读写）后重试。")
            .arg(folder, user);
    // Classify() may not know the server's own wording for shared memory, so these phrases are
    // matched here and reported as too little memory.
    if (says({"could not map anonymous shared memory", "could not create shared memory"}))
        return ErrorClass::Message(ErrorClass::Kind::OutOfMemory, QString());
    // The data folder: missing or damaged files, a control file or checkpoint that cannot be read.
    if (says({"pg_control", "checkpoint record", "invalid data in file", "incorrect checksum",
              "database files are incompatible", "is not a valid data directory", "could not find the database system",
              "invalid primary checkpoint", "could not read file", "could not open file", "invalid magic number",
              "PANIC"}))
        return QStringLiteral("数据库文件夹已经损坏：%1。请不要删除该文件夹，并与技术支持联系，准备好最近的备份文件。")
            .arg(folder);
    // Nothing written (a full disk takes even the log's lines): the disk is asked.
    if (!sqlData.isEmpty() && ErrorClass::ProbeWrite(sqlData) == ENOSPC)
        return ErrorClass::Message(ErrorClass::Kind::DiskFull, folder);
    // The message can point to the debug log because startFailureCause() has written the lines
    // there before calling this.
    return QStringLiteral("原因不明，详细信息已写入调试日志。");
}

QString PrivateServer::RunAsUser() const
{
    return m_runAs;
}

// The host is a folder, not a machine: PostgreSQL clients read a host that begins with a slash as
// the place of the socket, and the port then only selects the file in it, as in .s.PGSQL.5432.
ServerParams PrivateServer::Params(const QString& role, const QString& password) const
{
    ServerParams p;
    p.host = SocketDir();
    p.port = m_port;
    p.requirePeer = ServerUser();
    p.user = role;
    p.password = password;
    return p;
}

// The major version of the binaries in a folder, or 0 if they cannot be used: pg_ctl or initdb is
// missing, does not run, or gives no number within ten seconds. "pg_ctl (PostgreSQL) 16.2" gives
// 16.
int PrivateServer::versionOfBinDir(const QString& dir)
{
    if (!QFileInfo(dir + QStringLiteral("/pg_ctl")).isExecutable() ||
        !QFileInfo(dir + QStringLiteral("/initdb")).isExecutable())
        return 0;
    QProcess p;
    p.start(dir + QStringLiteral("/pg_ctl"), {QStringLiteral("--version")});
    if (!p.waitForFinished(10000) || p.exitCode() != 0) return 0;
    static const QRegularExpression re(QStringLiteral("(\\d+)(?:\\.\\d+)?"));
    const auto m = re.match(QString::fromLocal8Bit(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Folders worth a look, not yet tested: the versioned ones under /usr/lib/postgresql, and the one
// pg_config names, put in front if it is not among them. versionOfBinDir() decides whether a
// folder is of use.
QStringList PrivateServer::CandidateBinDirs()
{
    QStringList out;
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, since as text "9.6" would come before "16". A name that is not a number
    // counts as 0 and goes last.
    std::sort(versions.begin(), versions.end(),
              [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
    for (const QString& v : versions)
        out << lib.filePath(v + QStringLiteral("/bin"));
    QProcess p;
    p.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    if (p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
        const QString dir = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        if (!dir.isEmpty() && !out.contains(dir)) out.prepend(dir);
    }
    return out;
}

// Sets m_binDir and m_binVersion, which most other methods need; once found they are kept for the
// life of the object. A configured folder that works wins even over a newer installation: with 15
// configured and 16 installed, 15 stays. Otherwise the highest version is taken.
bool PrivateServer::DiscoverBinaries(QString* error)
{
    if (!m_binDir.isEmpty() && m_binVersion > 0) return true;
    IniFile ini = settingsOf(m_home);
    const QString configured = ini.ReadString(PrivateServer::SettingsSection, QStringLiteral("PgBinDir"));
    QStringList candidates;
    if (!configured.isEmpty()) candidates << configured;
    for (const QString& c : CandidateBinDirs())
        if (!candidates.contains(c)) candidates << c;
    // pg_config may name an older installation than the newest one: take the newest.
    QString best;
    int bestVersion = 0;
    for (const QString& c : candidates) {
        const int v = versionOfBinDir(c);
        if (v == 0) continue;
        if (c == configured) {
            best = c;
            bestVersion = v;
            break;
        }
        // Strictly greater, so among folders of the same version the first in the list is kept.
        if (v > bestVersion) {
            best = c;
            bestVersion = v;
        }
    }
    if (best.isEmpty()) {
        m_lastError = QStringLiteral("没有找到数据库服务程序（initdb、pg_ctl）");
        if (error) *error = m_lastError;
        return false;
    }
    m_binDir = best;
    m_binVersion = bestVersion;
    // The choice is stored, so the next start uses the same binaries even if others were installed
    // meanwhile. A configured folder that no longer works is replaced in the same way.
    if (configured != best) ini.WriteString(PrivateServer::SettingsSection, QStringLiteral("PgBinDir"), best);
    return true;
}

// Needs the exact major version, because pg_upgrade wants the old cluster's own binaries beside
// the new ones. Empty if they are not installed.
QString PrivateServer::findBinDirForVersion(int major) const
{
    for (const QString& c : CandidateBinDirs())
        if (versionOfBinDir(c) == major) return c;
    return {};
}

bool PrivateServer::ClusterExists() const
{
    // initdb writes the control file last of all: without it the cluster is not whole.
    return QFileInfo::exists(DataDir() + QStringLiteral("/PG_VERSION")) &&
           QFileInfo::exists(DataDir() + QStringLiteral("/global/pg_control"));
}

// In the same parent folder as the cluster, so takeNewCluster() can bring it in with one rename
// inside a file system.
QString PrivateServer::NewClusterDir() const
{
    return DataDir() + QStringLiteral(".new");
}

// Leaves DataDir() either whole or absent, provided that the rename succeeds; initdb's result can
// take the name only when it is free. It must not run while the server does, since it may move the
// folder away, and prepareFolders() checks that first.
void PrivateServer::setAsideIncompleteCluster()
{
    // What a crash during initdb left: the half-made new cluster goes.
    if (QFileInfo::exists(NewClusterDir())) {
        DebugLog(QStringLiteral("删除未建成的数据库集群：%1").arg(NewClusterDir()));
        QDir(NewClusterDir()).removeRecursively();
    }
    const QFileInfo dir(DataDir());
    if (!dir.exists() || ClusterExists()) return;
    // Hidden and system entries are counted too, so a folder with nothing but a dot file is not
    // taken for empty.
    if (dir.isDir() && QDir(DataDir()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QDir().rmdir(DataDir());
        return;
    }
    // Not a whole cluster, but maybe somebody's data: kept aside, never deleted.
    const QString aside =
        DataDir() + QStringLiteral(".broken-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    if (QDir().rename(DataDir(), aside))
        DebugLog(QStringLiteral("数据库集群不完整，已改名为 %1，重新创建").arg(aside));
    else
        DebugLog(QStringLiteral("数据库集群不完整，无法改名：%1").arg(DataDir()));
}

// PG_VERSION holds just the major version, "16" for example. A missing file or other text gives 0,
// which needsUpgrade() takes as nothing to upgrade.
int PrivateServer::ClusterVersion() const
{
    QFile f(DataDir() + QStringLiteral("/PG_VERSION"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return QString::fromLatin1(f.readAll()).trimmed().toInt();
}

// The pid file alone proves little: after a crash it stays behind and its number may have gone to
// another process. So the process must exist, carry the server's name and work in this data
// folder. 0 means that no server of this cluster was found.
qint64 PrivateServer::RunningPid() const
{
    QFile f(DataDir() + QStringLiteral("/postmaster.pid"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const qint64 pid = QString::fromLatin1(f.readLine()).trimmed().toLongLong();
    if (!ProcessList::IsRunning(pid)) return 0;
    const QString name = ProcessList::CommandName(pid);
    if (name != QLatin1String("postgres") && name != QLatin1String("postmaster"))
        return 0; // the id now belongs to another program
    // The postmaster works in its data folder: another cluster's server is not ours.
    const QString cwd = ProcessList::WorkingDir(pid);
    // Canonical paths are compared, so a home folder reached through a link still matches. A
    // working folder that cannot be read is no evidence against the process, and its pid is
    // accepted.
    if (!cwd.isEmpty() && QFileInfo(cwd).canonicalFilePath() != QFileInfo(DataDir()).canonicalFilePath()) return 0;
    return pid;
}

// The file is what keeps a second server out of the same cluster, so it goes only when no server
// of ours runs. False also means that there was nothing to remove.
bool PrivateServer::RemoveStalePidFile()
{
    const QString pidFile = DataDir() + QStringLiteral("/postmaster.pid");
    if (!QFileInfo::exists(pidFile) || IsRunning()) return false;
    DebugLog(QStringLiteral("删除残留的 postmaster.pid"));
    return QFile::remove(pidFile);
}

// Asks pg_isready, whose exit code is 0 only when the server accepts connections; one still
// starting up or recovering counts as not ready. No role or password is needed for that, so
// Params() gets empty ones. The call waits for the answer.
bool PrivateServer::IsReady()
{
    if (!DiscoverBinaries()) return false;
    QProcess p;
    const ServerParams sp = Params(QString(), QString());
    p.start(m_binDir + QStringLiteral("/pg_isready"),
            {QStringLiteral("-q"), QStringLiteral("-h"), sp.host, QStringLiteral("-p"), QString::number(sp.port),
             QStringLiteral("-t"), QStringLiteral("3")});
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool PrivateServer::chownToRunAs(const QString& path) const
{
    return chownTo(path, m_runAs);
}

// Everything that must hold before a cluster is created or started. The user and runuser are
// checked before any folder is handed over, and the SQL folder is made before the socket folder,
// which may lie inside it.
bool PrivateServer::prepareFolders()
{
    if (!shellSafePath(DataDir())) {
        m_lastError = QStringLiteral("程序文件夹的路径含有数据库服务不能使用的字符（\" $ ` \\）：%1").arg(m_home);
        return false;
    }
    if (!m_runAs.isEmpty()) {
        if (!::getpwnam(m_runAs.toLocal8Bit().constData())) {
            m_lastError = QStringLiteral("数据库服务的运行用户不存在：%1").arg(m_runAs);
            return false;
        }
        if (runuserProgram().isEmpty()) {
            m_lastError = QStringLiteral("没有找到 runuser，无法以用户 %1 运行数据库服务").arg(m_runAs);
            return false;
        }
        // The server's user has to pass through the home folder to reach its cluster.
        struct stat st {};
        const QByteArray home = QFile::encodeName(m_home);
        // Group and others get the right to pass through but not to list: 0700 becomes 0711, while
        // 0755 has both bits already and stays as it is.
        if (::stat(home.constData(), &st) == 0 && (st.st_mode & 0011) != 0011)
            ::chmod(home.constData(), (st.st_mode & 07777) | 0011);
    }
    const QString sqlData = QFileInfo(DataDir()).path();
    if (!QDir().mkpath(sqlData)) {
        m_lastError = QStringLiteral("无法创建文件夹：%1").arg(sqlData);
        return false;
    }
    if (!m_runAs.isEmpty() && !chownToRunAs(sqlData)) {
        m_lastError = QStringLiteral("无法把文件夹交给用户 %1：%2").arg(m_runAs, sqlData);
        return false;
    }
    if (!prepareSocketDir()) return false;
    if (!IsRunning()) setAsideIncompleteCluster();
    return true;
}

bool PrivateServer::makeNewClusterDir()
{
    // initdb works in a folder of its own that takes the cluster's name only when complete.
    QDir(NewClusterDir()).removeRecursively();
    // Any remains were removed first, as mkdir fails on a name that exists. initdb accepts a
    // folder made beforehand as long as it is empty, and with 0700 nobody else can look in while
    // it is being filled.
    if (::mkdir(QFile::encodeName(NewClusterDir()).constData(), 0700) != 0) {
        m_lastError = QStringLiteral("无法创建文件夹：%1").arg(NewClusterDir());
        return false;
    }
    // Made by root, the folder must belong to the user under whom initdb will run, or initdb could
    // not write to it.
    if (!chownToRunAs(NewClusterDir())) {
        m_lastError = QStringLiteral("无法把文件夹交给用户 %1：%2").arg(m_runAs, NewClusterDir());
        QDir(NewClusterDir()).removeRecursively();
        return false;
    }
    return true;
}

// The moment at which the new cluster becomes the real one. A rename happens as a whole, so after
// a crash DataDir() is either absent or complete. The name must be free by now.
bool PrivateServer::takeNewCluster()
{
    if (!QDir().rename(NewClusterDir(), DataDir())) {
        m_lastError = QStringLiteral("无法改名数据库集群文件夹：%1").arg(NewClusterDir());
        QDir(NewClusterDir()).removeRecursively();
        return false;
    }
    return true;
}

// Builds the call without a shell, so arguments need no quoting. A bare tool name is taken from
// m_binDir, one with a slash is used as it stands. With a user set the result is runuser -u
// postgres -- <bin>/pg_ctl start ..., where "--" keeps options such as -D from being read by
// runuser itself.
void PrivateServer::command(const QString& tool, const QStringList& args, QString* program, QStringList* argv) const
{
    const QString path = (tool.contains(QLatin1Char('/')) ? tool : m_binDir + QLatin1Char('/') + tool);
    if (m_runAs.isEmpty()) {
        *program = path;
        *argv = args;
    } else {
        *program = runuserProgram();
        *argv = QStringList{QStringLiteral("-u"), m_runAs, QStringLiteral("--"), path} + args;
    }
}

// Runs a tool to its end and returns true only for a normal exit with code 0; otherwise
// m_lastError is set. It blocks the caller for up to timeoutMs.
bool PrivateServer::run(const QString& tool, const QStringList& args, int timeoutMs, const QString& binDir,
                        const QStringList& extraEnv)
{
    QString program;
    QStringList argv;
    const QString saved = m_binDir;
    // command() reads m_binDir, so another folder is put there for this one call and taken back at
    // once. UpgradeCluster() uses this to stop the old server with its own pg_ctl.
    if (!binDir.isEmpty()) m_binDir = binDir;
    command(tool, args, &program, &argv);
    m_binDir = saved;
    QProcess p;
    ChildProcess::EndWithProgram(p);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The server's user may pass through the home folder but perhaps not read it, so its tools
    // start in the root folder.
    p.setWorkingDirectory(m_runAs.isEmpty() ? m_home : QStringLiteral("/"));
    if (!extraEnv.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Split at the first equals sign only: "K=a=b" sets K to "a=b".
        for (const QString& kv : extraEnv)
            env.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
        p.setProcessEnvironment(env);
    }
    p.start(program, argv);
    if (!p.waitForStarted(10000)) {
        m_lastError = QStringLiteral("无法运行 %1：%2").arg(tool, p.errorString());
        return false;
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        m_lastError = QStringLiteral("%1 没有在规定时间内结束").arg(tool);
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString output = QString::fromLocal8Bit(p.readAll()).trimmed();
        DebugLog(QStringLiteral("%1 失败：%2").arg(tool, output));
        m_lastError = failureOf(tool, output);
        return false;
    }
    return true;
}

QString PrivateServer::failureOf(const QString& tool, const QString& output) const
{
    // A full disk, no rights, too little memory: in the program's words, the folder named.
    const QString why = ErrorClass::Explain(output, QFileInfo(DataDir()).path());
    // Any other output is the program's own words (in the debug log), never the operator's.
    if (why.isEmpty()) return QStringLiteral("%1 失败：%2").arg(tool, ServerConnection::ReadableError(output));
    if (tool == QLatin1String("initdb")) return QStringLiteral("不能创建数据库：%1").arg(why);
    return QStringLiteral("%1 失败：%2").arg(tool, why);
}

// Passwords go to the tools in a file, as arguments would show up in the process list. The caller
// owns the file and must delete it once the tool is done. Empty means failure, with the reason in
// m_lastError.
QString PrivateServer::writeTempSecretFile(const QString& content)
{
    // In the program's private folder, which start-up empties: a crash leaves no password behind.
    const QString name = PrivateFolder::WriteSecretFile(QStringLiteral(".pw-"), content.toUtf8() + '\n', m_runAs);
    if (name.isEmpty()) {
        const QString folder = PrivateFolder::Path(m_runAs);
        // The failed write gave no reason, so a trial write in the same folder supplies an error
        // number to explain.
        const QString why = ErrorClass::ForErrno(ErrorClass::ProbeWrite(folder), folder);
        m_lastError = why.isEmpty() ? QStringLiteral("无法写临时文件：%1").arg(folder) : why;
    }
    return name;
}

// The role becomes the cluster's superuser, and scram-sha-256 makes every connection give a
// password, those over the socket included. The target is the .new folder, so initdb does not
// touch DataDir().
QStringList PrivateServer::initdbArgs(const QString& role, const QString& pwFile) const
{
    return {QStringLiteral("-D"),
            NewClusterDir(),
            QStringLiteral("-U"),
            role,
            QStringLiteral("--pwfile=") + pwFile,
            QStringLiteral("-A"),
            QStringLiteral("scram-sha-256"),
            QStringLiteral("-E"),
            QStringLiteral("UTF8"),
            // Sorting and comparisons byte-wise as before; character classes by Unicode, so the
            // trigram indexes of the goods search see Chinese characters as letters, not separators.
            QStringLiteral("--locale=C"),
            QStringLiteral("--lc-ctype=C.UTF-8"),
            QStringLiteral("--no-instructions")};
}

QStringList PrivateServer::pgCtlStartArgs() const
{
    // pg_ctl waits until the server is ready, for 120 seconds at most. That is less than the 180
    // seconds Start() allows, so on a slow start pg_ctl gives up first and reports it itself.
    return {QStringLiteral("start"), QStringLiteral("-w"),
            QStringLiteral("-t"),    QStringLiteral("120"),
            QStringLiteral("-D"),    DataDir(),
            QStringLiteral("-l"),    DataDir() + QStringLiteral("/postmaster.log")};
}

// Writes the settings this class depends on to a file of its own. In postgresql.conf the last
// value of a setting counts, so the include at its end overrides what stands above. Must run after
// the cluster exists and before the server starts, since port and socket folder are read at start.
bool PrivateServer::writeServerConf()
{
    // Read by the server through "include_if_exists" at the end of postgresql.conf.
    const QString conf = DataDir() + QStringLiteral("/postgresql.conf");
    QFile main(conf);
    if (!main.open(QIODevice::ReadOnly)) {
        m_lastError = QStringLiteral("无法读取 %1").arg(conf);
        return false;
    }
    const bool included = main.readAll().contains("include_if_exists 'yy_server.conf'");
    main.close();
    if (!included) {
        if (!main.open(QIODevice::Append)) {
            m_lastError = QStringLiteral("无法写入 %1").arg(conf);
            return false;
        }
        // Added once, as the test above looks for this very line. The leading newline keeps it
        // apart from a last line that has no end of its own.
        main.write("\n# Settings of the program that owns this cluster.\ninclude_if_exists 'yy_server.conf'\n");
        main.close();
    }
    QString text;
    text += QStringLiteral("port = %1\n").arg(m_port);
    // An empty list means no TCP at all: the server is reached through its socket alone, and the
    // port merely names the socket's file.
    text += QStringLiteral("listen_addresses = ''\n");
    text += QStringLiteral("unix_socket_directories = %1\n").arg(quoteConfValue(SocketDir()));
    text += QStringLiteral("unix_socket_permissions = 0700\n");
    // No statement is compiled to machine code: the lists and reports of a shop run for a second or
    // less, and compiling a large one costs a good part of that; the server's estimate of when it
    // pays is made for long analytical queries.
    text += QStringLiteral("jit = off\n");
    const QByteArray content = text.toUtf8();
    const QString name = DataDir() + QStringLiteral("/yy_server.conf");
    // Unchanged: nothing to write (a full disk does not matter then).
    QFile current(name);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == content) return true;
    current.close();
    // Written beside it and renamed over it only when whole: a file cut short by a full disk
    // would let the server start on the default port and socket, open to anybody.
    QFile f(name + QStringLiteral(".new"));
    // Flushed and synced before the rename, so the new name cannot point to content that never
    // reached the disk. A short write counts as a failure too.
    const bool written = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size() &&
                         f.flush() && ::fsync(f.handle()) == 0;
    // Read before close(), which clears the error text.
    const QString deviceError = f.errorString();
    f.close();
    // Root may have written the file while the server runs as another user, who has to read it. It
    // holds no password.
    if (written)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                         QFileDevice::ReadOther);
    // The system's rename replaces an existing file in one step, which QFile::rename refuses to
    // do.
    if (!written || ::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(name).constData()) != 0) {
        QFile::remove(f.fileName());
        const QString sqlData = QFileInfo(DataDir()).path();
        QString why = ErrorClass::Explain(deviceError, sqlData);
        if (why.isEmpty()) why = ErrorClass::ForErrno(ErrorClass::ProbeWrite(DataDir()), sqlData);
        m_lastError = why.isEmpty() ? QStringLiteral("无法写入 %1").arg(name)
                                    : QStringLiteral("数据库服务不能启动：%1").arg(why);
        return false;
    }
    return true;
}

// For a home folder without a cluster: initdb fills the .new folder, the rename gives it its name,
// and only then can writeServerConf() add its file, since that works in DataDir(). The server is
// not started here.
bool PrivateServer::InitCluster(const QString& role, const QString& password)
{
    if (!DiscoverBinaries() || !prepareFolders() || !makeNewClusterDir()) return false;
    const QString pw = writeTempSecretFile(password);
    if (pw.isEmpty()) return false;
    DebugLog(QStringLiteral("创建数据库集群：%1").arg(DataDir()));
    const bool ok = run(QStringLiteral("initdb"), initdbArgs(role, pw), 300000);
    // Deleted before the result is looked at, so the password file goes on success and on failure
    // alike.
    QFile::remove(pw);
    if (!ok) {
        QDir(NewClusterDir()).removeRecursively();
        return false;
    }
    return takeNewCluster() && writeServerConf();
}

// Needs m_binVersion, so DiscoverBinaries() must have run. Cluster 15 with binaries 16 gives true;
// equal versions, older binaries or no cluster give false.
bool PrivateServer::needsUpgrade() const
{
    const int cv = ClusterVersion();
    return cv > 0 && m_binVersion > cv;
}

// Moves the old cluster aside (pgdata becomes pgdata.v15), creates a new one in its place and lets
// pg_upgrade carry the data over. Up to the end of pg_upgrade a failure puts the old folder back,
// so the data stays where the next start looks for it. Returns true at once when no upgrade is
// due, and otherwise blocks, possibly for a long time.
bool PrivateServer::UpgradeCluster(const QString& role, const QString& password)
{
    if (!DiscoverBinaries()) return false;
    const int oldVersion = ClusterVersion();
    if (!needsUpgrade()) return true;
    const QString oldBin = findBinDirForVersion(oldVersion);
    if (oldBin.isEmpty()) {
        m_lastError = QStringLiteral("数据库集群的版本是 %1，没有找到该版本的数据库服务程序，无法升级").arg(oldVersion);
        return false;
    }
    DebugLog(QStringLiteral("升级数据库集群：%1 -> %2").arg(oldVersion).arg(m_binVersion));
    // pg_upgrade starts and stops both servers itself and needs them down, and the folder is about
    // to be renamed.
    if (IsRunning() && !run(QStringLiteral("pg_ctl"),
                            {QStringLiteral("stop"), QStringLiteral("-w"), QStringLiteral("-m"), QStringLiteral("fast"),
                             QStringLiteral("-D"), DataDir()},
                            120000, oldBin))
        return false;
    const QString oldDir = DataDir() + QStringLiteral(".v") + QString::number(oldVersion);
    // A folder of that name may be the data of an earlier attempt, so the upgrade stops rather
    // than touch it.
    if (QFileInfo::exists(oldDir) || !QDir().rename(DataDir(), oldDir)) {
        m_lastError = QStringLiteral("无法改名数据库集群文件夹：%1").arg(DataDir());
        return false;
    }
    auto restore = [&]() {
        QDir(DataDir()).removeRecursively();
        QDir().rename(oldDir, DataDir());
    };
    if (!InitCluster(role, password)) {
        const QString e = m_lastError;
        restore();
        m_lastError = e;
        return false;
    }
    const QString sqlData = QFileInfo(DataDir()).path();
    // Both clusters ask for a password and pg_upgrade connects to each several times; it finds the
    // password through PGPASSFILE, without a prompt.
    const QString passFile = writeTempSecretFile(ServerConnection::PassFileLine(role, password));
    if (passFile.isEmpty()) {
        restore();
        return false;
    }
    QString program;
    QStringList argv;
    // No link mode is asked for, so pg_upgrade copies the files and the old cluster remains usable
    // for restore(). The two servers run one after the other, which is why they can share one port
    // and one socket folder.
    command(QStringLiteral("pg_upgrade"),
            {QStringLiteral("-b"), oldBin, QStringLiteral("-B"), m_binDir, QStringLiteral("-d"), oldDir,
             QStringLiteral("-D"), DataDir(), QStringLiteral("-U"), role, QStringLiteral("-s"), SocketDir(),
             QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-P"), QString::number(m_port)},
            &program, &argv);
    QProcess p;
    ChildProcess::EndWithProgram(p);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // pg_upgrade needs a current folder it can write to; prepareFolders() has given this one to
    // the server's user.
    p.setWorkingDirectory(sqlData);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSFILE"), passFile);
    p.setProcessEnvironment(env);
    p.start(program, argv);
    const bool ok = p.waitForFinished(3600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    QFile::remove(passFile);
    if (!ok) {
        const QString output = QString::fromLocal8Bit(p.readAll()).trimmed();
        DebugLog(QStringLiteral("pg_upgrade 失败：%1").arg(output));
        m_lastError = failureOf(QStringLiteral("pg_upgrade"), output);
        restore();
        return false;
    }
    // The only copy of the old data until pg_upgrade has succeeded, hence removed no earlier.
    QDir(oldDir).removeRecursively();
    return writeServerConf();
}

// Starts an existing cluster and waits until it accepts connections; creating or upgrading one is
// left to InitCluster(), UpgradeCluster() or Kick(). A server already running on the right socket
// counts as success.
bool PrivateServer::Start()
{
    if (!DiscoverBinaries() || !prepareFolders()) return false;
    if (IsRunning() && runningSocketDir() != SocketDir()) {
        // Started by an older version (on another socket, maybe on the network): started again.
        DebugLog(QStringLiteral("数据库服务的套接字不在私有文件夹中，重新启动"));
        if (!Stop()) return false;
    }
    if (IsRunning()) return true;
    RemoveStalePidFile();
    if (!writeServerConf()) return false;
    DebugLog(QStringLiteral("启动数据库服务，端口 %1").arg(m_port));
    m_logStart = logSize();
    if (run(QStringLiteral("pg_ctl"), pgCtlStartArgs(), 180000)) return true;
    // pg_ctl's own message goes to the debug log first, because the next line replaces it with the
    // cause found in the server's log.
    DebugLog(m_lastError);
    m_lastError = QStringLiteral("数据库服务不能启动：%1").arg(startFailureCause());
    return false;
}

// "fast" ends the sessions and shuts down in order; "immediate" quits without a checkpoint, so the
// next start has to recover from the write-ahead log. A server that is not running counts as
// stopped.
bool PrivateServer::Stop(bool immediate)
{
    if (!IsRunning()) return true;
    if (!DiscoverBinaries()) return false;
    return run(QStringLiteral("pg_ctl"),
               {QStringLiteral("stop"), QStringLiteral("-w"), QStringLiteral("-m"),
                immediate ? QStringLiteral("immediate") : QStringLiteral("fast"), QStringLiteral("-D"), DataDir()},
               120000);
}

// Runs one tool without blocking. m_proc marks the step as under way and makes Kick() return
// early; both handlers clear it before they emit StepFinished, so a receiver may call Kick() again
// straight from its slot.
void PrivateServer::startAsync(const QString& tool, const QStringList& args)
{
    QString program;
    QStringList argv;
    command(tool, args, &program, &argv);
    auto* p = new QProcess(this);
    ChildProcess::EndWithProgram(*p);
    m_proc = p;
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->setWorkingDirectory(m_runAs.isEmpty() ? m_home : QStringLiteral("/"));
    connect(p, &QProcess::finished, this, [this, p, tool](int code, QProcess::ExitStatus status) {
        const bool ok = status == QProcess::NormalExit && code == 0;
        if (!ok) {
            const QString output = QString::fromLocal8Bit(p->readAll()).trimmed();
            DebugLog(QStringLiteral("%1 失败：%2").arg(tool, output));
            m_lastError = failureOf(tool, output);
        }
        // Why the server did not start is in its log: told where the operator sees it.
        if (!ok && tool == QLatin1String("pg_ctl"))
            m_lastError = QStringLiteral("数据库服务不能启动：%1").arg(startFailureCause());
        // initdb has ended by now, whatever its result, and no longer needs the password file.
        if (!m_pendingSecret.isEmpty()) {
            QFile::remove(m_pendingSecret);
            m_pendingSecret.clear();
        }
        if (tool == QLatin1String("initdb") && !ok) QDir(NewClusterDir()).removeRecursively();
        // A successful initdb is only half the step: the folder must still take the cluster's name
        // and get its settings. If that fails the step failed, and those methods have set
        // m_lastError.
        if (ok && tool == QLatin1String("initdb") && (!takeNewCluster() || !writeServerConf())) {
            // Deleted later, not now, because this code runs inside a signal of that very process
            // object.
            p->deleteLater();
            m_proc = nullptr;
            Q_EMIT StepFinished(false);
            return;
        }
        if (ok) DebugLog(QStringLiteral("%1 完成").arg(tool));
        p->deleteLater();
        m_proc = nullptr;
        Q_EMIT StepFinished(ok);
    });
    connect(p, &QProcess::errorOccurred, this, [this, p, tool](QProcess::ProcessError e) {
        // After a crash QProcess also emits finished, and that handler reports it. A program that
        // could not be started gets no finished signal, so it is dealt with here; StepFinished
        // thus comes once per step.
        if (e != QProcess::FailedToStart) return;
        m_lastError = QStringLiteral("无法运行 %1：%2").arg(tool, p->errorString());
        if (tool == QLatin1String("initdb")) QDir(NewClusterDir()).removeRecursively();
        if (!m_pendingSecret.isEmpty()) {
            QFile::remove(m_pendingSecret);
            m_pendingSecret.clear();
        }
        p->deleteLater();
        m_proc = nullptr;
        Q_EMIT StepFinished(false);
    });
    p->start(program, argv);
}

// Does the next step that is due and returns, so the caller repeats it after each StepFinished.
// With an empty home the first call runs initdb, the second pg_ctl start, and the third finds the
// server running and returns without a signal. It also returns silently while a step is under way.
void PrivateServer::Kick(const QString& role, const QString& password)
{
    if (m_proc) return;
    // A step that cannot even begin is reported like one that failed (LastError says why).
    auto failed = [this] {
        DebugLog(m_lastError);
        // Sent from the event loop, so the signal does not arrive while the caller is still inside
        // Kick().
        QTimer::singleShot(0, this, [this] { Q_EMIT StepFinished(false); });
    };
    if (!DiscoverBinaries() || !prepareFolders()) return failed();
    if (!ClusterExists()) {
        if (!makeNewClusterDir()) return failed();
        // Kept in a member because initdb reads the file after this method has returned; the
        // handlers of startAsync() or the destructor delete it.
        m_pendingSecret = writeTempSecretFile(password);
        if (m_pendingSecret.isEmpty()) return failed();
        DebugLog(QStringLiteral("创建数据库集群：%1").arg(DataDir()));
        startAsync(QStringLiteral("initdb"), initdbArgs(role, m_pendingSecret));
        return;
    }
    if (needsUpgrade()) {
        // Rare and long: done in one go. Reported from the event loop, like the other steps.
        const bool ok = UpgradeCluster(role, password);
        QTimer::singleShot(0, this, [this, ok] { Q_EMIT StepFinished(ok); });
        return;
    }
    if (IsRunning() && runningSocketDir() != SocketDir()) {
        DebugLog(QStringLiteral("数据库服务的套接字不在私有文件夹中，重新启动"));
        Stop();
    }
    if (IsRunning()) return;
    RemoveStalePidFile();
    if (!writeServerConf()) return failed();
    DebugLog(QStringLiteral("启动数据库服务，端口 %1").arg(m_port));
    // Noted before pg_ctl runs, so the failure handler reads just the lines of this start.
    m_logStart = logSize();
    startAsync(QStringLiteral("pg_ctl"), pgCtlStartArgs());
}
