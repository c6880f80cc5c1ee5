#pragma once
// The transaction object. Every save that writes more than one statement runs
//   RmoHelper->BeginTrans(); statements; WriteUseLog(...); RmoHelper->CommitTrans();
// and rolls back on any error. A nested BeginTrans takes a savepoint.
//
// With a local connection (the program's normal operation) everything runs on it. Without one,
// and with the remote data client of a helper made for a port, everything goes to the remote
// data server (the remote mode, which only LoadNet enters).

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class TMyADOQuery;
class TRmoClient;

class TRmoHelper {
public:
    // port > 0 also makes the remote data client for "127.0.0.1" and that port.
    explicit TRmoHelper(int port = 0);
    ~TRmoHelper();
    TRmoHelper(const TRmoHelper&) = delete;
    TRmoHelper& operator=(const TRmoHelper&) = delete;

    QSqlDatabase Connection;           // the local connection; when valid every operation is local

    int BeginTrans();                  // returns the nesting level (1 for the outermost)
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const { return m_level > 0; }
    int Level() const { return m_level; }
    // The connection was lost: the server rolled the transaction back. Until the caller rolls it
    // back too (every level), no statement of it runs and a commit fails; nothing of it can end up
    // written outside a transaction on the new session.
    void ConnectionReset() { m_lost = m_level > 0; }
    bool TransactionLost() const { return m_lost; }

    // The remote data client; null for a helper made for port 0.
    TRmoClient* Client() const { return m_client.get(); }
    // True when operations go to the remote data server.
    bool Remote() const { return !Connection.isValid() && m_client; }

    // With a text: OpenSQL of the text. Without: the query's own statement and parameters
    // (locally its plain open; remotely the statement and its typed values).
    TMyADOQuery& OpenQuery(TMyADOQuery& query, const QString& sql);
    // Executes the query's statement with its parameters; query.RowsAffected is set. Locally
    // 9999, remotely the rows affected.
    int ExecQuery(TMyADOQuery& query);
    // Locally the script runner in open mode on the local connection; remotely an open of the text.
    void OpenSQL(TMyADOQuery& query, const QString& sql);
    // Locally the script runner in execute mode (9999); remotely an execute (rows affected).
    int ExecText(const QString& sql);
    // Connects the remote data client (and asks the server kind); false without a client.
    bool Connect(const QString& host, int port);

private:
    void Require() const;
    std::unique_ptr<TRmoClient> m_client;
    int m_level = 0;
    bool m_lost = false; // the transaction went with a lost connection
};

// The program's transaction object on the main connection.
extern TRmoHelper* RmoHelper;

// Runs body inside a transaction on RmoHelper: commits when it returns, rolls back
// and rethrows when it throws.
template <typename F>
void InTransaction(F&& body)
{
    RmoHelper->BeginTrans();
    try {
        body();
        RmoHelper->CommitTrans();
    } catch (...) {
        RmoHelper->RollbackTrans();
        throw;
    }
}

// Runs body (returning an optional refusal message) inside a transaction on RmoHelper: a refusal
// rolls back and is returned, nothing commits; an error rolls back and is rethrown.
template <typename F>
std::optional<QString> InRefusableTransaction(F&& body)
{
    RmoHelper->BeginTrans();
    try {
        std::optional<QString> refusal = body();
        if (refusal)
            RmoHelper->RollbackTrans();
        else
            RmoHelper->CommitTrans();
        return refusal;
    } catch (...) {
        RmoHelper->RollbackTrans();
        throw;
    }
}

// True for the error of a transaction that lost a race with another one and that the server rolled
// back whole: a deadlock (SQLSTATE 40P01) or a serialization failure (40001). Run again from its
// start, such a transaction sees the other one's result and goes through.
bool IsTransactionConflict(const QString& message);

// InTransaction, run once more from the start when it lost such a race and the transaction was the
// outermost one (a nested one cannot: the race rolled its outer transaction back too). The body must
// be safe to run twice: everything it wrote in the first run was rolled back.
void InRetriedTransaction(const std::function<void()>& body);
