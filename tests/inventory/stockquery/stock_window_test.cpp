// The stock query driven as the operator does: the stock list and its filters, the distribution
// and the summaries over the operator's warehouses, the movement page, the average-cost change
// with its dialog, and the rights on every grid and popup.

#include "appkit/WindowRegistry.h"
#include "core/auth/Rights.h"
#include "core/stock/AverageCostChange.h"
#include "inventory/InventoryWindows.h"
#include "inventory/StockPopups.h"
#include "inventory/TF_KC_MX.h"
#include "inventory/TF_KC_Stock.h"
#include "platform/widgets/GridHeaderView.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"
#include "tests/inventory/stockquery/StockQueryFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace stockquery {
namespace {

class StockWindow : public StockQueryTest {
protected:
    std::unique_ptr<TF_KC_Stock> window()
    {
        auto w = std::make_unique<TF_KC_Stock>();
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        return w;
    }
    static void showPage(TF_KC_Stock& w, int page)
    {
        w.ShowPage(page);
        yytest::click(w, "BitBtn1");
    }
    static Currency total(TMyADOQuery& q, const char* field)
    {
        Currency sum;
        for (q.First(); !q.Eof(); q.Next()) sum += q.FieldByName(field).AsCurrency();
        return sum;
    }
    yytest::MsgBoxScript boxes;
};

TEST_F(StockWindow, RegisteredAndTheStockListFilters)
{
    Nav::RegisterInventoryWindows();
    EXPECT_NE(Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_KC_Stock")), nullptr);
    EXPECT_NE(Nav::WindowRegistry::Instance().FindDocked(QStringLiteral("F_KC_MX")), nullptr);

    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("库存综合查询"));
    auto* pages = yytest::child<QTabWidget>(w.get(), "PageControl1");
    ASSERT_EQ(pages->count(), 5);
    EXPECT_EQ(pages->tabText(2), QStringLiteral("进销存变动情况"));

    // "所有仓库": the operator's two warehouses; the goods whose category is gone is not listed.
    EXPECT_EQ(column(w->Query, "P_ID"), QStringList({"G1", "G2", "G4"}));
    EXPECT_EQ(value(w->Query, "P_ID", "G2", "zsl"), QStringLiteral("10.00"));
    EXPECT_EQ(value(w->Query, "P_ID", "G2", "zje"), QStringLiteral("15.00"));
    EXPECT_EQ(value(w->Query, "P_ID", "G1", "zsl"), QStringLiteral("0.00"));

    // Hiding zero stock leaves out rows of 0, not goods that sum to 0.
    yytest::click(w.get(), "CheckBox1");
    EXPECT_EQ(column(w->Query, "P_ID"), QStringList({"G1", "G2"}));
    yytest::click(w.get(), "CheckBox1");

    // A category with its descendants; then everything again.
    ASSERT_TRUE(w->ChooseCategory(QStringLiteral("A")));
    EXPECT_EQ(column(w->Query, "P_ID"), QStringList({"G1", "G4"}));
    ASSERT_TRUE(w->ChooseCategory(QStringLiteral("A1")));
    EXPECT_EQ(column(w->Query, "P_ID"), QStringList({"G1"}));

    // One warehouse.
    choose(yytest::child<QComboBox>(w.get(), "AdvComboBox2"), kMain);
    EXPECT_EQ(value(w->Query, "P_ID", "G1", "zsl"), QStringLiteral("5.00"));
}

TEST_F(StockWindow, DistributionAndSummariesCoverTheOperatorsWarehouses)
{
    auto w = window();
    showPage(*w, TF_KC_Stock::Distribution);
    TMyADOQuery& d = *w->Page(TF_KC_Stock::Distribution).query;
    EXPECT_EQ(column(d, "P_ID"), QStringList({"G1", "G2", "G3", "G4", "G5"}));
    EXPECT_EQ(value(d, "P_ID", "G1", "F_1_sl"), QStringLiteral("5.00"));
    EXPECT_EQ(value(d, "P_ID", "G1", "F_2_sl"), QStringLiteral("-5.00"));
    EXPECT_EQ(value(d, "P_ID", "G2", "sl"), QStringLiteral("10.00"));
    EXPECT_EQ(value(d, "P_ID", "G2", "xszj"), QStringLiteral("30.00"));
    DataGrid* g = w->Page(TF_KC_Stock::Distribution).grid;
    EXPECT_EQ(g->Column(g->ColumnOfField(QStringLiteral("F_2_cb"))).caption, QStringLiteral("分仓|成本价"));
    EXPECT_EQ(total(d, "sl"), Currency::FromInt(17));
    EXPECT_EQ(total(d, "cbzj"), Currency::FromInt(22));

    choose(yytest::child<QComboBox>(w.get(), "AdvComboBox2"), kMain);
    EXPECT_EQ(g->ColumnOfField(QStringLiteral("F_2_sl")), -1);
    EXPECT_EQ(value(d, "P_ID", "G1", "sl"), QStringLiteral("5.00"));
    EXPECT_EQ(total(d, "sl"), Currency::FromInt(22));
    choose(yytest::child<QComboBox>(w.get(), "AdvComboBox2"), QStringLiteral("所有仓库"));

    showPage(*w, TF_KC_Stock::Warehouses);
    TMyADOQuery& wares = *w->Page(TF_KC_Stock::Warehouses).query;
    QStringList names = column(wares, "w_name");
    names.sort();
    QStringList expected{kBranch, kMain};
    expected.sort();
    EXPECT_EQ(names, expected);
    EXPECT_EQ(value(wares, "w_name", kMain, "zsl"), QStringLiteral("22.00"));

    showPage(*w, TF_KC_Stock::Categories);
    TMyADOQuery& cats = *w->Page(TF_KC_Stock::Categories).query;
    EXPECT_EQ(column(cats, "P_Specifications"), QStringList({"A", "A1", "Z"}));
    EXPECT_EQ(value(cats, "P_Specifications", "Z", "zsl"), QStringLiteral("10.00"));

    showPage(*w, TF_KC_Stock::Movement);
    TMyADOQuery& mv = *w->Page(TF_KC_Stock::Movement).query;
    EXPECT_EQ(mv.RecordCount(), 5);
    EXPECT_EQ(value(mv, "spid", "G2", "qmsl"), QStringLiteral("10.00"));
}

// 库存分布情况: each warehouse's figures stand under its name (its band is never cut by the fixed
// columns, which are the goods' own), and its 成本价 is its 成本总额 over its quantity wherever the
// goods has lots, to four decimals as 库存情况 shows it: G1 holds lots of 1 at 1.00 and 2 at 2.00 in
// 主仓 under a stale stock cost 6.71, worth 5.00, 1.6667 a unit. So does the goods' own distribution.
TEST_F(StockWindow, TheDistributionShowsEachWarehouseUnderItsNameAtItsLotsCost)
{
    exec("update Stock set Part_SL = 3, Part_CB = 6.71 where P_ID = 'G1' and W_Name = '主仓'");
    move("RK1", 2, "G1", kMain, "1", "08:00:00", "1");
    move("RK2", 2, "G1", kMain, "2", "08:10:00", "2");
    auto w = window();
    showPage(*w, TF_KC_Stock::Distribution);
    TMyADOQuery& d = *w->Page(TF_KC_Stock::Distribution).query;
    DataGrid* g = w->Page(TF_KC_Stock::Distribution).grid;
    ASSERT_TRUE(d.Locate(QStringLiteral("P_ID"), QStringLiteral("G1")));
    EXPECT_EQ(d.FieldByName("F_1_cb").AsCurrency().ToString(4).toStdString(), "1.6667");
    EXPECT_EQ(d.FieldByName("F_1_cbzj").AsCurrency().ToString(2).toStdString(), "5.00");
    const int row = d.RecNo() - 1;
    EXPECT_EQ(g->CellText(row, g->ColumnOfField(QStringLiteral("F_1_cb"))).toStdString(), "1.6667");
    // A goods without lots: its stock cost.
    ASSERT_TRUE(d.Locate(QStringLiteral("P_ID"), QStringLiteral("G2")));
    EXPECT_EQ(d.FieldByName("F_1_cb").AsCurrency().ToString(4).toStdString(), "1.5000");

    // The fixed columns are the goods' band; every warehouse's band is whole in the scrolling part,
    // titled over its five columns from its 数量 on.
    EXPECT_EQ(g->FrozenColumns(), 3);
    QApplication::processEvents();
    auto* header = static_cast<GridHeaderView*>(g->View()->horizontalHeader());
    for (const QString& ware : {kMain, kBranch}) {
        SCOPED_TRACE(ware.toStdString());
        bool found = false;
        for (const GridHeaderView::Band& b : header->Bands()) {
            if (b.title != ware) continue;
            found = true;
            ASSERT_EQ(b.columns.size(), 5);
            EXPECT_TRUE(g->Column(b.columns.first()).fieldName.endsWith(QStringLiteral("_sl")));
            EXPECT_FALSE(b.titleRect.isEmpty());
            EXPECT_GE(b.rect.left(), header->Covered()) << "the band starts under the fixed columns";
        }
        EXPECT_TRUE(found);
    }

    TF_KC_FB fb;
    fb.GoodsId = QStringLiteral("G1");
    fb.OpenDate();
    ASSERT_TRUE(fb.Query.Locate(QStringLiteral("w_name"), kMain));
    EXPECT_EQ(fb.Query.FieldByName("Part_CB").AsCurrency().ToString(4).toStdString(), "1.6667");
    EXPECT_EQ(fb.Query.FieldByName("zje").AsCurrency().ToString(2).toStdString(), "5.00");
}

TEST_F(StockWindow, AverageCostCommitsRollsBackAndWritesNothingUnchanged)
{
    const auto count = [this](const char* table) { return scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(); };
    AverageCostChange c{QStringLiteral("G2"), kMain, Currency::FromString(QStringLiteral("1.5")),
                        Currency::FromString(QStringLiteral("1.2345")), Currency::FromInt(10),
                        QStringLiteral("1.5元"), QStringLiteral("1.2345")};
    EXPECT_TRUE(ApplyAverageCost(c));
    EXPECT_EQ(scalar("select Part_CB from Stock where P_ID = 'G2' and W_Name = '主仓'").toString(), QStringLiteral("1.2345"));
    EXPECT_EQ(scalar("select Y_CB::text || '>' || H_CB::text || ' ' || SL::text || ' ' || W_Name from CB_Change").toString(),
              QStringLiteral("1.5000>1.2345 10.0000 主仓"));
    EXPECT_EQ(scalar("select Content from UseLog").toString(), QStringLiteral("[调整均价]商品编码：G2 由1.5元调整至1.2345元"));

    // The same cost again: nothing written.
    c.oldCost = c.newCost;
    EXPECT_FALSE(ApplyAverageCost(c));
    EXPECT_EQ(count("CB_Change"), 1);
    EXPECT_EQ(count("UseLog"), 1);

    // A failing log row takes the cost back with it.
    exec("create function no_log() returns trigger language plpgsql as $$ begin raise exception '日志拒绝写入'; end $$");
    exec("create trigger no_log before insert on UseLog for each row execute function no_log()");
    c.newCost = Currency::FromInt(9);
    EXPECT_THROW(ApplyAverageCost(c), EDatabaseError);
    EXPECT_EQ(scalar("select Part_CB from Stock where P_ID = 'G2' and W_Name = '主仓'").toString(), QStringLiteral("1.2345"));
    EXPECT_EQ(count("CB_Change"), 1);
    exec("drop trigger no_log on UseLog");

    // From the window: a warehouse first, then the dialog.
    auto w = window();
    boxes.answer(QMessageBox::Ok);
    QTest::keyClick(w.get(), Qt::Key_F7);
    EXPECT_EQ(boxes.texts(), QStringList({"请先选择仓库名称！"}));
    choose(yytest::child<QComboBox>(w.get(), "AdvComboBox2"), kMain);
    ASSERT_TRUE(w->Query.Locate(QStringLiteral("P_ID"), QStringLiteral("G2")));
    w->Grid->SetCurrentSourceRow(w->Query.RecNo() - 1);
    {
        yytest::ModalScript modals;
        modals.on(QStringLiteral("F_ChangeCB"), [](QWidget* d) {
            auto* e = yytest::child<QLineEdit>(d, "Edit1");
            EXPECT_EQ(e->text(), QStringLiteral("1.2345"));
            e->selectAll();
            QTest::keyClicks(e, QStringLiteral("2.5"));
            QTest::keyClick(e, Qt::Key_Return);
        });
        QTest::keyClick(w.get(), Qt::Key_F7);
    }
    EXPECT_EQ(scalar("select Part_CB from Stock where P_ID = 'G2' and W_Name = '主仓'").toString(), QStringLiteral("2.5000"));
    EXPECT_EQ(value(w->Query, "P_ID", "G2", "cb"), QStringLiteral("2.50"));
    EXPECT_EQ(w->Query.FieldByName("P_ID").AsString(), QStringLiteral("G2"));
}

// Goods costed first in, first out are costed by their lots: an average cost set by hand would be a
// record no window shows and the next posting undoes. It is refused before the dialog opens, and the
// business class refuses it as well; nothing is written either way.
TEST_F(StockWindow, AverageCostIsRefusedForGoodsCostedFirstInFirstOut)
{
    const QString refusal = QStringLiteral("该商品采用的是先进先出法，成本按批次计算，不能调整均价！");
    const auto written = [this] {
        return scalar("select (select count(*) from CB_Change)::text || ' ' || (select count(*) from UseLog)::text"
                      " || ' ' || (select Part_CB::text from Stock where P_ID = 'G1' and W_Name = '主仓')")
            .toString();
    };
    const QString before = written();
    ASSERT_EQ(before, QStringLiteral("0 0 2.0000"));

    auto w = window();
    choose(yytest::child<QComboBox>(w.get(), "AdvComboBox2"), kMain);
    ASSERT_TRUE(w->Query.Locate(QStringLiteral("P_ID"), QStringLiteral("G1")));
    w->Grid->SetCurrentSourceRow(w->Query.RecNo() - 1);
    {
        yytest::ModalScript modals(yytest::ModalScript::CloseAll);
        boxes.answer(QMessageBox::Ok);
        QTest::keyClick(w.get(), Qt::Key_F7);
        EXPECT_FALSE(modals.seen().contains(QStringLiteral("F_ChangeCB")));
    }
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].text, refusal);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("系统信息"));
    EXPECT_EQ(boxes.shown()[0].icon, QMessageBox::Information);
    EXPECT_EQ(written(), before);
    EXPECT_EQ(value(w->Query, "P_ID", "G1", "cb"), QStringLiteral("2.00"));

    // Called without the window: the same reason, and nothing written.
    AverageCostChange c{QStringLiteral("G1"), kMain, Currency::FromInt(2), Currency::FromInt(15), Currency::FromInt(5),
                        QStringLiteral("2元"), QStringLiteral("15")};
    try {
        ApplyAverageCost(c);
        ADD_FAILURE() << "no refusal";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), refusal);
    }
    EXPECT_EQ(written(), before);

    // Weighted-average goods still take the cost typed.
    c.goodsId = QStringLiteral("G2");
    c.oldCost = Currency::FromString(QStringLiteral("1.5"));
    EXPECT_TRUE(ApplyAverageCost(c));
    EXPECT_EQ(scalar("select Part_CB from Stock where P_ID = 'G2' and W_Name = '主仓'").toString(), QStringLiteral("15.0000"));
}

TEST_F(StockWindow, LotsAndDistributionOfTheCurrentGoods)
{
    // G1's lots: two receipts here, one in the warehouse that is not the operator's; a sale of 3 at
    // 12 less 20 % today, cost 1 (another branch's sale does not count).
    move("RK1", 2, "G1", kMain, "5", "08:00:00");
    move("RK2", 2, "G1", kForeign, "9", "08:10:00");
    exec("insert into StockChange (id, Zt, P_ID, W_Name, Dj, dzl, Sl, Unit_SL, Cb, Date_Time, Chain_ID) values"
         " ('CK1', 4, 'G1', '主仓', 12, 0.8, 3, 3, 1, :v0, 'C1'), ('CK2', 4, 'G1', '主仓', 12, 1, 5, 5, 1, :v0, 'C2')",
         {QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 10:00:00"))});
    auto w = window();
    ASSERT_TRUE(w->Query.Locate(QStringLiteral("P_ID"), QStringLiteral("G2")));
    w->Grid->SetCurrentSourceRow(w->Query.RecNo() - 1);
    boxes.answer(QMessageBox::Ok);
    QTest::keyClick(w.get(), Qt::Key_F5);
    EXPECT_EQ(boxes.texts(), QStringList({"该商品不是采用的先进先出法，不能查询批次！"}));

    ASSERT_TRUE(w->Query.Locate(QStringLiteral("P_ID"), QStringLiteral("G1")));
    w->Grid->SetCurrentSourceRow(w->Query.RecNo() - 1);
    {
        yytest::ModalScript modals;
        modals.on(QStringLiteral("F_Batch"), [](QWidget* d) {
            auto* batch = d->findChild<TF_Batch*>();
            ASSERT_NE(batch, nullptr);
            EXPECT_EQ(column(batch->Query, "id"), QStringList({"RK1"}));
            EXPECT_EQ(yytest::child<QLabel>(batch, "Label2")->text(), QStringLiteral("所有仓库"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClick(w.get(), Qt::Key_F5);
    }
    QApplication::setActiveWindow(w.get());
    {
        yytest::ModalScript modals;
        modals.on(QStringLiteral("F_KC_FB"), [](QWidget* d) {
            auto* fb = qobject_cast<TF_KC_FB*>(d);
            ASSERT_NE(fb, nullptr);
            EXPECT_EQ(column(fb->Query, "w_name").size(), 2);
            EXPECT_EQ(fb->Statistic(0), QStringLiteral("3"));
            EXPECT_EQ(fb->Statistic(1), QStringLiteral("￥28.80"));
            EXPECT_EQ(fb->Statistic(2), QStringLiteral("￥25.80"));
            EXPECT_EQ(fb->Statistic(7), QStringLiteral("￥28.80"));
            EXPECT_EQ(fb->Statistic(9), QStringLiteral("0"));
            // All eleven statistics rows in sight, each band's captions readable on its colour.
            auto* stats = yytest::child<QTableWidget>(d, "StringGrid1");
            EXPECT_EQ(stats->verticalScrollBar()->maximum(), 0);
            EXPECT_GE(stats->viewport()->height(), stats->rowViewportPosition(10) + stats->rowHeight(10));
            const int text = stats->palette().color(QPalette::Text).lightness();
            for (int r = 0; r < stats->rowCount(); ++r)
                EXPECT_GT(std::abs(stats->item(r, 0)->background().color().lightness() - text), 100) << "row " << r;
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClick(w.get(), Qt::Key_F6);
    }
}

// Bought 100 at 8.50, sold 30 at 15.00, 5 of them returned: the lots page totals 75 on hand worth
// 637.50, as the stock is; the return's lot reads +5 at the cost at which the goods had left.
TEST_F(StockWindow, TheLotsFooterTotalsWhatIsOnHand)
{
    exec("delete from Stock where P_ID = 'G1'");
    stock("G1", kMain, "75", "8.5");
    exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, dzl, Sl, Unit_SL, T_SL, Cb, Date_Time, T_P_Unit)"
         " values ('RK1', 2, '进货', 'G1', '主仓', 8.5, 1, 100, 100, 70, 8.5, '2026-05-01 09:00:00', '盒'),"
         " ('CK1', 4, '销售', 'G1', '主仓', 15, 1, 30, 30, 0, 8.5, '2026-05-02 09:00:00', '盒'),"
         " ('XT1', 5, '销售退货', 'G1', '主仓', 15, 1, -5, -5, 5, 8.5, '2026-05-03 09:00:00', '盒')");
    TF_Batch batch(QStringLiteral("G1"), QStringLiteral("阿莫西林"), QString());
    EXPECT_EQ(column(batch.Query, "id"), QStringList({"RK1", "XT1"}));
    EXPECT_EQ(value(batch.Query, "id", QStringLiteral("XT1"), "sl"), QStringLiteral("5.00"));
    EXPECT_EQ(value(batch.Query, "id", QStringLiteral("XT1"), "dj"), QStringLiteral("8.50"));
    EXPECT_EQ(value(batch.Query, "id", QStringLiteral("XT1"), "zje"), QStringLiteral("42.50"));
    EXPECT_EQ(value(batch.Query, "id", QStringLiteral("RK1"), "t_je"), QStringLiteral("595.00"));
    DataGrid* g = batch.Grid;
    EXPECT_EQ(Currency::FromVariant(g->FooterValue(QStringLiteral("t_sl"))), Currency::FromInt(75));
    EXPECT_EQ(Currency::FromVariant(g->FooterValue(QStringLiteral("t_je"))), Currency::FromString(QStringLiteral("637.50")));
    // What came in is summed too: 105 worth 892.50, of which 30 went out.
    EXPECT_EQ(Currency::FromVariant(g->FooterValue(QStringLiteral("sl"))), Currency::FromInt(105));
    EXPECT_EQ(Currency::FromVariant(g->FooterValue(QStringLiteral("zje"))), Currency::FromString(QStringLiteral("892.50")));
    EXPECT_EQ(fields(g).mid(g->ColumnOfField(QStringLiteral("sl")), 6),
              QStringList({"sl", "zje", "ph", "Useful_Life", "t_sl", "t_je"}));
    // The dialog shows every column without a scroll.
    int columns = 0;
    for (int c : g->VisibleColumns())
        columns += g->ColumnWidth(c);
    EXPECT_GE(batch.width(), columns + 40);
}

// Rights 16 (cost) of U_Kc and 4 (export, print) and 5 (average cost) of U_Other, one at a time.
TEST_F(StockWindow, RightsOnEveryGridAndPopup)
{
    CurrentUserName = QStringLiteral("张三");
    move("RK1", 2, "G1", kMain, "5", "09:00:00");
    struct Case {
        int group;
        int position;
        bool costShown;
        bool exportAllowed;
        bool costChangeAllowed;
    };
    const Case cases[] = {{4, 16, false, true, true}, {6, 4, true, false, true}, {6, 5, true, true, false}};
    for (const Case& c : cases) {
        for (int i = 1; i <= 7; ++i) UserRights[i] = QString(65, QLatin1Char('1'));
        UserRights[c.group][c.position - 1] = QLatin1Char('0');
        const std::string what = std::to_string(c.group) + "/" + std::to_string(c.position);
        auto w = window();
        const QList<QPair<DataGrid*, QStringList>> costColumns{
            {w->Page(TF_KC_Stock::StockList).grid, {"cb", "zje"}},
            {w->Page(TF_KC_Stock::Movement).grid, {"qcje", "qmje"}},
            {w->Page(TF_KC_Stock::Warehouses).grid, {"zcb", "zje"}},
            {w->Page(TF_KC_Stock::Categories).grid, {"zcb", "zje"}},
        };
        for (const auto& [grid, names] : costColumns)
            for (const QString& f : names) EXPECT_EQ(grid->ColumnOfField(f) >= 0, c.costShown) << what << " " << f.toStdString();
        showPage(*w, TF_KC_Stock::Distribution);
        EXPECT_EQ(w->Page(TF_KC_Stock::Distribution).grid->ColumnOfField(QStringLiteral("F_1_cb")) >= 0, c.costShown) << what;
        TF_KC_MX mx;
        EXPECT_EQ(mx.Page(0).grid->ColumnOfField(QStringLiteral("Cb")) >= 0, c.costShown) << what;
        TF_Batch batch(QStringLiteral("G1"), QStringLiteral("阿莫西林"), QString());
        EXPECT_EQ(batch.Grid->ColumnOfField(QStringLiteral("dj")) >= 0, c.costShown) << what;
        EXPECT_EQ(batch.Query.RecordCount(), 1) << what;
        TF_KC_FB fb;
        fb.GoodsId = QStringLiteral("G1");
        fb.OpenDate();
        EXPECT_EQ(fb.Grid->ColumnOfField(QStringLiteral("Part_CB")) >= 0, c.costShown) << what;

        // Export and print: refused before anything is asked; allowed, the save dialog comes up.
        for (QWidget* target : {static_cast<QWidget*>(w.get()), static_cast<QWidget*>(&mx), static_cast<QWidget*>(&batch)}) {
            if (target == &mx) mx.DrillDown(QStringLiteral("G1"), 0);
            yytest::ModalScript modals(yytest::ModalScript::CloseAll);
            if (target == w.get()) w->ExportChecked();
            if (target == &mx) mx.ExportChecked();
            if (target == &batch) batch.ExportChecked();
            const bool refused = modals.seen().contains(QStringLiteral("F_Popedom"));
            EXPECT_EQ(refused, !c.exportAllowed) << what << " " << target->objectName().toStdString();
        }

        choose(yytest::child<QComboBox>(w.get(), "AdvComboBox2"), kMain);
        w->ShowPage(TF_KC_Stock::StockList);
        // The weighted-average goods: goods costed first in, first out are refused in any case.
        ASSERT_TRUE(w->Query.Locate(QStringLiteral("P_ID"), QStringLiteral("G2"))) << what;
        w->Grid->SetCurrentSourceRow(w->Query.RecNo() - 1);
        yytest::ModalScript modals(yytest::ModalScript::CloseAll);
        w->ChangeCostClick();
        EXPECT_EQ(modals.seen().contains(QStringLiteral("F_Popedom")), !c.costChangeAllowed) << what;
        EXPECT_EQ(modals.seen().contains(QStringLiteral("F_ChangeCB")), c.costChangeAllowed) << what;
    }
}

} // namespace
} // namespace stockquery
