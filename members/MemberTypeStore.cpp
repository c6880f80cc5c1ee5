/*
 * Checks, saves, deletes and lists the rows of Member_Type. Validate looks at the typed input
 * alone and belongs before Save, which does not repeat it and tests only what needs the database:
 * that the name is free and the row still exists. Save and Delete work inside
 * InRefusableTransaction and give back a refusal text, or nullopt when all went well. Members
 * carry the type's name instead of its id, so a rename has to be written into their rows too, and
 * a deletion first looks for the name among them.
 */
#include "members/MemberTypeStore.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/RenameCascade.h"
#include "members/MemberStore.h"
#include "platform/TypedNumber.h"

namespace {

// Where a type's name is written besides the type itself.
const QList<RenameStep>& RenameSteps()
{
    // Each step gives a table and its column with the type name. A further table that stores the
    // name needs a step here, or a rename leaves the old name in it.
    static const QList<RenameStep> steps = {
        {QStringLiteral("Member"), QStringLiteral("M_Type"), QString()},
        {QStringLiteral("Member_dzl"), QStringLiteral("hylx"), QString()},
    };
    return steps;
}

} // namespace

namespace MemberTypeStore {

QString RangeText(Currency lower, Currency upper)
{
    // Only two zeros mean no range. A lower bound of 0 with an upper bound of 500 still prints
    // "升级区间为：0.00元至500.00元".
    if (lower.IsZero() && upper.IsZero()) return QStringLiteral("无");
    return QStringLiteral("升级区间为：") + lower.ToString(2) + QStringLiteral("元至") + upper.ToString(2) +
           QStringLiteral("元");
}

QString RateText(Currency rate)
{
    return rate.ToString(2) + QStringLiteral("折");
}

std::optional<MemberTypeProblem> Validate(const MemberTypeInput& in)
{
    if (in.name.trimmed().isEmpty()) return MemberTypeProblem{MemberTypeField::Name, QStringLiteral("会员类型不能为空！")};
    // 0 and 1 are both rates a type may have (1 = full price).
    if (in.rate < Currency() || in.rate > Currency::FromInt(1))
        return MemberTypeProblem{MemberTypeField::Rate, QStringLiteral("折扣率应该大于0小于1，请重新输入！")};
    // Spending bounds and yuan per point have no meaning below 0: a negative yuan per point would take
    // points away with every sale.
    for (const auto& [field, figure] : {std::pair{MemberTypeField::Lower, in.lower}, std::pair{MemberTypeField::Upper, in.upper}})
        if (figure < Currency()) return MemberTypeProblem{field, TypedNumber::InvalidMessage()};
    // Equal bounds pass, so the default 0 and 0 is accepted. A lower bound of 1000 with the upper
    // one left at 0 is refused: 0 does not stand for "no limit".
    if (in.upper < in.lower)
        return MemberTypeProblem{MemberTypeField::Lower,
                                 QStringLiteral("升级区间的上限不能小于下限，请重新输入！")};
    if (in.perPoint < Currency()) return MemberTypeProblem{MemberTypeField::PerPoint, TypedNumber::InvalidMessage()};
    return std::nullopt;
}

std::optional<QString> Save(const MemberTypeInput& in, int* savedId)
{
    const QString name = in.name.trimmed();
    return InRefusableTransaction([&]() -> std::optional<QString> {
        TMyADOQuery q;
        // Types are written one at a time, so that two saves cannot both take a free name.
        q.Prepare(QStringLiteral("lock table Member_Type in share row exclusive mode"));
        // The lock has to come before the look for the name and lasts until the transaction ends;
        // plain reads of the table go on meanwhile.
        q.ExecSQL();
        // The id condition leaves out the type being changed, so saving it under its own name is
        // no clash.
        q.Prepare(QStringLiteral("select 1 from Member_Type where M_T_Name = :name and id <> :id"));
        q.Param(QStringLiteral("name"), name);
        q.Param(QStringLiteral("id"), in.id);
        q.Open();
        if (!q.IsEmpty()) return QStringLiteral("该会员类型名称已经存在，请重新输入！");
        if (in.id == 0) {
            q.Prepare(QStringLiteral("insert into Member_Type(M_T_Name,Dzl,M_T_Jf,sx,xx,sjbz)"
                                      " values(:name,:rate,:jf,:upper,:lower,:text) returning id"));
        } else {
            q.Prepare(QStringLiteral("update Member_Type set M_T_Name=:name,Dzl=:rate,M_T_Jf=:jf,sx=:upper,xx=:lower,"
                                      "sjbz=:text where id=:id returning id"));
            q.Param(QStringLiteral("id"), in.id);
        }
        q.Param(QStringLiteral("name"), name);
        q.Param(QStringLiteral("rate"), in.rate);
        q.Param(QStringLiteral("jf"), in.perPoint);
        q.Param(QStringLiteral("upper"), in.upper);
        q.Param(QStringLiteral("lower"), in.lower);
        // The range is also kept as text, so it has to be written together with the bounds it is
        // made from.
        q.Param(QStringLiteral("text"), RangeText(in.lower, in.upper));
        q.Open();
        // An insert gives back its new id, so an empty result comes from an update whose id
        // matches no row.
        if (q.IsEmpty()) return QStringLiteral("该会员类型已不存在！");
        if (savedId) *savedId = q.FieldByName("id").AsInteger();
        if (in.id != 0 && name != in.oldName) RenameEverywhere(RenameSteps(), name, in.oldName);
        return std::nullopt;
    });
}

namespace {

// The type's row is locked when `lock`; nullopt also for a type that is gone.
std::optional<QString> Refusal(int id, bool lock, bool* exists = nullptr)
{
    TMyADOQuery q;
    // One row answers two questions: no row means the type is gone, and `used` tells whether a
    // member has its name. With the lock, the type cannot be renamed or deleted by others between
    // this check and the delete.
    q.Prepare(QStringLiteral("select exists(select 1 from Member m where m.M_Type = t.M_T_Name) as used"
                              " from Member_Type t where t.id = :id%1")
                   .arg(lock ? QStringLiteral(" for update") : QString()));
    q.Param(QStringLiteral("id"), id);
    q.Open();
    if (exists) *exists = !q.IsEmpty();
    if (!q.IsEmpty() && q.FieldByName("used").AsBoolean()) return QStringLiteral("该类型已经有会员在使用，不能删除！");
    return std::nullopt;
}

} // namespace

// Takes no lock, so the answer can be out of date by the time of the deletion; Delete asks again
// under the lock.
std::optional<QString> DeleteRefusal(int id)
{
    return Refusal(id, false);
}

std::optional<QString> Delete(int id)
{
    return InRefusableTransaction([&]() -> std::optional<QString> {
        bool exists = false;
        if (auto refusal = Refusal(id, true, &exists)) return refusal;
        // A type already gone counts as deleted, not as a refusal.
        if (!exists) return std::nullopt;
        TMyADOQuery q;
        q.Prepare(QStringLiteral("delete from Member_Type where id = :id"));
        q.Param(QStringLiteral("id"), id);
        q.ExecSQL();
        return std::nullopt;
    });
}

QStringList Names()
{
    return MemberStore::FirstColumn(QStringLiteral("select M_T_Name from Member_Type order by id"));
}

QString ListSQL()
{
    return QStringLiteral("select id, M_T_Name, Dzl, M_T_Jf, sjbz, xx, sx from Member_Type order by id");
}

} // namespace MemberTypeStore
