#pragma once
// Lots with an expiry date: open lots (inbound movement rows, LotMovementKinds, whose remaining
// quantity T_SL is above 0) with a non-empty Useful_Life ("yyyy-mm-dd"), with their goods' name. Rows
// have the columns id, Date_Time, P_ID, P_name, Unit_SL, W_Name, Useful_Life, zt, t_sl, ph, ordered by
// expiry date.

#include <QDate>
#include <QString>

class TMyADOQuery;

namespace ExpiringLots {

// Lots expiring after today and no later than today + days. warehouse: one warehouse; empty for all.
void OpenExpiring(TMyADOQuery& q, const QDate& today, int days, const QString& warehouse = {});
// Lots whose expiry date is today or earlier.
void OpenExpired(TMyADOQuery& q, const QDate& today, const QString& warehouse = {});

} // namespace ExpiringLots
