// The transfer query and the loss and overflow query: the lists over posted transfers, loss sheets
// and a stocktaking's sheets (one row per document and warehouse, base quantities, the operator's
// warehouses, branch, handler, period and type), and the windows driven with keys: their boxes,
// the type, 本年, the reprint by movement kind and the export and print right.

#include "appkit/PeriodMenu.h"
#include "appkit/WindowRegistry.h"
#include "core/db/DataSetModel.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/docs/Documents.h"
#include "core/stock/StockDocumentLists.h"
#include "inventory/InventoryWindows.h"
#include "inventory/StockSheetQueries.h"
#include "inventory/TransferPosting.h"
#include "platform/AppHome.h"
#include "platform/widgets/DataGrid.h"
#include "tests/harness/SessionTest.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using StockDocumentLists::Kinds;

const QString kMain = QStringLiteral("总仓");
const QString kShop = QStringLiteral("门店");
const QString kOther = QStringLiteral("分店仓");
const QDate kDay{2026, 12, 14};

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
        docs::DocLine b = a;
        b.sl = Currency::FromInt(10);
        b.dj = Currency::FromString(QStringLiteral("0.4"));
        b.T_P_Unit = QStringLiteral("片");
        docs::StageLine(id, CurrentUserName, b);
        inventory::TransferPosting p({id, kDay, kMain, kShop, QStringLiteral("王五")});
        ASSERT_TRUE(p.Post().Ok());
    }
    // A ledger row as the loss, overflow and stocktaking postings write it.
    void row(const QString& id, int zt, const QString& ztsm, const QString& ware, const char* sl, const char* dj,
             const QString& when, const QString& handler = QStringLiteral("李四"), const QVariant& chain = QString())
    {
        exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL, Date_Time, Personnel_Name,"
             " Chain_ID) values (:v0, :v1, :v2, 'N1', :v3, cast(:v4 as numeric), cast(:v5 as numeric),"
             " cast(:v5 as numeric), 0, :v6, :v7, :v8)",
             {id, zt, ztsm, ware, QString::fromLatin1(dj), QString::fromLatin1(sl), when, handler, chain});
    }
    void lossesAndOverflows()
    {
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
        row("BS20261213010-0001", 9, QStringLiteral("商品报损"), kMain, "-1", "1", "2026-12-13 23:59:59");
        row("BY20261215010-0001", 10, QStringLiteral("商品报溢"), kMain, "1", "1", "2026-12-15 00:00:00");
    }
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
        for (q.First(); !q.Eof(); q.Next())
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(q.FieldByName("id").AsString(), q.FieldByName("ztsm").AsString(),
                            q.FieldByName("W_Name").AsString(), q.FieldByName("zsl").AsCurrency().ToString(2),
                            q.FieldByName("zje").AsCurrency().ToString(2));
        return out;
    }

};

TEST_F(SheetQueries, TransferListedOncePerWarehouseInBaseQuantities)
{
    postTransfer(QStringLiteral("DB2026121401-0001"));
    TMyADOQuery q;
    StockDocumentLists::Open(q, filter(Kinds::Transfers));
    // 2盒 and 10片 = 3盒; 2 × 3 + 10 × 0.4 = 10.
    EXPECT_EQ(rows(q), (QStringList{"DB2026121401-0001 调拔出库 总仓 3.00 10.00",
                                    "DB2026121401-0001 调拔入库 门店 3.00 10.00"}));
    StockDocumentLists::Open(q, filter(Kinds::Transfers, {kShop}));
    EXPECT_EQ(rows(q), QStringList{"DB2026121401-0001 调拔入库 门店 3.00 10.00"});
    // A warehouse the operator does not hold is not listed under "所有仓库".
    StockDocumentLists::Open(q, filter(Kinds::Transfers, {kMain}));
    EXPECT_EQ(rows(q), QStringList{"DB2026121401-0001 调拔出库 总仓 3.00 10.00"});
    auto f = filter(Kinds::Transfers);
    f.handler = QStringLiteral("李四");
    StockDocumentLists::Open(q, f);
    EXPECT_TRUE(q.IsEmpty());
}

TEST_F(SheetQueries, TypeKindsBranchPeriodAndHandler)
{
    lossesAndOverflows();
    TMyADOQuery q;
    const QString loss = "BS20261214010-0001 商品报损 总仓 4.00 11.00";
    const QString overflow = "BY20261214010-0001 商品报溢 门店 4.00 6.00";
    const QString countLoss = "BS20261214113000 盘点报损 总仓 2.00 6.00";
    const QString countGain = "BY20261214113000 盘点报溢 总仓 6.00 18.00";
    struct Case {
        Kinds kinds;
        QString handler;
        QStringList expected;
    } cases[] = {
        {Kinds::LossesAndOverflows, {}, {loss, overflow, countLoss, countGain}},
        {Kinds::Losses, {}, {loss, countLoss}},
        {Kinds::Overflows, {}, {overflow, countGain}},
        {Kinds::LossesAndOverflows, QStringLiteral("王五"), {overflow}},
        {Kinds::Transfers, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kinds));
        auto f = filter(c.kinds);
        f.handler = c.handler;
        StockDocumentLists::Open(q, f);
        EXPECT_EQ(rows(q), c.expected);
    }
    // The other branch sees its own sheet only.
    auto f = filter(Kinds::Losses);
    f.chain = QStringLiteral("B2");
    StockDocumentLists::Open(q, f);
    EXPECT_EQ(rows(q), QStringList{"BS20261214020-0001 商品报损 总仓 1.00 1.00"});
    // The days before and after, bounds included.
    f = filter(Kinds::LossesAndOverflows);
    f.from = kDay.addDays(-1);
    f.to = kDay.addDays(1);
    StockDocumentLists::Open(q, f);
    EXPECT_EQ(q.RecordCount(), 6);
    q.First();
    EXPECT_EQ(q.FieldByName("id").AsString(), QStringLiteral("BS20261213010-0001"));
}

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
        emit box->activated(index);
    }
};

TEST_F(SheetQueryWindows, BoxesTypePeriodAndReprintByKind)
{
    Nav::RegisterInventoryWindows();
    for (const char* name : {"TF_KC_ChangeCX", "TF_BsByCX", "TF_KC_BJ", "TF_KC_Yxq", "TF_GSP_Phxf", "TF_gsp"})
        EXPECT_TRUE(Nav::IsWindowRegistered(QString::fromLatin1(name))) << name;
    // Sheets of today, so the window lists them on opening.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    row("BS-A", 9, QStringLiteral("商品报损"), kMain, "-3", "2", QString(today + QStringLiteral(" 09:00:00")));
    row("BY-A", 10, QStringLiteral("盘点报溢"), kShop, "1", "2", QString(today + QStringLiteral(" 10:00:00")), QStringLiteral("王五"));

    auto w = window<TF_BsByCX>();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("报损报溢查询"));
    auto* wares = yytest::child<QComboBox>(w.get(), "AdvComboBox2");
    auto* people = yytest::child<QComboBox>(w.get(), "AdvComboBox4");
    auto* type = yytest::child<QComboBox>(w.get(), "AdvComboBox1");
    EXPECT_EQ(items(wares), (QStringList{"所有仓库", kMain, kShop}));
    EXPECT_EQ(items(people), (QStringList{"所有员工", "李四", "王五"}));
    EXPECT_EQ(items(type), (QStringList{"所有", "报损单", "报溢单"}));
    EXPECT_EQ(w->Grid->RowCount(), 2);
    choose(type, 2);
    ASSERT_EQ(w->Grid->RowCount(), 1);
    EXPECT_EQ(w->Grid->CellText(0, 0), QStringLiteral("BY-A"));
    choose(type, 0);
    choose(people, items(people).indexOf(QStringLiteral("王五")));
    EXPECT_EQ(w->Grid->RowCount(), 1);

    // 本年 reaches 365 days back.
    w->ChoosePeriod(Period::ThisYear);
    EXPECT_EQ(yytest::child<QDateEdit>(w.get(), "DateTimePicker1")->date(), QDate::currentDate().addDays(-365));

    // F4 reprints the overflow sheet through its template ("byd"), missing in this home folder.
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        w->Grid->setFocus();
        QTest::keyClick(w.get(), Qt::Key_F4);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("byd"))) << boxes.shown()[0].text.toStdString();
    }
    w->close();

    // The transfer query reprints through the transfer template.
    postTransfer(QStringLiteral("DB2026121401-0001"));
    exec("update StockChange set Date_Time = :v0 where id = 'DB2026121401-0001'", {QString(today + QStringLiteral(" 08:00:00"))});
    auto t = window<TF_KC_ChangeCX>();
    ASSERT_EQ(t->Grid->RowCount(), 2);
    {
        yytest::MsgBoxScript boxes;
        boxes.answer(QMessageBox::Ok);
        emit t->Grid->rowActivated(0);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_TRUE(boxes.shown()[0].text.contains(QStringLiteral("dbd"))) << boxes.shown()[0].text.toStdString();
    }
    t->close();
}

TEST_F(SheetQueryWindows, ExportAndPrintNeedTheStockExportRight)
{
    CurrentUserName = QStringLiteral("张三");
    UserRights[6] = QStringLiteral("1110111");
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    row("BS-A", 9, QStringLiteral("商品报损"), kMain, "-3", "2", QString(today + QStringLiteral(" 09:00:00")));
    auto w = window<TF_BsByCX>();
    ASSERT_EQ(w->Grid->RowCount(), 1);
    for (Qt::Key k : {Qt::Key_F2, Qt::Key_F3}) {
        yytest::ModalScript modals;
        modals.on(QStringLiteral("F_Popedom"), [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); });
        QApplication::setActiveWindow(w.get());
        w->Grid->setFocus();
        QTest::keyClick(QApplication::focusWidget(), k);
        EXPECT_EQ(modals.pending(), 0);
        EXPECT_EQ(modals.seen(), QStringList{QStringLiteral("F_Popedom")});
    }
}

} // namespace
