/*
 * Runs HttpSmsGateway against an in-process fake gateway and checks the code each call returns,
 * together with what the fake received. The first test is one continuous session, so its steps
 * depend on their order: login comes before balance, content check and sending, and the password
 * change comes last. The other two cover server lists with dead entries.
 */
#include "platform/sms/SmsGateway.h"
#include "tests/harness/FakeSmsGateway.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpSmsGateway, LogsInChecksSendsAndReportsRefusals)
{
    yytest::FakeSmsGateway fake;
    // The & and = in the password would split a form field if they were sent unescaped.
    fake.setAccount("shop", "p&ss=1", 1234);
    HttpSmsGateway gw;
    int balance = 0;
    EXPECT_EQ(gw.SkQueryAccu(&balance), sms::NotLoggedIn);
    EXPECT_EQ(gw.SkMultiSend(sms::kMessageKind, "13800000000", "x", nullptr), sms::SendNotLoggedIn);
    EXPECT_EQ(fake.requestCount(), 0);   // nothing goes out before a login

    EXPECT_EQ(gw.SkInit(fake.serverList(), "nobody", "p&ss=1"), sms::AccountNotFound);
    EXPECT_EQ(gw.SkInit(fake.serverList(), "shop", "wrong"), sms::WrongPassword);
    EXPECT_EQ(gw.SkInit(fake.serverList(), "shop", "p&ss=1"), sms::Ok);
    EXPECT_EQ(gw.SkQueryAccu(&balance), sms::Ok);
    EXPECT_EQ(balance, 1234);

    QString why;
    EXPECT_EQ(gw.SkCheckContent(QStringLiteral("您好"), &why), sms::Ok);
    EXPECT_NE(gw.SkCheckContent(QStringLiteral("违禁内容"), &why), sms::Ok);
    EXPECT_TRUE(why.contains(QStringLiteral("违禁")));

    QString refused;
    EXPECT_EQ(gw.SkMultiSend(sms::kMessageKind, "13800000000;13900000000", QStringLiteral("生日快乐 & 100%"), &refused), sms::Ok);
    ASSERT_EQ(fake.sent().size(), 1);
    // The semicolon-separated list arrives with one number per line.
    EXPECT_EQ(fake.sent()[0].mobiles, "13800000000\n13900000000");
    EXPECT_EQ(fake.sent()[0].content, QStringLiteral("生日快乐 & 100%"));
    EXPECT_EQ(fake.sent()[0].kind, 101);

    // Makes the fake answer the send with this code and number, which must come back through
    // refused.
    fake.forceCode("send", sms::NumbersRefused, {}, "13900000000");
    EXPECT_EQ(gw.SkMultiSend(sms::kMessageKind, "13800000000\n13900000000", "hi", &refused), sms::NumbersRefused);
    EXPECT_EQ(refused, "13900000000");

    EXPECT_EQ(gw.SkModifyPwd("new"), sms::Ok);
    // Succeeds only if the fake's stored password really changed.
    EXPECT_EQ(gw.SkInit(fake.serverList(), "shop", "new"), sms::Ok);
}

TEST(HttpSmsGateway, UnreachableServersAreANetworkError)
{
    HttpSmsGateway gw;
    gw.SetTimeout(2);
    EXPECT_EQ(gw.SkInit("127.0.0.1:1;127.0.0.1:2", "a", "b"), sms::NetworkError);
    EXPECT_EQ(gw.SkInit("", "a", "b"), sms::NetworkError);
}

TEST(HttpSmsGateway, FallsBackToTheNextServer)
{
    yytest::FakeSmsGateway fake;
    fake.setAccount("a", "b", 0);
    HttpSmsGateway gw;
    // The first address does not answer, so login must move on to the fake.
    EXPECT_EQ(gw.SkInit("127.0.0.1:1;" + fake.serverList(), "a", "b"), sms::Ok);
}

} // namespace
