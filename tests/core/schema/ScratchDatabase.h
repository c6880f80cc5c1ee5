/*
 * Creates a uniquely named, empty PostgreSQL database for a test and ties its life to one object.
 * The constructor creates it over a shared admin connection and then connects to it under the
 * caller's connection name; db() looks that connection up again, and the destructor closes it
 * before the database is dropped.
 */
#pragma once
// An empty database of the test cluster (not cloned from the template), opened under its own
// connection name and dropped again when the object goes.

#include "tests/harness/TestCluster.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <gtest/gtest.h>
#include <unistd.h>

namespace yytest {

class ScratchDatabase {
public:
    explicit ScratchDatabase(const QString& connectionName) : m_connection(connectionName)
    {
        static QAtomicInt counter;
        // The process id keeps parallel test processes apart, the counter keeps the objects of one
        // process apart.
        m_name = QStringLiteral("scratch_%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1));
        {
            QSqlDatabase admin = adminConnection();
            QSqlQuery q(admin);
            if (!q.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(m_name)))
                ADD_FAILURE() << "cannot create " << qPrintable(m_name) << ": " << qPrintable(q.lastError().text());
        }
        TestCluster::Instance().Connect(m_connection, m_name);
    }
    ~ScratchDatabase()
    {
        // PostgreSQL refuses to drop a database that still has sessions, so the connection has to
        // be closed and removed first.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
        TestCluster::Instance().DropDatabase(m_name);
    }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_connection, false); }
    const QString& name() const { return m_name; }

private:
    static QSqlDatabase adminConnection()
    {
        const QString conn = QStringLiteral("yytest_admin");
        return QSqlDatabase::contains(conn) ? QSqlDatabase::database(conn)
                                            : TestCluster::Instance().Connect(conn, QStringLiteral("postgres"));
    }

    QString m_connection;
    QString m_name;
};

} // namespace yytest
