/*
 * Stores the top-up bonus rules, looks up the bonus for an amount and books a member's top-up or
 * withdrawal. Run is the whole path of a top-up: it calls Post, which checks the input and then
 * changes balance and journal in one transaction, reads the new balance and points, and hands them
 * to the followers. The refusal functions return a message when the input is turned away and
 * nullopt when it may go on, so the dialog and Post share the same checks. No state is kept here
 * between calls.
 */
#include "members/stored/StoredValue.h"

#include "appkit/dialogs/TF_Send_SMS.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/CommitOutcome.h"
#include "core/db/TRmoHelper.h"
#include "core/docs/SheetClaim.h"
#include "core/dm/Globals.h"
#include "core/sms/AutoSms.h"
#include "members/MemberStore.h"
#include "platform/TypedNumber.h"

namespace StoredValue {

namespace {

// A rule's threshold or bonus through the one reading of typed numbers: empty is 0, never below 0.
std::optional<Currency> Amount(const QString& text)
{
    // TypedNumber::Rule says how a text is read; it is unrelated to the bonus Rule of this
    // namespace.
    TypedNumber::Rule rule;
    rule.emptyIsZero = true;
    rule.lowest = Currency();
    return TypedNumber::Read(text, rule);
}

} // namespace

QString RuleText(const QString& paidText, const QString& bonusText)
{
    return QStringLiteral("储值[") + paidText + QStringLiteral("]元，赠送[") + bonusText + QStringLiteral("]元");
}

std::optional<QString> SaveRule(const Rule& rule, int* savedId)
{
    if (rule.name.trimmed().isEmpty()) return QStringLiteral("优惠名称不能为空！");
    const auto paid = Amount(rule.paidText);
    const auto bonus = Amount(rule.bonusText);
    if (!paid || !bonus) return QStringLiteral("请输入正确的金额！");
    TMyADOQuery q;
    if (rule.id > 0) {
        q.Prepare(QStringLiteral("update hyczyh set mc = :mc, czje = :czje, yhje = :yhje, bz = :bz where id = :id"));
        q.Param(QStringLiteral("id"), rule.id);
    } else {
        q.Prepare(QStringLiteral("insert into hyczyh(mc,czje,yhje,bz) values(:mc,:czje,:yhje,:bz) returning id"));
    }
    q.Param(QStringLiteral("mc"), rule.name.trimmed());
    q.Param(QStringLiteral("czje"), *paid);
    q.Param(QStringLiteral("yhje"), *bonus);
    // The description is built from the typed texts, not from the parsed amounts, so "100" and
    // "100.00" store the same threshold but read differently in bz.
    q.Param(QStringLiteral("bz"), RuleText(rule.paidText.trimmed(), rule.bonusText.trimmed()));
    if (rule.id > 0) {
        q.ExecSQL();
        if (savedId) *savedId = rule.id;
    } else {
        // The insert ends in "returning id", so it is opened like a query and the new id is read
        // from its row; the update returns no row and is executed.
        q.Open();
        if (savedId) *savedId = q.Fields(0).AsInteger();
    }
    return std::nullopt;
}

// An id that matches no row deletes nothing and raises no error. TopUpInput carries the bonus as
// an amount and no rule id, so posting does not depend on the rule still being there.
void DeleteRule(int id)
{
    TMyADOQuery q;
    q.Prepare(QStringLiteral("delete from hyczyh where id = :id"));
    q.Param(QStringLiteral("id"), id);
    q.ExecSQL();
}

QString RulesSQL()
{
    return QStringLiteral("select id, mc, czje, yhje, bz from hyczyh order by id");
}

Currency ProposeBonus(Currency paid)
{
    TMyADOQuery q;
    // With rules 100 -> 10 and 500 -> 80, an amount of 300 gives 10 and 600 gives 80. The largest
    // bonus wins, not the highest threshold. SaveRule accepts no threshold below 0, so a
    // withdrawal matches none of its rules and coalesce turns the null maximum into 0.
    q.Prepare(QStringLiteral("select coalesce(max(yhje), 0) from hyczyh where czje <= :paid"));
    q.Param(QStringLiteral("paid"), paid);
    q.Open();
    return q.Fields(0).AsCurrency();
}

bool AmountKeyAccepted(const QString& text, int caret, QChar key)
{
    if (key == QChar(u'\b')) return true;
    const bool signed_ = text.startsWith(u'+') || text.startsWith(u'-');
    if (key == u'+' || key == u'-') return caret == 0 && !text.contains(u'+') && !text.contains(u'-');
    const int dot = text.indexOf(u'.');
    if (key == u'.') {
        if (dot >= 0) return false;
        if (caret == 0 && signed_) return false;
        // The characters behind the caret become the decimals: in "1234" a point at caret 2 makes
        // "12.34", at caret 1 it would leave three decimals and is refused.
        return text.size() - caret <= 2;
    }
    if (key.isDigit() && key.unicode() < 128) {
        if (caret == 0 && signed_) return false; // a digit never goes in front of the sign
        // A third decimal: the digit lands after the "." that has two characters behind it already.
        return !(dot >= 0 && caret > dot && text.size() - dot - 1 >= 2);
    }
    return false;
}

// Looks at the account alone, because the dialog calls it before the amounts have been read into
// the input.
std::optional<QString> Validate(const TopUpInput& in)
{
    if (in.account.trimmed().isEmpty()) return QStringLiteral("请先选择收款账户！");
    return std::nullopt;
}

std::optional<QString> PaidRefusal(Currency paid)
{
    // Nothing received is no top-up: most often an amount typed as no figure at all, which the key
    // filter left empty; a bonus rides on what is received and never stands alone.
    if (paid.IsZero()) return QStringLiteral("实收金额不能为0，请重新输入！");
    return std::nullopt;
}

std::optional<QString> BonusRefusal(Currency paid, Currency bonus)
{
    // Without this, -100 with a bonus of 20 would take only 80 off the card while the journal row
    // showed 100 paid out.
    if (paid < Currency() && !bonus.IsZero()) return QStringLiteral("取出储值时赠送金额只能为0！");
    return std::nullopt;
}

// Repeats the dialog's checks so that every caller is held to them, and does so before a
// transaction is opened.
std::optional<QString> Post(const TopUpInput& in, const QDateTime& now)
{
    if (const auto refusal = Validate(in)) return refusal;
    if (const auto refusal = PaidRefusal(in.paid)) return refusal;
    if (const auto refusal = BonusRefusal(in.paid, in.bonus)) return refusal;
    const Currency amount = in.paid + in.bonus;
    return InRefusableTransaction([&]() -> std::optional<QString> {
        const QString subject = QStringLiteral("会员 %1 在 %2 的交费")
                                    .arg(in.memberId, (now.isValid() ? now : QDateTime::currentDateTime())
                                                          .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        SetCommitSubject(subject);
        // The claim comes before the balance update, so a second save of the same sheet leaves
        // here with the balance untouched.
        if (std::optional<QString> refusal = docs::ClaimSheet(in.sheet, subject)) return refusal;
        // The relative update; a withdrawal may empty the card but never take it below 0.
        TMyADOQuery q;
        // The condition sits in the update itself, so check and change are one step. A balance of
        // 50 with -50 ends at 0 and passes; with -60 no row matches. An amount of 0 or more passes
        // whatever the balance is, and a null balance counts as 0.
        q.Prepare(QStringLiteral("update Member set M_Money = coalesce(M_Money, 0) + cast(:amount as numeric)"
                                  " where M_ID = :id and (cast(:amount as numeric) >= 0"
                                  " or coalesce(M_Money, 0) + cast(:amount as numeric) >= 0)"
                                  " returning M_Money"));
        q.Param(QStringLiteral("amount"), amount);
        q.Param(QStringLiteral("id"), in.memberId);
        q.Open();
        // No returned row means either an unknown member or too little money; the second query
        // tells the two apart for the message.
        if (q.IsEmpty()) {
            TMyADOQuery e;
            e.Prepare(QStringLiteral("select 1 from Member where M_ID = :id"));
            e.Param(QStringLiteral("id"), in.memberId);
            e.Open();
            if (e.IsEmpty()) return QStringLiteral("该会员不存在！");
            return QStringLiteral("卡内金额不足，交费后卡内金额不能小于0！");
        }
        MemberStore::InsertDepositRow(in.memberId, in.paid, in.bonus, in.remark, in.account, now);
        return std::nullopt;
    });
}

AutomaticSms TopUpSms(const TopUpInput& in, Currency balance, Currency points, const QDateTime& now)
{
    AutomaticSms sms;
    sms.groupCaption = QStringLiteral("会员信息");
    sms.idCaption = QStringLiteral("会员卡号：");
    sms.id = in.memberId;
    sms.nameCaption = QStringLiteral("会员姓名：");
    sms.name = in.memberName.trimmed();
    sms.phone = in.phone.trimmed();
    // TopUpValues is given points before balance, the reverse of this function's own parameters.
    // Both are Currency, so a swap would compile unnoticed.
    sms.text = AutoSms::FillTemplate(
        SmsTopUpText, AutoSms::TopUpValues(in.memberId, in.memberName.trimmed(), in.paid, in.bonus, points, balance, now));
    sms.kind = QStringLiteral("会员交费");
    return sms;
}

// The time is taken as finished text and goes onto the ticket unchanged, so the caller chooses its
// format.
Printing::TPrint_Hycz Slip(const QString& memberId, const QString& name, const QString& time, Currency balance,
                           Currency paid, Currency bonus, const QString& user, const QString& account,
                           const QString& remark)
{
    Printing::TPrint_Hycz s;
    s.MemberId = memberId;
    s.MemberName = name;
    s.TopUpTime = time;
    s.Balance = balance;
    s.Paid = paid;
    s.Bonus = bonus;
    s.Operator = user;
    s.PayAccount = account;
    s.Remark = remark;
    return s;
}

Currency BalanceOf(const QString& memberId)
{
    TMyADOQuery q;
    q.Prepare(QStringLiteral("select coalesce(M_Money, 0) from Member where M_ID = :id"));
    q.Param(QStringLiteral("id"), memberId);
    q.Open();
    // coalesce covers a null balance and IsEmpty a missing row; both come back as 0, so the result
    // cannot tell whether the member exists.
    return q.IsEmpty() ? Currency() : q.Fields(0).AsCurrency();
}

// Both functions keep the bare parent pointer, so the parent must outlive them; TF_M_Money passes
// itself and holds them as a member.
Followers DefaultFollowers(QWidget* parent)
{
    Followers f;
    f.sms = [parent](const AutomaticSms& sms) { SendAutomaticSms(sms, parent); };
    f.slip = [parent](const Printing::TPrint_Hycz& slip) { PrintTopUpTicket(slip, parent); };
    return f;
}

TopUpOutcome Run(const TopUpInput& in, const Followers& followers)
{
    TopUpOutcome out;
    // Taken once, so that the journal row, the SMS and the ticket are given the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    try {
        if (const auto refusal = Post(in, now)) {
            out.refusal = *refusal;
            return out;
        }
    } catch (const EDatabaseError& e) {
        out.error = e.Message();
        return out;
    }
    out.saved = true;
    // What the member holds now, counter sales of the meantime included.
    try {
        TMyADOQuery q;
        q.Prepare(QStringLiteral("select coalesce(M_Money, 0) as m, coalesce(M_Integral, 0) as p from Member"
                                  " where M_ID = :id"));
        q.Param(QStringLiteral("id"), in.memberId);
        q.Open();
        if (!q.IsEmpty()) {
            out.balance = q.FieldByName("m").AsCurrency();
            out.points = q.FieldByName("p").AsCurrency();
        }
    } catch (const EDatabaseError&) {
        // The top-up stands; the SMS and the ticket show what could be read.
    }
    // An unset follower is skipped, and the SMS and the ticket are decided independently of each
    // other.
    if (SmsTopUpOn && !in.phone.trimmed().isEmpty() && AutoSms::Usable() && followers.sms)
        followers.sms(TopUpSms(in, out.balance, out.points, now));
    if (in.printSlip && followers.slip)
        followers.slip(Slip(in.memberId, in.memberName, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                            out.balance, in.paid, in.bonus, CurrentUserName, in.account, in.remark));
    return out;
}

// The inner join drops journal rows whose member no longer exists. There is no "order by", so the
// caller must sort if order matters. Bind :pat only when withSearch is set, and put the wildcards
// into its value, since ilike adds none.
QString JournalSQL(bool withSearch)
{
    QString sql = QStringLiteral(
        "select m.M_ID, b.M_Name, m.M_DataTime, m.M_M_Money, m.M_Yh_Money,"
        " coalesce(m.M_M_Money, 0) + coalesce(m.M_Yh_Money, 0) as zje, m.Settlement, m.U_Name, m.M_M_bz"
        " from M_Money m join Member b on b.M_ID = m.M_ID"
        " where m.M_DataTime >= :d1 and m.M_DataTime < :d2");
    if (withSearch) sql += QStringLiteral(" and (m.M_ID ilike :pat or b.M_Name ilike :pat or b.M_NameShort ilike :pat)");
    return sql;
}

} // namespace StoredValue
