/*
 * Turns a template into a finished text, sends it through the SMS gateway and logs the attempt in
 * SMS_Record. FillTemplate works on a value table built by one of the three ...Values functions,
 * and its result travels in a Message to SendAndRecord. That calls Send, which runs the content
 * check before the real send, and then passes the status text on to Record. The routines keep no
 * state of their own; they share the gateway object and the program-wide SMS globals.
 */
#include "core/sms/AutoSms.h"

#include "core/db/TMyADOQuery.h"
#include "core/debuglog/DebugLog.h"
#include "core/dm/Globals.h"
#include "platform/sms/SmsGateway.h"

#include <QRegularExpression>

// Looks only at the two globals and does not ask the gateway, so true does not mean that a gateway
// session is open.
bool AutoSms::Usable()
{
    return !SmsUser.isEmpty() && !SmsPassword.isEmpty();
}

// Callers rely on the empty default: Send then leaves its status as it was, and
// SmsCenter::BulkSend falls back to the previous result text.
QString AutoSms::ResultText(int code)
{
    switch (code) {
    case sms::Ok:
        return QStringLiteral("发送完成！");
    case sms::DataCheckError:
        return QStringLiteral("数据校验错误！");
    case sms::NoBalance:
        return QStringLiteral("余额不足！");
    case sms::ContentInvalid:
        return QStringLiteral("短信内容无效！");
    case sms::NumbersRefused:
        return QStringLiteral("部分号码或全部号码群发被拒绝！");
    case sms::SendNotLoggedIn:
        return QStringLiteral("用户未登录，请先登录！");
    case sms::BadFormat:
        return QStringLiteral("发送格式不正确！");
    case sms::EmptyNumberOrText:
        return QStringLiteral("号码为空或发送内容为空！");
    case sms::NetworkError:
        return QStringLiteral("网络错误，或调用组件错误！");
    default:
        return {};
    }
}

QString AutoSms::ContentRefusal(const QString& content)
{
    QString explanation;
    // The text is trimmed here as well as in Send, because this check is also called directly with
    // raw text.
    const int code = TheSmsGateway().SkCheckContent(content.trimmed(), &explanation);
    if (code == sms::Ok) return {};
    // This code has no case in ResultText, so it is answered here, before any explanation from the
    // gateway is considered.
    if (code == sms::NotLoggedIn) return QStringLiteral("用户未登录，请先登录！");
    explanation = explanation.trimmed();
    if (!explanation.isEmpty()) return explanation;
    // A refusal always carries a reason, so that it never reads as an accepted text.
    const QString text = ResultText(code);
    return text.isEmpty() ? QStringLiteral("短信内容无效！") : text;
}

bool AutoSms::Send(const QString& numbers, const QString& content, QString& status)
{
    // Both values are trimmed once, so the text that passes the content check is exactly the text
    // that is sent.
    const QString phones = numbers.trimmed();
    const QString text = content.trimmed();
    if (phones.isEmpty()) {
        status = QStringLiteral("发送手机号为空");
        return false;
    }
    if (text.isEmpty()) {
        status = QStringLiteral("短信内容为空");
        return false;
    }
    const QString refusal = ContentRefusal(text);
    if (!refusal.isEmpty()) {
        status = refusal;
        return false;
    }
    QString refused;
    const int code = TheSmsGateway().SkMultiSend(sms::kMessageKind, phones, text, &refused);
    const QString result = ResultText(code);
    // A code without a text leaves status untouched, so a caller should pass in an empty string,
    // as SendAndRecord does.
    if (!result.isEmpty()) status = result;
    refused = refused.trimmed();
    // Refused numbers are appended whatever the code is, so even an accepted send can carry them:
    // "发送完成！;发送失败的手机号：" and then the list.
    if (!refused.isEmpty()) status += QStringLiteral(";发送失败的手机号：") + refused;
    return code == sms::Ok;
}

bool AutoSms::Record(const Message& message, const QString& status, const QDateTime& now, QString* error)
{
    // Only EDatabaseError is caught. The message may already be with the gateway when this runs,
    // so a failed insert is reported by the return value instead of unwinding the caller.
    try {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("insert into SMS_Record (Date_Time, Tel, nr, M_Name, zt, U_Name, sl, bz) "
                                 "values (:at, :tel, :nr, :name, :zt, :u_name, 1, :kind)"));
        q.Param(QStringLiteral("at"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        q.Param(QStringLiteral("tel"), message.phone.trimmed());
        q.Param(QStringLiteral("nr"), message.text.trimmed());
        q.Param(QStringLiteral("name"), message.name);
        // zt holds 250 characters; a long list of refused numbers must not lose the whole row.
        q.Param(QStringLiteral("zt"), status.left(250));
        q.Param(QStringLiteral("u_name"), message.user);
        q.Param(QStringLiteral("kind"), message.kind);
        q.ExecSQL();
        return true;
    } catch (const EDatabaseError& e) {
        DebugLog(QStringLiteral("短信记录写入失败（%1）").arg(e.Message()));
        if (error) *error = e.Message();
        return false;
    }
}

AutoSms::Outcome AutoSms::SendAndRecord(const Message& message, const QDateTime& now)
{
    Outcome outcome;
    // The result of Send is not tested before recording, so refused and failed messages get a row
    // too. Send must come first because it fills the status that the row stores.
    outcome.sent = Send(message.phone, message.text, outcome.status);
    outcome.recorded = Record(message, outcome.status, now);
    return outcome;
}

QString AutoSms::FillTemplate(const QString& templateText, const Values& values)
{
    // The pattern allows no angle bracket inside a placeholder, so a stray "<" is skipped: in
    // "<a<客户名称>" only "<客户名称>" matches. It is static so that the expression is built only once.
    static const QRegularExpression holder(QStringLiteral("<[^<>]*>"));
    QString out;
    qsizetype from = 0;
    // Copies the text between matches and the replacements into a separate string, so inserted
    // values are never scanned again. For "您好<客户名称>！" with the value "A", the first pass appends
    // "您好" and "A" and moves from to 8; the tail "！" follows after the loop.
    for (auto it = holder.globalMatch(templateText); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(templateText).mid(from, match.capturedStart() - from);
        const auto value = values.constFind(match.captured());
        // Keys include the angle brackets, which is why the whole match is looked up. An unknown
        // placeholder is copied back unchanged.
        out += value != values.cend() ? *value : match.captured();
        from = match.capturedEnd();
    }
    out += QStringView(templateText).mid(from);
    return out;
}

AutoSms::Values AutoSms::CustomerSpendValues(const QString& customerName, Currency due, Currency received,
                                             Currency discount, Currency owed, const QDateTime& now)
{
    // "<消费金额>" and "<应收金额>" are both filled from due, so a template may use either. A placeholder
    // missing from this table would reach the customer as typed.
    return {
        {QStringLiteral("<客户名称>"), customerName.trimmed()},
        {QStringLiteral("<消费金额>"), due.ToString(2)},
        {QStringLiteral("<应收金额>"), due.ToString(2)},
        {QStringLiteral("<实收金额>"), received.ToString(2)},
        {QStringLiteral("<优惠金额>"), discount.ToString(2)},
        {QStringLiteral("<欠款金额>"), owed.ToString(2)},
        {QStringLiteral("<本次积分>"), QStringLiteral("0")},
        {QStringLiteral("<当前日期>"), now.date().toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("<当前时间>"), now.time().toString(QStringLiteral("HH:mm:ss"))},
    };
}

AutoSms::Values AutoSms::BirthdayValues(const QString& cardNo, const QString& name, const QString& birthday,
                                        const QString& balance, const QString& consumed, const QString& points,
                                        const QDateTime& now)
{
    // Balance, spending and points arrive as finished text and go in unformatted, so the caller
    // decides their decimals.
    return {
        {QStringLiteral("<会员卡号>"), cardNo},
        {QStringLiteral("<会员姓名>"), name},
        {QStringLiteral("<交费金额>"), QStringLiteral("0.00")},
        {QStringLiteral("<消费金额>"), QStringLiteral("0.00")},
        {QStringLiteral("<累计消费>"), consumed},
        {QStringLiteral("<本次积分>"), QStringLiteral("0")},
        {QStringLiteral("<当前积分>"), points},
        {QStringLiteral("<卡内余额>"), balance},
        {QStringLiteral("<当前日期>"), now.date().toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("<当前时间>"), now.time().toString(QStringLiteral("HH:mm:ss"))},
        {QStringLiteral("<生日日期>"), birthday},
    };
}

AutoSms::Values AutoSms::TopUpValues(const QString& cardNo, const QString& name, Currency paid, Currency bonus,
                                     Currency pointsAfter, Currency balanceAfter, const QDateTime& now)
{
    // Points are written without decimals, the money amounts with two. "<生日日期>" is mapped to an
    // empty text so that the placeholder vanishes from the message; leaving the entry out would
    // send it literally.
    return {
        {QStringLiteral("<会员卡号>"), cardNo},
        {QStringLiteral("<会员姓名>"), name},
        {QStringLiteral("<交费金额>"), paid.ToString(2)},
        {QStringLiteral("<优惠金额>"), bonus.ToString(2)},
        {QStringLiteral("<消费金额>"), QStringLiteral("0.00")},
        {QStringLiteral("<累计消费>"), QStringLiteral("0.00")},
        {QStringLiteral("<本次积分>"), QStringLiteral("0")},
        {QStringLiteral("<当前积分>"), pointsAfter.ToString(0)},
        {QStringLiteral("<卡内余额>"), balanceAfter.ToString(2)},
        {QStringLiteral("<当前日期>"), now.date().toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("<当前时间>"), now.time().toString(QStringLiteral("HH:mm:ss"))},
        {QStringLiteral("<生日日期>"), QString()},
    };
}

QChar AutoSms::RefusedCharacter(const QString& text)
{
    // The loop runs over the refused characters, not over the text, so the result need not be the
    // leftmost one: "a]b#" gives "#".
    for (const QChar c : {QLatin1Char('#'), QLatin1Char('%'), QLatin1Char('&'), QLatin1Char('['), QLatin1Char(']')}) {
        if (text.contains(c)) return c;
    }
    return {};
}

QString AutoSms::CounterText(const QString& text)
{
    // Counts UTF-16 units after trimming: 12 characters leave 48, and 65 give -5.
    return QStringLiteral("您还可以输入%1个字").arg(60 - int(text.trimmed().size()));
}

void AutoSms::SetShowDialog(bool show)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("update Sys_Setup set SMS_TX = :show"));
    q.Param(QStringLiteral("show"), show ? 1 : 0);
    q.ExecSQL();
    // Set only after the update has run, so a database error leaves the global as it was.
    ShowSmsDialog = show;
}
