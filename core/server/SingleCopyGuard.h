#pragma once
// The single-copy check over UDP. Every running copy owns a responder bound to the probe port
// that answers each datagram from this machine with "text" on the main thread (datagrams from
// other machines get no answer). A starting copy sends "text" to
// 127.0.0.1 at that port and waits up to a second, blocking its own main thread, so it never
// receives its own responder's answer; any answer means another copy is running.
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

// The probe port from "<home>/SysSetup.ini".
quint16 Port();

// Sends the probe and waits; true when the exact answer came from a responder on that port of
// this machine (other datagrams are ignored). Socket errors count as no answer.
bool Probe(quint16 port, int timeoutMs = ProbeTimeoutMs);

// True for an address of this machine (loopback or one of its interfaces): the responder
// answers only such senders.
bool IsFromThisMachine(const QHostAddress& sender);
} // namespace SingleCopy

class SingleCopyResponder : public QObject {
    Q_OBJECT
public:
    explicit SingleCopyResponder(QObject* parent = nullptr);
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
    int m_answered = 0;
};
