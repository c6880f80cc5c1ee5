#include "shell/mainwin/LoginStep.h"

#include "shell/acctsets/AccountSetSwitch.h"
#include "shell/login/LoginSession.h"
#include "shell/login/SmsLoginWorker.h"
#include "shell/login/TF_Login.h"
#include "shell/mainwin/MainWindowHooks.h"
#include "shell/mainwin/TForm1.h"

#include <QPointer>

namespace {

std::function<void(const QString&)> smsStatus(TForm1* form)
{
    return [form = QPointer<TForm1>(form)](const QString& text) {
        if (form && !text.isEmpty()) form->SetSmsStatus(text);
    };
}

} // namespace

bool RunLogin(TForm1* form)
{
    LoginHost host;
    host.goodsTree = form->RzTreeView1;
    host.customerTree = form->RzTreeView2;
    host.owner = form;
    host.showSmsStatus = smsStatus(form);
    return TF_Login::Run(host, 0, form);
}

void InstallSessionHooks(TForm1* form)
{
    MainWindowHooks::SwitchAccountSet = [](TForm1* f) { RunAccountSetSwitch(f); };
    AccountSetHooks::StartSmsLogin = [form = QPointer<TForm1>(form)](const SmsLoginInput& input) {
        if (!form) return;
        SmsLoginWorker* worker = SmsLoginWorker::Start(input, form);
        QObject::connect(worker, &SmsLoginWorker::finished, form,
                         [show = smsStatus(form)](const SmsLoginResult& r) { show(r.text); });
    };
}
