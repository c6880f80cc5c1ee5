#pragma once
// The statements of the member tracking and spending statistics, without any window.

#include "core/db/TMyADOQuery.h"

#include <QDate>
#include <QString>

namespace MemberTracking {

enum class Mode { NotBought, Expiring, LowBalance };

// Members of every state: not bought for `days` days (the last purchase on or before today − days,
// or none at all), membership ending within `days` days (from today, before today + days), or a
// stored value of at most `amount`. The query gets its statement and values.
void PrepareTracking(TMyADOQuery& q, Mode mode, int days, const QString& amount, const QDate& today);

// The counter's sales lines of members in the period, newest first; `member` in number or name,
// `goods` in goods code, name or short code (each when not empty).
void PrepareLines(TMyADOQuery& q, const QDate& from, const QDate& to, const QString& member, const QString& goods);
// The same lines (without the goods filter) totalled per member.
void PrepareTotals(TMyADOQuery& q, const QDate& from, const QDate& to, const QString& member);

} // namespace MemberTracking
