/*
 * Shows a modal form in which the logged-in operator replaces their own password. Run presets the
 * name and blocks until the form closes. Button1Click hands the four texts to
 * PasswordChange::Change, which does the checking and storing, and turns the returned status into
 * a message and a focus move. The form validates nothing itself and clears no field after a
 * refusal, so the operator corrects just the entry that was wrong.
 */
#include "shell/login/TF_ChangePassword.h"

#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "platform/MsgBox.h"
#include "platform/widgets/StarPassword.h"
#include "shell/login/LoginSession.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_ChangePassword::TF_ChangePassword(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ChangePassword"));
    setWindowTitle(QStringLiteral("修改当前操作员密码"));
    setModal(true);

    // Each field gets the event filter here, because eventFilter moves the focus on Enter by
    // comparing the watched object with these members.
    auto makeEdit = [this](const char* name, bool masked) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        if (masked) MaskWithStars(e);
        e->installEventFilter(this);
        return e;
    };
    AdvEdit1 = makeEdit("AdvEdit1", false);
    // The dialog changes the logged-in operator's own password, no one else's.
    AdvEdit1->setReadOnly(true);
    AdvEdit1->setFocusPolicy(Qt::NoFocus);
    AdvEdit2 = makeEdit("AdvEdit2", true);
    AdvEdit3 = makeEdit("AdvEdit3", true);
    AdvEdit4 = makeEdit("AdvEdit4", true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("当前操作员："), AdvEdit1);
    form->addRow(QStringLiteral("旧密码："), AdvEdit2);
    form->addRow(QStringLiteral("新密码："), AdvEdit3);
    form->addRow(QStringLiteral("确认密码："), AdvEdit4);

    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // QDialog makes its push buttons auto-default, so without this Enter could press one of them
    // instead of only moving the focus.
    for (QPushButton* b : {Button1, Button2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* col = new QVBoxLayout(this);
    col->addLayout(form);
    col->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TF_ChangePassword::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(AdvEdit2, AdvEdit3);
    setTabOrder(AdvEdit3, AdvEdit4);
    setTabOrder(AdvEdit4, Button1);
    setTabOrder(Button1, Button2);
}

void TF_ChangePassword::Run(QWidget* parent)
{
    // The dialog lives on the stack: exec() returns once it is closed, and it is destroyed when
    // Run ends.
    TF_ChangePassword dialog(parent);
    dialog.AdvEdit1->setText(CurrentUserName);
    dialog.AdvEdit2->setFocus();
    dialog.exec();
}

void TF_ChangePassword::Button1Click()
{
    PasswordChangeOutcome r;
    try {
        r = PasswordChange::Change(AdvEdit1->text(), AdvEdit2->text(), AdvEdit3->text(), AdvEdit4->text());
    } catch (const EDatabaseError& e) {
        // A database error keeps the dialog open with its entries, so the save can be repeated.
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    // The box comes before the focus change, since it takes the focus while it is open. Success is
    // reported here too, before accept() closes the dialog.
    MsgBox::Info(r.message, QStringLiteral("系统信息"), this);
    switch (r.status) {
    case PasswordChangeOutcome::Mismatch:
        AdvEdit3->setFocus();
        return;
    case PasswordChangeOutcome::WrongOldPassword:
        AdvEdit2->setFocus();
        return;
    case PasswordChangeOutcome::Ok:
        accept();
        return;
    }
}

bool TF_ChangePassword::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter walks from old password to new, to confirmation, to the save button. It does
            // not save by itself.
            if (watched == AdvEdit2)
                AdvEdit3->setFocus();
            else if (watched == AdvEdit3)
                AdvEdit4->setFocus();
            else if (watched == AdvEdit4)
                Button1->setFocus();
            else
                return QDialog::eventFilter(watched, event);
            // Returning true consumes the key, so neither the field nor the dialog handles the
            // same Enter again.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
