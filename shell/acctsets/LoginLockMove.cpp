/*
 * Takes, releases and moves a PostgreSQL session lock whose key is the hash of the operator's mark
 * name. LoginLockMove runs one helper thread with its own connection: Take starts it and waits for
 * its report, HandOver or Release gives it a command, and finish joins it. The report, the command
 * and the target's process id are shared under m_mutex, and m_cv wakes the side that waits. One
 * object serves one move, as the report and the command are not reset afterwards.
 */
#include "shell/acctsets/LoginLockMove.h"

#include "core/dm/TDM.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <QVariant>

// Not through the query class: the helper connection's statements run on a thread of its own
// (the query class belongs to the main thread), and HandOver queues on the main connection while
// it is between two sets (the query class's lost-connection recovery would connect it back to
// the set still recorded as open). TakeLoginMark and ReleaseLoginMark work on any connection of
// any thread.
namespace {

// The advisory lock of the mark as pg_locks shows it (a bigint key: high and low halves, subid 1).
const char* const WaitingSql = "with k as (select hashtextextended(:v0, 0) as key) "
                               "select count(*) from pg_locks l, k "
                               "where l.locktype='advisory' and not l.granted and l.pid=:v1 and l.objsubid=1 "
                               "and l.database=(select oid from pg_database where datname=current_database()) "
                               "and l.classid=((k.key >> 32) & 4294967295)::oid and l.objid=(k.key & 4294967295)::oid";

} // namespace

QString LoginMarkName(const QString& userName)
{
    return TDM::LoginMarkPrefix + userName;
}

// The first row's number decides: 0 gives 0, any other number gives 1. A failed statement and an
// empty result both give -1.
int TakeLoginMark(QSqlDatabase db, const QString& userName, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select LineData from p_LineData(:v0)"));
    q.bindValue(QStringLiteral(":v0"), LoginMarkName(userName));
    if (!q.exec() || !q.next()) {
        if (error) *error = ServerConnection::ErrorText(q.lastError());
        return -1;
    }
    return q.value(0).toInt() == 0 ? 0 : 1;
}

// Only the session that took an advisory lock can let go of it, so db must be the very connection
// that holds the mark. Such locks also count: one taken twice in a session needs two unlocks.
void ReleaseLoginMark(QSqlDatabase db, const QString& userName)
{
    if (!db.isOpen()) return;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select pg_advisory_unlock(hashtextextended(:v0, 0))"));
    q.bindValue(QStringLiteral(":v0"), LoginMarkName(userName));
    q.exec();
}

LoginLockMove::LoginLockMove(ServerParams server, QString database, QString mark)
    : m_server(std::move(server)), m_database(std::move(database)), m_mark(std::move(mark))
{
}

LoginLockMove::~LoginLockMove()
{
    Release();
}

// Blocks until the helper has reported. After Taken the thread stays alive, because the end of its
// connection would drop the mark; after the other results it is joined here.
LoginLockMove::TakeResult LoginLockMove::Take(QString* error)
{
    // Still joinable means an earlier Take holds its mark. Assigning to a joinable std::thread
    // would terminate the process.
    if (m_thread.joinable()) return TakeResult::Failed;
    m_thread = std::thread([this] { run(); });
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate also covers a report made before this wait begins, whose notification would be
    // missed.
    m_cv.wait(lock, [this] { return m_reported; });
    const TakeResult r = m_take;
    if (error) *error = m_error;
    lock.unlock();
    if (r != TakeResult::Taken) finish();
    return r;
}

void LoginLockMove::Release()
{
    if (!m_thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_command = Command::Release;
    }
    m_cv.notify_all();
    finish();
}

void LoginLockMove::finish()
{
    if (m_thread.joinable()) m_thread.join();
}

// This thread publishes its session's process id and then blocks in the server; the helper looks
// for that id among the waiters and unlocks. Whatever the result, the helper has ended on return
// and this object holds no mark.
bool LoginLockMove::HandOver(QSqlDatabase target, QString* error)
{
    if (!m_thread.joinable()) {
        if (error) *error = QStringLiteral("没有可移交的登录标记");
        return false;
    }
    QSqlQuery q(target);
    if (!q.exec(QStringLiteral("select pg_backend_pid()")) || !q.next()) {
        if (error) *error = ServerConnection::ErrorText(q.lastError());
        Release();
        return false;
    }
    const qint64 pid = q.value(0).toLongLong();
    // A safety net only: the helper lets go within HandOverMs in any case.
    q.exec(QStringLiteral("set lock_timeout = %1").arg(2 * HandOverMs));
    {
        // The command has to go out before the lock statement, since this thread can signal
        // nothing while it is blocked there.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_command = Command::HandOver;
        m_targetPid = pid;
    }
    m_cv.notify_all();
    q.prepare(QStringLiteral("select pg_advisory_lock(hashtextextended(:v0, 0))"));
    q.bindValue(QStringLiteral(":v0"), m_mark);
    const bool ok = q.exec();
    QString failure;
    if (!ok) failure = ServerConnection::ErrorText(q.lastError());
    // The timeout is a session setting: without the reset, later statements on this connection
    // would keep the limit of 2 * 10000 = 20000 ms.
    QSqlQuery(target).exec(QStringLiteral("reset lock_timeout"));
    // After a failed wait the command becomes Release, which ends the helper's polling early
    // instead of after its full 10000 ms.
    if (!ok) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_command = Command::Release;
    }
    m_cv.notify_all();
    finish();
    if (!ok && error) *error = failure;
    return ok;
}

// Opens, uses and removes the connection within this thread, as Qt allows a connection to be used
// only in the thread that created it.
void LoginLockMove::run()
{
    const QString conn = QStringLiteral("yy_lockmove_") + QUuid::createUuid().toString(QUuid::Id128);
    auto report = [this](TakeResult r, const QString& e) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_take = r;
        m_error = e;
        m_reported = true;
        m_cv.notify_all();
    };
    {
        QString error;
        if (!ServerConnection::Open(conn, m_server, m_database, &error)) {
            ServerConnection::Remove(conn);
            report(TakeResult::Failed, error);
            return;
        }
        QSqlDatabase db = QSqlDatabase::database(conn, false);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select LineData from p_LineData(:v0)"));
        q.bindValue(QStringLiteral(":v0"), m_mark);
        TakeResult taken = TakeResult::Failed;
        if (!q.exec() || !q.next())
            error = ServerConnection::ErrorText(q.lastError());
        else
            taken = q.value(0).toInt() == 0 ? TakeResult::Taken : TakeResult::Refused;
        // Reported for every result; without it Take would wait forever.
        report(taken, error);

        if (taken == TakeResult::Taken) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_cv.wait(lock, [this] { return m_command != Command::None; });
            if (m_command == Command::HandOver) {
                const qint64 pid = m_targetPid;
                // Must be unlocked before polling: the loop locks m_mutex again in this same
                // thread, and HandOver needs it to change the command.
                lock.unlock();
                // Let go only once the target queues for the mark, so nobody else gets it in between.
                QElapsedTimer clock;
                clock.start();
                QSqlQuery w(db);
                // The query splits the signed 64-bit key into two unsigned halves. The mask
                // 4294967295 keeps 32 bits, so a key of -1 is looked up as 4294967295 in both
                // classid and objid.
                w.prepare(QLatin1String(WaitingSql));
                for (;;) {
                    w.bindValue(QStringLiteral(":v0"), m_mark);
                    w.bindValue(QStringLiteral(":v1"), pid);
                    // A failed query ends the loop as well; every way out leads to the unlock
                    // below, so the target is not left waiting for the helper.
                    if (!w.exec() || !w.next() || w.value(0).toInt() > 0) break;
                    if (clock.elapsed() > HandOverMs) break;
                    {
                        std::lock_guard<std::mutex> g(m_mutex);
                        if (m_command == Command::Release) break;
                    }
                    QThread::msleep(5);
                }
            } else {
                lock.unlock();
            }
            QSqlQuery u(db);
            u.prepare(QStringLiteral("select pg_advisory_unlock(hashtextextended(:v0, 0))"));
            u.bindValue(QStringLiteral(":v0"), m_mark);
            u.exec();
        }
        // The query is emptied before the close, and db goes out of scope before Remove, because
        // Qt expects no query or handle to use a connection that is being removed.
        q = QSqlQuery();
        db.close();
    }
    ServerConnection::Remove(conn);
}
