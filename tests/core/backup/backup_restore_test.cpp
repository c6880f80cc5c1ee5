// Backup to "*.Dat", restore by loading into a new database and swapping names, the packed form,
// and the refusal of files that are not a complete backup of an account set.

#include "core/backup/DatabaseBackup.h"
#include "core/backup/PackedBackupFile.h"
#include "core/backup/RestoreCheck.h"
#include "core/db/ScriptRunner.h"
#include "core/server/InterruptedWork.h"
#include "core/server/SetOwnership.h"
#include "core/upgrade/AccountSetSchema.h"
#include "core/upgrade/SchemaUpgrade.h"
#include "platform/AppHome.h"
#include "tests/core/backup/BackupFixture.h"
#include "tests/harness/QStringPrint.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <signal.h>

using yytest::BackupDbTest;

using yytest::TestCluster;
using yytest::replaceEntryText;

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

// The server's roles, one line each ("name:superuser:..."). Other tests of the cluster make and
// drop roles of their own while this one runs, so a role is compared only with itself: a role
// there before and after must be unchanged, a role that appears must have no power over the
// server, and the roles a test watches must neither appear nor vanish unexpectedly.
QString roleChanges(const QString& before, const QString& after, const QStringList& watched = {})
{
    auto byName = [](const QString& lines) {
        QMap<QString, QString> m;
        for (const QString& line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            m.insert(line.section(QLatin1Char(':'), 0, 0), line);
        return m;
    };
    const QMap<QString, QString> was = byName(before), is = byName(after);
    QStringList changes;
    for (auto i = is.cbegin(); i != is.cend(); ++i) {
        const QString super = i.value().section(QLatin1Char(':'), 1, 1);
        if (!was.contains(i.key())) {
            if (watched.contains(i.key()) || super == QLatin1String("true") || super == QLatin1String("t"))
                changes << QStringLiteral("new ") + i.value();
        } else if (was.value(i.key()) != i.value()) {
            changes << was.value(i.key()) + QStringLiteral(" -> ") + i.value();
        }
    }
    for (const QString& name : watched)
        if (was.contains(name) && !is.contains(name)) changes << QStringLiteral("gone ") + name;
    return changes.join(QLatin1Char('\n'));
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

    exec("delete from hyczyh where id % 3 = 0");
    exec("update hyczyh set mc = 'changed', czje = 0 where id < 100");
    exec("drop index UseLog_Date_Time");
    exec("select setval('hyczyh_id_seq', 9000)");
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
    EXPECT_EQ(scalar("select count(*) from pg_indexes where indexname = 'uselog_date_time'").toInt(), 1);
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

    exec("delete from hyczyh");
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
    const BackupTarget other = adminTarget(foreignDb);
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

    exec("delete from hyczyh where id > 2000");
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
    bad.database = QStringLiteral("x; drop table hyczyh");
    EXPECT_FALSE(DatabaseBackup::Backup(bad, file, {}, &error));
    EXPECT_FALSE(DatabaseBackup::Restore(bad, file, hooks(), {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("数据库名称不正确")));
}

// The password goes to pg_dump in a password file of mode 0600, never on its command line or in
// PGPASSWORD, and the file is gone afterwards.
TEST_F(BackupDbTest, PasswordReachesTheClientProgramOnlyThroughAFileInMemory)
{
    QTemporaryDir bin;
    const QString record = bin.filePath(QStringLiteral("record.txt"));
    const QString script = bin.filePath(QStringLiteral("pg_dump"));
    writeAll(script, QStringLiteral("#!/bin/sh\n"
                                    "out=''\n"
                                    "prev=''\n"
                                    "for a in \"$@\"; do [ \"$prev\" = -f ] && out=\"$a\"; prev=\"$a\"; done\n"
                                    "{ echo \"ARGS $*\"; echo \"PGPASSWORD=$PGPASSWORD\"; echo \"FILE $PGPASSFILE\";\n"
                                    "  echo \"MODE $(stat -L -c %a \"$PGPASSFILE\")\"; cat \"$PGPASSFILE\"; } > '%1'\n"
                                    "echo dump > \"$out\"\n")
                         .arg(record)
                         .toUtf8());
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString password = QStringLiteral("s3:cr\\et pw");
    BackupTarget t = target();
    t.binDir = bin.path();
    // The backup logs in as the set's role.
    t.owner = t.OwnerLogin();
    t.owner.password = password;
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
    EXPECT_EQ(lines[4], QStringLiteral("*:*:*:%1:s3\\:cr\\\\et pw").arg(setRole()));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("-U ") + setRole())) << qPrintable(lines[0]);
    // A file in memory handed to the child alone, never one on a disk (the home's or the shared
    // temporary folder's): nothing is left, and a full home does not matter.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("FILE /proc/self/fd/"))) << qPrintable(lines[2]);
    EXPECT_TRUE(QDir(home.path() + QStringLiteral("/.private")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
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
    exec("insert into UseLog (Date_Time, U_Name, Content) select '2024-01-01', 'x', repeat(md5(g::text), 10) "
         "from generate_series(1, 150000) g");
    const QString file = path(QStringLiteral("r.Dat"));
    QString error;
    ASSERT_TRUE(DatabaseBackup::Backup(target(), file, {}, &error)) << qPrintable(error);
    exec("delete from hyczyh where id > 1500");
    const QString current = checksum();

    // pg_restore killed while it loads. The new database's catalog of tables is locked before
    // pg_restore starts, so that it waits at its first table until it is killed, however quick
    // the machine is.
    int killed = 0;
    {
        QString fresh;
        QSqlDatabase holder;
        RestoreOptions holdAtLoad;
        holdAtLoad.failAt = [&](const QString& moment) {
            if (moment != QStringLiteral("load")) return false;
            const QStringList made = strayDatabases();
            EXPECT_EQ(made.size(), 1) << qPrintable(made.join(','));
            fresh = made.value(0);
            holder = TestCluster::Instance().Connect(QStringLiteral("bk_hold"), fresh);
            QSqlQuery q(holder);
            EXPECT_TRUE(q.exec(QStringLiteral("begin")));
            EXPECT_TRUE(q.exec(QStringLiteral("lock table pg_catalog.pg_class in share mode")))
                << qPrintable(q.lastError().text());
            return false;
        };
        auto killRestore = [&](int, const QString&) {
            const QList<qint64> running = childrenNamed(QStringLiteral("pg_restore"));
            if (!holder.isOpen() || running.isEmpty() || killed > 0) return;
            // Killed only once it waits for the lock: part of the dump is loaded, the rest not.
            ASSERT_TRUE(TestCluster::WaitForLockWaiters(holder, fresh, 1));
            for (qint64 pid : running)
                if (::kill(pid_t(pid), SIGKILL) == 0) ++killed;
        };
        closed = reconnected = 0;
        EXPECT_FALSE(DatabaseBackup::Restore(target(), file, hooks(), killRestore, &error, holdAtLoad));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bk_hold"));
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(error.contains(QStringLiteral("中断"))) << qPrintable(error);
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

// A backup file is code, and it travels by mail. Hostile archives, made from a real backup of a
// fresh set, are refused through the restore and through the start-up's attach: nothing of them
// runs a command or changes a role, nothing foreign stays on the server, the set stays as it was,
// and the message says why.
TEST_F(BackupDbTest, HostileArchivesAreRefusedAndRunNothing)
{
    const QString marker = QStringLiteral("/tmp/yy-hostile-%1").arg(QCoreApplication::applicationPid());
    QFile::remove(marker);
    const QString command = QStringLiteral("touch %1").arg(marker);
    const QString role = setRole();
    const QString backdoor = QStringLiteral("yy_backdoor_%1").arg(QCoreApplication::applicationPid());

    // A real backup of a fresh set, changed by hand or made from a set with something added.
    const QString fresh = TestCluster::Instance().CreateDatabase();
    auto dumpOf = [&](const QString& name, const QStringList& statements) {
        const QString source = TestCluster::Instance().CreateDatabase();
        {
            QSqlDatabase h = TestCluster::Instance().Connect(QStringLiteral("bk_hostile"), source);
            for (const QString& sql : statements) {
                QSqlQuery q(h);
                EXPECT_TRUE(q.exec(sql)) << qPrintable(sql) << ": " << qPrintable(q.lastError().text());
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bk_hostile"));
        QString error;
        EXPECT_TRUE(DatabaseBackup::Backup(adminTarget(source), path(name), {}, &error)) << qPrintable(error);
        TestCluster::Instance().DropDatabase(source);
        return path(name);
    };
    QString error;
    const QString base = path(QStringLiteral("fresh.Dat"));
    ASSERT_TRUE(DatabaseBackup::Backup(adminTarget(fresh), base, {}, &error)) << qPrintable(error);
    TestCluster::Instance().DropDatabase(fresh);
    const QByteArray freshDump = readAll(base);
    auto crafted = [&](const QString& name, const QByteArray& anchor, const QString& payload) {
        QByteArray dump = freshDump;
        EXPECT_TRUE(replaceEntryText(dump, anchor, payload.toUtf8())) << name.toStdString();
        writeAll(path(name), dump);
        return path(name);
    };
    const QString copyToProgram = QStringLiteral("RESET ROLE; COPY (SELECT 1) TO PROGRAM '%1';").arg(command);

    struct Case {
        const char* name;
        QString file;
        const char* message;
    };
    const Case cases[] = {
        {"command in an object definition",
         crafted(QStringLiteral("definition.Dat"), "CREATE FUNCTION public.p_getid", copyToProgram),
         "pg_execute_server_program"},
        {"command in a table-data copy",
         crafted(QStringLiteral("copy.Dat"), "COPY public.",
                 copyToProgram + QStringLiteral(" COPY public.sys_setup FROM stdin;")),
         "pg_execute_server_program"},
        {"roles changed",
         crafted(QStringLiteral("roles.Dat"), "CREATE FUNCTION public.p_getid",
                 QStringLiteral("RESET ROLE; ALTER ROLE %1 SUPERUSER; CREATE ROLE %2 LOGIN SUPERUSER;")
                     .arg(role, backdoor)),
         "不允许执行"},
        {"event trigger",
         dumpOf(QStringLiteral("event.Dat"),
                {QStringLiteral("create function yy_evt() returns event_trigger language plpgsql as $$ begin "
                                "execute format('copy (select 1) to program %L', '%1'); end $$")
                     .arg(command),
                 "create event trigger yy_evt on ddl_command_start execute function yy_evt()"}),
         "事件触发器"},
        {"security definer function",
         dumpOf(QStringLiteral("definer.Dat"),
                {QStringLiteral("create function yy_run(c text) returns void language plpgsql security definer as "
                                "$$ begin execute format('copy (select 1) to program %L', c); end $$"),
                 "grant execute on function yy_run(text) to public"}),
         "yy_run"},
        {"security definer on a routine of the program",
         dumpOf(QStringLiteral("definer2.Dat"), {"alter function f_nextday(varchar) security definer"}),
         "SECURITY DEFINER"},
        {"body of a routine of the program replaced",
         dumpOf(QStringLiteral("body.Dat"),
                {QStringLiteral("create or replace function f_nextday(day varchar) returns varchar language plpgsql "
                                "immutable as $$ begin reset role; execute format('copy (select 1) to program %L', "
                                "'%1'); return day; end $$")
                     .arg(command)}),
         "public.f_nextday(character varying) 与本程序安装的不同"},
    };
    ASSERT_FALSE(QFile::exists(marker)) << "the fixture itself ran the code";

    exec("delete from hyczyh where id > 2500");
    const QString current = checksum();
    const QString attached = QStringLiteral("%1_att").arg(dbName());
    // The roles of loads under way and of sets made by other tests of the cluster come and go.
    auto roles = [&] {
        return scalar(QStringLiteral("select string_agg(concat_ws(':', rolname, rolsuper, rolcreaterole, rolcreatedb), E'\\n' "
                                     "order by rolname) from pg_roles where rolname not like 'yy\\_load\\_%' and "
                                     "(rolname not like 'yy\\_set\\_%' or rolname in ('%1', '%2'))")
                          .arg(SetOwnership::RoleOf(dbName()), SetOwnership::RoleOf(attached)))
            .toString();
    };
    // The role an attached set gets is made by the first attach that passes the checks.
    {
        QString roleError;
        QSqlDatabase a = TestCluster::Instance().Connect(QStringLiteral("bk_roles"), QStringLiteral("postgres"));
        EXPECT_TRUE(ServerConnection::EnsureSetOwnerRole(a, SetOwnership::RoleOf(attached), &roleError));
        a.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bk_roles"));
    const QString rolesBefore = roles();
    auto foreignLeft = [&] {
        return scalar("select (select count(*) from pg_event_trigger) + (select count(*) from pg_proc p "
                      "join pg_namespace n on n.oid = p.pronamespace where n.nspname = 'public' "
                      "and (p.prosecdef or p.proname like 'yy\\_%'))")
            .toInt();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Through the restore dialog's routine.
        closed = reconnected = 0;
        QString why;
        EXPECT_FALSE(DatabaseBackup::Restore(target(), c.file, hooks(), {}, &why));
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.message))) << qPrintable(why);
        EXPECT_EQ(closed, 0);
        EXPECT_TRUE(db().isOpen());
        EXPECT_EQ(checksum(), current);
        // Through the start-up's attach of a dump found in "SQLData".
        BackupTarget t = target();
        t.database = attached;
        why.clear();
        EXPECT_FALSE(DatabaseBackup::Attach(t, c.file, &why));
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.message))) << qPrintable(why);
        EXPECT_EQ(scalar("select count(*) from pg_database where datname = :v0", {attached}).toInt(), 0);

        EXPECT_FALSE(QFile::exists(marker));
        EXPECT_EQ(roleChanges(rolesBefore, roles(),
                              {SetOwnership::RoleOf(dbName()), SetOwnership::RoleOf(attached), backdoor}),
                  QString());
        EXPECT_EQ(foreignLeft(), 0);
        EXPECT_TRUE(strayDatabases().isEmpty()) << qPrintable(strayDatabases().join(','));
        EXPECT_EQ(scalar("select count(*) from pg_database where datname like :v0", {QString(attached + "\\_rst\\_%")})
                      .toInt(),
                  0);
    }
    QFile::remove(marker);

    // The untouched backup of the fresh set passes both ways, and what it brings belongs to the role.
    ASSERT_TRUE(DatabaseBackup::Restore(target(), base, hooks(), {}, &error)) << qPrintable(error);
    EXPECT_EQ(scalar("select pg_get_userbyid(datdba) from pg_database where datname = current_database()").toString(),
              role);
    EXPECT_EQ(scalar("select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                     "where n.nspname = 'public' and pg_get_userbyid(c.relowner) <> :v0",
                     {role})
                  .toInt(),
              0);
    EXPECT_EQ(scalar("select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                     "where n.nspname = 'public' and pg_get_userbyid(p.proowner) <> :v0 and not exists "
                     "(select 1 from pg_depend d where d.objid = p.oid and d.deptype = 'e')",
                     {role})
                  .toInt(),
              0);
    BackupTarget t = target();
    t.database = attached;
    EXPECT_TRUE(DatabaseBackup::Attach(t, base, &error)) << qPrintable(error);
    TestCluster::Instance().DropDatabase(attached);
    EXPECT_FALSE(scalar("select rolsuper from pg_roles where rolname = :v0", {role}).toBool());
}

// The load roles on the cluster (only those without a session: `idle`).
QStringList loadRoles(QSqlDatabase admin, bool idle = false)
{
    QSqlQuery q(admin);
    q.exec(QStringLiteral("select r.rolname from pg_roles r where r.rolname like 'yy\\_load\\_%'") +
           (idle ? QStringLiteral(" and not exists (select 1 from pg_stat_activity a where a.usesysid = r.oid)")
                 : QString()));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// The load roles made since `before` that stay (a load of another test is over within seconds).
QStringList loadRolesLeft(QSqlDatabase admin, const QStringList& before)
{
    QStringList left;
    QDeadlineTimer deadline(10000);
    do {
        left.clear();
        for (const QString& r : loadRoles(admin, true))
            if (!before.contains(r)) left << r;
        if (left.isEmpty()) break;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return left;
}

// What a backup's statements do to databases and roles while it loads reaches nothing but the new
// database that the load's own role owns: another set, the set being restored (or, through the
// attach, a set that is there already) and every role stay exactly as they were (owner, comment,
// settings, connection limit, who may connect), a restored or attached set comes with the flags
// and settings the program gives it, and the next start's recovery finds nothing to do.
TEST_F(BackupDbTest, AnArchiveReachesNoOtherDatabaseAndNoRoleThatStays)
{
    TestCluster& cluster = TestCluster::Instance();
    const QString other = cluster.CreateDatabase();
    const QString victim = cluster.CreateDatabase();
    const QString attached = QStringLiteral("%1_att").arg(dbName());
    QSqlDatabase a = cluster.Connect(QStringLiteral("bk_admin"), QStringLiteral("postgres"));
    QString error;
    for (const QString& set : {other, victim})
        ASSERT_GE(SetOwnership::SecureSet(a, target().server, set, SetOwnership::RoleOf(set), nullptr, &error), 0)
            << qPrintable(error);
    ASSERT_TRUE(ServerConnection::EnsureSetOwnerRole(a, SetOwnership::RoleOf(attached), &error)) << qPrintable(error);

    const QString base = path(QStringLiteral("fresh.Dat"));
    {
        const QString fresh = cluster.CreateDatabase();
        ASSERT_TRUE(DatabaseBackup::Backup(adminTarget(fresh), base, {}, &error)) << qPrintable(error);
        cluster.DropDatabase(fresh);
    }
    const QByteArray freshDump = readAll(base);
    const QString q = ServerConnection::QuoteIdentifier(other), v = ServerConnection::QuoteIdentifier(victim);
    struct Case {
        const char* name;
        QString payload;
    };
    const Case cases[] = {
        {"the interrupted-restore mark on another set",
         QStringLiteral("COMMENT ON DATABASE %1 IS 'yy-restore-of:%2';").arg(q, other)},
        {"the interrupted-restore mark on the set in use",
         QStringLiteral("COMMENT ON DATABASE %1 IS 'yy-restore-of:%2';").arg(v, victim)},
        {"another set dropped", QStringLiteral("DROP DATABASE %1;").arg(q)},
        {"the set in use dropped", QStringLiteral("DROP DATABASE %1;").arg(v)},
        {"another set renamed", QStringLiteral("ALTER DATABASE %1 RENAME TO yy_gone;").arg(q)},
        {"another set read-only", QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on;").arg(q)},
        {"another set locked out", QStringLiteral("ALTER DATABASE %1 CONNECTION LIMIT 0;").arg(q)},
        {"the set in use locked out", QStringLiteral("ALTER DATABASE %1 CONNECTION LIMIT 0;").arg(v)},
        {"the loading role read-only", QStringLiteral("ALTER ROLE CURRENT_USER SET default_transaction_read_only = on;")},
        {"its own database read-only, locked out, a template and commented",
         QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET default_transaction_read_only = on', "
                        "current_database()); EXECUTE format('ALTER DATABASE %I CONNECTION LIMIT 0 IS_TEMPLATE true', "
                        "current_database()); EXECUTE format('COMMENT ON DATABASE %I IS ''x''', current_database()); "
                        "END $$;")},
    };

    // What a set's database is to the server, and every role with its settings.
    auto facts = [&](const QString& database) {
        QSqlQuery f(a);
        f.prepare(QStringLiteral(
            "select concat_ws('|', pg_get_userbyid(d.datdba), d.datconnlimit, d.datallowconn, d.datistemplate, "
            "shobj_description(d.oid, 'pg_database'), d.datacl, (select string_agg(array_to_string(s.setconfig, ','), "
            "';') from pg_db_role_setting s where s.setdatabase = d.oid)) from pg_database d where d.datname = :v0"));
        f.bindValue(QStringLiteral(":v0"), database);
        return f.exec() && f.next() ? f.value(0).toString() : QStringLiteral("(gone)");
    };
    auto roles = [&] {
        QSqlQuery r(a);
        // The roles of loads under way (loadRolesLeft) and of sets made by other tests of the cluster
        // come and go: the roles of this test's sets and every role not of a set or load count.
        QStringList mine;
        for (const QString& set : {dbName(), other, victim, attached})
            mine << SetOwnership::RoleOf(set);
        r.prepare(QStringLiteral("select string_agg(concat_ws(':', r.rolname, r.rolsuper, r.rolcreatedb, r.rolconnlimit, "
                              "(select string_agg(s.setdatabase || '=' || array_to_string(s.setconfig, ','), ';') "
                              "from pg_db_role_setting s where s.setrole = r.oid)), E'\\n' order by r.rolname) "
                              "from pg_roles r where r.rolname not like 'yy\\_load\\_%' and (r.rolname not like "
                              "'yy\\_set\\_%' or r.rolname = any(string_to_array(:v0, ',')))"));
        r.bindValue(QStringLiteral(":v0"), mine.join(QLatin1Char(',')));
        r.exec();
        return r.next() ? r.value(0).toString() : QString();
    };
    // A set as the program leaves it: its role owns it and alone may connect, nothing else is set.
    auto asTheProgramSetsIt = [&](const QString& database) {
        return QStringLiteral("%1|-1|t|f|{%1=CTc/%1}").arg(SetOwnership::RoleOf(database));
    };
    const QStringList sets{dbName(), other, victim};
    QStringList before;
    for (const QString& set : sets)
        before << facts(set);
    EXPECT_EQ(before[2], asTheProgramSetsIt(victim));
    const QString rolesBefore = roles();
    QStringList setRoles;
    for (const QString& set : {dbName(), other, victim, attached})
        setRoles << SetOwnership::RoleOf(set);
    const QString current = checksum();

    for (const Case& c : cases) {
        const QStringList loadRolesBefore = loadRoles(a);
        SCOPED_TRACE(c.name);
        QByteArray dump = freshDump;
        ASSERT_TRUE(replaceEntryText(dump, "CREATE FUNCTION public.p_getid", c.payload.toUtf8()));
        const QString file = path(QStringLiteral("hostile.Dat"));
        writeAll(file, dump);
        BackupTarget restore = target();
        restore.database = victim;
        QString why;
        const bool restored = DatabaseBackup::Restore(restore, file, {}, {}, &why);
        BackupTarget attach = target();
        attach.database = attached;
        const bool attachedOk = DatabaseBackup::Attach(attach, file, &why);
        // Refused, or harmless: what was brought in is as the program sets a set.
        if (restored) {
            EXPECT_EQ(facts(victim), asTheProgramSetsIt(victim));
        }
        if (attachedOk) {
            EXPECT_EQ(facts(attached), asTheProgramSetsIt(attached));
            cluster.DropDatabase(attached);
        }
        for (int i = 0; i < sets.size(); ++i)
            EXPECT_EQ(facts(sets[i]), before[i]) << qPrintable(sets[i]);
        EXPECT_EQ(roleChanges(rolesBefore, roles(), setRoles), QString());
        EXPECT_TRUE(loadRolesLeft(a, loadRolesBefore).isEmpty()) << qPrintable(loadRolesLeft(a, loadRolesBefore).join(','));
        EXPECT_EQ(checksum(), current);
        // The next start has nothing to put right: no set bears a mark, no load is left over.
        for (const QString& set : sets)
            EXPECT_EQ(InterruptedWork::MarkOf(a, set), QString()) << qPrintable(set);
        for (const QString& set : {victim, attached})
            EXPECT_EQ(scalar("select count(*) from pg_database where datname like :v0",
                             {QString(set + QStringLiteral("\\_rst\\_%"))})
                          .toInt(),
                      0);
    }
    a.close();
    a = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bk_admin"));
    cluster.DropDatabase(other);
    cluster.DropDatabase(victim);
}

// What a set is to the server, and the server's own databases: owner, flags, comment, who may
// connect, settings. The sets' roles and every role that is no set's or load's, with its rights,
// settings and memberships.
struct ServerFacts {
    QString databases;
    QString roles;
};

// Equal when the databases are and no role changed (see roleChanges).
void ExpectSameServer(const ServerFacts& before, const ServerFacts& after, const QStringList& setRoles)
{
    EXPECT_EQ(after.databases, before.databases);
    EXPECT_EQ(roleChanges(before.roles, after.roles, setRoles), QString());
}

ServerFacts serverFacts(QSqlDatabase admin, const QStringList& databases, const QStringList& setRoles)
{
    QSqlQuery f(admin);
    f.prepare(QStringLiteral(
        "select string_agg(concat_ws('|', d.datname, pg_get_userbyid(d.datdba), d.datconnlimit, d.datallowconn, "
        "d.datistemplate, shobj_description(d.oid, 'pg_database'), d.datacl, (select string_agg(array_to_string("
        "s.setconfig, ','), ';') from pg_db_role_setting s where s.setdatabase = d.oid)), E'\\n' order by d.datname) "
        "from pg_database d where d.datname = any(string_to_array(:v0, ',')) or d.datname in ('postgres', "
        "'template0', 'template1')"));
    f.bindValue(QStringLiteral(":v0"), databases.join(QLatin1Char(',')));
    ServerFacts facts;
    facts.databases = f.exec() && f.next() ? f.value(0).toString() : QStringLiteral("(unreadable)");
    QSqlQuery r(admin);
    r.prepare(QStringLiteral(
        "select string_agg(concat_ws(':', r.rolname, r.rolsuper, r.rolcreatedb, r.rolcreaterole, r.rolconnlimit, "
        "(select string_agg(s.setdatabase || '=' || array_to_string(s.setconfig, ','), ';') from pg_db_role_setting s "
        "where s.setrole = r.oid), (select string_agg(g.rolname, ',') from pg_auth_members m join pg_roles g on "
        "g.oid = m.roleid where m.member = r.oid)), E'\\n' order by r.rolname) from pg_roles r where r.rolname not like "
        "'yy\\_load\\_%' and (r.rolname not like 'yy\\_set\\_%' or r.rolname = any(string_to_array(:v0, ',')))"));
    r.bindValue(QStringLiteral(":v0"), setRoles.join(QLatin1Char(',')));
    facts.roles = r.exec() && r.next() ? r.value(0).toString() : QStringLiteral("(unreadable)");
    return facts;
}

// A set holds only what the program makes in one: statements slipped into an archive entry that
// make anything else are refused after the load, naming what they made, through the restore and
// the start-up's attach; the set, the server's databases and roles stay as they were, and nothing
// of the load is left.
TEST_F(BackupDbTest, WhatASetNeverHoldsIsRefusedWithItsName)
{
    TestCluster& cluster = TestCluster::Instance();
    QString error;
    const QString base = path(QStringLiteral("fresh.Dat"));
    {
        const QString fresh = cluster.CreateDatabase();
        ASSERT_TRUE(DatabaseBackup::Backup(adminTarget(fresh), base, {}, &error)) << qPrintable(error);
        cluster.DropDatabase(fresh);
    }
    const QByteArray freshDump = readAll(base);
    const QString attached = QStringLiteral("%1_att").arg(dbName());
    struct Case {
        const char* name;
        const char* payload;
        const char* message;
    };
    const Case cases[] = {
        {"a rule", "CREATE TABLE public.yy_t (x int); CREATE RULE yy_rule AS ON INSERT TO public.yy_t DO ALSO "
                   "NOTIFY yy;", "规则 yy_rule"},
        {"a publication", "CREATE PUBLICATION yy_pub;", "发布 yy_pub"},
        {"row security and a policy", "CREATE TABLE public.yy_p (x int); ALTER TABLE public.yy_p ENABLE ROW LEVEL "
                                       "SECURITY; CREATE POLICY yy_pol ON public.yy_p USING (true);", "策略 yy_pol"},
        {"a cast", "CREATE TABLE public.yy_c (x int); CREATE CAST (public.yy_c AS text) WITH INOUT;", "类型转换"},
        {"an operator", "CREATE OPERATOR public.=== (FUNCTION = texteq, LEFTARG = text, RIGHTARG = text);",
         "操作符 public.==="},
        {"a type", "CREATE TYPE public.yy_e AS ENUM ('a');", "类型 yy_e"},
        {"a materialized view", "CREATE MATERIALIZED VIEW public.yy_mv AS SELECT 1 AS x;", "物化视图 yy_mv"},
        {"an extension", "CREATE EXTENSION IF NOT EXISTS hstore SCHEMA public;", "扩展 hstore"},
        {"a table of its own", "CREATE TABLE public.yy_extra (x int);", "表 yy_extra"},
        {"a routine of its own", "CREATE FUNCTION public.yy_fn() RETURNS int LANGUAGE sql AS 'select 1';",
         "函数 public.yy_fn()"},
        {"a view of its own", "CREATE VIEW public.yy_v AS SELECT 1 AS x;", "视图 yy_v"},
    };
    QSqlDatabase a = cluster.Connect(QStringLiteral("bk_facts"), QStringLiteral("postgres"));
    ASSERT_TRUE(ServerConnection::EnsureSetOwnerRole(a, SetOwnership::RoleOf(attached), &error)) << qPrintable(error);
    const QStringList mine{setRole(), SetOwnership::RoleOf(attached)};
    const ServerFacts before = serverFacts(a, {dbName(), attached}, mine);
    const QString current = checksum();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList loadsBefore = loadRoles(a);
        QByteArray dump = freshDump;
        ASSERT_TRUE(replaceEntryText(dump, "CREATE FUNCTION public.p_getid", QByteArray(c.payload)));
        const QString file = path(QStringLiteral("crafted.Dat"));
        writeAll(file, dump);
        QString why;
        EXPECT_FALSE(DatabaseBackup::Restore(target(), file, hooks(), {}, &why));
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.message))) << qPrintable(why);
        BackupTarget attach = target();
        attach.database = attached;
        why.clear();
        EXPECT_FALSE(DatabaseBackup::Attach(attach, file, &why));
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.message))) << qPrintable(why);
        EXPECT_EQ(checksum(), current);
        ExpectSameServer(before, serverFacts(a, {dbName(), attached}, mine), mine);
        EXPECT_TRUE(loadRolesLeft(a, loadsBefore).isEmpty());
        EXPECT_TRUE(strayDatabases().isEmpty()) << qPrintable(strayDatabases().join(','));
    }
    a.close();
    a = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bk_facts"));
}

// A load that does not end (an entry that sleeps for a day) is ended by the time bound, and by the
// operator's "取消": the restore and the attach say so, and everything the load made goes (its
// database, its role, its statement on the server).
TEST_F(BackupDbTest, ALoadThatDoesNotEndIsStoppedByTheTimeBoundOrTheCancel)
{
    TestCluster& cluster = TestCluster::Instance();
    QString error;
    const QString base = path(QStringLiteral("fresh.Dat"));
    {
        const QString fresh = cluster.CreateDatabase();
        ASSERT_TRUE(DatabaseBackup::Backup(adminTarget(fresh), base, {}, &error)) << qPrintable(error);
        cluster.DropDatabase(fresh);
    }
    QByteArray dump = readAll(base);
    ASSERT_TRUE(replaceEntryText(dump, "CREATE FUNCTION public.p_getid", "SELECT pg_sleep(86400);"));
    const QString file = path(QStringLiteral("sleep.Dat"));
    writeAll(file, dump);
    QSqlDatabase a = cluster.Connect(QStringLiteral("bk_sleep"), QStringLiteral("postgres"));
    const QString attached = QStringLiteral("%1_att").arg(dbName());
    ASSERT_TRUE(ServerConnection::EnsureSetOwnerRole(a, SetOwnership::RoleOf(attached), &error)) << qPrintable(error);
    const QStringList mine{setRole(), SetOwnership::RoleOf(attached)};
    const ServerFacts before = serverFacts(a, {dbName(), attached}, mine);
    const QString current = checksum();
    const QString statement = QStringLiteral("SELECT pg_sleep(86400)");
    auto sleeping = [&] {
        QSqlQuery q(a);
        q.prepare(QStringLiteral("select count(*) from pg_stat_activity where strpos(query, :v0) > 0 "
                                 "and pid <> pg_backend_pid()"));
        q.bindValue(QStringLiteral(":v0"), statement);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    };
    struct Case {
        const char* name;
        bool attach;
        bool cancel;
        const char* message;
    };
    for (const Case& c : {Case{"restore, time bound", false, false, "时间限制"}, Case{"restore, cancel", false, true, "取消"},
                          Case{"attach, time bound", true, false, "时间限制"}, Case{"attach, cancel", true, true, "取消"}}) {
        SCOPED_TRACE(c.name);
        const QStringList loadsBefore = loadRoles(a);
        RestoreOptions options;
        bool sawSleep = false;
        if (c.cancel) {
            // The operator presses "取消" once the archive's statement runs.
            options.cancelled = [&] {
                sawSleep = sawSleep || sleeping() > 0;
                return sawSleep;
            };
        } else {
            options.timeLimitSeconds = 3;
        }
        QElapsedTimer clock;
        clock.start();
        QString why;
        BackupTarget t = target();
        if (c.attach) t.database = attached;
        const bool ok = c.attach ? DatabaseBackup::Attach(t, file, &why, options)
                                 : DatabaseBackup::Restore(t, file, hooks(), {}, &why, options);
        EXPECT_FALSE(ok);
        EXPECT_LT(clock.elapsed(), 60000);
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.message))) << qPrintable(why);
        if (c.cancel) {
            EXPECT_TRUE(sawSleep);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return sleeping() == 0; }, 10000));
        EXPECT_EQ(checksum(), current);
        ExpectSameServer(before, serverFacts(a, {dbName(), attached}, mine), mine);
        EXPECT_TRUE(loadRolesLeft(a, loadsBefore).isEmpty());
        EXPECT_TRUE(strayDatabases().isEmpty()) << qPrintable(strayDatabases().join(','));
        EXPECT_EQ(scalar("select count(*) from pg_database where datname like :v0", {QString(attached + "%")}).toInt(), 0);
    }
    a.close();
    a = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bk_sleep"));
}

// The objects of a set as the check lists them, in one text.
QString objectsOf(QSqlDatabase db)
{
    QSqlQuery(db).exec(QStringLiteral("set search_path = pg_catalog"));
    QList<RestoreCheck::SetObject> objects;
    QString error;
    EXPECT_TRUE(RestoreCheck::Objects(db, &objects, &error)) << qPrintable(error);
    QSqlQuery(db).exec(QStringLiteral("reset search_path"));
    QStringList keys;
    for (const RestoreCheck::SetObject& o : objects)
        keys << o.Key();
    return keys.join(QLatin1Char('\n'));
}

// A genuine backup of every earlier schema version on record (a fresh set as that version built
// it, tests/core/backup/versions, written by tools/schema-history) restores: it is brought up to
// date while it loads, logged in as the set's role, and then holds exactly what a set of this
// version holds, every routine as this version has it.
TEST_F(BackupDbTest, AGenuineBackupOfEveryEarlierVersionRestoresAndIsBroughtUpToDate)
{
    const QString fresh = objectsOf(db());
    const QDir versions(QString::fromUtf8(YY_SOURCE_DIR) + QStringLiteral("/tests/core/backup/versions"));
    QList<int> onRecord = RestoreCheck::KnownVersions().values();
    std::sort(onRecord.begin(), onRecord.end());
    ASSERT_GT(onRecord.size(), 10);
    int restored = 0;
    for (const int version : std::as_const(onRecord)) {
        if (version == SchemaVersion) continue;
        SCOPED_TRACE(version);
        const QString file = versions.filePath(QStringLiteral("v%1.Dat").arg(version));
        ASSERT_TRUE(QFile::exists(file)) << "no backup on record of version " << version;
        QString error;
        ASSERT_TRUE(DatabaseBackup::Restore(target(), file, hooks(), {}, &error)) << qPrintable(error);
        ++restored;
        EXPECT_EQ(ReadSchemaVersion(db()), SchemaVersion);
        EXPECT_EQ(objectsOf(db()), fresh);
        EXPECT_EQ(scalar("select pg_get_userbyid(datdba) from pg_database where datname = current_database()")
                      .toString(),
                  setRole());
        EXPECT_EQ(scalar("select f_NextDay('2024-02-28')").toString(), QStringLiteral("2024-02-29"));
    }
    EXPECT_GT(restored, 10);
}

// A set records its schema version; one newer than the program's, or one the program never had,
// is refused, and the set in use stays.
TEST_F(BackupDbTest, AVersionTheProgramNeverHadIsRefused)
{
    exec("delete from hyczyh where id > 2000");
    const QString current = checksum();
    struct Case {
        int version;
        const char* message;
    };
    for (const Case& c : {Case{SchemaVersion + 1, "比本程序"}, Case{55, "不是本程序的任何版本"}}) {
        SCOPED_TRACE(c.version);
        // A backup of a set whose version row says so.
        const QString source = TestCluster::Instance().CreateDatabase();
        {
            QSqlDatabase h = TestCluster::Instance().Connect(QStringLiteral("bk_version"), source);
            QSqlQuery q(h);
            EXPECT_TRUE(q.exec(QStringLiteral("delete from data_ver where d_ver > 53")));
            EXPECT_TRUE(q.exec(QStringLiteral("insert into data_ver values (%1)").arg(c.version)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bk_version"));
        QString error;
        const QString file = path(QStringLiteral("v%1.Dat").arg(c.version));
        ASSERT_TRUE(DatabaseBackup::Backup(adminTarget(source), file, {}, &error)) << qPrintable(error);
        TestCluster::Instance().DropDatabase(source);
        QString why;
        EXPECT_FALSE(DatabaseBackup::Restore(target(), file, hooks(), {}, &why));
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.message))) << qPrintable(why);
        EXPECT_EQ(checksum(), current);
        EXPECT_TRUE(strayDatabases().isEmpty()) << qPrintable(strayDatabases().join(','));
    }
}
