// The transfer query and the loss and overflow query: the lists over posted transfers, loss sheets
// and a stocktaking's sheets (one row per document and warehouse, base quantities, the operator's
// warehouses, branch, handler, period and type), and the windows' export and print right. (The
// windows' boxes, type, 本年 and reprint by movement kind through the print routines: tests/app/prints.)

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
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/inventory/sheetqueries/SheetQueryFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace sheetqueries {
namespace {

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
} // namespace sheetqueries
