#pragma once
// The period menu "更多查询" of the list and query windows: 今天, 昨天, 本周, 本月, 本年, 所有 set
// the two dates of the window's range. What 本周 and 本年 mean differs by window; each window
// states it (PeriodRules).

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QMenu;
class QWidget;

enum class Period { Today, Yesterday, ThisWeek, ThisMonth, ThisYear, All };

struct PeriodRules {
    enum class Week {
        FromMonday,   // the Monday of this week to today (on a Monday: one day)
        SixDaysBack,  // today minus six days to today
    } week = Week::FromMonday;
    enum class Year {
        FromFirstOfJanuary, // 1 January of this year to today
        Days365Back,        // today minus 365 days to today
    } year = Year::FromFirstOfJanuary;
};

// The first day of 所有.
inline const QDate kAllPeriodsStart{2000, 1, 1};

// The two dates (from, to) of a period on the day today.
QPair<QDate, QDate> PeriodRange(Period period, const QDate& today, const PeriodRules& rules = {});

// The caption of a period: "今天", ... "所有".
QString PeriodCaption(Period period);
// Every period, in the menu's order.
const QList<Period>& AllPeriods();

// The menu: one action per period (objectName "Period_<n>", text its caption) calling chosen.
QMenu* BuildPeriodMenu(QWidget* parent, std::function<void(Period)> chosen);
