#pragma once
// Employees with their commission tiers, warehouses, settlement accounts and branches: the checks
// and saves behind their lists and dialogs, without any window.
//
// Every save, rename and deletion runs in one transaction: a refusal rolls it back and comes back
// as the message to show (titled "系统信息"); a database error rolls it back and throws
// EDatabaseError (shown as "保存失败"). Renames go through RenameEverywhere with each kind's list
// of tables.

#include "core/db/Currency.h"
#include "core/dm/RenameCascade.h"
#include "masterdata/partners/PartyStore.h"

#include <QList>
#include <QString>
#include <optional>

// Employees ---------------------------------------------------------------------------------------

struct EmployeeInput {
    bool isNew = true; // adding (the code edit is enabled)
    QString code;      // trimmed when saved
    QString name;      // trimmed when saved
    QString oldName;   // the name as loaded for a change
    QString section;   // department
    QString remark;
    bool stopped = false; // "是否禁用该员工"
};

// The commission modes (PersonnelBasic.Personnel_Tc).
enum class CommissionMode { None = 0, PerGoods = 1, SalesPercent = 2, ProfitPercent = 3, SalesAmount = 4 };

// One band of sales amount of a tiered mode: from start to end, earning value (a percentage in
// mode 2, an amount in mode 4).
struct CommissionTier {
    Currency start; // Tc_SX, entered under "等级上限："
    Currency end;   // Tc_XX, entered under "等级下限："
    Currency value; // Tc_JE
    QString description;
};

struct Commission {
    CommissionMode mode = CommissionMode::None;
    Currency profitPercent;       // mode 3 only
    QList<CommissionTier> tiers;  // modes 2 and 4 only, in the order entered
};

namespace EmployeeStore {

// The employee list (EmployeeListSQL of core/dm/EmployeeQueries.h).
QString ListSQL(bool withSearch, bool showStopped);
// "00001" for the first; empty when a code is not a number.
QString NextCode();
std::optional<PartyProblem> Validate(const EmployeeInput& input);
// Adds or updates the employee and, on a new name, renames it everywhere. Refusal: code in use.
std::optional<QString> Save(const EmployeeInput& input);
// Why the employee may not be deleted (it is named on a stock movement); nullopt when it may.
std::optional<QString> DeleteRefusal(const QString& code);
// Deletes the employee and its commission tiers (a later employee given the freed code must not
// inherit them), checking again inside the transaction.
std::optional<QString> Delete(const QString& code);
// Sets or clears "disabled".
void SetStopped(const QString& code, bool stopped);
const QList<RenameStep>& RenameSteps();

// The refusal of a tier whose end is below its start; the two compare as whole numbers.
std::optional<QString> CheckTier(Currency start, Currency end);
// "100.00至200.00元提成5.00%" (mode 2) or "...元" (mode 4).
QString TierDescription(CommissionMode mode, Currency start, Currency end, Currency value);
Commission LoadCommission(const QString& code);
// Writes the mode and its percentage, and replaces the employee's tiers by those of the mode
// (none unless the mode is tiered).
void SaveCommission(const QString& code, const Commission& commission);

} // namespace EmployeeStore

// Warehouses --------------------------------------------------------------------------------------

namespace WarehouseStore {

QString ListSQL();
// Adds the warehouse (name trimmed) and gives it to every operator; UserWareList is reloaded.
// Refusals: empty name, a warehouse of that name exists.
std::optional<QString> Add(const QString& name);
// Renames the warehouse and its name everywhere (nothing else when the name is unchanged).
std::optional<QString> Rename(const QString& oldName, const QString& newName);
// Refused while stock is kept in it.
std::optional<QString> DeleteRefusal(const QString& name);
std::optional<QString> Delete(const QString& name);
const QList<RenameStep>& RenameSteps();

} // namespace WarehouseStore

// Settlement accounts -----------------------------------------------------------------------------

struct SettlementInput {
    bool isNew = true;
    QString name;    // trimmed when saved
    QString oldName; // the name as loaded for a change
    Currency opening;
};

namespace SettlementStore {

QString ListSQL();
// True when any money row or movement names the account: its opening amount is then fixed and it
// cannot be deleted.
bool InUse(const QString& name);
// Adds or updates the account (the opening amount of an account in use stays as stored) and, on a
// new name, renames it everywhere its balance is summed from. Refusals: empty name, name exists.
std::optional<QString> Save(const SettlementInput& input);
std::optional<QString> DeleteRefusal(const QString& name);
std::optional<QString> Delete(const QString& name);
const QList<RenameStep>& RenameSteps();

} // namespace SettlementStore

// Branches ----------------------------------------------------------------------------------------

struct BranchInput {
    bool isNew = true;
    QString code; // trimmed when saved
    QString name; // trimmed when saved
    QString oldName;
    QString tel, address, remark;
    bool stopped = false; // "是否停止使用"
};

namespace BranchStore {

inline const QString kHeadOffice = QStringLiteral("01");
// Branches in use, or all of them.
QString ListSQL(bool showStopped);
std::optional<PartyProblem> Validate(const BranchInput& input);
// Refusals: code exists (adding), the head office stopped.
std::optional<QString> Save(const BranchInput& input);
std::optional<QString> DeleteRefusal(const QString& code);
std::optional<QString> Delete(const QString& code);
const QList<RenameStep>& RenameSteps();

} // namespace BranchStore
