#pragma once
// The program's own PostgreSQL cluster in "<home>/SQLData/pgdata".
//
// This class owns the cluster's whole life: it finds the server programs (the folder in the
// setting [Server] PgBinDir of "SysSetup.ini", else `pg_config --bindir`, else the newest
// /usr/lib/postgresql/*/bin, and writes the one it found back to the setting), creates the
// cluster with initdb on first start, upgrades it with pg_upgrade when the server programs are of
// a newer major version than the cluster, removes a stale postmaster.pid left by a crash once it
// has checked that the process is really gone, and starts the server with pg_ctl. initdb builds
// the cluster in "pgdata.new", which takes the name "pgdata" only when complete; a "pgdata" that
// is not a whole cluster (a crash of an older version) is renamed aside and logged, never deleted. The server
// listens on no network address at all: only on a socket (named after the port of [Server] Port)
// in a folder of its own in the system's temporary folder, "/tmp/.yy-<uid>-<hash of the home>",
// mode 0700 and owned by the server's user, so its path is always short enough, nobody else can
// reach the server or pretend to be it, and no other user can take its port. Another local user
// may take those names first: the program then falls back to a folder in its home, or to one of a
// name nobody can guess (SocketDirCandidates), so nobody can keep the server from starting. The program checks
// the server's user on the socket (requirepeer) before it sends a password.
// PostgreSQL refuses to run as root: when the program runs as root the cluster belongs to, and
// runs as, the unprivileged user of [Server] RunAs (default "postgres").
//
// The server is not stopped when the program ends; the next start finds it running.

#include "core/server/ServerConnection.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

class IniFile;

class PrivateServer : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultPort = 25432;
    // The section of the settings file (SysSetup.ini) that holds the server's settings.
    static inline const QString SettingsSection = QStringLiteral("Server");

    explicit PrivateServer(const QString& homeDir, QObject* parent = nullptr);
    ~PrivateServer() override;

    QString HomeDir() const { return m_home; }
    QString DataDir() const;   // <home>/SQLData/pgdata
    QString SocketDir() const; // the private socket folder (see above)
    // The predictable names of the socket folder in the system's temporary folder, first choice
    // first. When other users took all of them: HomeSocketDir() when the socket's path fits
    // there, else a folder of an unpredictable name beside them ("<first>-XXXXXX", found again
    // at the next start as the one private folder of that prefix).
    QStringList SocketDirCandidates() const;
    QString HomeSocketDir() const; // <home>/SQLData/socket
    // True when the socket file of a server in `dir` fits the system's limit on socket paths.
    static bool SocketPathFits(const QString& dir);
    QString ServerUser() const; // the system user the server runs as
    int Port() const { return m_port; }
    void SetPort(int port) { m_port = port; }
    QString RunAsUser() const; // the user the server runs as when the program is root, else empty

    // The address of the cluster for the given role and password (the socket when there is one).
    ServerParams Params(const QString& role, const QString& password) const;

    // Finds initdb, pg_ctl and friends; false with a message when there are none.
    bool DiscoverBinaries(QString* error = nullptr);
    QString BinDir() const { return m_binDir; }
    int BinVersion() const { return m_binVersion; } // major version of the server programs

    bool ClusterExists() const; // a whole cluster: PG_VERSION and the control file present
    QString NewClusterDir() const; // where initdb builds a new cluster before it takes its name
    int ClusterVersion() const; // major version of the cluster, 0 when none
    qint64 RunningPid() const;  // the postmaster of this cluster, 0 when it is not running
    bool IsRunning() const { return RunningPid() > 0; }
    bool IsReady();            // the server accepts connections (pg_isready)
    bool RemoveStalePidFile(); // true when a stale postmaster.pid was removed

    // Blocking steps (each false with LastError() on failure).
    bool InitCluster(const QString& role, const QString& password);
    bool UpgradeCluster(const QString& role, const QString& password);
    bool Start();
    bool Stop(bool immediate = false);

    // Non-blocking: takes the next step towards a running server (initdb, upgrade, start) when none
    // is under way. StepFinished is emitted when a step ends; call again to go on.
    void Kick(const QString& role, const QString& password);
    bool Busy() const { return m_proc != nullptr; }

    QString LastError() const { return m_lastError; }

    // The candidates for the server programs, best first.
    static QStringList CandidateBinDirs();

    // Why the server did not start, in the program's words, from the lines its log got during this
    // start (`lines`): a full disk (naming `sqlData`), its port or socket taken (`port`), a damaged
    // data folder, no rights on it (the server runs as `user`), too little memory. When the lines
    // say nothing of these and the disk of `sqlData` is full, that; else that the reason is in
    // the debug log.
    static QString StartFailureSummary(const QStringList& lines, const QString& sqlData, int port,
                                       const QString& user);

Q_SIGNALS:
    void StepFinished(bool ok);

private:
    bool prepareFolders();
    void setAsideIncompleteCluster();
    bool makeNewClusterDir();
    bool takeNewCluster();
    bool writeServerConf();
    bool needsUpgrade() const;
    QString findBinDirForVersion(int major) const;
    void command(const QString& tool, const QStringList& args, QString* program, QStringList* argv) const;
    bool run(const QString& tool, const QStringList& args, int timeoutMs, const QString& binDir = QString(),
             const QStringList& extraEnv = {});
    void startAsync(const QString& tool, const QStringList& args);
    QStringList initdbArgs(const QString& role, const QString& pwFile) const;
    QStringList pgCtlStartArgs() const;
    QString writeTempSecretFile(const QString& content);
    QString failureOf(const QString& tool, const QString& output) const; // m_lastError of a failed tool
    bool chownToRunAs(const QString& path) const;
    static int versionOfBinDir(const QString& dir);

    QString m_home;
    int m_port = DefaultPort;
    QString m_runAs;
    QString m_binDir;
    int m_binVersion = 0;
    QString m_lastError;
    QPointer<QProcess> m_proc;
    QString m_pendingSecret; // temporary file of a running initdb, removed when it ends
    mutable QString m_socketDir;
    mutable QString m_socketError; // why no socket folder can be had (empty when one can)
    QStringList m_passedOver;      // names found taken while the folder was being made
    QString socketBase() const;
    bool prepareSocketDir();
    QString runningSocketDir() const; // of the running server (postmaster.pid), empty when unknown
    qint64 logSize() const;            // of postmaster.log now, where this start's lines begin
    qint64 m_logStart = -1;            // logSize() when the last start began
    QString startFailureCause() const; // why the last start failed, from the log lines it wrote
};
