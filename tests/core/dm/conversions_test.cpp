/*
 * Checks the conversions from text and variants: amounts to Chinese capital words, text to dates,
 * and variants to numbers and truth values. The tests call plain functions and need no database;
 * malformed text must end in EConvertError.
 */
#include "core/dm/Conversions.h"

#include <gtest/gtest.h>

namespace {

TEST(DXRmb, WritesAmountsInCapitalWords)
{
    // Digits after the second decimal are cut and not rounded: 3.456 ends in five fen, where
    // rounding would give six. A missing jiao before a fen is written as 零, as in 10.05, but not
    // when the amount is below one yuan, as in 0.05.
    const struct {
        const char* amount;
        const char* words;
    } cases[] = {
        {"1200.5", "壹仟贰佰元伍角"},
        {"1200.50", "壹仟贰佰元伍角"},
        {"0", "零元整"},
        {"0.00", "零元整"},
        {"-0", "零元整"},
        {"10.05", "壹拾元零伍分"},
        {"-3.00", "负叁元整"},
        {"100000", "壹拾万元整"},
        {"100000000", "壹亿元整"},
        {"0.05", "伍分"},
        {"0.5", "伍角"},
        {"0.55", "伍角伍分"},
        {"10.01", "壹拾元零壹分"},
        {"100000.1", "壹拾万元壹角"},
        {"10000000000", "壹佰亿元整"},
        {"1.0", "壹元整"},
        {"1005", "壹仟零伍元整"},
        {"100010", "壹拾万零壹拾元整"},
        {"100001000", "壹亿零壹仟元整"},
        {"1010101.01", "壹佰零壹万零壹佰零壹元零壹分"},
        {"20000", "贰万元整"},
        {"12345678.9", "壹仟贰佰叁拾肆万伍仟陆佰柒拾捌元玖角"},
        {"3.456", "叁元肆角伍分"},
        {" 7 ", "柒元整"},
        {"922337203685477.58", "玖佰贰拾贰万亿叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DXRmb(QString::fromUtf8(c.amount)), QString::fromUtf8(c.words)) << c.amount;
}

TEST(DXRmb, RefusesMalformedText)
{
    // A sign or a point without digits is no amount, and neither is empty text, which must not
    // pass as zero.
    for (const char* bad : {"", "abc", "1a", "1.x5", "-", "."}) EXPECT_THROW(DXRmb(QString::fromUtf8(bad)), EConvertError) << bad;
}

TEST(Conversions, DatesAndVariants)
{
    EXPECT_EQ(ChangeDateTime("2024-05-07"), QDateTime(QDate(2024, 5, 7), QTime(0, 0)));
    EXPECT_EQ(ChangeDateTime("2024-05-07 13:04:05"), QDateTime(QDate(2024, 5, 7), QTime(13, 4, 5)));
    EXPECT_THROW(ChangeDateTime("2024-13-07"), EConvertError);
    EXPECT_THROW(ChangeDateTime("yesterday"), EConvertError);
    // Month and day alone are read in the current year.
    const int year = QDate::currentDate().year();
    EXPECT_EQ(ChangeDateTime("03-15"), QDateTime(QDate(year, 3, 15), QTime(0, 0)));
    EXPECT_EQ(ChangeDateTime("3-5"), QDateTime(QDate(year, 3, 5), QTime(0, 0)));
    // A month of 13 is refused and not read as a day followed by a month.
    EXPECT_THROW(ChangeDateTime("13-05"), EConvertError);
    EXPECT_THROW(ChangeDateTime("03-15-"), EConvertError);
    EXPECT_TRUE(VariantToFloat(QVariant()).IsZero());
    // Unlike DXRmb, this conversion takes empty text as zero, the same as a null variant.
    EXPECT_TRUE(VariantToFloat(QString()).IsZero());
    EXPECT_EQ(VariantToFloat(QStringLiteral("12.5")).ToString(), "12.5000");
    EXPECT_FALSE(VariantToBoolean(QVariant()));
    EXPECT_TRUE(VariantToBoolean(true));
    EXPECT_TRUE(VariantToBoolean(1));
}

} // namespace
