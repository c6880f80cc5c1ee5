#pragma once
// The remote data client. The socket belongs to a thread of the client's own (TConnthread): every
// socket call, the keep-alive every 3,000 ms and the reconnection after a failed keep-alive run
// there. The calling thread hands a request over and waits for its answer up to a timeout; a
// request that arrives during a reconnection waits behind it and fails with
// "网络出现问题，请稍后再试！" when the connection is not back.
//
// Credentials never cross the wire in clear: the hello answer carries a random nonce and the
// client answers with HMAC-SHA-256 keyed by the password over the nonce and the user name. With
// a server certificate set, the connection runs over TLS and the server must present a
// certificate that this one vouches for.
//
// Statements travel as written, with "?" placeholders, and their values as a typed list that the
// server binds.

#include "core/db/remote/RemoteProtocol.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariant>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>

class TMyADOQuery;
class RmoWorker;

// The thread that owns the client's socket.
class TConnthread : public QThread {
    Q_OBJECT
public:
    using QThread::QThread;
};

struct RmoSettings {
    QString UserName;
    QString Password;               // kept in memory only; never written out or logged
    QString ExtraText;
    QString ServerCertificateFile;  // PEM; when set the connection runs over TLS
    int KeepAliveMs = 3000;
    int SocketTimeoutMs = 30000;    // one read or write on the socket
    int RequestTimeoutMs = 60000;   // the caller's wait for an answer
};

class TRmoClient {
public:
    TRmoClient(const QString& host, int port);
    ~TRmoClient();
    TRmoClient(const TRmoClient&) = delete;
    TRmoClient& operator=(const TRmoClient&) = delete;

    // Set before connecting; read at each handshake.
    void SetSettings(const RmoSettings& settings);
    RmoSettings Settings() const;

    // Connects and says hello (and the credentials and extra text when set); true when the
    // server accepted. True at once when already connected.
    bool RmoHandshake(const QString& host, int port);
    // port -1 is the stored port. A handshake, then the server kind is asked for and kept.
    bool RmoConnect(const QString& host, int port = -1);
    // Runs one statement; the rows affected. A server error arrives as EDatabaseError with its text.
    int RmoExec(const QString& sql, const QVector<QVariant>& params = {});
    // Opens one statement into memory.
    RemoteProtocol::Recordset RmoOpen(const QString& sql, const QVector<QVariant>& params = {});
    // Opens into the dataset (loaded from memory).
    void RmoOpen(TMyADOQuery& dataset, const QString& sql, const QVector<QVariant>& params = {});
    void RmoBeginTrans();
    void RmoCommit();
    void RmoRollback();

    QString Host() const;
    int Port() const;
    bool Connected() const { return m_connected.load(); }
    QString ServerKind() const;
    QString LastError() const;       // why the last handshake failed
    int OpenCount() const { return m_openCount; }

    // Checks for the tests: the socket's thread, how many socket calls were made and how many
    // of them came from another thread (always 0), and how many reconnections succeeded.
    QThread* OwnerThread() const { return const_cast<TConnthread*>(&m_thread); }
    int SocketCalls() const { return m_socketCalls.load(); }
    int OffThreadSocketCalls() const { return m_offThreadCalls.load(); }
    int Reconnections() const { return m_reconnections.load(); }

private:
    friend class RmoWorker;
    template <typename R>
    R Call(std::function<R(RmoWorker&)> job);

    TConnthread m_thread;
    RmoWorker* m_worker = nullptr;
    mutable QMutex m_mutex;          // guards the fields below, shared with the worker
    RmoSettings m_settings;
    QString m_host;
    int m_port = 0;
    QString m_serverKind;
    QString m_lastError;
    int m_openCount = 0;
    std::atomic<bool> m_connected{false};
    std::atomic<int> m_socketCalls{0};
    std::atomic<int> m_offThreadCalls{0};
    std::atomic<int> m_reconnections{0};
};
