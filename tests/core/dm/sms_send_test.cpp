// Sending one SMS through the gateway: refusals before the gateway, the result texts, and
// success only when the gateway accepted the message.

#include "core/dm/TDM.h"
#include "platform/sms/SmsGateway.h"
#include "tests/harness/FakeSmsGateway.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with a fake gateway that knows one account and with a client that is logged
// out. A test that needs a session calls login() itself, so the tests of the refusal without a
// login simply leave that call out.
class SmsSend : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSmsGateway(nullptr); // a fresh client, logged out
        gateway.setAccount(QStringLiteral("yd001"), QStringLiteral("pw"), 1000);
    }
    // TearDown runs before the members are destroyed, so the client is dropped while the fake it
    // logged in to still exists, and the next test does not inherit the login.
    void TearDown() override { SetSmsGateway(nullptr); }

    void login()
    {
        // A fatal assertion in a helper ends only the helper. After a failed login the test body
        // still runs, so failures further down may only follow from this one.
        ASSERT_EQ(TheSmsGateway().SkInit(gateway.serverList(), QStringLiteral("yd001"), QStringLiteral("pw")), 0);
    }

    yytest::FakeSmsGateway gateway;
    TDM dm;
};

TEST_F(SmsSend, ABlankNumberOrTextNeverReachesTheGateway)
{
    login();
    // Counted after the login, so that the login's own requests are not taken for a send.
    const int before = gateway.requestCount();
    // The last case leaves both parts blank and expects the text about the number, so the number
    // is checked before the content. Line breaks and tabs count as blank too.
    const struct {
        const char* numbers;
        const char* content;
        const char* status;
    } cases[] = {
        {"", "生日快乐", "发送手机号为空"},  {"  \r\n ", "生日快乐", "发送手机号为空"},
        {"13800000000", "", "短信内容为空"}, {"13800000000", " \n\t ", "短信内容为空"},
        {"", "", "发送手机号为空"},
    };
    for (const auto& c : cases) {
        // A marker text shows that the refusal really wrote the status and did not just leave it
        // alone.
        QString status = QStringLiteral("调用前");
        EXPECT_FALSE(dm.SMS_Send(QString::fromUtf8(c.numbers), QString::fromUtf8(c.content), status)) << c.status;
        EXPECT_EQ(status, QString::fromUtf8(c.status));
    }
    // The request count is the stricter check: a message that the gateway itself refused would
    // also leave sent() empty.
    EXPECT_EQ(gateway.requestCount(), before);
    EXPECT_TRUE(gateway.sent().isEmpty());
}

TEST_F(SmsSend, EveryResultCodeGivesItsTextAndOnlyAcceptanceIsSuccess)
{
    login();
    const struct {
        int code;
        const char* status;
    } cases[] = {
        {0, "发送完成！"},
        {7001, "数据校验错误！"},
        {7020, "余额不足！"},
        {7035, "短信内容无效！"},
        {7061, "部分号码或全部号码群发被拒绝！"},
        {-10054, "用户未登录，请先登录！"},
        {-3, "发送格式不正确！"},
        {-2, "号码为空或发送内容为空！"},
        {-1, "网络错误，或调用组件错误！"},
        {12345, "调用前"}, // a code without a text leaves the status as it was
    };
    for (const auto& c : cases) {
        // Number and text stay valid in each round, so the forced code alone decides the result.
        gateway.forceCode(QStringLiteral("send"), c.code);
        // Set again in each round. Otherwise the code 12345, which has no text, would show the
        // network error text left by the -1 before it.
        QString status = QStringLiteral("调用前");
        const bool ok = dm.SMS_Send(QStringLiteral("13800000000"), QStringLiteral("您好"), status);
        EXPECT_EQ(ok, c.code == 0) << c.code;
        EXPECT_EQ(status, QString::fromUtf8(c.status)) << c.code;
        // The bare lookup gives an empty string for 12345, while SMS_Send leaves the caller's
        // status as it was. The two expectations differ only for that code.
        EXPECT_EQ(TDM::SmsSendResultText(c.code), c.code == 12345 ? QString() : QString::fromUtf8(c.status));
    }
}

TEST_F(SmsSend, AnAcceptedMessageIsSentTrimmedAsAnOrdinaryMessage)
{
    login();
    QString status;
    EXPECT_TRUE(
        dm.SMS_Send(QStringLiteral(" 13800000001\n13800000002 "), QStringLiteral("  会员卡余额100.00元  "), status));
    EXPECT_EQ(status, QStringLiteral("发送完成！"));
    const auto sent = gateway.sent();
    // Two numbers separated by a line break still make one message. Only the outer blanks go; the
    // break between the numbers stays.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].kind, sms::kMessageKind);
    EXPECT_EQ(sent[0].mobiles, QStringLiteral("13800000001\n13800000002"));
    EXPECT_EQ(sent[0].content, QStringLiteral("会员卡余额100.00元"));
}

TEST_F(SmsSend, RefusedNumbersFollowTheResultText)
{
    login();
    // The refused number is given with blanks around it, and the expected status has it without
    // them.
    gateway.forceCode(QStringLiteral("send"), 7061, {}, QStringLiteral(" 13900000000 "));
    QString status;
    EXPECT_FALSE(dm.SMS_Send(QStringLiteral("13800000000\n13900000000"), QStringLiteral("您好"), status));
    EXPECT_EQ(status, QStringLiteral("部分号码或全部号码群发被拒绝！;发送失败的手机号：13900000000"));

    // Accepted, with one number refused: sent, and the refused number is named.
    gateway.forceCode(QStringLiteral("send"), 0, {}, QStringLiteral("13900000000"));
    // The status still holds the text of the refusal above. The expected value has nothing of it,
    // so each call replaces the status and does not append to it.
    EXPECT_TRUE(dm.SMS_Send(QStringLiteral("13800000000\n13900000000"), QStringLiteral("您好"), status));
    EXPECT_EQ(status, QStringLiteral("发送完成！;发送失败的手机号：13900000000"));
}

TEST_F(SmsSend, ARefusedTextIsNotSent)
{
    login();
    QString status;
    // No code is forced here; the refusal comes from the content itself, and its reason becomes
    // the status.
    EXPECT_FALSE(dm.SMS_Send(QStringLiteral("13800000000"), QStringLiteral("含违禁词"), status));
    EXPECT_EQ(status, QStringLiteral("内容含有非法词语(违禁)"));
    EXPECT_TRUE(gateway.sent().isEmpty());
}

TEST_F(SmsSend, WithoutLoginNothingIsSent)
{
    QString status;
    // Number and text are both valid, so the missing login is the only ground for refusing.
    EXPECT_FALSE(dm.SMS_Send(QStringLiteral("13800000000"), QStringLiteral("您好"), status));
    EXPECT_EQ(status, QStringLiteral("用户未登录，请先登录！"));
    EXPECT_TRUE(gateway.sent().isEmpty());
}

TEST_F(SmsSend, GetStrGivesAReasonForEveryRefusal)
{
    EXPECT_EQ(dm.Get_Str(QStringLiteral("您好")), QStringLiteral("用户未登录，请先登录！"));
    login();
    // An empty result means the text may be sent. Code 0 therefore drops its message, while any
    // other code here gives its message or, if that is blank, a text of its own: 555 with a single
    // blank ends as the invalid-content text.
    const struct {
        int code;
        const char* message;
        const char* expected;
    } cases[] = {
        {0, "", ""},
        {0, "ignored", ""},
        {10054, "", "用户未登录，请先登录！"},
        {1, "内容含有非法词语(法轮)", "内容含有非法词语(法轮)"},
        {7035, "", "短信内容无效！"}, // a refusal without a reason still reads as one
        {-1, "", "网络错误，或调用组件错误！"},
        {555, " ", "短信内容无效！"},
    };
    for (const auto& c : cases) {
        gateway.forceCode(QStringLiteral("check"), c.code, QString::fromUtf8(c.message));
        EXPECT_EQ(dm.Get_Str(QStringLiteral(" 您好 ")), QString::fromUtf8(c.expected)) << c.code;
    }
}

} // namespace
