#pragma once
// The birthday SMS run of the main window (its timer Timer5, once per start when the birthday
// SMS is switched on): every member whose solar or lunar birthday is today and who has had no
// birthday SMS this year gets the birthday text. Each send is recorded in SMS_Record; a member is
// marked for the year (Member.SrSMS_ZT) only when the gateway accepted the message, so a failed
// one is tried again at the next start.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>

struct BirthdaySmsSettings {
    QString smsUser; // the SMS account; nothing is sent unless both are set
    QString smsPassword;
    QString templateText; // the birthday text with its place holders ("<会员姓名>", ...)
    QString operatorName; // SMS_Record.U_Name
};

struct BirthdaySmsOutcome {
    bool queryFailed = false; // the members could not be read (nothing else happened)
    int selected = 0;         // members with a birthday today and no SMS this year
    int sent = 0;             // accepted by the gateway (and marked)
    int failed = 0;           // refused or not sent (recorded, not marked)
};

// One member of the run, as the selection gives it.
struct BirthdayMember {
    QString id, name, tel, remark; // remark: "公历" / "农历" + M_Birthday
    QString money, consume;        // "0.00"
    QString integral;              // whole points
};

class BirthdaySmsRun {
public:
    // number, text -> true when accepted; status gets the outcome in the operator's words.
    using Sender = std::function<bool(const QString& number, const QString& text, QString& status)>;

    BirthdaySmsRun(BirthdaySmsSettings settings, Sender send);

    // Runs on the program's main connection.
    BirthdaySmsOutcome Run(const QDateTime& now);

    // The birthday text for one member: every place holder replaced once (a value that itself
    // looks like a place holder stays as it is).
    static QString FillTemplate(const QString& text, const BirthdayMember& m, const QDateTime& now);

private:
    BirthdaySmsSettings m_settings;
    Sender m_send;
};
