#pragma once
// A small SMTP server on loopback for tests of the mailed backups. It runs on a thread of its own
// (so the program may block on it), speaks EHLO, STARTTLS (when given a certificate), AUTH LOGIN,
// MAIL, RCPT, DATA and QUIT, and records what each session did. Replies can be made to fail.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>
#include <atomic>

namespace yytest {

struct SmtpSession {
    bool tls = false; // STARTTLS done
    bool startTlsAsked = false;
    bool authBeforeTls = false; // AUTH came in the clear although TLS was possible
    QString authMechanism;
    QString user, password; // as the client logged in
    bool authenticated = false;
    QString mailFrom;
    QStringList rcptTo;
    QByteArray data;       // the message as received (dot-stuffing undone)
    bool accepted = false; // DATA answered with 250
};

// One MIME part of a received message.
struct MimePart {
    QByteArray headers; // raw header block
    QByteArray body;    // decoded body
    QString fileName;   // from Content-Disposition, when there is one
};

class FakeSmtpServer {
public:
    FakeSmtpServer();
    ~FakeSmtpServer();

    int port() const { return m_port; }

    void setLogin(const QString& user, const QString& password);
    // PEM certificate and key: STARTTLS is offered and done. Offered without a key: refused
    // with 454.
    void setTls(const QByteArray& certPem, const QByteArray& keyPem);
    void offerStartTlsWithoutKey();
    // Failing replies for a command ("RCPT", "DATA"); empty reply removes it.
    void failCommand(const QString& command, const QString& reply);

    // The finished sessions; waits for one still under way (a client may be done before the
    // server has noticed).
    QList<SmtpSession> sessions() const;

    // Message parsing helpers for the checks.
    static QString header(const QByteArray& message, const QByteArray& name); // decoded (RFC 2047)
    static QList<MimePart> parts(const QByteArray& message);

private:
    class Worker;
    friend class Worker;
    Worker* m_worker = nullptr;
    int m_port = 0;
    mutable QMutex m_mutex;
    mutable QWaitCondition m_idle;
    int m_active = 0;
    QString m_user, m_password;
    QByteArray m_cert, m_key;
    bool m_offerTls = false;
    QHash<QString, QString> m_fail;
    QList<SmtpSession> m_sessions;
};

} // namespace yytest
