// Mailing a backup: SMTP with LOGIN, STARTTLS when offered, the attachment, the server's errors,
// and the mail job TEmail on its own thread.

#include "core/backup/PackedBackupFile.h"
#include "core/backup/TEmail.h"
#include "platform/mail/SmtpMail.h"
#include "tests/core/backup/TestCertificate.h"
#include "tests/harness/FakeSmtpServer.h"
#include "tests/harness/MsgBoxScript.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using yytest::FakeSmtpServer;

namespace {

const QString kUser = QStringLiteral("shop@mail.test");
// The colon, backslash, space and ö have to reach the server unchanged; the tests compare the
// password the server recorded with this string.
const QString kPassword = QStringLiteral("p:a\\ss wörd");

// The fixed seed gives the same bytes on every run, so a failure can be repeated. Values run from
// 0 to 255, so zero bytes and line-break bytes can occur in the attachment.
QByteArray randomBytes(int n)
{
    QByteArray b(n, '\0');
    QRandomGenerator g(7);
    for (char& c : b)
        c = char(g.bounded(256));
    return b;
}

// Builds a message that is valid in every field for the given server. The tests below then change
// a single setting, so a failure can be traced to that setting.
SmtpMessage message(const FakeSmtpServer& server, const QString& attachment)
{
    SmtpMessage m;
    m.host = QStringLiteral("127.0.0.1");
    m.port = server.port();
    m.account = kUser;
    m.password = kPassword;
    m.recipients = {QStringLiteral("boss@mail.test"), QStringLiteral("it@mail.test")};
    m.subject = TEmail::Subject;
    m.body = TEmail::Body;
    m.attachment = attachment;
    m.timeoutSeconds = 30;
    m.plainRelay = true; // the test server speaks no TLS unless a test gives it a certificate
    return m;
}

class Mail : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests can rely on the file being
    // there. The QFile is closed when SetUp returns, which flushes the content before SendSmtpMail
    // opens the file by its path.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("2024_3_5_9_7.Dat"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 300000 random bytes hardly compress and 200000 equal ones compress to almost nothing, so
        // the 500000 bytes exercise both kinds of data when the mail job packs them.
        content = randomBytes(300000) + QByteArray(200000, 'x');
        f.write(content);
        server.setLogin(kUser, kPassword);
    }
    QTemporaryDir dir;
    QString file;
    QByteArray content;
    // gtest builds a new fixture for each test, so the session list starts empty and the counts
    // below are exact. Within one test the sessions add up.
    FakeSmtpServer server;
};

TEST_F(Mail, SendsWithLoginAndTheAttachmentUnchanged)
{
    const SmtpResult r = SendSmtpMail(message(server, file));
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    const auto sessions = server.sessions();
    // ASSERT rather than EXPECT, because the next line indexes the list and must not run on an
    // empty one.
    ASSERT_EQ(sessions.size(), 1);
    const auto& s = sessions[0];
    EXPECT_EQ(s.authMechanism, QStringLiteral("LOGIN"));
    EXPECT_EQ(s.user, kUser);
    EXPECT_EQ(s.password, kPassword);
    // The envelope addresses are recorded with their angle brackets, while the From header checked
    // below holds the bare address.
    EXPECT_EQ(s.mailFrom, QStringLiteral("<shop@mail.test>"));
    EXPECT_EQ(s.rcptTo, (QStringList{QStringLiteral("<boss@mail.test>"), QStringLiteral("<it@mail.test>")}));
    EXPECT_EQ(FakeSmtpServer::header(s.data, "Subject"), QStringLiteral("沐禾软件管理软件数据备份"));
    EXPECT_EQ(FakeSmtpServer::header(s.data, "From"), kUser);
    // Looks for the second recipient, so a header built from the first one alone would fail.
    EXPECT_TRUE(FakeSmtpServer::header(s.data, "To").contains(QStringLiteral("it@mail.test")));

    const auto parts = FakeSmtpServer::parts(s.data);
    // The order matters to the checks that follow: the text is part 0 and the attachment part 1.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(QString::fromUtf8(parts[0].body), QStringLiteral("数据备份文件在附件中，请及时下载！"));
    EXPECT_EQ(parts[1].fileName, QStringLiteral("2024_3_5_9_7.Dat"));
    EXPECT_TRUE(parts[1].headers.toLower().contains("attachment"));
    EXPECT_EQ(parts[1].body, content);
}

// Each refusal of the server comes back as its reason in the operator's words with the server's reply
// code; the password appears nowhere.
TEST_F(Mail, ServerRefusalsComeBackAsTheirReasonsWithTheReplyCode)
{
    // An empty failCommand means that no command is made to fail; the refusal then comes from the
    // wrong password alone.
    struct Case {
        const char* name;
        QString password;
        QString failCommand;
        QString failReply;
        QString expected;
    };
    const Case cases[] = {
        {"login refused", QStringLiteral("wrong-secret"), {}, {},
         QStringLiteral("邮件服务器拒绝登录，请检查发件邮箱的账号和密码（服务器答复代码 535）")},
        {"recipient refused", kPassword, QStringLiteral("RCPT"),
         QStringLiteral("550 5.1.1 <boss@mail.test>: mailbox unavailable"),
         QStringLiteral("接收邮箱地址不存在或不可用（服务器答复代码 550）")},
        {"message refused", kPassword, QStringLiteral("DATA"), QStringLiteral("554 5.7.1 attachment too large"),
         QStringLiteral("邮件服务器拒收这封邮件（可能附件太大）（服务器答复代码 554）")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server is shared by all cases, so both failures are cleared first. Otherwise the 550
        // for RCPT from the second case would still stop the third one before it got to DATA.
        server.failCommand(QStringLiteral("RCPT"), {});
        server.failCommand(QStringLiteral("DATA"), {});
        if (!c.failCommand.isEmpty()) server.failCommand(c.failCommand, c.failReply);
        SmtpMessage m = message(server, file);
        m.password = c.password;
        const SmtpResult r = SendSmtpMail(m);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(c.expected)) << qPrintable(r.error);
        EXPECT_EQ(yytest::ForeignWords(r.error), QStringList()) << qPrintable(r.error);
        EXPECT_FALSE(r.error.contains(c.password));
        // LOGIN sends the password as Base64, which anyone can decode, so the encoded form must
        // not show up in the error either.
        EXPECT_FALSE(r.error.contains(QString::fromLatin1(c.password.toUtf8().toBase64())));
    }
    for (const auto& s : server.sessions())
        EXPECT_FALSE(s.accepted);
}

TEST_F(Mail, UnreachableServerAndBadSettingsAreReportedWithoutSending)
{
    struct Case {
        const char* name;
        // Applied to a fresh valid message in each round, so the changes of one case don't carry
        // over to the next.
        std::function<void(SmtpMessage&)> change;
        QString expected;
    };
    // A host of blanks counts as not set, and a recipient list of blanks and separators splits
    // into no address at all. The line break in a recipient matters because SMTP commands end at a
    // line break: sent as it stands, the rest would be read as a second RCPT command.
    const Case cases[] = {
        {"nobody listens", [](SmtpMessage& m) { m.port = 1; }, QStringLiteral("连接不上邮件服务器 127.0.0.1 的端口 1")},
        {"no server", [](SmtpMessage& m) { m.host = QStringLiteral("  "); }, QStringLiteral("没有设置发送邮件服务器")},
        {"host with a path", [](SmtpMessage& m) { m.host = QStringLiteral("127.0.0.1/x@evil"); },
         QStringLiteral("邮件服务器地址不正确")},
        {"recipient with a line break",
         [](SmtpMessage& m) { m.recipients = {QStringLiteral("a@b.test\r\nRCPT TO:<x@y.test>")}; },
         QStringLiteral("接收邮箱地址不正确")},
        {"no recipient", [](SmtpMessage& m) { m.recipients = SplitRecipients(QStringLiteral(" ; ;")); },
         QStringLiteral("没有接收邮箱地址")},
        {"sender not an address", [](SmtpMessage& m) { m.account = QStringLiteral("shop"); },
         QStringLiteral("发件邮箱地址不正确")},
        {"attachment missing", [](SmtpMessage& m) { m.attachment += QStringLiteral(".gone"); },
         QStringLiteral("附件文件不存在")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmtpMessage m = message(server, file);
        c.change(m);
        const SmtpResult r = SendSmtpMail(m);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(c.expected)) << qPrintable(r.error);
        EXPECT_EQ(yytest::ForeignWords(r.error), QStringList()) << qPrintable(r.error);
    }
    // Checked once after the loop, this covers every case: not even a connection was made to the
    // server, so bad settings are found before connecting.
    EXPECT_TRUE(server.sessions().isEmpty());
}

TEST(MailRecipients, SplitsTheOperatorsList)
{
    // The list mixes ASCII and full-width semicolons. Blanks around an address are trimmed, the
    // empty piece between the two semicolons is dropped, and the four addresses keep their order.
    EXPECT_EQ(SplitRecipients(QStringLiteral(" a@x.cn;b@y.cn ;; c@z.cn；d@w.cn ")),
              (QStringList{QStringLiteral("a@x.cn"), QStringLiteral("b@y.cn"), QStringLiteral("c@z.cn"),
                           QStringLiteral("d@w.cn")}));
    EXPECT_TRUE(IsValidMailAddress(QStringLiteral("first.last+tag@mail.example.cn")));
    EXPECT_FALSE(IsValidMailAddress(QStringLiteral("a b@x.cn")));
    EXPECT_FALSE(IsValidMailAddress(QStringLiteral("<a@x.cn>")));
    EXPECT_TRUE(IsValidMailHost(QStringLiteral("smtp.qq.com")));
    // A colon alone doesn't make a host invalid: the IPv6 address ::1 passes, while a name with a
    // port appended is refused, since the port has its own field in SmtpMessage.
    EXPECT_TRUE(IsValidMailHost(QStringLiteral("::1")));
    EXPECT_FALSE(IsValidMailHost(QStringLiteral("smtp.qq.com:25")));
    EXPECT_FALSE(IsValidMailHost(QStringLiteral("user@smtp.qq.com")));
}

// With STARTTLS offered the login and the message go over TLS.
TEST_F(Mail, StartTlsIsUsedWhenTheServerOffersIt)
{
    if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS support in Qt";
    server.setTls(yytest::kTestCertPem, yytest::kTestKeyPem);
    const QString ca = dir.filePath(QStringLiteral("ca.pem"));
    QFile caFile(ca);
    ASSERT_TRUE(caFile.open(QIODevice::WriteOnly));
    // The server's own certificate is also written as the CA file, which is what lets the client
    // verify the connection.
    caFile.write(yytest::kTestCertPem);
    // Closed here so that the whole certificate is on disk before SendSmtpMail reads it by its
    // path.
    caFile.close();

    SmtpMessage m = message(server, file);
    // Without this the message would allow an unencrypted login, and success would not show that
    // TLS was required.
    m.plainRelay = false;
    m.caFile = ca;
    const SmtpResult r = SendSmtpMail(m);
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    // value(0) gives a default session if there is none, so the checks fail instead of reading
    // past the end of the list.
    const auto s = server.sessions().value(0);
    EXPECT_TRUE(s.startTlsAsked);
    EXPECT_TRUE(s.tls);
    EXPECT_FALSE(s.authBeforeTls);
    EXPECT_TRUE(s.accepted);
    EXPECT_EQ(FakeSmtpServer::parts(s.data).value(1).body, content);

    // A certificate that is not trusted stops the mail before the login.
    m.caFile.clear();
    const SmtpResult untrusted = SendSmtpMail(m);
    EXPECT_FALSE(untrusted.ok);
    EXPECT_TRUE(untrusted.error.startsWith(QStringLiteral("不能与邮件服务器建立加密连接"))) << qPrintable(untrusted.error);
    const auto all = server.sessions();
    // The second session exists because the client did connect; its empty user shows that it gave
    // up before the login.
    ASSERT_EQ(all.size(), 2);
    EXPECT_TRUE(all[1].user.isEmpty());
    EXPECT_FALSE(all[1].accepted);
}

// A server without encryption (or one whose STARTTLS fails, as when a man in the middle strips
// it) never sees the password, unless it is named as a plain local relay.
TEST_F(Mail, ThePasswordNeverGoesOutInTheClearUnlessTheServerIsAPlainRelay)
{
    struct Case {
        const char* name;
        bool offerBrokenStartTls;
        bool plainRelay;
        bool sent;
    };
    // In each row the expected result equals plainRelay. Whether STARTTLS is missing or fails
    // makes no difference to it.
    for (const Case& c : {Case{"no STARTTLS", false, false, false}, Case{"STARTTLS fails", true, false, false},
                          Case{"no STARTTLS, plain relay", false, true, true},
                          Case{"STARTTLS fails, plain relay", true, true, true}}) {
        SCOPED_TRACE(c.name);
        // A new server for each case keeps the STARTTLS setting from carrying over and makes
        // session 0 the one of this case.
        FakeSmtpServer plain;
        plain.setLogin(kUser, kPassword);
        if (c.offerBrokenStartTls) plain.offerStartTlsWithoutKey();
        SmtpMessage m = message(plain, file);
        m.plainRelay = c.plainRelay;
        const SmtpResult r = SendSmtpMail(m);
        EXPECT_EQ(r.ok, c.sent) << qPrintable(r.error);
        const auto s = plain.sessions().value(0);
        // Holds for the relay rows as well: when STARTTLS fails there, the mail still goes out,
        // but unencrypted.
        EXPECT_FALSE(s.tls);
        EXPECT_EQ(s.accepted, c.sent);
        if (c.sent) {
            EXPECT_EQ(s.password, kPassword);
        } else {
            EXPECT_TRUE(s.user.isEmpty());
            EXPECT_TRUE(s.password.isEmpty());
            EXPECT_TRUE(r.error.contains(QStringLiteral("不支持加密连接"))) << qPrintable(r.error);
        }
    }
}

// The job packs the backup, sends the packed file and deletes it; the backup file stays.
TEST_F(Mail, MailJobSendsThePackedBackupAndReportsTheResult)
{
    struct Case {
        const char* name;
        QString password;
        bool ok;
    };
    for (const Case& c : {Case{"accepted", kPassword, true}, Case{"login refused", QStringLiteral("bad"), false}}) {
        SCOPED_TRACE(c.name);
        // The fixture's server keeps the session of the first round, so the check below counts
        // from here.
        const int before = int(server.sessions().size());
        // Not deleted by the test: the job has to delete itself when it is done, and the wait
        // below requires that too.
        auto* job = new TEmail;
        job->SetHost(QStringLiteral("127.0.0.1"));
        job->SetPort(server.port());
        job->SetPlainRelay(true);
        job->SetAccount(kUser);
        job->SetPassword(c.password);
        job->SetRecipients(QStringLiteral("boss@mail.test"));
        job->SetAttachment(file);
        // As the context of both connections it belongs to the test's thread, so the lambdas run
        // here, while qWaitFor processes events, and can set the local variables without a lock.
        QObject receiver;
        bool reported = false, sent = false, deleted = false;
        QString error;
        QObject::connect(job, &TEmail::Done, &receiver, [&](bool ok, const QString& e) {
            reported = true;
            sent = ok;
            error = e;
        });
        QObject::connect(job, &QObject::destroyed, &receiver, [&] { deleted = true; });
        // Started only after both connections are made; a quick job could otherwise finish before
        // anyone listens.
        job->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return reported && deleted; }, 30000));
        EXPECT_EQ(sent, c.ok);
        if (!c.ok) {
            EXPECT_TRUE(error.contains(QStringLiteral("服务器答复代码 535"))) << qPrintable(error);
        }

        EXPECT_TRUE(QFile::exists(file));
        // Checked before the early continue, so the packed file has to be gone after a refused
        // login as well as after a success.
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".zipx")));
        const auto sessions = server.sessions();
        // A refused login counts as a session too, so both rounds add exactly one.
        ASSERT_EQ(sessions.size(), before + 1);
        if (!c.ok) continue;
        const auto parts = FakeSmtpServer::parts(sessions.last().data);
        ASSERT_EQ(parts.size(), 2);
        EXPECT_EQ(parts[1].fileName, QStringLiteral("2024_3_5_9_7.Dat.zipx"));
        // The attachment unpacks to the backup file.
        const QString got = dir.filePath(QStringLiteral("got.Dat.zipx"));
        // Saved under another name, so it unpacks to got.Dat and doesn't meet the original backup
        // in the same directory.
        QFile out(got);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(parts[1].body);
        out.close();
        const QString unpacked = UnpackBackupFile(got);
        // UnpackBackupFile reports failure by an empty name.
        ASSERT_FALSE(unpacked.isEmpty());
        QFile in(unpacked);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(in.readAll(), content);
    }
}

} // namespace
