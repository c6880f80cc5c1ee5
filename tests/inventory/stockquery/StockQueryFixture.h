/*
 * Gives the stock view tests a session with a small, fixed set of goods whose stock rows cover the
 * edge cases: quantities that cancel out, a zero row, no row, a category that does not exist and a
 * warehouse outside the operator's list. SetUp builds this through goods() and stock(); derived
 * fixtures call it first and then add ledger rows with move(). The remaining helpers read a query,
 * a combo box or a grid the way the tests compare them. Warehouse and category names tie the
 * tables together, so they have to match exactly.
 */
#pragma once
// A small shop for the stock views: three categories (one child), goods in them and one whose
// category is gone, stock in the operator's two warehouses and in a third one that is not theirs.

#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/SessionTest.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <memory>

namespace stockquery {

using yytest::column;

// Being inline, these can sit in a header that several test sources include. SetUp's SQL repeats
// the names as literals.
inline const QString kMain = QStringLiteral("主仓");
inline const QString kBranch = QStringLiteral("分仓");
inline const QString kForeign = QStringLiteral("外仓");

class StockQueryTest : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        CurrentChainID = QStringLiteral("C1");
        // 外仓 is left out on purpose, so G2 should count 10 and not 110 for this operator.
        UserWareList = {kMain, kBranch};
        exec("insert into WareBasic (id, W_Name) values ('1', '主仓'), ('2', '分仓'), ('3', '外仓')");
        exec("insert into Part_Class (Father_Num, Child_Num, NoteName) values"
             " ('00000001', 'A', '西药'), ('A', 'A1', '抗生素'), ('00000001', 'Z', '中药')");
        // G1: +5 and -5; G2: 10 here and 100 in a warehouse not the operator's; G3: category gone;
        // G4: a row of 0; G5: no stock at all.
        goods("G1", "阿莫西林", "A1", "先进先出法", "12");
        // The third argument is the category: it lands in P_Specifications and refers to a
        // Child_Num inserted above, except GONE, which has none.
        goods("G2", "板蓝根", "Z", "加权平均法", "3");
        goods("G3", "无类药", "GONE", "先进先出法", "5");
        goods("G4", "西药四", "A", "先进先出法", "8");
        goods("G5", "无库存", "A", "先进先出法", "9");
        stock("G1", kMain, "5", "2");
        stock("G1", kBranch, "-5", "2");
        stock("G2", kMain, "10", "1.5");
        stock("G2", kForeign, "100", "1");
        stock("G3", kMain, "7", "1");
        stock("G4", kMain, "0", "3");
    }
    void TearDown() override
    {
        SessionTest::TearDown();
    }
    void goods(const char* id, const char* name, const char* type, const char* costing, const char* price)
    {
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_Specifications, P_Costing, P_RetailPrice)"
             " values (:v0, :v1, '盒', :v2, :v3, cast(:v4 as numeric))",
             {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(type), QString::fromUtf8(costing),
              QString::fromUtf8(price)});
    }
    void stock(const char* id, const QString& ware, const char* qty, const char* cost)
    {
        exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:v0, :v1, cast(:v2 as numeric), cast(:v3 as numeric))",
             {ware, QString::fromUtf8(id), QString::fromUtf8(qty), QString::fromUtf8(cost)});
    }
    // A ledger row of today at hh:mm.
    void move(const char* doc, int zt, const char* id, const QString& ware, const char* sl, const char* time,
              const char* dj = "2")
    {
        // Sl and Unit_SL keep the sign while T_SL takes the absolute value: "-2" gives -2, -2 and
        // 2. Cost is fixed at 1 and the price defaults to 2, so a test can tell which of them an
        // amount was built from.
        exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, dzl, Sl, Unit_SL, T_SL, KC_sl, Cb, Date_Time, Chain_ID)"
             " values (:v0, :v1, 'x', :v2, :v3, cast(:v4 as numeric), 1, cast(:v5 as numeric), cast(:v5 as numeric),"
             "         abs(cast(:v5 as numeric)), 1, 1, :v6, 'C1')",
             {QString::fromUtf8(doc), zt, QString::fromUtf8(id), ware, QString::fromUtf8(dj), QString::fromUtf8(sl),
              QString(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd ")) + QString::fromUtf8(time))});
    }
    static QString value(TMyADOQuery& q, const char* key, const QString& id, const char* field)
    {
        // An absent row gives a text that no amount can equal, so the comparison fails clearly.
        if (!q.Locate(QLatin1String(key), id)) return QStringLiteral("(none)");
        return q.FieldByName(field).AsCurrency().ToString(2);
    }
    static void choose(QComboBox* box, const QString& text)
    {
        // The assertion returns from this helper only; the calling test runs on.
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a user's choice, so it
        // is emitted by hand.
        emit box->activated(i);
    }
    static QStringList fields(const DataGrid* g)
    {
        QStringList out;
        for (int c = 0; c < g->ColumnCount(); ++c)
            out << g->Column(c).fieldName;
        return out;
    }

};

} // namespace stockquery
