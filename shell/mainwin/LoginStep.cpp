#include "shell/mainwin/LoginStep.h"

#include "appkit/ShellHooks.h"
#include "core/dm/Globals.h"
#include "shell/acctsets/AccountSetSwitch.h"
#include "shell/login/LoginSession.h"
#include "shell/login/SmsLoginWorker.h"
#include "shell/login/TF_Login.h"
#include "shell/mainwin/MainWindowHooks.h"
#include "shell/mainwin/TForm1.h"

#include <QLabel>
#include <QPointer>

namespace {

std::function<void(const QString&)> smsStatus(TForm1* form)
{
    return [form = QPointer<TForm1>(form)](const QString& text) {
        if (form && !text.isEmpty()) form->SetSmsStatus(text);
    };
}

LoginHost hostOf(TForm1* form)
{
    LoginHost host;
    host.goodsTree = form->RzTreeView1;
    host.customerTree = form->RzTreeView2;
    host.owner = form;
    host.showSmsStatus = smsStatus(form);
    return host;
}

} // namespace

bool RunLogin(TForm1* form)
{
    return TF_Login::Run(hostOf(form), 0, form);
}

void InstallSessionHooks(TForm1* form)
{
    MainWindowHooks::SwitchAccountSet = [](TForm1* f) { RunAccountSetSwitch(f); };
    // The shift handover's login and the operator it shows.
    ShellHooks::ShiftLogin = [form = QPointer<TForm1>(form)](QWidget* from) {
        if (!form) return TF_Login::Run(LoginHost{}, 1, from);
        return TF_Login::Run(hostOf(form), 1, form);
    };
    ShellHooks::ShowOperator = [form = QPointer<TForm1>(form)] {
        if (form) form->RzStatusPane1->setText(QStringLiteral("当前操作员：") + CurrentUserName);
    };
    AccountSetHooks::StartSmsLogin = [form = QPointer<TForm1>(form)](const SmsLoginInput& input) {
        if (!form) return;
        SmsLoginWorker* worker = SmsLoginWorker::Start(input, form);
        QObject::connect(worker, &SmsLoginWorker::finished, form,
                         [show = smsStatus(form)](const SmsLoginResult& r) { show(r.text); });
    };
}
