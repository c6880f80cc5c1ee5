/*
 * Forks a child that runs a test's body on a database session of its own and reports over a pipe.
 * The child first cuts the sockets it inherited, connects, and sends its server process id as the
 * first line; each run of the body then adds one line with result and message. A gated child waits
 * for one byte on a second pipe before each run and ends when that pipe is closed. The parent
 * counts the runs let go in m_pending and reads one line for each. The static functions watch a
 * session from outside through pg_stat_activity.
 */
#include "tests/harness/PostingProcess.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "tests/harness/TestCluster.h"

#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace yytest {

namespace {

// The parent's ends of the pipes of every child still open: a child closes the ones of its
// siblings, or a sibling's gate would never close while this child lives.
QList<int>& ParentEnds()
{
    static QList<int> ends;
    return ends;
}

void CloseParentEnd(int& fd)
{
    if (fd < 0) return;
    // Taken off the list before the close, because the system may give the same number to the next
    // descriptor opened.
    ParentEnds().removeAll(fd);
    ::close(fd);
    fd = -1;
}

void WriteAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= n;
    }
}

// In the child: every inherited socket (the parent's database sessions) now leads nowhere, so that
// closing those connections here says nothing to the server about the parent's sessions.
void CutInheritedSockets()
{
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) ::_exit(90);
    const long max = ::sysconf(_SC_OPEN_MAX);
    // Descriptors 0 to 2 stay as they are. A limit of 1024 scans 3 to 1023; an unknown limit, or
    // one of 65536 and more, scans up to 4095.
    for (int fd = 3; fd < (max > 0 && max < 65536 ? int(max) : 4096); ++fd) {
        struct stat st;
        // dup2 keeps the number valid, so the database library can still write to and close it
        // without harm. The child's own pipes are not sockets and stay connected.
        if (fd != null && ::fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode)) ::dup2(null, fd);
    }
    ::close(null);
}

[[noreturn]] void RunChild(const QString& database, const PostingProcess::Body& body, int out, int gate)
{
    // Has to come before removeDatabase, which would otherwise send a goodbye over the parent's
    // live session.
    CutInheritedSockets();
    // Lets go of the helper's handle first, as Qt wants no copy of a connection in use when it is
    // removed.
    if (RmoHelper) RmoHelper->Connection = QSqlDatabase();
    QSqlDatabase::removeDatabase(kMainConnection);
    QSqlDatabase db = TestCluster::Instance().Connect(kMainConnection, database);
    int backend = 0;
    if (db.isOpen()) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("select pg_backend_pid()")) && q.next()) backend = q.value(0).toInt();
    }
    // Sent even when it is 0, since the parent's constructor is blocked until this line or the end
    // of the pipe arrives.
    WriteAll(out, QByteArray::number(backend) + '\n');
    if (backend == 0) ::_exit(91);
    if (RmoHelper) RmoHelper->Connection = db;
    // Without a gate the body runs once; with one, once for every byte the parent sends, until the
    // parent closes it.
    for (bool first = true;; first = false) {
        if (gate >= 0) {
            char c;
            ssize_t n;
            while ((n = ::read(gate, &c, 1)) < 0 && errno == EINTR) {
            }
            // A read of 0 bytes means that all write ends of the gate are closed: the loop ends
            // and the child exits with 0.
            if (n <= 0) break;
        } else if (!first) {
            break;
        }
        int result = 0;
        QString message;
        try {
            result = body(&message);
        } catch (const EDatabaseError& e) {
            result = 3;
            message = e.Message();
        } catch (const std::exception& e) {
            result = 4;
            message = QString::fromUtf8(e.what());
        }
        // One run must stay one line for ReadLine, so line breaks in the message become spaces:
        // result 3 with "a", a break and "b" is sent as "3 a b".
        WriteAll(out, QByteArray::number(result) + ' ' + message.toUtf8().replace('\n', ' ') + '\n');
    }
    ::_exit(0);
}

} // namespace

PostingProcess::PostingProcess(const QString& database, Body body, bool gated)
{
    int out[2];
    int gate[2] = {-1, -1};
    // On this return and the next one m_pid stays -1, which makes Kill, Running and Wait skip the
    // process.
    if (::pipe(out) != 0) return;
    if (gated && ::pipe(gate) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        for (int fd : std::as_const(ParentEnds()))
            ::close(fd);
        ::close(out[0]);
        // If the child kept its own copy of the write end, its read on the gate would never see
        // the end.
        if (gated) ::close(gate[1]);
        RunChild(database, body, out[1], gated ? gate[0] : -1);
    }
    ::close(out[1]);
    // The parent drops the child's ends as well; with the write end of the result pipe closed
    // here, ReadLine gets an end of file when the child dies.
    if (gated) ::close(gate[0]);
    m_fromChild = out[0];
    m_gate = gated ? gate[1] : -1;
    ParentEnds() << m_fromChild;
    if (m_gate >= 0) ParentEnds() << m_gate;
    if (m_pid < 0) return;
    // Blocks until the child has connected or ended, so the session exists once the constructor
    // returns with a nonzero id. An empty line converts to 0.
    m_serverPid = ReadLine().toInt();
    // An ungated child is already running its body, so one result is due without a Go.
    if (!gated) m_pending = 1;
}

PostingProcess::~PostingProcess()
{
    if (m_pid > 0 && !m_reaped) Kill();
    CloseParentEnd(m_fromChild);
    CloseParentEnd(m_gate);
}

QString PostingProcess::ReadLine()
{
    QByteArray line;
    char c;
    for (;;) {
        const ssize_t n = ::read(m_fromChild, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        line += c;
    }
    return QString::fromUtf8(line);
}

void PostingProcess::Go()
{
    if (m_gate < 0) return;
    WriteAll(m_gate, QByteArray("g"));
    ++m_pending;
}

void PostingProcess::GoOnce()
{
    Go();
    CloseParentEnd(m_gate);
}

int PostingProcess::Result(QString* message)
{
    // With no run let go there is no line to come, and a read could block forever on a child
    // waiting at its gate.
    if (m_pending <= 0) return -1;
    --m_pending;
    const QString line = ReadLine();
    // Takes everything after the first space, so "3 duplicate key" gives code 3 and the message
    // "duplicate key". An empty line from a dead child has no number and gives -1.
    if (message) *message = line.section(QLatin1Char(' '), 1);
    bool ok = false;
    const int code = line.section(QLatin1Char(' '), 0, 0).toInt(&ok);
    return ok ? code : -1;
}

int PostingProcess::Wait(QString* message)
{
    // m_pending counts unread results only: a gated child whose results have all been read gets
    // one more run here, while after GoOnce the gate is closed and it gets none.
    if (m_pending == 0 && m_gate >= 0) Go();
    int code = -1;
    while (m_pending > 0) code = Result(message);
    // Must come before waitpid, or the child would wait for a byte and the parent for the child.
    CloseParentEnd(m_gate);
    if (!m_reaped && m_pid > 0) {
        while (::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
        }
        m_reaped = true;
    }
    return code;
}

void PostingProcess::Kill()
{
    if (m_pid <= 0 || m_reaped) return;
    ::kill(m_pid, SIGKILL);
    while (::waitpid(m_pid, &m_status, 0) < 0 && errno == EINTR) {
    }
    // Once reaped, the process id may belong to another process, so the flag keeps later calls
    // from signalling or waiting for it.
    m_reaped = true;
}

bool PostingProcess::Running()
{
    if (m_pid <= 0 || m_reaped) return false;
    // With WNOHANG the call returns 0 while the child runs and its id once it has ended, which
    // also reaps it.
    const pid_t r = ::waitpid(m_pid, &m_status, WNOHANG);
    if (r == m_pid) m_reaped = true;
    return r == 0;
}

bool PostingProcess::WaitForSessionGone(QSqlDatabase observer, int serverPid, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QSqlQuery clear(observer);
    QSqlQuery q(observer);
    q.prepare(QStringLiteral("select count(*) from pg_stat_activity where pid = ?"));
    do {
        // Inside a transaction the server may keep serving the statistics it read first; clearing
        // them makes each turn of the loop see the present state.
        clear.exec(QStringLiteral("select pg_stat_clear_snapshot()"));
        q.addBindValue(serverPid);
        if (q.exec() && q.next() && q.value(0).toInt() == 0) return true;
        QThread::yieldCurrentThread();
    } while (!deadline.hasExpired());
    return false;
}

bool PostingProcess::SessionBusy(QSqlDatabase observer, int serverPid)
{
    QSqlQuery clear(observer);
    clear.exec(QStringLiteral("select pg_stat_clear_snapshot()"));
    QSqlQuery q(observer);
    // A session that is "idle in transaction" also counts as busy, since its state differs from
    // 'idle'.
    q.prepare(QStringLiteral("select count(*) from pg_stat_activity where pid = ? and state <> 'idle'"));
    q.addBindValue(serverPid);
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

bool PostingProcess::SessionWaitsForLock(QSqlDatabase observer, int serverPid)
{
    QSqlQuery clear(observer);
    clear.exec(QStringLiteral("select pg_stat_clear_snapshot()"));
    // One round trip, not three (preparing, running and releasing a statement): the loops that wait
    // for the lock ask it over and over.
    QSqlQuery q(observer);
    return q.exec(QStringLiteral("select count(*) from pg_stat_activity where pid = %1 and wait_event_type = 'Lock'").arg(serverPid)) &&
           q.next() && q.value(0).toInt() > 0;
}

} // namespace yytest
