// The suite's guard over the words a message shows: a library's, the system's or the server's own
// words are found; the program's own terms, names, paths, addresses and figures are not.

#include "platform/MsgBox.h"
#include "tests/harness/MsgBoxScript.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

namespace {

TEST(OwnWords, FindsALibrarysWordsAndLeavesTheProgramsOwn)
{
    struct Case {
        const char* text;
        QStringList found;
    };
    const Case cases[] = {
        {"邮件发送失败：Failed to connect to 127.0.0.1 port 2525 after 2 ms: Couldn't connect to server",
         {"Failed to connect to", "Couldn't connect to server"}},
        {"邮件发送失败：535 5.7.8 Authentication failed", {"Authentication failed"}},
        {"打印失败：client-error-not-possible", {"error", "not"}},
        {"读卡失败：Timeout", {"Timeout"}},
        {"文件不能打开：Permission denied", {"Permission denied"}},
        {"保存成功！", {}},
        {"GSP文档已导入：/tmp/gsp/证照 2026.pdf", {}},
        {"接收邮箱地址不正确：boss@mail.test", {}},
        {"请先在前台POS设置IC卡，再用SMTP服务器 smtp.example.cn 的端口 465 发送", {}},
        {"商品 10001 复方阿莫西林克拉维酸钾干混悬剂 金额 1234567890.12 已超出 -9999999999.99", {}},
        {"连接不上邮件服务器 127.0.0.1 的端口 2525，请检查服务器地址、端口和网络。", {}},
        {"文件 D:\\备份\\2026_12_17_10_00.Dat 已经存在", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QStringList found = yytest::ForeignWords(QString::fromUtf8(c.text));
        EXPECT_EQ(found.isEmpty(), c.found.isEmpty()) << found.join(u'|').toStdString();
        for (const QString& w : c.found)
            EXPECT_TRUE(found.join(u'|').contains(w)) << w.toStdString() << " in " << found.join(u'|').toStdString();
    }
}

// Installed by every test program's main: a box in such words fails the test that showed it,
// whoever answers the box; where the test means to show one, it says so.
TEST(OwnWords, ABoxInALibrarysWordsFailsTheTestThatShowedIt)
{
    EXPECT_NONFATAL_FAILURE(
        {
            yytest::MsgBoxScript boxes;
            boxes.answer(QMessageBox::Ok);
            MsgBox::Info(QStringLiteral("邮件发送失败：Couldn't connect to server"));
        },
        "a message in a library's, the system's or the server's own words");
    // Answered by a handler of the test's own, it fails all the same.
    MsgBox::Handler previous = MsgBox::SetHandler([](const MsgBox::Request& r) { return r.defaultButton; });
    EXPECT_NONFATAL_FAILURE(MsgBox::Error(QStringLiteral("打印失败：The printer is not responding")),
                            "The printer is not responding");
    {
        yytest::ForeignWordsExpected raw;
        MsgBox::Error(QStringLiteral("恢复数据库失败：pg_restore: error: input file is too short"));
        EXPECT_EQ(raw.seen(), 1);
    }
    MsgBox::Info(QStringLiteral("备份完成！"));
    MsgBox::SetHandler(std::move(previous));
}

} // namespace
