#include "tests/harness/HomeTemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStorageInfo>

#include <cstdlib>
#include <unistd.h>

namespace yytest {

namespace {

// Where this run keeps its template homes.
QString templateRoot()
{
    const QString run = qEnvironmentVariable("YY_TEST_CLUSTER");
    if (!run.isEmpty()) {
        // Beside the cluster's files when they are in memory (and removed with them when the
        // cluster stops): the first start of a template syncs as much as a test's own home.
        const QFileInfo data(QDir(run).absoluteFilePath(QStringLiteral("data")));
        if (data.isSymLink() && data.symLinkTarget().startsWith(QStringLiteral("/dev/shm/yytest-")))
            return data.symLinkTarget() + QStringLiteral("-homes");
        return QDir(run).absoluteFilePath(QStringLiteral("homes"));
    }
    static const QString own = [] {
        const QString dir = QDir::tempPath() + QStringLiteral("/yyhomes-") + QString::number(::getpid());
        QDir(dir).removeRecursively();
        std::atexit([] { QDir(QDir::tempPath() + QStringLiteral("/yyhomes-") + QString::number(::getpid())).removeRecursively(); });
        return dir;
    }();
    return own;
}

QString clusterLockOf(const QString& home)
{
    return home + QStringLiteral("/SQLData/pgdata/postmaster.pid");
}

bool copyTree(const QString& from, const QString& to, QString* error)
{
    QProcess cp;
    cp.setProcessChannelMode(QProcess::MergedChannels);
    cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), from + QStringLiteral("/."), to});
    if (!cp.waitForFinished(300000) || cp.exitStatus() != QProcess::NormalExit || cp.exitCode() != 0) {
        *error = QStringLiteral("cp -a %1 %2: %3").arg(from, to, QString::fromLocal8Bit(cp.readAll()));
        return false;
    }
    return true;
}

// The template of `kind`, made when this run has none; empty with `error` set when it cannot be had.
QString templateOf(const QString& kind, const HomeMaker& make, QString* error)
{
    const QString root = templateRoot();
    if (!QDir().mkpath(root)) {
        *error = QStringLiteral("cannot make %1").arg(root);
        return {};
    }
    const QString tpl = root + QLatin1Char('/') + kind;
    QLockFile lock(tpl + QStringLiteral(".lock"));
    // Held while a first start runs, which takes long on a loaded machine: only a holder that is
    // gone (its process ended) leaves a lock that may be taken over.
    lock.setStaleLockTime(0);
    if (!lock.lock()) {
        *error = QStringLiteral("cannot lock %1.lock").arg(tpl);
        return {};
    }
    if (QFileInfo(tpl).isDir()) return tpl;
    // Made under a name of its own, renamed into place only when whole.
    const QString making = tpl + QStringLiteral(".making-") + QString::number(::getpid());
    QDir(making).removeRecursively();
    if (!QDir().mkpath(making) ||
        !QFile::setPermissions(making, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                                           QFile::WriteUser | QFile::ExeUser)) {
        *error = QStringLiteral("cannot make %1").arg(making);
        return {};
    }
    if (!make(making, error)) {
        QDir(making).removeRecursively();
        return {};
    }
    if (QFileInfo::exists(clusterLockOf(making))) {
        *error = QStringLiteral("the template's server was not stopped: %1 is there").arg(clusterLockOf(making));
        QDir(making).removeRecursively();
        return {};
    }
    if (::rename(QFile::encodeName(making).constData(), QFile::encodeName(tpl).constData()) != 0) {
        *error = QStringLiteral("cannot rename %1 to %2").arg(making, tpl);
        QDir(making).removeRecursively();
        return {};
    }
    return tpl;
}

} // namespace

bool CopyFirstStartedHome(const QString& kind, const HomeMaker& make, const QString& dest, QString* error)
{
    QString why;
    if (!error) error = &why;
    const QString tpl = templateOf(kind, make, error);
    if (tpl.isEmpty()) return false;
    if (!copyTree(tpl, dest, error)) return false;
    if (QFileInfo::exists(clusterLockOf(dest))) {
        *error = QStringLiteral("the copied home has a postmaster.pid: %1").arg(clusterLockOf(dest));
        return false;
    }
    return true;
}

QString OwnHomePattern()
{
    // Room for a few homes side by side, each a cluster with its registry and demo set.
    const qint64 roomNeeded = qint64(4) << 30;
    const QString shm = QStringLiteral("/dev/shm");
    const QStorageInfo room(shm);
    const bool memory = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() && room.isValid() &&
                        room.bytesAvailable() >= roomNeeded;
    return (memory ? shm : QDir::tempPath()) + QStringLiteral("/yytest-home-XXXXXX");
}

} // namespace yytest
