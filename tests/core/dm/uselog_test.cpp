// The operation log and the recent-operations list.

#include "tests/core/dm/DmFixture.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

using yytest::DmTest;

using DmLogTest = DmTest;

TEST_F(DmLogTest, WriteUseLogWritesTimeOperatorAndText)
{
    CurrentUserName = QStringLiteral("admin");
    // The time is taken before and after the call, since the exact second of the write cannot be
    // known.
    const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    dm().WriteUseLog(QStringLiteral("登录系统"));
    const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));

    auto q = open(QStringLiteral("select Date_Time, U_Name, Content from UseLog"));
    ASSERT_EQ(q->RecordCount(), 1);
    const QString when = q->FieldByName("Date_Time").AsString();
    // The shape is checked first, because the text comparisons below mean something only for the
    // same fixed format.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(when).hasMatch())
        << when.toStdString();
    // With the largest unit first and fixed widths, text order is time order. The bounds are
    // inclusive because all three times may fall in the same second.
    EXPECT_GE(when, before);
    EXPECT_LE(when, after);
    EXPECT_EQ(q->FieldByName("U_Name").AsString(), QStringLiteral("admin"));
    EXPECT_EQ(q->FieldByName("Content").AsString(), QStringLiteral("登录系统"));
}

TEST_F(DmLogTest, ALogRowOfARolledBackSaveIsGone)
{
    CurrentUserName = QStringLiteral("admin");
    RmoHelper->BeginTrans();
    // The log is written inside the open transaction and has no commit of its own, so it shares
    // the fate of the document it describes.
    dm().WriteUseLog(QStringLiteral("保存销售单：CK0001"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseLog")).toInt(), 1) << "visible inside the transaction";
    RmoHelper->RollbackTrans();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseLog")).toInt(), 0);

    InTransaction([&] { dm().WriteUseLog(QStringLiteral("保存销售单：CK0002")); });
    // The query has no condition: the committed entry must be the only one left.
    EXPECT_EQ(scalar(QStringLiteral("select Content from UseLog")).toString(), QStringLiteral("保存销售单：CK0002"));
}

TEST_F(DmLogTest, AFailedLogWriteReachesTheCaller)
{
    exec(QStringLiteral("drop table UseLog"));
    // A log write that fails must not be swallowed. Inside a save, the exception is what lets the
    // surrounding transaction roll back.
    EXPECT_THROW(dm().WriteUseLog(QStringLiteral("x")), EDatabaseError);
    // The shared query is usable again right after the error.
    EXPECT_NO_THROW(dm().AddRecentOperation(QStringLiteral("Form1"), QStringLiteral("x"), QStringLiteral("y")));
    exec(QStringLiteral("drop table Often"));
    EXPECT_THROW(dm().AddRecentOperation(QStringLiteral("Form1"), QStringLiteral("x"), QStringLiteral("y")),
                 EDatabaseError);
}

TEST_F(DmLogTest, AddRecentOperationAddsARecentEntry)
{
    dm().AddRecentOperation(QStringLiteral("Setup"), QStringLiteral("AdvShapeButton8"), QStringLiteral("其它设置"));
    dm().AddRecentOperation(QStringLiteral("Money1"), QStringLiteral("AdvShapeButton1"), QStringLiteral("费用支出"));
    // Ordered by id, so the entries come back in the order they were added and the checks start
    // with the Setup entry.
    auto q = open(QStringLiteral("select Form, Sender, Caption, zt from Often order by id"));
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->FieldByName("Form").AsString(), QStringLiteral("Setup"));
    EXPECT_EQ(q->FieldByName("Sender").AsString(), QStringLiteral("AdvShapeButton8"));
    EXPECT_EQ(q->FieldByName("Caption").AsString(), QStringLiteral("其它设置"));
    // The caller does not pass this value; AddRecentOperation sets it itself.
    EXPECT_EQ(q->FieldByName("zt").AsInteger(), 2);
    q->Next();
    EXPECT_EQ(q->FieldByName("Caption").AsString(), QStringLiteral("费用支出"));
}

TEST(DmIdentifiers, GetIdIsTheTimeAsFourteenDigits)
{
    // A plain TEST with its own TDM: GetId needs no database fixture.
    TDM dm;
    // Year, month, day, hour, minute and second make 4 + 5 x 2 = 14 digits, so 2024-03-31 09:05:07
    // reads 20240331090507. As fixed-width text the values compare in time order.
    const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    const QString id = dm.GetId();
    const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}$")).match(id).hasMatch()) << id.toStdString();
    EXPECT_GE(id, before);
    EXPECT_LE(id, after);
}

} // namespace
