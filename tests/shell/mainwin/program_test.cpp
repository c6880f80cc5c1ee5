// Program-wide pieces of the main window: the single-copy responder answers only this machine,
// unhandled exceptions become a message box, the helper programs start by their full path and the
// companion never sees the password on its command line, the skin file.

#include "core/db/TMyADOQuery.h"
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
        }
    }
}

// The boxes of the registry's account sets: no set to open without asking, a set whose database
// is gone (its row is kept out, so again no set to open). A first start makes the server and the
// demo set; the later starts meet the boxes.
TEST(Program, UnattendedStartWithoutASetToOpenEndsWithTheReasonOnStandardError)
{
    QTemporaryDir home, tmp;
    IniFile ini(home.filePath("SysSetup.ini"));
    ini.WriteInteger("Server", "UdpPort", freeUdpPort());
    ini.WriteInteger("Server", "Port", freeTcpPort());
    struct StopServer {
        QString home;
        ~StopServer() { PrivateServer(home).Stop(true); }
    } stop{home.path()};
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
    EXPECT_EQ(form->windowTitle(), QStringLiteral("[沐禾]dizara系统v6.3"));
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
