#pragma once
// A test database with a little of everything a dump has to carry (numbers, Chinese text, binary
// data, nulls, an index, a view, a sequence), the backup target of the test cluster, and hooks
// that close and reopen the main connection the way the data module does.

#include "core/backup/DatabaseBackup.h"
#include "core/server/SetOwnership.h"
#include "tests/harness/DbTest.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace yytest {

class BackupDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        exec("create table if not exists sys_setup (carid varchar(100))");
        exec("create table bk_goods (id integer primary key, name varchar(100), price numeric(19,4), "
             "pic bytea, note text)");
        exec("insert into bk_goods select g, '阿莫西林胶囊' || g, (g * 1.2345)::numeric(19,4), "
             "decode(md5(g::text), 'hex'), case when g % 7 = 0 then null else 'note ' || g end "
             "from generate_series(1, 3000) g");
        exec("create index bk_goods_name on bk_goods (name)");
        exec("create view bk_cheap as select id, name from bk_goods where price < 100");
        exec("create sequence bk_seq start 500");
        exec("select nextval('bk_seq')");
        // The set belongs to its own role, as every set of the program does.
        QString error;
        ASSERT_GE(SetOwnership::SecureSet(db(), target().server, dbName(), setRole(), nullptr, &error), 0)
            << qPrintable(error);
        // What the test makes from here on is the role's too.
        exec(QStringLiteral("set role %1").arg(ServerConnection::QuoteIdentifier(setRole())));
    }

    QString setRole() const { return SetOwnership::RoleOf(dbName()); }

    // The target as an attacker's tool sees it: dumps made logged in as the administrator.
    BackupTarget adminTarget(const QString& database) const
    {
        BackupTarget t = target();
        t.database = database;
        t.owner = t.server;
        return t;
    }

    BackupTarget target() const
    {
        const ClusterInfo& info = TestCluster::Instance().Info();
        BackupTarget t;
        t.server.host = info.host;
        t.server.port = info.port;
        t.server.user = info.user;
        t.database = dbName();
        t.binDir = TestCluster::BinDir();
        return t;
    }

    RestoreHooks hooks()
    {
        RestoreHooks h;
        h.closeConnections = [this] {
            ++closed;
            QSqlDatabase::database(kMainConnection, false).close();
        };
        h.reconnect = [this](QString* error) {
            ++reconnected;
            QSqlDatabase db = QSqlDatabase::database(kMainConnection, false);
            if (db.open()) return true;
            if (error) *error = db.lastError().text();
            return false;
        };
        return h;
    }

    // The rows of the fixture in one value.
    QString checksum()
    {
        return scalar("select md5(string_agg(t::text, '|' order by id)) || ':' || "
                      "(select last_value from bk_seq) || ':' || (select count(*) from pg_views where viewname = "
                      "'bk_cheap') "
                      "from bk_goods t")
            .toString();
    }

    // Databases of the cluster that a restore would have left behind.
    QStringList strayDatabases()
    {
        const QString prefix = QString(dbName()).replace(QLatin1String("_"), QLatin1String("\\_"));
        return scalar("select coalesce(string_agg(datname, ','), '') from pg_database "
                      "where datname like :v0 or datname like :v1",
                      QVariantList{QString(prefix + QStringLiteral("\\_rst\\_%")),
                                   QString(prefix + QStringLiteral("\\_old\\_%"))})
            .toString()
            .split(QLatin1Char(','), Qt::SkipEmptyParts);
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    int closed = 0;
    int reconnected = 0;
};

} // namespace yytest
