#pragma once
// The transaction object. Every save that writes more than one statement runs
//   RmoHelper->BeginTrans(); statements; WriteUseLog(...); RmoHelper->CommitTrans();
// and rolls back on any error. A nested BeginTrans takes a savepoint.

#include <QSqlDatabase>

class TRmoHelper {
public:
    // port > 0 asks for the remote data client, which this build does not carry yet.
    explicit TRmoHelper(int port = 0);
    TRmoHelper(const TRmoHelper&) = delete;
    TRmoHelper& operator=(const TRmoHelper&) = delete;

    QSqlDatabase Connection;           // the local connection; when valid every operation is local

    int BeginTrans();                  // returns the nesting level (1 for the outermost)
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const { return m_level > 0; }
    int Level() const { return m_level; }
    // The connection was lost and opened again: the server rolled the transaction back.
    void ConnectionReset() { m_level = 0; }

private:
    void Require() const;
    int m_port = 0;
    int m_level = 0;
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
