/*
 * Gives each test a new SQLite file with a three-row goods table, a data server over that file on
 * the loopback address, and a client that holds matching credentials but is not yet connected.
 * Tests send statements through the client and check the outcome through a separate local
 * connection to the same file. A test therefore calls RmoConnect itself, after changing settings
 * or server behaviour if it needs to.
 */
#pragma once
// A loopback data server over a fresh SQLite file, and a client for it.

#include "core/db/TMyADOQuery.h"
#include "core/db/remote/TRmoClient.h"
#include "tests/harness/RemoteDataServer.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace yytest {

inline const QString kRemoteUser = QStringLiteral("clerk");
// Mixes ASCII with Chinese characters, so its bytes differ between UTF-8 and GBK and a search of
// the traffic has to look for both.
inline const QString kRemotePassword = QStringLiteral("s3cret-密码");

class RemoteFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("server.db"));
        {
            // The handle ends with this block, but the connection stays registered under its name,
            // which is how localDb() finds it again.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), localName());
            db.setDatabaseName(m_file);
            ASSERT_TRUE(db.open());
            local("create table goods (id integer primary key, name text, price numeric, qty real, "
                  "flag integer, note text, pic blob)");
            local("insert into goods values (1, '阿莫西林胶囊', '12.3400', 2.5, 1, null, x'00ff27')");
            local("insert into goods values (2, 'it''s “药”', '0.0001', null, 0, 'a;b', null)");
            // Holds an empty text and an empty blob where row 2 has a null blob, so tests can tell
            // empty from null.
            local("insert into goods values (3, null, '-99999.9999', 1e10, null, '', x'')");
        }
        server = std::make_unique<RemoteDataServer>(m_file);
        server->SetUser(kRemoteUser, kRemotePassword);
        ASSERT_TRUE(server->Start());
        client = std::make_unique<TRmoClient>(QStringLiteral("127.0.0.1"), server->port());
        client->SetSettings(settings());
    }

    void TearDown() override
    {
        // The client goes first, so it never sees its server vanish and starts no reconnect during
        // teardown.
        client.reset();
        server.reset();
        QSqlDatabase::removeDatabase(localName());
    }

    static RmoSettings settings(const QString& password = kRemotePassword)
    {
        RmoSettings s;
        s.UserName = kRemoteUser;
        s.Password = password;
        s.ExtraText = QStringLiteral("门店01");
        // Short, so a lost server is noticed well within the 8000 ms that waitFor allows.
        s.KeepAliveMs = 150;
        s.SocketTimeoutMs = 2000;
        s.RequestTimeoutMs = 8000;
        return s;
    }

    static QString localName() { return QStringLiteral("remote_local"); }
    QSqlDatabase localDb() const { return QSqlDatabase::database(localName()); }
    void local(const char* sql)
    {
        QSqlQuery q(localDb());
        ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
    }
    QVariant localScalar(const QString& sql)
    {
        QSqlQuery q(localDb());
        // A failed statement and an empty result both give an invalid QVariant.
        if (!q.exec(sql) || !q.next()) return QVariant();
        return q.value(0);
    }

    static bool waitFor(const std::function<bool()>& cond, int ms = 8000)
    {
        QElapsedTimer t;
        t.start();
        // The condition is tested before the clock, so one that already holds succeeds whatever
        // the limit.
        while (!cond()) {
            if (t.elapsed() > ms) return false;
            QThread::msleep(20);
        }
        return true;
    }

    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<RemoteDataServer> server;
    std::unique_ptr<TRmoClient> client;
};

} // namespace yytest
