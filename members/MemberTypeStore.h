#pragma once
// Member types (Member_Type): the checks and saves behind the type editor and the types page.
//
// A type carries the discount rate the counter grants, the yuan of spending per point and the
// spending range by which the counter moves members with automatic upgrade into it: the lower bound
// in `xx`, the upper bound in `sx` (as the counter's posting reads them). Members refer to their type
// by name, so a name may belong to one type only, and a rename reaches the members (and the goods
// discount rates of the type) in the same transaction.

#include "core/db/Currency.h"

#include <QList>
#include <QString>
#include <optional>

enum class MemberTypeField { Name, Rate, Lower, Upper, PerPoint, None };

struct MemberTypeProblem {
    MemberTypeField focus;
    QString message;
};

struct MemberTypeInput {
    int id = 0;        // 0: a new type
    QString name;      // trimmed when saved
    QString oldName;   // the name as loaded for a change
    Currency rate = Currency::FromInt(1);
    Currency perPoint; // yuan of spending per point
    Currency lower;    // xx
    Currency upper;    // sx
};

namespace MemberTypeStore {

// "升级区间为：1000.00元至5000.00元", or "无" when both bounds are 0.
QString RangeText(Currency lower, Currency upper);
// A type's discount as the lists show it: "0.95折".
QString RateText(Currency rate);

// The checks before the transaction: the name, a rate from 0 to 1, bounds not below 0 and in order,
// yuan per point not below 0 (a negative figure: "请输入有效的数值！" on its field; 0 earns no points).
std::optional<MemberTypeProblem> Validate(const MemberTypeInput& input);

// Adds the type, or changes it by id (a new name reaches every member of the old one). Refusals: a
// name that another type has, a type that no longer exists. Returns the id saved through *savedId.
std::optional<QString> Save(const MemberTypeInput& input, int* savedId = nullptr);

// Why the type may not be deleted (a member has its name); nullopt when it may.
std::optional<QString> DeleteRefusal(int id);
// Deletes the type by id unless a member has its name ("该类型已经有会员在使用，不能删除！").
std::optional<QString> Delete(int id);

// The type names in id order.
QStringList Names();

// The types list: every column, in id order.
QString ListSQL();

} // namespace MemberTypeStore
