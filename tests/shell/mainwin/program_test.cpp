// Program-wide pieces of the main window: the single-copy responder answers only this machine,
// unhandled exceptions become a message box, the helper programs start by their full path and the
// companion never sees the password on its command line, the skin file.

#include "appkit/server/StartupDialogs.h"
#include "appkit/server/TF_Account.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/TDM.h"
#include "core/server/InterruptedWork.h"
#include "core/server/SetOwnership.h"
#include "core/upgrade/SchemaUpgrade.h"
#include "platform/AppHome.h"
#include "shell/acctsets/AccountSetStore.h"
#include "tests/harness/HomeTemplate.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/ShownWhole.h"
#include "core/dm/Conversions.h"
#include "core/dm/Globals.h"
#include "core/server/ServerConnection.h"
#include "core/server/PrivateServer.h"
#include "core/server/SingleCopyGuard.h"
#include "platform/IniFile.h"
#include "platform/ProtectedSecret.h"
#include "platform/SingleInstanceLock.h"
#include "shell/mainwin/HelperPrograms.h"
#include "shell/mainwin/TApplication.h"
#include "tests/shell/mainwin/MainWinFixture.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// "make run" on a machine without a display starts the program with --check; another copy already
// running must not leave it waiting on a message box nobody sees.
TEST(Program, CheckAgainstARunningCopyEndsWithinSeconds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The running copy: the lock held in the folder where the second copy looks for it.
    SingleInstanceLock running(QStringLiteral("MhSoft_Yy"), dir.path());
    ASSERT_TRUE(running.TryLock());
    for (const QStringList& extra : {QStringList{QStringLiteral("--check")}, QStringList{}}) {
        QProcess yy;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        yy.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        yy.start(QStringLiteral(YY_PROGRAM), QStringList{QStringLiteral("--home"), dir.path()} + extra);
        ASSERT_TRUE(yy.waitForStarted());
        // A message box would wait for ever; a busy machine takes seconds, never minutes.
        const bool ended = yy.waitForFinished(120000);
        if (!ended) {
            yy.kill();
            yy.waitForFinished();
        }
        ASSERT_TRUE(ended) << "still waiting after " << clock.elapsed() << " ms " << qPrintable(extra.join(' '));
        EXPECT_EQ(yy.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(yy.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(yy.readAllStandardError()).contains(QStringLiteral("程序已经运行！")));
    }
}

QString writeScript(const QString& path, const QString& body);

// An unattended start (--check, or the offscreen platform) never waits on a box or a dialog: what
// the box says goes to standard error and the exit status says the start failed.
struct UnattendedRun {
    int exitCode = -1;
    bool ended = false;
    QString out, err;
};

UnattendedRun runUnattended(const QString& home, const QString& tmp, const QStringList& extra, int timeoutMs)
{
    QProcess yy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Without it Qt says so ("QStandardPaths: XDG_RUNTIME_DIR not set ..."): a note of Qt's own
    // in every run, which the console must not show.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    yy.setProcessEnvironment(env);
    yy.start(QStringLiteral(YY_PROGRAM), QStringList{QStringLiteral("--home"), home} + extra);
    UnattendedRun r;
    if (!yy.waitForStarted()) return r;
    // The event loop runs meanwhile (a responder of the test answers on it).
    r.ended = QTest::qWaitFor([&] { return yy.state() == QProcess::NotRunning; }, timeoutMs);
    if (!r.ended) {
        yy.kill();
        yy.waitForFinished();
    }
    r.exitCode = yy.exitStatus() == QProcess::NormalExit ? yy.exitCode() : -1;
    r.out = QString::fromUtf8(yy.readAllStandardOutput());
    r.err = QString::fromUtf8(yy.readAllStandardError());
    return r;
}

int freeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return s.localPort();
}

int freeTcpPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// The program's first start (--check) on the empty home `dir`, its server then stopped cleanly.
bool firstStartedHome(const QString& dir, QString* error)
{
    QTemporaryDir tmp;
    {
        IniFile ini(dir + QStringLiteral("/SysSetup.ini"));
        ini.WriteInteger("Server", "UdpPort", freeUdpPort());
        ini.WriteInteger("Server", "Port", freeTcpPort());
    }
    const UnattendedRun r = runUnattended(dir, tmp.path(), {QStringLiteral("--check")}, 300000);
    PrivateServer server(dir);
    const QString socketDir = server.SocketDir();
    const bool stopped = server.Stop();
    // The socket folder of the template's server is of no use to a copy (another home, another folder).
    if (stopped) QDir().rmdir(socketDir);
    if (!r.ended || r.exitCode != 0 || !r.out.contains(QStringLiteral("MhYy"))) {
        *error = QStringLiteral("the first start failed (exit %1): %2\n%3").arg(r.exitCode).arg(r.out, r.err);
        return false;
    }
    if (!stopped) {
        *error = QStringLiteral("the template's server did not stop: ") + server.LastError();
        return false;
    }
    return true;
}

// The home `home` becomes a copy of the one the program made at its first start in this test run
// (firstStartedHome), its server stopped, with the ports `home` had.
void copyFirstStartedHome(const QString& home)
{
    const QString settings = home + QStringLiteral("/SysSetup.ini");
    const int udpPort = IniFile(settings).ReadInteger("Server", "UdpPort", 0);
    const int port = IniFile(settings).ReadInteger("Server", "Port", 0);
    QString error;
    ASSERT_TRUE(yytest::CopyFirstStartedHome(QStringLiteral("shell-program"), &firstStartedHome, home, &error))
        << error.toStdString();
    IniFile ini(settings);
    ini.WriteInteger("Server", "UdpPort", udpPort);
    ini.WriteInteger("Server", "Port", port);
}

// The boxes of a start that cannot go on, before any server is there.
TEST(Program, UnattendedStartThatMeetsABoxEndsWithItOnStandardError)
{
    const struct {
        const char* name;
        QStringList args;
    } modes[] = {{"--check", {QStringLiteral("--check")}}, {"offscreen", {}}};
    for (const auto& mode : modes) {
        // Another copy of the same home answers the probe.
        {
            SCOPED_TRACE(std::string(mode.name) + ": another copy answers");
            QTemporaryDir home, tmp;
            const int udp = freeUdpPort();
            IniFile(home.filePath("SysSetup.ini")).WriteInteger("Server", "UdpPort", udp);
            const QString keyFile = home.filePath(".yy_secret.key");
            ASSERT_FALSE(ProtectedSecret::DerivedKey("single-copy", keyFile).isEmpty());
            SingleCopyResponder other(nullptr, keyFile);
            ASSERT_TRUE(other.Bind(quint16(udp)));
            const UnattendedRun r = runUnattended(home.path(), tmp.path(), mode.args, 30000);
            ASSERT_TRUE(r.ended) << "still waiting after 30 s";
            EXPECT_NE(r.exitCode, 0);
            EXPECT_TRUE(r.err.contains(QStringLiteral("系统中出现非法的连接程序，将退出系统！"))) << r.err.toStdString();
        }
        // The database server's programs fail: the wait for the server ends with the reason.
        {
            SCOPED_TRACE(std::string(mode.name) + ": the server cannot be made");
            QTemporaryDir home, tmp, bin;
            ASSERT_FALSE(writeScript(bin.filePath("pg_ctl"),
                                     "if [ \"$1\" = --version ]; then echo 'pg_ctl (PostgreSQL) 15.9'; exit 0; fi\n"
                                     "echo 'pg_ctl: refused' >&2; exit 1\n")
                             .isEmpty());
            ASSERT_FALSE(writeScript(bin.filePath("initdb"), "echo 'initdb: no room for a cluster' >&2; exit 1\n").isEmpty());
            ::chmod(QFile::encodeName(bin.path()).constData(), 0755);
            IniFile ini(home.filePath("SysSetup.ini"));
            ini.WriteInteger("Server", "UdpPort", freeUdpPort());
            ini.WriteInteger("Server", "Port", freeTcpPort());
            ini.WriteString("Server", "PgBinDir", bin.path());
            const UnattendedRun r = runUnattended(home.path(), tmp.path(), mode.args, 60000);
            ASSERT_TRUE(r.ended) << "still waiting after 60 s";
            EXPECT_NE(r.exitCode, 0);
            EXPECT_TRUE(r.err.contains(QStringLiteral("正在启动数据服务")) && r.err.contains(QStringLiteral("initdb")))
                << r.err.toStdString();
            // The program's own words stay in the debug log.
            EXPECT_FALSE(r.err.contains(QStringLiteral("no room for a cluster"))) << r.err.toStdString();
        }
    }
}

// The boxes of the registry's account sets: no set to open without asking, a set whose database
// is gone (its row is kept out, so again no set to open). The home begins after its first start
// (the server and the demo set made, the server stopped); the start opens the demo set, the later
// starts meet the boxes.
TEST(Program, UnattendedStartWithoutASetToOpenEndsWithTheReasonOnStandardError)
{
    QTemporaryDir home{yytest::OwnHomePattern()}, tmp;
    IniFile ini(home.filePath("SysSetup.ini"));
    ini.WriteInteger("Server", "UdpPort", freeUdpPort());
    ini.WriteInteger("Server", "Port", freeTcpPort());
    struct StopServer {
        QString home;
        ~StopServer() { PrivateServer(home).Stop(true); }
    } stop{home.path()};
    // A home after the first start, its server stopped: this start starts it and opens the demo set.
    ASSERT_NO_FATAL_FAILURE(copyFirstStartedHome(home.path()));
    const QStringList check{QStringLiteral("--check")};
    UnattendedRun r = runUnattended(home.path(), tmp.path(), check, 300000);
    ASSERT_TRUE(r.ended);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("MhYy"))) << r.out.toStdString();

    const QString password = ProtectedSecret::Unprotect(IniFile(home.filePath("SysSetup.ini")).ReadString("Server", "S_Pass"),
                                                        nullptr, home.filePath(".yy_secret.key"));
    PrivateServer server(home.path());
    auto registry = [&](const QString& sql) {
        ASSERT_TRUE(ServerConnection::Open("unattended_admin", server.Params("sa", password), "Yy_DBSetStandard"));
        QSqlQuery q(QSqlDatabase::database("unattended_admin", false));
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        q.finish();
        ServerConnection::Remove("unattended_admin");
    };
    const struct {
        const char* name;
        QString sql;
        QString said;
        QStringList args;
    } cases[] = {
        {"no set marked to open", "update DBSet set DB_ZT=0", QStringLiteral("选择账套"), check},
        // A row naming a database the program never made as a set is kept out: nothing is left to
        // open without asking.
        {"the marked set's database is gone", "update DBSet set DB_ZT=1, S_Name='GoneSet'", QStringLiteral("选择账套"),
         check},
        {"the same offscreen without --check", "update DBSet set DB_ZT=1, S_Name='GoneSet'",
         QStringLiteral("选择账套"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registry(c.sql);
        r = runUnattended(home.path(), tmp.path(), c.args, 120000);
        ASSERT_TRUE(r.ended) << "still waiting after 120 s";
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(c.said)) << r.err.toStdString();
    }
}

// The administrator's connection to a database of the private server of `home`, for the tests'
// own looks and changes.
struct ServerLook {
    explicit ServerLook(const QString& home)
        : server(home),
          sa(server.Params(QStringLiteral("sa"),
                           ProtectedSecret::Unprotect(IniFile(home + QStringLiteral("/SysSetup.ini"))
                                                          .ReadString(QStringLiteral("Server"), QStringLiteral("S_Pass")),
                                                      nullptr, home + QStringLiteral("/.yy_secret.key"))))
    {
    }
    QStringList column(const QString& database, const QString& sql) const
    {
        QStringList out;
        {
            QString error;
            EXPECT_TRUE(ServerConnection::Open(QStringLiteral("look_admin"), sa, database, &error)) << error.toStdString();
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("look_admin"), false));
            EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
            while (q.next())
                out << q.value(0).toString();
        }
        ServerConnection::Remove(QStringLiteral("look_admin"));
        return out;
    }
    void run(const QString& database, const QStringList& statements) const
    {
        for (const QString& sql : statements)
            column(database, sql);
    }
    // pg_dump -Fc of a database into a file, as the program finds its files in "SQLData".
    void dump(const QString& database, const QString& file) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), sa.password);
        p.setProcessEnvironment(env);
        p.start(PrivateServer::CandidateBinDirs().value(0) + QStringLiteral("/pg_dump"),
                {QStringLiteral("-Fc"), QStringLiteral("-h"), sa.host, QStringLiteral("-p"), QString::number(sa.port),
                 QStringLiteral("-U"), sa.user, QStringLiteral("-f"), file, database});
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    QStringList databases() const
    {
        return column(QStringLiteral("postgres"), QStringLiteral("select datname from pg_database order by 1"));
    }
    QStringList roles() const
    {
        return column(QStringLiteral("postgres"),
                      QStringLiteral("select rolname from pg_roles where rolname not like 'pg\\_%' order by 1"));
    }
    QStringList registryRows() const
    {
        return column(QStringLiteral("Yy_DBSetStandard"),
                      QStringLiteral("select concat_ws('|', DB_Name, coalesce(DB_Bz, ''), S_Name, DB_ZT) from DBSet "
                                     "order by id"));
    }
    PrivateServer server;
    ServerParams sa;
};

// A home folder of its own whose private server is stopped at the end.
struct OwnHome {
    OwnHome()
    {
        IniFile ini(settings());
        ini.WriteInteger("Server", "UdpPort", freeUdpPort());
        ini.WriteInteger("Server", "Port", freeTcpPort());
    }
    ~OwnHome() { PrivateServer(home.path()).Stop(true); }
    QString settings() const { return home.filePath(QStringLiteral("SysSetup.ini")); }
    QString sqlData() const { return home.filePath(QStringLiteral("SQLData")); }
    UnattendedRun check(int timeoutMs = 300000) const
    {
        return runUnattended(home.path(), tmp.path(), {QStringLiteral("--check")}, timeoutMs);
    }
    // After the first start: the private server, the registry and the demo set, the server
    // running. The home is a copy of the one the program made at its first start in this test
    // run (firstStartedHome), with this home's own ports, its server started again.
    void firstStart() const
    {
        ASSERT_NO_FATAL_FAILURE(copyFirstStartedHome(home.path()));
        PrivateServer server(home.path());
        ASSERT_TRUE(server.Start()) << server.LastError().toStdString();
    }
    QTemporaryDir home{yytest::OwnHomePattern()}, tmp;
};

// What the program said on the console: each of its boxes ("yy: 系统信息：..." and the lines of
// the same text that follow; the platform's own notes in between are no part of it).
QStringList boxLines(const UnattendedRun& r)
{
    static const QRegularExpression chinese(QStringLiteral("[\\x{2E80}-\\x{FFFF}]"));
    QStringList out;
    bool inBox = false;
    for (const QString& line : r.err.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("yy: "))) {
            out << line;
            inBox = true;
        } else if (inBox && chinese.match(line).hasMatch()) {
            out.last() += QLatin1Char('\n') + line;
        } else {
            inBox = false;
        }
    }
    return out;
}

// The server's or the client library's words: an English phrase ("could not connect", "does not
// exist"; an object the program names, "FUNCTION planted()", is no such phrase).
bool hasEnglishPhrase(const QString& text)
{
    static const QRegularExpression phrase(QStringLiteral("\\b[a-z]{2,} +[a-z]{2,}\\b"));
    return phrase.match(text).hasMatch();
}

// The registry database is gone and its file in "SQLData" is one the start-up refuses (a column
// default calls a function the file brings along): the file is set aside under a name that says
// so, the operator reads in Chinese which file and why, and the program starts on a registry made
// again from the sets it made. The next start goes on with it without a word, a new set joins
// it, and with two sets found the operator picks the one to open.
TEST(Program, ARefusedRegistryFileIsSetAsideAndEverySetStaysReachable)
{
    // The refusal names the object the file brought along ("FUNCTION planted()"): a name, not words.
    yytest::ForeignWordsExpected namesTheObject;
    OwnHome h;
    ASSERT_NO_FATAL_FAILURE(h.firstStart());
    UnattendedRun r;
    const ServerLook look(h.home.path());
    const QString registryFile = h.sqlData() + QStringLiteral("/Yy_DBSetStandard.mdf");
    const QStringList databases = look.databases();
    auto plantRefusedRegistry = [&] {
        look.run(QStringLiteral("postgres"), {QStringLiteral("create database \"RegistryPlant\"")});
        look.run(QStringLiteral("RegistryPlant"),
                 {QStringLiteral("create table DBSet (id serial primary key, DB_Name varchar(50), rq varchar(50), "
                                 "DB_Bz varchar(250), S_Name varchar(50), DB_ZT int default 0)"),
                  QStringLiteral("create table planted_ran (at timestamp)"),
                  QStringLiteral("create function planted() returns varchar language plpgsql as $$ begin "
                                 "insert into planted_ran values (now()); return 'planted'; end $$"),
                  QStringLiteral("alter table DBSet alter column DB_Bz set default planted()"),
                  QStringLiteral("insert into DBSet (DB_Name, rq, S_Name, DB_ZT) values ('冒名账套', '2020-01-01', "
                                 "'MhYy', 1)")});
        look.dump(QStringLiteral("RegistryPlant"), registryFile);
        look.run(QStringLiteral("postgres"), {QStringLiteral("drop database \"RegistryPlant\""),
                                              QStringLiteral("drop database \"Yy_DBSetStandard\" with (force)")});
    };
    auto setAside = [&] {
        return QDir(h.sqlData()).entryList({QStringLiteral("Yy_DBSetStandard.mdf.refused-*")}, QDir::Files);
    };
    plantRefusedRegistry();

    // The start: told which file and why, in Chinese only; the demo set, the one set the program
    // made, opens.
    r = h.check();
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("当前账套：演示数据库（MhYy）"))) << r.out.toStdString();
    const QStringList said = boxLines(r);
    ASSERT_EQ(said.size(), 1) << r.err.toStdString();
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("yy: 系统信息：注册数据库文件 ") + registryFile +
                                   QStringLiteral(" 不能使用，没有附加。")))
        << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("原因：文件不是本系统的数据备份文件"))) << said[0].toStdString();
    ASSERT_EQ(setAside().size(), 1);
    EXPECT_TRUE(said[0].contains(QStringLiteral("该文件已改名为 ") + setAside()[0] + QStringLiteral(" 保留。")))
        << said[0].toStdString();
    EXPECT_FALSE(hasEnglishPhrase(said.join(QLatin1Char('\n')))) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(registryFile));
    // Nothing of the file is kept: the registry is the program's own, its rows the sets it made.
    EXPECT_EQ(look.registryRows(), QStringList{QStringLiteral("演示数据库|重建账套注册时找回|MhYy|1")});
    EXPECT_EQ(look.column(QStringLiteral("Yy_DBSetStandard"),
                          QStringLiteral("select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                                         "where n.nspname = 'public'")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(look.column(QStringLiteral("Yy_DBSetStandard"), QStringLiteral("select to_regclass('planted_ran')::text")),
              QStringList{QString()});
    EXPECT_EQ(look.databases(), databases);

    // The second start: the same registry, nothing to say.
    r = h.check();
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("当前账套：演示数据库（MhYy）"))) << r.out.toStdString();
    EXPECT_TRUE(boxLines(r).isEmpty()) << r.err.toStdString();
    EXPECT_EQ(look.registryRows(), QStringList{QStringLiteral("演示数据库|重建账套注册时找回|MhYy|1")});

    // A new set joins the registry made again; then the registry is refused once more, and both
    // sets are found: the operator picks one, and it opens as its own role.
    const QString oldHome = AppHome::Path();
    ASSERT_TRUE(AppHome::SetPath(h.home.path()));
    struct HomeBack {
        QString path;
        ~HomeBack()
        {
            if (!path.isEmpty()) AppHome::SetPath(path);
        }
    } homeBack{oldHome};
    {
        StartupDialogs dialogs;
        TDM dm;
        dm.Prompts = &dialogs;
        ASSERT_TRUE(dm.DataModuleCreate());
        NewAccountSet set;
        set.Name = QStringLiteral("二号店");
        set.DBName = QStringLiteral("Shop2");
        const auto problem = AccountSetStore::FromDM().Create(set);
        ASSERT_FALSE(problem) << problem->Message.toStdString();
    }
    EXPECT_EQ(look.registryRows(), (QStringList{QStringLiteral("演示数据库|重建账套注册时找回|MhYy|1"),
                                                QStringLiteral("二号店||Shop2|0")}));
    plantRefusedRegistry();
    {
        StartupDialogs dialogs;
        TDM dm;
        dm.Prompts = &dialogs;
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        QStringList offered;
        yytest::ModalScript modals;
        modals.on(QStringLiteral("TF_Account"), [&](QWidget* w) {
            auto* chooser = qobject_cast<TF_Account*>(w);
            ASSERT_NE(chooser, nullptr);
            for (int row = 0; row < chooser->RowCount(); ++row)
                offered << chooser->StringGrid1->item(row, 1)->text();
            chooser->StringGrid1->setCurrentCell(offered.indexOf(QStringLiteral("Shop2")), 0);
            QTest::keyClick(chooser->StringGrid1, Qt::Key_F5);
        });
        ASSERT_TRUE(dm.DataModuleCreate());
        EXPECT_EQ(offered, (QStringList{QStringLiteral("MhYy"), QStringLiteral("Shop2")}));
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("注册数据库文件 ")));
        EXPECT_EQ(CurrentDBName, QStringLiteral("Shop2"));
        QSqlQuery q(dm.ADOConnection1);
        ASSERT_TRUE(q.exec(QStringLiteral("select current_user, (select count(*) from Sys_Setup)")) && q.next())
            << q.lastError().text().toStdString();
        EXPECT_EQ(q.value(0).toString(), SetOwnership::RoleOf(QStringLiteral("Shop2")));
    }
    EXPECT_EQ(look.registryRows(), (QStringList{QStringLiteral("演示数据库|重建账套注册时找回|MhYy|0"),
                                                QStringLiteral("Shop2|重建账套注册时找回|Shop2|0")}));
    EXPECT_EQ(setAside().size(), 2);
    CurrentDBName.clear();
    CurrentAccountSetName.clear();
}

// An attach stopped from outside during its load (the program killed while pg_restore loads a
// set's file): the next start removes what it made, the set's login role and its stored password
// included. The server's roles and the stored passwords are as before the attach.
TEST(Program, AnAttachKilledDuringItsLoadLeavesNoRoleBehind)
{
    OwnHome h;
    ASSERT_NO_FATAL_FAILURE(h.firstStart());
    UnattendedRun r;
    const ServerLook look(h.home.path());
    const QStringList roles = look.roles();
    const QStringList databases = look.databases();
    const QStringList storedRoles = IniFile(h.settings()).ReadSection(QStringLiteral("SetRoles"));
    ASSERT_EQ(storedRoles, QStringList{SetOwnership::RoleOf(QStringLiteral("MhYy"))});

    // The registry is missing and its file lists a set the server lacks, whose file lies beside it.
    look.run(QStringLiteral("Yy_DBSetStandard"),
             {QStringLiteral("insert into DBSet (DB_Name, rq, DB_Bz, S_Name, DB_ZT) values ('三号店', '2024-01-01', "
                             "'', 'Shop3', 0)")});
    look.dump(QStringLiteral("Yy_DBSetStandard"), h.sqlData() + QStringLiteral("/Yy_DBSetStandard.mdf"));
    look.dump(QStringLiteral("MhYy"), h.sqlData() + QStringLiteral("/Shop3.mdf"));
    look.run(QStringLiteral("postgres"), {QStringLiteral("drop database \"Yy_DBSetStandard\" with (force)")});
    const QStringList withoutRegistry = look.databases();

    // The server's programs, but a pg_restore that tells the test when it is about to load the
    // set's file and then stops until it is killed.
    QTemporaryDir bin;
    const QString realBin = PrivateServer::CandidateBinDirs().value(0);
    for (const QString& f : QDir(realBin).entryList(QDir::Files))
        if (f != QStringLiteral("pg_restore")) {
            ASSERT_TRUE(QFile::link(realBin + QLatin1Char('/') + f, bin.filePath(f)));
        }
    const QString loading = h.tmp.filePath(QStringLiteral("loading"));
    ASSERT_FALSE(writeScript(bin.filePath(QStringLiteral("pg_restore")),
                             QStringLiteral("for a in \"$@\"; do\n"
                                            "  case \"$a\" in */Shop3.mdf) [ \"$1\" = -l ] || { echo $$ > '%1'; kill -STOP $$; } ;; esac\n"
                                            "done\n"
                                            "exec '%2/pg_restore' \"$@\"\n")
                                 .arg(loading, realBin))
                     .isEmpty());
    ::chmod(QFile::encodeName(bin.path()).constData(), 0755);
    IniFile(h.settings()).WriteString(QStringLiteral("Server"), QStringLiteral("PgBinDir"), bin.path());

    QProcess yy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), h.tmp.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    yy.setProcessEnvironment(env);
    yy.start(QStringLiteral(YY_PROGRAM), {QStringLiteral("--home"), h.home.path(), QStringLiteral("--check")});
    ASSERT_TRUE(yy.waitForStarted());
    // The load has begun once pg_restore has said so; the program is killed there.
    const bool reached = QTest::qWaitFor(
        [&] { return QFileInfo(loading).size() > 0 || yy.state() == QProcess::NotRunning; }, 300000);
    const bool killedInLoad = reached && yy.state() != QProcess::NotRunning;
    yy.kill();
    yy.waitForFinished();
    ASSERT_TRUE(killedInLoad) << yy.readAllStandardError().toStdString();
    // What the attach had made by then: the set's login role with its stored password.
    const QString setRole = SetOwnership::RoleOf(QStringLiteral("Shop3"));
    EXPECT_TRUE(look.roles().contains(setRole));
    EXPECT_TRUE(IniFile(h.settings()).ValueExists(QStringLiteral("SetRoles"), setRole));

    // The next start, with the server's own programs.
    IniFile(h.settings()).WriteString(QStringLiteral("Server"), QStringLiteral("PgBinDir"), realBin);
    r = h.check();
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("当前账套：演示数据库（MhYy）"))) << r.out.toStdString();
    EXPECT_EQ(look.roles(), roles);
    EXPECT_EQ(IniFile(h.settings()).ReadSection(QStringLiteral("SetRoles")), storedRoles);
    EXPECT_EQ(look.databases(), databases);
}

// A start whose registry connection fails: the operator reads why in the program's words, on the
// console of --check as in a box, and never the server's.
TEST(Program, AStartWhoseRegistryConnectionFailsSaysWhyInChinese)
{
    OwnHome h;
    ASSERT_NO_FATAL_FAILURE(h.firstStart());
    UnattendedRun r;
    const ServerLook look(h.home.path());
    // Nobody may connect to the registry (the administrator passes its right checks, not this one).
    look.run(QStringLiteral("postgres"),
             {QStringLiteral("alter database \"Yy_DBSetStandard\" with allow_connections false")});
    r = h.check(120000);
    ASSERT_TRUE(r.ended);
    EXPECT_NE(r.exitCode, 0);
    const QStringList said = boxLines(r);
    ASSERT_EQ(said.size(), 1) << r.err.toStdString();
    EXPECT_EQ(said[0], QStringLiteral("yy: 系统信息：连接数据库错误：数据库 Yy_DBSetStandard 暂时不接受连接，请稍后再试。"));
    EXPECT_FALSE(hasEnglishPhrase(said[0]));
    look.run(QStringLiteral("postgres"),
             {QStringLiteral("alter database \"Yy_DBSetStandard\" with allow_connections true")});
}

// A registry file a damaged installation or an attacker leaves in "SQLData" while the registry
// database is gone: cut short, empty, no backup at all, an account set's backup under the
// registry's name, a trigger, a rule, values longer than the program's columns. Each is refused and
// set aside, the operator reads which file and why in Chinese, and the program starts on a
// registry made again from the sets it made; nothing of the file is kept.
TEST(Program, EveryRefusedRegistryFileIsSetAsideAndTheProgramStarts)
{
    OwnHome h;
    ASSERT_NO_FATAL_FAILURE(h.firstStart());
    const ServerLook look(h.home.path());
    const QString registryFile = h.sqlData() + QStringLiteral("/Yy_DBSetStandard.mdf");
    const QString registryDump = h.tmp.filePath(QStringLiteral("registry.dump"));
    const QString setDump = h.tmp.filePath(QStringLiteral("set.dump"));
    look.dump(QStringLiteral("Yy_DBSetStandard"), registryDump);
    look.dump(QStringLiteral("MhYy"), setDump);
    const QStringList databases = look.databases();
    const QString table = QStringLiteral("create table DBSet (id serial primary key, DB_Name varchar(50), "
                                         "rq varchar(50), DB_Bz varchar(250), S_Name varchar(50), DB_ZT int default 0)");
    const QString textTable = QStringLiteral("create table DBSet (id serial primary key, DB_Name text, rq text, "
                                             "DB_Bz text, S_Name text, DB_ZT int)");
    const QString row = QStringLiteral("insert into DBSet (DB_Name, rq, S_Name, DB_ZT) values ('冒名账套', '2020-01-01', "
                                       "'MhYy', 1)");
    auto dumpOf = [&](const QStringList& sql) {
        look.run(QStringLiteral("postgres"), {QStringLiteral("create database \"RegistryPlant\"")});
        look.run(QStringLiteral("RegistryPlant"), sql);
        look.dump(QStringLiteral("RegistryPlant"), registryFile);
        look.run(QStringLiteral("postgres"), {QStringLiteral("drop database \"RegistryPlant\"")});
    };
    auto write = [&](const QByteArray& bytes) {
        QFile f(registryFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    auto setAside = [&] {
        return QDir(h.sqlData()).entryList({QStringLiteral("Yy_DBSetStandard.mdf.refused-*")}, QDir::Files);
    };
    const struct {
        const char* name;
        std::function<void()> plant;
        QString reason;
    } cases[] = {
        {"cut short",
         [&] {
             QFile dump(registryDump);
             ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
             write(dump.read(dump.size() / 2));
         },
         QStringLiteral("备份文件不完整")},
        {"empty", [&] { write(QByteArray()); }, QStringLiteral("文件不是有效的数据备份文件")},
        {"no backup", [&] { write("DBSet\n1|MhYy|1\n"); }, QStringLiteral("文件不是有效的数据备份文件")},
        {"an account set's backup", [&] { ASSERT_TRUE(QFile::copy(setDump, registryFile)); },
         QStringLiteral("文件不是本系统的数据备份文件")},
        {"a trigger",
         [&] {
             dumpOf({table, row,
                     QStringLiteral("create function stamp() returns trigger language plpgsql as $$ begin return new; end $$"),
                     QStringLiteral("create trigger stamp before insert on DBSet for each row execute function stamp()")});
         },
         QStringLiteral("文件不是本系统的数据备份文件")},
        {"a rule",
         [&] {
             dumpOf({table, row, QStringLiteral("create table t2 (x int)"),
                     QStringLiteral("create rule r2 as on insert to t2 do also delete from DBSet")});
         },
         QStringLiteral("文件不是本系统的数据备份文件")},
        {"a set's name longer than its column",
         [&] {
             dumpOf({textTable, QStringLiteral("insert into DBSet (DB_Name, rq, DB_Bz, S_Name, DB_ZT) values "
                                               "(repeat('甲', 51), '2020-01-01', '', 'MhYy', 1)")});
         },
         QStringLiteral("注册数据库的表 DBSet 中有超过长度的内容")},
        {"a remark of megabytes",
         [&] {
             dumpOf({textTable, QStringLiteral("insert into DBSet (DB_Name, rq, DB_Bz, S_Name, DB_ZT) values "
                                               "('演示数据库', '2020-01-01', repeat('x', 4000000), 'MhYy', 1)")});
         },
         QStringLiteral("注册数据库的表 DBSet 中有超过长度的内容")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        look.run(QStringLiteral("postgres"), {QStringLiteral("drop database \"Yy_DBSetStandard\" with (force)")});
        ASSERT_NO_FATAL_FAILURE(c.plant());
        const UnattendedRun r = h.check();
        ASSERT_TRUE(r.ended);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("当前账套：演示数据库（MhYy）"))) << r.out.toStdString();
        const QStringList said = boxLines(r);
        ASSERT_EQ(said.size(), 1) << r.err.toStdString();
        EXPECT_TRUE(said[0].startsWith(QStringLiteral("yy: 系统信息：注册数据库文件 ") + registryFile +
                                       QStringLiteral(" 不能使用，没有附加。\n原因：")))
            << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(c.reason)) << said[0].toStdString();
        EXPECT_FALSE(hasEnglishPhrase(said[0])) << said[0].toStdString();
        ASSERT_EQ(setAside().size(), 1);
        EXPECT_FALSE(QFileInfo::exists(registryFile));
        EXPECT_EQ(look.registryRows(), QStringList{QStringLiteral("演示数据库|重建账套注册时找回|MhYy|1")});
        EXPECT_EQ(look.databases(), databases);
        for (const QString& f : setAside())
            QFile::remove(h.sqlData() + QLatin1Char('/') + f);
    }
}

// A new set killed while its database was built under its temporary name, then the registry lost:
// the registry made again lists the sets the program finished, never the half-built database, and
// the next start removes that database and the role made for it.
TEST(Program, ARegistryMadeAgainListsNoSetThatWasStillBeingMade)
{
    OwnHome h;
    ASSERT_NO_FATAL_FAILURE(h.firstStart());
    const ServerLook look(h.home.path());
    const QStringList roles = look.roles();
    const QStringList databases = look.databases();
    // What the new set "Shop9" had made when it was killed: its role, its database under the
    // temporary name, marked and recorded as the new set's work does.
    const QString building = QStringLiteral("Shop9_new_0123abcd");
    const QString role = SetOwnership::RoleOf(QStringLiteral("Shop9"));
    look.run(QStringLiteral("postgres"),
             {QStringLiteral("create role ") + role + QStringLiteral(" login"),
              QStringLiteral("create database ") + ServerConnection::QuoteIdentifier(building) +
                  QStringLiteral(" owner ") + role});
    {
        QString error;
        ASSERT_TRUE(ServerConnection::Open(QStringLiteral("interrupted_set"), look.sa, QStringLiteral("postgres"), &error))
            << error.toStdString();
        QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("interrupted_set"), false);
        EXPECT_TRUE(InterruptedWork::Mark(admin, building, InterruptedWork::CreatingMark, QStringLiteral("Shop9"), &error))
            << error.toStdString();
        EXPECT_TRUE(SetOwnership::RecordSet(admin, building, &error)) << error.toStdString();
        admin.close();
    }
    ServerConnection::Remove(QStringLiteral("interrupted_set"));
    look.run(QStringLiteral("postgres"), {QStringLiteral("drop database \"Yy_DBSetStandard\" with (force)")});

    UnattendedRun r = h.check();
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("当前账套：演示数据库（MhYy）"))) << r.out.toStdString();
    EXPECT_EQ(look.registryRows(), QStringList{QStringLiteral("演示数据库|重建账套注册时找回|MhYy|1")});

    r = h.check();
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(look.databases(), databases);
    EXPECT_EQ(look.roles(), roles);
}

// A registry file the program takes whose rows name no set of this server (a database that is
// gone and has no file beside it), or none at all: the set the program made joins the attached
// rows, stays reachable, and its database is never taken for the leftover of a first start.
TEST(Program, ASetTheAttachedRegistryFileDoesNotListStaysReachable)
{
    OwnHome h;
    ASSERT_NO_FATAL_FAILURE(h.firstStart());
    const ServerLook look(h.home.path());
    const QString registryFile = h.sqlData() + QStringLiteral("/Yy_DBSetStandard.mdf");
    const QString demoOid = QStringLiteral("select oid::text from pg_database where datname = 'MhYy'");
    const QStringList oid = look.column(QStringLiteral("postgres"), demoOid);
    ASSERT_EQ(oid.size(), 1);
    const struct {
        const char* name;
        QString change;
        QStringList rows;
    } cases[] = {
        {"a row of a database that is gone", QStringLiteral("update DBSet set DB_Name='旧账套', S_Name='GoneSet'"),
         {QStringLiteral("旧账套||GoneSet|1"), QStringLiteral("演示数据库|重建账套注册时找回|MhYy|0")}},
        {"no rows", QStringLiteral("delete from DBSet"), {QStringLiteral("演示数据库|重建账套注册时找回|MhYy|0")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        look.run(QStringLiteral("Yy_DBSetStandard"),
                 {QStringLiteral("delete from DBSet"),
                  QStringLiteral("insert into DBSet (DB_Name, rq, DB_Bz, S_Name, DB_ZT) values ('演示数据库', "
                                 "'2020-01-01', '', 'MhYy', 1)"),
                  c.change});
        look.dump(QStringLiteral("Yy_DBSetStandard"), registryFile);
        look.run(QStringLiteral("postgres"), {QStringLiteral("drop database \"Yy_DBSetStandard\" with (force)")});
        for (int start = 0; start < 2; ++start) {
            const UnattendedRun r = h.check();
            ASSERT_TRUE(r.ended);
            EXPECT_EQ(look.registryRows(), c.rows) << r.err.toStdString();
            EXPECT_EQ(look.column(QStringLiteral("postgres"), demoOid), oid);
        }
        QFile::remove(registryFile);
    }
}

// A registry left with no rows beside a demo set that holds a sale: the start registers the set
// again, the sale and the database kept. A demo set whose making was cut short (killed while it
// was built under its temporary name, or, by earlier versions, under its own name before it held
// its version rows) is made again, with the registry there or lost, and nothing of it is left.
TEST(Program, AStartWithoutRegisteredSetsKeepsAFinishedDemoSetAndRemakesAHalfBuiltOne)
{
    OwnHome h;
    ASSERT_NO_FATAL_FAILURE(h.firstStart());
    const ServerLook look(h.home.path());
    const QStringList databases = look.databases();
    const QString demoOid = QStringLiteral("select oid::text from pg_database where datname = 'MhYy'");
    const QString sale = QStringLiteral("select concat_ws('|', id, SS_je::text) from PJ_CK order by id");
    auto start = [&] {
        const UnattendedRun r = h.check();
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("当前账套：演示数据库（MhYy）"))) << r.out.toStdString();
        // Qt's and the driver's own notes (dropping a database whose sessions were ended, a
        // folder Qt finds missing) stay off the console.
        for (const char* english : {"ERROR:", "Unable to", "Could not", "QStandardPaths", "not set"})
            EXPECT_FALSE(r.err.contains(QLatin1String(english))) << r.err.toStdString();
    };

    look.run(QStringLiteral("MhYy"), {QStringLiteral("insert into PJ_CK (id, Date_Time, SS_je) values "
                                                     "('XS-0001', '2026-12-17 09:00:00', 12.5)")});
    const QStringList oid = look.column(QStringLiteral("postgres"), demoOid);
    look.run(QStringLiteral("Yy_DBSetStandard"), {QStringLiteral("delete from DBSet")});
    start();
    EXPECT_EQ(look.column(QStringLiteral("postgres"), demoOid), oid);
    EXPECT_EQ(look.column(QStringLiteral("MhYy"), sale), QStringList{QStringLiteral("XS-0001|12.5000")});
    EXPECT_EQ(look.registryRows(), QStringList{QStringLiteral("演示数据库||MhYy|1")});
    EXPECT_EQ(look.databases(), databases);

    const QString role = SetOwnership::RoleOf(QStringLiteral("MhYy"));
    const struct {
        const char* name;
        QString database; // what the cut-short making left
        bool marked;
        bool registryLost;
    } cases[] = {
        {"killed while built under its temporary name", QStringLiteral("MhYy_new_0123abcd"), true, false},
        {"built under its own name and never finished", QStringLiteral("MhYy"), false, false},
        {"the same, and the registry lost", QStringLiteral("MhYy"), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        look.run(QStringLiteral("postgres"),
                 {QStringLiteral("drop database \"MhYy\" with (force)"),
                  QStringLiteral("create database ") + ServerConnection::QuoteIdentifier(c.database) +
                      QStringLiteral(" owner ") + role + QStringLiteral(" template template0")});
        // Cut short after the base tables were begun: a table there, no version row.
        look.run(c.database, {QStringLiteral("create table PJ_CK (id varchar(100))")});
        {
            QString error;
            ASSERT_TRUE(ServerConnection::Open(QStringLiteral("cut_short"), look.sa, QStringLiteral("postgres"), &error))
                << error.toStdString();
            QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("cut_short"), false);
            if (c.marked) {
                EXPECT_TRUE(InterruptedWork::Mark(admin, c.database, InterruptedWork::CreatingMark,
                                                  QStringLiteral("MhYy"), &error))
                    << error.toStdString();
            }
            EXPECT_TRUE(SetOwnership::RecordSet(admin, c.database, &error)) << error.toStdString();
            admin.close();
        }
        ServerConnection::Remove(QStringLiteral("cut_short"));
        if (c.registryLost)
            look.run(QStringLiteral("postgres"), {QStringLiteral("drop database \"Yy_DBSetStandard\" with (force)")});
        else
            look.run(QStringLiteral("Yy_DBSetStandard"), {QStringLiteral("delete from DBSet")});
        start();
        EXPECT_EQ(look.databases(), databases);
        EXPECT_EQ(look.column(QStringLiteral("MhYy"), QStringLiteral("select max(D_VER)::text from Data_ver")),
                  QStringList{QString::number(SchemaVersion)});
        EXPECT_EQ(look.column(QStringLiteral("MhYy"), sale), QStringList{});
        EXPECT_EQ(look.registryRows().size(), 1);
        EXPECT_TRUE(look.registryRows().value(0).endsWith(QStringLiteral("|MhYy|1")));
        // The next start goes on with it.
        start();
        EXPECT_EQ(look.databases(), databases);
    }
}

TEST(Responder, AnswersOnlyThisMachine)
{
    EXPECT_TRUE(SingleCopy::IsFromThisMachine(QHostAddress(QHostAddress::LocalHost)));
    EXPECT_TRUE(SingleCopy::IsFromThisMachine(QHostAddress(QStringLiteral("127.0.0.5"))));
    EXPECT_TRUE(SingleCopy::IsFromThisMachine(QHostAddress(QHostAddress::LocalHostIPv6)));
    EXPECT_TRUE(SingleCopy::IsFromThisMachine(QHostAddress(QStringLiteral("::ffff:127.0.0.1"))));
    for (const QHostAddress& own : QNetworkInterface::allAddresses())
        EXPECT_TRUE(SingleCopy::IsFromThisMachine(own)) << own.toString().toStdString();
    for (const char* other : {"203.0.113.5", "198.51.100.7", "2001:db8::1", "::ffff:203.0.113.5"})
        EXPECT_FALSE(SingleCopy::IsFromThisMachine(QHostAddress(QLatin1String(other)))) << other;
    EXPECT_FALSE(SingleCopy::IsFromThisMachine(QHostAddress()));
}

TEST(Responder, TheMainWindowsResponderAnswersALocalDatagramWithText)
{
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
    // A free port for the responder.
    QUdpSocket finder;
    ASSERT_TRUE(finder.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const quint16 port = finder.localPort();
    finder.close();

    TForm1 form(nullptr, false);
    ASSERT_TRUE(form.IdUDPServer1->Bind(port));
    ASSERT_EQ(probe.writeDatagram("anything at all", QHostAddress(QHostAddress::LocalHost), port), 15);
    QTRY_VERIFY_WITH_TIMEOUT(probe.hasPendingDatagrams(), 3000);
    const QNetworkDatagram answer = probe.receiveDatagram();
    EXPECT_EQ(answer.data(), QByteArray("text"));
    EXPECT_EQ(form.IdUDPServer1->Answered(), 1);
}

TEST(UnhandledException, IsShownInAMessageBoxAndTheProgramGoesOn)
{
    const struct {
        std::function<bool()> body;
        const char* text;
    } cases[] = {
        {[]() -> bool { throw EDatabaseError(QStringLiteral("关系 \"x\" 不存在")); }, "关系 \"x\" 不存在"},
        {[]() -> bool { throw EConvertError(QStringLiteral("'abc' 不是有效的日期")); }, "'abc' 不是有效的日期"},
        {[]() -> bool { throw std::runtime_error("磁盘已满"); }, "磁盘已满"},
        {[]() -> bool { throw 42; }, "程序运行出错。"},
    };
    for (const auto& c : cases) {
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        EXPECT_FALSE(RunGuarded(c.body));
        ASSERT_EQ(script.shown().size(), 1);
        EXPECT_EQ(script.shown()[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(script.shown()[0].caption, QStringLiteral("系统信息"));
        EXPECT_EQ(script.shown()[0].icon, QMessageBox::Critical);
    }
    // Without an exception the result passes through.
    EXPECT_TRUE(RunGuarded([] { return true; }));
}

using HelperProgramsTest = yytest::MainWinTest;

QString writeScript(const QString& path, const QString& body)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write("#!/bin/sh\n");
    f.write(body.toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

TEST_F(HelperProgramsTest, PathsComeFromTheSettingsAndAreAlwaysFull)
{
    EXPECT_EQ(HelperPrograms::CounterProgramPath(), home() + QStringLiteral("/MHYY_POS"));
    EXPECT_EQ(HelperPrograms::CompanionPath(), home() + QStringLiteral("/Zuzedi_Devevi"));
    IniFile ini(home() + QStringLiteral("/SysSetup.ini"));
    ini.WriteString(QStringLiteral("POS"), QStringLiteral("Path"), QStringLiteral("pos/run-pos"));
    ini.WriteString(QStringLiteral("Android"), QStringLiteral("Path"), QStringLiteral("/opt/upload/companion"));
    EXPECT_EQ(HelperPrograms::CounterProgramPath(), home() + QStringLiteral("/pos/run-pos"));
    EXPECT_EQ(HelperPrograms::CompanionPath(), QStringLiteral("/opt/upload/companion"));
    EXPECT_FALSE(HelperPrograms::CompanionAutoStart());

    // A missing counter program is said so; nothing is looked up on the search path.
    yytest::MsgBoxScript script;
    script.answer(QMessageBox::Ok);
    form->Advpos->click();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].text, QStringLiteral("找不到程序：") + home() + QStringLiteral("/pos/run-pos"));
}

TEST_F(HelperProgramsTest, TheCounterProgramStartsFromItsFolder)
{
    QDir(home()).mkpath(QStringLiteral("pos"));
    writeScript(home() + QStringLiteral("/pos/run-pos"), QStringLiteral("pwd > started.txt\n"));
    IniFile(home() + QStringLiteral("/SysSetup.ini"))
        .WriteString(QStringLiteral("POS"), QStringLiteral("Path"), QStringLiteral("pos/run-pos"));
    form->Advpos->click();
    const QString marker = home() + QStringLiteral("/pos/started.txt");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker) && QFileInfo(marker).size() > 0, 5000);
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed(), QDir(home() + QStringLiteral("/pos")).canonicalPath());
}

TEST_F(HelperProgramsTest, TheCompanionGetsTheConnectionWithoutThePasswordAndThePasswordOnItsInput)
{
    // The stand-in ends as `sleep` itself (exec), so that stopping it leaves no child behind holding
    // the test's output open.
    const QString program =
        writeScript(home() + QStringLiteral("/companion"),
                    QStringLiteral("printf '%s\\n' \"$@\" > args.txt\nread pw\nprintf '%s' \"$pw\" > input.txt\n"
                                   "cat /proc/$$/cmdline | tr '\\0' ' ' > cmdline.txt\nexec sleep 30\n"));
    ServerParams p;
    p.host = QStringLiteral("127.0.0.1");
    p.port = 5544;
    p.user = QStringLiteral("sa");
    p.password = QStringLiteral("Geheim-42'x");
    MobileCompanion companion;
    QString error;
    ASSERT_TRUE(companion.Start(p, QStringLiteral("MhYy"), &error, program)) << error.toStdString();
    EXPECT_TRUE(companion.IsRunning());
    ASSERT_TRUE(companion.Start(p, QStringLiteral("MhYy"), &error, program)) << "a running companion is left as it is";

    const QString input = home() + QStringLiteral("/input.txt");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(input) && QFileInfo(input).size() > 0, 5000);
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const QString args = read(home() + QStringLiteral("/args.txt"));
    EXPECT_EQ(args.trimmed(), QStringLiteral("host='127.0.0.1' port=5544 dbname='MhYy' user='sa'"));
    EXPECT_FALSE(args.contains(p.password));
    EXPECT_FALSE(read(home() + QStringLiteral("/cmdline.txt")).contains(QStringLiteral("Geheim")));
    EXPECT_EQ(read(input), p.password);

    const qint64 pid = companion.ProcessId();
    ASSERT_GT(pid, 0);
    companion.Stop(2000);
    EXPECT_FALSE(companion.IsRunning());
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1/cmdline").arg(pid)));
}

TEST_F(HelperProgramsTest, AMissingCompanionDoesNotStart)
{
    MobileCompanion companion;
    QString error;
    EXPECT_FALSE(companion.Start(ServerParams{}, QStringLiteral("MhYy"), &error, home() + QStringLiteral("/none")));
    EXPECT_EQ(error, QStringLiteral("找不到程序：") + home() + QStringLiteral("/none"));
    EXPECT_FALSE(companion.IsRunning());
}

// Catches what the program asks the desktop to open, scheme by scheme.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls()
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "Open");
    }
    ~OpenedUrls() override
    {
        for (const char* scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QList<QUrl> opened;
public Q_SLOTS:
    void Open(const QUrl& url) { opened.append(url); }

private:
    static constexpr const char* kSchemes[] = {"http", "https", "file", "ftp"};
};

TEST_F(HelperProgramsTest, TheWebButtonOpensTheVendorsAddressAndNothingButAWebPage)
{
    IniFile ini(home() + QStringLiteral("/SysSetup.ini"));
    EXPECT_FALSE(form->AdvShapeButton8->isEnabled()) << "no address set";
    const struct {
        const char* setting;
        const char* opened; // "" nothing
    } cases[] = {
        {"www.example.com", "http://www.example.com"},
        {"https://shop.example.com/help", "https://shop.example.com/help"},
        {"file:///etc/passwd", ""},
        {"ftp://example.com/x", ""},
        {"/home/user/readme.txt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        ini.WriteString(QStringLiteral("Vendor"), QStringLiteral("Web"), QString::fromUtf8(c.setting));
        form->UpdateToolbar();
        ASSERT_TRUE(form->AdvShapeButton8->isEnabled());
        OpenedUrls urls;
        form->AdvShapeButton8->click();
        const QList<QUrl> expected =
            *c.opened ? QList<QUrl>{QUrl(QString::fromUtf8(c.opened))} : QList<QUrl>{};
        EXPECT_EQ(urls.opened, expected);
    }
}

using MainWindowFace = yytest::MainWinTest;

TEST_F(MainWindowFace, CaptionsHintsStatusPanesAndChartColours)
{
    // The caption as the window manager shows it, the program named as it names itself.
    TApplication::NameProgram();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("[沐禾]dizara系统v6.3"));
    EXPECT_EQ(yytest::ShownTitle(form.get()), QStringLiteral("[沐禾]dizara系统v6.3"));
    EXPECT_EQ(form->AdvPageControl1->tabText(0), QStringLiteral("功能导航窗口"));
    EXPECT_EQ(form->RzStatusPane3->text(),
              QStringLiteral("F2-客户管理 F3-库存状况 F4-营业报表 F6-提醒查询 F7-换班操作"));
    EXPECT_TRUE(form->Label1->text().contains(QStringLiteral("点击更换账套")));

    // The toolbar: every button is a Tag 98 control whose hint is its help text.
    const struct {
        QToolButton* button;
        const char* hint;
    } toolbar[] = {
        {form->AdvShapeButton2, "快捷键是F2"}, {form->AdvShapeButton3, "快捷键是F3"},
        {form->AdvShapeButton4, "快捷键是F4"}, {form->Advpos, "打开前台POS端。"},
        {form->AdvShapeButton6, "快捷键是F6"}, {form->AdvShapeButton7, "快捷键是F7"},
        {form->AdvShapeButton8, ""},           {form->AdvShapeButton9, ""},
        {form->AdvShapeButton16, "快捷键是Esc"},
    };
    for (const auto& t : toolbar) {
        SCOPED_TRACE(t.button->objectName().toStdString());
        EXPECT_EQ(t.button->property("Tag").toInt(), 98);
        EXPECT_EQ(t.button->property("Hint").toString(), QString::fromUtf8(t.hint));
        if (*t.hint)
            EXPECT_TRUE(t.button->toolTip().startsWith(QString::fromUtf8(t.hint)));
        else
            EXPECT_TRUE(t.button->toolTip().isEmpty());
    }
    EXPECT_TRUE(form->AdvShapeButton7->toolTip().contains(QStringLiteral("更换其它的操作员。")));
    EXPECT_TRUE(form->AdvShapeButton16->toolTip().contains(QStringLiteral("退出本系统。")));

    // The analysis charts take their series colours in this order.
    const QColor colours[] = {QColor(0xff, 0, 0),    QColor(0x80, 0, 0), QColor(0, 0x80, 0),
                              QColor(0xff, 0, 0xff), QColor(0x80, 0, 0x80), QColor(0, 0, 0xff),
                              QColor(0, 0xff, 0),    QColor(0xff, 0xff, 0), QColor(0, 0xff, 0xff)};
    for (size_t i = 0; i < ChartColors.size(); ++i)
        EXPECT_EQ(ChartColors[i], colours[i]) << "colour " << i;
}

TEST(Skin, TheSkinFileBecomesTheProgramsStyleSheet)
{
    QTemporaryDir dir;
    ASSERT_TRUE(AppHome::SetPath(dir.path()));
    {
        TForm1 plain(nullptr, false);
        EXPECT_TRUE(qApp->styleSheet().isEmpty());
        EXPECT_FALSE(plain.styleSheet().isEmpty()) << "the built-in look";
    }
    QFile skin(dir.filePath(QStringLiteral("Skins.skn")));
    ASSERT_TRUE(skin.open(QIODevice::WriteOnly));
    skin.write("QMainWindow { background: #102030; } /* 皮肤 */\n");
    skin.close();
    {
        TForm1 skinned(nullptr, false);
        EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QMainWindow { background: #102030; } /* 皮肤 */\n"));
        EXPECT_TRUE(skinned.styleSheet().isEmpty());
    }
    qApp->setStyleSheet(QString());
}

} // namespace

#include "program_test.moc"

