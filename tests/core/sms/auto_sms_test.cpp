// The automatic SMS routine: one record row per send with the gateway's answer, the template
// placeholders of a customer purchase, the checks of an edited text, and the dialog switch.

#include "core/dm/Globals.h"
#include "core/sms/AutoSms.h"
#include "platform/sms/SmsGateway.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/FakeSmsGateway.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a database from DbTest and a fake gateway of its own, to which the program's SMS
// client is connected, so sending, answering and recording run through without a real message.
class AutoSmsTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A gateway left by an earlier test must go first, as it would still point at that test's
        // fake server.
        SetSmsGateway(nullptr);
        gateway.setAccount(QStringLiteral("yd001"), QStringLiteral("pw"), 1000);
        // The client logs in with the same account and password the fake was just given; 0 means
        // success. Without a login no send below would mean anything, hence the ASSERT.
        ASSERT_EQ(TheSmsGateway().SkInit(gateway.serverList(), QStringLiteral("yd001"), QStringLiteral("pw")), 0);
    }
    // The gateway and the session's globals outlive the fixture, so they are cleared here for the
    // next test, before the base class ends its own part.
    void TearDown() override
    {
        SetSmsGateway(nullptr);
        ResetSessionState();
        DbTest::TearDown();
    }

    // Only phone and text vary. The three fixed values come back in the record row as M_Name, bz
    // and U_Name.
    AutoSms::Message message(const QString& phone, const QString& text) const
    {
        return {phone, text, QStringLiteral("张三"), QStringLiteral("客户消费"), QStringLiteral("admin")};
    }

    yytest::FakeSmsGateway gateway;
    // The time is passed in rather than read from the clock, so the record can be compared to the
    // second. The single digits show the padding: 09:05:07.
    const QDateTime at{QDate(2026, 12, 14), QTime(9, 5, 7)};
};

TEST_F(AutoSmsTest, EverySendWritesOneRecordRowWithItsStatus)
{
    const struct {
        const char* phone;
        const char* text;
        int forcedSend; // -999: the gateway answers as it would
        bool sent;
        const char* status;
    } cases[] = {
        {" 13800000000 ", " 您好 ", -999, true, "发送完成！"},
        {"13800000001", "您好", 7020, false, "余额不足！"},
        {"13800000002", "含违禁词", -999, false, "内容含有非法词语(违禁)"},
        {"  ", "您好", -999, false, "发送手机号为空"},
    };
    int row = 0;
    for (const auto& c : cases) {
        // It is set anew for each case, so the -999 of the third case also lifts the 7020 forced
        // for the second.
        gateway.forceCode(QStringLiteral("send"), c.forcedSend);
        const AutoSms::Outcome o =
            AutoSms::SendAndRecord(message(QString::fromUtf8(c.phone), QString::fromUtf8(c.text)), at);
        EXPECT_EQ(o.sent, c.sent) << c.status;
        EXPECT_EQ(o.status, QString::fromUtf8(c.status));
        EXPECT_TRUE(o.recorded);
        ++row;
        // The table is not emptied between the cases. Exactly one row more each time means that
        // the newest id, read next, belongs to this case.
        ASSERT_EQ(scalar(QStringLiteral("select count(*) from SMS_Record")).toInt(), row);
        auto r = open(QStringLiteral("select Date_Time, Tel, nr, M_Name, zt, U_Name, sl, bz from SMS_Record "
                                     "order by id desc limit 1"));
        EXPECT_EQ(r->FieldByName("Date_Time").AsString(), QStringLiteral("2026-12-14 09:05:07"));
        // Phone and text are stored trimmed, so the blank number leaves an empty Tel and still has
        // its row.
        EXPECT_EQ(r->FieldByName("Tel").AsString(), QString::fromUtf8(c.phone).trimmed());
        EXPECT_EQ(r->FieldByName("nr").AsString(), QString::fromUtf8(c.text).trimmed());
        EXPECT_EQ(r->FieldByName("M_Name").AsString(), QStringLiteral("张三"));
        EXPECT_EQ(r->FieldByName("zt").AsString(), QString::fromUtf8(c.status));
        EXPECT_EQ(r->FieldByName("U_Name").AsString(), QStringLiteral("admin"));
        EXPECT_EQ(r->FieldByName("sl").AsInteger(), 1);
        EXPECT_EQ(r->FieldByName("bz").AsString(), QStringLiteral("客户消费"));
    }
    EXPECT_EQ(gateway.sent().size(), 2) << "the blank number and the refused text never reach the send";
}

TEST_F(AutoSmsTest, ARecordThatCannotBeWrittenDoesNotUndoTheSend)
{
    // Without the table the insert must fail. The message is already out by then, so sent stays
    // true and only recorded tells of the loss.
    exec(QStringLiteral("drop table SMS_Record"));
    const AutoSms::Outcome o = AutoSms::SendAndRecord(message(QStringLiteral("13800000000"), QStringLiteral("您好")), at);
    EXPECT_TRUE(o.sent);
    EXPECT_FALSE(o.recorded);
    EXPECT_EQ(gateway.sent().size(), 1);
}

TEST_F(AutoSmsTest, ALongListOfRefusedNumbersStillLeavesItsRecord)
{
    QStringList numbers;
    // The number is padded to eight digits: 0 gives 13900000000 and 39 gives 13900000039. The
    // forty numbers with their separators make 479 characters, far more than an ordinary status.
    for (int i = 0; i < 40; ++i) numbers << QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
    gateway.forceCode(QStringLiteral("send"), 7061, {}, numbers.join(QLatin1Char('\n')));
    const AutoSms::Outcome o =
        AutoSms::SendAndRecord(message(numbers.join(QLatin1Char('\n')), QStringLiteral("您好")), at);
    EXPECT_FALSE(o.sent);
    EXPECT_TRUE(o.recorded);
    // Only the beginning is compared, up to the first refused number, so the test does not demand
    // that the whole list is kept.
    EXPECT_TRUE(scalar(QStringLiteral("select zt from SMS_Record")).toString().startsWith(
        QStringLiteral("部分号码或全部号码群发被拒绝！;发送失败的手机号：13900000000")));
}

TEST(AutoSmsTemplate, ACustomerPurchaseFillsItsPlaceholdersEverywhere)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(14, 30, 0));
    // The amounts are receivable, received, discount and debt: 120.5 = 100 + 0.5 + 20. The first
    // fills both <消费金额> and <应收金额>.
    const auto values = AutoSms::CustomerSpendValues(QStringLiteral(" 李四药店 "), Currency::FromString("120.5"),
                                                     Currency::FromString("100"), Currency::FromString("0.5"),
                                                     Currency::FromString("20"), now);
    const QString text = AutoSms::FillTemplate(
        QStringLiteral("<客户名称>您好，<当前日期> <当前时间>消费<消费金额>元(应收<应收金额>)，实收<实收金额>，"
                       "优惠<优惠金额>，欠<欠款金额>，积分<本次积分>。<客户名称>，<会员姓名><兑换积分>"),
        values);
    // Amounts get two decimals, the name is trimmed and replaced at both places, and the points
    // are 0. Placeholders without a value, here the member's, stay in the text as they are.
    EXPECT_EQ(text, QStringLiteral("李四药店您好，2026-03-01 14:30:00消费120.50元(应收120.50)，实收100.00，"
                                   "优惠0.50，欠20.00，积分0。李四药店，<会员姓名><兑换积分>"));
    // A value that looks like a placeholder is not replaced again.
    const auto tricky = AutoSms::CustomerSpendValues(QStringLiteral("<应收金额>"), Currency(), Currency(), Currency(),
                                                     Currency(), now);
    // Replacing one placeholder after the other over the whole text would give "0.00:0.00" here.
    EXPECT_EQ(AutoSms::FillTemplate(QStringLiteral("<客户名称>:<应收金额>"), tricky), QStringLiteral("<应收金额>:0.00"));
}

TEST(AutoSmsTemplate, RefusedCharactersInTheirOrderAndTheCounter)
{
    const struct {
        const char* text;
        char refused;
    } cases[] = {{"正常内容", 0}, {"a]b[c&d%e#", '#'}, {"a]b[c&d%", '%'}, {"a]b[", '['}, {"]", ']'}, {"5&6", '&'}};
    // The answer follows a fixed order of the characters, not their place in the text:
    // "a]b[c&d%e#" names # though it stands last, and "a]b[" names [ before ]. Nothing refused
    // gives a null QChar.
    for (const auto& c : cases) {
        const QChar got = AutoSms::RefusedCharacter(QString::fromUtf8(c.text));
        EXPECT_EQ(got, c.refused ? QChar(QLatin1Char(c.refused)) : QChar()) << c.text;
    }
    // The counter takes the trimmed length from 60, in characters and not bytes: 60 - 2 = 58. It
    // goes below zero for a longer text, 60 - 61 = -1.
    EXPECT_EQ(AutoSms::CounterText(QStringLiteral("  您好  ")), QStringLiteral("您还可以输入58个字"));
    EXPECT_EQ(AutoSms::CounterText(QString(61, QChar(0x4E00))), QStringLiteral("您还可以输入-1个字"));
}

TEST_F(AutoSmsTest, TheDialogSwitchIsKeptInTheSettings)
{
    // The switch lives in the global and in SMS_TX of Sys_Setup, and both must follow. Starting
    // from true makes the first call a real change.
    ShowSmsDialog = true;
    AutoSms::SetShowDialog(false);
    EXPECT_FALSE(ShowSmsDialog);
    EXPECT_EQ(scalar(QStringLiteral("select SMS_TX from Sys_Setup")).toInt(), 0);
    AutoSms::SetShowDialog(true);
    EXPECT_TRUE(ShowSmsDialog);
    EXPECT_EQ(scalar(QStringLiteral("select SMS_TX from Sys_Setup")).toInt(), 1);
}

TEST(AutoSmsUsable, NeedsAccountAndPassword)
{
    ResetSessionState();
    EXPECT_FALSE(AutoSms::Usable());
    SmsUser = QStringLiteral("yd001");
    EXPECT_FALSE(AutoSms::Usable());
    SmsPassword = QStringLiteral("pw");
    EXPECT_TRUE(AutoSms::Usable());
    // There is no fixture here to clean up, so the account must be cleared by hand or later tests
    // would find SMS usable.
    ResetSessionState();
}

} // namespace
