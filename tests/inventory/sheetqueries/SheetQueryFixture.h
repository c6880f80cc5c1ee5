/*
 * Seeds a session with stock and puts movements into the ledger, so that the sheet lists can be
 * opened on known figures and compared as plain text. Transfers take the program's own path,
 * staged line by line and then posted, while loss and overflow rows are inserted directly into
 * StockChange. A test builds its conditions with filter(), opens the list on a query and turns the
 * result into strings with rows(). SetUp has to come first, since the transfer needs the goods and
 * stock it inserts. The derived fixture adds helpers for the windows over the same data.
 */
#pragma once
// Warehouses, staff and one goods for the stock sheet queries, with transfers, loss and overflow
// sheets put into the ledger; the windows shown with their boxes.

#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/docs/Documents.h"
#include "core/stock/StockDocumentLists.h"
#include "inventory/TransferPosting.h"
#include "tests/harness/SessionTest.h"

#include <QComboBox>
#include <QDate>
#include <QStringList>
#include <memory>

namespace sheetqueries {

using StockDocumentLists::Kinds;

inline const QString kMain = QStringLiteral("总仓");
inline const QString kShop = QStringLiteral("门店");
// Exists in WareBasic but is not in UserWareList, so its rows must stay out of the default filter.
inline const QString kOther = QStringLiteral("分店仓");
// The ledger rows below write this day out in their time texts, so changing it here means changing
// them too.
inline const QDate kDay{2026, 12, 14};

class SheetQueries : public yytest::SessionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SessionTest::SetUp());
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        CurrentChainID = QString();
        UserWareList = {kMain, kShop};
        exec("insert into WareBasic (id, W_Name) values ('1', '总仓'), ('2', '门店'), ('3', '分店仓')");
        exec("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_Stop) values"
             " ('01', '王五', 0), ('02', '赵六', 1), ('03', '李四', 0)");
        // 1盒 = 10片.
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, PH_YN, P_Useful_Life, Kc_SP,"
             " P_Costing, Lately_PurchasePrice) values ('N1', '普通药', '盒', '片', 10, 0, 0, 0, '加权平均法', 3)");
        exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('总仓', 'N1', 100, 3)");
    }
    void TearDown() override
    {
        SessionTest::TearDown();
    }

    // Posts a transfer of 2盒 at 3 and 10片 at 0.4 from 总仓 to 门店.
    void postTransfer(const QString& id)
    {
        docs::DocLine a;
        a.P_ID = QStringLiteral("N1");
        a.sl = Currency::FromInt(2);
        a.dj = Currency::FromInt(3);
        a.T_P_Unit = QStringLiteral("盒");
        docs::StageLine(id, CurrentUserName, a);
        // The copy keeps the goods code; only quantity, price and unit differ. Ten of the small
        // unit make one 盒, so the two lines add up to 3盒.
        docs::DocLine b = a;
        b.sl = Currency::FromInt(10);
        b.dj = Currency::FromString(QStringLiteral("0.4"));
        b.T_P_Unit = QStringLiteral("片");
        docs::StageLine(id, CurrentUserName, b);
        inventory::TransferPosting p({id, kDay, kMain, kShop, QStringLiteral("王五")});
        // A failed ASSERT leaves this helper only; the calling test goes on and fails on its own
        // checks.
        ASSERT_TRUE(p.Post().Ok());
    }
    // A ledger row as the loss, overflow and stocktaking postings write it.
    void row(const QString& id, int zt, const QString& ztsm, const QString& ware, const char* sl, const char* dj,
             const QString& when, const QString& handler = QStringLiteral("李四"), const QVariant& chain = QString())
    {
        // The arguments arrive as sl, dj but are bound as dj, sl. One value fills both Sl and
        // Unit_SL, and the casts from text keep decimals such as 1.5 exact.
        exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL, Date_Time, Personnel_Name,"
             " Chain_ID) values (:v0, :v1, :v2, 'N1', :v3, cast(:v4 as numeric), cast(:v5 as numeric),"
             " cast(:v5 as numeric), 0, :v6, :v7, :v8)",
             {id, zt, ztsm, ware, QString::fromLatin1(dj), QString::fromLatin1(sl), when, handler, chain});
    }
    void lossesAndOverflows()
    {
        // Two rows under one number, to be listed as one sheet: 3 + 1 = 4 pieces and 3 × 2 + 1 × 5
        // = 11 in amount, without the minus signs of the ledger.
        row("BS20261214010-0001", 9, QStringLiteral("商品报损"), kMain, "-3", "2", "2026-12-14 09:00:00");
        row("BS20261214010-0001", 9, QStringLiteral("商品报损"), kMain, "-1", "5", "2026-12-14 09:00:00");
        row("BY20261214010-0001", 10, QStringLiteral("商品报溢"), kShop, "4", "1.5", "2026-12-14 10:00:00",
            QStringLiteral("王五"));
        // A stocktaking's sheets: stamp numbers, their own texts; the loss row without a branch.
        row("BS20261214113000", 9, QStringLiteral("盘点报损"), kMain, "-2", "3", "2026-12-14 11:30:00",
            QStringLiteral("李四"), QVariant());
        row("BY20261214113000", 10, QStringLiteral("盘点报溢"), kMain, "6", "3", "2026-12-14 11:30:00");
        // Outside: another branch, another operator's warehouse, the day before, the day after.
        row("BS20261214020-0001", 9, QStringLiteral("商品报损"), kMain, "-1", "1", "2026-12-14 12:00:00",
            QStringLiteral("李四"), QStringLiteral("B2"));
        row("BS20261214010-0002", 9, QStringLiteral("商品报损"), kOther, "-1", "1", "2026-12-14 12:00:00");
        // One second before the day begins, as the last row sits on the midnight that ends it;
        // together they pin both bounds of the period.
        row("BS20261213010-0001", 9, QStringLiteral("商品报损"), kMain, "-1", "1", "2026-12-13 23:59:59");
        row("BY20261215010-0001", 10, QStringLiteral("商品报溢"), kMain, "1", "1", "2026-12-15 00:00:00");
    }
    // Covers the single day kDay, with from and to equal. Handler and branch keep the defaults of
    // Filter, and a test sets them on the returned copy.
    StockDocumentLists::Filter filter(Kinds kinds, const QStringList& wares = {kMain, kShop})
    {
        StockDocumentLists::Filter f;
        f.kinds = kinds;
        f.from = kDay;
        f.to = kDay;
        f.warehouses = wares;
        return f;
    }
    // "id ztsm W_Name zsl zje" per row.
    static QStringList rows(TMyADOQuery& q)
    {
        QStringList out;
        // Starts from the first row whatever the cursor's position, and keeps the query's order,
        // so comparing the result checks the sorting as well.
        for (q.First(); !q.Eof(); q.Next())
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(q.FieldByName("id").AsString(), q.FieldByName("ztsm").AsString(),
                            q.FieldByName("W_Name").AsString(), q.FieldByName("zsl").AsCurrency().ToString(2),
                            q.FieldByName("zje").AsCurrency().ToString(2));
        return out;
    }
};

class SheetQueryWindows : public SheetQueries {
protected:
    template <class W>
    std::unique_ptr<W> window()
    {
        return yytest::showWindow<W>();
    }
    static QStringList items(QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    static void choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        // Qt raises activated only when a user picks an entry, so it is sent by hand for windows
        // that listen to it.
        emit box->activated(index);
    }
};

} // namespace sheetqueries
