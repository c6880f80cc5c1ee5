/*
 * Reads, checks and writes rows of Member, together with the journal rows in M_Money and
 * M_Integral that account for opening values and points changes. Input is checked by Validate and
 * stored by Save, which runs AddMember or UpdateMember in one transaction; Load fills the same
 * MemberInput for an edit, including the loaded figures against which UpdateMember measures the
 * change. Counter sales, recognised by kCounterBusiness, freeze a member's points and spending and
 * bar its deletion, so both writers test for them after locking the row. Save, Delete and
 * ChangeCard return a refusal text, or nullopt when nothing was refused.
 */
#include "members/MemberStore.h"
#include "platform/CodeText.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/dm/UseLog.h"
#include "core/stock/StockLots.h"
#include "core/util/ShortCode.h"

#include <QDateTime>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Counter sales carry the member's number in the movements' party code.
const QString kCounterBusiness =
    QStringLiteral("exists(select 1 from StockChange where DW_ID = :id and id like 'LS%')");

// A plain read that takes no lock; AddMember and ChangeCard call it inside their transaction
// before they write.
bool MemberExists(const QString& id)
{
    TMyADOQuery q;
    q.Prepare(QStringLiteral("select 1 from Member where M_ID = :id"));
    q.Param(QStringLiteral("id"), id);
    q.Open();
    return !q.IsEmpty();
}

} // namespace

namespace MemberStore {

// Writes the journal row only; the total in Member is the caller's to change. The points are a
// signed change: an edit from 50 to 30 is recorded as -20.
void InsertPointsRow(const QString& id, Currency points, const QString& remark)
{
    TMyADOQuery q;
    q.Prepare(QStringLiteral("insert into M_Integral(M_id,Date_Time,Integral,U_Name,Integral_bz)"
                              " values(:id,:dt,:points,:user,:bz)"));
    q.Param(QStringLiteral("id"), id);
    // Kept to the minute, whereas a deposit row is kept to the second.
    q.Param(QStringLiteral("dt"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    q.Param(QStringLiteral("points"), points);
    q.Param(QStringLiteral("user"), CurrentUserName);
    q.Param(QStringLiteral("bz"), remark);
    q.ExecSQL();
}

// Writes the journal row only; AddMember sets M_Money in Member itself. Received and bonus are
// stored apart, and only the received part enters the account balance, since no money came in for
// the bonus.
void InsertDepositRow(const QString& id, Currency received, Currency bonus, const QString& remark,
                      const std::optional<QString>& account, const QDateTime& now)
{
    // The kept balance of the receiving account after this receipt (an entry without an account
    // moves no balance and records none).
    const Currency balance = account ? StockLots().AccountBalance(*account, received) : Currency();
    TMyADOQuery q;
    q.Prepare(QStringLiteral("insert into M_Money(M_ID,M_DataTime,M_M_Money,M_Yh_Money,U_Name,M_M_bz,Settlement,"
                              "Chain_ID,dqje) values(:id,:dt,:received,:bonus,:user,:bz,:account,:chain,:dqje)"));
    q.Param(QStringLiteral("id"), id);
    q.Param(QStringLiteral("dt"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    q.Param(QStringLiteral("received"), received);
    q.Param(QStringLiteral("bonus"), bonus);
    q.Param(QStringLiteral("user"), CurrentUserName);
    q.Param(QStringLiteral("bz"), remark);
    // Without an account a null string is bound, not an empty text.
    q.Param(QStringLiteral("account"), account ? QVariant(*account) : QVariant(QMetaType(QMetaType::QString)));
    q.Param(QStringLiteral("chain"), CurrentChainID);
    q.Param(QStringLiteral("dqje"), balance);
    q.ExecSQL();
}

// Tells three results apart: an empty text for no birthday (0 and 0), nullopt for an impossible
// one, and MM-dd otherwise. Month 3, day 15 gives 03-15; month 3 with day 0 gives nullopt. Day 29
// of month 2 passes the first check but gives nullopt when the year is not a leap year.
std::optional<QString> BirthdayText(int month, int day, int year)
{
    if (month == 0 && day == 0) return QString();
    // The day must exist in a leap year and in the year given.
    if (!QDate(2000, month, day).isValid()) return std::nullopt;
    const QDate d(year, month, day);
    if (!d.isValid()) return std::nullopt;
    return d.toString(QStringLiteral("MM-dd"));
}

// Returns the first problem found, with the field it belongs to, so the order of the tests decides
// which message the operator sees when several fields are wrong.
std::optional<MemberProblem> Validate(const MemberInput& in, int year)
{
    if (in.id.trimmed().isEmpty())
        return MemberProblem{MemberField::Id, QStringLiteral("会员编号不能为空，请重新输入！")};
    // The form of the number is checked only for a new member; a number already stored can be
    // edited whatever its form.
    if (in.isNew) {
        const QString refusal = CodeText::Refusal(in.id.trimmed(), QStringLiteral("会员编号"));
        if (!refusal.isEmpty()) return MemberProblem{MemberField::Id, refusal};
    }
    if (in.name.trimmed().isEmpty())
        return MemberProblem{MemberField::Name, QStringLiteral("会员姓名不能为空，请重新输入！")};
    if (in.type.isEmpty())
        return MemberProblem{MemberField::Type, QStringLiteral("会员类型不能为空，请重新输入！")};
    // With keepPassword set, both password fields are ignored here, and UpdateMember leaves M_Pass
    // alone.
    if (!in.keepPassword && in.password.trimmed() != in.confirm.trimmed())
        return MemberProblem{MemberField::Password, QStringLiteral("两次输入的密码不相同，请重新输入！")};
    // Tests the optional and not the text in it, so a birthday left blank passes.
    if (!BirthdayText(in.birthMonth, in.birthDay, year))
        return MemberProblem{MemberField::BirthMonth, QStringLiteral("请输入正确的会员生日！")};
    // Only a new member's stored value is written by Save; UpdateMember never sets M_Money, so the
    // figure needs no check on an edit.
    if (in.isNew && in.storedValue < Currency())
        return MemberProblem{MemberField::StoredValue, QStringLiteral("卡内金额不能小于0，请重新输入！")};
    return std::nullopt;
}

std::optional<QString> ValidateDeposit(const OpeningDeposit& d)
{
    // A received amount of 0 is accepted; the opening value is then recorded entirely as bonus.
    if (d.account.isEmpty()) return QStringLiteral("请先选择收款账户！");
    if (d.received < Currency()) return QStringLiteral("实收金额不能小于0，请重新输入！");
    return std::nullopt;
}

namespace {

// Binds the parameters that the insert and the update have in common. Both statements must name
// each of them, so a column added here has to be added to both texts.
void BindCommon(TMyADOQuery& q, const MemberInput& in, const QString& id)
{
    q.Param(QStringLiteral("id"), id);
    q.Param(QStringLiteral("name"), in.name);
    // Derived again on each save, so a search by short code follows a changed name.
    q.Param(QStringLiteral("short"), MakeShortCode(in.name));
    q.Param(QStringLiteral("type"), in.type);
    // A missing joining date becomes today, while a missing expiry below is stored as an empty
    // text.
    q.Param(QStringLiteral("joined"), in.joinDate.isValid() ? in.joinDate.toString(kDateFormat)
                                                            : QDate::currentDate().toString(kDateFormat));
    q.Param(QStringLiteral("state"), in.disabled ? 1 : 0);
    q.Param(QStringLiteral("expiry"), in.expiry.isValid() ? in.expiry.toString(kDateFormat) : QString());
    q.Param(QStringLiteral("sex"), in.sex);
    q.Param(QStringLiteral("lunar"), in.lunar ? QStringLiteral("1") : QStringLiteral("0"));
    // A refused birthday is written as empty here; the message about it comes from Validate, which
    // Save does not call.
    q.Param(QStringLiteral("birthday"), BirthdayText(in.birthMonth, in.birthDay).value_or(QString()));
    q.Param(QStringLiteral("tel"), in.tel);
    q.Param(QStringLiteral("credentials"), in.credentials);
    q.Param(QStringLiteral("address"), in.address);
    q.Param(QStringLiteral("remark"), in.remark);
    q.Param(QStringLiteral("user"), CurrentUserName);
    q.Param(QStringLiteral("zdsj"), in.autoUpgrade ? 1 : 0);
}

std::optional<QString> AddMember(const MemberInput& in, const QString& id, const std::optional<OpeningDeposit>& deposit)
{
    if (MemberExists(id)) return QStringLiteral("该会员编号已经存在，请重新输入！");
    TMyADOQuery q;
    q.Prepare(QStringLiteral("insert into Member(M_ID,M_Name,M_NameShort,M_Type,M_Integral,M_Money,M_Consume,M_Pass,"
                              "Add_RQ,M_State,End_Data,M_Sex,BirState,M_Birthday,M_Tel,M_Credentials,M_Address,M_Bz,"
                              "U_Name,zdsj,Chain_ID) values(:id,:name,:short,:type,:points,:money,:consume,:pass,"
                              ":joined,:state,:expiry,:sex,:lunar,:birthday,:tel,:credentials,:address,:remark,:user,"
                              ":zdsj,:chain)"));
    BindCommon(q, in, id);
    q.Param(QStringLiteral("points"), in.points);
    // The full opening value goes straight into the card balance; the deposit row below only
    // documents it.
    q.Param(QStringLiteral("money"), in.storedValue);
    q.Param(QStringLiteral("consume"), in.consume);
    q.Param(QStringLiteral("pass"), in.password);
    q.Param(QStringLiteral("chain"), CurrentChainID);
    q.ExecSQL();
    // The deposit can be dereferenced because Save refuses a new member with a non-zero value and
    // no deposit. What was not received counts as bonus: value 500 with 450 received records a
    // bonus of 50.
    if (!in.storedValue.IsZero())
        InsertDepositRow(id, deposit->received, in.storedValue - deposit->received,
                         QStringLiteral("添加会员时交费"), deposit->account);
    if (in.points != 0) InsertPointsRow(id, Currency::FromInt(in.points), QStringLiteral("添加会员时增加积分"));
    return std::nullopt;
}

std::optional<QString> UpdateMember(const MemberInput& in, const QString& id)
{
    // The row is locked, and its counter business checked under the lock: a member the counter
    // has served since the dialog opened keeps its points and spending.
    TMyADOQuery q;
    // The row lock lasts until the transaction ends, so it still holds when the update below runs
    // on the same query object.
    q.Prepare(QStringLiteral("select %1 as busy from Member where M_ID = :id for update").arg(kCounterBusiness));
    q.Param(QStringLiteral("id"), id);
    q.Open();
    if (q.IsEmpty()) return QStringLiteral("该会员已不存在！");
    const bool figures = !q.FieldByName("busy").AsBoolean();
    // Points and spending are saved as differences from what Load read, so a change made elsewhere
    // in the meantime survives. Loaded 100, edited to 130, now 110 in the table: 30 is added and
    // the result is 140.
    const int pointsChange = in.points - in.loadedPoints;
    const Currency consumeChange = in.consume - in.loadedConsume;

    QString sql = QStringLiteral("update Member set M_Name=:name,M_NameShort=:short,M_Type=:type,Add_RQ=:joined,"
                                 "M_State=:state,End_Data=:expiry,M_Sex=:sex,BirState=:lunar,M_Birthday=:birthday,"
                                 "M_Tel=:tel,M_Credentials=:credentials,M_Address=:address,M_Bz=:remark,"
                                 "U_Name=:user,zdsj=:zdsj");
    // The optional parts of the text and the binds below follow the same two flags, keepPassword
    // and figures, and must be changed together.
    if (!in.keepPassword) sql += QStringLiteral(",M_Pass=:pass");
    // coalesce makes an empty figure count as 0; null plus a number would stay null.
    if (figures)
        sql += QStringLiteral(",M_Integral=coalesce(M_Integral,0)+:dpoints,M_Consume=coalesce(M_Consume,0)+:dconsume");
    q.Prepare(sql + QStringLiteral(" where M_ID=:id"));
    BindCommon(q, in, id);
    if (!in.keepPassword) q.Param(QStringLiteral("pass"), in.password);
    if (figures) {
        q.Param(QStringLiteral("dpoints"), pointsChange);
        q.Param(QStringLiteral("dconsume"), consumeChange);
    }
    q.ExecSQL();
    // When the figures are frozen, the edited points are dropped without a refusal, so no journal
    // row may claim a change either.
    if (figures && pointsChange != 0)
        InsertPointsRow(id, Currency::FromInt(pointsChange), QStringLiteral("修改会员时调整积分"));
    return std::nullopt;
}

} // namespace

// The number is trimmed once and handed on, so the checks and both statements use the same text.
// Refusals that need no database come before the transaction. Blank names or types and differing
// passwords are Validate's to catch.
std::optional<QString> Save(const MemberInput& in, const std::optional<OpeningDeposit>& deposit)
{
    const QString id = in.id.trimmed();
    if (in.isNew && !in.storedValue.IsZero()) {
        if (!deposit) return QStringLiteral("请先选择收款账户！");
        if (auto refusal = ValidateDeposit(*deposit)) return refusal;
    }
    if (in.isNew && in.storedValue < Currency()) return QStringLiteral("卡内金额不能小于0，请重新输入！");
    if (in.isNew) {
        const QString refusal = CodeText::Refusal(id, QStringLiteral("会员编号"));
        if (!refusal.isEmpty()) return refusal;
    }
    return InRefusableTransaction(
        [&]() -> std::optional<QString> { return in.isNew ? AddMember(in, id, deposit) : UpdateMember(in, id); });
}

// Returns nullopt when there is no such member. The result is ready for Save as an edit.
std::optional<MemberRecord> Load(const QString& id)
{
    TMyADOQuery q;
    q.Prepare(QStringLiteral("select m.*, coalesce(M_Pass,'') <> '' as has_pass, %1 as busy from Member m"
                              " where M_ID = :id")
                   .arg(kCounterBusiness));
    q.Param(QStringLiteral("id"), id);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    MemberRecord r;
    MemberInput& in = r.input;
    in.isNew = false;
    in.id = q.FieldByName("M_ID").AsString();
    in.name = q.FieldByName("M_Name").AsString();
    in.type = q.FieldByName("M_Type").AsString();
    // Rounds to whole points first, so that dividing the scaled units by kScale leaves no
    // remainder.
    in.points = int(q.FieldByName("M_Integral").AsCurrency().Rounded(0).Units() / Currency::kScale);
    in.storedValue = q.FieldByName("M_Money").AsCurrency();
    in.consume = q.FieldByName("M_Consume").AsCurrency();
    // The baseline for UpdateMember's differences; a dialog must leave these two fields as they
    // are and change only points and consume.
    in.loadedPoints = in.points;
    in.loadedConsume = in.consume;
    // The password is not handed out; hasPassword tells only whether one is set. An edit that does
    // not touch it keeps the stored one.
    in.keepPassword = true;
    // Only the first ten characters are parsed, so a time after the date does no harm. Unreadable
    // text gives an invalid date.
    in.joinDate = QDate::fromString(q.FieldByName("Add_RQ").AsString().left(10), kDateFormat);
    in.disabled = q.FieldByName("M_State").AsInteger() != 0;
    in.expiry = QDate::fromString(q.FieldByName("End_Data").AsString().left(10), kDateFormat);
    in.sex = q.FieldByName("M_Sex").AsString();
    in.lunar = q.FieldByName("BirState").AsString().trimmed() == QLatin1String("1");
    const QString birthday = q.FieldByName("M_Birthday").AsString();
    // Splits MM-dd: 03-15 gives 3 and 15. An empty text gives 0 and 0, which BirthdayText turns
    // back into an empty text.
    in.birthMonth = birthday.mid(0, 2).toInt();
    in.birthDay = birthday.mid(3, 2).toInt();
    in.tel = q.FieldByName("M_Tel").AsString();
    in.credentials = q.FieldByName("M_Credentials").AsString();
    in.address = q.FieldByName("M_Address").AsString();
    in.remark = q.FieldByName("M_Bz").AsString();
    in.autoUpgrade = q.FieldByName("zdsj").AsInteger() != 0;
    r.hasPassword = q.FieldByName("has_pass").AsBoolean();
    r.counterBusiness = q.FieldByName("busy").AsBoolean();
    return r;
}

// Answers for the moment only, without a lock; UpdateMember and Delete ask again under theirs. The
// select has no table, so it yields one row even for an unknown number.
bool HasCounterBusiness(const QString& id)
{
    TMyADOQuery q;
    q.Prepare(QStringLiteral("select %1 as busy").arg(kCounterBusiness));
    q.Param(QStringLiteral("id"), id);
    q.Open();
    return q.FieldByName("busy").AsBoolean();
}

std::optional<QString> Delete(const QString& id)
{
    return InRefusableTransaction([&]() -> std::optional<QString> {
        TMyADOQuery q;
        q.Prepare(QStringLiteral("select %1 as busy from Member where M_ID = :id for update").arg(kCounterBusiness));
        q.Param(QStringLiteral("id"), id);
        q.Open();
        // A member that is already gone counts as deleted, not as a refusal.
        if (q.IsEmpty()) return std::nullopt;
        if (q.FieldByName("busy").AsBoolean()) return QStringLiteral("该会员已经发生过业务，不能删除！");
        q.Prepare(QStringLiteral("delete from Member where M_ID = :id"));
        q.Param(QStringLiteral("id"), id);
        q.ExecSQL();
        return std::nullopt;
    });
}

// Gives a member a new number by rewriting it wherever these tables hold it. An existing member's
// own number is refused too, because MemberExists finds it.
std::optional<QString> ChangeCard(const QString& oldId, const QString& newIdTyped, const QString& remark)
{
    const QString newId = newIdTyped.trimmed();
    if (newId.isEmpty()) return QStringLiteral("更换的新卡号不能为空！");
    const QString refusal = CodeText::Refusal(newId, QStringLiteral("新卡号"));
    if (!refusal.isEmpty()) return refusal;
    return InRefusableTransaction([&]() -> std::optional<QString> {
        if (MemberExists(newId)) return QStringLiteral("该会员卡号已经存在，请重新输入！");
        TMyADOQuery q;
        // Locks the old row before anything moves, so two card changes of the same member run one
        // after the other and the second finds the old number gone.
        q.Prepare(QStringLiteral("select 1 from Member where M_ID = :old for update"));
        q.Param(QStringLiteral("old"), oldId);
        q.Open();
        if (q.IsEmpty()) return QStringLiteral("该会员已不存在！");
        // In StockChange and PJ_CK only the counter's LS rows are moved; other rows with the same
        // code are left alone. Another table that keeps the member's number needs its own entry
        // here, with both :new and :old.
        static const char* const kMoves[] = {
            "update Member set M_ID = :new where M_ID = :old",
            "update M_Money set M_ID = :new where M_ID = :old",
            "update M_Integral set M_id = :new where M_id = :old",
            "update StockChange set DW_ID = :new where DW_ID = :old and id like 'LS%'",
            "update PJ_CK set C_id = :new where C_id = :old and id like 'LS%'",
        };
        for (const char* sql : kMoves) {
            q.Prepare(QLatin1String(sql));
            q.Param(QStringLiteral("new"), newId);
            q.Param(QStringLiteral("old"), oldId);
            q.ExecSQL();
        }
        WriteUseLog(QStringLiteral("会员换卡：由卡号") + oldId + QStringLiteral(" 换成") + newId +
                    QStringLiteral(" 备注：") + remark);
        return std::nullopt;
    });
}

// Proposes the highest number plus one, padded to five digits: after 41 comes 00042. It reserves
// nothing; AddMember still checks that the number is free.
QString NewMemberID()
{
    if (!AutoMemberCode) return QString();
    TMyADOQuery q;
    // A number reads as a whole number when, trimmed, it is digits (an optional sign first) within
    // the range of an int; a blank one reads as 0. One number that does not read leaves no proposal:
    // the operator types the number.
    q.Prepare(QStringLiteral("select bool_and(n is not null and n between -2147483648 and 2147483647) as readable,"
                              " coalesce(max(n), 0) + 1 as next"
                              " from (select case when trim(M_ID) = '' then 0"
                              " when trim(M_ID) ~ '^[+-]?[0-9]{1,18}$' then trim(M_ID)::bigint end as n"
                              " from Member where M_ID is not null) m"));
    q.Open();
    // Over an empty table bool_and gives null, which is no obstacle: the maximum then counts as 0
    // and the proposal is 00001.
    if (!q.FieldByName("readable").IsNull() && !q.FieldByName("readable").AsBoolean()) return QString();
    const qint64 next = q.FieldByName("next").AsString().toLongLong();
    // The sign is put before the padding, so -7 becomes -00007; padding the signed text would
    // place zeros ahead of the minus.
    if (next < 0) return QLatin1Char('-') + QString::number(-next).rightJustified(5, QLatin1Char('0'));
    return QString::number(next).rightJustified(5, QLatin1Char('0'));
}

// The caller must bind :pat when withSearch is set and :type when oneType is set, and neither
// otherwise. Rows without a number are left out of the list.
QString ListSQL(bool withSearch, bool oneType, bool showDisabled)
{
    QString sql = QStringLiteral("select M_ID, M_Name, M_Type, M_Integral, M_Money, M_Consume, M_State, Add_RQ, M_Sex,"
                                 " M_Birthday, End_Data, M_Tel, M_Credentials, M_Address, M_Bz, zdsj"
                                 " from Member where coalesce(M_ID,'') <> ''");
    if (withSearch)
        sql += QStringLiteral(" and (M_ID ilike :pat or M_Name ilike :pat or M_NameShort ilike :pat or M_Tel ilike :pat)");
    if (oneType) sql += QStringLiteral(" and M_Type = :type");
    // A member whose state was never filled in counts as usable.
    if (!showDisabled) sql += QStringLiteral(" and coalesce(M_State,0) = 0");
    return sql + QStringLiteral(" order by M_ID");
}

// Returns the first column of each row in the query's order, and an empty list when there are no
// rows. The text is run as it is, with no parameters bound.
QStringList FirstColumn(const QString& sql)
{
    TMyADOQuery q;
    q.Prepare(sql);
    q.Open();
    QStringList values;
    for (q.First(); !q.Eof(); q.Next())
        values << q.Fields(0).AsString();
    return values;
}

QStringList AccountNames()
{
    // The table and its name column are both called Settlement.
    return FirstColumn(QStringLiteral("select Settlement from Settlement order by Settlement"));
}

} // namespace MemberStore
