/*
 * Answers questions about running processes from the entries under /proc. Nothing is cached, so a
 * process may end between Pids and a later look at it; the string readers then give an empty
 * result, which FindProcess counts as no match.
 */
#include "platform/ProcessList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>

namespace {
QString procPath(qint64 pid, const char* entry)
{
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(entry));
}

// First element of /proc/<pid>/cmdline (readable for every process).
QString argv0(qint64 pid)
{
    QFile f(procPath(pid, "cmdline"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = f.read(4096);
    // The arguments are separated by NUL bytes. Without one in the first 4096 bytes, the whole
    // piece read is taken.
    return QFile::decodeName(data.left(data.indexOf('\0') < 0 ? data.size() : data.indexOf('\0')));
}
} // namespace

namespace ProcessList {

QList<qint64> Pids()
{
    QList<qint64> out;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& n : names) {
        bool ok = false;
        const qint64 pid = n.toLongLong(&ok);
        if (ok && pid > 0) out << pid;
    }
    return out;
}

bool IsRunning(qint64 pid)
{
    // kill() takes zero and negative numbers as process groups, so they must not reach it.
    if (pid <= 0) return false;
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM) return false; // EPERM: exists, owned by someone else
    // A process that died but was not reaped yet (a zombie) runs no more.
    QFile stat(procPath(pid, "stat"));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray s = stat.readAll();
        // The line reads "pid (name) state ...", and the name may itself hold brackets, so the
        // last ')' counts. In "12 (a) b) Z 1" it is at index 8 and the state at index 10.
        const qsizetype close = s.lastIndexOf(')');
        if (close > 0 && close + 2 < s.size() && (s.at(close + 2) == 'Z' || s.at(close + 2) == 'X')) return false;
    }
    return true;
}

QString ExePath(qint64 pid)
{
    return QFileInfo(procPath(pid, "exe")).symLinkTarget();
}

QString CommandName(qint64 pid)
{
    QFile f(procPath(pid, "comm"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(f.readAll()).trimmed();
}

QString WorkingDir(qint64 pid)
{
    return QFileInfo(procPath(pid, "cwd")).symLinkTarget();
}

bool FindProcess(const QString& name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty()) return false;
    auto matches = [&](const QString& path) {
        if (path.isEmpty()) return false;
        return path.compare(wanted, Qt::CaseInsensitive) == 0 ||
               QFileInfo(path).fileName().compare(wanted, Qt::CaseInsensitive) == 0;
    };
    for (qint64 pid : Pids()) {
        QString exe = ExePath(pid);
        // The kernel adds this suffix of 10 characters when the file of a running program has been
        // removed or replaced.
        if (exe.endsWith(QLatin1String(" (deleted)"))) exe.chop(10);
        // The exe link of another user's process is often unreadable, so the first argument and
        // the short name are tried too. The kernel cuts the short name to 15 characters, so a
        // longer name can match just through the other two.
        if (matches(exe) || matches(argv0(pid)) || matches(CommandName(pid))) return true;
    }
    return false;
}

} // namespace ProcessList
