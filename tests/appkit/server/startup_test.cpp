// Start-up against a real private cluster in a temporary home folder: first start, later
// starts, an old registry, a server that is down, a stale lock file of the server, a wrong
// password, attaching from dump files, and a demo account set whose creation fails.

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "appkit/debuglog/TBaseDebug.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/server/PrivateServer.h"
#include "core/server/InterruptedWork.h"
#include "core/server/SetOwnership.h"
#include "appkit/server/StartupDialogs.h"
#include "appkit/server/TF_Account.h"
#include "appkit/server/TF_SelectSQL.h"
#include "core/upgrade/SchemaUpgrade.h"
#include "platform/AppHome.h"
#include "platform/ProtectedSecret.h"
#include "platform/IniFile.h"
#include "tests/harness/HomeTemplate.h"
#include "tests/harness/SocketSquats.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/TestCluster.h"
#include "tests/harness/QStringPrint.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>

namespace {

int freeTcpPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

int freeUdpPort()
{
    QUdpSocket s;
    s.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return s.localPort();
}

// Watches for the dialogs that the start-up opens, records their names and lets the test act on
// each one once it runs. A dialog that stays open for too long is closed so that the test fails
// instead of hanging.
class ModalDriver : public QObject {
public:
    std::function<void(QDialog*)> onDialog;
    QStringList seen;

    ModalDriver()
    {
        qApp->installEventFilter(this);
        m_timer.setInterval(500);
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::watchdog);
        m_timer.start();
    }
    ~ModalDriver() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* d = qobject_cast<QDialog*>(watched);
        if (d && event->type() == QEvent::Show && d->isWindow()) {
            seen << d->objectName();
            m_current = d;
            m_since.start();
            QPointer<QDialog> guard(d);
            QTimer::singleShot(0, this, [this, guard] {
                if (guard && guard->isVisible() && onDialog) onDialog(guard);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void watchdog()
    {
        if (m_current && m_current->isVisible() && m_since.elapsed() > 120000) {
            ADD_FAILURE() << "dialog " << m_current->objectName().toStdString() << " did not close";
            m_current->reject();
        }
    }
    QTimer m_timer;
    QPointer<QDialog> m_current;
    QElapsedTimer m_since;
};

class PrivateServerStartup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(AppHome::SetPath(m_home.path()));
        m_port = freeTcpPort();
        IniFile ini(settingsFile());
        ini.WriteInteger("Server", "Port", m_port);
        ini.WriteInteger("Server", "UdpPort", freeUdpPort());
        m_debug = std::make_unique<TBaseDebug>();
    }

    void TearDown() override
    {
        if (HasFailure()) {
            // What the program and the server said, to see why.
            for (const QString& l : m_debug->Lines())
                std::fprintf(stderr, "debug: %s\n", qPrintable(l));
            QFile log(PrivateServer(m_home.path()).DataDir() + "/postmaster.log");
            if (log.open(QIODevice::ReadOnly))
                std::fprintf(stderr, "server log:\n%s\n", log.readAll().right(3000).constData());
        }
        closeAdmin();
        m_dm.reset();
        // The program leaves its server running; the test does not.
        PrivateServer(m_home.path()).Stop(true);
        m_debug.reset();
    }

    QString settingsFile() const { return m_home.filePath("SysSetup.ini"); }

    // For the tests whose subject is a later start: the home begins as a copy of one after its
    // first start, its server stopped; the test's own ports are written into the copy.
    void beginFromFirstStartedHome()
    {
        const int udpPort = IniFile(settingsFile()).ReadInteger("Server", "UdpPort", 0);
        // The lines of the template's first start are no part of this test's log.
        m_debug.reset();
        QString error;
        const bool copied =
            yytest::CopyFirstStartedHome("appkit-server", &makeFirstStartedHome, m_home.path(), &error);
        m_debug = std::make_unique<TBaseDebug>();
        ASSERT_TRUE(AppHome::SetPath(m_home.path()));
        ASSERT_TRUE(copied) << error.toStdString();
        IniFile ini(settingsFile());
        ini.WriteInteger("Server", "Port", m_port);
        ini.WriteInteger("Server", "UdpPort", udpPort);
        EXPECT_FALSE(PrivateServer(m_home.path()).IsRunning());
    }

    // A first start as FirstStartThenLaterStartsReuseEverything makes it (a new data module on an
    // empty home opens the demo set), then the server stopped cleanly.
    static bool makeFirstStartedHome(const QString& dir, QString* error)
    {
        if (!AppHome::SetPath(dir)) {
            *error = "cannot use " + dir + " as the home";
            return false;
        }
        {
            IniFile ini(dir + "/SysSetup.ini");
            ini.WriteInteger("Server", "Port", freeTcpPort());
            ini.WriteInteger("Server", "UdpPort", freeUdpPort());
        }
        TBaseDebug debug;
        StartupDialogs dialogs;
        CurrentDBName.clear();
        CurrentAccountSetName.clear();
        bool opened = false;
        {
            ModalDriver driver;
            TDM dm;
            dm.Prompts = &dialogs;
            opened = dm.DataModuleCreate() && CurrentDBName == "MhYy";
        }
        CurrentDBName.clear();
        CurrentAccountSetName.clear();
        PrivateServer server(dir);
        const QString socketDir = server.SocketDir();
        const bool stopped = server.Stop();
        // The socket folder of the template's server is of no use to a copy (another home, another folder).
        if (stopped) QDir().rmdir(socketDir);
        if (!opened) *error = "the first start did not open the demo set:\n" + debug.Lines().join('\n');
        else if (!stopped) *error = "the template's server did not stop: " + server.LastError();
        return opened && stopped;
    }
    QString storedPassword() const
    {
        return ProtectedSecret::Unprotect(IniFile(settingsFile()).ReadString("Server", "S_Pass"));
    }

    // One program start: a new data module runs the whole start-up.
    bool start(ModalDriver& driver, std::function<void(TDM&)> prepare = {})
    {
        (void)driver;
        closeAdmin();
        m_dm.reset();
        CurrentDBName.clear();
        CurrentAccountSetName.clear();
        m_dm = std::make_unique<TDM>();
        m_dm->Prompts = &m_dialogs;
        if (prepare) prepare(*m_dm);
        return m_dm->DataModuleCreate();
    }

    // The test's own administrator connection to the private server.
    QSqlDatabase admin(const QString& database)
    {
        closeAdmin();
        PrivateServer server(m_home.path());
        ServerParams p = server.Params(IniFile(settingsFile()).ReadString("Server", "S_User", "sa"), storedPassword());
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "startup_test_admin");
        db.setHostName(p.host);
        db.setPort(p.port);
        db.setUserName(p.user);
        db.setPassword(p.password);
        db.setDatabaseName(database);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
        return db;
    }
    void closeAdmin()
    {
        if (QSqlDatabase::contains("startup_test_admin")) {
            QSqlDatabase::database("startup_test_admin", false).close();
            QSqlDatabase::removeDatabase("startup_test_admin");
        }
    }
    static QVariant scalar(const QSqlDatabase& db, const QString& sql)
    {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return q.next() ? q.value(0) : QVariant();
    }
    static void run(const QSqlDatabase& db, const QString& sql)
    {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    static QStringList column(const QSqlDatabase& db, const QString& sql)
    {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // Tables, functions and version of an account set.
    static QStringList shapeOf(const QSqlDatabase& db)
    {
        QStringList shape = column(db, "select 'table ' || table_name from information_schema.tables "
                                       "where table_schema='public' order by 1");
        shape += column(db, "select 'function ' || p.proname from pg_proc p join pg_namespace n "
                            "on n.oid=p.pronamespace where n.nspname='public' order by 1");
        if (scalar(db, "select to_regclass('data_ver') is not null").toBool())
            shape << "version " + scalar(db, "select max(D_VER) from Data_ver").toString();
        return shape;
    }
    QStringList dbsetRows()
    {
        return column(admin("Yy_DBSetStandard"),
                      "select concat_ws('|', DB_Name, rq, coalesce(DB_Bz,''), S_Name, DB_ZT) from DBSet order by id");
    }
    qint64 postmasterPid() const { return PrivateServer(m_home.path()).RunningPid(); }
    // The database and objects of a set that a role other than `role` owns.
    int foreignOwned(const QString& set, const QString& role)
    {
        return scalar(admin(set),
                      "select (select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                      "where n.nspname = 'public' and pg_get_userbyid(c.relowner) <> '" + role + "') + "
                      "(select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                      "where n.nspname = 'public' and pg_get_userbyid(p.proowner) <> '" + role + "' and not exists "
                      "(select 1 from pg_depend d where d.objid = p.oid and d.deptype = 'e')) + "
                      "(select count(*) from pg_database where datname = current_database() and "
                      "pg_get_userbyid(datdba) <> '" + role + "')")
            .toInt();
    }

    // Every process of the server dies at once, the postmaster first.
    void killServer(qint64 pid)
    {
        ASSERT_GT(pid, 0);
        QList<qint64> children;
        for (const QString& e : QDir("/proc").entryList(QDir::Dirs)) {
            QFile stat("/proc/" + e + "/stat");
            if (!stat.open(QIODevice::ReadOnly)) continue;
            const QList<QByteArray> f = stat.readAll().split(')').value(1).trimmed().split(' ');
            if (f.value(1).toLongLong() == pid) children << e.toLongLong();
        }
        ::kill(pid_t(pid), SIGKILL);
        for (qint64 c : children)
            ::kill(pid_t(c), SIGKILL);
        ASSERT_TRUE(QTest::qWaitFor([&] { return postmasterPid() == 0; }, 10000));
    }

    void stopServer()
    {
        closeAdmin();
        m_dm.reset();
        ASSERT_TRUE(PrivateServer(m_home.path()).Stop());
    }

    QTemporaryDir m_home{yytest::OwnHomePattern()};
    int m_port = 0;
    std::unique_ptr<TBaseDebug> m_debug;
    StartupDialogs m_dialogs;
    std::unique_ptr<TDM> m_dm;
};

TEST_F(PrivateServerStartup, FirstStartThenLaterStartsReuseEverything)
{
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");

    // First start on an empty home folder: the cluster is created and started while the wait
    // dialog shows; the registry and the demo set are made and the demo set opens unasked.
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
        EXPECT_EQ(driver.seen, QStringList{"TF_DataServer"});
    }
    PrivateServer server(m_home.path());
    EXPECT_TRUE(server.ClusterExists());
    EXPECT_TRUE(server.IsRunning());
    EXPECT_TRUE(QFileInfo::exists(server.SocketDir() + "/.s.PGSQL." + QString::number(m_port)));
    EXPECT_EQ(QFileInfo(server.SocketDir()).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                            QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::Permissions());
    EXPECT_EQ(QFileInfo(m_home.path()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup |
                                                        QFile::WriteGroup),
              QFile::Permissions());
    EXPECT_EQ(CurrentDBName, "MhYy");
    EXPECT_EQ(CurrentAccountSetName, "演示数据库");
    EXPECT_TRUE(m_dm->ADOConnection1.isOpen());
    EXPECT_EQ(m_dm->ADOConnection1.databaseName(), "MhYy");
    EXPECT_EQ(m_dm->ADObasicDB.databaseName(), "Yy_DBSetStandard");
    ASSERT_NE(RmoHelper, nullptr);
    EXPECT_EQ(RmoHelper->Connection.connectionName(), "ADOConnection1");
    EXPECT_EQ(dbsetRows(), QStringList{"演示数据库|" + today + "||MhYy|1"});

    // The demo set is a complete account set, the same as the schema builder makes.
    const QString reference = yytest::TestCluster::Instance().CreateDatabase();
    QStringList expectedShape;
    {
        QSqlDatabase ref = yytest::TestCluster::Instance().Connect("startup_test_ref", reference);
        expectedShape = shapeOf(ref);
        ref.close();
    }
    QSqlDatabase::removeDatabase("startup_test_ref");
    yytest::TestCluster::Instance().DropDatabase(reference);
    EXPECT_EQ(shapeOf(admin("MhYy")), expectedShape);
    EXPECT_EQ(ReadSchemaVersion(admin("MhYy")), SchemaVersion);
    // Byte-wise order, Unicode character classes: a Chinese goods name gives trigrams the index can use.
    EXPECT_EQ(scalar(admin("MhYy"), "select datcollate || '|' || datctype from pg_database where datname = 'MhYy'")
                  .toString(),
              "C|C.UTF-8");
    EXPECT_GT(scalar(admin("MhYy"), "select cardinality(show_trgm('阿莫西林'))").toInt(), 0);

    // The administrator's password: generated, stored protected, in no log.
    const QString iniText = [&] {
        QFile f(settingsFile());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }();
    const QString password = storedPassword();
    EXPECT_GE(password.size(), 16);
    EXPECT_TRUE(ProtectedSecret::IsProtected(IniFile(settingsFile()).ReadString("Server", "S_Pass")));
    EXPECT_FALSE(iniText.contains(password));
    EXPECT_FALSE(m_debug->Lines().join('\n').contains(password));
    EXPECT_EQ(m_dm->Server.password, password);

    // The everyday connection logs in as the set's own role, which is no superuser and has no
    // right beyond its set; the demo set and everything in it belong to it. Its password is a
    // protected secret like the administrator's.
    const QString ownerRole = SetOwnership::RoleOf("MhYy");
    {
        QSqlQuery q(m_dm->ADOConnection1);
        ASSERT_TRUE(q.exec("select current_user, session_user") && q.next());
        EXPECT_EQ(q.value(0).toString(), ownerRole);
        EXPECT_EQ(q.value(1).toString(), ownerRole);
        EXPECT_FALSE(ServerConnection::IsPrivileged(m_dm->ADOConnection1));
        EXPECT_FALSE(q.exec("copy (select 1) to program 'true'"));
    }
    EXPECT_EQ(m_dm->ADObasicDB.userName(), "sa");
    EXPECT_EQ(foreignOwned("MhYy", ownerRole), 0);
    const QString ownerPassword = ProtectedSecret::Unprotect(IniFile(settingsFile()).ReadString("SetRoles", ownerRole));
    EXPECT_GE(ownerPassword.size(), 16);
    EXPECT_TRUE(ProtectedSecret::IsProtected(IniFile(settingsFile()).ReadString("SetRoles", ownerRole)));
    EXPECT_FALSE(iniText.contains(ownerPassword));
    EXPECT_FALSE(m_debug->Lines().join('\n').contains(ownerPassword));
    EXPECT_NE(ownerPassword, password);

    // A set of an older version belongs to the administrator: the next start gives it to its
    // role, and the program works on it as before.
    {
        ServerParams sa = server.Params("sa", password);
        m_dm.reset();
        EXPECT_GT(SetOwnership::MoveToOwner(sa, "MhYy", "sa"), 100);
    }
    const qint64 pid = postmasterPid();
    const QString demoOid = scalar(admin("postgres"), "select oid from pg_database where datname='MhYy'").toString();

    // Second start: the running server, the registry and the demo set are found as they are.
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
        EXPECT_TRUE(driver.seen.isEmpty()) << driver.seen.join(',').toStdString();
    }
    EXPECT_EQ(postmasterPid(), pid);
    EXPECT_EQ(CurrentDBName, "MhYy");
    EXPECT_EQ(dbsetRows(), QStringList{"演示数据库|" + today + "||MhYy|1"});
    EXPECT_EQ(foreignOwned("MhYy", ownerRole), 0);
    EXPECT_EQ(scalar(admin("postgres"), "select pg_get_userbyid(datdba) from pg_database where datname = 'MhYy'")
                  .toString(),
              ownerRole);
    {
        QSqlQuery q(m_dm->ADOConnection1);
        EXPECT_TRUE(q.exec("select count(*) from Sys_Setup")) << q.lastError().text().toStdString();
    }
    EXPECT_EQ(scalar(admin("postgres"), "select oid from pg_database where datname='MhYy'").toString(), demoOid);

    // A registry from before the default-set mark: the column is added, nothing is current, and
    // the operator picks the set from the chooser.
    run(admin("Yy_DBSetStandard"), "alter table DBSet drop column DB_ZT");
    {
        ModalDriver driver;
        int rows = -1;
        QString firstName;
        driver.onDialog = [&](QDialog* d) {
            auto* chooser = qobject_cast<TF_Account*>(d);
            if (!chooser) return;
            rows = chooser->RowCount();
            firstName = chooser->StringGrid1->item(0, 0)->text();
            QTest::keyClick(chooser->StringGrid1, Qt::Key_F5);
        };
        ASSERT_TRUE(start(driver));
        EXPECT_EQ(driver.seen, QStringList{"TF_Account"});
        EXPECT_EQ(rows, 1);
        EXPECT_EQ(firstName, "演示数据库");
    }
    EXPECT_EQ(CurrentDBName, "MhYy");
    EXPECT_EQ(m_dm->ADOConnection1.databaseName(), "MhYy");
    EXPECT_EQ(dbsetRows(), QStringList{"演示数据库|" + today + "||MhYy|0"});
    run(admin("Yy_DBSetStandard"), "update DBSet set DB_ZT=1");

    // Leaving the wait dialog ends the program.
    stopServer();
    {
        ModalDriver driver;
        driver.onDialog = [](QDialog* d) {
            if (auto* b = d->findChild<QPushButton*>("Button1"); b && d->objectName() == "TF_DataServer")
                QTest::mouseClick(b, Qt::LeftButton);
        };
        EXPECT_FALSE(start(driver));
        EXPECT_EQ(driver.seen, QStringList{"TF_DataServer"});
        EXPECT_EQ(m_dm->ExitCode, 0);
        EXPECT_TRUE(CurrentDBName.isEmpty());
    }

    // The server is down: the wait dialog starts it and closes by itself once it answers.
    stopServer();
    EXPECT_EQ(postmasterPid(), 0);
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
        EXPECT_EQ(driver.seen, QStringList{"TF_DataServer"});
    }
    EXPECT_NE(postmasterPid(), 0);
    EXPECT_NE(postmasterPid(), pid);
    EXPECT_EQ(CurrentDBName, "MhYy");

    // A crash left postmaster.pid naming a process that is not a database server: the file is
    // removed and the server starts.
    stopServer();
    QProcess sleeper;
    if (geteuid() == 0)
        sleeper.start("runuser", {"-u", "postgres", "--", "sh", "-c", "echo $$; exec sleep 60"});
    else
        sleeper.start("sh", {"-c", "echo $$; exec sleep 60"});
    ASSERT_TRUE(sleeper.waitForReadyRead(10000));
    const QByteArray sleeperPid = sleeper.readLine().trimmed();
    {
        QFile pidFile(server.DataDir() + "/postmaster.pid");
        ASSERT_TRUE(pidFile.open(QIODevice::WriteOnly));
        pidFile.write(sleeperPid + "\n" + QFile::encodeName(server.DataDir()) + "\n1700000000\n" +
                      QByteArray::number(m_port) + "\n\n\n");
    }
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
        EXPECT_EQ(driver.seen, QStringList{"TF_DataServer"});
    }
    EXPECT_NE(QByteArray::number(postmasterPid()), sleeperPid);
    sleeper.kill();
    sleeper.waitForFinished();

    // The stored password no longer fits: the server answers but refuses it, so the operator is
    // asked for it; a wrong one is refused with the server's reason; the right one is kept,
    // protected, for later starts.
    {
        IniFile(settingsFile()).WriteString("Server", "S_Pass", ProtectedSecret::Protect("wrong-password"));
        ModalDriver driver;
        QString serverText, portText;
        bool serverEnabled = true;
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        driver.onDialog = [&](QDialog* d) {
            auto* dlg = qobject_cast<TF_SelectSQL*>(d);
            if (!dlg) return;
            serverText = dlg->ComboBox1->currentText();
            serverEnabled = dlg->ComboBox1->isEnabled();
            portText = dlg->Edit2->text();
            QTest::keyClicks(dlg->Edit1, "still-wrong");
            QTest::mouseClick(dlg->Button1, Qt::LeftButton);
            dlg->Edit1->clear();
            QTest::keyClicks(dlg->Edit1, password);
            QTest::keyClick(dlg->Edit1, Qt::Key_Return);
        };
        ASSERT_TRUE(start(driver));
        EXPECT_EQ(driver.seen, (QStringList{"TF_DataServer", "TF_SelectSQL"}));
        EXPECT_EQ(serverText, "127.0.0.1");
        EXPECT_FALSE(serverEnabled);
        EXPECT_EQ(portText, QString::number(m_port));
        ASSERT_EQ(script.shown().size(), 1);
        EXPECT_EQ(script.shown().at(0).caption, "连接失败");
        EXPECT_FALSE(script.shown().at(0).text.isEmpty());
    }
    EXPECT_EQ(CurrentDBName, "MhYy");
    EXPECT_EQ(storedPassword(), password);
    EXPECT_TRUE(ProtectedSecret::IsProtected(IniFile(settingsFile()).ReadString("Server", "S_Pass")));
    EXPECT_EQ(IniFile(settingsFile()).ReadString("Server", "S_Name"), "127.0.0.1," + QString::number(m_port));

    // Leaving the password dialog ends the program.
    {
        IniFile(settingsFile()).WriteString("Server", "S_Pass", ProtectedSecret::Protect("wrong-password"));
        ModalDriver driver;
        driver.onDialog = [&](QDialog* d) {
            if (auto* dlg = qobject_cast<TF_SelectSQL*>(d)) QTest::mouseClick(dlg->Button2, Qt::LeftButton);
        };
        EXPECT_FALSE(start(driver));
        EXPECT_EQ(m_dm->ExitCode, 0);
        EXPECT_TRUE(CurrentDBName.isEmpty());
        IniFile(settingsFile()).WriteString("Server", "S_Pass", ProtectedSecret::Protect(password));
    }

    // The server lost its databases but their dump files lie in "SQLData": the registry and
    // every set it lists are brought back, and the current set opens.
    {
        const QString sqlData = m_home.filePath("SQLData");
        const ServerParams p = server.Params("sa", password);
        for (const QString& db : {QString("Yy_DBSetStandard"), QString("MhYy")}) {
            QProcess dump;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("PGPASSWORD", password);
            dump.setProcessEnvironment(env);
            dump.start(PrivateServer::CandidateBinDirs().value(0) + "/pg_dump",
                       {"-Fc", "-h", p.host, "-p", QString::number(p.port), "-U", "sa", "-f",
                        sqlData + "/" + db + ".mdf", db});
            ASSERT_TRUE(dump.waitForFinished(60000));
            ASSERT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
        }
        m_dm.reset();
        run(admin("postgres"), "drop database \"MhYy\" with (force)");
        run(admin("postgres"), "drop database \"Yy_DBSetStandard\" with (force)");
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
        EXPECT_TRUE(driver.seen.isEmpty());
        EXPECT_EQ(CurrentDBName, "MhYy");
        EXPECT_EQ(dbsetRows(), QStringList{"演示数据库|" + today + "||MhYy|1"});
        EXPECT_EQ(shapeOf(admin("MhYy")), expectedShape);
    }
}

TEST_F(PrivateServerStartup, FailedDemoCreationLeavesNothingCurrentAndIsTriedAgain)
{
    {
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        ModalDriver driver;
        int rows = -1;
        driver.onDialog = [&](QDialog* d) {
            auto* chooser = qobject_cast<TF_Account*>(d);
            if (!chooser) return;
            rows = chooser->RowCount();
            QTest::mouseClick(chooser->Button1, Qt::LeftButton); // nothing to choose
            QTest::keyClick(chooser, Qt::Key_Escape);
        };
        const bool ok = start(driver, [](TDM& dm) {
            dm.BuildSchema = [](QSqlDatabase db, QString* error) {
                QSqlQuery(db).exec("create table half_done(x int)");
                *error = "模拟的失败";
                return false;
            };
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(m_dm->ExitCode, 0);
        EXPECT_EQ(driver.seen, (QStringList{"TF_DataServer", "TF_Account"}));
        EXPECT_EQ(rows, 0);
        ASSERT_EQ(script.shown().size(), 1);
        EXPECT_EQ(script.shown().at(0).text, "没有可供选择的账套！");
    }
    EXPECT_TRUE(dbsetRows().isEmpty());
    EXPECT_EQ(scalar(admin("postgres"), "select count(*) from pg_database where datname='MhYy'").toInt(), 0);
    EXPECT_TRUE(m_debug->Lines().join('\n').contains("模拟的失败"));

    // The next start makes the demo set after all and opens it.
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
        EXPECT_TRUE(driver.seen.isEmpty()) << driver.seen.join(',').toStdString();
    }
    EXPECT_EQ(CurrentDBName, "MhYy");
    EXPECT_EQ(dbsetRows(), QStringList{"演示数据库|" + QDate::currentDate().toString("yyyy-MM-dd") + "||MhYy|1"});
}

// The everyday connection is the set owner's first login of a later start: a password the server
// no longer knows is given again, and rights or memberships somebody gave the role are taken back
// before it logs in; the program opens the set as before.
TEST_F(PrivateServerStartup, TheOwnersLoginIsPutRightOnTheEverydayConnection)
{
    ASSERT_NO_FATAL_FAILURE(beginFromFirstStartedHome());
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
    }
    const QString role = SetOwnership::RoleOf("MhYy");
    struct Case {
        const char* name;
        QStringList tamper;
        bool passwordGiven;
    };
    const Case cases[] = {
        {"a password the server does not know", {"alter role " + role + " password 'not-the-stored-one'"}, true},
        {"rights and memberships given since",
         {"alter role " + role + " createdb createrole",
          "grant pg_read_server_files, pg_execute_server_program to " + role},
         false},
        {"both at once", {"alter role " + role + " password null", "grant pg_write_server_files to " + role}, true},
    };
    const QString passwordLine = "账套角色 " + role + " 不能登录，重新设置其密码";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dm.reset();
        for (const QString& sql : c.tamper)
            run(admin("postgres"), sql);
        const int linesBefore = m_debug->Lines().join('\n').count(passwordLine);
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
        EXPECT_EQ(m_debug->Lines().join('\n').count(passwordLine) - linesBefore, c.passwordGiven ? 1 : 0);
        EXPECT_TRUE(driver.seen.isEmpty()) << driver.seen.join(',').toStdString();
        EXPECT_EQ(CurrentDBName, "MhYy");
        ASSERT_TRUE(m_dm->ADOConnection1.isOpen());
        EXPECT_EQ(m_dm->ADOConnection1.userName(), role);
        EXPECT_FALSE(ServerConnection::IsPrivileged(m_dm->ADOConnection1));
        QSqlQuery q(m_dm->ADOConnection1);
        EXPECT_TRUE(q.exec("select count(*) from Sys_Setup")) << q.lastError().text().toStdString();
        EXPECT_EQ(scalar(admin("postgres"), "select count(*) from pg_auth_members m join pg_roles r on r.oid = m.member "
                                            "where r.rolname = '" + role + "'")
                      .toInt(),
                  0);
    }
}

// A home of an older version: one role owned every set, anybody could connect to any set, and
// marks of interrupted work were database comments. The next start gives each set to a role of
// its own (the database and every object in it) that alone may connect, and believes no comment;
// at every start, what a set's role may change of itself and of its database is put back; a start
// with nothing to put right changes nothing.
TEST_F(PrivateServerStartup, EachSetMovesToARoleOfItsOwnAndWhatItsRoleMayChangeIsPutBack)
{
    ASSERT_NO_FATAL_FAILURE(beginFromFirstStartedHome());
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
    }
    m_dm.reset();
    const QString shared = ServerConnection::SetOwnerRole();
    const QStringList sets{"MhYy", "Shop2"};
    {
        QSqlDatabase a = admin("postgres");
        run(a, "create database \"Shop2\" template \"MhYy\"");
        QString error;
        ASSERT_TRUE(ServerConnection::EnsureSetOwnerRole(a, shared, &error)) << error.toStdString();
    }
    const ServerParams sa = PrivateServer(m_home.path()).Params("sa", storedPassword());
    for (const QString& set : sets) {
        EXPECT_GT(SetOwnership::MoveToOwner(sa, set, shared), 0);
        run(admin("postgres"), "grant connect, temporary on database \"" + set + "\" to public");
    }
    run(admin("Yy_DBSetStandard"), "insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values('分店','2024-01-01','','Shop2',0)");
    // Older versions kept no record of their sets: the first start of this one records those registered.
    run(admin("postgres"), "drop table public.yy_account_sets");
    run(admin("postgres"), "comment on database \"Shop2\" is 'yy-restore-of:Shop2'");
    // A new set registered by a program killed before it took the mark off: the set stays.
    EXPECT_TRUE(InterruptedWork::Mark(admin("postgres"), "Shop2", InterruptedWork::CreatingMark, "Shop2"));

    auto factsOf = [&](const QString& set) {
        return scalar(admin("postgres"),
                      "select concat_ws('|', pg_get_userbyid(d.datdba), d.datconnlimit, d.datallowconn, d.datacl, "
                      "shobj_description(d.oid, 'pg_database'), (select string_agg(array_to_string(s.setconfig, ','), ';') "
                      "from pg_db_role_setting s where s.setdatabase = d.oid or s.setrole = d.datdba)) "
                      "from pg_database d where d.datname = '" + set + "'")
            .toString();
    };
    auto check = [&] {
        for (const QString& set : sets) {
            const QString role = SetOwnership::RoleOf(set);
            EXPECT_EQ(factsOf(set), QStringLiteral("%1|-1|t|{%1=CTc/%1}").arg(role)) << set.toStdString();
            EXPECT_EQ(foreignOwned(set, role), 0) << set.toStdString();
        }
        EXPECT_EQ(CurrentDBName, "MhYy");
        ASSERT_TRUE(m_dm->ADOConnection1.isOpen());
        EXPECT_EQ(m_dm->ADOConnection1.userName(), SetOwnership::RoleOf("MhYy"));
        QSqlQuery q(m_dm->ADOConnection1);
        EXPECT_TRUE(q.exec("create table if not exists moved_probe (x int)")) << q.lastError().text().toStdString();
        EXPECT_TRUE(q.exec("insert into moved_probe values (1)")) << q.lastError().text().toStdString();
        EXPECT_EQ(scalar(admin("postgres"), "select count(*) from pg_database where pg_get_userbyid(datdba) = '" +
                                                shared + "'")
                      .toInt(),
                  0);
    };
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
        EXPECT_TRUE(driver.seen.isEmpty()) << driver.seen.join(',').toStdString();
    }
    check();
    EXPECT_TRUE(m_debug->Lines().join('\n').contains("账套 Shop2 已交给它自己的角色"));
    EXPECT_EQ(InterruptedWork::MarkOf(admin("postgres"), "Shop2"), QString());
    // The other set's role logs in to its own set and to no other.
    {
        const ServerParams shop = m_dm->SetLoginFor("Shop2");
        EXPECT_EQ(shop.user, SetOwnership::RoleOf("Shop2"));
        QString error;
        EXPECT_TRUE(ServerConnection::Open("startup_shop2", shop, "Shop2", &error)) << error.toStdString();
        EXPECT_FALSE(ServerConnection::Open("startup_shop2", shop, "MhYy", &error));
        ServerConnection::Remove("startup_shop2");
    }

    // What a set's role may change of itself and its database, each in a way that would stop the
    // program or lock a set out.
    m_dm.reset();
    const QString mine = SetOwnership::RoleOf("MhYy"), theirs = SetOwnership::RoleOf("Shop2");
    const QStringList tamper{
         "alter role " + mine + " set default_transaction_read_only = on",
          "alter role " + mine + " in database \"MhYy\" set search_path = nowhere",
          "alter database \"MhYy\" set default_transaction_read_only = on",
          "alter database \"MhYy\" connection limit 0", "alter database \"Shop2\" connection limit 0",
          "alter database \"Shop2\" set statement_timeout = 1", "grant connect on database \"MhYy\" to " + theirs,
          "comment on database \"MhYy\" is 'yy-replaced:MhYy'"};
    for (const QString& sql : tamper)
        run(admin("postgres"), sql);
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
        EXPECT_TRUE(driver.seen.isEmpty()) << driver.seen.join(',').toStdString();
    }
    check();

    // Nothing left to do: the next start changes nothing and says nothing about it.
    const int linesBefore = int(m_debug->Lines().size());
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
    }
    check();
    const QString later = m_debug->Lines().mid(linesBefore).join('\n');
    EXPECT_FALSE(later.contains("交给")) << later.toStdString();
    EXPECT_FALSE(later.contains("清除")) << later.toStdString();
}

// A registry names account sets only: rows that name the server's own databases, the registry, a
// template or a database the program did not make are kept out (logged) at the start, from the
// registry as it is and from a registry dump found in "SQLData"; none of those databases changes
// owner, flags or rights and no role is made for it. A set's role connects to its own set and to
// no other database of the server, and an attach that is refused leaves no role and no password.
TEST_F(PrivateServerStartup, RegistryRowsNamingNoSetAreKeptOutAndASetsRoleReachesOnlyItsSet)
{
    ASSERT_NO_FATAL_FAILURE(beginFromFirstStartedHome());
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
    }
    m_dm.reset();
    const QStringList notSets{"postgres", "template1", "Yy_DBSetStandard", "Foreign1"};
    run(admin("postgres"), "create database \"Foreign1\"");
    // The rows come first, each marked as the set to open.
    run(admin("Yy_DBSetStandard"), "update DBSet set id = 1000 where S_Name = 'MhYy'");
    for (const QString& name : notSets)
        run(admin("Yy_DBSetStandard"),
            "insert into DBSet(DB_Name,rq,DB_Bz,S_Name,DB_ZT) values('x','2024-01-01','','" + name + "',1)");
    auto facts = [&] {
        return column(admin("postgres"),
                      "select concat_ws('|', datname, pg_get_userbyid(datdba), datistemplate, datallowconn, datconnlimit) "
                      "from pg_database where datname in ('postgres', 'template0', 'template1', 'Yy_DBSetStandard', "
                      "'Foreign1') order by 1") +
               column(admin("Yy_DBSetStandard"),
                      "select 'dbset owner ' || pg_get_userbyid(relowner) from pg_class where relname = 'dbset'");
    };
    auto rolesOfNotSets = [&] {
        QStringList roles;
        for (const QString& name : notSets)
            roles << SetOwnership::RoleOf(name);
        return scalar(admin("postgres"), "select count(*) from pg_roles where rolname in ('" + roles.join("','") + "')")
            .toInt();
    };
    const QStringList before = facts();
    ASSERT_EQ(rolesOfNotSets(), 0);
    auto check = [&] {
        EXPECT_EQ(CurrentDBName, "MhYy");
        EXPECT_EQ(facts(), before);
        EXPECT_EQ(rolesOfNotSets(), 0);
        const QString log = m_debug->Lines().join('\n');
        for (const QString& name : notSets)
            EXPECT_TRUE(log.contains("注册数据库中的账套 " + name + " 不能使用")) << name.toStdString();
        // The set's role: its own set, nothing else (not even the server's maintenance database or a template).
        const ServerParams mine = m_dm->SetLoginFor("MhYy");
        EXPECT_EQ(mine.user, SetOwnership::RoleOf("MhYy"));
        QString error;
        EXPECT_TRUE(ServerConnection::Open("startup_role", mine, "MhYy", &error)) << error.toStdString();
        for (const QString& name : notSets) {
            EXPECT_FALSE(ServerConnection::Open("startup_role", mine, name, &error)) << name.toStdString();
            EXPECT_TRUE(error.contains("permission denied")) << error.toStdString();
        }
        ServerConnection::Remove("startup_role");
    };
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
        EXPECT_TRUE(driver.seen.isEmpty()) << driver.seen.join(',').toStdString();
    }
    check();

    // The same rows from a registry dump found in "SQLData".
    {
        const QString password = storedPassword();
        const ServerParams p = PrivateServer(m_home.path()).Params("sa", password);
        QProcess dump;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PGPASSWORD", password);
        dump.setProcessEnvironment(env);
        dump.start(PrivateServer::CandidateBinDirs().value(0) + "/pg_dump",
                   {"-Fc", "-h", p.host, "-p", QString::number(p.port), "-U", "sa", "-f",
                    m_home.filePath("SQLData/Yy_DBSetStandard.mdf"), "Yy_DBSetStandard"});
        ASSERT_TRUE(dump.waitForFinished(60000));
        ASSERT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
    }
    m_dm.reset();
    run(admin("postgres"), "drop database \"Yy_DBSetStandard\" with (force)");
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
        EXPECT_TRUE(driver.seen.isEmpty()) << driver.seen.join(',').toStdString();
    }
    EXPECT_EQ(dbsetRows().size(), notSets.size() + 1);
    check();

    // An attach that is refused (a file that is no backup) leaves no database, role or password.
    QFile junk(m_home.filePath("SQLData/Shop9.mdf"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("这不是备份文件");
    junk.close();
    EXPECT_FALSE(m_dm->AttachDB("Shop9", junk.fileName(), m_dm->Server));
    EXPECT_EQ(scalar(admin("postgres"), "select count(*) from pg_database where datname = 'Shop9'").toInt(), 0);
    EXPECT_EQ(scalar(admin("postgres"), "select count(*) from pg_roles where rolname = '" +
                                            SetOwnership::RoleOf("Shop9") + "'")
                  .toInt(),
              0);
    EXPECT_FALSE(IniFile(settingsFile()).ValueExists("SetRoles", SetOwnership::RoleOf("Shop9")));
    EXPECT_TRUE(IniFile(settingsFile()).ValueExists("SetRoles", SetOwnership::RoleOf("MhYy")));
}

// The registry is lost and a database of the demo set's name is there that the program did not
// make (not recorded as a set, not its role's): the start makes a registry again and never drops
// that database; with no set to offer, the operator is asked.
TEST_F(PrivateServerStartup, ADatabaseOfTheDemoSetsNameThatTheProgramDidNotMakeIsNeverDropped)
{
    ASSERT_NO_FATAL_FAILURE(beginFromFirstStartedHome());
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
    }
    m_dm.reset();
    run(admin("postgres"), "drop database \"MhYy\" with (force)");
    run(admin("postgres"), "drop database \"Yy_DBSetStandard\" with (force)");
    run(admin("postgres"), "create database \"MhYy\"");
    run(admin("MhYy"), "create table kept (x int)");
    const QString oid = scalar(admin("postgres"), "select oid from pg_database where datname = 'MhYy'").toString();
    {
        ModalDriver driver;
        int rows = -1;
        driver.onDialog = [&](QDialog* d) {
            if (auto* chooser = qobject_cast<TF_Account*>(d)) rows = chooser->RowCount();
            d->reject();
        };
        EXPECT_FALSE(start(driver));
        EXPECT_EQ(driver.seen, QStringList{"TF_Account"});
        EXPECT_EQ(rows, 0);
    }
    EXPECT_EQ(scalar(admin("postgres"), "select oid from pg_database where datname = 'MhYy'").toString(), oid);
    EXPECT_TRUE(scalar(admin("MhYy"), "select to_regclass('kept') is not null").toBool());
    EXPECT_TRUE(dbsetRows().isEmpty());
}

// What a kill -9 at a chosen moment leaves behind, and that the next start puts it right: the
// start works, exactly one set is there and open, and no secret or leftover stays.
TEST_F(PrivateServerStartup, KilledAtAnyMomentTheNextStartWorks)
{
    const QString privateDir = m_home.filePath(".private");
    const QString sqlData = m_home.filePath("SQLData");
    PrivateServer server(m_home.path());

    // initdb itself killed (kill -9 of the child) while it builds the cluster: the half-made
    // cluster never takes the cluster's name. The programs come from a folder whose initdb stops
    // itself once the real one is through, so that it is still running when the kill comes,
    // however quick the machine is.
    {
        ASSERT_TRUE(server.DiscoverBinaries());
        const QString realBin = server.BinDir();
        QTemporaryDir bin;
        // Readable by the system user the server runs as.
        QFile::setPermissions(bin.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        for (const QString& f : QDir(realBin).entryList(QDir::Files))
            if (f != "initdb") {
                ASSERT_TRUE(QFile::link(realBin + "/" + f, bin.filePath(f)));
            }
        {
            QFile initdb(bin.filePath("initdb"));
            ASSERT_TRUE(initdb.open(QIODevice::WriteOnly));
            initdb.write("#!/bin/sh\n\"" + QFile::encodeName(realBin) + "/initdb\" \"$@\" || exit $?\nkill -STOP $$\n");
            initdb.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                  QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
        }
        IniFile(settingsFile()).WriteString("Server", "PgBinDir", bin.path());
        PrivateServer held(m_home.path());
        const QString role = "sa";
        QString password = ProtectedSecret::GeneratePassword();
        IniFile(settingsFile()).WriteString("Server", "S_Pass", ProtectedSecret::Protect(password));
        bool finished = false, finishedOk = true;
        QObject::connect(&held, &PrivateServer::StepFinished, [&](bool ok) {
            finished = true;
            finishedOk = ok;
        });
        held.Kick(role, password);
        // The password file lies in the private folder while initdb runs, and nowhere else.
        EXPECT_EQ(QDir(privateDir).entryList({".pw-*"}, QDir::Files | QDir::Hidden).size(), 1);
        EXPECT_TRUE(QDir(sqlData).entryList({".pw-*"}, QDir::Files | QDir::Hidden).isEmpty());
        // Caught once it has written into the new cluster.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(held.NewClusterDir() + "/PG_VERSION") || finished; },
                                    60000));
        ASSERT_FALSE(finished);
        const QList<qint64> initdb = [&] {
            QList<qint64> out;
            for (const QString& e : QDir("/proc").entryList(QDir::Dirs)) {
                QFile cmd("/proc/" + e + "/cmdline");
                if (cmd.open(QIODevice::ReadOnly) && cmd.readAll().contains(QFile::encodeName(held.NewClusterDir())))
                    out << e.toLongLong();
            }
            return out;
        }();
        ASSERT_FALSE(initdb.isEmpty());
        for (qint64 pid : initdb)
            ::kill(pid_t(pid), SIGKILL);
        ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 60000));
        EXPECT_FALSE(finishedOk);
        EXPECT_FALSE(held.ClusterExists());
        EXPECT_TRUE(QDir(privateDir).entryList({".pw-*"}, QDir::Files | QDir::Hidden).isEmpty());
        IniFile(settingsFile()).WriteString("Server", "PgBinDir", realBin);
    }
    // What a program killed during initdb leaves: the half-made cluster and the password file.
    QDir().mkpath(server.NewClusterDir() + "/base");
    QFile(server.NewClusterDir() + "/PG_VERSION").open(QIODevice::WriteOnly);
    {
        QFile pw(privateDir + "/.pw-killed");
        ASSERT_TRUE(pw.open(QIODevice::WriteOnly));
        pw.write("secret\n");
    }
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
    }
    EXPECT_TRUE(server.ClusterExists());
    EXPECT_FALSE(QFileInfo::exists(server.NewClusterDir()));

    // The server listens on no network address: only on its private socket.
    EXPECT_EQ(scalar(admin("postgres"), "select current_setting('listen_addresses')").toString(), "");
    const QStringList created = column(admin("postgres"), "select datname from pg_database order by 1");

    // Each moment: the state a kill -9 there leaves (made by hand), then the next start.
    struct Moment {
        const char* name;
        std::function<void()> leave;
    };
    const QString backupDir = m_home.filePath("backups");
    QDir().mkpath(backupDir);
    const std::vector<Moment> moments = {
        {"a cluster of an older version killed during initdb",
         [&] {
             stopServer();
             QDir(server.DataDir()).removeRecursively();
             QDir().mkpath(server.DataDir());
             QFile v(server.DataDir() + "/PG_VERSION");
             v.open(QIODevice::WriteOnly);
             v.write("15\n");
         }},
        {"restore killed while pg_restore loads",
         [&] {
             QSqlDatabase a = admin("postgres");
             run(a, "create database \"MhYy_rst_0a1b2c3d\"");
             EXPECT_TRUE(InterruptedWork::Mark(a, "MhYy_rst_0a1b2c3d", InterruptedWork::RestoreMark, "MhYy"));
         }},
        {"restore killed between creating and marking its database",
         [&] { run(admin("postgres"), "create database \"MhYy_rst_00ff00ff\""); }},
        {"restore killed after switching connections off",
         [&] { run(admin("postgres"), "alter database \"MhYy\" with allow_connections false"); }},
        {"restore of an older version killed between the renames",
         [&] {
             QSqlDatabase a = admin("postgres");
             run(a, "alter database \"MhYy\" with allow_connections false");
             run(a, "alter database \"MhYy\" rename to \"MhYy_old_12345678\"");
             EXPECT_TRUE(InterruptedWork::Mark(a, "MhYy_old_12345678", InterruptedWork::ReplacedMark, "MhYy"));
         }},
        {"restore killed before dropping the old database",
         [&] {
             QSqlDatabase a = admin("postgres");
             run(a, "create database \"MhYy_old_87654321\"");
             EXPECT_TRUE(InterruptedWork::Mark(a, "MhYy_old_87654321", InterruptedWork::ReplacedMark, "MhYy"));
         }},
        {"new account set killed before it was registered",
         [&] {
             QSqlDatabase a = admin("postgres");
             run(a, "create database \"Shop_new_0badcafe\"");
             EXPECT_TRUE(InterruptedWork::Mark(a, "Shop_new_0badcafe", InterruptedWork::CreatingMark, "Shop"));
         }},
        {"registry made again, killed before it took its name",
         [&] {
             QSqlDatabase a = admin("postgres");
             run(a, "create database \"Yy_DBSetStandard_new_0badcafe\"");
             EXPECT_TRUE(InterruptedWork::Mark(a, "Yy_DBSetStandard_new_0badcafe", InterruptedWork::CreatingMark,
                                               "Yy_DBSetStandard"));
         }},
        {"secrets and a partial dump of a killed backup",
         [&] {
             QDir().mkpath(privateDir);
             for (const char* name : {"yy-pass-abc123", ".pw-xyz789"}) {
                 QFile f(privateDir + "/" + name);
                 f.open(QIODevice::WriteOnly);
                 f.write("*:*:*:sa:secret\n");
             }
             QFile dump(backupDir + "/.2024_3_5_9_7.Dat.Ab12Cd");
             dump.open(QIODevice::WriteOnly);
             dump.write(QByteArray(100000, 'd'));
             QFile marker(privateDir + "/pending-Zz99Yy");
             marker.open(QIODevice::WriteOnly);
             marker.write(QFile::encodeName(dump.fileName()));
         }},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        // The program is gone: its connections with it.
        closeAdmin();
        m_dm.reset();
        m.leave();
        closeAdmin();
        {
            ModalDriver driver;
            ASSERT_TRUE(start(driver));
        }
        EXPECT_EQ(CurrentDBName, "MhYy");
        EXPECT_TRUE(m_dm->ADOConnection1.isOpen());
        EXPECT_EQ(dbsetRows().size(), 1);
        EXPECT_EQ(column(admin("postgres"), "select datname from pg_database order by 1"), created);
        EXPECT_TRUE(scalar(admin("postgres"), "select datallowconn from pg_database where datname='MhYy'").toBool());
        EXPECT_TRUE(QDir(privateDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        EXPECT_TRUE(QDir(sqlData).entryList({".pw-*"}, QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_TRUE(QDir(backupDir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    // The cluster that was not whole is kept aside, never deleted.
    EXPECT_EQ(QDir(sqlData).entryList({"pgdata.broken-*"}, QDir::Dirs).size(), 1);
}

// The server dies under the running program: the action in hand does not happen (its
// transaction is not half-kept), the operator is told so, and the program is back on a restarted
// server with its login mark.
TEST_F(PrivateServerStartup, ServerThatDiesIsStartedAgainAndTheActionDidNotHappen)
{
    ASSERT_NO_FATAL_FAILURE(beginFromFirstStartedHome());
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
    }
    CurrentUserName = "admin";
    ASSERT_TRUE(m_dm->GetUse());
    {
        TMyADOQuery q(m_dm->ADOConnection1);
        q.SQL.Add("create table died_probe (x int)");
        q.ExecSQL();
    }
    const qint64 pid = postmasterPid();
    ASSERT_GT(pid, 0);

    RmoHelper->BeginTrans();
    {
        TMyADOQuery q(m_dm->ADOConnection1);
        q.SQL.Add("insert into died_probe values (1)");
        q.ExecSQL();
    }
    // The server dies: every process of it, the postmaster first.
    killServer(pid);
    if (HasFatalFailure()) return;

    QString message;
    try {
        TMyADOQuery q(m_dm->ADOConnection1);
        q.SQL.Add("insert into died_probe values (2)");
        q.ExecSQL();
    } catch (const EDatabaseError& e) {
        message = e.Message();
        RmoHelper->RollbackTrans();
    }
    EXPECT_EQ(message, QString::fromUtf8(LostConnectionMessage));
    EXPECT_FALSE(RmoHelper->InTransaction());
    EXPECT_GT(postmasterPid(), 0);
    EXPECT_NE(postmasterPid(), pid);

    // The program works on: nothing of the lost transaction, the login mark held again.
    TMyADOQuery q(m_dm->ADOConnection1);
    q.SQL.Add("select count(*) as n, (select count(*) from pg_locks where locktype = 'advisory' "
              "and pid = pg_backend_pid() and granted) as marks from died_probe");
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 0);
    EXPECT_EQ(q.FieldByName("marks").AsInteger(), 1);
    EXPECT_TRUE(m_dm->ADObasicDB.isOpen());
    CurrentUserName.clear();
}

// Another local user took every predictable name of the socket folder before the first start
// (files, folders of other modes, folders of other users): the program starts all the same, on
// a private folder of its own home, and leaves the other user's things alone.
TEST_F(PrivateServerStartup, SquattedSocketFolderNamesDoNotKeepTheServerFromStarting)
{
    const PrivateServer probe(m_home.path());
    const QStringList names = probe.SocketDirCandidates();
    SocketSquats squats;
    ASSERT_TRUE(squats.Take(names));
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
    }
    EXPECT_EQ(CurrentDBName, "MhYy");
    PrivateServer server(m_home.path());
    EXPECT_EQ(server.SocketDir(), server.HomeSocketDir());
    EXPECT_TRUE(QFileInfo::exists(server.HomeSocketDir() + "/.s.PGSQL." + QString::number(m_port)));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(server.HomeSocketDir()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    // The squatter's things are as they were.
    for (int i = 0; i < names.size(); ++i) {
        const QFileInfo fi(names[i]);
        EXPECT_EQ(fi.isFile(), SocketSquats::KindOf(i) == SocketSquats::File) << names[i].toStdString();
        EXPECT_EQ(fi.isDir(), SocketSquats::KindOf(i) != SocketSquats::File) << names[i].toStdString();
    }
    // The next start finds the server where it is.
    const qint64 pid = postmasterPid();
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
    }
    EXPECT_EQ(postmasterPid(), pid);
}

// The main connection's session is lost in the middle of a posting, by the server dying or by the
// server ending it: the operator reads it in the program's words; nothing of the posting is kept,
// not even a statement run after the loss by code that goes on; and the next posting just works,
// on a server started again where it died, with the login mark held again.
TEST_F(PrivateServerStartup, ConnectionLostMidPostingIsToldInOurWordsAndTheNextPostingWorks)
{
    ASSERT_NO_FATAL_FAILURE(beginFromFirstStartedHome());
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
    }
    CurrentUserName = "admin";
    ASSERT_TRUE(m_dm->GetUse());
    auto insert = [&](int x) {
        TMyADOQuery q(m_dm->ADOConnection1);
        q.SQL.Add("insert into lost_probe(x, note) values (:v0, :v1)");
        q.Param("v0", x);
        q.Param("v1", QStringLiteral("第%1行").arg(x));
        q.ExecSQL();
    };
    auto count = [&] {
        TMyADOQuery q(m_dm->ADOConnection1);
        q.SQL.Add("select count(*) as n, (select count(*) from pg_locks where locktype = 'advisory' "
                  "and pid = pg_backend_pid() and granted) as marks from lost_probe where x > :v0");
        q.Param("v0", 0);
        q.Open();
        return std::pair{q.FieldByName("n").AsInteger(), q.FieldByName("marks").AsInteger()};
    };
    {
        TMyADOQuery q(m_dm->ADOConnection1);
        q.SQL.Add("create table lost_probe (x int, note varchar(20))");
        q.ExecSQL();
    }
    const struct {
        const char* name;
        bool serverDies;
    } ways[] = {{"the server's administrator ends the session", false}, {"the server dies", true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const qint64 postmaster = postmasterPid();
        const int session = [&] {
            TMyADOQuery q(m_dm->ADOConnection1);
            q.SQL.Add("select pg_backend_pid() as p");
            q.Open();
            return q.FieldByName("p").AsInteger();
        }();
        RmoHelper->BeginTrans();
        insert(1);
        if (way.serverDies) {
            killServer(postmaster);
        } else {
            run(admin("postgres"), QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(session));
            closeAdmin();
        }
        QStringList messages;
        try {
            insert(2);
        } catch (const EDatabaseError& e) {
            messages << e.Message();
            // Code that goes on after an error: nothing of it may run outside the lost transaction.
            try {
                insert(3);
            } catch (const EDatabaseError& e2) {
                messages << e2.Message();
            }
            RmoHelper->RollbackTrans();
        }
        EXPECT_EQ(messages, QStringList(2, QString::fromUtf8(LostConnectionMessage)));
        EXPECT_FALSE(RmoHelper->InTransaction());
        EXPECT_FALSE(RmoHelper->TransactionLost());
        if (way.serverDies) {
            EXPECT_NE(postmasterPid(), postmaster);
        }
        EXPECT_EQ(count(), std::pair(0, 1));

        // The next posting goes through at once.
        InTransaction([&] { insert(4); });
        EXPECT_EQ(count(), std::pair(1, 1));
        TMyADOQuery q(m_dm->ADOConnection1);
        q.SQL.Add("delete from lost_probe");
        q.ExecSQL();
    }
    CurrentUserName.clear();
}

// While the server refuses the program's login after it lost its session, every action is told
// so in the program's words (never "数据库没有连接", never the client library's English) and tries
// again; the first action after the server takes the login again works as if nothing happened.
// A server killed while the program is idle is started again by the next posting, which goes on.
TEST_F(PrivateServerStartup, AfterALostConnectionEachActionTriesAgainUntilTheServerAnswers)
{
    ASSERT_NO_FATAL_FAILURE(beginFromFirstStartedHome());
    {
        ModalDriver driver;
        ASSERT_TRUE(start(driver));
    }
    CurrentUserName = "admin";
    ASSERT_TRUE(m_dm->GetUse());
    auto posting = [&](int x) -> QString {
        try {
            InTransaction([&] {
                TMyADOQuery q(m_dm->ADOConnection1);
                q.SQL.Add("insert into retry_probe values (:v0)");
                q.Param("v0", x);
                q.ExecSQL();
            });
            return {};
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
    };
    {
        TMyADOQuery q(m_dm->ADOConnection1);
        q.SQL.Add("create table retry_probe (x int)");
        q.ExecSQL();
    }
    const int session = scalar(admin("postgres"), "select pid from pg_stat_activity where datname = 'MhYy' "
                                                  "and application_name = 'yy'").toInt();
    ASSERT_GT(session, 0);
    run(admin("postgres"), "alter database \"MhYy\" allow_connections false");
    run(admin("postgres"), QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(session));
    closeAdmin();
    for (int attempt = 1; attempt <= 2; ++attempt)
        EXPECT_EQ(posting(attempt), QString::fromUtf8(ReconnectFailedMessage)) << "attempt " << attempt;
    run(admin("postgres"), "alter database \"MhYy\" allow_connections true");
    closeAdmin();
    EXPECT_EQ(posting(10), QString());

    // Killed while idle: the next posting starts it again and goes through.
    const qint64 postmaster = postmasterPid();
    killServer(postmaster);
    EXPECT_EQ(posting(11), QString());
    EXPECT_NE(postmasterPid(), postmaster);
    TMyADOQuery q(m_dm->ADOConnection1);
    q.SQL.Add("select string_agg(x::text, ',' order by x) as xs, (select count(*) from pg_locks where locktype = "
              "'advisory' and pid = pg_backend_pid() and granted) as marks from retry_probe");
    q.Open();
    EXPECT_EQ(q.FieldByName("xs").AsString(), "10,11");
    EXPECT_EQ(q.FieldByName("marks").AsInteger(), 1);
    CurrentUserName.clear();
}

} // namespace

// The server dialog as the start-up shows it: the address is fixed; the machine's own server has no
// port, and its server box then takes the port's room, as wide as the password edit.
TEST(SelectServerDialog, TheLocalServerHasNoPortAndAServerBoxAsWideAsThePassword)
{
    TF_SelectSQL local;
    local.Setup(true, QStringLiteral("5432"), QStringLiteral("sa"));
    local.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&local));
    EXPECT_EQ(local.ComboBox1->currentText(), QStringLiteral("(LOCAL)"));
    EXPECT_FALSE(local.ComboBox1->isEnabled());
    EXPECT_FALSE(local.Edit2->isVisible());
    EXPECT_FALSE(local.Label3->isVisible());
    EXPECT_EQ(local.ComboBox1->geometry().left(), local.Edit1->geometry().left());
    EXPECT_EQ(local.ComboBox1->width(), local.Edit1->width());
    QTest::keyClick(local.Edit1, Qt::Key_Escape);
    EXPECT_EQ(local.result(), QDialog::Rejected);

    TF_SelectSQL remote;
    remote.Setup(false, QStringLiteral("5432"), QStringLiteral("sa"));
    remote.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&remote));
    EXPECT_EQ(remote.ComboBox1->currentText(), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(remote.ComboBox1->isEnabled());
    EXPECT_TRUE(remote.Edit2->isVisible());
    EXPECT_EQ(remote.Edit2->text(), QStringLiteral("5432"));
    EXPECT_LT(remote.ComboBox1->width(), remote.Edit1->width());
    // The address is read whole: the server box is as wide as its text needs.
    QStyleOptionComboBox opt;
    opt.initFrom(remote.ComboBox1);
    opt.editable = true;
    const QFontMetrics fm = remote.ComboBox1->fontMetrics();
    const int need = remote.ComboBox1->style()
                         ->sizeFromContents(QStyle::CT_ComboBox, &opt,
                                            QSize(fm.horizontalAdvance(remote.ComboBox1->currentText()), fm.height()),
                                            remote.ComboBox1)
                         .width();
    EXPECT_GE(remote.ComboBox1->width(), need);
}

TEST(AccountChooser, NamesAndDatabaseNamesAreShownWhole)
{
    TF_Account chooser;
    chooser.AddRow(QStringLiteral("账套甲"), QStringLiteral("yy"), QStringLiteral("总店"));
    chooser.AddRow(QStringLiteral("城东大药房连锁第二分店"), QStringLiteral("yy_pharmacy_2024_east"), QStringLiteral("分店"));
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    const QFontMetrics fm(chooser.StringGrid1->font());
    for (int column : {0, 1})
        for (int row = 0; row < chooser.StringGrid1->rowCount(); ++row) {
            const QString text = chooser.StringGrid1->item(row, column)->text();
            EXPECT_GT(chooser.StringGrid1->columnWidth(column), fm.horizontalAdvance(text) + 4) << text.toStdString();
        }
}
