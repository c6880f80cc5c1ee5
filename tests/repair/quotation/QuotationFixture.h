/*
 * Gives the quotation tests a seeded session and short calls for putting lines and headers
 * together. SetUp fills the master tables; part and service then insert rows into T_Table under a
 * number, and SaveQuotation, called with a header of the same number, turns them into rows of
 * Quotations. Lines therefore have to be staged before the save, and a second save needs lines
 * staged anew. The two counting helpers look at either table by number, so a test can tell on
 * which side of the save its lines are.
 */
#pragma once
// An account set with repair customers, goods and service items, and helpers that stage a
// quotation's lines and save quotations the way the quotation window does.

#include "core/db/Currency.h"
#include "core/dm/Globals.h"
#include "repair/QuotationStore.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/Money.h"

#include <gtest/gtest.h>

namespace quottest {

using yytest::M;

class QuotationTest : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        // The macro returns from SetUp when the base setup fails fatally, so the inserts below do
        // not run without a working session.
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        exec(QStringLiteral(
            "insert into PartBasic (P_ID, P_Name, P_Unit, P_Costing, Kc_SP, P_RetailPrice, P_TradePrice1)"
            " values ('P1', '机油滤芯', '个', '加权平均法', 0, 15, 10),"
            " ('P2', '刹车片', '套', '加权平均法', 0, 120, 100)"));
        exec(QStringLiteral("insert into RepairBasic (R_ID, R_Name, R_NameShort, Man_Haur, R_Expense, R_FetchMoney)"
                            " values ('R01', '更换机油', 'GHJY', 1, 30, 5), ('R02', '四轮定位', 'SLDW', 2, 40, 8)"));
        exec(QStringLiteral(
            "insert into CustomerBasic (C_ID, C_Name, C_NameShort, C_Linkman, C_Tel, C_Stop, C_Money, CarNO,"
            " C_ZT) values ('K1', '张三', 'ZS', '张先生', '138', 0, -150, '浙A1', '维修客户'),"
            " ('K2', '李四', 'LS', '李女士', '139', 0, 20, '浙B9', '维修客户')"));
        exec(QStringLiteral("insert into C_CarBasic (C_ID, C_CarNO, CarType) values ('K1', '浙A1', '朗逸'),"
                            " ('K2', '浙B9', '卡罗拉')"));
        exec(QStringLiteral("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop)"
                            " values ('01', '王五', 0), ('02', '赵六', 0)"));
    }

    // Staged lines of a number: a part line (goods, quantity, price, remark, "确认更换") or a
    // service line (item, hours, rate, fee, remark).
    void part(const QString& number, const char* goods, const char* sl, const char* dj, const char* bz = "",
              bool replace = false)
    {
        // Quantity and price travel as text and are cast by the database, so "15.5" arrives as an
        // exact decimal without passing through a double. U_Name is fixed to admin, whatever
        // CurrentUserName a test sets later.
        exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, bz, Replace_ZT, U_Name) values (:v0, :v1,"
                            " cast(:v2 as numeric), cast(:v3 as numeric), :v4, :v5, 'admin')"),
             {number, QString::fromLatin1(goods), QString::fromLatin1(sl), QString::fromLatin1(dj),
              QString::fromUtf8(bz), replace ? 1 : 0});
    }
    void service(const QString& number, const char* item, const char* hours, const char* rate, const char* fee,
                 const char* bz = "")
    {
        // wx_zt 1 marks the line as a service. The fee goes into ze as given and is not worked out
        // here, so the caller passes figures that agree, such as 1.5 hours at 40 with a fee of 60.
        exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, ze, bz, wx_zt, U_Name) values (:v0, :v1,"
                            " cast(:v2 as numeric), cast(:v3 as numeric), cast(:v4 as numeric), :v5, 1, 'admin')"),
             {number, QString::fromLatin1(item), QString::fromLatin1(hours), QString::fromLatin1(rate),
              QString::fromLatin1(fee), QString::fromUtf8(bz)});
    }
    int staged(const QString& number)
    {
        return scalar(QStringLiteral("select count(*) from T_Table where id = :v0"), {number}).toInt();
    }
    int rows(const QString& id)
    {
        return scalar(QStringLiteral("select count(*) from Quotations where id = :v0"), {id}).toInt();
    }

    repair::QuotationHeader header(const QString& id, const QString& customer = QStringLiteral("K1"))
    {
        repair::QuotationHeader h;
        h.id = id;
        h.date = QDate(2026, 12, 14);
        h.time = QStringLiteral("10:20:30");
        h.customerId = customer;
        // An id other than K1 gets K2's name and car. Contact, phone and car type do not follow
        // the customer, so a K2 header still carries 张先生, 138 and 朗逸.
        h.customerName = customer == QLatin1String("K1") ? QStringLiteral("张三") : QStringLiteral("李四");
        h.linkman = QStringLiteral("张先生");
        h.tel = QStringLiteral("138");
        h.carNo = customer == QLatin1String("K1") ? QStringLiteral("浙A1") : QStringLiteral("浙B9");
        h.carType = QStringLiteral("朗逸");
        h.fault = QStringLiteral("异响");
        h.other = M("5");
        h.handler = QStringLiteral("王五");
        h.remark = QStringLiteral("先估价");
        return h;
    }
    // A saved quotation of one part line (or one service line only).
    void saved(const repair::QuotationHeader& h, bool serviceOnly = false)
    {
        if (serviceOnly)
            service(h.id, "R01", "1", "30", "30");
        else
            part(h.id, "P1", "2", "15");
        // Either kind of line comes to 30: 2 × 15 for the part, 1 × 30 for the service.
        repair::SaveQuotation(h);
    }
};

} // namespace quottest
