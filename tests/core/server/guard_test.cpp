// One running copy per machine: the instance lock and the UDP probe; process lookup; handing the
// database password to a helper program.

#include "core/debuglog/DebugLog.h"
#include "core/dm/TDM.h"
#include "core/server/CompanionLaunch.h"
#include "core/server/ProgramEntry.h"
#include "core/server/SingleCopyGuard.h"
#include "platform/AppHome.h"
#include "platform/ProcessList.h"
#include "platform/SingleInstanceLock.h"
#include "tests/harness/MsgBoxScript.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <cstdio>
#include <unistd.h>

namespace {

// These tests run the start-up guards against real lock files, UDP sockets on the local host and
// child processes, and also check the routing of Qt's messages and the process lookup. A probe
// blocks the thread that calls it, so whatever is to answer it needs a thread of its own, which
// OtherCopy provides. Tests that depend on the home folder first point AppHome at a temporary one,
// because that setting is shared by the whole process and decides which copy counts as the same.
// Message boxes are answered by a MsgBoxScript set up before the call that shows them.
quint16 freeUdpPort()
{
    QUdpSocket s;
    // Port 0 lets the system choose. The socket closes on return, so the number is free but not
    // reserved, and the caller should bind it soon.
    s.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return s.localPort();
}

// Another copy's responder: its own thread with its own event loop.
class OtherCopy {
public:
    explicit OtherCopy(quint16 port, const QString& keyFile = QString())
    {
        // The thread must run before the blocking call below, which otherwise would wait for an
        // event loop that never starts.
        m_thread.start();
        // Made without a parent, since Qt does not move an object that has one to another thread.
        m_responder = new SingleCopyResponder(nullptr, keyFile);
        m_responder->moveToThread(&m_thread);
        // Bind runs on the responder's own thread. The call blocks until it is done, so m_bound is
        // set before the constructor returns and bound() needs no lock.
        QMetaObject::invokeMethod(
            m_responder, [this, port] { m_bound = m_responder->Bind(port); }, Qt::BlockingQueuedConnection);
    }
    ~OtherCopy()
    {
        // The responder is deleted on its own thread while the event loop still runs. After quit()
        // nobody would serve this blocking call, and a QThread must have finished before it is
        // destroyed, hence the wait().
        QMetaObject::invokeMethod(
            m_responder, [this] { delete m_responder; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool bound() const { return m_bound; }

private:
    QThread m_thread;
    SingleCopyResponder* m_responder = nullptr;
    bool m_bound = false;
};

TEST(SingleCopy, SecondLockIsRefusedWithTheMessage)
{
    QTemporaryDir dir;
    SingleInstanceLock first(QStringLiteral("MhSoft_Yy"), dir.path());
    ASSERT_TRUE(ProgramEntry::CheckSingleCopy(first));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("MhSoft_Yy")));
    {
        // This second lock lives in the same process as the first, so the refusal holds even when
        // the owner of the file is the asking process itself.
        SingleInstanceLock second(QStringLiteral("MhSoft_Yy"), dir.path());
        yytest::MsgBoxScript script;
        script.answer(QMessageBox::Ok);
        EXPECT_FALSE(ProgramEntry::CheckSingleCopy(second));
        ASSERT_EQ(script.shown().size(), 1);
        EXPECT_EQ(script.shown().at(0).caption, "提示信息");
        EXPECT_EQ(script.shown().at(0).text, "程序已经运行！");
    }
    {
        // Without a display nobody could answer the box: no box, the program still ends.
        SingleInstanceLock second(QStringLiteral("MhSoft_Yy"), dir.path());
        yytest::MsgBoxScript script;
        EXPECT_FALSE(ProgramEntry::CheckSingleCopy(second, true));
        EXPECT_TRUE(script.shown().isEmpty());
    }
    // Once the first lock is released a third one succeeds, which shows that the two refused tries
    // kept no hold on the file.
    first.Unlock();
    SingleInstanceLock third(QStringLiteral("MhSoft_Yy"), dir.path());
    EXPECT_TRUE(third.TryLock());
}

TEST(SingleCopy, LockOfADeadCopyIsTakenOver)
{
    QTemporaryDir dir;
    // A lock file written by a process that has ended.
    QProcess p;
    p.start("/bin/true");
    ASSERT_TRUE(p.waitForStarted());
    // Read while the process is still known to QProcess; after waitForFinished() processId()
    // returns 0.
    const qint64 deadPid = p.processId();
    p.waitForFinished();
    QFile f(dir.filePath("MhSoft_Yy"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The lines are process id, program name, host name, machine id and boot id. All but the first
    // are those of this program on this machine, so the ended process is what makes the lock
    // stale.
    f.write(QByteArray::number(deadPid) + '\n' + QCoreApplication::applicationName().toUtf8() + '\n' +
            QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
            QSysInfo::bootUniqueId() + '\n');
    f.close();
    SingleInstanceLock lock(QStringLiteral("MhSoft_Yy"), dir.path());
    EXPECT_TRUE(lock.TryLock());
}

TEST(SingleCopy, ProbeSeesOtherCopiesButNeverItself)
{
    QTemporaryDir home;
    ASSERT_TRUE(AppHome::SetPath(home.path()));
    const quint16 port = freeUdpPort();
    // Nobody listens: no answer, known at once from the refused datagram, not after the timeout.
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(SingleCopy::Probe(port));
    EXPECT_LT(t.elapsed(), 250);

    // This copy's own responder runs on the blocked main thread: its answer comes too late.
    {
        SingleCopyResponder own;
        ASSERT_TRUE(own.Bind(port));
        EXPECT_FALSE(SingleCopy::Probe(port));
        // The probe's datagram still waits at this copy's socket; handle it now, before the
        // responder goes and frees the port for the other copy.
        QCoreApplication::processEvents();
    }
    // Another copy answers at once.
    OtherCopy other(port);
    ASSERT_TRUE(other.bound());
    t.restart();
    EXPECT_TRUE(SingleCopy::Probe(port));
    EXPECT_LT(t.elapsed(), 1000);
}

// Any local user can send datagrams, and any may take the probe port first: only the answer of a
// responder of this very home, from the probed port, counts.
TEST(SingleCopy, ProbeIgnoresAnswersThatAreNotTheResponders)
{
    QTemporaryDir home;
    ASSERT_TRUE(AppHome::SetPath(home.path()));
    struct Case {
        const char* name;
        // A row that leaves this empty echoes the probe's own bytes.
        QByteArray reply; // empty: the probe sent back
        // Sends the reply through the side socket, which has a different port from the one probed.
        bool fromOtherPort;
    };
    // The near misses include the bare word "text" from the right port, so knowing the word is not
    // enough to pass for a copy of the program.
    for (const Case& c : {Case{"other bytes", "x", false}, Case{"longer answer", "text!", false},
                          Case{"other case", "TEXT", false}, Case{"exact text from another port", "text", true},
                          Case{"bare text from the probed port", "text", false},
                          Case{"the probe sent back", QByteArray(), false}}) {
        SCOPED_TRACE(c.name);
        const quint16 port = freeUdpPort();
        QThread thread;
        thread.start();
        // Both sockets are made without a parent and moved, then bound, used and deleted only on
        // the thread that answers.
        auto* socket = new QUdpSocket;
        auto* side = new QUdpSocket;
        socket->moveToThread(&thread);
        side->moveToThread(&thread);
        bool bound = false;
        QMetaObject::invokeMethod(
            socket,
            [&] {
                bound = socket->bind(QHostAddress(QHostAddress::LocalHost), port) &&
                        side->bind(QHostAddress(QHostAddress::LocalHost), 0);
                // The handler refers to locals of this loop pass. They stay valid because the
                // sockets are deleted before the pass ends.
                QObject::connect(socket, &QUdpSocket::readyRead, socket, [&] {
                    // Reads until nothing is pending, because readyRead is not emitted again for
                    // datagrams left in the queue.
                    while (socket->hasPendingDatagrams()) {
                        const QNetworkDatagram d = socket->receiveDatagram();
                        (c.fromOtherPort ? side : socket)
                            ->writeDatagram(c.reply.isEmpty() ? d.data() : c.reply, d.senderAddress(), d.senderPort());
                    }
                });
            },
            Qt::BlockingQueuedConnection);
        ASSERT_TRUE(bound);
        EXPECT_FALSE(SingleCopy::Probe(port));
        QMetaObject::invokeMethod(
            socket,
            [&] {
                delete socket;
                delete side;
            },
            Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
}

// A copy of the program on another home (another user's, or another installation) does not stop
// a start; a copy on this home does.
TEST(SingleCopy, OnlyACopyOnThisHomeStopsAStart)
{
    QTemporaryDir home, otherHome;
    ASSERT_TRUE(AppHome::SetPath(home.path()));
    const quint16 port = freeUdpPort();
    {
        // Only the key file differs from the copy below: same port, same machine. The block ends
        // this responder, so that the next one can bind the port.
        OtherCopy foreign(port, otherHome.filePath(".yy_secret.key"));
        ASSERT_TRUE(foreign.bound());
        EXPECT_FALSE(SingleCopy::Probe(port));
    }
    OtherCopy same(port, home.filePath(".yy_secret.key"));
    ASSERT_TRUE(same.bound());
    EXPECT_TRUE(SingleCopy::Probe(port));
}

// The lock lies in the home folder, where no other user can plant it.
TEST(SingleCopy, TheLockFileLiesInTheHomeFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(AppHome::SetPath(home.path()));
    // Without arguments the lock takes its name and folder by itself, the folder from AppHome, so
    // the home must be set before this line.
    SingleInstanceLock lock;
    EXPECT_EQ(lock.FileName(), home.filePath(QStringLiteral("MhSoft_Yy")));
    ASSERT_TRUE(lock.TryLock());
    EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral("MhSoft_Yy"))));
}

TEST(SingleCopy, ResponderThatCannotBindSaysSoAndLeavesNoResponder)
{
    const quint16 port = freeUdpPort();
    OtherCopy other(port);
    ASSERT_TRUE(other.bound());
    SingleCopyResponder second;
    // The port cannot be shared: a second Bind must fail while the other copy holds it, and
    // IsBound must agree afterwards.
    EXPECT_FALSE(second.Bind(port));
    EXPECT_FALSE(second.IsBound());
}

TEST(SingleCopy, StartUpEndsWhenAnotherCopyAnswers)
{
    QTemporaryDir home;
    ASSERT_TRUE(AppHome::SetPath(home.path()));
    const quint16 port = freeUdpPort();
    QFile ini(home.filePath("SysSetup.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The start-up reads its probe port from this file, so the file must be written and closed
    // before DataModuleCreate runs.
    ini.write("[Server]\nUdpPort=" + QByteArray::number(port) + "\n");
    ini.close();
    OtherCopy other(port);
    ASSERT_TRUE(other.bound());

    yytest::MsgBoxScript script;
    script.answer(QMessageBox::Ok);
    TDM dm;
    EXPECT_FALSE(dm.DataModuleCreate());
    // Ending because another copy answered is not reported as an error to whoever started the
    // program.
    EXPECT_EQ(dm.ExitCode, 0);
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown().at(0).caption, "系统信息");
    EXPECT_EQ(script.shown().at(0).text, "系统中出现非法的连接程序，将退出系统！");
    // Nothing was touched before the probe.
    EXPECT_FALSE(QFileInfo::exists(home.filePath("SQLData")));
}

// Qt's and the drivers' own notes, of the application's thread or another, reach the debug log
// and nothing of them the console.
TEST(ProgramEntry, QtsOwnNotesGoToTheDebugLogNotToTheConsole)
{
    QStringList logged;
    SetDebugLogSink([&](const QString& line) { logged << line; });
    // Empties what was buffered earlier while descriptor 2 still leads to the real console.
    std::fflush(stderr);
    QTemporaryFile console;
    ASSERT_TRUE(console.open());
    // Descriptor 2 itself is redirected, not just Qt's output, since libraries may write to it
    // directly. The copy in saved is needed to put it back.
    const int saved = dup(2);
    dup2(console.handle(), 2);
    ProgramEntry::RouteQtMessagesToDebugLog();
    qWarning("Unable to free statement: ERROR:  terminating connection");
    qDebug("Could not remove our own lock file");
    QThread* other = QThread::create([] { qWarning("QSocketNotifier: Can only be used with threads started with QThread"); });
    other->start();
    other->wait();
    delete other;
    // Lets anything the other thread queued for this one arrive while the sink is still set.
    QCoreApplication::processEvents();
    // Puts Qt's default handler back, so that messages of later tests are not routed to the debug
    // log.
    qInstallMessageHandler(nullptr);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // The sink refers to the local list logged and must not stay set after this test returns.
    SetDebugLogSink({});
    EXPECT_EQ(logged, (QStringList{QStringLiteral("Qt：Unable to free statement: ERROR:  terminating connection"),
                                   QStringLiteral("Qt：Could not remove our own lock file"),
                                   QStringLiteral("Qt：QSocketNotifier: Can only be used with threads started with QThread")}));
    EXPECT_EQ(console.readAll(), QByteArray());
}

TEST(ProcessList, FindsProcessesByNameOrPathWithoutRegardToCase)
{
    // Symbolic links are resolved, so that the search by path uses the real file of the running
    // program.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString name = QFileInfo(self).fileName();
    EXPECT_TRUE(ProcessList::FindProcess(name));
    EXPECT_TRUE(ProcessList::FindProcess(name.toUpper()));
    EXPECT_TRUE(ProcessList::FindProcess(self));
    EXPECT_FALSE(ProcessList::FindProcess("no_such_program_4711"));
    // An empty name must find nothing instead of matching whatever runs.
    EXPECT_FALSE(ProcessList::FindProcess(""));
    EXPECT_TRUE(ProcessList::IsRunning(QCoreApplication::applicationPid()));
    EXPECT_EQ(ProcessList::WorkingDir(QCoreApplication::applicationPid()),
              QFileInfo(QDir::currentPath()).canonicalFilePath());
}

TEST(Companion, PasswordArrivesOnInputNeverOnTheCommandLine)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("companion.sh");
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script writes its arguments to the file args, one per line, then reads one line from its
    // input and writes it to pw without a line end, so the comparison below can be exact. Both
    // files land beside the script.
    f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\nread -r pw\n"
            "printf '%s' \"$pw\" > \"$(dirname \"$0\")/pw\"\n");
    // Closed before the start: the text must have reached the file, and Linux refuses to execute a
    // file that is open for writing.
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    ServerParams p;
    // The host and the password both hold a quote and a space, to test the quoting on one path and
    // the plain passing on the other.
    p.host = "/tmp/o'brien dir";
    p.port = 25432;
    p.user = "sa";
    p.password = "s3cr'et pass";
    const CompanionLaunch l = MakeCompanionLaunch(script, p, "MhYy");
    // The whole connection string is a single argument, so the space in the host does not split
    // it. The quote in o'brien is escaped with a backslash as libpq expects, and there is no
    // password entry.
    EXPECT_EQ(l.arguments, QStringList{"host='/tmp/o\\'brien dir' port=25432 dbname='MhYy' user='sa'"});
    QProcess proc;
    ASSERT_TRUE(StartCompanion(&proc, l));
    ASSERT_TRUE(proc.waitForFinished(10000));
    QFile args(dir.filePath("args")), pw(dir.filePath("pw"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    ASSERT_TRUE(pw.open(QIODevice::ReadOnly));
    const QString argText = QString::fromUtf8(args.readAll());
    EXPECT_FALSE(argText.contains("s3cr"));
    EXPECT_TRUE(argText.contains("dbname='MhYy'"));
    // The password arrives exactly as set, with its quote not escaped, unlike the host in the
    // connection string.
    EXPECT_EQ(QString::fromUtf8(pw.readAll()), "s3cr'et pass");
}

} // namespace
