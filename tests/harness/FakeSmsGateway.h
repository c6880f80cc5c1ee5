#pragma once
// A small SMS gateway on loopback for tests, speaking the HTTP protocol of
// HttpSmsGateway. It runs on a thread of its own, so the program's blocking
// calls can reach it from the main thread.

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

namespace yytest {

struct SentSms {
    int kind;
    QString mobiles;
    QString content;
};

class FakeSmsGateway {
public:
    FakeSmsGateway();
    ~FakeSmsGateway();

    // "127.0.0.1:<port>" for the server list.
    QString serverList() const;

    // Account data.
    void setAccount(const QString& account, const QString& password, int balance);
    // Forces the code of the next answers to a call ("init", "balance", "check", "send",
    // "password"); -999 clears it.
    void forceCode(const QString& call, int code, const QString& message = {}, const QString& refused = {});

    QList<SentSms> sent() const;
    int requestCount() const;

private:
    class Server;
    QThread m_thread;
    Server* m_server = nullptr;
    int m_port = 0;
};

} // namespace yytest
