#pragma once
// Granting rights to an operator: reading and writing the eight rights strings and the
// counter defaults of a Users row, and turning strings into ticks and back. No window.

#include "core/auth/RightsCatalogue.h"
#include "core/db/Currency.h"

#include <QString>
#include <QVector>
#include <array>
#include <optional>

struct OperatorGrantRow {
    QString id;
    QString name;
    bool backOffice = false;                          // U_Ht
    bool frontOffice = false;                         // U_Qt
    std::array<QString, kLastRightGroup + 1> strings; // 1..8 as stored (null: empty)
    QString mryg;                                     // default handler at the counter; empty for none
    Currency yhje;                                    // largest discount at the counter
};

struct OperatorRef {
    QString id;
    QString name;
};

struct GrantInput {
    QString id;
    std::array<QString, kLastRightGroup + 1> strings; // 1..7 always written, 8 with the front office
    bool frontOffice = false; // the front-office page was shown: U_POS, mryg and yhje are written
    QString mryg;
    Currency yhje;
};

namespace OperatorGrant {

// Why the operator's rights may not be changed; nullopt when they may.
std::optional<QString> GrantRefusal(const QString& name);

// The Users row of the operator code; nullopt when there is none.
std::optional<OperatorGrantRow> Load(const QString& id);

// The other operators (for copying their rights), in code order.
QVector<OperatorRef> OtherOperators(const QString& id);

// Names of the employees in service, for the default handler.
QStringList ActiveEmployees();

// The ticks of a group's rights as the grant dialog shows a saved string: a right is
// ticked when its character is "1" (also for a short string: missing characters untick),
// except that a string holding "1" and no "0" ticks the whole group.
QVector<bool> TicksFromString(RightGroup group, const QString& rights);
// The string of ticks: "1" for ticked, "0" for unticked, one per right.
QString StringFromTicks(const QVector<bool>& ticks);

// Writes the strings (and with the front office U_POS, mryg and yhje) in one transaction.
// The administrator's row is never changed. Throws EDatabaseError after rolling back.
void Save(const GrantInput& input);

} // namespace OperatorGrant
