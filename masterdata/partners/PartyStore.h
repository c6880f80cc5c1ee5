#pragma once
// Customers (CustomerBasic) and suppliers (ProvideBasic): the checks and saves behind their lists
// and editors, without any window.
//
// Both kinds of party keep an opening balance: the editor writes it into the running balance and
// the opening column, and records it as an opening-balance document ("期初建账") of kind 3 in the
// party's document table (PJ_CK for customers, PJ_RK for suppliers). The opening balance may be
// changed only while no posting has moved the running balance (opening = running). Customer and
// supplier codes overlap ("00001" may be both), so every statement that reaches shared tables
// (movements, pending sheets, deleted documents) selects the rows of its own side.

#include "core/db/Currency.h"
#include "core/dm/RenameCascade.h"

#include <QList>
#include <QString>
#include <optional>

// Which field a refusal points at (the editor focuses it).
enum class PartyField { Code, Name, Type, None };

struct PartyProblem {
    PartyField focus;
    QString message;
};

// What the customer editor gathers.
struct CustomerInput {
    bool isNew = true; // adding (the code edit is enabled)
    QString code;      // trimmed when saved
    QString name;      // trimmed when saved
    QString oldName;   // the name as loaded for editing
    QString linkman, tel, address, remark;
    bool stopped = false; // "禁用该客户"
    QString typeCode;     // Customer_Type.Child_Num
    QString typeName;     // as shown in the type edit
    Currency discount = Currency::FromInt(1);
    QString salesman;
    bool isDefault = false; // "默认客户"
    int priceKind = 0;      // mrsj
    Currency opening;       // "期初建账"
    bool openingEditable = true;
};

// What the supplier editor gathers.
struct SupplierInput {
    bool isNew = true;
    QString code;
    QString name;
    QString oldName;
    QString linkman, tel, address, remark;
    bool stopped = false;   // "禁用该供货商"
    bool isDefault = false; // "默认供货商"
    Currency opening;       // "期初欠款"
    bool openingEditable = true;
};

// The contains-pattern of a search text (trimmed; its own %, _ and \ match themselves), for the
// parameter of an ILIKE.
QString PartySearchPattern(const QString& text);

namespace CustomerStore {

// Captions of the default price kinds (mrsj 0..4).
const QStringList& PriceKindCaptions();
// Top node of the customer types; customers of no known type are filed under it.
inline const QString kTopTypeCode = QStringLiteral("00000001");
// The list query of the customer window and the customer picker (no condition yet; add
// " and ..." conditions, then an order).
QString BaseSQL();
// The code proposed for a new customer ("00001" for the first; empty when a code is not a number).
QString NextCode();
// A discount not above 0 or above 1 is saved as 1.
Currency EffectiveDiscount(Currency discount);
// The checks before the transaction: code, name and type must not be empty.
std::optional<PartyProblem> Validate(const CustomerInput& input);
// Adds or updates the customer, its opening-balance document and (on a new name) the name in the
// documents, in one transaction. A refusal (code in use, second default customer) rolls back and
// comes back as the message; a database error rolls back and throws EDatabaseError.
std::optional<QString> Save(const CustomerInput& input);
// Inserts the customer's opening-balance document for the balance (inside the caller's transaction):
// above 0 it is owed (YS_je), below 0 it was paid ahead (SS_je = -balance).
void InsertOpeningDocument(const QString& code, const QString& name, Currency balance, const QString& remark);
// True while no posting has moved the balance since the opening (Customer_Qcje = C_Money).
bool OpeningEditable(const QString& code);
// Why the customer may not be deleted (it has movements, documents, quotations, orders or
// pending sheets); nullopt when it may.
std::optional<QString> DeleteRefusal(const QString& code);
// Deletes the customer and its opening-balance document in one transaction, checking again inside
// it. Returns the refusal when it is in use (nothing deleted); throws EDatabaseError after rolling back.
std::optional<QString> Delete(const QString& code);
// The tables a customer's new name is written to, in order.
const QList<RenameStep>& RenameSteps();

} // namespace CustomerStore

namespace SupplierStore {

// The list query of the supplier window ("查询"): search text and whether disabled suppliers show.
QString ListSQL(bool withSearch, bool showStopped);
QString NextCode();
std::optional<PartyProblem> Validate(const SupplierInput& input);
std::optional<QString> Save(const SupplierInput& input);
// Inserts the supplier's opening-debt document: above 0 owed to the supplier (YF_je), below 0
// paid ahead (SF_je = -debt).
void InsertOpeningDocument(const QString& code, const QString& name, Currency debt);
bool OpeningEditable(const QString& code);
std::optional<QString> DeleteRefusal(const QString& code);
std::optional<QString> Delete(const QString& code);
const QList<RenameStep>& RenameSteps();

} // namespace SupplierStore
