#pragma once
// The queries of the reminders window ("提醒查询"), each into the dataset its page shows: receivables
// falling due, customers' last sales, stock alarms (core/stock/StockAlarms.h), expiring lots
// (core/stock/ExpiringLots.h) and members' birthdays. Dates are the machine's "yyyy-mm-dd" texts of
// `today`. Nothing is written.

#include "platform/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class TMyADOQuery;

namespace Reminders {

// Receivables: sales (dj_zt 1) and repair orders (4) with an outstanding amount qk = YS_je − SS_je −
// YH_je − yfk_je above 0, by their agreed payment date (first ten characters of HK_Date_Time).
enum class DueMode {
    Today,   // due today
    Overdue, // due before today
    All,     // any date
    Within,  // due after today and no later than today + days
};
void OpenReceivables(TMyADOQuery& q, DueMode mode, int days, const QDate& today);

// Customers not stopped with their last document time (rq) and total (zje = sum of YS_JE − YH_JE, 0
// without documents). idleDays: only those whose last document is before today − idleDays, or who
// have none; below: only those whose total is below it.
void OpenCustomerSales(TMyADOQuery& q, std::optional<int> idleDays, std::optional<Currency> below,
                       const QDate& today);

// Members whose birthday falls on today … today + days (days 0: today): solar birthdays (BirState 0)
// by "mm-dd", lunar ones (BirState 1) by the lunar month and day. A window across the end of the
// solar or the lunar year goes on in the new one.
void OpenBirthdays(TMyADOQuery& q, int days, const QDate& today);
// The "mm-dd" texts of the window (solar), and its lunar "mm-dd" texts.
QStringList SolarDays(const QDate& today, int days);
QStringList LunarDays(const QDate& today, int days);

} // namespace Reminders
