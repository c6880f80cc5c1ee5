/*
 * Creates, starts and stops a throwaway PostgreSQL cluster, and hands each test a database cloned
 * from one prepared template. Start clears the folder, runs initdb and pg_ctl, writes port, user
 * and template name to conn.ini, then builds the template. Instance reads that file back, either
 * from the folder named by $YY_TEST_CLUSTER or from a private cluster it starts itself, and the
 * result directs every later Connect. The PostgreSQL programs go through RunAsOwner, so the
 * folders they write to must already belong to the user it picks. Stop must come before the folder
 * is deleted, because the pid file and the link to the files in memory are found through it.
 */
#include "tests/harness/TestCluster.h"

#include "core/server/SetOwnership.h"
#include "core/upgrade/AccountSetSchema.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSettings>
#include <QStorageInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace yytest {

namespace {

bool isRoot() { return geteuid() == 0; }

// RunAsOwner runs the programs as postgres when the tests run as root, so a folder root has just
// made must be handed over before initdb writes into it. For any other user the folder already has
// the right owner.
void chownToPostgres(const QString& path)
{
    if (!isRoot()) return;
    if (passwd* pw = getpwnam("postgres")) {
        if (chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid) != 0) {
            // A failure shows up as initdb refusing the folder.
        }
    }
}

// Listening on port 0 lets the system pick an unused port. The socket closes on return, so another
// process can take the port before the server binds it; Start therefore tries again with a new
// one.
int freePort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0)) return 54329;
    return s.serverPort();
}

QString connFile(const QString& dir) { return dir + QStringLiteral("/conn.ini"); }

// The suite's cluster has its files written and removed thousands of times a run (a database copied
// for every test and dropped after it): where the machine has a memory file system with room to
// spare, they live there, DIR/data being a link to them, and go with the cluster when it is stopped.
const qint64 kMemoryRoomNeeded = qint64(4) << 30;

// An empty result means the files stay on disk: no /dev/shm, no write access, less than 4 GB (4 <<
// 30 bytes) available, or the folder could not be made.
QString memoryDataDir()
{
    const QString shm = QStringLiteral("/dev/shm");
    const QStorageInfo room(shm);
    if (!QFileInfo(shm).isDir() || !QFileInfo(shm).isWritable() || !room.isValid() ||
        room.bytesAvailable() < kMemoryRoomNeeded)
        return QString();
    // removeMemoryData recognises the folder by this prefix, so the two must change together. The
    // random part keeps clusters running side by side apart.
    const QString dir = shm + QStringLiteral("/yytest-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    return QDir().mkpath(dir) ? dir : QString();
}

// Removes the files DIR/data links to, if it is such a link.
void removeMemoryData(const QString& dir)
{
    const QFileInfo data(dir + QStringLiteral("/data"));
    // A real data folder on disk is left to whoever removes DIR.
    if (!data.isSymLink()) return;
    const QString target = data.symLinkTarget();
    // The recursive removal is limited to folders named as memoryDataDir names them; a link
    // leading elsewhere loses just the link.
    if (target.startsWith(QStringLiteral("/dev/shm/yytest-"))) {
        QDir(target).removeRecursively();
        // The template homes kept beside them (tests/harness/HomeTemplate.cpp).
        QDir(target + QStringLiteral("-homes")).removeRecursively();
    }
    QFile::remove(data.absoluteFilePath());
}

bool readInfo(const QString& dir, ClusterInfo* info)
{
    if (!QFile::exists(connFile(dir))) return false;
    QSettings s(connFile(dir), QSettings::IniFormat);
    info->dir = dir;
    info->port = s.value(QStringLiteral("port")).toInt();
    info->user = s.value(QStringLiteral("user"), info->user).toString();
    info->templateDb = s.value(QStringLiteral("template"), info->templateDb).toString();
    return info->port > 0;
}

// Durability off for speed; no compiling of statements to machine code, as the program's own server.
QString pgCtlOptions(const ClusterInfo& info)
{
    return QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off "
                          "-c full_page_writes=off -c max_connections=300 -c shared_buffers=64MB -c jit=off")
        .arg(info.port)
        .arg(info.dir);
}

// Works over two connections in turn: one to the postgres database, to create the template, and
// one to the template itself, to build the schema in it.
bool buildTemplate(const ClusterInfo& info, QString* error)
{
    const QString adminName = QStringLiteral("yytest_tpl_admin");
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), adminName);
        admin.setHostName(info.host);
        admin.setPort(info.port);
        admin.setUserName(info.user);
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (!admin.open()) {
            *error = admin.lastError().text();
            return false;
        }
        QSqlQuery q(admin);
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(info.templateDb));
        if (!q.exec(QStringLiteral("CREATE DATABASE %1").arg(info.templateDb))) {
            *error = q.lastError().text();
            return false;
        }
        // The record of the sets, made once here so that the tests' copies only add to it.
        SetOwnership::RecordEarlierSets(admin, {}, QString());
    }
    // Qt wants no QSqlDatabase or QSqlQuery of a connection alive when it is removed; the block
    // above ends their lives first.
    QSqlDatabase::removeDatabase(adminName);
    const QString tplName = QStringLiteral("yytest_tpl_build");
    bool ok;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), tplName);
        db.setHostName(info.host);
        db.setPort(info.port);
        db.setUserName(info.user);
        db.setDatabaseName(info.templateDb);
        ok = db.open();
        if (!ok) *error = db.lastError().text();
        if (ok) ok = BuildAccountSetSchema(db, error);
        // PostgreSQL refuses to clone a database that has other sessions, so no connection to the
        // template may stay open once it is built.
        db.close();
    }
    QSqlDatabase::removeDatabase(tplName);
    return ok;
}

} // namespace

// Asks pg_config first, then looks through the versioned folders, newest first. The pg_ctl check
// matters because pg_config can be installed without the server programs.
QString TestCluster::BinDir()
{
    QProcess p;
    p.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    if (p.waitForFinished(10000) && p.exitCode() == 0) {
        const QString dir = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        if (QFile::exists(dir + QStringLiteral("/pg_ctl"))) return dir;
    }
    QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, 15 comes before 9; as text, 9 would win. A name that is no whole number
    // counts as 0 and goes last.
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versions)
        if (QFile::exists(root.filePath(v + QStringLiteral("/bin/pg_ctl")))) return root.filePath(v + QStringLiteral("/bin"));
    return QStringLiteral("/usr/lib/postgresql/15/bin");
}

// initdb and the server refuse to run as root, hence the change of user. Returns the program's
// exit code, or -1 when it crashed or did not finish in time.
int TestCluster::RunAsOwner(const QStringList& command, QString* output, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The child would otherwise inherit the caller's folder, which the postgres user may not be
    // allowed to enter.
    p.setWorkingDirectory(QDir::tempPath());
    if (isRoot()) {
        // The "--" ends runuser's own options, so that -D and the like reach the PostgreSQL
        // program.
        QStringList args{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")};
        args += command;
        p.start(QStringLiteral("runuser"), args);
    } else {
        p.start(command.first(), command.mid(1));
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        if (output) *output = QStringLiteral("timed out: ") + command.join(QLatin1Char(' '));
        return -1;
    }
    if (output) *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool TestCluster::Start(const QString& dirIn, QString* error, Place place)
{
    // The programs run in the temporary folder, where a relative path would lead somewhere else.
    const QString dir = QDir(dirIn).absolutePath();
    // An earlier cluster here has to go first: removing the folder would take away the pid file
    // and the link that Stop needs.
    Stop(dir);
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    chownToPostgres(dir);
    const QString memory = place == Place::MemoryWhereThereIsRoom ? memoryDataDir() : QString();
    if (!memory.isEmpty()) {
        chownToPostgres(memory);
        // Without the link initdb makes DIR/data on disk, so the folder in memory is given back at
        // once.
        if (!QFile::link(memory, dir + QStringLiteral("/data"))) QDir(memory).removeRecursively();
    }
    ClusterInfo info;
    info.dir = dir;
    const QString bin = BinDir();
    QString out;
    if (RunAsOwner({bin + QStringLiteral("/initdb"), QStringLiteral("-D"), dir + QStringLiteral("/data"),
                    QStringLiteral("-U"), info.user, QStringLiteral("-A"), QStringLiteral("trust"),
                    // As the program's own server: byte-wise sorting and comparison, characters by Unicode.
                    QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                    QStringLiteral("--lc-ctype=C.UTF-8"), QStringLiteral("--no-sync")},
                   &out) != 0) {
        *error = QStringLiteral("initdb failed: ") + out;
        return false;
    }
    // Up to five tries, each on a fresh port. With -w pg_ctl returns once the server is up, so
    // exit code 0 means connections can be made; a port of 0 after the loop means no try
    // succeeded.
    for (int attempt = 0; attempt < 5; ++attempt) {
        info.port = freePort();
        if (RunAsOwner({bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dir + QStringLiteral("/data"),
                        QStringLiteral("-l"), dir + QStringLiteral("/server.log"), QStringLiteral("-o"),
                        pgCtlOptions(info), QStringLiteral("-w"), QStringLiteral("start")},
                       &out) == 0)
            break;
        info.port = 0;
    }
    if (info.port == 0) {
        QFile log(dir + QStringLiteral("/server.log"));
        log.open(QIODevice::ReadOnly);
        *error = QStringLiteral("pg_ctl start failed: ") + out + QString::fromLocal8Bit(log.readAll());
        return false;
    }
    {
        // Written once the port is final. QSettings saves at the latest when it is destroyed, so
        // the block puts the file on disk before the template is built.
        QSettings s(connFile(dir), QSettings::IniFormat);
        s.setValue(QStringLiteral("port"), info.port);
        s.setValue(QStringLiteral("user"), info.user);
        s.setValue(QStringLiteral("template"), info.templateDb);
    }
    if (!buildTemplate(info, error)) {
        *error = QStringLiteral("building the template database failed:\n") + *error;
        return false;
    }
    return true;
}

// Without a pid file nothing is taken to be running, and the answer is true. The immediate mode
// skips the orderly shutdown, whose only gain would be files fit for another start. If stopping
// fails, the files in memory stay, since the server may still be using them.
bool TestCluster::Stop(const QString& dirIn)
{
    const QString dir = QDir(dirIn).absolutePath();
    bool stopped = true;
    if (QFile::exists(dir + QStringLiteral("/data/postmaster.pid"))) {
        QString out;
        stopped = RunAsOwner({BinDir() + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dir + QStringLiteral("/data"),
                              QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                              QStringLiteral("stop")},
                             &out) == 0;
    }
    // A stopped cluster is never started again: its files in memory go with it.
    if (stopped) removeMemoryData(dir);
    return stopped;
}

TestCluster& TestCluster::Instance()
{
    // Set up once per process, on first use, and never deleted, so references to it hold until the
    // process ends.
    static TestCluster* cluster = [] {
        auto* c = new TestCluster;
        const QString env = qEnvironmentVariable("YY_TEST_CLUSTER");
        if (!env.isEmpty()) {
            if (readInfo(env, &c->m_info)) return c;
            fprintf(stderr, "test cluster: $YY_TEST_CLUSTER names %s, but no running cluster is described there\n",
                    qPrintable(env));
            // A wrong variable ends the run instead of quietly falling back to a private cluster.
            std::abort();
        }
        // No shared cluster: start one of our own for this process.
        const QString dir = QDir::tempPath() + QStringLiteral("/yytest-") +
                            QUuid::createUuid().toString(QUuid::Id128).left(12);
        QString error;
        if (!Start(dir, &error)) {
            fprintf(stderr, "test cluster: %s\n", qPrintable(error));
            std::abort();
        }
        readInfo(dir, &c->m_info);
        c->m_own = true;
        // The exit handler is a plain function and can capture nothing, so the path is static.
        // Being constructed before the handler is registered, it is destroyed after the handler
        // has run.
        static QString ownDir = dir;
        std::atexit([] {
            Stop(ownDir);
            QDir(ownDir).removeRecursively();
        });
        return c;
    }();
    return *cluster;
}

// A failed open is printed, and the closed connection is still returned; callers can tell by
// isOpen().
QSqlDatabase TestCluster::Connect(const QString& connectionName, const QString& database) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(m_info.host);
    db.setPort(m_info.port);
    db.setUserName(m_info.user);
    db.setDatabaseName(database);
    if (!db.open())
        fprintf(stderr, "test cluster: cannot open %s: %s\n", qPrintable(database), qPrintable(db.lastError().text()));
    return db;
}

QString TestCluster::CreateDatabase()
{
    static QAtomicInt counter;
    // The process id keeps test processes sharing a cluster apart, the counter the calls within
    // one: process 4321 gets t_4321_0, then t_4321_1.
    const QString name = QStringLiteral("t_%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1));
    const QString conn = QStringLiteral("yytest_admin");
    {
        // The administrative connection is opened on first use and then shared with DropDatabase.
        // Qt ties a connection to the thread that created it, so both methods belong on one
        // thread.
        QSqlDatabase admin = QSqlDatabase::contains(conn) ? QSqlDatabase::database(conn)
                                                          : Connect(conn, QStringLiteral("postgres"));
        QSqlQuery q(admin);
        // FILE_COPY copies the template's files directly instead of writing every block through
        // the write-ahead log.
        if (!q.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY").arg(name, m_info.templateDb)))
            fprintf(stderr, "test cluster: cannot create %s: %s\n", qPrintable(name), qPrintable(q.lastError().text()));
        // A copy of the program's template is an account set as the program makes one.
        QString error;
        if (!SetOwnership::RecordSet(admin, name, &error))
            fprintf(stderr, "test cluster: cannot record %s: %s\n", qPrintable(name), qPrintable(error));
    }
    return name;
}

void TestCluster::DropDatabase(const QString& name)
{
    const QString conn = QStringLiteral("yytest_admin");
    QSqlDatabase admin = QSqlDatabase::contains(conn) ? QSqlDatabase::database(conn)
                                                      : Connect(conn, QStringLiteral("postgres"));
    QSqlQuery q(admin);
    // FORCE ends sessions still connected to the database, which would otherwise make the server
    // refuse the drop.
    q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

// Polls the server's activity view, at least once even with a timeout of 0. A failed query counts
// as "not yet", so a broken observer ends in false after the full timeout.
bool TestCluster::WaitForLockWaiters(QSqlDatabase observer, const QString& database, int count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QSqlQuery clear(observer);
    QSqlQuery q(observer);
    q.prepare(QStringLiteral("select count(*) from pg_stat_activity where datname = ? and wait_event_type = 'Lock'"));
    do {
        // The activity view is read once a transaction unless its snapshot is cleared.
        clear.exec(QStringLiteral("select pg_stat_clear_snapshot()"));
        q.addBindValue(database);
        if (q.exec() && q.next() && q.value(0).toInt() >= count) return true;
        QThread::yieldCurrentThread();
    } while (!deadline.hasExpired());
    return false;
}

} // namespace yytest
