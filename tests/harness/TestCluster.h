#pragma once
// The PostgreSQL cluster of a test run. `yy_testcluster start DIR` (a ctest
// fixture) creates and starts it and builds the template database; every test
// process finds it through $YY_TEST_CLUSTER. A test binary run by hand without
// that variable starts a private cluster of its own and stops it at exit.

#include <QSqlDatabase>
#include <QString>

namespace yytest {

struct ClusterInfo {
    QString dir;                 // holds data/, the socket and conn.ini
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;
    QString user = QStringLiteral("yytest");
    QString templateDb = QStringLiteral("yy_tpl");
};

class TestCluster {
public:
    static TestCluster& Instance();

    // Fixture commands. The cluster's files are DIR/data; with MemoryWhereThereIsRoom (the suite's
    // cluster) a link to a folder in memory (/dev/shm) where the machine has 4 GB free there, which
    // Stop removes.
    enum class Place { Disk, MemoryWhereThereIsRoom };
    static bool Start(const QString& dir, QString* error, Place place = Place::Disk);
    static bool Stop(const QString& dir);

    const ClusterInfo& Info() const { return m_info; }

    // Creates a database cloned from the template and returns its name.
    QString CreateDatabase();
    void DropDatabase(const QString& name);
    // Waits until at least `count` sessions of `database` wait for a lock that another session
    // holds, as the server reports them, asking through `observer` (a connection of the calling
    // thread, also one inside a transaction); false when that has not happened within timeoutMs.
    static bool WaitForLockWaiters(QSqlDatabase observer, const QString& database, int count,
                                   int timeoutMs = 20000);
    // Opens a connection with the given Qt connection name to a database of the cluster.
    QSqlDatabase Connect(const QString& connectionName, const QString& database) const;

    // Where the PostgreSQL programs are (pg_ctl, initdb, pg_dump, ...).
    static QString BinDir();
    // Runs a PostgreSQL program as the cluster's owner (the postgres user when we are root).
    static int RunAsOwner(const QStringList& command, QString* output = nullptr, int timeoutMs = 120000);

private:
    TestCluster() = default;
    ClusterInfo m_info;
    bool m_own = false;
};

} // namespace yytest
