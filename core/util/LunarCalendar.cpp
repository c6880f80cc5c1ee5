/*
 * Converts solar dates to Chinese lunar dates by counting days from a fixed start and taking off
 * whole years, then whole months, until the rest falls inside one month. Year and month lengths
 * come from packed tables, which the helpers unpack after a range check. The date formatter builds
 * on the same conversion for its lunar style and otherwise only rewrites the solar date.
 */
#include "core/util/LunarCalendar.h"

#include "core/util/LunarTables.h"

#include <bit>

namespace {

const QDate kTableStart(1901, 1, 1); // lunar 1900-11-11

bool inTables(int year)
{
    return year >= kLunarFirstYear && year < kLunarFirstYear + kLunarYearCount;
}

// The year must be inside the tables, since the index is not checked here. Each set bit marks a
// 30-day month: 12 months with 6 bits set give 12 * 29 + 6 = 354 days.
int yearDays(int year)
{
    const int months = LunarLeapMonth(year) ? 13 : 12;
    // Month flags start at bit 15, so the shift drops the low bits that belong to no month.
    const unsigned bits = kLunarMonthDays[year - kLunarFirstYear] >> (16 - months);
    return months * 29 + std::popcount(bits);
}

// The digits string must hold ten characters in the order 0 to 9, as the digit's value is the
// index.
QString digitsReplaced(const QString& text, const QString& digits)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        out += (c >= u'0' && c <= u'9') ? digits[c.unicode() - u'0'] : c;
    return out;
}

} // namespace

int LunarLeapMonth(int year)
{
    if (!inTables(year)) return 0;
    const int i = year - kLunarFirstYear;
    // One byte holds two years: 1901 is the high half of byte 0, 1902 the low half.
    const unsigned char b = kLunarLeapMonths[i / 2];
    return (i % 2 == 0) ? (b >> 4) : (b & 0x0F);
}

QList<int> LunarMonthLengths(int year)
{
    QList<int> lengths;
    if (!inTables(year)) return lengths;
    const unsigned bits = kLunarMonthDays[year - kLunarFirstYear];
    const int count = LunarLeapMonth(year) ? 13 : 12;
    // Bit 15 is the first month in calendar order, so a leap month takes the bit after its base
    // month and shifts the later ones by one.
    for (int k = 0; k < count; ++k)
        lengths.append((bits >> (15 - k)) & 1 ? 30 : 29);
    return lengths;
}

LunarDate SolarToLunar(const QDate& date)
{
    LunarDate r;
    if (!date.isValid()) return r;
    qint64 n = kTableStart.daysTo(date);
    if (n < 0) return r;
    // The start day is the 11th, so n = 18 is the 29th and last day of this month; n = 19 opens
    // month 12.
    if (n <= 18) {
        r = {true, 1900, 11, static_cast<int>(n) + 11};
        return r;
    }
    if (n <= 48) {
        r = {true, 1900, 12, static_cast<int>(n) - 18};
        return r;
    }
    n -= 49; // lunar 1901-01-01 is 1901-02-19
    int year = kLunarFirstYear;
    // The range test comes first, so yearDays is not asked for a year past the table's end.
    while (inTables(year) && n >= yearDays(year))
        n -= yearDays(year++);
    if (!inTables(year)) return r; // after lunar 2050
    const QList<int> lengths = LunarMonthLengths(year);
    const int leap = LunarLeapMonth(year);
    int k = 0; // index into lengths
    for (int month = 1; month <= 12; ++month) {
        if (n < lengths[k]) {
            r = {true, year, month, static_cast<int>(n) + 1};
            return r;
        }
        n -= lengths[k++];
        // The leap month has its own entry in lengths but keeps the base month's number, so k
        // moves on while month does not.
        if (month == leap) {
            if (n < lengths[k]) {
                r = {true, year, month, static_cast<int>(n) + 1};
                return r;
            }
            n -= lengths[k++];
        }
    }
    return r; // not reached: n was less than the year's length
}

QString FormatDateKind(int style, const QDate& date)
{
    if (!date.isValid()) return {};
    switch (style) {
    case 1: {
        const LunarDate l = SolarToLunar(date);
        if (!l.ok) return {};
        // Month 5, day 7 gives "05-07".
        return QStringLiteral("%1-%2").arg(l.month, 2, 10, QLatin1Char('0')).arg(l.day, 2, 10, QLatin1Char('0'));
    }
    case 2:
        return date.toString(QStringLiteral("yyyy-MM-d"));
    case 3:
        return date.toString(QStringLiteral("yyyy/MM/d"));
    case 4:
        return date.toString(QStringLiteral("yyyy年MM月d日"));
    case 5:
        // Replacing digits after formatting keeps the separators: 2024-05-07 becomes 二〇二四年〇五月七日.
        return digitsReplaced(date.toString(QStringLiteral("yyyy年MM月d日")), QStringLiteral("〇一二三四五六七八九"));
    case 6:
        return digitsReplaced(date.toString(QStringLiteral("yyyy年MM月d日")), QStringLiteral("零壹贰叁肆伍陆柒捌玖"));
    default:
        return {};
    }
}
