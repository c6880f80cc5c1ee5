/*
 * Finds a PostgreSQL client program, builds its connection arguments and runs it to the end while
 * collecting its output. Run() prepares the child's environment and password file, starts the
 * process, then loops: it waits briefly for output, cuts it into lines, and a few times a second
 * calls the caller's tick and stop functions. These callbacks run on the calling thread, which is
 * blocked until the program ends. The Result then tells success from failure, and ErrorText()
 * picks the lines worth showing.
 */
#include "core/backup/PgTool.h"

#include "core/server/PrivateServer.h"
#include "platform/ChildProcess.h"
#include "platform/ErrorClass.h"
#include "platform/PrivateFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PgTool {

namespace {

bool executable(const QString& path)
{
    const QFileInfo fi(path);
    // Folders usually carry the execute bit too, hence the test for a file.
    return fi.isFile() && fi.isExecutable();
}

} // namespace

QString Find(const QString& binDir, const QString& tool)
{
    // A `binDir` without the tool is no error; the search simply goes on with the installations
    // and then the PATH.
    if (!binDir.isEmpty()) {
        const QString p = QDir(binDir).filePath(tool);
        if (executable(p)) return p;
    }
    for (const QString& dir : PrivateServer::CandidateBinDirs()) {
        const QString p = QDir(dir).filePath(tool);
        if (executable(p)) return p;
    }
    return QStandardPaths::findExecutable(tool);
}

QStringList ConnectionArgs(const ServerParams& server)
{
    QStringList args;
    // What is not set is left out, and the client library's default applies. Host "db", port 5433
    // and no user give "-h db -p 5433".
    if (!server.host.isEmpty()) args << QStringLiteral("-h") << server.host;
    if (server.port > 0) args << QStringLiteral("-p") << QString::number(server.port);
    if (!server.user.isEmpty()) args << QStringLiteral("-U") << server.user;
    return args;
}

QString Result::ErrorText() const
{
    QStringList picked;
    for (const QString& l : lines) {
        const QString low = l.toLower();
        if (low.contains(QLatin1String("error")) || low.contains(QLatin1String("fatal")) ||
            low.contains(QLatin1String("detail:")) || l.contains(QStringLiteral("错误")))
            picked << l;
    }
    // Without a telling line the last five stand in: of 12 lines, the 8th to the 12th. Telling
    // lines are cut to the last ten below.
    if (picked.isEmpty()) picked = lines.mid(qMax(0, int(lines.size()) - 5));
    if (picked.size() > 10) picked = picked.mid(picked.size() - 10);
    if (picked.isEmpty() && !started) return QStringLiteral("程序不能启动");
    if (picked.isEmpty()) return QStringLiteral("程序异常结束（%1）").arg(exitCode);
    return picked.join(QLatin1Char('\n'));
}

Result Run(const QString& program, const QStringList& args, const ServerParams& login, const Callbacks& cb)
{
    Result r;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The client library prefers PGPASSWORD to a password file, so an inherited value would win
    // over the login given here.
    env.remove(QStringLiteral("PGPASSWORD"));
    // Messages in a fixed language: the progress is read from them.
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    // LC_ALL outranks LC_MESSAGES and would undo the fixed language.
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("yy_backup"));

    // The password file lives in memory only (memfd), handed to the child alone as an open
    // descriptor: it needs no space on any disk (a backup to a folder with space works while the
    // home's disk is full) and nothing of it is ever on one.
    struct PassFile {
        int fd = -1;
        QString name; // a file of the private folder, where memory files are not to be had
        ~PassFile()
        {
            if (fd >= 0) ::close(fd);
            if (!name.isEmpty()) QFile::remove(name);
        }
    } passFile;
    if (!login.password.isEmpty()) {
        const QByteArray line =
            (ServerConnection::PassFileLine(login.user.isEmpty() ? QStringLiteral("*") : login.user, login.password) +
             QLatin1Char('\n'))
                .toUtf8();
        passFile.fd = ::memfd_create("yy-pass", MFD_CLOEXEC);
        if (passFile.fd >= 0) {
            // The client library ignores a password file that group or others may access.
            bool written = ::fchmod(passFile.fd, 0600) == 0;
            // write() may take only part of the line, so it goes on from `done` until the whole
            // line is in.
            for (qsizetype done = 0; written && done < line.size();) {
                const ssize_t n = ::write(passFile.fd, line.constData() + done, size_t(line.size() - done));
                written = n > 0;
                if (written) done += n;
            }
            if (written) {
                // The path is resolved by the child, so the descriptor must be open there under
                // the same number; that is why it is handed to EndWithProgram below. Opening it by
                // this path starts reading at offset 0, so no rewind is needed.
                env.insert(QStringLiteral("PGPASSFILE"), QStringLiteral("/proc/self/fd/%1").arg(passFile.fd));
            } else {
                ::close(passFile.fd);
                // Leads into the fallback to a real file below and keeps the destructor from
                // closing the descriptor twice.
                passFile.fd = -1;
            }
        }
        if (passFile.fd < 0) {
            // In the program's private folder, which start-up empties: a crash leaves no password behind.
            passFile.name = PrivateFolder::WriteSecretFile(QStringLiteral("yy-pass-"), line);
            if (passFile.name.isEmpty()) {
                const QString folder = PrivateFolder::Path();
                const QString why = ErrorClass::ForErrno(ErrorClass::ProbeWrite(folder), folder);
                r.lines << (why.isEmpty() ? QStringLiteral("不能创建临时文件：%1").arg(folder) : why);
                return r;
            }
            env.insert(QStringLiteral("PGPASSFILE"), passFile.name);
        }
    } else {
        // Keeps the program from taking a password out of an inherited PGPASSFILE or the user's
        // own ~/.pgpass.
        env.insert(QStringLiteral("PGPASSFILE"), QStringLiteral("/dev/null"));
    }

    QProcess p;
    ChildProcess::EndWithProgram(p, passFile.fd);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(QDir::tempPath());
    p.start(program, args);
    if (!p.waitForStarted(30000)) {
        r.lines << QStringLiteral("%1: %2").arg(QFileInfo(program).fileName(), p.errorString());
        return r;
    }
    r.started = true;
    QByteArray pending;
    // `pending` keeps an unfinished line between calls: "ab\ncd" delivers "ab" and holds "cd"
    // until its newline comes or the last call passes true. Decoding whole lines also keeps a
    // multi-byte character together when two reads split it.
    auto drain = [&](bool all) {
        pending += p.readAll();
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            if (line.isEmpty()) continue;
            r.lines << line;
            if (cb.line) cb.line(line);
        }
        if (all && !pending.trimmed().isEmpty()) {
            const QString line = QString::fromLocal8Bit(pending).trimmed();
            pending.clear();
            r.lines << line;
            if (cb.line) cb.line(line);
        }
    };
    QElapsedTimer sinceTick;
    sinceTick.start();
    while (p.state() != QProcess::NotRunning) {
        // When the output is closed but the program still runs, waitForReadyRead() returns at
        // once; the second wait keeps the loop from spinning.
        if (!p.waitForReadyRead(250) && p.state() != QProcess::NotRunning) p.waitForFinished(250);
        drain(false);
        if (sinceTick.elapsed() >= 250) {
            if (cb.tick && p.state() != QProcess::NotRunning) cb.tick(p.processId());
            sinceTick.restart();
            if (cb.stop && p.state() != QProcess::NotRunning && cb.stop()) {
                p.kill();
                p.waitForFinished(5000);
                r.lines << QStringLiteral("%1: stopped").arg(QFileInfo(program).fileName());
                break;
            }
        }
    }
    p.waitForFinished(-1);
    drain(true);
    // A crashed or killed program has no exit code of its own; -1 makes ok() false.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

} // namespace PgTool
