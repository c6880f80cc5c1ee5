/*
 * Carries nested transactions on one counter, m_level: the step from 0 to 1 is a real transaction,
 * deeper steps are savepoints, and both go to the local connection or the remote client as
 * Remote() decides. Queries and SQL texts take the same fork. Once the local connection is lost,
 * m_lost makes commits fail until RollbackTrans has counted the levels back to 0. The free
 * functions at the end work on RmoHelper: they rerun a transaction after a conflict and note its
 * id.
 */
#include "core/db/TRmoHelper.h"

#include "core/db/CommitOutcome.h"
#include "core/db/KeptStatements.h"
#include "core/db/ScriptRunner.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/remote/TRmoClient.h"

#include <QSqlError>
#include <QSqlQuery>

TRmoHelper* RmoHelper = nullptr;

TRmoHelper::TRmoHelper(int port)
{
    if (port > 0) m_client = std::make_unique<TRmoClient>(QStringLiteral("127.0.0.1"), port);
}

// Defined here because destroying the unique_ptr needs the complete TRmoClient, which the header
// only declares.
TRmoHelper::~TRmoHelper() = default;

// The gate before local work: a lost connection is restored or the call throws. Remote work
// passes, since its Connection is invalid by definition.
void TRmoHelper::Require() const
{
    if (Remote()) return;
    if (!Connection.isValid()) throw EDatabaseError(QStringLiteral("数据库没有连接"));
    EnsureConnection(Connection);
}

namespace {
void run(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (q.exec(sql)) return;
    if (IsConnectionLost(q.lastError(), db) || ConnectionBroken(db)) ThrowConnectionLost(db);
    throw EDatabaseError(q.lastError().databaseText().trimmed());
}

// Runs the query on its own connection, whatever its NetChain says.
template <typename F>
void locally(TMyADOQuery& query, F&& body)
{
    const bool net = query.NetChain;
    query.NetChain = false;
    try {
        body();
    } catch (...) {
        // A failed body must not leave the query switched to local, so NetChain is put back before
        // the rethrow.
        query.NetChain = net;
        throw;
    }
    query.NetChain = net;
}
} // namespace

// The first call starts the transaction and returns 1, the second sends SAVEPOINT yy_sp1 and
// returns 2, the third yy_sp2 and returns 3. The count rises only at the end, so a throw leaves it
// unchanged; InTransaction relies on this, as it calls BeginTrans outside its try.
int TRmoHelper::BeginTrans()
{
    Require();
    if (Remote()) {
        if (m_level == 0) m_client->RmoBeginTrans();
        else m_client->RmoExec(QStringLiteral("SAVEPOINT yy_sp%1").arg(m_level));
    } else if (m_level == 0) {
        ForgetTransactionId(Connection);
        if (!Connection.transaction()) {
            if (!IsConnectionLost(Connection.lastError(), Connection) && !ConnectionBroken(Connection))
                throw EDatabaseError(Connection.lastError().databaseText().trimmed());
            // The server went away while the program was idle: nothing has begun yet, so once the
            // connection is back the transaction begins on it.
            try {
                ThrowConnectionLost(Connection);
            } catch (const EDatabaseError& e) {
                // ThrowConnectionLost throws even when reconnecting worked, and only the message
                // tells: LostConnectionMessage means the connection is back, anything else goes on
                // to the caller.
                if (e.Message() != QString::fromUtf8(LostConnectionMessage)) throw;
            }
            if (!Connection.transaction()) ThrowConnectionLost(Connection);
        }
    } else {
        run(Connection, QStringLiteral("SAVEPOINT yy_sp%1").arg(m_level));
    }
    return ++m_level;
}

// At level 3 this releases yy_sp2, at level 1 it commits. The outermost sets m_level to 0 before
// sending, so after a failed commit the RollbackTrans in InTransaction finds nothing to do. A
// nested level drops only once its release succeeded, so a failure leaves it to the rollback.
void TRmoHelper::CommitTrans()
{
    if (m_lost) {
        // Nothing to commit: the server rolled it back with the lost connection. As with any
        // failed commit, the outermost ends here and a nested one is left to the rollback.
        if (m_level == 1) {
            m_level = 0;
            m_lost = false;
            if (this == RmoHelper) SetCommitSubject(QString());
        }
        throw EDatabaseError(QString::fromUtf8(LostConnectionMessage));
    }
    Require();
    if (m_level <= 0) throw EDatabaseError(QStringLiteral("没有进行中的事务"));
    if (Remote()) {
        if (m_level == 1) {
            m_level = 0; // a failed commit ends the transaction on the server too
            if (this == RmoHelper) SetCommitSubject(QString());
            m_client->RmoCommit();
            return;
        }
        m_client->RmoExec(QStringLiteral("RELEASE SAVEPOINT yy_sp%1").arg(m_level - 1));
    } else if (m_level == 1) {
        // Whatever its answer, the commit ends the transaction on the server; an answer lost on
        // the way is made up for by asking the server what became of it.
        m_level = 0;
        QString subject;
        if (this == RmoHelper) {
            subject = CommitSubject();
            SetCommitSubject(QString());
        }
        CommitKnowingOutcome(Connection, subject);
        return;
    } else {
        run(Connection, QStringLiteral("RELEASE SAVEPOINT yy_sp%1").arg(m_level - 1));
    }
    --m_level;
}

void TRmoHelper::RollbackTrans()
{
    if (m_level <= 0) return;
    // The server rolled back what went with a lost connection: nothing to send.
    if (!Remote() && (!Connection.isValid() || !Connection.isOpen() || ConnectionBroken(Connection))) m_lost = true;
    // Lost levels are only counted down: from level 2 it takes two calls, and the second clears
    // m_lost. This must come before Require, which could reconnect and let the rollback go to a
    // session that never had the transaction.
    if (m_lost) {
        if (--m_level == 0) {
            m_lost = false;
            if (this == RmoHelper) SetCommitSubject(QString());
        }
        return;
    }
    Require();
    if (Remote()) {
        const int level = m_level--;
        if (level == 1 && this == RmoHelper) SetCommitSubject(QString());
        if (level == 1) m_client->RmoRollback();
        else m_client->RmoExec(QStringLiteral("ROLLBACK TO SAVEPOINT yy_sp%1").arg(level - 1));
        return;
    }
    if (m_level == 1) {
        if (this == RmoHelper) SetCommitSubject(QString());
        ForgetTransactionId(Connection);
        Connection.rollback();
    } else {
        QSqlQuery q(Connection);
        // Rolling back to a savepoint keeps the savepoint itself. A later BeginTrans at this level
        // sets the same name again, and the newest one of that name is then used.
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT yy_sp%1").arg(m_level - 1));
    }
    --m_level;
}

TMyADOQuery& TRmoHelper::OpenQuery(TMyADOQuery& query, const QString& sql)
{
    if (!sql.isEmpty()) {
        OpenSQL(query, sql);
    } else if (Remote()) {
        QVector<QVariant> values;
        // Must precede StatementText, which collects the parameter values that the master row
        // fills in here.
        query.BindMasterFields();
        const QString text = query.StatementText(&values);
        m_client->RmoOpen(query, text, values);
    } else {
        locally(query, [&] {
            query.Close();
            query.Open();
        });
    }
    return query;
}

int TRmoHelper::ExecQuery(TMyADOQuery& query)
{
    if (Remote()) {
        QVector<QVariant> values;
        query.BindMasterFields();
        const QString text = query.StatementText(&values);
        return query.RowsAffected = m_client->RmoExec(text, values);
    }
    locally(query, [&] { query.ExecSQL(); });
    return 9999;
}

void TRmoHelper::OpenSQL(TMyADOQuery& query, const QString& sql)
{
    if (Remote()) {
        m_client->RmoOpen(query, sql);
        return;
    }
    Require();
    query.Close();
    // The query stays on this connection after the call; locally restores only NetChain.
    query.SetConnection(Connection);
    locally(query, [&] { RunSQLScript(query, sql, 'O'); });
}

int TRmoHelper::ExecText(const QString& sql)
{
    if (Remote()) return m_client->RmoExec(sql);
    Require();
    TMyADOQuery query(Connection);
    RunSQLScript(query, sql, 'E');
    return 9999;
}

bool TRmoHelper::Connect(const QString& host, int port)
{
    return m_client && m_client->RmoConnect(host, port);
}

bool IsTransactionConflict(const QString& message)
{
    // The error carries only text, so the SQLSTATE is looked for at its end; without trimming, a
    // line break after "(40001)" would hide it.
    const QString m = message.trimmed();
    return m.endsWith(QLatin1String("(40P01)")) || m.endsWith(QLatin1String("(40001)")) ||
           m.contains(QLatin1String("deadlock detected")) || m.contains(QLatin1String("could not serialize access"));
}

void InRetriedTransaction(const std::function<void()>& body)
{
    // Taken before the body runs, while the level still tells whether this call opens the
    // outermost transaction.
    const bool outermost = !RmoHelper || !RmoHelper->InTransaction();
    try {
        InTransaction(body);
    } catch (const EDatabaseError& e) {
        if (!outermost || !IsTransactionConflict(e.Message())) throw;
        // By now InTransaction has rolled the first run back. A conflict in this second run goes
        // to the caller.
        InTransaction(body);
    }
}

bool InOwnLocalTransaction()
{
    return RmoHelper && RmoHelper->InTransaction() && !RmoHelper->Remote() &&
           RmoHelper->Connection.connectionName() == kMainConnection;
}

void NoteOpenTransactionId(const QString& xid)
{
    if (InOwnLocalTransaction()) NoteTransactionId(RmoHelper->Connection, xid);
}
