#pragma once
// Stored value of members: the top-up bonus rules (hyczyh), the top-up itself and its journal, without
// any window.
//
// A top-up is one transaction: the member's stored value moves by the amount received plus the bonus
// (a relative update, so that a counter sale debiting the same member meanwhile is not lost) and one
// journal row in M_Money records it with the receiving account's balance after the amount received.
// A negative amount is a withdrawal; it may take the stored value down to 0, never below. The top-up
// writes no operation log. Only after the commit does the member get the SMS and the ticket print;
// neither of them can undo the top-up.

#include "appkit/PrintDispatch.h"
#include "core/db/Currency.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

struct AutomaticSms;

namespace StoredValue {

// ---- Bonus rules.
struct Rule {
    int id = 0;       // 0: a new rule
    QString name;     // mc, trimmed when saved
    QString paidText; // the threshold as typed (czje)
    QString bonusText; // the bonus as typed (yhje)
};
// "储值[" + threshold as typed + "]元，赠送[" + bonus as typed + "]元".
QString RuleText(const QString& paidText, const QString& bonusText);
// Adds or changes the rule; the refusal "优惠名称不能为空！" (or an amount that is no number). The id
// saved comes back through *savedId.
std::optional<QString> SaveRule(const Rule& rule, int* savedId = nullptr);
void DeleteRule(int id);
// Every rule in id order: id, mc, czje, yhje, bz.
QString RulesSQL();
// The bonus for an amount received: the largest bonus among the rules whose threshold is at most the
// amount; 0 when none applies. Rules do not add up.
Currency ProposeBonus(Currency paid);

// ---- The amount boxes' key filter. True when the key may go into the text at the caret: Backspace
// ('\b'), the digits, "+", "-" and "."; a sign only at the start of a text holding none; one "." only,
// not in front of a sign and with at most two characters after it; no third decimal.
bool AmountKeyAccepted(const QString& text, int caret, QChar key);

// ---- The top-up.
struct TopUpInput {
    QString memberId;
    QString memberName;
    QString phone;   // M_Tel, for the SMS
    Currency paid;   // 实收金额
    Currency bonus;  // 赠送金额
    QString account; // receiving settlement account
    QString remark;
    bool printSlip = false; // "保存后打印小票"
    // The top-up's identity while its window shows it (docs::NewSheetIdentity): saved once, a second
    // save of the same top-up is refused. Empty: not checked.
    QString sheet;
};

// What follows a committed top-up; the defaults send the member's SMS (the automatic-SMS protocol
// with its dialog) and print the ticket on the receipt printer (through the kit's print dispatch).
struct Followers {
    std::function<void(const AutomaticSms&)> sms;
    std::function<void(const Printing::TPrint_Hycz&)> slip;
};
Followers DefaultFollowers(QWidget* parent);

struct TopUpOutcome {
    bool saved = false;
    QString refusal; // shown under "系统信息", nothing written
    QString error;   // a database error, shown under "保存失败", nothing written
    Currency balance; // Member.M_Money after the commit
    Currency points;  // Member.M_Integral after the commit
};

// The checks before anything is written ("请先选择收款账户！").
std::optional<QString> Validate(const TopUpInput& input);
// An amount received of 0 is refused ("实收金额不能为0，请重新输入！"): a box left empty or holding a
// text that is no figure never becomes a top-up of 0.00. A negative amount is a withdrawal.
std::optional<QString> PaidRefusal(Currency paid);
// A bonus rides on money received: with an amount received below 0 (a withdrawal) a bonus other than 0
// is refused ("取出储值时赠送金额只能为0！"), never netted against the withdrawal.
std::optional<QString> BonusRefusal(Currency paid, Currency bonus);
// Writes the top-up in one transaction; a refusal (no such member, the stored value would fall below
// 0) rolls back and comes back; a database error rolls back and throws EDatabaseError.
std::optional<QString> Post(const TopUpInput& input, const QDateTime& now = QDateTime::currentDateTime());
// Validate, Post, then the SMS (only with the top-up switch on and a phone) and the ticket (only
// when asked), each after the commit.
TopUpOutcome Run(const TopUpInput& input, const Followers& followers);

// The SMS of a committed top-up, its template filled with the balance and points after it.
AutomaticSms TopUpSms(const TopUpInput& input, Currency balance, Currency points, const QDateTime& now);
// The ticket of a top-up or of a journal row; `balance` is the member's stored value now.
Printing::TPrint_Hycz Slip(const QString& memberId, const QString& name, const QString& time, Currency balance,
                           Currency paid, Currency bonus, const QString& user, const QString& account,
                           const QString& remark);
// The member's stored value now; 0 for a member that is gone.
Currency BalanceOf(const QString& memberId);

// ---- The journal: M_Money rows with the member's name, of a period (:d1 the first day's start, :d2
// the start of the day after the last), and with the search (:pat) in number, name or short code.
QString JournalSQL(bool withSearch);

} // namespace StoredValue
