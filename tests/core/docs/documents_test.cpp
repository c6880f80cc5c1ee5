// The documents of core/docs as a document window uses them: numbering, staging with exact
// money, parking a sheet and posting a sale that consumes its staged lines.

#include "core/docs/DocumentNumbers.h"
#include "core/docs/Documents.h"
#include "core/db/TRmoHelper.h"
#include "tests/harness/DbTest.h"

#include <gtest/gtest.h>

namespace {

// Amounts are built from decimal text, so a value such as 3.3333 is not first rounded to a binary
// fraction in the test.
Currency Amount(const char* text) { return Currency::FromString(QString::fromUtf8(text)); }

class Documents : public yytest::DbTest {};

TEST_F(Documents, DailyNumbersPerPrefixDayAndOperator)
{
    struct Case {
        const char* prefix;
        QDate day;
        int kind;
        const char* user;
        const char* code;
        const char* expected;
    };
    // A number is the prefix, the day, the operator's code and a four-digit counter: RK, 20240331,
    // 03 and 0001. The cases build on each other in this order: the second repeats the first and
    // must get 0002, while a change of operator, kind or day starts again at 0001.
    const Case cases[] = {
        {"RK", QDate(2024, 3, 31), 2, "张三", "03", "RK2024033103-0001"},
        {"RK", QDate(2024, 3, 31), 2, "张三", "03", "RK2024033103-0002"},   // a second window: no repeat
        {"RK", QDate(2024, 3, 31), 2, "李四", "04", "RK2024033104-0001"},   // the operator counts alone
        {"CT", QDate(2024, 3, 31), 3, "张三", "03", "CT2024033103-0001"},   // and the kind
        {"RK", QDate(2024, 4, 1), 2, "张三", "03", "RK2024040103-0001"},    // and the day
        {"KB", QDate(2024, 3, 31), 13, "张三", "03", "KB2024033103-0001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DailyDocumentNumber(QString::fromLatin1(c.prefix), c.day, c.kind, QString::fromUtf8(c.user),
                                      QString::fromLatin1(c.code)),
                  QString::fromLatin1(c.expected))
            << c.expected;

    // A pending sheet's number is only T- and the time to the second, with leading zeros: 9:05:07
    // becomes 090507. It has no counter; ParkDocument deals with a number that is already taken.
    EXPECT_EQ(PendingSheetNumber(QDateTime(QDate(2024, 3, 31), QTime(9, 5, 7))), QStringLiteral("T-20240331090507"));
}

TEST_F(Documents, StagedLinesKeepExactMoneyAndOrder)
{
    docs::DocLine a;
    a.P_ID = QStringLiteral("G1");
    // Four decimals, down to the smallest step of 0.0001, have to survive the trip through the
    // table unrounded.
    a.sl = Amount("3.3333");
    a.dj = Amount("0.0001");
    a.dzl = Amount("0.95");
    a.bz = QStringLiteral("行备注");
    a.ph = QStringLiteral("PH1");
    a.Useful_Life = QStringLiteral("2026-05-01");
    a.t_id = 7;
    docs::DocLine b;
    b.P_ID = QStringLiteral("G2");
    // Staging itself accepts a negative quantity. This line also leaves dzl unset to show the
    // default.
    b.sl = Amount("-2");
    b.dj = Amount("123456789.1234");
    docs::StageLine(QStringLiteral("CK1"), QStringLiteral("张三"), a);
    docs::StageLine(QStringLiteral("CK1"), QStringLiteral("张三"), b);
    // The same operator stages the same goods under a second number, so only the document number
    // can keep the two sets apart.
    docs::StageLine(QStringLiteral("CK2"), QStringLiteral("张三"), b);

    const QList<docs::DocLine> lines = docs::StagedLines(QStringLiteral("CK1"));
    // Fatal, because the lines are indexed below. They must come back in the order they were
    // staged.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].P_ID, QStringLiteral("G1"));
    EXPECT_EQ(lines[0].sl, a.sl);
    EXPECT_EQ(lines[0].dj, a.dj);
    EXPECT_EQ(lines[0].dzl, a.dzl);
    EXPECT_EQ(lines[0].bz, a.bz);
    EXPECT_EQ(lines[0].ph, a.ph);
    EXPECT_EQ(lines[0].Useful_Life, a.Useful_Life);
    EXPECT_EQ(lines[0].t_id, 7);
    EXPECT_EQ(lines[1].P_ID, QStringLiteral("G2"));
    EXPECT_EQ(lines[1].sl, b.sl);
    EXPECT_EQ(lines[1].dj, b.dj);
    // A line staged without a rate of its own has the rate 1, not 0; with 0 its amount would
    // vanish.
    EXPECT_EQ(lines[1].dzl, Currency::FromInt(1));
    EXPECT_EQ(scalar("select U_Name from T_Table where id = 'CK1' limit 1").toString(), QStringLiteral("张三"));

    docs::ClearStagedLines(QStringLiteral("CK1"));
    // Clearing goes by document number and leaves the lines of CK2 where they are.
    EXPECT_TRUE(docs::StagedLines(QStringLiteral("CK1")).isEmpty());
    EXPECT_EQ(docs::StagedLines(QStringLiteral("CK2")).size(), 1);
}

TEST_F(Documents, ParkedSheetTakesTheLinesAndAnotherDocumentGetsItsOwnNumber)
{
    docs::DocLine l;
    l.P_ID = QStringLiteral("G1");
    l.sl = Amount("2");
    l.dj = Amount("8.5");
    docs::StageLine(QStringLiteral("CK1"), QStringLiteral("张三"), l);
    docs::ParkedSheet s;
    s.docId = QStringLiteral("CK1");
    s.W_Name = QStringLiteral("药房");
    s.GhsID = QStringLiteral("C1");
    s.GhsName = QStringLiteral("客户C1");
    s.rq = QStringLiteral("2024-03-31");
    s.kind = 4;
    // The amount matches the staged line: 2 x 8.5 = 17.
    s.YFJE = Amount("17");
    s.Temp_ID = QStringLiteral("T-20240331090507");
    s.dj_bz = QStringLiteral("整单备注");
    // The return value is the number really used. Here the wished one is still free, so the two
    // are equal.
    EXPECT_EQ(docs::ParkDocument(s), s.Temp_ID);
    // Parking moves the lines and does not copy them; otherwise the same goods would stand both on
    // the parked sheet and in the window.
    EXPECT_TRUE(docs::StagedLines(QStringLiteral("CK1")).isEmpty());

    docs::StageLine(QStringLiteral("CK2"), QStringLiteral("李四"), l);
    s.docId = QStringLiteral("CK2");
    // The header still carries the first sheet's number. As that belongs to another document by
    // now, the sheet gets the suffix -2 and does not mix with the parked lines.
    EXPECT_EQ(docs::ParkDocument(s), s.Temp_ID + QStringLiteral("-2"));

    auto q = open("select id, P_ID, sl, dj, Zt, Provide_Name, YFJE, dj_bz, SaveZT from TempSheet order by id");
    ASSERT_EQ(q->RecordCount(), 2);
    // The shorter number sorts before the one with the suffix, so the checks below read the first
    // sheet. Its header fields are stored on the line's row.
    EXPECT_EQ(q->FieldByName("id").AsString(), s.Temp_ID);
    EXPECT_EQ(q->FieldByName("sl").AsCurrency(), l.sl);
    EXPECT_EQ(q->FieldByName("dj").AsCurrency(), l.dj);
    EXPECT_EQ(q->FieldByName("Zt").AsInteger(), 4);
    EXPECT_EQ(q->FieldByName("Provide_Name").AsString(), QStringLiteral("客户C1"));
    EXPECT_EQ(q->FieldByName("YFJE").AsCurrency(), s.YFJE);
    EXPECT_EQ(q->FieldByName("dj_bz").AsString(), s.dj_bz);
    EXPECT_EQ(q->FieldByName("SaveZT").AsInteger(), 0);
}

TEST_F(Documents, PostedSaleConsumesItsStagedLinesAndAFailedOneLeavesThem)
{
    // The customer starts with a balance of 0, so the balance checked later comes from this sale
    // alone.
    exec("insert into CustomerBasic (C_ID, C_Name, C_Money) values ('K001', '仁和诊所', 0)");
    docs::DocLine l;
    l.P_ID = QStringLiteral("G1");
    l.sl = Amount("1");
    l.dj = Amount("10");
    docs::CkDoc d;
    d.id = DailyDocumentNumber(QStringLiteral("CK"), QDate(2024, 1, 5), 4, QStringLiteral("admin"),
                               QStringLiteral("AA"));
    ASSERT_EQ(d.id, QStringLiteral("CK20240105AA-0001"));
    d.Date_Time = QStringLiteral("2024-01-05 10:00:00");
    d.C_id = QStringLiteral("K001");
    d.C_Name = QStringLiteral("仁和诊所");
    d.W_Name = QStringLiteral("总仓");
    d.Settlement = QStringLiteral("现金");
    d.U_Name = QStringLiteral("admin");
    d.YS_je = Amount("10");
    // Of the 10 due only 4.5 is received, which leaves an open rest for the customer's balance.
    d.Received(Amount("4.5"));
    docs::StageLine(d.id, d.U_Name, l);

    // The posting runs in one transaction, so the document, the customer's balance and the removal
    // of the staged lines take effect together or not at all.
    InTransaction([&] { docs::SaveCK(d); });
    EXPECT_TRUE(docs::StagedLines(d.id).isEmpty());
    auto q = open("select YS_je, SS_je, SS, FK_xj from PJ_CK where id = :v0", {d.id});
    ASSERT_EQ(q->RecordCount(), 1);
    // The one amount given to Received ends up in all three columns.
    for (const char* f : {"SS_je", "SS", "FK_xj"})
        EXPECT_EQ(q->FieldByName(f).AsCurrency(), Amount("4.5")) << f;
    // The unpaid part is added to the customer's balance: 0 + 10 - 4.5 = 5.5. A positive balance
    // is a debt.
    EXPECT_EQ(open("select C_Money from CustomerBasic where C_ID = 'K001'")->Fields(0).AsCurrency(), Amount("5.5"));

    // The same number again: the posting fails as a whole and the new lines stay for another try.
    docs::StageLine(d.id, d.U_Name, l);
    EXPECT_THROW(InTransaction([&] { docs::SaveCK(d); }), EDatabaseError);
    // The rollback also undoes any removal of the staged lines, so the operator does not have to
    // enter them again.
    EXPECT_EQ(docs::StagedLines(d.id).size(), 1);
    EXPECT_EQ(scalar("select count(*) from PJ_CK").toInt(), 1);
}

} // namespace
