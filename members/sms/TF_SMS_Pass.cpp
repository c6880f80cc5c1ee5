/*
 * Collects the old password, the new one and its confirmation, and hands all three to
 * SmsCenter::ChangePassword. The dialog checks nothing itself: the returned result decides which
 * message is shown, which box gets the focus and whether the dialog closes. The button and Enter
 * in the last box both run ConfirmClick.
 */
#include "members/sms/TF_SMS_Pass.h"

#include "core/sms/SmsCenter.h"
#include "members/DialogParts.h"
#include "members/EnterChain.h"
#include "platform/MsgBox.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_SMS_Pass::TF_SMS_Pass(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SMS_Pass"));
    setWindowTitle(QStringLiteral("修改密码"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // Every box made here is masked and joins the form at once, so the order of the calls is the
    // order on the screen.
    auto edit = [this, form](const char* name, const QString& caption) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setEchoMode(QLineEdit::Password);
        form->addRow(caption, e);
        return e;
    };
    Edit1 = edit("Edit1", QStringLiteral("原始密码："));
    Edit2 = edit("Edit2", QStringLiteral("新密码："));
    Edit3 = edit("Edit3", QStringLiteral("确认密码："));
    top->addLayout(form);
    top->addWidget(new QLabel(QStringLiteral("修改密码之前请先确认用户状态为已登录"), this));
    Button1 = DialogButton(this, "Button1", QStringLiteral("确认修改"));
    Button2 = DialogButton(this, "Button2", QStringLiteral("退出"));
    top->addLayout(RightAlignedRow({Button1, Button2}));

    auto* chain = new EnterChain(this);
    chain->SetOrder({Edit1, Edit2, Edit3});
    chain->OnEnter(Edit3, [this] { ConfirmClick(); });
    connect(Button1, &QPushButton::clicked, this, &TF_SMS_Pass::ConfirmClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_SMS_Pass::ConfirmClick()
{
    const SmsCenter::PasswordResult r = SmsCenter::ChangePassword(Edit1->text(), Edit2->text(), Edit3->text());
    if (!r.message.isEmpty()) MsgBox::Info(r.message, QStringLiteral("系统信息"), this);
    // Set after the message, so that the cursor ends in the box to be corrected. Other focus
    // values leave it where it is.
    if (r.focus == SmsCenter::Focus::OldPassword) Edit1->setFocus();
    if (r.focus == SmsCenter::Focus::NewPassword) Edit2->setFocus();
    // Closing and success are separate answers. A result that closes without a change ends as
    // rejected, so exec() returns Accepted only for a changed password; without close the dialog
    // stays open with its texts.
    if (r.close) r.changed ? accept() : reject();
}
