// The program's own server is reached only through a socket in a private folder, whatever the
// home's path, and no password goes to a server that is not run by the server's user.

#include "core/server/PrivateServer.h"
#include "core/server/ServerConnection.h"
#include "tests/harness/SocketSquats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// A server on a socket that asks every client for its password in clear and keeps what comes.
class ClearTextServer {
public:
    ClearTextServer(const QString& dir, int port)
    {
        const QByteArray path = QFile::encodeName(dir + QStringLiteral("/.s.PGSQL.") + QString::number(port));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.constData(), sizeof(a.sun_path) - 1);
        m_ok = ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 && ::listen(m_fd, 4) == 0;
        if (m_ok) m_thread = std::thread([this] { serve(); });
    }
    ~ClearTextServer()
    {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        ::close(m_fd);
    }
    bool ok() const { return m_ok; }
    int connections() const { return m_connections; }
    QByteArray received() const { return m_received; }

private:
    void serve()
    {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0) continue;
            ++m_connections;
            char buf[4096];
            // The start-up packet, then "AuthenticationCleartextPassword", then whatever comes.
            if (readSome(c, buf, sizeof(buf)) > 0) {
                const char ask[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
                if (::write(c, ask, sizeof(ask)) == sizeof(ask)) {
                    const int n = readSome(c, buf, sizeof(buf));
                    if (n > 0) m_received.append(buf, n);
                }
            }
            ::close(c);
        }
    }
    int readSome(int fd, char* buf, int size)
    {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 3000) <= 0) return 0;
        return int(::read(fd, buf, size));
    }
    int m_fd = -1;
    bool m_ok = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    QByteArray m_received;
    std::thread m_thread;
};

QString currentUser()
{
    const passwd* pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
}

} // namespace

TEST(PrivateSocket, AlwaysAShortPrivateFolderNeverTheNetwork)
{
    QTemporaryDir root;
    // A home so deep that no socket path inside it would fit.
    const QString home = root.filePath(QString(150, QLatin1Char('h')));
    ASSERT_TRUE(QDir().mkpath(home));
    PrivateServer server(home);
    const ServerParams p = server.Params("sa", "secret");
    EXPECT_TRUE(p.host.startsWith("/")) << p.host.toStdString();
    EXPECT_LT(QFile::encodeName(p.host + "/.s.PGSQL.65535").size(), 100);
    EXPECT_EQ(p.requirePeer, server.ServerUser());
    EXPECT_FALSE(p.requirePeer.isEmpty());
    // Another home has its own folder.
    QTemporaryDir other;
    EXPECT_NE(PrivateServer(other.path()).SocketDir(), server.SocketDir());

    // A folder of that name that is not private (somebody made it first) is passed over.
    const QString taken = server.SocketDir();
    QDir().rmdir(taken);
    ASSERT_EQ(::mkdir(QFile::encodeName(taken).constData(), 0755), 0);
    ::chmod(QFile::encodeName(taken).constData(), 0755);
    const QString chosen = PrivateServer(home).SocketDir();
    EXPECT_NE(chosen, taken);
    EXPECT_TRUE(chosen.startsWith(taken));
    QDir().rmdir(taken);
}

// Another local user squats every name the socket folder could take: in a home too deep for a
// socket, the folder is one of a name nobody can guess, found again at the next start.
TEST(PrivateSocket, EveryPredictableNameTakenGivesAFolderNobodyCouldGuess)
{
    QTemporaryDir root;
    const QString home = root.filePath(QString(150, QLatin1Char('h')));
    ASSERT_TRUE(QDir().mkpath(home));
    PrivateServer server(home);
    const QStringList names = server.SocketDirCandidates();
    ASSERT_EQ(names.size(), 10);
    EXPECT_FALSE(PrivateServer::SocketPathFits(server.HomeSocketDir()));
    SocketSquats squats;
    ASSERT_TRUE(squats.Take(names));
    const QString chosen = PrivateServer(home).SocketDir();
    squats.Forget(chosen);
    EXPECT_FALSE(names.contains(chosen)) << chosen.toStdString();
    EXPECT_TRUE(chosen.startsWith(names.first() + "-")) << chosen.toStdString();
    EXPECT_TRUE(PrivateServer::SocketPathFits(chosen));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(chosen).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
    const passwd* owner = ::getpwnam(server.ServerUser().toLocal8Bit().constData());
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(st.st_uid, owner->pw_uid);
    // The next start takes the same folder; the params point at it.
    EXPECT_EQ(PrivateServer(home).SocketDir(), chosen);
    EXPECT_EQ(PrivateServer(home).Params("sa", "x").host, chosen);
}

// The password goes out only after the system said who runs the server on the socket.
TEST(PrivateSocket, AServerOfAnotherUserThatAsksForTheClearPasswordGetsNone)
{
    QTemporaryDir dir;
    const int port = 54999;
    ClearTextServer fake(dir.path(), port);
    ASSERT_TRUE(fake.ok());
    ServerParams p;
    p.host = dir.path();
    p.port = port;
    p.user = "sa";
    p.password = "very-secret-password";
    p.requirePeer = currentUser() == "nobody" ? "root" : "nobody"; // not who runs the fake server
    QString error;
    EXPECT_FALSE(ServerConnection::Open("cleartext_test", p, "postgres", &error));
    ServerConnection::Remove("cleartext_test");
    EXPECT_FALSE(fake.received().contains("very-secret-password"));
    EXPECT_TRUE(error.contains("requirepeer")) << error.toStdString();

    // The same server run by the expected user: only then does the client answer it (the
    // check above is what kept the password back).
    p.requirePeer = currentUser();
    EXPECT_FALSE(ServerConnection::Open("cleartext_test", p, "postgres", &error));
    ServerConnection::Remove("cleartext_test");
    EXPECT_TRUE(fake.received().contains("very-secret-password"));
}
