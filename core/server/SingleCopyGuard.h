#pragma once
// The single-copy check over UDP. Every running copy owns a responder bound to the probe port
// that answers each datagram from this machine on the main thread (datagrams from other machines
// get no answer). A starting copy sends "text" and a random challenge to 127.0.0.1 at that port
// and waits up to a second, blocking its own main thread, so it never receives its own
// responder's answer; when its own responder already holds the port (bound on the probing
// thread), no other copy can listen there and the probe ends at once without waiting. Only an answer that proves it comes from a copy on this same home folder
// counts: "text" followed by HMAC-SHA256 of the challenge under a key derived from the home's
// installation key, which only the home's owner can read. Any other process of any user (a
// program that took the port, a copy of another user or of another home) cannot stop a start.
//
// The port is the setting [Server] UdpPort of "SysSetup.ini" (default 26).

#include <QByteArray>
#include <QObject>
#include <QString>

class QHostAddress;
class QUdpSocket;

namespace SingleCopy {
inline constexpr quint16 DefaultPort = 26;
inline constexpr int ProbeTimeoutMs = 1000;
// What the responder answers; the probe accepts nothing else.
inline const QByteArray Answer = QByteArrayLiteral("text");
inline constexpr int ChallengeBytes = 16;

// The probe port from "<home>/SysSetup.ini".
quint16 Port();

// Sends the probe and waits; true when a responder on that port of this machine proved that it
// runs on the home of `keyFile` (other datagrams are ignored). Socket errors count as no answer.
bool Probe(quint16 port, int timeoutMs = ProbeTimeoutMs, const QString& keyFile = QString());

// The answer to a challenge that proves the home of `keyFile` (empty: this home's key file);
// empty when the key cannot be read.
QByteArray Proof(const QByteArray& challenge, const QString& keyFile = QString());

// True for an address of this machine (loopback or one of its interfaces): the responder
// answers only such senders.
bool IsFromThisMachine(const QHostAddress& sender);
} // namespace SingleCopy

class SingleCopyResponder : public QObject {
    Q_OBJECT
public:
    // keyFile: the installation key of the home whose copy this is (empty: this home's).
    explicit SingleCopyResponder(QObject* parent = nullptr, QString keyFile = QString());
    ~SingleCopyResponder() override;

    // Binds to the port on all local addresses. When that fails (the port is taken, or it needs
    // privileges) the reason goes to the debug log and the copy has no responder: the instance
    // lock still keeps a second copy out on this machine.
    bool Bind(quint16 port);
    bool IsBound() const;
    int Answered() const { return m_answered; }

private:
    void readPending();
    QUdpSocket* m_socket;
    QString m_keyFile;
    int m_answered = 0;
};
