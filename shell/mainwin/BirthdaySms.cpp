/*
 * Sends a birthday text message to each member whose birthday is today and who has not been marked
 * for this year. Run selects the members by solar or lunar date, fills the template for each one,
 * passes number and text to the sender it was given, then logs the attempt in SMS_Record. A
 * successful send also writes the year into the member's SrSMS_ZT, and the selection reads that
 * mark, so a repeated run on the same day passes over members already served.
 */
#include "shell/mainwin/BirthdaySms.h"

#include "core/db/TMyADOQuery.h"
#include "core/debuglog/DebugLog.h"
#include "core/sms/AutoSms.h"
#include "core/util/LunarCalendar.h"

namespace {

// BirState holds 0 (solar) or 1 (lunar) as text; anything that is not a number is neither.
const char* const kSelect = "select M_ID, M_Name, M_Tel, '生日提醒' as lx, '公历' || M_Birthday as Remind_bz, "
                            "M_Money, M_Consume, M_Integral from Member "
                            "where (case when trim(BirState) ~ '^[0-9]{1,9}$' then trim(BirState)::integer end) = 0 "
                            "and coalesce(M_Birthday, '') <> '' and M_Birthday >= :v0 and M_Birthday <= :v0 "
                            "and (SrSMS_ZT is null or SrSMS_ZT <> :v1) "
                            "union all "
                            "select M_ID, M_Name, M_Tel, '生日提醒' as lx, '农历' || M_Birthday as Remind_bz, "
                            "M_Money, M_Consume, M_Integral from Member "
                            "where (case when trim(BirState) ~ '^[0-9]{1,9}$' then trim(BirState)::integer end) = 1 "
                            "and coalesce(M_Birthday, '') <> '' and M_Birthday = :v2 "
                            "and (SrSMS_ZT is null or SrSMS_ZT <> :v1)";

// Gives the amount as text with two decimals, as the template values expect strings.
QString money(const TField& f)
{
    return f.AsCurrency().ToString(2);
}

} // namespace

BirthdaySmsRun::BirthdaySmsRun(BirthdaySmsSettings settings, Sender send)
    : m_settings(std::move(settings)), m_send(std::move(send))
{
}

QString BirthdaySmsRun::FillTemplate(const QString& text, const BirthdayMember& m, const QDateTime& now)
{
    return AutoSms::FillTemplate(
        text, AutoSms::BirthdayValues(m.id, m.name, m.remark, m.money, m.consume, m.integral, now));
}

BirthdaySmsOutcome BirthdaySmsRun::Run(const QDateTime& now)
{
    BirthdaySmsOutcome outcome;
    // Date, year and time stamps all come from the one `now`, so a run that passes midnight keeps
    // selecting, marking and recording for the same day.
    const QDate today = now.date();
    const QString year = today.toString(QStringLiteral("yyyy"));

    TMyADOQuery members;
    try {
        // The two halves of the union cannot return the same member, since BirState is 0 in one
        // and 1 in the other. The pattern admits at most nine digits, so the cast to integer
        // cannot overflow; a null or other text gives null and the row drops out.
        members.SQL.Add(QString::fromUtf8(kSelect));
        // Solar birthdays are compared as month-day text: on 12 May 2024 v0 is "05-12" and v1 is
        // "2024". Both bounds use v0, so just that day matches.
        members.Param(QStringLiteral("v0"), today.toString(QStringLiteral("MM-dd")));
        members.Param(QStringLiteral("v1"), year);
        members.Param(QStringLiteral("v2"), FormatDateKind(1, today));
        members.Open();
    } catch (const EDatabaseError& e) {
        DebugLog(QStringLiteral("生日短信：读取会员失败（%1）").arg(e.Message()));
        // A failed read is flagged, so the caller can tell it from a day without birthdays.
        outcome.queryFailed = true;
        return outcome;
    }
    outcome.selected = members.RecordCount();

    // Without an account, a password or a sender nothing is sent or written, but the number of
    // selected members is still returned.
    if (m_settings.smsUser.isEmpty() || m_settings.smsPassword.isEmpty() || !m_send) return outcome;

    TMyADOQuery write;
    for (members.First(); !members.Eof(); members.Next()) {
        const QString tel = members.FieldByName("M_Tel").AsString();
        // A member without a phone number is neither sent to, recorded nor marked. It counts in
        // `selected` but in neither `sent` nor `failed`, so those two can add up to less.
        if (tel.trimmed().isEmpty()) continue;

        BirthdayMember m;
        m.id = members.FieldByName("M_ID").AsString();
        m.name = members.FieldByName("M_Name").AsString();
        m.tel = tel;
        m.remark = members.FieldByName("Remind_bz").AsString();
        m.money = money(members.FieldByName("M_Money"));
        m.consume = money(members.FieldByName("M_Consume"));
        m.integral = members.FieldByName("M_Integral").AsCurrency().ToString(0);
        const QString text = FillTemplate(m_settings.templateText, m, now);

        QString status;
        // The sender gets the trimmed number, while the record below keeps it as stored. The
        // sender fills in `status`, which goes into the record's zt column.
        const bool ok = m_send(tel.trimmed(), text, status);
        ok ? ++outcome.sent : ++outcome.failed;

        // The record and the mark are best effort: an error leaves the run going.
        try {
            // The same query object serves the insert and the update for every member, so the old
            // statement must be cleared before new text is added.
            write.Close();
            write.SQL.Clear();
            write.SQL.Add(QStringLiteral("insert into SMS_Record (Date_Time, Tel, nr, M_Name, zt, U_Name, sl, bz) "
                                         "values (:v0, :v1, :v2, :v3, :v4, :v5, 1, :v6)"));
            write.Param(QStringLiteral("v0"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            write.Param(QStringLiteral("v1"), tel);
            write.Param(QStringLiteral("v2"), text);
            write.Param(QStringLiteral("v3"), m.name);
            write.Param(QStringLiteral("v4"), status);
            write.Param(QStringLiteral("v5"), m_settings.operatorName);
            write.Param(QStringLiteral("v6"), QStringLiteral("生日提醒"));
            write.ExecSQL();
        } catch (const EDatabaseError& e) {
            DebugLog(QStringLiteral("生日短信：记录失败（%1）").arg(e.Message()));
        }
        // A failed send is recorded but not marked, so a later run on the same day selects the
        // member again.
        if (!ok) continue;
        try {
            write.Close();
            write.SQL.Clear();
            // The mark is the year, not a flag, so it needs no reset: "2024" excludes the member
            // for the rest of 2024 and no longer matches v1 in 2025.
            write.SQL.Add(QStringLiteral("update Member set SrSMS_ZT=:v0 where M_ID=:v1"));
            write.Param(QStringLiteral("v0"), year);
            write.Param(QStringLiteral("v1"), m.id);
            write.ExecSQL();
        } catch (const EDatabaseError& e) {
            DebugLog(QStringLiteral("生日短信：标记会员失败（%1）").arg(e.Message()));
        }
    }
    return outcome;
}
