#pragma once
// An account set with the data module, a logged-in operator and a few goods helpers.

#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "masterdata/goods/GoodsRecord.h"
#include "platform/AppHome.h"
#include "tests/harness/DbTest.h"

#include <QTemporaryDir>
#include <memory>

namespace yytest {

class GoodsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        AppHome::SetPath(m_home.path());
        m_dm = std::make_unique<TDM>();
        ResetSessionState();
        CurrentUserName = QStringLiteral("admin");
        AutoGoodsCode = 1;
    }
    void TearDown() override
    {
        m_dm.reset();
        ResetSessionState();
        DbTest::TearDown();
    }

    const QString& home() const { return m_homePath; }

    // A goods of the category with the given code, name and barcode.
    void addGoods(const QString& code, const QString& name = QStringLiteral("药"), const QString& barcode = {},
                  const QString& category = QStringLiteral("00000001"))
    {
        exec(QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Tm,P_Specifications,P_StopUse,Kc_SP) "
                            "values(:v0,:v1,:v2,:v3,0,0)"),
             {code, name, barcode, category});
    }
    // 所有类型 > 中药 > 饮片; 所有类型 > 西药, with 00001 当归 (barcode 6901) in 饮片, 00002 中药丸 in
    // 中药 and 00003 阿莫西林 in 西药.
    void addCategoriesAndGoods()
    {
        exec(QStringLiteral("insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) values"
                            "(2,'00000001','00000002','中药',0,0),(3,'00000002','00000003','饮片',0,0),"
                            "(4,'00000001','00000004','西药',0,0)"));
        addGoods(QStringLiteral("00001"), QStringLiteral("当归"), QStringLiteral("6901"), QStringLiteral("00000003"));
        addGoods(QStringLiteral("00002"), QStringLiteral("中药丸"), {}, QStringLiteral("00000002"));
        addGoods(QStringLiteral("00003"), QStringLiteral("阿莫西林"), {}, QStringLiteral("00000004"));
    }
    // A movement row of the goods.
    void addMovement(const QString& code, int zt)
    {
        exec(QStringLiteral("insert into StockChange(id,Zt,P_ID,W_Name,Sl) values('m',:v0,:v1,'总仓',1)"), {zt, code});
    }
    int count(const QString& table, const QString& where, const QVariantList& values = {})
    {
        return scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + where, values)
            .toInt();
    }

private:
    QTemporaryDir m_home;
    QString m_homePath = m_home.path();
    std::unique_ptr<TDM> m_dm;
};

} // namespace yytest
