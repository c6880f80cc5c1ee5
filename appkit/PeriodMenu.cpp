/*
 * Works out date ranges for a fixed set of periods and builds the menu that offers them.
 * BuildPeriodMenu makes the actions in the order of AllPeriods, and a triggered action hands its
 * Period to the callback. The menu computes no dates: the caller passes that Period to PeriodRange
 * together with its own today and rules.
 */
#include "appkit/PeriodMenu.h"

#include <QAction>
#include <QMenu>

QPair<QDate, QDate> PeriodRange(Period period, const QDate& today, const PeriodRules& rules)
{
    switch (period) {
    case Period::Today:
        return {today, today};
    case Period::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case Period::ThisWeek:
        // Both ends count, so the range holds seven days: the 15th gives the 9th to the 15th.
        if (rules.week == PeriodRules::Week::SixDaysBack) return {today.addDays(-6), today};
        // On a Wednesday dayOfWeek() is 3 and addDays(-2) reaches Monday; a Sunday is 7 and goes
        // back six days.
        return {today.addDays(1 - today.dayOfWeek()), today}; // Qt: Monday is 1
    case Period::ThisMonth:
        return {QDate(today.year(), today.month(), 1), today};
    case Period::ThisYear:
        if (rules.year == PeriodRules::Year::Days365Back) return {today.addDays(-365), today};
        return {QDate(today.year(), 1, 1), today};
    case Period::All:
        break;
    }
    return {kAllPeriodsStart, today};
}

QString PeriodCaption(Period period)
{
    switch (period) {
    case Period::Today:
        return QStringLiteral("今天");
    case Period::Yesterday:
        return QStringLiteral("昨天");
    case Period::ThisWeek:
        return QStringLiteral("本周");
    case Period::ThisMonth:
        return QStringLiteral("本月");
    case Period::ThisYear:
        return QStringLiteral("本年");
    case Period::All:
        break;
    }
    return QStringLiteral("所有");
}

const QList<Period>& AllPeriods()
{
    static const QList<Period> all{Period::Today,     Period::Yesterday, Period::ThisWeek,
                                   Period::ThisMonth, Period::ThisYear,  Period::All};
    return all;
}

QMenu* BuildPeriodMenu(QWidget* parent, std::function<void(Period)> chosen)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("PeriodMenu"));
    for (Period p : AllPeriods()) {
        QAction* a = menu->addAction(PeriodCaption(p));
        a->setObjectName(QStringLiteral("Period_%1").arg(int(p)));
        // The action fires long after this function has returned, so the lambda keeps its own
        // copies of chosen and p.
        QObject::connect(a, &QAction::triggered, menu, [chosen, p] {
            if (chosen) chosen(p);
        });
    }
    return menu;
}
