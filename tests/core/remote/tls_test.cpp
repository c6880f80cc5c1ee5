// The remote data client over TLS: with a server certificate set the client speaks only TLS and
// only to a server holding that certificate.

#include "tests/core/remote/RemoteFixture.h"

#include <QProcess>
#include <QStandardPaths>

using namespace yytest;

namespace {

// A throwaway self-signed certificate for 127.0.0.1.
bool makeCertificate(const QString& dir, const QString& name)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) return false;
    QProcess p;
    p.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                      QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                      QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                      QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                      dir + QLatin1Char('/') + name + QStringLiteral(".key"), QStringLiteral("-out"),
                      dir + QLatin1Char('/') + name + QStringLiteral(".pem")});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class RemoteTls : public RemoteFixture {};

TEST_F(RemoteTls, RunsOverTlsOnlyWithTheServersCertificate)
{
    const QString dir = m_dir.path();
    ASSERT_TRUE(makeCertificate(dir, QStringLiteral("server")));
    ASSERT_TRUE(makeCertificate(dir, QStringLiteral("other")));
    server->SetTls(dir + QStringLiteral("/server.pem"), dir + QStringLiteral("/server.key"));

    // With the server's certificate: works, and nothing readable crosses the wire.
    RmoSettings s = settings();
    s.ServerCertificateFile = dir + QStringLiteral("/server.pem");
    client->SetSettings(s);
    ASSERT_TRUE(client->RmoConnect(QStringLiteral("127.0.0.1"), -1)) << client->LastError().toStdString();
    EXPECT_EQ(client->RmoExec(QStringLiteral("update goods set note = ? where id = 1"), {QVariant(QStringLiteral("秘密备注"))}), 1);
    EXPECT_EQ(localScalar(QStringLiteral("select note from goods where id = 1")).toString(), QStringLiteral("秘密备注"));
    client.reset();

    // A certificate the server does not hold: refused before any message.
    auto other = std::make_unique<TRmoClient>(QStringLiteral("127.0.0.1"), server->port());
    s.ServerCertificateFile = dir + QStringLiteral("/other.pem");
    other->SetSettings(s);
    EXPECT_FALSE(other->RmoConnect(QStringLiteral("127.0.0.1"), -1));
    EXPECT_EQ(other->LastError(), QStringLiteral("无法与数据服务器建立加密连接"));

    // A plain client cannot talk to the TLS server.
    auto plain = std::make_unique<TRmoClient>(QStringLiteral("127.0.0.1"), server->port());
    plain->SetSettings(settings());
    EXPECT_FALSE(plain->RmoConnect(QStringLiteral("127.0.0.1"), -1));
    EXPECT_EQ(localScalar(QStringLiteral("select count(*) from goods")).toInt(), 3);
}
