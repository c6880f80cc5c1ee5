#pragma once
// Lots with an expiry date: open lots (inbound movement rows, LotMovementKinds, whose remaining
// quantity T_SL is above 0) with a non-empty Useful_Life ("yyyy-mm-dd"), with their goods' name. Rows
// have the columns id, Date_Time, P_ID, P_name, Unit_SL, W_Name, Useful_Life, zt, t_sl, ph, ordered by
// expiry date.

#include <QDate>
#include <QString>
#include <QStringList>

class TMyADOQuery;

namespace ExpiringLots {

// Lots expiring after today and no later than today + days. warehouse: one warehouse; empty for all.
void OpenExpiring(TMyADOQuery& q, const QDate& today, int days, const QString& warehouse = {});
// Lots whose expiry date is today or earlier.
void OpenExpired(TMyADOQuery& q, const QDate& today, const QString& warehouse = {});

// The same statements, bound but not opened, within the lots of one branch (a row without a branch
// counts as the empty branch) and of the warehouses listed (the one chosen, or every warehouse of
// the operator; empty: none).
void PrepareExpiring(TMyADOQuery& q, const QDate& today, int days, const QStringList& warehouses, const QString& chain);
void PrepareExpired(TMyADOQuery& q, const QDate& today, const QStringList& warehouses, const QString& chain);

} // namespace ExpiringLots
