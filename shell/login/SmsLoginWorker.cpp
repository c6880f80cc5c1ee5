#include "shell/login/SmsLoginWorker.h"

#include "platform/sms/SmsGateway.h"

#include <QPromise>
#include <QThreadPool>
#include <memory>

QString SmsLoginResultText(int initCode, int queryCode, int balance)
{
    switch (initCode) {
    case sms::Ok:
        // A balance that could not be read is not shown as none left.
        if (queryCode != sms::Ok) return QStringLiteral("短信用户登录成功");
        return QStringLiteral("短信用户登录成功;剩余条数:%1条").arg(balance / 10);
    case sms::AccountNotFound:
        return QStringLiteral("短信用户登录失败:用户名不存在或错误！");
    case sms::WrongPassword:
        return QStringLiteral("短信用户登录失败:密码错误！");
    default:
        return QString();
    }
}

SmsLoginResult RunSmsLogin(const SmsLoginInput& input)
{
    SmsLoginResult r;
    SmsGateway& gateway = TheSmsGateway();
    r.code = gateway.SkInit(input.serverList, input.account.trimmed(), input.password.trimmed());
    if (r.code == sms::Ok) r.queryCode = gateway.SkQueryAccu(&r.balance);
    r.text = SmsLoginResultText(r.code, r.queryCode, r.balance);
    return r;
}

SmsLoginWorker::SmsLoginWorker(QObject* owner) : QObject(owner)
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] {
        const QFuture<SmsLoginResult> f = m_watcher.future();
        if (f.resultCount() > 0) emit finished(f.result());
        deleteLater();
    });
}

SmsLoginWorker* SmsLoginWorker::Start(const SmsLoginInput& input, QObject* owner)
{
    auto* worker = new SmsLoginWorker(owner);
    auto promise = std::make_shared<QPromise<SmsLoginResult>>();
    worker->m_watcher.setFuture(promise->future());
    promise->start();
    // The pool's threads are waited for when the application ends, so the gateway client is never
    // torn down under a running login.
    QThreadPool::globalInstance()->start([promise, input] {
        promise->addResult(RunSmsLogin(input));
        promise->finish();
    });
    return worker;
}
