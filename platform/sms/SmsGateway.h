#pragma once
// The SMS gateway client. The calls and result codes are those of the gateway
// service: SkInit logs in, SkQueryAccu reads the balance, SkCheckContent checks a
// text, SkMultiSend sends one text to many numbers, SkModifyPwd changes the
// password. The program talks to the gateway over HTTP (HttpSmsGateway); tests
// install a gateway of their own on loopback.

#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>

namespace sms {

// Result codes of the gateway.
enum Result : int {
    Ok = 0,
    AccountNotFound = 7010,
    WrongPassword = 7011,
    DataCheckError = 7001,
    NoBalance = 7020,
    ContentInvalid = 7035,
    NumbersRefused = 7061,
    NotLoggedIn = 10054,
    SendNotLoggedIn = -10054,
    BadFormat = -3,
    EmptyNumberOrText = -2,
    NetworkError = -1,
};

// The kind of message of an ordinary send.
constexpr int kMessageKind = 101;

} // namespace sms

class SmsGateway {
public:
    virtual ~SmsGateway() = default;
    virtual int SkInit(const QString& serverList, const QString& account, const QString& password) = 0;
    virtual int SkQueryAccu(int* balance) = 0;
    virtual int SkCheckContent(const QString& text, QString* explanation) = 0;
    // numbers: one text, numbers separated by line breaks (or ';' / ','). refused gets the numbers
    // the gateway refused.
    virtual int SkMultiSend(int kind, const QString& numbers, const QString& text, QString* refused) = 0;
    virtual int SkModifyPwd(const QString& newPassword) = 0;
};

// Talks to the gateway over HTTP. The server list is "host:port;host:port" (an entry
// may also be a full http:// or https:// address); the servers are tried in order.
// Each call is a POST of form fields to <server>/sms/<call>; the answer is a JSON object
// with "code" and, per call, "token", "balance", "message" or "refused".
class HttpSmsGateway : public SmsGateway {
public:
    int SkInit(const QString& serverList, const QString& account, const QString& password) override;
    int SkQueryAccu(int* balance) override;
    int SkCheckContent(const QString& text, QString* explanation) override;
    int SkMultiSend(int kind, const QString& numbers, const QString& text, QString* refused) override;
    int SkModifyPwd(const QString& newPassword) override;

    // Seconds a request may take.
    void SetTimeout(int seconds) { m_timeout = seconds; }

private:
    struct Answer;
    Answer Post(const QString& call, const QList<QPair<QString, QString>>& fields);

    QMutex m_mutex;
    QStringList m_servers;
    QString m_token;
    int m_timeout = 15;
};

// The gateway the program uses (an HttpSmsGateway unless replaced). Thread-safe to call.
SmsGateway& TheSmsGateway();
void SetSmsGateway(std::unique_ptr<SmsGateway> gateway);
