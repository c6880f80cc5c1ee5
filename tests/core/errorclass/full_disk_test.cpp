// The machine's troubles where a shop meets them: a posting, a connection at start-up, a backup,
// a restore, a file export, the single-copy lock and the start of the private server. Each is
// told in the program's words (a full disk with the folder named) and leaves the data as it was.
// A full disk is a real one: a small tmpfs that the test mounts (root only; skipped elsewhere
// with the reason); what the machine cannot produce on demand (too little memory at a posting)
// is the server's own error raised by a trigger.

#include "core/backup/DatabaseBackup.h"
#include "core/backup/PackedBackupFile.h"
#include "core/backup/PgTool.h"
#include "core/db/TRmoHelper.h"
#include "core/docs/DocumentPosting.h"
#include "core/docs/Documents.h"
#include "core/dm/Globals.h"
#include "core/server/PrivateServer.h"
#include "core/server/ProgramEntry.h"
#include "core/server/ServerConnection.h"
#include "platform/AppHome.h"
#include "platform/ErrorClass.h"
#include "platform/IniFile.h"
#include "platform/Notice.h"
#include "platform/ServerMessage.h"
#include "platform/SingleInstanceLock.h"
#include "platform/sheet/XlsxWriter.h"
#include "tests/core/backup/BackupFixture.h"
#include "tests/core/errorclass/SmallDisk.h"
#include "tests/harness/DbTest.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

namespace {

using yytest::SmallDisk;

QString diskFull(const QString& folder)
{
    return QStringLiteral("磁盘空间不足：%1，请清理磁盘后重试。").arg(folder);
}

// What is in a folder besides the filler of a full disk.
QStringList leftIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral(".filler"));
    return names;
}

// The system user the test cluster's server runs as.
QString serverUser()
{
    if (::geteuid() != 0) return QString();
    return QStringLiteral("postgres");
}

QString ownedByServer()
{
    const struct passwd* pw = ::getpwnam(serverUser().toLocal8Bit().constData());
    return pw ? QStringLiteral("uid=%1,gid=%2,mode=0700").arg(pw->pw_uid).arg(pw->pw_gid) : QString();
}

// A posting without header: each line goes into Stock and StockChange, as an overflow sheet does.
class StockPosting : public docs::DocumentPosting {
public:
    using DocumentPosting::DocumentPosting;

protected:
    void PostLine(const docs::PostingLine& line) override
    {
        const docs::StockRow row = ReadStock(line.P_ID, QStringLiteral("库"));
        if (row.exists)
            UpdateStock(QStringLiteral("库"), line.P_ID, line.base.q, row.Part_CB);
        else
            InsertStock(QStringLiteral("库"), line.P_ID, line.base.q, line.base.T_DJ);
        docs::Movement m;
        m.Zt = 10;
        m.Ztsm = QStringLiteral("商品报溢");
        m.P_ID = line.P_ID;
        m.W_Name = QStringLiteral("库");
        m.Sl = line.sl;
        m.T_SL = m.Unit_SL = line.base.q;
        InsertMovement(m);
    }
    void WriteHeader() override {}
    void AfterCommit() override {}
};

// The stock tables of the test's database live on a small disk of their own (a tablespace there).
class TroubleAtPosting : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        CurrentUserName = QStringLiteral("张三");
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec) values ('A', '甲', '盒', '', 0)");
        docs::DocLine l;
        l.P_ID = QStringLiteral("A");
        l.sl = Currency::FromString(QStringLiteral("3"));
        l.dj = Currency::FromString(QStringLiteral("2"));
        l.T_P_Unit = QStringLiteral("盒");
        docs::StageLine(QStringLiteral("BY1"), CurrentUserName, l);
        const yytest::ClusterInfo& info = yytest::TestCluster::Instance().Info();
        ErrorClass::SetServerFolder(info.dir + QStringLiteral("/data"), info.dir);
    }
    void TearDown() override
    {
        if (disk) ::chmod(QFile::encodeName(disk->path()).constData(), 0700);
        DbTest::TearDown();
        if (!tablespace.isEmpty()) {
            QSqlDatabase admin = yytest::TestCluster::Instance().Connect(QStringLiteral("yytest_ts"),
                                                                         QStringLiteral("postgres"));
            QSqlQuery(admin).exec(QStringLiteral("drop tablespace if exists ") + tablespace);
            admin.close();
        }
        ErrorClass::SetServerFolder(QString(), QString());
    }

    bool moveStockToSmallDisk()
    {
        disk = std::make_unique<SmallDisk>(QStringLiteral("16m"), ownedByServer());
        if (!disk->ok()) return false;
        tablespace = QStringLiteral("ts_") + dbName();
        exec(QStringLiteral("create tablespace %1 location '%2'").arg(tablespace, disk->path()));
        for (const char* t : {"stock", "stockchange"}) {
            exec(QStringLiteral("alter table %1 set tablespace %2").arg(QLatin1String(t), tablespace));
            auto q = open(QStringLiteral("select indexrelid::regclass::text from pg_index where indrelid = '%1'::regclass")
                              .arg(QLatin1String(t)));
            for (q->First(); !q->Eof(); q->Next())
                exec(QStringLiteral("alter index %1 set tablespace %2").arg(q->Fields(0).AsString(), tablespace));
        }
        return true;
    }

    // The sheet's rows: nothing posted, the staged line kept.
    void expectUnchanged()
    {
        EXPECT_FALSE(RmoHelper->InTransaction());
        EXPECT_EQ(scalar("select count(*) from Stock").toInt(), 0);
        EXPECT_EQ(scalar("select count(*) from StockChange").toInt(), 0);
        EXPECT_EQ(docs::StagedLines(QStringLiteral("BY1")).size(), 1);
    }

    // A new session: the server opens the tables' files anew.
    void reconnect()
    {
        QSqlDatabase d = db();
        d.close();
        ASSERT_TRUE(d.open()) << qPrintable(d.lastError().text());
    }

    std::unique_ptr<SmallDisk> disk;
    QString tablespace;
};

TEST_F(TroubleAtPosting, EachClassIsToldInOurWordsAndThePostingLeavesNothing)
{
    if (!moveStockToSmallDisk()) GTEST_SKIP() << "full disk not made: " << qPrintable(disk->why());
    const QString root = disk->path();
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<void()> undo;
        std::function<bool(const QString&)> told;
    };
    const Case cases[] = {
        {"disk full (53100)", [&] { disk->Fill(); }, [&] { disk->Free(); },
         [&](const QString& m) { return m == diskFull(root); }},
        {"no right on the files",
         [&] {
             ::chmod(QFile::encodeName(root).constData(), 0);
             reconnect();
         },
         [&] { ::chmod(QFile::encodeName(root).constData(), 0700); },
         [&](const QString& m) {
             return m.startsWith(QStringLiteral("没有权限使用：") + root + QLatin1Char('/')) &&
                    m.endsWith(QStringLiteral("，请检查该文件或文件夹的权限后重试。"));
         }},
        {"out of memory (53200, raised by the server)",
         [&] {
             exec("create function yy_no_memory() returns trigger language plpgsql as $$ begin "
                  "raise exception 'out of memory' using errcode = '53200', detail = 'Failed on request of size 8192.'; "
                  "end $$");
             exec("create trigger yy_no_memory before insert on StockChange for each row execute function yy_no_memory()");
         },
         [&] { exec("drop function yy_no_memory() cascade"); },
         [&](const QString& m) { return m == QStringLiteral("内存不足，操作没有完成。请关闭不用的程序后重试。"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        StockPosting p(QStringLiteral("BY1"), QDate(2026, 12, 1));
        const docs::PostingOutcome out = p.Post();
        EXPECT_EQ(out.kind, docs::PostingOutcome::Failed);
        EXPECT_TRUE(c.told(out.message)) << qPrintable(out.message);
        // The box shows it as it is (nothing of the server's English comes back).
        EXPECT_EQ(ServerMessage::Readable(out.message), out.message) << qPrintable(out.message);
        c.undo();
        expectUnchanged();
    }
    // Once the trouble is gone the same sheet posts.
    reconnect();
    StockPosting p(QStringLiteral("BY1"), QDate(2026, 12, 1));
    EXPECT_TRUE(p.Post().Ok());
    EXPECT_EQ(scalar("select count(*) from StockChange").toInt(), 1);
}

// Connecting (the start-up's connection to the account set): too many connections and a server
// that does not answer, both real.
TEST_F(TroubleAtPosting, AConnectionRefusedForTooManyConnectionsOrNoServerIsToldInOurWords)
{
    const yytest::ClusterInfo& info = yytest::TestCluster::Instance().Info();
    const QString role = QStringLiteral("r_") + dbName();
    exec(QStringLiteral("create role %1 login").arg(role));
    exec(QStringLiteral("alter database %1 connection limit 0").arg(dbName()));
    ServerParams p;
    p.host = info.host;
    p.port = info.port;
    p.user = role;
    QString error;
    EXPECT_FALSE(ServerConnection::Open(QStringLiteral("yytest_limit"), p, dbName(), &error));
    ServerConnection::Remove(QStringLiteral("yytest_limit"));
    EXPECT_EQ(ServerMessage::Readable(QStringLiteral("连接数据库失败：") + error),
              QStringLiteral("连接数据库失败：数据库服务的连接数已满，操作没有完成。请关闭不用的程序或窗口后重试。"))
        << qPrintable(error);
    exec(QStringLiteral("alter database %1 connection limit -1").arg(dbName()));
    exec(QStringLiteral("drop role %1").arg(role));

    p.user = info.user;
    p.port = 1; // nobody listens there
    EXPECT_FALSE(ServerConnection::Open(QStringLiteral("yytest_none"), p, dbName(), &error));
    ServerConnection::Remove(QStringLiteral("yytest_none"));
    EXPECT_EQ(ServerMessage::Readable(QStringLiteral("连接数据库失败：") + error),
              QStringLiteral("连接数据库失败：不能连接数据库服务，请稍后再试。"))
        << qPrintable(error);
}

class TroubleAtBackup : public yytest::BackupDbTest {};

TEST_F(TroubleAtBackup, AFullOrReadOnlyTargetIsNamedAndNoPartialFileStays)
{
    const QString before = checksum();
    SmallDisk full(QStringLiteral("1m"));
    YY_REQUIRE_SMALL_DISK(full);
    full.Fill();
    SmallDisk readOnly(QStringLiteral("1m"), QStringLiteral("ro"));
    YY_REQUIRE_SMALL_DISK(readOnly);
    struct Case {
        const SmallDisk& disk;
        QString told;
    };
    const Case cases[] = {
        {full, diskFull(full.path())},
        {readOnly, QStringLiteral("磁盘是只读的，不能写入：%1，请换一个文件夹后重试。").arg(readOnly.path())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.disk.path()));
        QString error;
        EXPECT_FALSE(DatabaseBackup::Backup(target(), c.disk.filePath(QStringLiteral("2026_12_1_8_0.Dat")), {}, &error));
        EXPECT_EQ(error, c.told);
        EXPECT_EQ(leftIn(c.disk.path()), QStringList());
    }
    EXPECT_EQ(checksum(), before);
}

TEST_F(TroubleAtBackup, ABackupNeedsNoSpaceInTheHomeWhenTheTargetHasIt)
{
    SmallDisk home(QStringLiteral("1m"));
    YY_REQUIRE_SMALL_DISK(home);
    const QString oldHome = AppHome::Path();
    ASSERT_TRUE(AppHome::SetPath(home.path()));
    home.Fill();
    // The password reaches the program without a file anywhere: the child reads it.
    ServerParams login = target().OwnerLogin();
    login.password = QStringLiteral("s3cret:pw");
    const PgTool::Result shown = PgTool::Run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("cat \"$PGPASSFILE\"")}, login);
    EXPECT_TRUE(shown.ok()) << qPrintable(shown.lines.join(QLatin1Char('\n')));
    EXPECT_EQ(shown.lines.join(QLatin1Char('\n')),
              ServerConnection::PassFileLine(login.user, login.password));
    // A backup with a password to a folder with space.
    BackupTarget t = target();
    t.owner = login;
    QString error;
    const QString file = path(QStringLiteral("2026_12_1_8_0.Dat"));
    EXPECT_TRUE(DatabaseBackup::Backup(t, file, {}, &error)) << qPrintable(error);
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    // Nothing was written into the home (at most its private folder was made, empty).
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{".filler"});
    EXPECT_EQ(leftIn(home.filePath(QStringLiteral(".private"))), QStringList());
    if (!oldHome.isEmpty()) AppHome::SetPath(oldHome);
}

TEST_F(TroubleAtBackup, ARestoreWhosePackedFileCannotBeUnpackedOnAFullDiskLeavesTheSetAsItWas)
{
    const QString before = checksum();
    const QString dat = path(QStringLiteral("x.Dat"));
    QString error;
    ASSERT_TRUE(DatabaseBackup::Backup(target(), dat, {}, &error)) << qPrintable(error);
    QString packed;
    ASSERT_TRUE(PackedBackup::Pack(dat, &packed, &error)) << qPrintable(error);
    SmallDisk disk(QStringLiteral("2m"));
    YY_REQUIRE_SMALL_DISK(disk);
    const QString there = disk.filePath(QStringLiteral("x.Dat.zipx"));
    ASSERT_TRUE(QFile::copy(packed, there));
    disk.Fill();
    exec("update hyczyh set mc = 'changed' where id = 1");
    const QString changed = checksum();
    EXPECT_FALSE(DatabaseBackup::Restore(target(), there, hooks(), {}, &error));
    EXPECT_EQ(error, diskFull(disk.path()));
    EXPECT_EQ(checksum(), changed);
    EXPECT_NE(changed, before);
    EXPECT_EQ(leftIn(disk.path()), QStringList{QStringLiteral("x.Dat.zipx")});
    EXPECT_EQ(strayDatabases(), QStringList());
}

TEST(TroubleAtExport, AnExportToAFullDiskNamesTheFolderAndLeavesNoFile)
{
    SmallDisk disk(QStringLiteral("1m"));
    YY_REQUIRE_SMALL_DISK(disk);
    disk.Fill();
    const QString file = disk.filePath(QStringLiteral("商品.xlsx"));
    XlsxWriter w(file);
    for (int r = 0; r < 2000; ++r)
        w.WriteText(r, 0, QStringLiteral("阿莫西林胶囊 %1").arg(r));
    QString error;
    EXPECT_FALSE(w.Close(&error));
    EXPECT_EQ(error, QStringLiteral("无法写入文件：%1\n%2").arg(file, diskFull(disk.path())));
    EXPECT_EQ(leftIn(disk.path()), QStringList());
    // A setting saved there (the backup dialog's "保存"), the disk full again (the export's
    // removed file gave some space back): refused, and the file as it was (not emptied).
    disk.Free();
    ASSERT_TRUE(IniFile(disk.filePath(QStringLiteral("SysSetup.ini")))
                    .WriteString(QStringLiteral("F_Bf"), QStringLiteral("AdvEdit2"), QStringLiteral("/旧")));
    disk.Fill();
    IniFile ini(disk.filePath(QStringLiteral("SysSetup.ini")));
    EXPECT_FALSE(ini.WriteString(QStringLiteral("F_Bf"), QStringLiteral("AdvEdit2"), QStringLiteral("/备份")));
    EXPECT_EQ(ini.LastError(), diskFull(disk.path()));
    EXPECT_EQ(leftIn(disk.path()), QStringList{QStringLiteral("SysSetup.ini")});
    EXPECT_EQ(IniFile(disk.filePath(QStringLiteral("SysSetup.ini"))).ReadString(QStringLiteral("F_Bf"), QStringLiteral("AdvEdit2")),
              QStringLiteral("/旧"));
}

// The single-copy check says "程序已经运行！" only when a running copy holds the lock.
TEST(TroubleAtStart, TheLockSaysRunningOnlyForARunningCopyAndElseWhyItCannotBeMade)
{
    QStringList shown;
    const Notice::Handler old = Notice::SetHandler(
        [&](Notice::Level, const QString& text, const QString&) { shown << text; });
    {
        QTemporaryDir dir;
        SingleInstanceLock running(QStringLiteral("MhSoft_Yy"), dir.path());
        ASSERT_TRUE(running.TryLock());
        SingleInstanceLock second(QStringLiteral("MhSoft_Yy"), dir.path());
        EXPECT_FALSE(ProgramEntry::CheckSingleCopy(second));
        EXPECT_EQ(shown.value(0), QStringLiteral("程序已经运行！"));
    }
    SmallDisk full(QStringLiteral("1m"));
    SmallDisk readOnly(QStringLiteral("1m"), QStringLiteral("ro"));
    if (!full.ok() || !readOnly.ok()) {
        Notice::SetHandler(old);
        GTEST_SKIP() << "full disk not made: " << qPrintable(full.why());
    }
    full.Fill();
    struct Case {
        const SmallDisk& disk;
        QString reason;
    };
    const Case cases[] = {
        {full, diskFull(full.path())},
        {readOnly, QStringLiteral("磁盘是只读的，不能写入：%1，请换一个文件夹后重试。").arg(readOnly.path())},
    };
    for (const Case& c : cases) {
        shown.clear();
        SingleInstanceLock lock(QStringLiteral("MhSoft_Yy"), c.disk.path());
        EXPECT_FALSE(ProgramEntry::CheckSingleCopy(lock));
        EXPECT_EQ(shown.value(0),
                  QStringLiteral("不能创建程序锁文件：%1\n%2").arg(c.disk.filePath(QStringLiteral("MhSoft_Yy")), c.reason));
    }
    // A lock left by a copy that died is taken over, also on a full disk.
    full.Free();
    {
        QFile stale(full.filePath(QStringLiteral("MhSoft_Yy")));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("999999\nyy\n\n");
    }
    full.Fill();
    SingleInstanceLock lock(QStringLiteral("MhSoft_Yy"), full.path());
    EXPECT_EQ(lock.Take(), SingleInstanceLock::State::Held);
    Notice::SetHandler(old);
}

// The private server on a home whose disk is full: told from this start's lines of its log (not
// the stale lines of earlier starts), in our words; with space again it starts and nothing is lost.
TEST(TroubleAtStart, AServerThatCannotStartIsToldFromThisStartOnly)
{
    SmallDisk home(QStringLiteral("256m"));
    YY_REQUIRE_SMALL_DISK(home);
    const QString oldHome = AppHome::Path();
    ASSERT_TRUE(AppHome::SetPath(home.path()));
    ::chmod(QFile::encodeName(home.path()).constData(), 0755);
    PrivateServer server(home.path());
    ASSERT_TRUE(server.InitCluster(QStringLiteral("sa"), QStringLiteral("pw"))) << qPrintable(server.LastError());
    const QString log = server.DataDir() + QStringLiteral("/postmaster.log");
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("2026-12-01 08:00:00 CST [1] FATAL:  lock file \"/tmp/.s.PGSQL.25432.lock\" already exists\n"
                "2026-12-01 08:00:00 CST [1] HINT:  Is another postmaster (PID 77) using socket file?\n"
                "2026-12-01 09:00:00 CST [2] FATAL:  could not create any Unix-domain sockets\n"
                "2026-12-01 10:00:00 CST [3] FATAL:  sorry, too many clients already\n");
        f.close();
        const QString owner = server.RunAsUser();
        if (!owner.isEmpty()) QProcess::execute(QStringLiteral("chown"), {owner, log});
    }
    home.Fill();
    EXPECT_FALSE(server.Start());
    EXPECT_EQ(server.LastError(),
              QStringLiteral("数据库服务不能启动：") + diskFull(home.path() + QStringLiteral("/SQLData")));
    EXPECT_FALSE(server.IsRunning());
    home.Free();
    EXPECT_TRUE(server.Start()) << qPrintable(server.LastError());
    EXPECT_TRUE(server.IsRunning());
    // The database programs log in with the password handed over in memory (the server asks for it).
    const ServerParams sa = server.Params(QStringLiteral("sa"), QStringLiteral("pw"));
    const PgTool::Result r = PgTool::Run(PgTool::Find(server.BinDir(), QStringLiteral("psql")),
                                         PgTool::ConnectionArgs(sa) + QStringList{QStringLiteral("-w"), QStringLiteral("-At"),
                                                                                  QStringLiteral("-d"), QStringLiteral("postgres"),
                                                                                  QStringLiteral("-c"), QStringLiteral("select 42"),
                                                                                  QStringLiteral("-c"), QStringLiteral("show jit")},
                                         sa);
    EXPECT_TRUE(r.ok()) << qPrintable(r.lines.join(QLatin1Char('\n')));
    EXPECT_EQ(r.lines.value(0), QStringLiteral("42"));
    // The server compiles no statement to machine code (its own settings file).
    EXPECT_EQ(r.lines.value(1), QStringLiteral("off"));
    EXPECT_TRUE(server.Stop(true));
    EXPECT_TRUE(server.ClusterExists());
    QDir(server.SocketDir()).removeRecursively();
    if (!oldHome.isEmpty()) AppHome::SetPath(oldHome);
}

} // namespace
