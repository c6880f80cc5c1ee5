/*
 * Plays the server side of an SMTP dialogue, one client at a time, on a worker thread that makes
 * blocking socket calls and needs no event loop. The test's thread and the worker share the
 * settings and the list of records under m_mutex. A session copies login and TLS settings once
 * when it starts, but looks up failing replies at each RCPT and DATA. Its record joins the list
 * when the dialogue ends, and sessions() sleeps on m_idle until then. The static helpers share no
 * state with the server: they cut a message into headers and parts.
 */
#include "tests/harness/FakeSmtpServer.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <memory>

namespace yytest {

namespace {

class SslServer : public QTcpServer {
protected:
    // Makes each connection a QSslSocket, which starts in the clear and can switch to TLS later on
    // the same socket. The static_cast in run() relies on this.
    void incomingConnection(qintptr fd) override
    {
        auto* s = new QSslSocket(this);
        s->setSocketDescriptor(fd);
        addPendingConnection(s);
    }
};

} // namespace

class FakeSmtpServer::Worker : public QThread {
public:
    explicit Worker(FakeSmtpServer* owner) : m_owner(owner) {}
    // Seen within about 100 ms while no client is connected, but a session waiting for a silent
    // client looks at it only between waits of up to 10 seconds.
    std::atomic<bool> stop{false};
    // Released once port is set, so the constructor reads port after the worker has written it.
    QSemaphore ready;
    int port = 0;

protected:
    void run() override
    {
        // Made inside run() so that the server and its sockets belong to the worker thread, which
        // is the one that uses them.
        SslServer server;
        // Port 0 lets the system pick a free port, so servers running side by side do not collide.
        server.listen(QHostAddress::LocalHost, 0);
        port = server.serverPort();
        ready.release();
        while (!stop) {
            if (!server.waitForNewConnection(100)) continue;
            std::unique_ptr<QSslSocket> s(static_cast<QSslSocket*>(server.nextPendingConnection()));
            // Runs to its end before the next client is taken, so m_active is 0 or 1.
            if (s) session(s.get());
        }
    }

private:
    FakeSmtpServer* m_owner;

    // Empty means the dialogue is over: stop was set, the connection was lost or 10 seconds
    // brought nothing. A blank line from the client still holds its line ending and so is not
    // empty.
    QByteArray readLine(QSslSocket* s)
    {
        while (!s->canReadLine()) {
            if (stop || s->state() != QAbstractSocket::ConnectedState) return {};
            if (!s->waitForReadyRead(10000)) return {};
        }
        return s->readLine();
    }
    void reply(QSslSocket* s, const QByteArray& line)
    {
        s->write(line + "\r\n");
        s->waitForBytesWritten(5000);
    }
    // Empty when the command is to succeed. Reading the table at each call lets failCommand() act
    // on a session already under way.
    QString failure(const QString& command)
    {
        QMutexLocker lock(&m_owner->m_mutex);
        return m_owner->m_fail.value(command);
    }

    void session(QSslSocket* s)
    {
        QString user, password;
        QByteArray cert, key;
        bool offerTls;
        {
            // The lock covers the copying alone; held through the dialogue, it would block the
            // test's setters while the worker waits for the client.
            QMutexLocker lock(&m_owner->m_mutex);
            ++m_owner->m_active;
            user = m_owner->m_user;
            password = m_owner->m_password;
            cert = m_owner->m_cert;
            key = m_owner->m_key;
            offerTls = m_owner->m_offerTls;
        }
        SmtpSession rec;
        // Adding the record and lowering the count under one lock means that whoever wakes in
        // sessions() finds the record there. The loop below is left by break alone, so this runs
        // once for each increment.
        auto save = [&] {
            QMutexLocker lock(&m_owner->m_mutex);
            m_owner->m_sessions.append(rec);
            --m_owner->m_active;
            m_owner->m_idle.wakeAll();
        };
        reply(s, "220 fake.test ESMTP ready");
        for (;;) {
            const QByteArray raw = readLine(s);
            if (raw.isEmpty()) break;
            const QByteArray line = raw.trimmed();
            const QByteArray verb = line.split(' ').value(0).toUpper();
            if (verb == "EHLO") {
                s->write("250-fake.test greets you\r\n250-AUTH LOGIN PLAIN\r\n");
                // Left out once TLS is on, when the client greets again. The hyphen after 250
                // announces further lines; the space in the last one ends the reply.
                if (offerTls && !rec.tls) s->write("250-STARTTLS\r\n");
                reply(s, "250 8BITMIME");
            } else if (verb == "HELO" || verb == "NOOP" || verb == "RSET") {
                reply(s, "250 OK");
            } else if (verb == "STARTTLS") {
                rec.startTlsAsked = true;
                // Refusal leaves the session going in the clear, with startTlsAsked recorded, so a
                // test can see whether the client carries on without TLS.
                if (key.isEmpty()) {
                    reply(s, "454 4.7.0 TLS not available");
                    continue;
                }
                // Has to leave in the clear before the handshake starts, as the client waits for
                // it before sending its first TLS bytes.
                reply(s, "220 2.0.0 Ready to start TLS");
                QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
                conf.setLocalCertificate(QSslCertificate(cert));
                conf.setPrivateKey(QSslKey(key, QSsl::Rsa));
                conf.setPeerVerifyMode(QSslSocket::VerifyNone);
                s->setSslConfiguration(conf);
                s->startServerEncryption();
                // A client that rejects the certificate ends here: its record has startTlsAsked
                // set and tls false.
                if (!s->waitForEncrypted(10000)) break;
                rec.tls = true;
            } else if (verb == "AUTH") {
                const QList<QByteArray> words = line.split(' ');
                rec.authMechanism = QString::fromLatin1(words.value(1).toUpper());
                if (offerTls && !key.isEmpty() && !rec.tls) rec.authBeforeTls = true;
                if (rec.authMechanism != QLatin1String("LOGIN")) {
                    reply(s, "504 5.5.4 Unrecognized authentication type");
                    continue;
                }
                // A client may send the user name along with the command, as the third word; then
                // only the password is asked for.
                QByteArray u = words.value(2);
                if (u.isEmpty()) {
                    reply(s, "334 VXNlcm5hbWU6");
                    u = readLine(s).trimmed();
                }
                reply(s, "334 UGFzc3dvcmQ6");
                const QByteArray p = readLine(s).trimmed();
                rec.user = QString::fromUtf8(QByteArray::fromBase64(u));
                rec.password = QString::fromUtf8(QByteArray::fromBase64(p));
                // A later AUTH replaces this result, so a failed login after a good one makes MAIL
                // refused again.
                rec.authenticated = rec.user == user && rec.password == password;
                reply(s, rec.authenticated ? "235 2.7.0 Authentication successful"
                                           : "535 5.7.8 Error: authentication failed: bad credentials");
            } else if (verb == "MAIL") {
                if (!rec.authenticated) {
                    reply(s, "530 5.7.0 Authentication required");
                    continue;
                }
                // Keeps everything after the first colon: "MAIL FROM:<a@b> SIZE=10" is recorded as
                // "<a@b> SIZE=10", brackets and parameters included.
                rec.mailFrom = QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
                reply(s, "250 2.1.0 Ok");
            } else if (verb == "RCPT") {
                // Recorded before the failure is looked up, so refused recipients are in the list
                // too.
                rec.rcptTo << QString::fromUtf8(line.mid(line.indexOf(':') + 1)).trimmed();
                const QString f = failure(QStringLiteral("RCPT"));
                reply(s, f.isEmpty() ? QByteArray("250 2.1.5 Ok") : f.toUtf8());
            } else if (verb == "DATA") {
                reply(s, "354 End data with <CR><LF>.<CR><LF>");
                QByteArray data;
                for (;;) {
                    QByteArray l = readLine(s);
                    if (l.isEmpty()) break;
                    // Must come before the unstuffing: a text line "." arrives as "..", and once
                    // shortened it would pass for the end of the message.
                    if (l == ".\r\n" || l == ".\n") break;
                    if (l.startsWith("..")) l.remove(0, 1);
                    data += l;
                }
                // One record serves the whole session: a second message replaces the data of the
                // first, while its recipients are added to the earlier ones.
                rec.data = data;
                const QString f = failure(QStringLiteral("DATA"));
                rec.accepted = f.isEmpty();
                reply(s, f.isEmpty() ? QByteArray("250 2.0.0 Ok: queued as 1") : f.toUtf8());
            } else if (verb == "QUIT") {
                reply(s, "221 2.0.0 Bye");
                break;
            } else {
                reply(s, "502 5.5.2 Error: command not recognized");
            }
        }
        // Saved before the connection is closed, so sessions() does not wait for the client to
        // hang up.
        save();
        s->disconnectFromHost();
        if (s->state() != QAbstractSocket::UnconnectedState) s->waitForDisconnected(2000);
    }
};

// Blocks until the worker has called listen(), so port() can be used as soon as the object exists.
FakeSmtpServer::FakeSmtpServer()
{
    m_worker = new Worker(this);
    m_worker->start();
    m_worker->ready.acquire();
    m_port = m_worker->port;
}

FakeSmtpServer::~FakeSmtpServer()
{
    m_worker->stop = true;
    // The worker uses this object's mutex and members, and a QThread must not be destroyed while
    // it runs, so it has to finish first.
    m_worker->wait();
    delete m_worker;
}

void FakeSmtpServer::setLogin(const QString& user, const QString& password)
{
    QMutexLocker lock(&m_mutex);
    m_user = user;
    m_password = password;
}

void FakeSmtpServer::setTls(const QByteArray& certPem, const QByteArray& keyPem)
{
    QMutexLocker lock(&m_mutex);
    m_cert = certPem;
    m_key = keyPem;
    m_offerTls = true;
}

void FakeSmtpServer::offerStartTlsWithoutKey()
{
    QMutexLocker lock(&m_mutex);
    m_cert.clear();
    m_key.clear();
    m_offerTls = true;
}

// The text is sent as the whole reply, so it needs its code, as in "550 No such user". It applies
// to every later use of the command until removed.
void FakeSmtpServer::failCommand(const QString& command, const QString& replyText)
{
    QMutexLocker lock(&m_mutex);
    if (replyText.isEmpty())
        m_fail.remove(command);
    else
        m_fail.insert(command, replyText);
}

QList<SmtpSession> FakeSmtpServer::sessions() const
{
    QMutexLocker lock(&m_mutex);
    QDeadlineTimer deadline(15000);
    // Waiting releases the mutex, which the worker needs to save its record. After 15 seconds in
    // all, the list is returned without the unfinished session.
    while (m_active > 0 && !deadline.hasExpired())
        m_idle.wait(&m_mutex, deadline);
    return m_sessions;
}

namespace {

// Header block and body of a message or a part; continuation lines unfolded.
void splitHeaders(const QByteArray& m, QByteArray* headers, QByteArray* body)
{
    // The first blank line ends the headers; bare line feeds are tried only when no CRLF pair is
    // found. skip is the length of the separator.
    int end = int(m.indexOf("\r\n\r\n"));
    int skip = 4;
    if (end < 0) {
        end = int(m.indexOf("\n\n"));
        skip = 2;
    }
    if (end < 0) {
        *headers = m;
        body->clear();
        return;
    }
    *headers = m.left(end);
    *body = m.mid(end + skip);
    // rawHeader() reads line by line, so a folded value has to be joined first: "Subject: a",
    // CRLF, " b" becomes "Subject: a b".
    headers->replace("\r\n ", " ");
    headers->replace("\r\n\t", " ");
}

// Returns the first match, ignoring case. The colon is part of the comparison, so "To" does not
// match "Topic:".
QByteArray rawHeader(const QByteArray& headers, const QByteArray& name)
{
    for (const QByteArray& l : headers.split('\n')) {
        const QByteArray t = l.trimmed();
        if (t.toLower().startsWith(QByteArray(name.toLower() + ":"))) return t.mid(name.size() + 1).trimmed();
    }
    return {};
}

QString decodeWords(const QByteArray& v)
{
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?="));
    QString s = QString::fromUtf8(v);
    QString out;
    int pos = 0;
    auto it = word.globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString between = s.mid(pos, m.capturedStart() - pos);
        // Blanks between two encoded words are dropped, since a long text is split over several
        // words; other text between them is kept with its blanks.
        if (!between.trimmed().isEmpty() || pos == 0) out += between;
        if (m.captured(2).toUpper() == QLatin1String("B"))
            out += QString::fromUtf8(QByteArray::fromBase64(m.captured(3).toLatin1()));
        else
            out += m.captured(3);
        pos = int(m.capturedEnd());
    }
    out += s.mid(pos);
    return out;
}

} // namespace

QString FakeSmtpServer::header(const QByteArray& message, const QByteArray& name)
{
    QByteArray headers, body;
    splitHeaders(message, &headers, &body);
    return decodeWords(rawHeader(headers, name));
}

QList<MimePart> FakeSmtpServer::parts(const QByteArray& message)
{
    QByteArray headers, body;
    splitHeaders(message, &headers, &body);
    const QByteArray type = rawHeader(headers, "Content-Type");
    static const QRegularExpression boundaryRe(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const auto m = boundaryRe.match(QString::fromLatin1(type));
    QList<MimePart> out;
    // A message that is not multipart gives an empty list.
    if (!m.hasMatch()) return out;
    const QByteArray boundary = "--" + m.captured(1).toLatin1();
    const QList<QByteArray> chunks = [&] {
        QList<QByteArray> c;
        int from = int(body.indexOf(boundary));
        // from stands on a delimiter, and a part runs from its end to the next one. With delimiter
        // "--b", the body "--b\r\nA\r\n--b--" has start 3 and next 8, giving "\r\nA\r\n"; at 8 the
        // "--" that follows ends the loop.
        while (from >= 0) {
            const int start = from + int(boundary.size());
            if (body.mid(start, 2) == "--") break;
            const int next = int(body.indexOf(boundary, start));
            if (next < 0) break;
            c << body.mid(start, next - start);
            from = next;
        }
        return c;
    }();
    for (QByteArray chunk : chunks) {
        // These line breaks belong to the delimiters. One is taken at each end, so a part that
        // itself ends in a line break keeps it.
        if (chunk.startsWith("\r\n")) chunk.remove(0, 2);
        if (chunk.endsWith("\r\n")) chunk.chop(2);
        MimePart p;
        QByteArray b;
        splitHeaders(chunk, &p.headers, &b);
        const QByteArray enc = rawHeader(p.headers, "Content-Transfer-Encoding").toLower();
        p.body = enc == "base64" ? QByteArray::fromBase64(QByteArray(b).replace("\r\n", "").replace("\n", "")) : b;
        static const QRegularExpression fileRe(QStringLiteral("filename=\"?([^\";]+)\"?"));
        const auto fm = fileRe.match(QString::fromUtf8(rawHeader(p.headers, "Content-Disposition")));
        if (fm.hasMatch()) p.fileName = fm.captured(1);
        out << p;
    }
    return out;
}

} // namespace yytest
