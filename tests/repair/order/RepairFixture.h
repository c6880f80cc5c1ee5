/*
 * Seeds a database with master data and holds one repair order that tests stage, price and post. A
 * test adds goods, stock and lots, stages lines with part() and service() under the number in m_h,
 * then calls amounts() and post(). amounts() must follow the staging, because it sums the rows
 * already in T_Table, and must precede post(), which hands m_h over with the amounts in it.
 * value() and stockOf() read the outcome back as Currency.
 */
#pragma once
// An account set with a customer, a settlement account, goods and service items, and a repair
// order header ready to post.

#include "core/dm/Globals.h"
#include "repair/RepairOrder.h"
#include "repair/RepairPosting.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Money.h"

#include <gtest/gtest.h>

namespace repairtest {

using yytest::M;

// The header, the stock rows, the lots and stockOf() share this one warehouse, so a posting finds
// the stock a test has seeded.
inline const QString kW = QStringLiteral("总仓");

class RepairTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the inserts below need its database; the session
        // reset comes before the user is assigned, so the two values stand when the test begins.
        DbTest::SetUp();
        ResetSessionState();
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        // The customer starts with a balance of 0, so C_Money after one posting is that order's
        // debt alone.
        exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Money, C_ZT) values ('K001', '张三', 0, '维修客户')"));
        exec(QStringLiteral("insert into Settlement (Settlement, S_Money) values ('现金', 0)"));
        // The 5 in R_FetchMoney is the commission the posting tests expect in tc on a service row.
        exec(QStringLiteral("insert into RepairBasic (R_ID, R_Name, Man_Haur, R_Expense, R_FetchMoney)"
                            " values ('R01', '更换机油', 1, 30, 5)"));
    }
    void TearDown() override
    {
        ResetSessionState();
        DbTest::TearDown();
    }

    // Goods: base unit 个, split-off unit 只 (10 to the 个).
    void goods(const QString& id, const QString& costing = QStringLiteral("移动加权平均"), const char* minimum = "0",
               const char* lastPurchase = "0")
    {
        exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Costing, PH_YN, Kc_SP,"
                            " P_MinimumPrice, Lately_PurchasePrice) values (:v0, :v1, '个', '只', 10, :v2, 0, 0,"
                            " cast(:v3 as numeric), cast(:v4 as numeric))"),
             {id, QString(QStringLiteral("配件") + id), costing, QString::fromUtf8(minimum), QString::fromUtf8(lastPurchase)});
    }
    void stock(const QString& id, const char* qty, const char* cost)
    {
        // The quantity is in base units and the cost is for one base unit; goods() does not call
        // this, so an item has no stock row until a test adds one.
        exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:v0, :v1, cast(:v2 as numeric),"
                            " cast(:v3 as numeric))"),
             {kW, id, QString::fromUtf8(qty), QString::fromUtf8(cost)});
    }
    int lot(const QString& id, const char* dj, const char* qty)
    {
        // One price fills both Dj and Cb, and one quantity fills Sl, Unit_SL and T_SL, so the lot
        // starts untouched. The returned Auto_ID lets a test read T_SL later as what is left of
        // it.
        return scalar(QStringLiteral("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, Date_Time)"
                                     " values ('RK-1', 2, :v0, :v1, cast(:v2 as numeric), cast(:v2 as numeric),"
                                     " cast(:v3 as numeric), cast(:v3 as numeric), cast(:v3 as numeric), '2026-12-01 08:00:00')"
                                     " returning Auto_ID"),
                      {id, kW, QString::fromUtf8(dj), QString::fromUtf8(qty)})
            .toInt();
    }
    void part(const QString& id, const char* sl, const char* dj, const QString& unit = QStringLiteral("个"))
    {
        // wx_zt is not set here; amounts() reads a missing value as 0, which makes the line a
        // part.
        exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, T_P_Unit, U_Name) values (:v0, :v1,"
                            " cast(:v2 as numeric), cast(:v3 as numeric), :v4, 'admin')"),
             {m_h.id, id, QString::fromUtf8(sl), QString::fromUtf8(dj), unit});
    }
    void service(const QString& code, const char* hours, const char* rate, const char* fee,
                 const QString& mechanic = QStringLiteral("李师傅"))
    {
        // The fee goes into ze as given and is not worked out from hours × rate, so a caller
        // passes all three in agreement, such as 1.5, 30 and 45.
        exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, ze, Personnel_Name, wx_zt, U_Name) values (:v0, :v1,"
                            " cast(:v2 as numeric), cast(:v3 as numeric), cast(:v4 as numeric), :v5, 1, 'admin')"),
             {m_h.id, code, QString::fromUtf8(hours), QString::fromUtf8(rate), QString::fromUtf8(fee), mechanic});
    }

    // The header's amounts from the staged lines: received = total unless given.
    void amounts(std::optional<Currency> received = std::nullopt, Currency discount = {}, Currency other = {})
    {
        repair::RepairAmounts a;
        // Each line is rounded to 2 places before the sum, so 2.6 at 15 adds 39.00.
        a.SetParts(value(QStringLiteral("select coalesce(sum(round(dj * sl, 2)), 0) from T_Table where id = :v0"
                                        " and coalesce(wx_zt, 0) = 0"),
                         {m_h.id}));
        a.SetLabour(value(QStringLiteral("select coalesce(sum(ze), 0) from T_Table where id = :v0 and wx_zt = 1"), {m_h.id}));
        a.SetOther(other);
        // The received amount is set after the three parts of the total, because a changed total
        // sets it to the new total again. With parts 45, labour 30 and 50 received, the debt comes
        // to 25.
        if (received) a.SetReceived(*received);
        a.SetDiscount(discount);
        m_h.amounts = a.Values();
    }

    docs::PostingOutcome post(repair::RepairSettings settings = {}, QStringList answers = {})
    {
        // The answers are used up in the order of the questions, and a question beyond the list
        // counts as No. The mutable lambda works on its own copy of the list, while the texts go
        // into m_questions.
        repair::RepairPosting p(m_h, settings, [this, answers](const QString& text) mutable {
            m_questions << text;
            return !answers.isEmpty() && answers.takeFirst() == QLatin1String("yes");
        });
        return p.Post();
    }

    Currency value(const QString& sql, const QVariantList& v = {}) { return Currency::FromVariant(scalar(sql, v)); }
    Currency stockOf(const QString& id)
    {
        return value(QStringLiteral("select Part_SL from Stock where P_ID = :v0 and W_Name = :v1"), {id, kW});
    }

    // The customer and settlement match the rows SetUp() inserts. The amounts stay at their
    // defaults until amounts() or the test itself fills them.
    repair::RepairOrderHeader m_h = [] {
        repair::RepairOrderHeader h;
        h.id = QStringLiteral("WX2026121410-0001");
        h.date = QDate(2026, 12, 14);
        h.customerId = QStringLiteral("K001");
        h.customerName = QStringLiteral("张三");
        h.linkman = QStringLiteral("张先生");
        h.tel = QStringLiteral("13800000000");
        h.carNo = QStringLiteral("浙A12345");
        h.carType = QStringLiteral("大众朗逸");
        h.invoice = QStringLiteral("FP01");
        h.pickUpDate = QDate(2026, 12, 15);
        h.warehouse = kW;
        h.employee = QStringLiteral("王芳");
        h.settlement = QStringLiteral("现金");
        h.remark = QStringLiteral("换机油");
        h.repaymentDate = QDate(2027, 1, 14);
        return h;
    }();
    QStringList m_questions;
};

} // namespace repairtest
