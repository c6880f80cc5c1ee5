// The entry of a vehicle job without a window: service items and the picker's basket, the line
// edits, the customer's cars and balance.

#include "repair/RepairEntry.h"
#include "repair/ServiceItems.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Money.h"

#include <gtest/gtest.h>

namespace {

using yytest::M;

// Calls the repair functions directly and reads the tables back. Each test inserts its own master
// data, so none depends on rows left by another.
class RepairEntryTest : public yytest::DbTest {
protected:
    // Reads a single database value as Currency, so amounts are compared as money and not as text
    // or floating point.
    Currency value(const QString& sql, const QVariantList& v = {}) { return Currency::FromVariant(scalar(sql, v)); }
};

TEST_F(RepairEntryTest, ServiceItemsAreUniqueByTrimmedCodeAndName)
{
    // Code and name carry blanks on purpose, to show below that they are stored trimmed.
    // AddServiceItem returns the refusal text, so an optional without a value means success.
    repair::ServiceItem item{QStringLiteral("  R01 "), QStringLiteral(" 更换机油 "), 2, M("25"), M("5"), QStringLiteral("常用")};
    ASSERT_FALSE(repair::AddServiceItem(item).has_value());
    auto r = open(QStringLiteral("select * from RepairBasic"));
    ASSERT_EQ(r->RecordCount(), 1);
    EXPECT_EQ(r->FieldByName("R_ID").AsString(), QStringLiteral("R01"));
    EXPECT_EQ(r->FieldByName("R_Name").AsString(), QStringLiteral("更换机油"));
    // The caller never passes a short code. It is derived from the name, one pinyin initial for
    // each character: geng, huan, ji, you.
    EXPECT_EQ(r->FieldByName("R_NameShort").AsString(), QStringLiteral("GHJY"));
    EXPECT_EQ(r->FieldByName("Man_Haur").AsCurrency(), M("2"));
    EXPECT_EQ(r->FieldByName("R_Expense").AsCurrency(), M("25"));
    EXPECT_EQ(r->FieldByName("R_FetchMoney").AsCurrency(), M("5"));

    struct Case {
        const char* code;
        const char* name;
        const char* refusal;
    };
    // Each row breaks a single rule, so its message can have only one cause. The padded " R01" and
    // "更换机油  " show that duplicates are looked for after trimming.
    const Case cases[] = {
        {"  ", "洗车", "维修代码不能为空，请重新输入！"},
        {"R02", " ", "维修名称不能为空，请重新输入！"},
        {"R01", "洗车", "该维修代码已经存在，请重新输入！"},
        {" R01", "洗车", "该维修代码已经存在，请重新输入！"},
        {"R02", "更换机油  ", "该维修名称已经存在，请重新输入！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        repair::ServiceItem other{QString::fromUtf8(c.code), QString::fromUtf8(c.name), 1, M("10"), M("0"), QString()};
        const auto refusal = repair::AddServiceItem(other);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(*refusal, QString::fromUtf8(c.refusal));
    }
    // None of the refused items left a row behind.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from RepairBasic")).toInt(), 1);
    // Search by code, name or short code.
    TMyADOQuery q;
    // "GH" is the start of the short code GHJY and occurs in neither code nor name.
    repair::SearchServiceItems(q, QStringLiteral("GH"));
    EXPECT_EQ(q.RecordCount(), 1);
    // 洗车 was only offered in refused rows, so there is nothing to find.
    repair::SearchServiceItems(q, QStringLiteral("洗"));
    EXPECT_EQ(q.RecordCount(), 0);
}

TEST_F(RepairEntryTest, TheBasketStagesServiceLinesWithTheirFees)
{
    exec(QStringLiteral("insert into RepairBasic (R_ID, R_Name, Man_Haur, R_Expense) values ('R01', '更换机油', 1, 25),"
                        " ('R02', '四轮定位', 2, 40)"));
    const QString n = QStringLiteral("WX2026121410-0001");
    // Nothing is staged yet, so a refusal must come back; the star reads its text.
    EXPECT_EQ(*repair::SaveBasket(n), QStringLiteral("还没有选择维修项目，请先选择维修项目再保存！"));

    repair::AddToBasket(n, QStringLiteral("R01"), M("1.5"), M("25"), QStringLiteral("admin"));
    TMyADOQuery b;
    repair::OpenBasket(b, n);
    ASSERT_EQ(b.RecordCount(), 1);
    // 1.5 hours at 25 give 37.5. Hours and rate are those passed in, not the 1 hour kept with the
    // item.
    EXPECT_EQ(b.FieldByName("ze").AsCurrency(), M("37.5"));
    const int line = b.FieldByName("Auto_ID").AsInteger();
    repair::SetBasketHours(line, M("2"));
    // New hours work the fee out again: 2 x 25 = 50.
    EXPECT_EQ(value(QStringLiteral("select ze from T_Table1 where Auto_ID = :v0"), {line}), M("50"));
    repair::SetBasketFee(line, M("48"));
    // A fee typed in replaces the computed one and need not equal hours times rate, so the order
    // of the two edits matters.
    EXPECT_EQ(value(QStringLiteral("select ze from T_Table1 where Auto_ID = :v0"), {line}), M("48"));
    ASSERT_FALSE(repair::SaveBasket(n).has_value());

    // A second save adds to the lines staged before.
    repair::AddToBasket(n, QStringLiteral("R02"), M("2"), M("40"), QStringLiteral("admin"));
    ASSERT_FALSE(repair::SaveBasket(n).has_value());
    // Saving moves the lines from T_Table1 to T_Table, so an emptied basket can be filled again
    // for the same job.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table1")).toInt(), 0);
    TMyADOQuery s;
    repair::OpenServiceLines(s, n);
    ASSERT_EQ(s.RecordCount(), 2);
    // The first line kept its typed fee of 48 and its 2 hours through both saves.
    EXPECT_EQ(s.FieldByName("ze").AsCurrency(), M("48"));
    EXPECT_EQ(s.FieldByName("sl").AsCurrency(), M("2"));
    // 48 for the first line and 2 x 40 = 80 for the second.
    EXPECT_EQ(repair::LabourTotal(n), M("128"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table where wx_zt = 1")).toInt(), 2);
}

TEST_F(RepairEntryTest, LineEditsKeepFeesAndWholeQuantities)
{
    exec(QStringLiteral("insert into RepairBasic (R_ID, R_Name) values ('R01', '更换机油')"));
    exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_TradePrice1, P_TradePrice2, P_TradePrice3, P_RetailPrice)"
                        " values ('P1', '机油滤芯', 10, 11, 12, 15)"));
    const QString n = QStringLiteral("WX1");
    // Service and part lines share T_Table; this one is marked with wx_zt = 1, the part line below
    // is inserted without it. The returned Auto_ID is the key that the edit functions take.
    const int s = scalar(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, ze, wx_zt) values (:v0, 'R01', 1, 30, 30, 1)"
                                        " returning Auto_ID"),
                         {n})
                      .toInt();
    const int p = scalar(QStringLiteral("insert into T_Table (id, P_ID, sl, dj) values (:v0, 'P1', 1, 15) returning Auto_ID"),
                         {n})
                      .toInt();
    // A staged line without goods or item is not listed.
    exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj) values (:v0, 'NOPE', 1, 1)"), {n});

    repair::SetServiceHours(s, M("1.5"));
    // 1.5 hours at the line's rate of 30.
    EXPECT_EQ(value(QStringLiteral("select ze from T_Table where Auto_ID = :v0"), {s}), M("45"));
    repair::SetServiceFee(s, M("40"));
    EXPECT_EQ(value(QStringLiteral("select ze from T_Table where Auto_ID = :v0"), {s}), M("40"));
    repair::SetMechanic(s, QStringLiteral("李师傅"));

    // The price comes before the quantity: 3 pieces at 12.
    repair::SetPartLine(p, M("12"), M("3"));
    EXPECT_EQ(value(QStringLiteral("select sl from T_Table where Auto_ID = :v0"), {p}), M("3"));
    // A fraction is refused, never rounded to another count; nothing of the line changes.
    const struct {
        const char* quantity;
        // Zero and negative quantities get one message, positive fractions the other, even 0.4,
        // which would round to 0.
        const char* message;
    } refused[] = {{"0", "数量必须大于0！"}, {"-1", "数量必须大于0！"}, {"0.4", "请输入有效的数值！"},
                   {"2.6", "请输入有效的数值！"}, {"1.5", "请输入有效的数值！"}};
    for (const auto& bad : refused) {
        SCOPED_TRACE(bad.quantity);
        for (int line = 0; line < 2; ++line) {
            try {
                // The second pass also offers a new price of 99. The price still being 12
                // afterwards proves that the quantity is checked before anything is written.
                if (line)
                    repair::SetPartLine(p, M("99"), M(bad.quantity));
                else
                    repair::SetPartQuantity(p, M(bad.quantity));
                // Reached only when the call did not throw. It marks the test as failed and lets
                // the remaining quantities run.
                ADD_FAILURE() << "accepted";
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(bad.message));
            }
        }
    }
    EXPECT_EQ(value(QStringLiteral("select dj from T_Table where Auto_ID = :v0"), {p}), M("12"));
    EXPECT_EQ(value(QStringLiteral("select sl from T_Table where Auto_ID = :v0"), {p}), M("3"));
    // 12 x 3; the NOPE line, which has no goods behind it, adds nothing.
    EXPECT_EQ(repair::PartsTotal(n), M("36"));
    EXPECT_EQ(repair::PartLineCount(n), 1);
    const auto rows = repair::PartPriceRows(QStringLiteral("P1"));
    // The three trade prices in order, then the retail price, so index 1 is the second trade price
    // of 11.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[3].first, QStringLiteral("零售价格"));
    EXPECT_EQ(rows[1].second, M("11"));

    TMyADOQuery parts;
    repair::OpenPartLines(parts, n);
    EXPECT_EQ(parts.RecordCount(), 1);
    EXPECT_EQ(parts.FieldByName("zje").AsCurrency(), M("36"));
    repair::DeleteLine(p);
    // The NOPE row is still in the table but is not counted as a part line.
    EXPECT_EQ(repair::PartLineCount(n), 0);
}

TEST_F(RepairEntryTest, CustomersCarsAndBalance)
{
    exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Linkman, C_Tel, C_Money, CarNO) values"
                        " ('K1', '张三', '张先生', '138', -150, '浙A1'), ('K2', '李四', '李女士', '139', 20, '')"));
    exec(QStringLiteral("insert into C_CarBasic (C_ID, C_CarNO, CarType) values ('K1', '浙A1', '朗逸'), ('K1', '浙A2', '帕萨特'),"
                        " ('K2', '浙B9', '卡罗拉')"));
    const auto two = repair::CustomerCars(QStringLiteral("K1"));
    // 浙A1 stands both with the customer and in the car table, yet it is listed once.
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[1].carType, QStringLiteral("帕萨特"));
    const auto one = repair::CustomerCars(QStringLiteral("K2"));
    ASSERT_EQ(one.size(), 1);
    // K2 has no plate in the customer record, so this car comes from the car table alone.
    EXPECT_EQ(one[0].carType, QStringLiteral("卡罗拉"));

    const auto car = repair::FindCar(QStringLiteral("浙B9"));
    ASSERT_TRUE(car.has_value());
    EXPECT_EQ(car->customerId, QStringLiteral("K2"));
    // An unknown plate gives an optional without a value and raises no error.
    EXPECT_FALSE(repair::FindCar(QStringLiteral("浙Z0")).has_value());

    const auto k1 = repair::ReadCustomer(QStringLiteral("K1"));
    ASSERT_TRUE(k1.has_value());
    EXPECT_EQ(k1->linkman, QStringLiteral("张先生"));
    const repair::Balance b = repair::BalanceOf(k1->money);
    EXPECT_EQ(b.caption, QStringLiteral("客户预付："));
    // A negative balance means the customer has paid ahead. The caption says so, and the amount is
    // shown without its sign: -150 becomes 150.
    EXPECT_EQ(b.value, M("150"));
    EXPECT_EQ(repair::BalanceOf(M("20")).caption, QStringLiteral("客户欠款："));
    // Zero falls on the side of money owed, so only a balance below zero counts as prepaid.
    EXPECT_EQ(repair::BalanceOf(M("0")).caption, QStringLiteral("客户欠款："));
    EXPECT_FALSE(repair::ReadCustomer(QStringLiteral("K9")).has_value());
}

} // namespace
