#pragma once
// Moves the operator's one-login mark to another account set without a moment in which nobody
// holds it there.
//
// The mark is a session-level advisory lock of the account-set database (p_LineData), so it
// belongs to the connection that took it. A switch of account sets first takes the mark in the
// new set on a connection of its own (Take: refused when the operator is logged in there
// already); the program's main connection is then opened on the new set and queues for the
// mark (HandOver), and only once it waits does the helper connection let go, so the server
// grants the mark straight to the main connection.
//
// The helper connection lives in a thread of its own: the main thread is blocked in the
// queueing statement while the helper lets go.

#include "core/server/ServerConnection.h"

#include <QSqlDatabase>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

// The name of the operator's one-login mark, as the login takes it (TDM::GetUse, p_LineData).
QString LoginMarkName(const QString& userName);

// Takes the operator's mark on any connection db (TDM::GetUse takes it on the main connection):
// 0 taken (now held by db's session), 1 held already (by another session or this one), -1
// error (in *error).
int TakeLoginMark(QSqlDatabase db, const QString& userName, QString* error = nullptr);
// Lets go of the operator's mark held by db's session (nothing when not held).
void ReleaseLoginMark(QSqlDatabase db, const QString& userName);

class LoginLockMove {
public:
    enum class TakeResult { Taken, Refused, Failed };

    // mark: the name that p_LineData locks (the login's mark name of the operator).
    LoginLockMove(ServerParams server, QString database, QString mark);
    // Lets go of a mark taken and not handed over.
    ~LoginLockMove();
    LoginLockMove(const LoginLockMove&) = delete;
    LoginLockMove& operator=(const LoginLockMove&) = delete;

    // Takes the mark in the database on the helper connection.
    TakeResult Take(QString* error = nullptr);

    // Hands the mark over to `target` (open on the same database, in this thread). True when
    // target holds it; on false the helper has let go and target may not hold it.
    bool HandOver(QSqlDatabase target, QString* error = nullptr);

    // Lets go of the mark on the helper connection (nothing when not taken).
    void Release();

    // How long the helper waits for the target to queue, and the target for the mark.
    static constexpr int HandOverMs = 10000;

private:
    enum class Command { None, HandOver, Release };
    void run();
    void finish();

    ServerParams m_server;
    QString m_database;
    QString m_mark;

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_reported = false;
    TakeResult m_take = TakeResult::Failed;
    QString m_error;
    Command m_command = Command::None;
    qint64 m_targetPid = 0;
};
