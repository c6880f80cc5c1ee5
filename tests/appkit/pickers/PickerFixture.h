#pragma once
// An account set with the data module, a logged-in operator, goods with stock and lots, and the
// means to drive a picker as a cashier does: keys into the picker, scripted line dialogs.

#include "appkit/pickers/GoodsPicker.h"
#include "appkit/pickers/LineDialogs.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace pickertest {

using yytest::child;
using yytest::type;

inline const QString W1 = QStringLiteral("总仓");
inline const QString W2 = QStringLiteral("分仓");

// Everything after the code may be left out of a brace list: each member has its own initializer.
struct GoodsSpec {
    QString id;
    QString name{};
    bool batch = false;
    int shelfLife = 0;
    int kcSp = 0;
    QString barcode{};
};

class PickerTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        AppHome::SetPath(m_home.path());
        m_dm = std::make_unique<TDM>();
        ResetSessionState();
        CurrentUserName = QStringLiteral("admin");
        AmountDecimals = 2;
    }
    void TearDown() override
    {
        m_dm.reset();
        ResetSessionState();
        DbTest::TearDown();
    }

    // A goods in use with its prices: retail 8, trade 7/6/5, purchase plans 4.1/4.2/4.3, latest purchase 3.
    void goods(const GoodsSpec& g)
    {
        exec(QStringLiteral(
                 "insert into PartBasic (P_ID, P_Name, P_NameShort, P_Unit, P_Tm, P_Type, P_Address, PH_YN,"
                 " P_Useful_Life, Kc_SP, P_StopUse, P_RetailPrice, P_TradePrice1, P_TradePrice2, P_TradePrice3,"
                 " P_PurchasePrice1, P_PurchasePrice2, P_PurchasePrice3, Lately_PurchasePrice, P_Costing)"
                 " values (:v0, :v1, 'yp', '盒', :v2, '10片', '某药厂', :v3, :v4, :v5, 0, 8, 7, 6, 5, 4.1, 4.2, 4.3, 3,"
                 " '先进先出法')"),
             {g.id, g.name.isEmpty() ? QStringLiteral("药品") + g.id : g.name, g.barcode, g.batch ? 1 : 0, g.shelfLife,
              g.kcSp});
    }
    void stock(const QString& w, const QString& pId, const char* qty, const char* cost = "2.5")
    {
        exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:v0, :v1,"
                            " cast(:v2 as numeric), cast(:v3 as numeric))"),
             {w, pId, QString::fromLatin1(qty), QString::fromLatin1(cost)});
    }
    // A movement row of kind zt; T_SL = left. Returns its Auto_ID.
    int lot(const QString& pId, const QString& w, const QString& ph, const char* left, int zt = 2,
            const QString& expiry = QStringLiteral("2027-06-30"), const QString& made = QStringLiteral("2025-06-30"))
    {
        return scalar(QStringLiteral("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Sl, T_SL, ph, Useful_Life,"
                                     " SC_Date, Date_Time) values ('RK-1', :v0, :v1, :v2, 3, 10, cast(:v3 as numeric),"
                                     " :v4, :v5, :v6, '2025-07-01 10:00:00') returning Auto_ID"),
                      {zt, pId, w, QString::fromLatin1(left), ph, expiry, made})
            .toInt();
    }

    // Shows a picker as its caller does (first search, basket opened), with the focus in the search.
    template <class Picker>
    std::unique_ptr<Picker> picker(int tag, const QString& warehouse, const QString& sheet = QStringLiteral("D1"))
    {
        auto p = std::make_unique<Picker>();
        p->SheetId = sheet;
        p->WarehouseName = warehouse;
        p->Tag = tag;
        return p;
    }
    template <class Picker> void show(Picker& p)
    {
        p.SpeedButton6Click();
        GoodsPicking::OpenBasket(*DM->ADOQuery1, p.SheetId);
        p.BasketOpened();
        p.show();
        QApplication::setActiveWindow(&p);
        p.Edit1->setFocus();
        QApplication::processEvents();
    }

    // Types a search and presses Enter in the search edit, as a scanner does.
    static void scan(TGoodsPicker& p, const QString& text)
    {
        p.Edit1->clear();
        yytest::typeText(p.Edit1, text);
        QTest::keyClick(p.Edit1, Qt::Key_Return);
    }
    static void key(TGoodsPicker& p, Qt::Key k) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : p.Edit1, k); }

    int basketRows(const QString& sheet = QStringLiteral("D1"))
    {
        return scalar(QStringLiteral("select count(*) from T_Table1 where id = :v0"), {sheet}).toInt();
    }
    int lineRows(const QString& sheet = QStringLiteral("D1"))
    {
        return scalar(QStringLiteral("select count(*) from T_Table where id = :v0"), {sheet}).toInt();
    }

    yytest::MsgBoxScript boxes;

private:
    QTemporaryDir m_home;
    std::unique_ptr<TDM> m_dm;
};

} // namespace pickertest
