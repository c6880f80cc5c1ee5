// The program's own start-up work with its private database server already running: the program
// started as `yy --home DIR --check` (the application object, the single running copy, the
// single-copy probe, the server found, the registry opened and kept in order, the account set
// chosen and connected, then the end), timed from the process start to its end. The server's own
// start is not in it: a first start, outside the clock, starts the server and builds the demo set,
// and the server stays up between starts as it does for a user.
//
// Paired with the bare steps no start-up can avoid: the same program started and ended at once
// (its libraries loaded, the application object and its translations made, then refused for a home
// it cannot make), the server settings read (with the stored passwords), a connection to the
// registry with the query of the account set marked current, and the everyday connection to that
// set as the set owner with the check that the owner has no privileges it should not have.
// Left out of the bare form, though the program does them: the check that the registry's table is
// in order, the one-time move of old sets to the owner, the crash clean-up of the private folder.
//
// Target: ours < 0.5 s.

#include "bench/common/PairedTiming.h"
#include "core/server/DataServerStartup.h"
#include "core/server/PrivateServer.h"
#include "core/server/ServerConnection.h"
#include "core/server/SetOwnership.h"
#include "platform/AppHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

QString Program()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../yy"));
}

// Runs the program; its exit code, or -1 when it did not end normally.
int Run(const QStringList& args, QByteArray* output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(Program(), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output) *output = p.readAllStandardOutput();
    return p.exitCode();
}

// The bare steps: settings, registry and the current set's name, the set as its owner.
bool BareSteps(const QString& home)
{
    PrivateServer server(home);
    DataServerStartup startup(server, home + QStringLiteral("/SysSetup.ini"));
    const DataServerStartup::Settings s = startup.ReadSettings();
    const QString registry = QStringLiteral("yy_bench_registry");
    const QString set = QStringLiteral("yy_bench_set");
    bool ok = ServerConnection::Open(registry, s.params, QStringLiteral("Yy_DBSetStandard"));
    QString dbName;
    if (ok) {
        QSqlQuery q(QSqlDatabase::database(registry, false));
        ok = q.exec(QStringLiteral("select DB_Name, S_Name from DBSet where DB_ZT=1 order by id")) && q.next();
        if (ok) dbName = q.value(1).toString().trimmed();
    }
    if (ok) {
        // The set's own login role, as the everyday connection logs in.
        ServerParams owner = s.params;
        owner.user = SetOwnership::RoleOf(dbName);
        owner.password = startup.SetRolePassword(owner.user);
        ok = ServerConnection::Open(set, owner, dbName) &&
             !ServerConnection::IsPrivileged(QSqlDatabase::database(set, false));
    }
    ServerConnection::Remove(set);
    ServerConnection::Remove(registry);
    return ok;
}

void Startup(benchmark::State& state)
{
    if (!QFileInfo(Program()).isExecutable()) {
        state.SkipWithError("the program yy is not built beside the benchmarks");
        return;
    }
    const QString home = QDir::tempPath() + QStringLiteral("/yy-startup-bench-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(home);
    const QStringList check{QStringLiteral("--home"), home, QStringLiteral("--check")};
    const QString noHome = QStringLiteral("/proc/yy-no-such-home/home");
    // The first start starts the server and builds the demo set (not timed).
    QByteArray out;
    if (Run(check, &out) != 0 || !out.contains("当前账套") || !AppHome::SetPath(home)) {
        state.SkipWithError("the first start did not open an account set");
    } else {
        bool ok = true;
        RunPaired(
            state, [](int) {},
            [&](int) {
                if (Run(check) != 0) ok = false;
            },
            [&](int) {
                if (Run({QStringLiteral("--home"), noHome}) != 1 || !BareSteps(home)) ok = false;
            });
        if (!ok) state.SkipWithError("a start failed");
    }
    // Nothing left behind: the server stopped, its home and its (then empty) socket folder gone.
    PrivateServer server(home);
    const QString socketDir = server.SocketDir();
    server.Stop();
    QDir(home).removeRecursively();
    QDir().rmdir(socketDir);
}

BENCHMARK(Startup)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
