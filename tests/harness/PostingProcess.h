#pragma once
// A posting in a process of its own: a forked child that opens its own session on the test's
// database as the program's main connection (with the fixture's RmoHelper on it) and runs a body
// there. Tests use it to post from two sessions at the same moment, or to kill a posting at any
// moment (SIGKILL) and look at what the server kept.
//
// The child never speaks on the parent's connections: their sockets are the parent's, so it points
// them at /dev/null before it drops them, and it ends with _exit (no destructor, no exit handler of
// the test program runs in it). Everything the parent waits for is an event: a line from the child,
// the child's end, the server's sessions as pg_stat_activity lists them.

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <sys/types.h>

namespace yytest {

class PostingProcess {
public:
    // The body runs in the child on its own session and returns its result (0 for success) and may
    // set a message for the parent; an EDatabaseError it throws is the result 3 with the error's
    // text. Without `gated` it runs once at once; with it, once for every Go(), on the same session.
    using Body = std::function<int(QString* message)>;
    PostingProcess(const QString& database, Body body, bool gated = false);
    // Kills and reaps a child still running.
    ~PostingProcess();
    PostingProcess(const PostingProcess&) = delete;
    PostingProcess& operator=(const PostingProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    // The process id of the child's server session (0 when it could not connect).
    int ServerPid() const { return m_serverPid; }
    // Lets a gated child run its body once more.
    void Go();
    // Lets a gated child run its body one last time and end.
    void GoOnce();
    // Waits for the result of the body's next run and its message; -1 when the child ended without.
    int Result(QString* message = nullptr);
    // Lets the child end (a gated child that never went runs its body once first) and waits for its
    // end: the result of the body's last run, or -1.
    int Wait(QString* message = nullptr);
    // Kills the child at once (SIGKILL) and reaps it.
    void Kill();
    // True while the child has not ended (it is reaped when it has).
    bool Running();

    // Waits until the server has no session of process id `serverPid` any more (its transaction
    // ended, its locks released), asking through `observer`; false when that did not happen
    // within timeoutMs.
    static bool WaitForSessionGone(QSqlDatabase observer, int serverPid, int timeoutMs = 20000);
    // True while the server's session `serverPid` exists and runs a statement or holds a
    // transaction open; one round trip through `observer`.
    static bool SessionBusy(QSqlDatabase observer, int serverPid);
    // True while the server's session `serverPid` waits for a lock; one round trip.
    static bool SessionWaitsForLock(QSqlDatabase observer, int serverPid);

private:
    QString ReadLine();

    pid_t m_pid = -1;
    int m_fromChild = -1;  // the child's lines: its server pid, then a result and message per run
    int m_gate = -1;       // write end of the gate
    int m_serverPid = 0;
    int m_pending = 0;     // runs let go whose result has not been read
    bool m_reaped = false;
    int m_status = 0;
};

} // namespace yytest
