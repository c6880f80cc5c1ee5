/*
 * Confirms one automatic SMS with the operator and hands it on for sending. SendAutomaticSms is
 * the way in: it checks that a message can go out, runs the dialog when ShowSmsDialog is set,
 * copies the confirmed phone and text into its message and passes that to AutoSms::SendAndRecord.
 * In the dialog the phone is a label and a line edit stacked in one cell; the label holds the
 * number that counts, and EndPhoneEdit moves a typed one into it. Send checks the text and
 * accepts, so the dialog itself sends nothing.
 */
#include "appkit/dialogs/TF_Send_SMS.h"

#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "platform/MsgBox.h"
#include "appkit/Named.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTextCursor>
#include <QVBoxLayout>

TF_Send_SMS::TF_Send_SMS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Send_SMS"));
    setWindowTitle(QStringLiteral("发送短信"));
    auto* top = new QVBoxLayout(this);

    recipientGroup = named(new QGroupBox(QStringLiteral("会员信息"), this), "GroupBox1");
    auto* grid = new QGridLayout(recipientGroup);
    idCaption = named(new QLabel(QStringLiteral("会员卡号："), recipientGroup), "Label1");
    idValue = named(new QLabel(recipientGroup), "Label2");
    nameCaption = named(new QLabel(QStringLiteral("会员姓名："), recipientGroup), "Label3");
    nameValue = named(new QLabel(recipientGroup), "Label4");
    auto* phoneCaption = named(new QLabel(QStringLiteral("联系电话："), recipientGroup), "Label5");
    phoneValue = named(new QLabel(recipientGroup), "Label6");
    phoneValue->setToolTip(QStringLiteral("点击修改联系电话"));
    phoneValue->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter turns the mouse release on it into EditPhone.
    phoneValue->installEventFilter(this);
    phoneEdit = named(new QLineEdit(recipientGroup), "Edit1");
    phoneEdit->installEventFilter(this);
    // addWidget reparents label and edit to this holder. EditPhone and EndPhoneEdit rely on that
    // when they cast phoneValue->parentWidget()->layout() to QStackedLayout.
    auto* phoneHolder = new QWidget(recipientGroup);
    auto* phoneStack = new QStackedLayout(phoneHolder);
    phoneStack->setContentsMargins(0, 0, 0, 0);
    phoneStack->addWidget(phoneValue);
    phoneStack->addWidget(phoneEdit);
    grid->addWidget(idCaption, 0, 0);
    grid->addWidget(idValue, 0, 1);
    grid->addWidget(nameCaption, 1, 0);
    grid->addWidget(nameValue, 1, 1);
    grid->addWidget(phoneCaption, 2, 0);
    grid->addWidget(phoneHolder, 2, 1);
    top->addWidget(recipientGroup);

    textEdit = named(new QPlainTextEdit(this), "Memo1");
    top->addWidget(textEdit);
    counter = named(new QLabel(AutoSms::CounterText(QString()), this), "Label7");
    top->addWidget(counter);
    connect(textEdit, &QPlainTextEdit::textChanged, this,
            [this] { counter->setText(AutoSms::CounterText(textEdit->toPlainText())); });

    auto* row = new QHBoxLayout;
    dontShowAgain = named(new QCheckBox(QStringLiteral("不再显示该窗口"), this), "CheckBox1");
    sendButton = named(new QPushButton(QStringLiteral("发送(F5)"), this), "Button1");
    cancelButton = named(new QPushButton(QStringLiteral("取消(Esc)"), this), "Button2");
    // Push buttons in a QDialog are auto-default. Left so, Enter in the phone edit would press one
    // of them as well as move the focus to the text.
    sendButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);
    row->addWidget(dontShowAgain);
    row->addStretch();
    row->addWidget(sendButton);
    row->addWidget(cancelButton);
    top->addLayout(row);

    connect(sendButton, &QPushButton::clicked, this, &TF_Send_SMS::Send);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(dontShowAgain, &QCheckBox::clicked, this, &TF_Send_SMS::DontShowAgainClicked);
    connect(phoneEdit, &QLineEdit::returnPressed, this, [this] { textEdit->setFocus(); });
    connect(phoneEdit, &QLineEdit::editingFinished, this, &TF_Send_SMS::EndPhoneEdit);
}

void TF_Send_SMS::SetRecipient(const QString& groupCaption, const QString& idCaptionText, const QString& id,
                               const QString& nameCaptionText, const QString& name, const QString& phone)
{
    recipientGroup->setTitle(groupCaption);
    idCaption->setText(idCaptionText);
    idValue->setText(id);
    nameCaption->setText(nameCaptionText);
    nameValue->setText(name);
    phoneValue->setText(phone);
}

void TF_Send_SMS::SetText(const QString& text)
{
    textEdit->setPlainText(text);
}

QString TF_Send_SMS::Phone() const
{
    // Reads the label, so a number still being typed counts once EndPhoneEdit has run.
    return phoneValue->text().trimmed();
}

QString TF_Send_SMS::Text() const
{
    return textEdit->toPlainText().trimmed();
}

void TF_Send_SMS::EditPhone()
{
    phoneEdit->setText(phoneValue->text());
    static_cast<QStackedLayout*>(phoneValue->parentWidget()->layout())->setCurrentWidget(phoneEdit);
    phoneEdit->setFocus();
    phoneEdit->selectAll();
}

void TF_Send_SMS::EndPhoneEdit()
{
    auto* stack = static_cast<QStackedLayout*>(phoneValue->parentWidget()->layout());
    // One edit can end more than once, since both Enter and the loss of focus emit
    // editingFinished. The later calls find the label on top and do nothing.
    if (stack->currentWidget() != phoneEdit) return;
    phoneValue->setText(phoneEdit->text().trimmed());
    stack->setCurrentWidget(phoneValue);
}

void TF_Send_SMS::Send()
{
    // F5 leaves the focus in the phone edit, so editingFinished has not come yet; without this
    // call the typed number would not be taken.
    EndPhoneEdit();
    const QString text = textEdit->toPlainText();
    if (text.trimmed().isEmpty()) {
        MsgBox::Info(QStringLiteral("短信内容不能为空,请重新输入！"), QStringLiteral("系统信息"), this);
        textEdit->setFocus();
        return;
    }
    // Searched in the untrimmed text, so that the index found below is also the position in the
    // editor. In "ab#c" with "#" refused, at is 2 and the cursor selects from 2 to 3.
    const QChar refused = AutoSms::RefusedCharacter(text);
    if (!refused.isNull()) {
        MsgBox::Info(QStringLiteral("短信内容中存在非法字符“%1”，请修改后再保存！").arg(refused), QStringLiteral("系统信息"),
                     this);
        textEdit->setFocus();
        QTextCursor cursor = textEdit->textCursor();
        const int at = int(text.indexOf(refused));
        cursor.setPosition(at);
        cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        textEdit->setTextCursor(cursor);
        return;
    }
    accept();
}

void TF_Send_SMS::DontShowAgainClicked()
{
    try {
        // Written at the click, so the choice stands even when this SMS is then cancelled. A
        // ticked box stores false.
        AutoSms::SetShowDialog(!dontShowAgain->isChecked());
    } catch (const EDatabaseError& e) {
        MsgBox::Info(e.Message(), QStringLiteral("系统信息"), this);
    }
}

void TF_Send_SMS::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        Send();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TF_Send_SMS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == phoneValue && event->type() == QEvent::MouseButtonRelease) {
        EditPhone();
        return true;
    }
    if (watched == phoneEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Esc in the phone edit ends the edit without the new number, not the dialog.
        phoneEdit->setText(phoneValue->text());
        // The edit holds the label's number again, so this writes the old number back. Returning
        // true keeps Esc from QDialog, which would reject the whole dialog.
        EndPhoneEdit();
        textEdit->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<AutoSms::Outcome> SendAutomaticSms(const AutomaticSms& sms, QWidget* parent)
{
    if (!AutoSms::Usable() || sms.phone.trimmed().isEmpty()) return std::nullopt;
    AutoSms::Message message{sms.phone.trimmed(), sms.text, sms.name, sms.kind, CurrentUserName};
    if (ShowSmsDialog) {
        TF_Send_SMS dialog(parent);
        dialog.SetRecipient(sms.groupCaption, sms.idCaption, sms.id, sms.nameCaption, sms.name, sms.phone.trimmed());
        dialog.SetText(sms.text);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        // Phone and text may have been changed by the operator; name, kind and user stay as the
        // sender gave them.
        message.phone = dialog.Phone();
        message.text = dialog.Text();
    }
    return AutoSms::SendAndRecord(message);
}
