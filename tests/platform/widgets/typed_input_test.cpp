// The one reading of typed numbers, and what a message box makes of a raw server message.

#include "platform/CodeText.h"
#include "platform/MsgBox.h"
#include "platform/ServerMessage.h"
#include "platform/TypedNumber.h"
#include "tests/harness/MsgBoxScript.h"

#include <gtest/gtest.h>

namespace {

// The one rule for codes and card numbers, character by character.
TEST(CodeText, RefusesControlCharactersAndEmojiAndTakesTheRest)
{
    // Each row holds one text and the verdict expected for it. Rows that differ in a single
    // character show which character decides: "M 001" with an inner blank passes, while the same
    // kind of code with a zero-width space in it is refused.
    struct Case {
        // Printed when a check fails, because many of the texts hold characters that would not
        // show in the output.
        const char* what;
        QString text;
        bool acceptable;
    };
    // The rows mark where the rule changes. U+20000 needs two UTF-16 units and passes as a whole
    // pair, so a surrogate is not refused for itself; 0xD83D alone is the first half of such a
    // pair and is refused. The keycap row begins with an ordinary "1", so its refusal has to come
    // from the characters that follow the digit.
    const Case cases[] = {
        {"letters, digits, marks", QStringLiteral("M-001_a.b/c#1"), true},
        {"Chinese and full-width", QStringLiteral("会员００１Ａ"), true},
        {"inner blank", QStringLiteral("M 001"), true},
        {"other symbols a code may hold", QStringLiteral("№1·Ⅸ※"), true},
        {"a rare character beyond the basic plane", QStringLiteral("\U00020000"), true},
        {"tab", QStringLiteral("M1\t张三"), false},
        {"line feed", QStringLiteral("M1\nM2"), false},
        {"carriage return", QStringLiteral("M1\r"), false},
        {"escape", QStringLiteral("M\x1b[31m"), false},
        {"delete", QStringLiteral("M\x7f"), false},
        {"C1 next line", QStringLiteral("M\u0085"), false},
        {"zero-width space", QStringLiteral("M\u200b1"), false},
        {"right-to-left override", QStringLiteral("M\u202e1"), false},
        {"line separator", QStringLiteral("M\u20281"), false},
        {"half a character", QString(QChar(0xD83D)), false},
        {"face", QStringLiteral("M1\U0001F600"), false},
        {"heart with its emoji selector", QStringLiteral("M\u2764\uFE0F"), false},
        {"flag", QStringLiteral("\U0001F1E8\U0001F1F3"), false},
        {"keycap", QStringLiteral("1\uFE0F\u20E3"), false},
        {"watch", QStringLiteral("\u231A"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodeText::Acceptable(c.text), c.acceptable) << c.what;
        // Refusal must agree with Acceptable on every row: an empty string means the text is
        // taken, and a message means it is not.
        EXPECT_EQ(CodeText::Refusal(c.text, QStringLiteral("会员编号")).isEmpty(), c.acceptable) << c.what;
    }
    // The field name passed in opens the message, so the wording is checked in full once, here,
    // while the loop only looks at whether there is a message.
    EXPECT_EQ(CodeText::Refusal(QStringLiteral("\t"), QStringLiteral("会员编号")),
              QStringLiteral("会员编号中不能有制表符、换行等控制字符或表情符号，请重新输入！"));
}

// One typed text, the value it should give and the rule to read it under. The fields are filled by
// position, so a row that sets only a lowest value still has to write out both flags before it.
struct ReadCase {
    const char* text;
    const char* value; // nullptr: refused
    // With this set, "2.123456" is refused; without it the text rounds to 2.1235. "0.0001" passes,
    // as four decimals are kept exactly.
    bool exact = false;
    // With this set, two blanks read as 0; the row with an empty text leaves it off and is
    // refused.
    bool emptyIsZero = false;
    // nullptr leaves the rule's own lowest value alone. The bound itself is allowed: with "0"
    // given, "0" is read and "-1" is refused.
    const char* lowest = nullptr;
};

TEST(TypedNumber, ReadsPlainDecimalsAndRefusesWhatNoFieldHolds)
{
    const ReadCase cases[] = {
        {"12", "12"},
        {" -0.5 ", "-0.5"},
        {"+7.25", "7.25"},
        {".5", "0.5"},
        {"3.", "3"},
        {"0000000000000012", "12"},           // leading zeros are no digits of the value
        {"999999999999.9999", "999999999999.9999"}, // twelve whole digits: the largest
        {"2.123456", "2.1235"},               // more decimals round ...
        {"2.123456", nullptr, true},          // ... or are refused where a value is kept exactly
        {"0.0001", "0.0001", true},
        {"1000000000000", nullptr},           // thirteen digits
        {"123456789012345", nullptr},         // fifteen
        {"12345678901234567890", nullptr},    // twenty
        {"-12345678901234567890", nullptr},
        {"", nullptr},
        {"  ", "0", false, true},
        {".", nullptr},
        {"-", nullptr},
        {"1,000", nullptr},
        {"1e5", nullptr},
        {"12abc", nullptr},
        {"abc", nullptr},
        {"1.2.3", nullptr},
        {"-1", nullptr, false, false, "0"},
        {"0", "0", false, false, "0"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A new rule for each row, so that no setting carries over from the row before.
        TypedNumber::Rule rule;
        rule.exact = c.exact;
        rule.emptyIsZero = c.emptyIsZero;
        if (c.lowest) rule.lowest = Currency::FromString(QString::fromLatin1(c.lowest));
        const std::optional<Currency> v = TypedNumber::Read(QString::fromLatin1(c.text), rule);
        if (c.value) {
            // Stops the test here when there is no value, since the next line dereferences it.
            ASSERT_TRUE(v.has_value());
            // Compares amounts, not texts, so the expected side has to parse too: "3." must equal
            // 3, and "+7.25" must equal 7.25.
            EXPECT_EQ(*v, *Currency::Parse(QString::fromLatin1(c.value)));
        } else {
            // The streamed part runs only when the check fails, that is when a value is there, so
            // the dereference never meets an empty optional.
            EXPECT_FALSE(v.has_value()) << v->ToString(4).toStdString();
        }
    }
    // Millions of digits cost nothing and are refused.
    EXPECT_FALSE(TypedNumber::Read(QString(5'000'000, QLatin1Char('9'))).has_value());
    // The whole part is a single digit, so the limit of twelve whole digits cannot be what refuses
    // this one; the endless decimals must be.
    EXPECT_FALSE(TypedNumber::Read(QStringLiteral("1.") + QString(5'000'000, QLatin1Char('1'))).has_value());
    EXPECT_EQ(TypedNumber::InvalidMessage(), QStringLiteral("请输入有效的数值！"));
}

TEST(TypedNumber, AProductMustFitTheLargestNumber)
{
    const Currency big = TypedNumber::kLargest;
    EXPECT_TRUE(TypedNumber::ProductFits(big, Currency::FromInt(1)));
    EXPECT_FALSE(TypedNumber::ProductFits(big, Currency::FromInt(2)));
    // The product is minus 10,000,000,000,000, fourteen digits: the limit holds for the size of a
    // product whatever its sign.
    EXPECT_FALSE(TypedNumber::ProductFits(Currency::FromInt(1'000'000), Currency::FromInt(-10'000'000)));
    // The product is 100,000,000,000, twelve digits, which still fits.
    EXPECT_TRUE(TypedNumber::ProductFits(Currency::FromInt(1'000'000), Currency::FromInt(100'000)));
}

// The server's text as PostgreSQL gives it: severity, the message, CONTEXT lines quoting the SQL,
// the SQLSTATE in brackets.
TEST(ServerMessage, TheReasonWithoutTheServersSqlOrEnglish)
{
    struct Case {
        QString raw;
        QString shown;
    };
    // It starts and ends with a line break, so the severity line before it and the bracketed
    // SQLSTATE after it each keep a line of their own.
    const QString context = QStringLiteral("\nCONTEXT:  SQL statement \"insert into PJ_CK (id, bz) values (p_id, p_bz)\"\n"
                                           "PL/pgSQL function p_saveck(character varying) line 12 at SQL statement\n");
    // The first two rows expect the same words with and without a SQLSTATE, so the message text
    // alone has to be enough. An error with no wording of its own shows just its code, as XX000
    // does. "ERRORS in the file" stays untouched: the letters ERROR alone do not mark a server
    // part.
    const Case cases[] = {
        {QStringLiteral("ERROR:  value too long for type character varying(1000)") + context + QStringLiteral("(22001)"),
         QStringLiteral("输入的内容太长，超出了能保存的长度，请缩短后再保存。")},
        {QStringLiteral("ERROR:  value too long for type character varying(100)"),
         QStringLiteral("输入的内容太长，超出了能保存的长度，请缩短后再保存。")},
        {QStringLiteral("ERROR:  numeric field overflow\nDETAIL:  A field with precision 19, scale 4 must round to an"
                        " absolute value less than 10^15.\n(22003)"),
         QStringLiteral("输入的数值超出了能保存的范围，请修改后再保存。")},
        {QStringLiteral("ERROR:  duplicate key value violates unique constraint \"partbasic_pkey\"\n"
                        "DETAIL:  Key (p_id)=(N1) already exists.\n(23505)"),
         QStringLiteral("要保存的记录已经存在，不能重复保存。")},
        {QStringLiteral("ERROR:  something new happened") + context + QStringLiteral("(XX000)"),
         QStringLiteral("数据库操作没有完成（错误代码：XX000）。")},
        // The program's own refusals raised in its functions keep their words, not the decoration.
        {QStringLiteral("ERROR:  库存不足，不能保存！") + context + QStringLiteral("(P0001)"),
         QStringLiteral("库存不足，不能保存！")},
        // The caller's words before the server's part stay.
        {QStringLiteral("发送完成！\n短信记录保存失败：ERROR:  value too long for type character varying(50)\n(22001)"),
         QStringLiteral("发送完成！\n短信记录保存失败：输入的内容太长，超出了能保存的长度，请缩短后再保存。")},
        // The client library's words for a connection that went, with or without the server's.
        {QStringLiteral("server closed the connection unexpectedly\n\tThis probably means the server terminated "
                        "abnormally\n\tbefore or while processing the request.\n(08006)"),
         QStringLiteral("与数据库服务的连接中断，操作没有完成。请稍后再试。")},
        {QStringLiteral("FATAL:  terminating connection due to administrator command\nserver closed the connection "
                        "unexpectedly\n(57P01)"),
         QStringLiteral("与数据库服务的连接中断，操作没有完成。请稍后再试。")},
        {QStringLiteral("连接数据库失败：connection to server on socket \"/tmp/.yy-0-1/.s.PGSQL.25432\" failed: "
                        "No such file or directory"),
         QStringLiteral("连接数据库失败：不能连接数据库服务，请稍后再试。")},
        // Messages without a server part are the program's own.
        {QStringLiteral("请输入有效的数值！"), QStringLiteral("请输入有效的数值！")},
        {QStringLiteral("保存失败：ERRORS in the file"), QStringLiteral("保存失败：ERRORS in the file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        const QString shown = ServerMessage::Readable(c.raw);
        EXPECT_EQ(shown, c.shown);
        // The rows built with the context above carry this SQL, and none of it may reach the
        // operator.
        EXPECT_FALSE(shown.contains(QLatin1String("insert into")));
    }

    // Every message box shows the readable reason.
    yytest::MsgBoxScript boxes;
    // The answer is set before the box is raised, because the texts are read only once Error has
    // returned.
    boxes.answer(QMessageBox::Ok);
    MsgBox::Error(cases[0].raw, QStringLiteral("保存失败"));
    // Comparing whole lists also checks that exactly one box appeared, with the readable text and
    // nothing added.
    EXPECT_EQ(boxes.texts(), QStringList{cases[0].shown});
}

} // namespace
