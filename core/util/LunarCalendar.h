#pragma once

#include <QDate>
#include <QString>

// The Chinese lunar calendar for the lunar years 1901 to 2050, from the published calendar's tables.

struct LunarDate {
    bool ok = false; // false: the date lies outside the tables (no lunar date)
    int year = 0;
    int month = 0; // a day of a leap month carries the number of its base month
    int day = 0;
};

// Lunar date of a solar date from 1901-01-01 (lunar 1900-11-11) to 2051-02-10 (the last day of lunar
// 2050); any other date, or an invalid one, gives ok = false.
LunarDate SolarToLunar(const QDate& date);

// The month that a leap month follows in a lunar year (0: none, or a year outside 1901..2050).
int LunarLeapMonth(int year);

// Days of a lunar year's months in calendar order, the leap month after its base month (12 or 13
// numbers; empty outside 1901..2050).
QList<int> LunarMonthLengths(int year);

// A date as text:
//   1 lunar month and day, two digits each, joined by "-" (empty when the date has no lunar date)
//   2 "2024-05-7"   3 "2024/05/7"   4 "2024年05月7日"
//   5 style 4 in the digits 〇一二三四五六七八九   6 style 4 in the digits 零壹贰叁肆伍陆柒捌玖
//   other styles, or an invalid date: empty
QString FormatDateKind(int style, const QDate& date);
