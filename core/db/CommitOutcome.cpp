#include "core/db/CommitOutcome.h"

#include "core/db/KeptStatements.h"
#include "core/db/TMyADOQuery.h"
#include "core/debuglog/DebugLog.h"
#include "platform/Notice.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QHash>
#include <QUuid>
#include <libpq-fe.h>

std::function<void(QSqlDatabase db, CommitStep step)> CommitFaultHook;

namespace {
QString& Subject()
{
    static QString subject;
    return subject;
}
} // namespace

namespace {
struct NotedId {
    QString xid;
    int pid = 0;
};
QHash<QString, NotedId>& NotedIds()
{
    static QHash<QString, NotedId> noted;
    return noted;
}
int BackendPid(const QSqlDatabase& db);
} // namespace

void NoteTransactionId(const QSqlDatabase& db, const QString& xid)
{
    const int pid = BackendPid(db);
    if (pid <= 0 || xid.isEmpty()) return;
    NotedIds().insert(db.connectionName(), NotedId{xid, pid});
}

void ForgetTransactionId(const QSqlDatabase& db)
{
    NotedIds().remove(db.connectionName());
}

QString TransactionIdColumn()
{
    return QStringLiteral("pg_current_xact_id()::text");
}

void SetCommitSubject(const QString& subject)
{
    Subject() = subject;
}

QString CommitSubject()
{
    return Subject();
}

QString CommitUnknownMessage(const QString& subject)
{
    const QString head = QStringLiteral("与数据库服务的连接在保存的最后一步中断，现在不能确定刚才的操作是否已经完成。");
    if (subject.isEmpty())
        return head + QStringLiteral("请稍后在操作日志中查看刚才的操作是否已经记入：已经记入就不要重新操作；"
                                     "没有记入再重新操作。");
    return head + QStringLiteral("请稍后查看%1是否已经记入：已经记入就不要重新操作；没有记入再重新操作。").arg(subject);
}

QString CommitDoneNoticeText(const QString& subject)
{
    const QString what = subject.isEmpty() ? QString() : QStringLiteral("（%1）").arg(subject);
    return QStringLiteral("与数据库服务的连接在保存的最后一步中断。服务器确认刚才的操作%1已经完成，不需要重新操作。").arg(what);
}

bool IsConnectionLossMessage(const QString& message)
{
    return message == QString::fromUtf8(LostConnectionMessage) || message == QString::fromUtf8(ReconnectFailedMessage) ||
           message.startsWith(QStringLiteral("与数据库服务的连接在保存的最后一步中断"));
}

namespace {

enum class Outcome { Committed, Aborted, Unknown };

PGconn* PgConn(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen() || !db.driver()) return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid()) return nullptr;
    const char* type = h.typeName();
    if (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0) return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

int BackendPid(const QSqlDatabase& db)
{
    PGconn* conn = PgConn(db);
    return conn && PQstatus(conn) == CONNECTION_OK ? PQbackendPID(conn) : 0;
}

bool LostState(const char* state)
{
    return state && (qstrncmp(state, "08", 2) == 0 || qstrncmp(state, "57P", 3) == 0);
}

// The plain commit of the query class's driver, for connections this cannot look into.
void PlainCommit(QSqlDatabase db)
{
    if (db.commit()) return;
    const QSqlError error = db.lastError();
    if (IsConnectionLost(error, db) || ConnectionBroken(db)) ThrowConnectionLost(db);
    db.rollback();
    throw EDatabaseError(error.databaseText().trimmed());
}

enum class Answer { Committed, Refused, Lost };

// Sends COMMIT and reads its answer; *refusal holds the server's text when it refused.
Answer SendCommit(QSqlDatabase db, PGconn* conn, QString* refusal)
{
    if (CommitFaultHook) CommitFaultHook(db, CommitStep::BeforeSend);
    if (!PQsendQuery(conn, "COMMIT")) return Answer::Lost;
    if (CommitFaultHook) CommitFaultHook(db, CommitStep::Sent);
    bool committed = false, lost = false, refused = false;
    while (PGresult* r = PQgetResult(conn)) {
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_COMMAND_OK) {
            // A transaction the server had failed already answers "ROLLBACK".
            if (qstrcmp(PQcmdStatus(r), "COMMIT") == 0) committed = true;
            else refused = true;
        } else {
            const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            if (!state || LostState(state)) {
                lost = true;
            } else {
                refused = true;
                *refusal = QString::fromUtf8(PQresultErrorMessage(r)).trimmed() +
                           QStringLiteral("(%1)").arg(QString::fromLatin1(state));
            }
        }
        PQclear(r);
        if (PQstatus(conn) == CONNECTION_BAD) break;
    }
    if (committed) return Answer::Committed;
    if (lost || PQstatus(conn) == CONNECTION_BAD) return Answer::Lost;
    if (refused && refusal->isEmpty()) *refusal = QStringLiteral("数据库服务拒绝了提交，刚才的操作没有保存。");
    return Answer::Refused;
}

// pg_xact_status of the transaction, asked on a working connection to the same server. A
// transaction still in progress belongs to the old session, which has not noticed yet that the
// program is gone: it is ended (waiting until it has ended), and the server asked once more.
Outcome AskOutcome(QSqlDatabase ask, const QString& xid, int oldPid)
{
    for (int round = 0; round < 2; ++round) {
        QSqlQuery q(ask);
        if (!q.prepare(QStringLiteral("select pg_xact_status(cast(? as xid8))"))) return Outcome::Unknown;
        q.addBindValue(xid);
        if (!q.exec() || !q.next() || q.value(0).isNull()) return Outcome::Unknown;
        const QString status = q.value(0).toString();
        if (status == QLatin1String("committed")) return Outcome::Committed;
        if (status == QLatin1String("aborted")) return Outcome::Aborted;
        if (round == 1 || oldPid <= 0) return Outcome::Unknown;
        // The old session's own transaction id (32 bits) makes sure it is that session still.
        const QString xid32 = QString::number(xid.toULongLong() & 0xffffffffULL);
        QSqlQuery end(ask);
        if (!end.prepare(QStringLiteral("select pg_terminate_backend(pid, 10000) from pg_stat_activity"
                                        " where pid = ? and backend_xid = cast(? as xid)")))
            return Outcome::Unknown;
        end.addBindValue(oldPid);
        end.addBindValue(xid32);
        if (!end.exec()) {
            DebugLog(QStringLiteral("不能结束原来的数据库会话：%1").arg(end.lastError().text()));
            return Outcome::Unknown;
        }
    }
    return Outcome::Unknown;
}

// The outcome of transaction xid whose commit answer was lost on db (session oldPid). *back: the
// connection works again.
Outcome LearnOutcome(QSqlDatabase db, const QString& xid, int oldPid, bool* back)
{
    *back = ReconnectAfterLoss(db);
    if (*back) return AskOutcome(QSqlDatabase::database(db.connectionName(), false), xid, oldPid);
    // Not back for the program (yet): a connection of its own to the same server asks.
    const QString name = QStringLiteral("yy_commit_outcome_") + QUuid::createUuid().toString(QUuid::Id128);
    Outcome outcome = Outcome::Unknown;
    {
        QSqlDatabase own = QSqlDatabase::cloneDatabase(db, name);
        if (own.open()) outcome = AskOutcome(own, xid, oldPid);
        own.close();
    }
    QSqlDatabase::removeDatabase(name);
    return outcome;
}

} // namespace

void CommitKnowingOutcome(QSqlDatabase db, const QString& subject)
{
    PGconn* conn = PgConn(db);
    if (!conn || PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) != PQTRANS_INTRANS) {
        PlainCommit(db);
        return;
    }
    // The transaction's id; none when it wrote nothing, and then nothing of it can be booked.
    // A statement of this very transaction in this session may have returned it already.
    QString xid;
    const NotedId noted = NotedIds().take(db.connectionName());
    if (!noted.xid.isEmpty() && noted.pid == PQbackendPID(conn)) xid = noted.xid;
    if (xid.isEmpty()) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select pg_current_xact_id_if_assigned()::text")) || !q.next()) {
            const QSqlError error = q.lastError();
            if (IsConnectionLost(error, db) || ConnectionBroken(db)) ThrowConnectionLost(db);
            PlainCommit(db);
            return;
        }
        xid = q.value(0).toString();
    }
    if (xid.isEmpty()) {
        PlainCommit(db);
        return;
    }
    const int oldPid = PQbackendPID(conn);
    QString refusal;
    switch (SendCommit(db, conn, &refusal)) {
    case Answer::Committed:
        return;
    case Answer::Refused:
        throw EDatabaseError(refusal);
    case Answer::Lost:
        break;
    }
    bool back = false;
    const Outcome outcome = LearnOutcome(db, xid, oldPid, &back);
    switch (outcome) {
    case Outcome::Committed:
        DebugLog(QStringLiteral("提交时与数据库服务的连接中断；服务器确认事务 %1 已经提交").arg(xid));
        Notice::Info(CommitDoneNoticeText(subject));
        return;
    case Outcome::Aborted:
        DebugLog(QStringLiteral("提交时与数据库服务的连接中断；服务器确认事务 %1 没有提交").arg(xid));
        throw EDatabaseError(QString::fromUtf8(back ? LostConnectionMessage : ReconnectFailedMessage));
    case Outcome::Unknown:
        break;
    }
    DebugLog(QStringLiteral("提交时与数据库服务的连接中断；事务 %1 的结果不能得知").arg(xid));
    throw EDatabaseError(CommitUnknownMessage(subject));
}
