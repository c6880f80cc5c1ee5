/*
 * A small data server for tests that speaks the remote protocol on the local host and runs the
 * statements it gets on an SQLite file. A Listener on its own thread accepts clients and starts
 * one Connection thread for each, which opens its own database connection and answers messages in
 * a loop: hello first, then credentials if a user is set, then statements and transactions.
 * Settings, recorded bytes and counters sit in one Shared object guarded by its mutex. The setters
 * and getters work on that object, so they can be called while clients are connected.
 */
#include "tests/harness/RemoteDataServer.h"

#include "core/db/remote/RemoteProtocol.h"
#include "platform/ProtectedSecret.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QUuid>
#include <QFile>
#include <QHash>
#include <atomic>
#include <list>

using namespace RemoteProtocol;

namespace yytest {

// Used by the test's thread and the connection threads, and kept alive by shared_ptr for as long
// as one of them holds it. Fields are read and written under mutex, except file, which is set in
// the constructor before a thread exists.
struct RemoteDataServer::Shared {
    QString file;
    mutable QMutex mutex;
    QString user, password;
    bool refuseHello = false;
    QString certFile, keyFile;
    QByteArray received;
    QStringList statements;
    QString extra;
    int connections = 0;
    bool keepReplies = false;
    // Packed recordsets by statement and parameters, filled only while keepReplies is set.
    QHash<QByteArray, QByteArray> replies;
};

namespace {

// Reads and writes through the socket and keeps a copy of every byte read.
class RecordingDevice : public QIODevice {
public:
    RecordingDevice(QTcpSocket* socket, RemoteDataServer* owner, std::function<void(const QByteArray&)> record)
        : m_socket(socket), m_record(std::move(record))
    {
        Q_UNUSED(owner);
        // Unbuffered, so that QIODevice does not read ahead: bytes not yet asked for stay in the
        // socket, where bytesAvailable and the serving loop look for them.
        open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    }
    qint64 bytesAvailable() const override { return m_socket->bytesAvailable(); }
    bool waitForReadyRead(int msecs) override { return m_socket->waitForReadyRead(msecs); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = m_socket->read(data, max);
        // Records just the n bytes delivered, not the max asked for. On a TLS connection these are
        // the decrypted bytes.
        if (n > 0) m_record(QByteArray(data, n));
        return n;
    }
    qint64 writeData(const char* data, qint64 size) override { return m_socket->write(data, size); }

private:
    QTcpSocket* m_socket;
    std::function<void(const QByteArray&)> m_record;
};

bool flush(QTcpSocket& socket)
{
    // Connection threads run no event loop, so written data leaves only when it is waited for.
    // Each wait may take up to 5 seconds; a failed one makes the serving loop drop the client.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(5000)) return false;
    return true;
}

// Serves one client from accept to close. Socket and database connection are created inside run,
// because Qt ties both to the thread that uses them.
class Connection : public QThread {
public:
    Connection(qintptr descriptor, std::shared_ptr<RemoteDataServer::Shared> shared)
        : m_fd(descriptor), m_shared(std::move(shared))
    {
    }
    std::atomic<bool> stop{false};

protected:
    void run() override
    {
        QString certFile, keyFile, user, password;
        bool refuse;
        {
            // Copied once under the lock, so a later SetUser, SetTls or SetRefuseHello takes
            // effect from the next connection on and leaves this one as it is.
            QMutexLocker lock(&m_shared->mutex);
            certFile = m_shared->certFile;
            keyFile = m_shared->keyFile;
            user = m_shared->user;
            password = m_shared->password;
            refuse = m_shared->refuseHello;
            // Counted before TLS and hello, so clients that fail at either are in the number as
            // well.
            ++m_shared->connections;
        }
        std::unique_ptr<QTcpSocket> socket;
        if (!certFile.isEmpty()) {
            auto* ssl = new QSslSocket;
            socket.reset(ssl);
            if (!ssl->setSocketDescriptor(m_fd)) return;
            QFile kf(keyFile);
            kf.open(QIODevice::ReadOnly);
            // Certificate and key have to be set before startServerEncryption, which needs them
            // for the handshake.
            ssl->setLocalCertificate(QSslCertificate::fromPath(certFile).value(0));
            ssl->setPrivateKey(QSslKey(kf.readAll(), QSsl::Rsa));
            ssl->startServerEncryption();
            if (!ssl->waitForEncrypted(5000)) return;
        } else {
            socket = std::make_unique<QTcpSocket>();
            if (!socket->setSocketDescriptor(m_fd)) return;
        }
        auto shared = m_shared;
        RecordingDevice dev(socket.get(), nullptr, [shared](const QByteArray& b) {
            QMutexLocker lock(&shared->mutex);
            shared->received += b;
        });
        TSocketClient io(&dev, 5000);
        // Connection names are global to the process and several clients may be served at once, so
        // each gets a unique one.
        const QString connName = QStringLiteral("remote_srv_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            // The inner block ends the life of db before removeDatabase is called, which requires
            // that no handle is left.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connName);
            db.setDatabaseName(m_shared->file);
            db.open();
            Serve(*socket, io, db, user, password, refuse);
            db.close();
        }
        QSqlDatabase::removeDatabase(connName);
        socket->abort();
    }

private:
    void Serve(QTcpSocket& socket, TSocketClient& io, QSqlDatabase& db, const QString& user,
               const QString& password, bool refuse)
    {
        // Without a user name set, statements are accepted right after the hello.
        bool authenticated = user.isEmpty();
        bool greeted = false;   // hello and execute share the code 1: the first message is the hello
        QByteArray nonce;
        while (!stop.load()) {
            // A client that sends and closes at once is still served: the loop goes on while the
            // socket has bytes to read.
            if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0) return;
            // Waits for the four bytes of the message code in slices of 50 ms, so that stop is
            // noticed soon while a client is idle.
            if (socket.bytesAvailable() < 4 && !socket.waitForReadyRead(50)) continue;
            qint32 code = -1;
            if (!io.ReadInt(&code)) return;
            if (!greeted) {
                greeted = true;
                // The magic number is read only if the code fits. A refused hello gets the same 0
                // as a wrong one, then the connection closes.
                if (code != kHello || io.ReadInt() != kHelloMagic || refuse) {
                    io.WriteInt(0);
                    flush(socket);
                    return;
                }
                nonce = ProtectedSecret::RandomBytes(32);
                io.WriteInt(kAccepted);
                io.WriteBytes(nonce);
                flush(socket);
                continue;
            }
            if (code == kCredentials) {
                QByteArray name, mac;
                if (!io.ReadBytes(&name) || !io.ReadBytes(&mac)) return;
                QByteArray expectedName;
                // The name is compared as GBK bytes, the form it arrives in, whereas the password
                // goes into the MAC as UTF-8.
                ToGbk(user, &expectedName);
                // The nonce is empty after the first attempt, so a second credentials message on
                // the same connection fails even with the right password.
                const bool ok = !nonce.isEmpty() && name == expectedName
                                && mac == HandshakeMac(password.toUtf8(), nonce, name);
                nonce.clear(); // one answer per nonce
                if (!ok) {
                    io.WriteInt(0);
                    io.WriteText(QStringLiteral("用户名或密码错误"));
                    flush(socket);
                    return;
                }
                authenticated = true;
                io.WriteInt(kAccepted);
                flush(socket);
                continue;
            }
            // Other messages before the login end the connection without a reply.
            if (!authenticated) return;
            switch (code) {
            case kExtra: {
                QString extra;
                if (!io.ReadText(&extra)) return;
                QMutexLocker lock(&m_shared->mutex);
                m_shared->extra = extra;
                break;
            }
            case kServerKind:
                io.WriteText(QStringLiteral("SQLITE"));
                break;
            // Has no reply; reading the code was all there is to do.
            case kKeepAlive:
                break;
            case kExecute:
            case kOpen: {
                QString sql;
                QByteArray paramBytes;
                QVector<QVariant> params;
                if (!io.ReadText(&sql) || !io.ReadBytes(&paramBytes) || !DecodeParams(paramBytes, &params)) return;
                // The zero byte marks where the statement ends: "ab" with "c" and "a" with "bc"
                // give different keys.
                const QByteArray replyKey = sql.toUtf8() + '\0' + paramBytes;
                QByteArray kept;
                {
                    QMutexLocker lock(&m_shared->mutex);
                    // Noted before it runs, so statements that fail and those answered from a kept
                    // reply are listed too. The lock is released before the query, so a slow one
                    // does not hold up others.
                    m_shared->statements.append(sql);
                    if (code == kOpen && m_shared->keepReplies) kept = m_shared->replies.value(replyKey);
                }
                // A kept reply is sent without touching the database and does not reflect writes
                // made since; it lasts until SetKeepReplies(false).
                if (!kept.isEmpty()) {
                    io.WriteInt(kSuccess);
                    io.WriteBytes(kept);
                    break;
                }
                QSqlQuery q(db);
                q.setForwardOnly(true);
                q.setNumericalPrecisionPolicy(QSql::HighPrecision);
                bool ok = q.prepare(sql);
                for (const QVariant& v : params) q.addBindValue(v);
                ok = ok && q.exec();
                if (!ok) {
                    // For kExecute 0 is a valid row count, so failure is -1; for kOpen it is 0.
                    // The error text follows in both cases.
                    io.WriteInt(code == kExecute ? -1 : 0);
                    io.WriteText(q.lastError().databaseText().isEmpty() ? q.lastError().text()
                                                                        : q.lastError().databaseText());
                } else if (code == kExecute) {
                    // Qt reports -1 when the number of rows is not known; raising it to 0 keeps it
                    // from reading as a failure.
                    io.WriteInt(qint32(qMax(0, q.numRowsAffected())));
                } else {
                    const QByteArray reply = Pack(Result(q));
                    io.WriteInt(kSuccess);
                    io.WriteBytes(reply);
                    QMutexLocker lock(&m_shared->mutex);
                    if (m_shared->keepReplies) m_shared->replies.insert(replyKey, reply);
                }
                break;
            }
            case kBegin:
            case kCommit:
            case kRollback: {
                // Runs on this client's own database connection, so a transaction covers just the
                // statements of the same client.
                const bool ok = code == kBegin ? db.transaction() : code == kCommit ? db.commit() : db.rollback();
                if (ok) {
                    io.WriteInt(kSuccess);
                } else {
                    io.WriteInt(0);
                    io.WriteText(db.lastError().text());
                }
                break;
            }
            default:
                // The length of an unknown message cannot be told, so the next code could not be
                // found in the stream.
                return;
            }
            if (!flush(socket)) return;
        }
    }

    static QByteArray Result(QSqlQuery& q)
    {
        const QSqlRecord rec = q.record();
        const int cols = rec.count();
        QByteArray body;
        // The SQLite driver does not tell the number of rows in advance, so they are counted while
        // being encoded: 3 rows of 2 columns append 6 values and give a count of 3.
        int rows = 0;
        while (q.next()) {
            for (int c = 0; c < cols; ++c) AppendValue(body, q.value(c));
            ++rows;
        }
        // The header (names and types) and the row count go before the rows.
        Recordset head;
        for (int c = 0; c < cols; ++c) {
            head.names.append(rec.fieldName(c));
            // Types come from the record, not from the values, so a result without rows still
            // describes its columns.
            head.types.append(quint8(TagOfType(rec.field(c).metaType().id())));
        }
        head.rows = rows;
        QByteArray out = EncodeRecordset(head);
        out += body;
        return out;
    }

    qintptr m_fd;
    std::shared_ptr<RemoteDataServer::Shared> m_shared;
};

} // namespace

// Lives on its own thread, so clients are accepted even while the test's thread is blocked in a
// call to this very server.
class RemoteDataServer::Listener : public QTcpServer {
public:
    explicit Listener(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    ~Listener() override { DropAll(); }
    void DropAll()
    {
        // All are told to stop before the first is waited for, so they wind down side by side.
        // Destroying a QThread that still runs aborts the program, hence the wait before clear.
        for (auto& c : m_connections) c->stop.store(true);
        for (auto& c : m_connections) c->wait();
        m_connections.clear();
    }
    QThread thread;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // Clears out threads that have ended, so the list does not grow with each client of a long
        // test.
        m_connections.remove_if([](const std::unique_ptr<Connection>& c) { return c->isFinished(); });
        m_connections.push_back(std::make_unique<Connection>(descriptor, m_shared));
        m_connections.back()->start();
    }

private:
    std::shared_ptr<Shared> m_shared;
    std::list<std::unique_ptr<Connection>> m_connections;
};

RemoteDataServer::RemoteDataServer(const QString& sqliteFile) : m_shared(std::make_shared<Shared>())
{
    m_shared->file = sqliteFile;
}

RemoteDataServer::~RemoteDataServer() { Stop(); }

bool RemoteDataServer::Start(quint16 port)
{
    // A second Start replaces the running listener; Shared stays, so settings and records carry
    // over.
    Stop();
    m_listener = std::make_unique<Listener>(m_shared);
    m_listener->thread.start();
    // From here on, events and queued calls for the listener are handled on its thread, so it must
    // be spoken to through invokeMethod.
    m_listener->moveToThread(&m_listener->thread);
    Listener* l = m_listener.get();
    bool ok = false;
    // The listening socket must be set up on the thread that will serve its events. The call
    // blocks until done, which makes the reference to the local ok valid.
    QMetaObject::invokeMethod(
        l, [l, port, &ok] { ok = l->listen(QHostAddress::LocalHost, port); }, Qt::BlockingQueuedConnection);
    if (!ok) {
        Stop();
        return false;
    }
    // Asks for the real port, since listening on port 0 lets the system choose a free one.
    m_port = l->serverPort();
    return true;
}

void RemoteDataServer::Stop()
{
    if (!m_listener) return;
    Listener* l = m_listener.get();
    QMetaObject::invokeMethod(
        l, [l] {
            // Closed first, so that no new client is added while the existing ones are dropped.
            l->close();
            l->DropAll();
            // An object can be moved only from the thread it lives on, so this happens before that
            // thread ends. It needs a QCoreApplication to exist.
            l->moveToThread(QCoreApplication::instance()->thread());
        },
        Qt::BlockingQueuedConnection);
    l->thread.quit();
    // The thread is a member of the listener and must have finished before reset destroys both.
    l->thread.wait();
    m_listener.reset();
}

void RemoteDataServer::SetUser(const QString& user, const QString& password)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->user = user;
    m_shared->password = password;
}

void RemoteDataServer::SetRefuseHello(bool refuse)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->refuseHello = refuse;
}

void RemoteDataServer::SetKeepReplies(bool keep)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->keepReplies = keep;
    if (!keep) m_shared->replies.clear();
}

void RemoteDataServer::SetTls(const QString& certificateFile, const QString& keyFile)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->certFile = certificateFile;
    m_shared->keyFile = keyFile;
}

QByteArray RemoteDataServer::Received() const
{
    QMutexLocker lock(&m_shared->mutex);
    // Returns a copy taken under the lock. It holds the bytes of all connections in the order they
    // were read, so those of clients active at once may be mixed.
    return m_shared->received;
}

QStringList RemoteDataServer::Statements() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->statements;
}

QString RemoteDataServer::ExtraText() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->extra;
}

int RemoteDataServer::Connections() const
{
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->connections;
}

} // namespace yytest
