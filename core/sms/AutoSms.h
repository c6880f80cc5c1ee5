#pragma once
// The automatic SMS of the program: the one message a posting, a top-up or a repair sends to its
// customer or member. One routine fills the template, sends the text through the gateway and writes
// the record row, so that every sender records its sends alike:
//
//     if (!AutoSms::Usable() || phone.trimmed().isEmpty()) return;       // the sender's switch too
//     const QString text = AutoSms::FillTemplate(SmsCustomerSpendText,
//                                                AutoSms::CustomerSpendValues(...));
//     (the window kit's TF_Send_SMS may let the operator change phone and text first)
//     AutoSms::SendAndRecord({phone, text, name, QStringLiteral("客户消费"), CurrentUserName});
//
// A send never throws: the gateway's answer is the status text, and a failure to write the record
// row is logged and otherwise ignored (the message has gone out by then). None of these calls may
// run inside a posting's transaction: a send is not undone by a rollback.

#include "core/db/Currency.h"

#include <QChar>
#include <QDateTime>
#include <QHash>
#include <QString>

class AutoSms {
public:
    // One message for the record.
    struct Message {
        QString phone; // one number (or several, one per line); trimmed before sending
        QString text;  // trimmed before sending
        QString name;  // SMS_Record.M_Name: the member's or customer's name
        QString kind;  // SMS_Record.bz: "客户消费", "会员交费", ...
        QString user;  // SMS_Record.U_Name
    };
    struct Outcome {
        bool sent = false;     // the gateway accepted the message
        QString status;        // SMS_Record.zt
        bool recorded = false; // the SMS_Record row was written
    };

    // SMS can be sent: the gateway account (SmsUser) and its password are both set.
    static bool Usable();

    // Sends one text to the numbers (one text, numbers separated by line breaks). True only when the
    // gateway accepted the message; status gets the outcome in the operator's words, with the numbers
    // the gateway refused appended. A blank number list or text, or a text the gateway's content
    // check refuses, never reaches the send.
    static bool Send(const QString& numbers, const QString& content, QString& status);
    // The gateway's content check: empty when the text is accepted, else the reason.
    static QString ContentRefusal(const QString& content);
    // The operator's text for a send result code of the gateway; empty for a code without one.
    static QString ResultText(int code);

    // Sends the message and writes its one SMS_Record row (sl 1, Date_Time = now), whatever the
    // gateway answered.
    static Outcome SendAndRecord(const Message& message, const QDateTime& now = QDateTime::currentDateTime());
    // Writes one SMS_Record row; false (and a line in the debug log) when it could not be written,
    // with the server's text in *error when asked for.
    static bool Record(const Message& message, const QString& status, const QDateTime& now,
                       QString* error = nullptr);

    // ---- Templates
    using Values = QHash<QString, QString>; // placeholder ("<客户名称>") -> text
    // Every placeholder of the template that has a value is replaced, every occurrence, in one pass
    // (a value that itself looks like a placeholder stays as it is); others stay as typed.
    static QString FillTemplate(const QString& templateText, const Values& values);
    // The values of the customer purchase message of a sale: name, the amounts as "0.00", points "0",
    // today's date "yyyy-MM-dd" and the time "HH:mm:ss".
    static Values CustomerSpendValues(const QString& customerName, Currency due, Currency received,
                                      Currency discount, Currency owed, const QDateTime& now);
    // The birthday message of a member: number, name, "<生日日期>" ("公历"/"农历" + "mm-dd"), the member's
    // balance, spending and points as the run read them ("0.00", "0.00", whole points); amounts paid
    // and spent "0.00", points of this time "0".
    static Values BirthdayValues(const QString& cardNo, const QString& name, const QString& birthday,
                                 const QString& balance, const QString& consumed, const QString& points,
                                 const QDateTime& now);
    // The top-up message of a member: number, name, amount paid and bonus as "0.00", points and
    // balance after the top-up; spending "0.00", points of this time "0", "<生日日期>" empty.
    static Values TopUpValues(const QString& cardNo, const QString& name, Currency paid, Currency bonus,
                              Currency pointsAfter, Currency balanceAfter, const QDateTime& now);

    // ---- Checks of a text the operator may edit
    // The first of "#", "%", "&", "[", "]" (in that order) that occurs in the text; a null QChar when
    // none does.
    static QChar RefusedCharacter(const QString& text);
    // "您还可以输入" + (60 − the characters of the trimmed text) + "个字"; may go below zero.
    static QString CounterText(const QString& text);

    // Whether the confirmation dialog is shown before an automatic SMS: Sys_Setup.SMS_TX and the
    // program-wide copy ShowSmsDialog. Throws EDatabaseError when the setting cannot be written (the
    // copy is then unchanged).
    static void SetShowDialog(bool show);
};
