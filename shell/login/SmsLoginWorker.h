#pragma once
// The SMS gateway login made after an operator logs in: SkInit with the account of SMS_SYS, then
// the balance. It runs on a thread of the pool with its own copies of the settings, touches no
// window, and hands its text to the main thread, where the main window shows it in its status
// pane. The program does not wait for it.

#include <QFutureWatcher>
#include <QObject>
#include <QString>

struct SmsLoginInput {
    QString serverList;
    QString account;
    QString password; // clear text; never logged or shown
};

struct SmsLoginResult {
    int code = 0;       // SkInit's result
    int queryCode = -1; // SkQueryAccu's result (after a successful SkInit)
    int balance = 0;
    QString text; // empty: nothing to show
};

// The status text for the gateway's answers: logged in (with the messages left, the balance
// divided by 10), account unknown, wrong password; any other result gives no text.
QString SmsLoginResultText(int initCode, int queryCode, int balance);

// The gateway calls, on the calling thread.
SmsLoginResult RunSmsLogin(const SmsLoginInput& input);

class SmsLoginWorker : public QObject {
    Q_OBJECT
public:
    // Starts the login on a pool thread. The worker is a child of `owner` and deletes itself
    // after it has reported; when `owner` goes first, the result is dropped.
    static SmsLoginWorker* Start(const SmsLoginInput& input, QObject* owner);

    // The running (or finished) login, for tests that wait for it.
    QFuture<SmsLoginResult> Future() const { return m_watcher.future(); }

signals:
    // On the main thread, once. `text` is empty when there is nothing to show.
    void finished(const SmsLoginResult& result);

private:
    explicit SmsLoginWorker(QObject* owner);
    QFutureWatcher<SmsLoginResult> m_watcher;
};
