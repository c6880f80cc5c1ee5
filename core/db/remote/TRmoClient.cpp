/*
 * Carries out database requests on one dedicated thread that owns the socket. Each public request
 * goes through Call, which queues a job for RmoWorker, waits for it up to the request timeout and
 * rethrows its error in the caller's thread. The worker opens and authenticates the connection,
 * exchanges one request and reply at a time, and uses a timer to ping the server and reconnect.
 * Host, port, settings, server kind and last error are shared between the threads under m_mutex. A
 * connection lost inside a transaction blocks further statements until the caller rolls back.
 */
#include "core/db/remote/TRmoClient.h"

#include "core/db/TMyADOQuery.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <QWaitCondition>
#include <optional>

using namespace RemoteProtocol;

namespace {

// Framing on the client's socket; every call checks that it runs on the socket's thread.
class OwnedSocket : public TSocketClient {
public:
    // The counters belong to the client and must outlive this object.
    OwnedSocket(std::atomic<int>* calls, std::atomic<int>* offThread) : m_calls(calls), m_off(offThread) {}
    // Set by RmoWorker::Init; until then any use counts as being on the wrong thread.
    QThread* owner = nullptr;

protected:
    void Touch() override
    {
        // A call from another thread is counted and logged but still goes ahead.
        m_calls->fetch_add(1);
        if (QThread::currentThread() != owner) {
            m_off->fetch_add(1);
            qCritical("remote data client: socket used outside its thread");
        }
    }

private:
    std::atomic<int>* m_calls;
    std::atomic<int>* m_off;
};

} // namespace

// Lives in the client's thread and does all the work with the socket.
class RmoWorker : public QObject {
public:
    // Runs in the thread that constructs the client, so it just copies values; timer and socket
    // are made later in the worker's thread.
    explicit RmoWorker(TRmoClient* client)
        : m_client(client), m_io(&client->m_socketCalls, &client->m_offThreadCalls)
    {
        m_host = client->Host();
        m_port = client->Port();
    }

    // Made in the thread on the first request.
    void Init()
    {
        // Handshake calls this each time, and the existing timer makes the repeats do nothing.
        if (m_timer) return;
        m_io.owner = QThread::currentThread();
        // A QTimer has to be started and stopped in the thread it lives in, so it cannot be made
        // in the constructor.
        m_timer = new QTimer(this);
        m_timer->setInterval(settings().KeepAliveMs);
        QObject::connect(m_timer, &QTimer::timeout, this, [this] { KeepAliveTick(); });
    }

    void Shutdown()
    {
        // Timer and socket are deleted here, in their own thread, while its event loop still runs.
        delete m_timer;
        m_timer = nullptr;
        DropSocket();
    }

    bool Handshake(const QString& host, int port)
    {
        Init();
        m_host = host;
        m_port = port;
        {
            // Held just for the copy; keeping it during the network steps would block callers that
            // ask for Host or Settings.
            QMutexLocker lock(&m_client->m_mutex);
            m_client->m_host = host;
            m_client->m_port = port;
        }
        // A live connection is kept as it is. The host and port stored above are then used the
        // next time a socket is opened.
        if (m_client->m_connected.load() && m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
            return true;
        m_reconnecting = false;
        // One snapshot for the whole handshake, so a SetSettings call meanwhile cannot mix old and
        // new values.
        const RmoSettings s = settings();
        m_io.SetTimeout(s.SocketTimeoutMs);
        m_timer->setInterval(s.KeepAliveMs);
        DropSocket();
        if (!OpenSocket(s)) {
            DropSocket();
            return false;
        }
        qint32 answer = -1;
        QByteArray nonce;
        if (!m_io.WriteInt(kHello) || !m_io.WriteInt(kHelloMagic) || !m_io.Flush() || !m_io.ReadInt(&answer)) {
            return Refused(QStringLiteral("无法连接数据服务器"));
        }
        if (answer != kAccepted) return Refused(QStringLiteral("数据服务器拒绝了连接"));
        // The nonce is bounded far below the usual limit because the server has not accepted any
        // credentials yet.
        if (!m_io.ReadBytes(&nonce, 1024)) return Refused(QStringLiteral("无法连接数据服务器"));
        // Without a user name the credentials step is skipped, and the server's first acceptance
        // is enough.
        if (!s.UserName.isEmpty()) {
            QByteArray user;
            if (!ToGbk(s.UserName, &user)) return Refused(QStringLiteral("用户名含有无法发送的字符"));
            // The password serves as the HMAC key and is not sent itself.
            const QByteArray mac = HandshakeMac(s.Password.toUtf8(), nonce, user);
            qint32 reply = -1;
            if (!m_io.WriteInt(kCredentials) || !m_io.WriteBytes(user) || !m_io.WriteBytes(mac) || !m_io.Flush()
                || !m_io.ReadInt(&reply))
                return Refused(QStringLiteral("无法连接数据服务器"));
            if (reply != kAccepted) {
                QString message;
                // The result is not checked: if no text arrives, the message stays empty and the
                // general one is used.
                m_io.ReadText(&message);
                return Refused(message.isEmpty() ? QStringLiteral("用户名或密码错误") : message);
            }
        }
        if (!s.ExtraText.isEmpty()) {
            QByteArray extra;
            if (!ToGbk(s.ExtraText, &extra)) return Refused(QStringLiteral("附加信息含有无法发送的字符"));
            // No answer is read for this item, so the next integer from the server belongs to the
            // next request.
            if (!m_io.WriteInt(kExtra) || !m_io.WriteBytes(extra) || !m_io.Flush())
                return Refused(QStringLiteral("无法连接数据服务器"));
        }
        // Set after all steps have passed, since RequireConnection lets requests through on this
        // flag.
        m_client->m_connected.store(true);
        SetLastError(QString());
        // Pings and automatic reconnection begin here, so they need one successful handshake
        // first.
        m_timer->start();
        return true;
    }

    bool Connect(const QString& host, int port)
    {
        // -1 stands for the port used last.
        if (port == -1) port = m_port;
        if (!Handshake(host, port)) return false;
        QString kind;
        if (!m_io.WriteInt(kServerKind) || !m_io.Flush() || !m_io.ReadText(&kind)) {
            // The reply may be half read, so the connection is given up; the running timer will
            // make a new one.
            Lost();
            SetLastError(kNetworkProblem);
            return false;
        }
        QMutexLocker lock(&m_client->m_mutex);
        m_client->m_serverKind = kind;
        return true;
    }

    int Exec(const QString& sql, const QVector<QVariant>& params)
    {
        // Converted before sending, so a statement GBK cannot hold fails without touching the
        // connection.
        const QByteArray text = Statement(sql);
        SendRequest(kExecute, text, EncodeParams(params));
        qint32 rows = -1;
        if (!m_io.ReadInt(&rows)) Fail();
        // -1 announces an error text; any other number is returned as the row count.
        if (rows == -1) RaiseServerText();
        return rows;
    }

    Recordset Open(const QString& sql, const QVector<QVariant>& params)
    {
        const QByteArray text = Statement(sql);
        SendRequest(kOpen, text, EncodeParams(params));
        CheckReply();
        QByteArray data;
        if (!m_io.ReceiveStream(&data)) Fail();
        Recordset rs;
        // Data that does not decode is treated like a broken connection.
        if (!DecodeRecordset(data, &rs)) Fail();
        return rs;
    }

    void Transaction(qint32 code)
    {
        if (m_transLost) {
            // The server ended the transaction with the lost connection: nothing to commit.
            if (code == kRollback) {
                m_transLost = false;
                m_inTrans = false;
                return;
            }
            throw EDatabaseError(kNetworkProblem);
        }
        // Begin and commit reach this only when no lost transaction is waiting for its rollback.
        RequireConnection();
        if (!m_io.WriteInt(code) || !m_io.Flush()) Fail();
        // Cleared before the reply is read. If the connection breaks during that wait, m_transLost
        // stays false and no rollback is demanded, though the outcome of a commit is then unknown
        // to the caller.
        if (code != kBegin) m_inTrans = false;
        CheckReply();
        // Set only after the server has confirmed, so a refused begin leaves no transaction
        // behind.
        if (code == kBegin) m_inTrans = true;
    }

private:
    void SetLastError(const QString& text)
    {
        QMutexLocker lock(&m_client->m_mutex);
        m_client->m_lastError = text;
    }

    RmoSettings settings() const { return m_client->Settings(); }

    bool OpenSocket(const RmoSettings& s)
    {
        // A certificate file selects TLS; without one the connection is plain TCP.
        if (!s.ServerCertificateFile.isEmpty()) {
            const QList<QSslCertificate> certs = QSslCertificate::fromPath(s.ServerCertificateFile);
            if (certs.isEmpty()) {
                SetLastError(QStringLiteral("无法读取服务器证书"));
                return false;
            }
            auto* ssl = new QSslSocket(this);
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            // Replaces the default authorities, so the server's certificate must be vouched for by
            // this file and not by the system's list.
            conf.setCaCertificates(certs);
            conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
            ssl->setSslConfiguration(conf);
            m_socket = ssl;
            m_io.SetDevice(ssl);
            ssl->connectToHostEncrypted(m_host, quint16(m_port));
            // On failure here or below the socket stays in m_socket, and Handshake drops it.
            if (!ssl->waitForEncrypted(s.SocketTimeoutMs)) {
                SetLastError(QStringLiteral("无法与数据服务器建立加密连接"));
                return false;
            }
        } else {
            m_socket = new QTcpSocket(this);
            m_io.SetDevice(m_socket);
            m_socket->connectToHost(m_host, quint16(m_port));
            if (!m_socket->waitForConnected(s.SocketTimeoutMs)) {
                SetLastError(QStringLiteral("无法连接数据服务器"));
                return false;
            }
        }
        // Small requests go out at once instead of waiting to be merged with later data.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Connected after the socket is up, so a failed attempt does not pass through Lost.
        QObject::connect(m_socket, &QAbstractSocket::disconnected, this, [this] { Lost(); });
        return true;
    }

    void DropSocket()
    {
        if (!m_socket) return;
        QTcpSocket* s = m_socket;
        m_socket = nullptr;
        m_io.SetDevice(nullptr);
        // Done before abort, which would otherwise emit disconnected and run Lost for a deliberate
        // close.
        QObject::disconnect(s, nullptr, this, nullptr);
        s->abort();
        delete s;
    }

    bool Refused(const QString& why)
    {
        SetLastError(why);
        DropSocket();
        m_client->m_connected.store(false);
        return false;
    }

    // The connection is gone (or out of step): the keep-alive will make a new one.
    void Lost()
    {
        // Remembered across reconnection, because the new connection knows nothing of the old
        // transaction.
        if (m_inTrans) m_transLost = true;
        m_client->m_connected.store(false);
        // Aborted but not deleted, since this can run from the socket's own signal. DropSocket
        // deletes it later.
        if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState) m_socket->abort();
    }

    // For exchanges that broke off midway: the position in the stream is unknown, so the
    // connection cannot be used again.
    [[noreturn]] void Fail()
    {
        Lost();
        throw EDatabaseError(kNetworkProblem);
    }

    void RequireConnection()
    {
        // Holds even after a reconnect; otherwise the rest of a lost transaction would run on its
        // own outside any transaction.
        if (m_transLost) throw EDatabaseError(kNetworkProblem);
        if (!m_client->m_connected.load() || !m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
            throw EDatabaseError(kNetworkProblem);
    }

    QByteArray Statement(const QString& sql)
    {
        QByteArray text;
        if (!ToGbk(sql, &text)) throw EDatabaseError(QStringLiteral("语句含有GBK无法表示的字符"));
        return text;
    }

    void SendRequest(qint32 code, const QByteArray& text, const QByteArray& params)
    {
        RequireConnection();
        if (!m_io.WriteInt(code) || !m_io.WriteBytes(text) || !m_io.WriteBytes(params) || !m_io.Flush()) Fail();
    }

    [[noreturn]] void RaiseServerText()
    {
        QString message;
        // Once the text is read the exchange is complete, so an error reported by the server
        // leaves the connection usable.
        if (!m_io.ReadText(&message)) Fail();
        throw EDatabaseError(message.isEmpty() ? kNetworkProblem : message);
    }

    // 9999 is success; anything else is followed by the server's message.
    void CheckReply()
    {
        qint32 code = -1;
        if (!m_io.ReadInt(&code)) Fail();
        if (code != kSuccess) RaiseServerText();
    }

    // Runs from the thread's event loop, between jobs, so a ping does not land in the middle of a
    // request.
    void KeepAliveTick()
    {
        if (m_client->m_connected.load() && m_socket && m_socket->state() == QAbstractSocket::ConnectedState
            && m_io.KeepAlive())
            return;
        m_timer->stop();
        // Also clears m_connected, without which Handshake could return early and keep the old
        // socket.
        Lost();
        m_reconnecting = true;
        if (Handshake(m_host, m_port)) m_client->m_reconnections.fetch_add(1);
        m_reconnecting = false;
        // Started after a failure as well, so another attempt follows at the next interval.
        m_timer->start();
    }

    TRmoClient* m_client;
    QString m_host;
    int m_port;
    OwnedSocket m_io;
    QTcpSocket* m_socket = nullptr;
    QTimer* m_timer = nullptr;
    bool m_reconnecting = false;
    // True from a confirmed begin until a commit or rollback has been sent.
    bool m_inTrans = false;
    // The connection broke while m_inTrans was set; a rollback is what clears it.
    bool m_transLost = false;
};

TRmoClient::TRmoClient(const QString& host, int port) : m_host(host), m_port(port)
{
    m_thread.setObjectName(QStringLiteral("TConnthread"));
    // The worker reads host and port from the client, which the initializer list has already set.
    // It has no parent, as moveToThread requires.
    m_worker = new RmoWorker(this);
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

TRmoClient::~TRmoClient()
{
    RmoWorker* w = m_worker;
    // Waits until the worker has finished earlier jobs and closed its socket. Destroying the
    // client from its own thread would therefore deadlock.
    QMetaObject::invokeMethod(w, [w] { w->Shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    // The thread has ended by now, so nothing else can be using the worker.
    delete m_worker;
}

void TRmoClient::SetSettings(const RmoSettings& settings)
{
    QMutexLocker lock(&m_mutex);
    // An open connection keeps its old values until the next full handshake, while the request
    // timeout is read anew by each Call.
    m_settings = settings;
}

RmoSettings TRmoClient::Settings() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings;
}

QString TRmoClient::Host() const
{
    QMutexLocker lock(&m_mutex);
    return m_host;
}

int TRmoClient::Port() const
{
    QMutexLocker lock(&m_mutex);
    return m_port;
}

QString TRmoClient::ServerKind() const
{
    QMutexLocker lock(&m_mutex);
    return m_serverKind;
}

QString TRmoClient::LastError() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastError;
}

// Must not be called on the worker's thread: the queued job could not start while this waits for
// it.
template <typename R>
R TRmoClient::Call(std::function<R(RmoWorker&)> job)
{
    // Shared by caller and job, so a job that finishes after the caller has given up still has a
    // valid place for its result.
    struct State {
        QMutex mutex;
        QWaitCondition done;
        bool finished = false;
        std::optional<R> value;
        std::optional<QString> error;
    };
    auto state = std::make_shared<State>();
    RmoWorker* w = m_worker;
    QMetaObject::invokeMethod(
        w,
        [state, w, job] {
            std::optional<R> value;
            std::optional<QString> error;
            // An exception must not escape into Qt's event loop, so it is carried over as text and
            // thrown again by the caller.
            try {
                value = job(*w);
            } catch (const EDatabaseError& e) {
                error = e.Message();
            } catch (...) {
                error = kNetworkProblem;
            }
            QMutexLocker lock(&state->mutex);
            state->value = std::move(value);
            state->error = std::move(error);
            state->finished = true;
            state->done.wakeAll();
        },
        Qt::QueuedConnection);
    QMutexLocker lock(&state->mutex);
    // One deadline for the whole wait; a spurious wakeup does not extend it.
    QDeadlineTimer deadline(Settings().RequestTimeoutMs);
    while (!state->finished)
        if (!state->done.wait(&state->mutex, deadline)) break;
    // The job is not cancelled. A statement that timed out may still run on the server, and its
    // result is discarded.
    if (!state->finished) throw EDatabaseError(kNetworkProblem);
    if (state->error) throw EDatabaseError(*state->error);
    return std::move(*state->value);
}

bool TRmoClient::RmoHandshake(const QString& host, int port)
{
    try {
        // A refusal returns false with its reason in LastError; a timeout also ends as false but
        // does not set that text.
        return Call<bool>([host, port](RmoWorker& w) { return w.Handshake(host, port); });
    } catch (const EDatabaseError&) {
        return false;
    }
}

bool TRmoClient::RmoConnect(const QString& host, int port)
{
    try {
        return Call<bool>([host, port](RmoWorker& w) { return w.Connect(host, port); });
    } catch (const EDatabaseError&) {
        return false;
    }
}

int TRmoClient::RmoExec(const QString& sql, const QVector<QVariant>& params)
{
    // The lambda holds its own copies, because the job may outlive this call after a timeout.
    return Call<int>([sql, params](RmoWorker& w) { return w.Exec(sql, params); });
}

Recordset TRmoClient::RmoOpen(const QString& sql, const QVector<QVariant>& params)
{
    // Counts attempts, including those that fail.
    ++m_openCount;
    return Call<Recordset>([sql, params](RmoWorker& w) { return w.Open(sql, params); });
}

void TRmoClient::RmoOpen(TMyADOQuery& dataset, const QString& sql, const QVector<QVariant>& params)
{
    Recordset rs = RmoOpen(sql, params);
    // Names and cells are moved, not copied; the declared column types are not passed on.
    dataset.LoadResult(std::move(rs.names), std::move(rs.cells), rs.rows);
}

void TRmoClient::RmoBeginTrans()
{
    // Call needs a value to return, so the job gives a true that nobody reads; failure arrives as
    // an exception.
    Call<bool>([](RmoWorker& w) { w.Transaction(kBegin); return true; });
}

void TRmoClient::RmoCommit()
{
    Call<bool>([](RmoWorker& w) { w.Transaction(kCommit); return true; });
}

void TRmoClient::RmoRollback()
{
    // After a lost transaction this succeeds without contacting the server and makes the client
    // usable again once it is connected.
    Call<bool>([](RmoWorker& w) { w.Transaction(kRollback); return true; });
}

