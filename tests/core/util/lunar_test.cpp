/*
 * Tests the conversion of solar dates to Chinese lunar dates, the leap months and month lengths
 * behind it, and the text styles for dates. Fixed dates and table entries come first. The last
 * test then walks the days from 1901-01-01 to 2051-03-31: up to the end of 2049 it compares
 * SolarToLunar with month starts read from a stored answer file, and afterwards with ICU's Chinese
 * calendar. The month starts are sorted and checked for gaps before the walk relies on them.
 */
#include "core/util/LunarCalendar.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <gtest/gtest.h>
#include <unicode/ucal.h>
#include <unicode/ustring.h>

namespace {

QString U(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(LunarCalendar, KnownDates)
{
    struct Case {
        QDate solar;
        int year, month, day;
    };
    // The dates sit on both sides of month and year changes. A leap month carries the number of
    // the month before it: 2023-03-21 is day 30 of month 2 and the next day is day 1 of month 2
    // again, so year, month and day alone do not tell the two months apart.
    const Case cases[] = {
        {{1901, 1, 1}, 1900, 11, 11},  {{1901, 1, 19}, 1900, 11, 29}, {{1901, 1, 20}, 1900, 12, 1},
        {{1901, 2, 18}, 1900, 12, 30}, {{1901, 2, 19}, 1901, 1, 1},   {{2023, 1, 22}, 2023, 1, 1},
        {{2023, 3, 21}, 2023, 2, 30},  {{2023, 3, 22}, 2023, 2, 1}, // first day of the leap second month
        {{2023, 4, 19}, 2023, 2, 29},  {{2023, 4, 20}, 2023, 3, 1},   {{2024, 2, 10}, 2024, 1, 1},
        {{2033, 12, 22}, 2033, 11, 1}, {{2034, 1, 20}, 2033, 12, 1}, // 2033: a leap eleventh month
        {{2051, 2, 10}, 2050, 12, 29},
    };
    for (const auto& c : cases) {
        const LunarDate l = SolarToLunar(c.solar);
        EXPECT_TRUE(l.ok) << c.solar.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(l.year, c.year) << c.solar.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(l.month, c.month) << c.solar.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(l.day, c.day) << c.solar.toString(Qt::ISODate).toStdString();
    }
}

TEST(LunarCalendar, OutsideTheTablesThereIsNoLunarDate)
{
    // 1900-12-31 and 2051-02-11 lie just outside the range, next to 1901-01-01 and 2051-02-10,
    // which KnownDates expects to convert. The null date is refused the same way, and style 1, the
    // lunar one, turns a refusal into an empty string.
    for (const QDate& d : {QDate(1900, 12, 31), QDate(1800, 1, 1), QDate(2051, 2, 11), QDate(2100, 6, 1),
                           QDate(9999, 12, 31), QDate()}) {
        EXPECT_FALSE(SolarToLunar(d).ok) << d.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(FormatDateKind(1, d), QString()) << d.toString(Qt::ISODate).toStdString();
    }
}

TEST(LunarCalendar, Tables)
{
    EXPECT_EQ(LunarLeapMonth(1903), 5);
    EXPECT_EQ(LunarLeapMonth(2023), 2);
    EXPECT_EQ(LunarLeapMonth(2033), 11);
    EXPECT_EQ(LunarLeapMonth(1901), 0);
    EXPECT_EQ(LunarLeapMonth(2050), 3);
    EXPECT_EQ(LunarLeapMonth(1900), 0);
    EXPECT_EQ(LunarLeapMonth(2051), 0);
    EXPECT_EQ(LunarMonthLengths(1901), (QList<int>{29, 30, 29, 29, 30, 29, 30, 29, 30, 30, 30, 29}));     // 4AE0
    // A leap year has 13 entries, with the leap month right after its namesake: in 2023 the second
    // entry, 30, is month 2 and the third, 29, is the leap month 2. The entries add up to 384
    // days, the span from 2023-01-22 to 2024-02-10.
    EXPECT_EQ(LunarMonthLengths(2023), (QList<int>{29, 30, 29, 29, 30, 30, 29, 30, 30, 29, 30, 29, 30})); // 4DA8
    EXPECT_TRUE(LunarMonthLengths(2051).isEmpty());
}

TEST(FormatDateKind, Styles)
{
    struct Case {
        int style;
        QDate date;
        const char* text;
    };
    // Styles 2 to 6 pad the month to two digits but not the day, so May 7 gives 05 and 7. Styles 5
    // and 6 replace digit by digit, hence 一〇 for October and not 十. Unknown styles and a null date
    // give an empty string.
    const Case cases[] = {
        {1, {2023, 3, 22}, "02-01"},
        {1, {2024, 5, 7}, "03-29"},
        {1, {2024, 2, 10}, "01-01"},
        {1, {2023, 12, 12}, "10-30"},
        {2, {2024, 5, 7}, "2024-05-7"},
        {2, {2024, 12, 25}, "2024-12-25"},
        {3, {2024, 5, 7}, "2024/05/7"},
        {4, {2024, 5, 7}, "2024年05月7日"},
        {4, {2024, 11, 30}, "2024年11月30日"},
        {5, {2024, 5, 7}, "二〇二四年〇五月七日"},
        {5, {1998, 10, 18}, "一九九八年一〇月一八日"},
        {6, {2024, 5, 7}, "贰零贰肆年零伍月柒日"},
        {6, {1998, 10, 18}, "壹玖玖捌年壹零月壹捌日"},
        {0, {2024, 5, 7}, ""},
        {7, {2024, 5, 7}, ""},
        {-1, {2024, 5, 7}, ""},
        {4, {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateKind(c.style, c.date), U(c.text))
            << "style " << c.style << " " << c.date.toString(Qt::ISODate).toStdString();
}

// ---- Every day of the tables against independent calendars ----

struct MonthStart {
    QDate solar;
    int year;
    int month;
    bool leap;
    bool operator<(const MonthStart& o) const { return solar < o.solar; }
};

// The first day of every lunar month from 1900 to 2049, from the lunar program (Debian package lunar),
// which carries the published calendar up to the solar date 2049-12-31: its answers, kept beside this
// test (tests/core/util/lunar_month_starts.sh made them).
QList<MonthStart> monthStartsFromLunarProgram(QString* error)
{
    QFile file(QStringLiteral(YY_LUNAR_MONTHS_FILE));
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) {
        *error = QStringLiteral("no answers of the lunar program in %1 (lunar_month_starts.sh makes them)")
                     .arg(file.fileName());
        return {};
    }
    const QString out = QString::fromLocal8Bit(file.readAll());
    static const QRegularExpression query(QStringLiteral("^@ (\\d+) (\\d+) ?(-l)?$"));
    static const QRegularExpression solar(QStringLiteral("^Solar : (\\d+)\\.(\\d+)\\.(\\d+)\\."));
    QList<MonthStart> starts;
    MonthStart current{};
    for (const QString& line : out.split(u'\n')) {
        // A query line such as "@ 2023 2 -l" (leap month 2 of 2023) opens a month, and the Solar
        // line after it supplies the first day and completes the entry. A query without an answer
        // is overwritten by the next one and adds nothing.
        if (const auto m = query.match(line); m.hasMatch()) {
            current = {QDate(), m.captured(1).toInt(), m.captured(2).toInt(), !m.captured(3).isEmpty()};
        } else if (const auto s = solar.match(line); s.hasMatch()) {
            current.solar = QDate(s.captured(1).toInt(), s.captured(2).toInt(), s.captured(3).toInt());
            starts.append(current);
        }
    }
    std::sort(starts.begin(), starts.end());
    return starts;
}

// ICU's Chinese calendar (Debian package libicu72) for the days after the lunar program's reach. ICU
// computes new moons with an error of minutes; the new moons of 2050 lie at least 50 minutes from
// midnight Beijing time, so its dates there are the published ones.
class IcuChineseCalendar {
public:
    IcuChineseCalendar()
    {
        UChar zone[16];
        u_uastrcpy(zone, "GMT+08:00");
        cal_ = ucal_open(zone, -1, "zh@calendar=chinese", UCAL_TRADITIONAL, &status_);
    }
    ~IcuChineseCalendar()
    {
        if (cal_) ucal_close(cal_);
    }
    bool ok() const { return cal_ && U_SUCCESS(status_); }

    // Noon in Beijing is 04:00 UTC, hence the 4 * 3600 seconds on top of the whole days since
    // 1970. It keeps the instant far from both day borders.
    LunarDate at(const QDate& d)
    {
        // Noon of the day in Beijing time.
        const UDate millis = (static_cast<double>(QDate(1970, 1, 1).daysTo(d)) * 86400.0 + 4 * 3600.0) * 1000.0;
        ucal_setMillis(cal_, millis, &status_);
        LunarDate r;
        r.year = ucal_get(cal_, UCAL_EXTENDED_YEAR, &status_) - 2637;
        // ICU counts months from 0 and keeps the leap mark in a separate field, so a leap month
        // gets the same number as its namesake, as SolarToLunar has it.
        r.month = ucal_get(cal_, UCAL_MONTH, &status_) + 1;
        r.day = ucal_get(cal_, UCAL_DATE, &status_);
        r.ok = U_SUCCESS(status_);
        return r;
    }

private:
    UErrorCode status_ = U_ZERO_ERROR;
    UCalendar* cal_ = nullptr;
};

std::string show(const QDate& d, const LunarDate& l)
{
    return QStringLiteral("%1 -> %2-%3-%4%5")
        .arg(d.toString(Qt::ISODate))
        .arg(l.year)
        .arg(l.month)
        .arg(l.day)
        .arg(l.ok ? QString() : QStringLiteral(" (none)"))
        .toStdString();
}

TEST(LunarCalendar, EveryDayAgreesWithIndependentCalendars)
{
    QString error;
    const QList<MonthStart> starts = monthStartsFromLunarProgram(&error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_GT(starts.size(), 1800);
    ASSERT_EQ(starts.first().solar, QDate(1900, 1, 31));
    for (qsizetype i = 1; i < starts.size(); ++i) {
        // A missing month start would show as a gap of about 59 days and a duplicate as 0, and
        // either would spoil the expected dates of the walk below.
        const qint64 len = starts[i - 1].solar.daysTo(starts[i].solar);
        ASSERT_TRUE(len == 29 || len == 30) << starts[i].solar.toString(Qt::ISODate).toStdString();
    }

    // Leap months as the lunar program has them.
    for (const MonthStart& s : starts) {
        // Lunar 1900 is left out because LunarLeapMonth gives 0 for it, although days in its last
        // months are converted.
        if (s.leap && s.year >= 1901) {
            EXPECT_EQ(LunarLeapMonth(s.year), s.month) << s.year;
        }
    }
    for (int year = 1901; year <= 2049; ++year) {
        // The other direction: the loop above cannot notice a leap month that only the tables
        // have.
        if (LunarLeapMonth(year) != 0) {
            EXPECT_TRUE(std::any_of(starts.begin(), starts.end(), [&](const MonthStart& s) {
                return s.leap && s.year == year;
            })) << year;
        }
    }

    // 1901-01-01 to 2049-12-31: the month that holds the day, and the day's place in it.
    const QDate lastOfLunarProgram(2049, 12, 31);
    int mismatches = 0;
    int checked = 0;
    qsizetype m = 0;
    for (QDate d(1901, 1, 1); d <= lastOfLunarProgram; d = d.addDays(1)) {
        // Days and starts both ascend, so m only moves forward and ends on the last start not
        // after d. For 1901-01-01 that is 1900-12-22, 10 days earlier, which makes it day 11.
        while (m + 1 < starts.size() && starts[m + 1].solar <= d)
            ++m;
        const MonthStart& s = starts[m];
        const LunarDate got = SolarToLunar(d);
        const int day = static_cast<int>(s.solar.daysTo(d)) + 1;
        ++checked;
        if (!got.ok || got.year != s.year || got.month != s.month || got.day != day) {
            if (++mismatches <= 10)
                ADD_FAILURE() << show(d, got) << ", expected " << s.year << "-" << s.month << "-" << day;
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(checked, QDate(1901, 1, 1).daysTo(lastOfLunarProgram) + 1);

    // 2050-01-01 to the last day of lunar 2050, and the first days after it.
    IcuChineseCalendar icu;
    ASSERT_TRUE(icu.ok());
    mismatches = 0;
    for (QDate d = lastOfLunarProgram.addDays(1); d <= QDate(2051, 3, 31); d = d.addDays(1)) {
        const LunarDate want = icu.at(d);
        ASSERT_TRUE(want.ok);
        const LunarDate got = SolarToLunar(d);
        // From 2051-02-11 on ICU is in lunar 2051, which the tables do not hold, so a refusal is
        // the expected answer there.
        const bool same = want.year <= 2050
                              ? (got.ok && got.year == want.year && got.month == want.month && got.day == want.day)
                              : !got.ok;
        if (!same && ++mismatches <= 10)
            ADD_FAILURE() << show(d, got) << ", ICU " << want.year << "-" << want.month << "-" << want.day;
    }
    EXPECT_EQ(mismatches, 0);
}

} // namespace
