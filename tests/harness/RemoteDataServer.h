#pragma once
// A data server on loopback for tests and benchmarks, speaking the remote data protocol over an
// SQLite database file. It listens on a thread of its own and serves each connection on another,
// so the program's blocking client can reach it from any thread. Stop() drops every connection
// at once, as a server that is killed would.

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>

namespace yytest {

class RemoteDataServer {
public:
    explicit RemoteDataServer(const QString& sqliteFile);
    ~RemoteDataServer();
    RemoteDataServer(const RemoteDataServer&) = delete;
    RemoteDataServer& operator=(const RemoteDataServer&) = delete;

    // Listens on 127.0.0.1 (port 0: any free port). False when the port cannot be had.
    bool Start(quint16 port = 0);
    // Closes the listener and every connection.
    void Stop();
    quint16 port() const { return m_port; }

    // Credentials the server asks for; without a user every hello is enough.
    void SetUser(const QString& user, const QString& password);
    // The hello of every client is refused.
    void SetRefuseHello(bool refuse);
    // Serves over TLS with this certificate and key (PEM files).
    void SetTls(const QString& certificateFile, const QString& keyFile);
    // Keeps the packed reply of each select (with its parameters) and answers the same select again
    // from it, without reading or packing: a benchmark then times the client's side of an open.
    void SetKeepReplies(bool keep);

    // Every byte that clients sent, in order.
    QByteArray Received() const;
    // Every statement that arrived (execute and open).
    QStringList Statements() const;
    QString ExtraText() const;
    int Connections() const;

    struct Shared;

private:
    class Listener;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<Listener> m_listener;
    quint16 m_port = 0;
};

} // namespace yytest
