#include "core/server/SingleCopyGuard.h"

#include "core/debuglog/DebugLog.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/ProtectedSecret.h"

#include <QMessageAuthenticationCode>

#include <QDeadlineTimer>
#include <QMutex>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QThread>
#include <QUdpSocket>
#include <poll.h>
#include <sys/socket.h>

namespace SingleCopy {

namespace {

// Waits for a datagram on the connected socket; false on timeout, and at once when the probe was
// refused (nobody listens on the port). The socket's own wait does not end on that refusal.
bool WaitForDatagram(QUdpSocket& s, int timeoutMs)
{
    pollfd p{int(s.socketDescriptor()), POLLIN, 0};
    if (p.fd < 0 || ::poll(&p, 1, qMax(0, timeoutMs)) <= 0) return false;
    char c;
    return ::recv(p.fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) >= 0;
}

// The ports this process's responders are bound to, with the thread each answers on. A responder
// binds its port for itself alone (every address of the machine), so a probe of that port reaches
// nobody else.
struct OwnResponder {
    const void* responder;
    quint16 port;
    QThread* thread;
};
QMutex ownMutex;
QList<OwnResponder>& OwnResponders()
{
    static QList<OwnResponder> list;
    return list;
}

void ForgetOwnResponder(const void* responder)
{
    QMutexLocker lock(&ownMutex);
    OwnResponders().removeIf([responder](const OwnResponder& r) { return r.responder == responder; });
}

void RememberOwnResponder(const void* responder, quint16 port, QThread* thread)
{
    ForgetOwnResponder(responder);
    QMutexLocker lock(&ownMutex);
    OwnResponders().append({responder, port, thread});
}

// True when the port is held by a responder of this process that answers on the calling thread:
// the probe would reach that responder only, and it cannot answer while this thread waits.
bool HeldByThisThread(quint16 port)
{
    QMutexLocker lock(&ownMutex);
    for (const OwnResponder& r : OwnResponders())
        if (r.port == port && r.thread == QThread::currentThread()) return true;
    return false;
}

} // namespace

quint16 Port()
{
    const int p = IniFile(AppHome::FilePath(QLatin1String(AppHome::SysSetupIni)))
                      .ReadInteger(QStringLiteral("Server"), QStringLiteral("UdpPort"), DefaultPort);
    return (p > 0 && p < 65536) ? quint16(p) : DefaultPort;
}

QByteArray Proof(const QByteArray& challenge, const QString& keyFile)
{
    const QByteArray key = ProtectedSecret::DerivedKey(
        QByteArrayLiteral("single-copy"), keyFile.isEmpty() ? ProtectedSecret::DefaultKeyFile() : keyFile);
    if (key.isEmpty()) return {};
    return Answer + QMessageAuthenticationCode::hash(challenge, key, QCryptographicHash::Sha256);
}

bool Probe(quint16 port, int timeoutMs, const QString& keyFile)
{
    const QByteArray challenge = ProtectedSecret::RandomBytes(ChallengeBytes);
    const QByteArray expected = Proof(challenge, keyFile);
    // Without this home's key nothing can be proved: no copy of this home can be running.
    if (challenge.size() != ChallengeBytes || expected.isEmpty()) return false;
    // This copy's own responder holds the port: no other copy can listen there, and waiting for
    // an answer only waits out the whole timeout.
    if (HeldByThisThread(port)) return false;
    // A connected socket: when nobody listens on the port the system's "port unreachable" comes
    // back as an error at once, where an unconnected socket would wait out the whole timeout.
    QUdpSocket s;
    s.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    if (!s.waitForConnected(timeoutMs)) return false;
    const QByteArray probe = Answer + challenge;
    if (s.write(probe) != probe.size()) return false;
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!WaitForDatagram(s, int(deadline.remainingTime()))) return false;
        if (!s.hasPendingDatagrams()) return false; // an error (nobody listens on the port)
        const QNetworkDatagram d = s.receiveDatagram();
        if (!d.isValid()) return false;
        // Only the proof of a responder of this home on the probed port counts; anything else
        // any local user might send is ignored while the wait goes on.
        if (d.data() == expected && d.senderAddress().isLoopback() && d.senderPort() == port) return true;
    }
    return false;
}

bool IsFromThisMachine(const QHostAddress& sender)
{
    if (sender.isNull()) return false;
    if (sender.isLoopback()) return true;
    bool ok = false;
    const QHostAddress v4(sender.toIPv4Address(&ok));
    const QHostAddress address = ok ? v4 : sender;
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    for (const QHostAddress& a : own)
        if (a.isEqual(address, QHostAddress::TolerantConversion)) return true;
    return false;
}

} // namespace SingleCopy

SingleCopyResponder::SingleCopyResponder(QObject* parent, QString keyFile)
    : QObject(parent), m_socket(new QUdpSocket(this)), m_keyFile(std::move(keyFile))
{
    connect(m_socket, &QUdpSocket::readyRead, this, &SingleCopyResponder::readPending);
}

SingleCopyResponder::~SingleCopyResponder()
{
    SingleCopy::ForgetOwnResponder(this);
}

bool SingleCopyResponder::Bind(quint16 port)
{
    if (m_socket->state() == QAbstractSocket::BoundState) m_socket->close();
    SingleCopy::ForgetOwnResponder(this);
    if (m_socket->bind(QHostAddress(QHostAddress::AnyIPv4), port)) {
        SingleCopy::RememberOwnResponder(this, port, thread());
        DebugLog(QStringLiteral("单副本应答端口 UDP %1").arg(port));
        return true;
    }
    DebugLog(QStringLiteral("无法绑定单副本应答端口 UDP %1（%2），只依靠程序锁防止重复运行")
                 .arg(port)
                 .arg(m_socket->errorString()));
    return false;
}

bool SingleCopyResponder::IsBound() const
{
    return m_socket->state() == QAbstractSocket::BoundState;
}

void SingleCopyResponder::readPending()
{
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket->receiveDatagram();
        if (!d.isValid() || !SingleCopy::IsFromThisMachine(d.senderAddress())) continue;
        // A probe with a challenge gets the proof of this home; a bare probe the bare answer.
        const QByteArray data = d.data();
        QByteArray answer = SingleCopy::Answer;
        if (data.size() == SingleCopy::Answer.size() + SingleCopy::ChallengeBytes && data.startsWith(SingleCopy::Answer))
            answer = SingleCopy::Proof(data.mid(SingleCopy::Answer.size()), m_keyFile);
        else if (data != SingleCopy::Answer)
            continue;
        if (answer.isEmpty()) continue;
        m_socket->writeDatagram(answer, d.senderAddress(), quint16(d.senderPort()));
        ++m_answered;
    }
}
