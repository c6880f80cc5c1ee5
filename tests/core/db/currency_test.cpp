/*
 * Checks money kept as a 64-bit count of ten-thousandths, through parsing, formatting, arithmetic
 * and a database column. Results that do not fit the scale are rounded half away from zero, and
 * the ends of the int64_t range must survive both text and numeric(19,4). The first three tests
 * need no database; the last sends values out as bound parameters and reads them back.
 */
#include "core/db/Currency.h"
#include "tests/harness/DbTest.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char* text;
    int64_t units;
};

TEST(Currency, ParsesExactly)
{
    const ParseCase cases[] = {
        {"0", 0},
        {"0.0001", 1},
        {"-0.0001", -1},
        {"1", 10000},
        {"12.5", 125000},
        {"-12.50", -125000},
        {"1,234.5678", 12345678},
        {"+7.0001", 70001},
        {".5", 5000},
        {"922337203685477.5807", INT64_MAX},
        {"-922337203685477.5808", INT64_MIN},
        {"0.00005", 1},     // half away from zero
        {"-0.00005", -1},
        {"0.00004", 0},
    };
    for (const auto& c : cases) {
        auto v = Currency::Parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(v->Units(), c.units) << c.text;
    }
    // The last but one is a single unit above INT64_MAX and must be refused instead of wrapping,
    // although the same digits with a minus sign are valid.
    for (const char* bad : {"", "abc", "1.2.3", "-", "12a", "922337203685477.5808", "1e5"})
        EXPECT_FALSE(Currency::Parse(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST(Currency, FormatsAndRounds)
{
    EXPECT_EQ(Currency::FromUnits(INT64_MAX).ToString(), QStringLiteral("922337203685477.5807"));
    EXPECT_EQ(Currency::FromUnits(INT64_MIN).ToString(), QStringLiteral("-922337203685477.5808"));
    EXPECT_EQ(Currency::FromString("1.005").ToString(2), QStringLiteral("1.01"));
    EXPECT_EQ(Currency::FromString("-1.005").ToString(2), QStringLiteral("-1.01"));
    // Rounds to zero and must lose its sign.
    EXPECT_EQ(Currency::FromString("-0.004").ToString(2), QStringLiteral("0.00"));
    EXPECT_EQ(Currency::FromString("2.5").ToString(0), QStringLiteral("3"));
    EXPECT_EQ(Currency::FromString("0.1").ToString(), QStringLiteral("0.1000"));
}

TEST(Currency, ArithmeticRoundsLikeNumeric)
{
    const Currency price = Currency::FromString("3.3333");
    EXPECT_EQ((price * Currency::FromString("3")).ToString(), QStringLiteral("9.9999"));
    EXPECT_EQ((Currency::FromString("10") / Currency::FromString("3")).ToString(), QStringLiteral("3.3333"));
    EXPECT_EQ((Currency::FromString("20") / Currency::FromString("3")).ToString(), QStringLiteral("6.6667"));
    EXPECT_EQ((Currency::FromString("0.1") * 3.0).ToString(), QStringLiteral("0.3000"));
    // The exact product is 0.61725, a tie at the fourth decimal, so it goes up to 0.6173; the
    // negative one goes down to -0.6173.
    EXPECT_EQ((Currency::FromString("1.2345") * Currency::FromString("0.5")).ToString(), QStringLiteral("0.6173"));
    EXPECT_EQ((Currency::FromString("-1.2345") * Currency::FromString("0.5")).ToString(), QStringLiteral("-0.6173"));
    // Dividing by zero gives zero here, not an error.
    EXPECT_TRUE((Currency::FromInt(5) / Currency()).IsZero());
}

class CurrencyDb : public yytest::DbTest {};

TEST_F(CurrencyDb, RoundTripsThroughNumeric)
{
    exec("create table m (v numeric(19,4))");
    const QStringList values{"0.0001", "922337203685477.5807", "-922337203685477.5808", "-12.3400", "0.0000"};
    for (const QString& v : values) exec("insert into m values (:v0)", {Currency::FromString(v).ToVariant()});
    auto q = open("select v from m");
    int i = 0;
    for (q->First(); !q->Eof(); q->Next(), ++i)
        EXPECT_EQ(q->FieldByName("V").AsCurrency().ToString(), values[i]);
    // Without this count an empty result would pass, since the loop would compare nothing.
    EXPECT_EQ(i, values.size());
}

} // namespace
