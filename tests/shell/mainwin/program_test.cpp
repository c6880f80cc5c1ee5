// Program-wide pieces of the main window: the single-copy responder answers only this machine,
// unhandled exceptions become a message box, the helper programs start by their full path and the
// companion never sees the password on its command line, the skin file.

#include "core/db/TMyADOQuery.h"
#include "core/dm/Conversions.h"
#include "core/server/ServerConnection.h"
#include "core/server/SingleCopyGuard.h"
#include "platform/IniFile.h"
#include "platform/SingleInstanceLock.h"
#include "shell/mainwin/HelperPrograms.h"
#include "shell/mainwin/TApplication.h"
#include "tests/shell/mainwin/MainWinFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <stdexcept>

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
    const QString program =
        writeScript(home() + QStringLiteral("/companion"),
                    QStringLiteral("printf '%s\\n' \"$@\" > args.txt\nread pw\nprintf '%s' \"$pw\" > input.txt\n"
                                   "cat /proc/$$/cmdline | tr '\\0' ' ' > cmdline.txt\nsleep 30\n"));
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
