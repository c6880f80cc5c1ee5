/*
 * Answers form-encoded HTTP requests with JSON, imitating an SMS service with one account. The
 * server object lives on the worker thread, where each socket gathers a request, passes it to
 * handle and closes after one reply. Tests set the account, force result codes and read the
 * recorded messages from their own thread, so a mutex guards the state both sides share. A caller
 * must init first and send the returned token with later calls, unless a code is forced.
 */
#include "tests/harness/FakeSmsGateway.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUuid>

namespace yytest {

class FakeSmsGateway::Server : public QTcpServer {
public:
    mutable QMutex mutex;
    QString account, password, token;
    int balance = 0;
    QHash<QString, int> forced;
    QHash<QString, QString> forcedMessage, forcedRefused;
    QList<SentSms> sent;
    int requests = 0;

protected:
    void incomingConnection(qintptr fd) override
    {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(fd);
        // The lambda shares ownership of this buffer, so bytes survive between readyRead signals
        // when a request arrives in pieces.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const int headerEnd = int(buffer->indexOf("\r\n\r\n"));
            if (headerEnd < 0) return;
            const QByteArray header = buffer->left(headerEnd);
            int length = 0;
            for (const QByteArray& line : header.split('\n')) {
                // The prefix is 15 characters long; trimmed drops the carriage return left by
                // splitting on the newline.
                if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toInt();
            }
            // The 4 is the blank line ending the header. With headerEnd 100 and length 20, nothing
            // is answered until 124 bytes are in.
            if (buffer->size() < headerEnd + 4 + length) return;
            const QByteArray body = buffer->mid(headerEnd + 4, length);
            const QByteArray path = header.split(' ').value(1);
            const QByteArray reply = QJsonDocument(handle(QString::fromUtf8(path), body)).toJson(QJsonDocument::Compact);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(reply.size()) + "\r\n\r\n" + reply);
            // Qt sends the pending reply bytes before it closes the socket.
            socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    QJsonObject handle(const QString& path, const QByteArray& body)
    {
        QMutexLocker lock(&mutex);
        ++requests;
        QHash<QString, QString> f;
        for (const QByteArray& pair : body.split('&')) {
            const int eq = int(pair.indexOf('='));
            if (eq < 0) continue;
            // Splitting comes before decoding, so an encoded ampersand or equals sign inside a
            // value stays part of it.
            f.insert(QUrl::fromPercentEncoding(pair.left(eq)), QUrl::fromPercentEncoding(pair.mid(eq + 1)));
        }
        // Only the last path segment selects the call: "/a/b/send" gives "send".
        const QString call = path.section(QLatin1Char('/'), -1);
        QJsonObject out;
        // A forced code skips the login check and normal handling, and holds until cleared. A
        // forced send is still recorded, but the balance stays unchanged.
        if (forced.contains(call)) {
            out[QStringLiteral("code")] = forced.value(call);
            out[QStringLiteral("message")] = forcedMessage.value(call);
            out[QStringLiteral("refused")] = forcedRefused.value(call);
            out[QStringLiteral("balance")] = balance;
            if (call == QLatin1String("send"))
                sent.append({f.value(QStringLiteral("kind")).toInt(), f.value(QStringLiteral("mobiles")), f.value(QStringLiteral("content"))});
            return out;
        }
        // Before the first successful init the token is empty, and an empty token from the caller
        // must not count as a login.
        const bool loggedIn = !token.isEmpty() && f.value(QStringLiteral("token")) == token;
        int code = 0;
        if (call == QLatin1String("init")) {
            if (f.value(QStringLiteral("account")) != account) code = 7010;
            else if (f.value(QStringLiteral("password")) != password) code = 7011;
            else {
                // Each successful init replaces the token, so the previous one stops working.
                token = QUuid::createUuid().toString(QUuid::Id128);
                out[QStringLiteral("token")] = token;
            }
        } else if (!loggedIn) {
            // Without a login, send reports the negative form of the code that the other calls
            // get.
            code = call == QLatin1String("send") ? -10054 : 10054;
        } else if (call == QLatin1String("balance")) {
            out[QStringLiteral("balance")] = balance;
        } else if (call == QLatin1String("check")) {
            if (f.value(QStringLiteral("content")).contains(QStringLiteral("违禁"))) {
                code = 1;
                out[QStringLiteral("message")] = QStringLiteral("内容含有非法词语(违禁)");
            }
        } else if (call == QLatin1String("send")) {
            sent.append({f.value(QStringLiteral("kind")).toInt(), f.value(QStringLiteral("mobiles")), f.value(QStringLiteral("content"))});
            // The charge is 10 per request, however many mobiles it names: 100 becomes 90.
            balance -= 10;
        } else if (call == QLatin1String("password")) {
            // The current token stays valid; the next init needs the new password.
            password = f.value(QStringLiteral("password"));
        }
        out[QStringLiteral("code")] = code;
        return out;
    }
};

FakeSmsGateway::FakeSmsGateway()
{
    m_server = new Server;
    // Moved before the thread starts, so listening and socket events run on the worker's event
    // loop.
    m_server->moveToThread(&m_thread);
    m_thread.start();
    QSemaphore ready;
    QMetaObject::invokeMethod(m_server, [this, &ready] {
        // Port 0 lets the system pick a free port, which serverPort then reports.
        m_server->listen(QHostAddress::LocalHost, 0);
        m_port = m_server->serverPort();
        ready.release();
    });
    // Waits until m_port is set, so serverList is usable once the constructor returns; it also
    // keeps the captured semaphore alive long enough.
    ready.acquire();
}

FakeSmsGateway::~FakeSmsGateway()
{
    // The server must be deleted on its own thread while that event loop still runs, hence before
    // quit. The blocking call waits for it.
    QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString FakeSmsGateway::serverList() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

void FakeSmsGateway::setAccount(const QString& account, const QString& password, int balance)
{
    QMutexLocker lock(&m_server->mutex);
    m_server->account = account;
    m_server->password = password;
    m_server->balance = balance;
}

void FakeSmsGateway::forceCode(const QString& call, int code, const QString& message, const QString& refused)
{
    QMutexLocker lock(&m_server->mutex);
    // Only the code is removed; the stored message and refused text are not read without it.
    if (code == -999) {
        m_server->forced.remove(call);
        return;
    }
    m_server->forced.insert(call, code);
    m_server->forcedMessage.insert(call, message);
    m_server->forcedRefused.insert(call, refused);
}

QList<SentSms> FakeSmsGateway::sent() const
{
    QMutexLocker lock(&m_server->mutex);
    // Returns a copy made under the lock, so later sends don't alter the caller's list.
    return m_server->sent;
}

int FakeSmsGateway::requestCount() const
{
    QMutexLocker lock(&m_server->mutex);
    return m_server->requests;
}

} // namespace yytest
