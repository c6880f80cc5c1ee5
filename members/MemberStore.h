#pragma once
// Members (Member), their opening deposit (M_Money) and points journal (M_Integral): the checks and
// saves behind the member window and its dialogs, without any window.
//
// The counter program works on the same rows at any time: it debits the stored value, adds spending
// and points and moves members between types. So an edit never writes back a balance it read: the
// stored value is never changed here, and points and spending (only for members without counter
// business) move by the difference the operator typed. A member has counter business when a counter
// sale (document number "LS...") carries its number.
//
// Each save runs in one transaction; a refusal rolls back and comes back as the message, a database
// error rolls back and throws EDatabaseError.

#include "core/db/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// Which field a refusal points at (the dialog focuses it).
enum class MemberField { Id, Name, Type, Password, BirthMonth, StoredValue, Received, None };

struct MemberProblem {
    MemberField focus;
    QString message;
};

// What the add and edit dialog gathers.
struct MemberInput {
    bool isNew = true;
    QString id; // trimmed when saved
    QString name;
    QString type; // a Member_Type name
    int points = 0;
    Currency storedValue; // adding: the opening deposit; editing: not written
    Currency consume;
    // Editing: the points and spending as the dialog loaded them; the save moves the stored figures by
    // what the operator changed.
    int loadedPoints = 0;
    Currency loadedConsume;
    // The spending password and its confirmation. Editing with keepPassword leaves the stored one as
    // it is (the dialog never shows it); otherwise the password is stored as typed, empty for none.
    QString password, confirm;
    bool keepPassword = false;
    QDate joinDate;
    bool disabled = false; // "禁用"
    QDate expiry;          // invalid: no expiry
    QString sex = QStringLiteral("男");
    bool lunar = false;        // birthday in the lunar calendar
    int birthMonth = 0, birthDay = 0; // 0 and 0: no birthday
    QString tel, credentials, address, remark;
    bool autoUpgrade = false; // zdsj
};

// The opening deposit confirmed in the fee dialog.
struct OpeningDeposit {
    Currency received; // what the shop took in
    QString account;   // the settlement account receiving it
};

// A stored member as the edit dialog shows it (the password is not read).
struct MemberRecord {
    MemberInput input;
    bool hasPassword = false;
    bool counterBusiness = false;
};

namespace MemberStore {

// The stored birthday text "mm-dd" of a month and day in the given year; "" for 0 and 0; nullopt
// when the day is not a date (a 29th of February only in a leap year).
std::optional<QString> BirthdayText(int month, int day, int year = QDate::currentDate().year());

// The checks before the transaction, in the dialog's order.
std::optional<MemberProblem> Validate(const MemberInput& input, int year = QDate::currentDate().year());
// The checks of the confirmed opening deposit ("请先选择收款账户！", a negative amount received).
std::optional<QString> ValidateDeposit(const OpeningDeposit& deposit);

// Adds the member (with its opening deposit and opening points) or updates it, in one transaction.
// Adding with a stored value other than 0 needs the deposit. Refusals: the number in use, a member
// that no longer exists.
std::optional<QString> Save(const MemberInput& input, const std::optional<OpeningDeposit>& deposit = std::nullopt);

// The member for the edit dialog; nullopt when there is none.
std::optional<MemberRecord> Load(const QString& id);

// True when a counter sale carries the member's number.
bool HasCounterBusiness(const QString& id);

// Deletes the member in one transaction, checking its counter business again inside it. The member's
// top-up and points journals stay (the money received stays in the account balances). Returns the
// refusal when it has counter business (nothing deleted).
std::optional<QString> Delete(const QString& id);

// Moves the member to a new card number: the member, its top-ups, its points journal and its counter
// sales (movements and headers), and writes the operation log, in one transaction. Refusals: an
// empty new number, a number in use (the member's own included).
std::optional<QString> ChangeCard(const QString& oldId, const QString& newId, const QString& remark);

// The number proposed for a new member while members are numbered automatically: the largest
// member number read as a whole number, plus 1, at least five digits ("00001" for the first).
// Empty while automatic numbering is off, and when any member number does not read as a whole
// number (the operator then types the number).
QString NewMemberID();

// The member list: members with a number; search in number, name, short code and phone (parameter
// :pat); of one type (:type) when `oneType`; disabled ones only with `showDisabled`. By number.
QString ListSQL(bool withSearch, bool oneType, bool showDisabled);

// The first column of every row of a statement without parameters, as text.
QStringList FirstColumn(const QString& sql);
// The settlement accounts, by name.
QStringList AccountNames();

// Journal rows, inside the caller's transaction. A points row is stamped "yyyy-mm-dd hh:mm". A
// deposit row records the balance of its account after the amount received (`dqje`, the kept
// balance, locked until the transaction ends); without an account it moves no balance and its
// `dqje` is 0.
void InsertPointsRow(const QString& id, Currency points, const QString& remark);
void InsertDepositRow(const QString& id, Currency received, Currency bonus, const QString& remark,
                      const std::optional<QString>& account, const QDateTime& now = QDateTime::currentDateTime());

} // namespace MemberStore
