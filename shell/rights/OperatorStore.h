#pragma once
// Operators (table Users) and their warehouses (U_Ware): the checks and saves behind the
// operator list and its add and edit dialog, without any window.

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// What the add and edit dialog gathers.
struct OperatorInput {
    QString id;                // code of the edited operator; empty when adding
    QString oldName;           // name of the edited operator before the edit
    QString name;              // as typed (trimmed when saved)
    QString password;          // as typed (trimmed when saved)
    QString confirm;           // as typed
    bool backOffice = true;    // U_Ht
    bool frontOffice = false;  // U_Qt
    QStringList tickedWares;   // warehouses ticked in the list
    QStringList listedWares;   // every warehouse the list offers
    bool chainEnabled = false; // the branch box is in use
    QString chainId;
    QString chainName;

    bool IsNew() const { return id.isEmpty(); }
    // Editing with both password fields left blank keeps the stored password.
    bool KeepsPassword() const { return !IsNew() && password.trimmed().isEmpty() && confirm.trimmed().isEmpty(); }
};

enum class OperatorField { Name, Password };

struct OperatorProblem {
    OperatorField focus;
    QString message;
};

struct OperatorBranch {
    QString id;
    QString name;
};

namespace OperatorStore {

// Longest operator name: the name is written into every document and into working tables
// whose operator column holds 50 characters.
inline constexpr int kNameMaxLength = 50;

// Tables whose U_Name follows a rename of the operator, in the order they are updated.
const QStringList& RenameTables();

// Code of the next operator: the largest two-digit code plus one, at least two digits;
// "02" when there is none.
QString NextOperatorCode();

// Checks the input as the dialog's save does, in the dialog's order. Reads the database
// for a name already in use.
std::optional<OperatorProblem> Validate(const OperatorInput& input);

struct SaveResult {
    QString id;
    QString name;
    bool renamedCurrent = false; // the edited operator is the one logged in (state updated)
};

// Adds or updates the operator, its warehouses and (on a rename) its name in the history,
// in one transaction on RmoHelper. Call Validate first. A new operator starts with every
// right denied. The password is stored as a hash (empty: no password). Throws
// EDatabaseError after rolling everything back. When the edited operator is the one
// logged in, CurrentUserName and UserWareList follow after the commit.
SaveResult Save(const OperatorInput& input);

// Why the operator may not be deleted; nullopt when it may.
std::optional<QString> DeleteRefusal(const QString& name);
// Deletes the operator and its warehouses in one transaction. Documents keep the name.
// Throws EDatabaseError after rolling back.
void Delete(const QString& id, const QString& name);

// Lists for the dialog.
QStringList Warehouses();                                    // WareBasic in id order
QStringList OperatorWarehouses(const QString& operatorName); // its U_Ware rows
QVector<OperatorBranch> Branches();                          // Chain

} // namespace OperatorStore
