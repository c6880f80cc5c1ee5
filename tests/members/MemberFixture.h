/*
 * Seeds the database before each test and gives tests short helpers to write and read rows. SetUp
 * runs the base fixture's SetUp first and then inserts its own rows, so a derived SetUp has to
 * call it before it relies on them. Members are stored through MemberStore, sale rows by plain
 * SQL, and the readers go through scalar.
 */
#pragma once
// An account set with a data module, an operator, two member types and a settlement account, and
// helpers to put and read member rows.

#include "core/dm/Globals.h"
#include "members/MemberStore.h"
#include "tests/core/dm/DmFixture.h"
#include "tests/harness/QStringPrint.h"

#include <ostream>

namespace yytest {

class MemberFixture : public DmTest {
protected:
    void SetUp() override
    {
        DmTest::SetUp();
        CurrentUserName = QStringLiteral("admin");
        exec("insert into Member_Type(M_T_Name,Dzl,M_T_Jf,sx,xx,sjbz) values('普通会员',1,10,0,0,'无'),"
             "('金卡会员',0.9,5,0,0,'无')");
        exec("insert into Settlement(Settlement,S_Money) values('现金',50),('银行',0)");
    }

    // Fills a struct and stores nothing; the member exists once saveOk has taken it. The type is
    // one that SetUp inserts.
    static MemberInput Member(const QString& id, const QString& name = QStringLiteral("张三"))
    {
        MemberInput in;
        in.id = id;
        in.name = name;
        in.type = QStringLiteral("普通会员");
        in.joinDate = QDate(2024, 5, 6);
        return in;
    }
    // ASSERT_EQ returns from this helper only, so the calling test runs on after a failed save.
    void saveOk(const MemberInput& in, const std::optional<OpeningDeposit>& d = std::nullopt)
    {
        ASSERT_EQ(MemberStore::Save(in, d), std::nullopt);
    }
    // A counter sale of the member: its movement and its header.
    void counterSale(const QString& memberId, const QString& docId = QStringLiteral("LS20240506010001"))
    {
        // The same document id and member go into both rows, which ties the movement to its
        // header.
        exec("insert into StockChange(id,Zt,P_ID,W_Name,Sl,DW_ID) values(:v0,4,'P1','主仓',-1,:v1)", {docId, memberId});
        exec("insert into PJ_CK(id,C_id,Date_Time,SS) values(:v0,:v1,'2024-05-06 10:00:00',0)", {docId, memberId});
    }
    Currency balance(const QString& account)
    {
        return Currency::FromVariant(scalar("select je from p_Getdqje(cast(:v0 as varchar))", {account}));
    }

    QString text(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toString(); }
    Currency money(const QString& sql, const QVariantList& values = {})
    {
        return Currency::FromVariant(scalar(sql, values));
    }
    int count(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toInt(); }
};

} // namespace yytest
