// Backup to "*.Dat", restore by loading into a new database and swapping names, the packed form,
// and the refusal of files that are not a complete backup of an account set.

#include "core/backup/DatabaseBackup.h"
#include "core/backup/PackedBackupFile.h"
#include "tests/core/backup/BackupFixture.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <gtest/gtest.h>

using yytest::BackupDbTest;
using yytest::TestCluster;

namespace {

QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& name, const QByteArray& data)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Records the progress reports and checks that they only go forward.
struct ProgressLog {
    QList<int> percents;
    BackupProgress callback()
    {
        return [this](int p, const QString& stage) {
            EXPECT_FALSE(stage.isEmpty());
            percents << p;
        };
    }
    void expectComplete() const
    {
        ASSERT_FALSE(percents.isEmpty());
        for (int i = 1; i < percents.size(); ++i)
            EXPECT_GE(percents[i], percents[i - 1]);
        EXPECT_EQ(percents.first(), 0);
        EXPECT_EQ(percents.last(), 100);
    }
};

TEST(BackupFileName, YearMonthDayHourMinuteWithoutLeadingZeros)
{
    struct Case {
        QDateTime when;
        const char* name;
    };
    const Case cases[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(9, 7)), "2024_3_5_9_7.Dat"},
        {QDateTime(QDate(2024, 12, 1), QTime(8, 0)), "2024_12_1_8_0.Dat"},
        {QDateTime(QDate(2025, 10, 31), QTime(23, 59, 59)), "2025_10_31_23_59.Dat"},
        {QDateTime(QDate(2026, 1, 1), QTime(0, 0)), "2026_1_1_0_0.Dat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DatabaseBackup::BackupFileName(c.when), QString::fromLatin1(c.name));
    EXPECT_EQ(DatabaseBackup::BackupFilePath(QStringLiteral("  /srv/备份 "), cases[1].when),
              QStringLiteral("/srv/备份/2024_12_1_8_0.Dat"));
}

TEST_F(BackupDbTest, BackupThenRestoreGivesBackTheRows)
{
    const QString before = checksum();
    const QString file = path(DatabaseBackup::BackupFileName(QDateTime(QDate(2024, 3, 5), QTime(9, 7))));
    ProgressLog backupProgress;
    QString error;
    ASSERT_TRUE(DatabaseBackup::Backup(target(), file, backupProgress.callback(), &error)) << qPrintable(error);
    EXPECT_TRUE(readAll(file).startsWith("PGDMP"));
    backupProgress.expectComplete();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("2024_3_5_9_7.Dat")});

    exec("delete from bk_goods where id % 3 = 0");
    exec("update bk_goods set name = 'changed', price = 0 where id < 100");
    exec("drop view bk_cheap");
    exec("select setval('bk_seq', 9000)");
    ASSERT_NE(checksum(), before);

    // Another session on the database is ended, as a restore has to.
    QSqlDatabase other = secondConnection();
    ASSERT_TRUE(other.isOpen());

    ProgressLog restoreProgress;
    QString used;
    ASSERT_TRUE(DatabaseBackup::Restore(target(), file, hooks(), restoreProgress.callback(), &error, {}, &used))
        << qPrintable(error);
    restoreProgress.expectComplete();
    EXPECT_EQ(used, file);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(reconnected, 1);
    EXPECT_TRUE(db().isOpen());
    EXPECT_EQ(checksum(), before);
    EXPECT_EQ(scalar("select count(*) from pg_indexes where indexname = 'bk_goods_name'").toInt(), 1);
    EXPECT_TRUE(strayDatabases().isEmpty()) << qPrintable(strayDatabases().join(','));
    QSqlQuery q(other);
    EXPECT_FALSE(q.exec("select 1"));
}

// The mailed form: ".zipx" in any letter case is unpacked beside itself and restored from.
TEST_F(BackupDbTest, PackedBackupRoundTrip)
{
    const QString before = checksum();
    const QString file = path(QStringLiteral("2024_3_5_9_7.Dat"));
    QString error;
    ASSERT_TRUE(DatabaseBackup::Backup(target(), file, {}, &error)) << qPrintable(error);
    const QByteArray dump = readAll(file);
    const QString packed = PackBackupFile(file);
    ASSERT_EQ(packed, file + QStringLiteral(".zipx"));
    const QString upper = file + QStringLiteral(".ZIPX");
    ASSERT_TRUE(QFile::rename(packed, upper));
    ASSERT_TRUE(QFile::remove(file));

    exec("delete from bk_goods");
    QString used;
    ASSERT_TRUE(DatabaseBackup::Restore(target(), upper, hooks(), {}, &error, {}, &used)) << qPrintable(error);
    EXPECT_EQ(used, file);
    EXPECT_EQ(readAll(file), dump); // the unpacked file stays
    EXPECT_EQ(checksum(), before);
}

// Anything that is not a complete backup of an account set is refused before the database in use
// is touched: the data, the connection and the cluster stay as they were.
TEST_F(BackupDbTest, TruncatedOrForeignFilesAreRefusedAndTheDatabaseStays)
{
    const QString good = path(QStringLiteral("good.Dat"));
    QString error;
    ASSERT_TRUE(DatabaseBackup::Backup(target(), good, {}, &error)) << qPrintable(error);
    const QByteArray dump = readAll(good);
    ASSERT_GT(dump.size(), 20000);

    // A correct dump of a database that is not an account set.
    const QString foreignDb = QStringLiteral("%1_foreign").arg(dbName());
    {
        QSqlDatabase admin = TestCluster::Instance().Connect(QStringLiteral("bk_admin"), QStringLiteral("postgres"));
        QSqlQuery q(admin);
        ASSERT_TRUE(q.exec(QStringLiteral("create database %1 template template0").arg(foreignDb)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bk_admin"));
    {
        QSqlDatabase f = TestCluster::Instance().Connect(QStringLiteral("bk_foreign"), foreignDb);
        QSqlQuery q(f);
        ASSERT_TRUE(q.exec("create table pictures (id integer, data bytea)"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bk_foreign"));
    BackupTarget other = target();
    other.database = foreignDb;
    ASSERT_TRUE(DatabaseBackup::Backup(other, path(QStringLiteral("foreign.Dat")), {}, &error)) << qPrintable(error);
    TestCluster::Instance().DropDatabase(foreignDb);

    QByteArray random(50000, '\0');
    QRandomGenerator g(3);
    for (char& c : random)
        c = char(g.bounded(256));
    writeAll(path(QStringLiteral("good.Dat")), dump);
    const QByteArray packed = [&] {
        const QString p = PackBackupFile(path(QStringLiteral("good.Dat")));
        return readAll(p);
    }();

    exec("delete from bk_goods where id > 2000");
    const QString current = checksum();

    struct Case {
        const char* name;
        QString file;
        QByteArray bytes; // written to the file first, unless empty
        const char* message;
    };
    const Case cases[] = {
        {"a text file", QStringLiteral("text.Dat"), QByteArray("这不是备份文件\r\n"), "不是有效的数据备份文件"},
        {"random bytes", QStringLiteral("random.Dat"), random, "不是有效的数据备份文件"},
        {"cut in the header", QStringLiteral("short.Dat"), dump.left(30), "备份文件不完整"},
        {"cut in the data", QStringLiteral("half.Dat"), dump.left(dump.size() / 2), "备份文件不完整"},
        // cut after the table of contents: pg_restore stops part-way through the data
        {"last bytes missing", QStringLiteral("tail.Dat"), dump.left(dump.size() - 100),
         "could not read from input file"},
        {"packed and cut", QStringLiteral("cut.Dat.zipx"), packed.left(packed.size() / 2), "压缩备份文件不完整"},
        {"not an account set", QStringLiteral("foreign.Dat"), QByteArray(), "不是本系统的数据备份文件"},
        {"missing", QStringLiteral("nothing.Dat"), QByteArray(), "备份文件不存在"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.isEmpty()) writeAll(path(c.file), c.bytes);
        closed = reconnected = 0;
        QString why;
        EXPECT_FALSE(DatabaseBackup::Restore(target(), path(c.file), hooks(), {}, &why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.message))) << qPrintable(why);
        EXPECT_EQ(closed, 0);
        EXPECT_TRUE(db().isOpen());
        EXPECT_EQ(checksum(), current);
        EXPECT_TRUE(strayDatabases().isEmpty()) << qPrintable(strayDatabases().join(','));
    }
}

TEST_F(BackupDbTest, FailedBackupLeavesNoFileAndKeepsAnOlderOne)
{
    QString error;
    EXPECT_FALSE(DatabaseBackup::Backup(target(), path(QStringLiteral("no/such/folder/x.Dat")), {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("备份路径不存在"))) << qPrintable(error);
    EXPECT_FALSE(DatabaseBackup::Backup(target(), QStringLiteral("   "), {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("请选择备份的路径"))) << qPrintable(error);

    const QString file = path(QStringLiteral("2024_3_5_9_7.Dat"));
    writeAll(file, "an older backup");
    BackupTarget gone = target();
    gone.database = dbName() + QStringLiteral("_gone");
    EXPECT_FALSE(DatabaseBackup::Backup(gone, file, {}, &error));
    EXPECT_TRUE(error.contains(gone.database)) << qPrintable(error);
    EXPECT_EQ(readAll(file), "an older backup");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("2024_3_5_9_7.Dat")});

    BackupTarget bad = target();
    bad.database = QStringLiteral("x; drop table bk_goods");
    EXPECT_FALSE(DatabaseBackup::Backup(bad, file, {}, &error));
    EXPECT_FALSE(DatabaseBackup::Restore(bad, file, hooks(), {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("数据库名称不正确")));
}

// The password goes to pg_dump in a password file of mode 0600, never on its command line or in
// PGPASSWORD, and the file is gone afterwards.
TEST_F(BackupDbTest, PasswordReachesTheClientProgramOnlyThroughAPrivateFile)
{
    QTemporaryDir bin;
    const QString record = bin.filePath(QStringLiteral("record.txt"));
    const QString script = bin.filePath(QStringLiteral("pg_dump"));
    writeAll(script, QStringLiteral("#!/bin/sh\n"
                                    "out=''\n"
                                    "prev=''\n"
                                    "for a in \"$@\"; do [ \"$prev\" = -f ] && out=\"$a\"; prev=\"$a\"; done\n"
                                    "{ echo \"ARGS $*\"; echo \"PGPASSWORD=$PGPASSWORD\"; echo \"FILE $PGPASSFILE\";\n"
                                    "  echo \"MODE $(stat -c %a \"$PGPASSFILE\")\"; cat \"$PGPASSFILE\"; } > '%1'\n"
                                    "echo dump > \"$out\"\n")
                         .arg(record)
                         .toUtf8());
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString password = QStringLiteral("s3:cr\\et pw");
    BackupTarget t = target();
    t.binDir = bin.path();
    t.server.password = password;
    qputenv("PGPASSWORD", "from-the-parent");
    QString error;
    const bool ok = DatabaseBackup::Backup(t, path(QStringLiteral("p.Dat")), {}, &error);
    qunsetenv("PGPASSWORD");
    ASSERT_TRUE(ok) << qPrintable(error);

    const QString seen = QString::fromUtf8(readAll(record));
    const QStringList lines = seen.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 5) << qPrintable(seen);
    EXPECT_FALSE(lines[0].contains(QStringLiteral("s3")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("-w")));
    EXPECT_EQ(lines[1], QStringLiteral("PGPASSWORD="));
    EXPECT_EQ(lines[3], QStringLiteral("MODE 600"));
    EXPECT_EQ(lines[4], QStringLiteral("*:*:*:%1:s3\\:cr\\\\et pw").arg(t.server.user));
    EXPECT_FALSE(QFile::exists(lines[2].mid(5)));
    EXPECT_EQ(readAll(path(QStringLiteral("p.Dat"))), "dump\n");
}

} // namespace
