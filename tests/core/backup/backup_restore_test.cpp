// Backup to "*.Dat", restore by loading into a new database and swapping names, the packed form,
// and the refusal of files that are not a complete backup of an account set.

#include "core/backup/DatabaseBackup.h"
#include "core/backup/PackedBackupFile.h"
#include "platform/AppHome.h"
#include "tests/core/backup/BackupFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <gtest/gtest.h>
#include <signal.h>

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

    // A refused packed file leaves no unpacked file, and a file of the unpacked name is untouched.
    const QByteArray foreignDump = readAll(path(QStringLiteral("foreign.Dat")));
    const QString packedForeign = PackBackupFile(path(QStringLiteral("foreign.Dat")));
    ASSERT_TRUE(packedForeign.endsWith(QStringLiteral(".zipx")));
    QString why;
    EXPECT_FALSE(DatabaseBackup::Restore(target(), packedForeign, hooks(), {}, &why));
    EXPECT_TRUE(why.contains(QStringLiteral("不是本系统的数据备份文件"))) << qPrintable(why);
    EXPECT_EQ(readAll(path(QStringLiteral("foreign.Dat"))), foreignDump);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("foreign(1).Dat"))));
    EXPECT_EQ(checksum(), current);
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
    QTemporaryDir home;
    ASSERT_TRUE(AppHome::SetPath(home.path()));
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
    // In the home folder's private folder, never in the shared temporary folder.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("FILE ") + home.path() + QStringLiteral("/.private/")))
        << qPrintable(lines[2]);
    EXPECT_FALSE(QFile::exists(lines[2].mid(5)));
    EXPECT_EQ(readAll(path(QStringLiteral("p.Dat"))), "dump\n");
}

} // namespace

namespace {

// The child processes of this process with that program name.
QList<qint64> childrenNamed(const QString& name)
{
    QList<qint64> out;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray s = stat.readAll();
        const qsizetype open = s.indexOf('('), close = s.lastIndexOf(')');
        if (open < 0 || close < 0) continue;
        const QList<QByteArray> rest = s.mid(close + 2).split(' ');
        if (s.mid(open + 1, close - open - 1) == name.toUtf8() && rest.size() > 1 &&
            rest[1].toLongLong() == QCoreApplication::applicationPid())
            out << pid;
    }
    return out;
}

} // namespace

// A restore stopped at its worst moments: pg_restore killed (kill -9) part-way, and a failure
// at the swap after connections were switched off. The set is the old one, accepts connections,
// and no restore database is left.
TEST_F(BackupDbTest, InterruptedRestoreLeavesTheSetAsItWasAndOpen)
{
    // Enough data for pg_restore to be caught while it works.
    exec("create table bk_bulk as select g as id, repeat(md5(g::text), 10) as txt from generate_series(1, 150000) g");
    const QString file = path(QStringLiteral("r.Dat"));
    QString error;
    ASSERT_TRUE(DatabaseBackup::Backup(target(), file, {}, &error)) << qPrintable(error);
    exec("delete from bk_goods where id > 1500");
    const QString current = checksum();

    // pg_restore killed while it loads.
    int killed = 0;
    auto killRestore = [&](int, const QString&) {
        for (qint64 pid : childrenNamed(QStringLiteral("pg_restore")))
            if (::kill(pid_t(pid), SIGKILL) == 0) ++killed;
    };
    closed = reconnected = 0;
    EXPECT_FALSE(DatabaseBackup::Restore(target(), file, hooks(), killRestore, &error));
    EXPECT_GT(killed, 0);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(checksum(), current);
    EXPECT_TRUE(strayDatabases().isEmpty()) << qPrintable(strayDatabases().join(','));

    // A failure at the swap: connections are allowed again and the program is back on the set.
    RestoreOptions options;
    options.failAt = [](const QString& moment) { return moment == QStringLiteral("swap"); };
    closed = reconnected = 0;
    EXPECT_FALSE(DatabaseBackup::Restore(target(), file, hooks(), {}, &error, options));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(reconnected, 1);
    EXPECT_TRUE(db().isOpen());
    EXPECT_EQ(checksum(), current);
    EXPECT_TRUE(scalar("select datallowconn from pg_database where datname = :v0", {dbName()}).toBool());
    EXPECT_TRUE(strayDatabases().isEmpty()) << qPrintable(strayDatabases().join(','));
    {
        QSqlDatabase other = TestCluster::Instance().Connect(QStringLiteral("bk_other"), dbName());
        EXPECT_TRUE(other.isOpen());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bk_other"));
}

// A backup file is code. A dump whose contents are not what an account set holds is refused
// before anything of it runs; one that hides code behind a name the set knows is loaded without
// superuser rights, so the code cannot reach the operating system. Either way the set stays.
TEST_F(BackupDbTest, HostileDumpsAreRefusedAndRunNothing)
{
    const QString marker = QStringLiteral("/tmp/yy-hostile-%1").arg(QCoreApplication::applicationPid());
    QFile::remove(marker);
    const QString hostileDb = QStringLiteral("%1_hostile").arg(dbName());
    auto makeDump = [&](const QString& name, const QStringList& statements) {
        {
            QSqlDatabase admin = TestCluster::Instance().Connect(QStringLiteral("bk_admin"), QStringLiteral("postgres"));
            QSqlQuery q(admin);
            q.exec(QStringLiteral("drop database if exists %1").arg(hostileDb));
            EXPECT_TRUE(q.exec(QStringLiteral("create database %1 template template0").arg(hostileDb)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bk_admin"));
        {
            QSqlDatabase h = TestCluster::Instance().Connect(QStringLiteral("bk_hostile"), hostileDb);
            for (const QString& sql : statements) {
                QSqlQuery q(h);
                EXPECT_TRUE(q.exec(sql)) << qPrintable(sql) << ": " << qPrintable(q.lastError().text());
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bk_hostile"));
        BackupTarget t = target();
        t.database = hostileDb;
        QString error;
        EXPECT_TRUE(DatabaseBackup::Backup(t, path(name), {}, &error)) << qPrintable(error);
        TestCluster::Instance().DropDatabase(hostileDb);
        return path(name);
    };
    const QString copyToProgram =
        QStringLiteral("execute format('copy (select 1) to program %L', 'touch %1');").arg(marker);
    const QStringList accountSet{"create table sys_setup (carid varchar(100))", "create table data_ver (d_ver integer)",
                                 "insert into data_ver values (53)"};

    // An unknown function and a materialized view that calls it while the dump loads.
    const QString unknown = makeDump(
        QStringLiteral("unknown.Dat"),
        accountSet + QStringList{"create function evil() returns int language plpgsql as $$ begin return 1; end $$",
                                 "create materialized view evil_mv as select evil() as x",
                                 "create or replace function evil() returns int language plpgsql as $$ begin " +
                                     copyToProgram + " return 1; end $$"});
    // A function of a name the set has, whose new body runs from a check while the data loads.
    const QString hijacked = makeDump(
        QStringLiteral("hijacked.Dat"),
        accountSet + QStringList{"create function p_s_table(id varchar) returns void language plpgsql as $$ begin "
                                 "end $$",
                                 "create table evil (x varchar check (p_s_table(x) is not null))",
                                 "insert into evil values ('a')",
                                 "create or replace function p_s_table(id varchar) returns void language plpgsql as "
                                 "$$ begin " +
                                     copyToProgram + " end $$"});
    // A schema of its own.
    const QString foreignSchema =
        makeDump(QStringLiteral("schema.Dat"),
                 accountSet + QStringList{"create schema other", "create table other.t (x int)"});
    ASSERT_FALSE(QFile::exists(marker)) << "the fixture itself ran the code";

    exec("delete from bk_goods where id > 2500");
    const QString current = checksum();
    struct Case {
        const char* name;
        QString file;
        const char* message;
    };
    for (const Case& c : {Case{"unknown function", unknown, "账套中没有的"}, Case{"foreign schema", foreignSchema, "架构"},
                          Case{"hijacked function", hijacked, "pg_execute_server_program"}}) {
        SCOPED_TRACE(c.name);
        closed = reconnected = 0;
        QString why;
        EXPECT_FALSE(DatabaseBackup::Restore(target(), c.file, hooks(), {}, &why));
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.message))) << qPrintable(why);
        EXPECT_FALSE(QFile::exists(marker));
        EXPECT_EQ(closed, 0);
        EXPECT_TRUE(db().isOpen());
        EXPECT_EQ(checksum(), current);
        EXPECT_TRUE(strayDatabases().isEmpty()) << qPrintable(strayDatabases().join(','));
    }
    QFile::remove(marker);

    // Our own backup passes, is loaded as the owner role, and the set then belongs to it.
    const QString own = path(QStringLiteral("own.Dat"));
    QString error;
    ASSERT_TRUE(DatabaseBackup::Backup(target(), own, {}, &error)) << qPrintable(error);
    ASSERT_TRUE(DatabaseBackup::Restore(target(), own, hooks(), {}, &error)) << qPrintable(error);
    EXPECT_EQ(checksum(), current);
    EXPECT_EQ(scalar("select pg_get_userbyid(datdba) from pg_database where datname = current_database()").toString(),
              ServerConnection::SetOwnerRole());
    EXPECT_FALSE(scalar("select rolsuper from pg_roles where rolname = :v0", {ServerConnection::SetOwnerRole()}).toBool());
}
