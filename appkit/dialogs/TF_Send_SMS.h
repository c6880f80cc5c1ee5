#pragma once
// "发送短信": the confirmation of one automatic SMS (a sale's customer message, a member's top-up,
// a repair order). The sender fills the recipient and the text; the operator may change the phone
// number (a click on it) and the text, then sends with "发送(F5)" or cancels with "取消(Esc)".
// "不再显示该窗口" switches the dialog off for the later automatic SMS (Sys_Setup.SMS_TX).
//
// Most senders need no more than SendAutomaticSms below: it shows the dialog when the setting asks
// for it, sends and writes the record row (core/sms/AutoSms.h).

#include "core/sms/AutoSms.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TF_Send_SMS : public QDialog {
    Q_OBJECT
public:
    explicit TF_Send_SMS(QWidget* parent = nullptr);

    // The recipient: the group caption ("会员信息" as made), the two caption/value pairs ("会员卡号：",
    // "会员姓名：" as made) and the phone number.
    void SetRecipient(const QString& groupCaption, const QString& idCaption, const QString& id,
                      const QString& nameCaption, const QString& name, const QString& phone);
    void SetText(const QString& text);

    // What the operator confirmed, trimmed.
    QString Phone() const;
    QString Text() const;

    QGroupBox* recipientGroup;   // GroupBox1
    QLabel* idCaption;           // Label1
    QLabel* idValue;             // Label2
    QLabel* nameCaption;         // Label3
    QLabel* nameValue;           // Label4
    QLabel* phoneValue;          // Label6, hint "点击修改联系电话"
    QLineEdit* phoneEdit;        // Edit1, shown over the phone while it is changed
    QPlainTextEdit* textEdit;    // Memo1
    QLabel* counter;             // Label7, "您还可以输入…个字"
    QCheckBox* dontShowAgain;    // CheckBox1 "不再显示该窗口"
    QPushButton* sendButton;     // Button1 "发送(F5)"
    QPushButton* cancelButton;   // Button2 "取消(Esc)"

    // Opens the phone edit over the number (what a click on it does).
    void EditPhone();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Send();
    void EndPhoneEdit();
    void DontShowAgainClicked();
};

// What a sender hands over for one automatic SMS.
struct AutomaticSms {
    QString groupCaption;  // "客户信息", "会员信息", ...
    QString idCaption;     // "客户编号：", "会员卡号："
    QString id;
    QString nameCaption;   // "客户名称：", "会员姓名："
    QString name;          // also SMS_Record.M_Name
    QString phone;
    QString text;          // the filled template
    QString kind;          // SMS_Record.bz
};

// The automatic SMS protocol: nothing when SMS is not usable or the trimmed phone is empty; else the
// dialog when ShowSmsDialog is set (only "发送(F5)" goes on), then the send and its one record row
// (U_Name = CurrentUserName). Returns what was sent; nullopt when nothing was. Never throws.
std::optional<AutoSms::Outcome> SendAutomaticSms(const AutomaticSms& sms, QWidget* parent = nullptr);
