#include "core/db/TRmoHelper.h"

#include "core/db/TMyADOQuery.h"

#include <QSqlError>
#include <QSqlQuery>

TRmoHelper* RmoHelper = nullptr;

TRmoHelper::TRmoHelper(int port) : m_port(port) {}

void TRmoHelper::Require() const
{
    if (!Connection.isValid()) {
        if (m_port > 0) throw EDatabaseError(QStringLiteral("远程数据连接尚未提供"));
        throw EDatabaseError(QStringLiteral("数据库没有连接"));
    }
    if (!Connection.isOpen()) throw EDatabaseError(QStringLiteral("数据库没有连接"));
}

namespace {
void run(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) throw EDatabaseError(q.lastError().databaseText().trimmed());
}
} // namespace

int TRmoHelper::BeginTrans()
{
    Require();
    if (m_level == 0) {
        if (!Connection.transaction())
            throw EDatabaseError(Connection.lastError().databaseText().trimmed());
    } else {
        run(Connection, QStringLiteral("SAVEPOINT yy_sp%1").arg(m_level));
    }
    return ++m_level;
}

void TRmoHelper::CommitTrans()
{
    Require();
    if (m_level <= 0) throw EDatabaseError(QStringLiteral("没有进行中的事务"));
    if (m_level == 1) {
        if (!Connection.commit()) {
            const QString msg = Connection.lastError().databaseText().trimmed();
            // A failed commit ends the transaction on the server.
            Connection.rollback();
            m_level = 0;
            throw EDatabaseError(msg);
        }
    } else {
        run(Connection, QStringLiteral("RELEASE SAVEPOINT yy_sp%1").arg(m_level - 1));
    }
    --m_level;
}

void TRmoHelper::RollbackTrans()
{
    Require();
    if (m_level <= 0) return;
    if (m_level == 1) {
        Connection.rollback();
    } else {
        QSqlQuery q(Connection);
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT yy_sp%1").arg(m_level - 1));
    }
    --m_level;
}
