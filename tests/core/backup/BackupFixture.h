#pragma once
// A test set with a little of everything a dump has to carry (numbers, Chinese text, binary data,
// nulls, an index, a sequence) in the program's own tables, the backup target of the test cluster, and hooks
// that close and reopen the main connection the way the data module does.

#include "core/backup/DatabaseBackup.h"
#include "core/server/SetOwnership.h"
#include "tests/harness/DbTest.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace yytest {

// Overwrites, in a dump's table of contents, the text of the entry that begins with `anchor` with
// `payload` (padded with blanks to the same length, so that nothing after it moves): a hostile
// archive as one would craft it by hand. The longest such entry when there are several.
inline bool replaceEntryText(QByteArray& dump, const QByteArray& anchor, const QByteArray& payload)
{
    qsizetype best = -1, bestLength = 0;
    for (qsizetype at = dump.indexOf(anchor); at >= 5; at = dump.indexOf(anchor, at + 1)) {
        // A text is stored as a sign byte and a 4-byte little-endian length before its bytes.
        if (dump[at - 5] != 0) continue;
        const quint32 length = quint8(dump[at - 4]) | quint8(dump[at - 3]) << 8 | quint8(dump[at - 2]) << 16 |
                               quint32(quint8(dump[at - 1])) << 24;
        if (length < quint32(anchor.size()) || at + qsizetype(length) > dump.size()) continue;
        if (qsizetype(length) > bestLength) {
            best = at;
            bestLength = length;
        }
    }
    if (best < 0 || payload.size() > bestLength) return false;
    dump.replace(best, bestLength, QByteArray(payload + QByteArray(bestLength - payload.size(), ' ')));
    return true;
}

class BackupDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The program's own tables only (a backup holds nothing else): numbers, Chinese text,
        // nulls and a sequence in the top-up rules, binary data in the company's logo.
        exec("insert into hyczyh (id, mc, czje, yhje, bz) overriding system value select g, '阿莫西林胶囊' || g, "
             "(g * 1.2345)::numeric(19,4), g % 10, case when g % 7 = 0 then null else 'note ' || g end "
             "from generate_series(1, 3000) g");
        exec("select setval('hyczyh_id_seq', 3500)");
        exec("delete from Company");
        exec("insert into Company (C_Name, C_Image) values ('沐禾药店', decode(repeat(md5('logo'), 64), 'hex'))");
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
                      "(select last_value from hyczyh_id_seq) || ':' || "
                      "(select md5(string_agg(encode(C_Image, 'hex'), ',')) from Company) || ':' || "
                      "(select count(*) from pg_indexes where indexname = 'uselog_date_time') from hyczyh t")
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
