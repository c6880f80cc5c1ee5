#pragma once
// An account set with the data module and a logged-in operator, and the goods, categories and
// member types that the promotion tests share.

#include "tests/core/dm/DmFixture.h"

namespace yytest {

class PromoTest : public DmTest {
protected:
    void SetUp() override
    {
        DmTest::SetUp();
        CurrentUserName = QStringLiteral("张三");
    }

    void addGoods(const QString& code, const QString& name, const QString& category, const QString& retail,
                  const QString& member = QStringLiteral("0"), int stopped = 0)
    {
        exec(QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit,P_Specifications,P_RetailPrice,P_Member_Price,"
                            "P_StopUse,Kc_SP) values(:v0,:v1,'盒',:v2,:v3,:v4,:v5,0)"),
             {code, name, category, retail, member, stopped});
    }
    // 所有类型 > 西药 (00000002) > 抗生素 (00000003); 所有类型 > 中药 (00000004). Goods: 00001 阿莫西林
    // (抗生素, 20.00 / 18.00), 00002 头孢 (西药, 10.00), 00003 当归 (中药, 5.00), 00004 停用药 (西药,
    // out of use). Member types 金卡 (0.950) and 银卡 (0.980).
    void addShop()
    {
        exec(QStringLiteral("insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) values"
                            "(2,'00000001','00000002','西药',0,0),(3,'00000002','00000003','抗生素',0,0),"
                            "(4,'00000001','00000004','中药',0,0)"));
        addGoods(QStringLiteral("00001"), QStringLiteral("阿莫西林"), QStringLiteral("00000003"), QStringLiteral("20"),
                 QStringLiteral("18"));
        addGoods(QStringLiteral("00002"), QStringLiteral("头孢"), QStringLiteral("00000002"), QStringLiteral("10"));
        addGoods(QStringLiteral("00003"), QStringLiteral("当归"), QStringLiteral("00000004"), QStringLiteral("5"));
        addGoods(QStringLiteral("00004"), QStringLiteral("停用药"), QStringLiteral("00000002"), QStringLiteral("8"),
                 QStringLiteral("0"), 1);
        exec(QStringLiteral("insert into Member_Type(id,M_T_Name,Dzl) values(1,'金卡',0.95),(2,'银卡',0.98)"));
    }
    int count(const QString& table, const QString& where = QStringLiteral("true"), const QVariantList& values = {})
    {
        return scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + where, values).toInt();
    }
    QString text(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toString(); }
};

} // namespace yytest
