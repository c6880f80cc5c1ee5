// The purchase and stock analyses as windows on the analysis frame: registered under their names,
// the supplier goods footers and detail choice, the partner events' document view, the price and
// month charts, and the stock distribution's run-time columns and failed query.

#include "appkit/PrintDispatch.h"
#include "appkit/WindowRegistry.h"
#include "finance/FinanceWindows.h"
#include "finance/analysis/MonthPivot.h"
#include "finance/analysis/PurchaseReports.h"
#include "finance/analysis/TrendWindow.h"
#include "tests/finance/analysis/AnalysisFixture.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QChart>
#include <QDateEdit>
#include <QLineSeries>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace analysistest {
namespace {

using namespace analysis;

// Takes the place of the print dispatch so that a test can see what a window asked to print.
// Document requests are kept as "kind id" text in order of arrival; sheets, labels and the
// designer leave no trace. Printed comes back from all four methods, so a window under test never
// meets a failed print here.
class RecordingPrint : public PrintDispatch {
public:
    PrintResult PrintDocument(const QString& kind, const QString& id, PrintMode, QWidget*) override
    {
        documents << kind + QLatin1Char(' ') + id;
        return PrintResult::Printed;
    }
    PrintResult PrintSheet(const SheetPrint&, QWidget*) override { return PrintResult::Printed; }
    PrintResult PrintLabels(const LabelRun&, QWidget*) override { return PrintResult::Printed; }
    PrintResult OpenReportDesigner(const QString&, QWidget*) override { return PrintResult::Printed; }
    QStringList documents;
};

class PurchaseReportsWindow : public AnalysisTest {
protected:
    // Takes the descriptor maker itself, so one helper serves all the reports. The frame is shown,
    // made active and its pending events run before a test touches it, because Qt gives keyboard
    // focus to widgets of the active window. The query is not run here: the tests click BitBtn1
    // for that.
    std::unique_ptr<AnalysisFrame> window(AnalysisDescriptor (*make)())
    {
        auto w = std::make_unique<AnalysisFrame>(make());
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        return w;
    }
    // Puts the grid's current row and the query's cursor on the same record. The raw row counts
    // from 0 and the record number from 1, hence raw + 1: the first record is raw row 0 and record
    // 1. A failed ASSERT leaves this helper alone, and the calling test runs on.
    static void select(AnalysisFrame& w, int page, const char* field, const QString& value)
    {
        TMyADOQuery& rows = w.PageRows(page);
        ASSERT_TRUE(rows.Locate(QLatin1String(field), value)) << value.toStdString();
        const int raw = rows.CurrentRawRow();
        w.PageGrid(page)->SetCurrentSourceRow(raw);
        rows.SetRecNo(raw + 1);
    }
    static QStringList visibleFields(DataGrid* g)
    {
        QStringList out;
        for (int c : g->VisibleColumns()) out << g->Column(c).fieldName;
        return out;
    }
    // Holds the scripted answers to message boxes and the texts that were shown. An answer has to
    // be queued before the action that raises the box.
    yytest::MsgBoxScript boxes;
};

TEST_F(PurchaseReportsWindow, EveryScreenIsRegisteredUnderItsNameWithItsCaption)
{
    Nav::RegisterFinanceWindows();
    // The last field tells whether the window has a date picker; the month analysis and the stock
    // distribution have none.
    const struct {
        AnalysisDescriptor (*make)();
        const char* form;
        const char* caption;
        bool dates;
    } screens[] = {
        {SupplierGoodsSalesReport, "F_p_ghsspxs", "供货商商品销售查询", true},
        {SupplierEventsReport, "F_p_ghssjgz", "供货商事件跟踪", true},
        {CustomerEventsReport, "F_s_khsjgz", "客户事件跟踪", true},
        {PurchasePriceReport, "F_p_jjfx", "商品进价分析", true},
        {PurchaseMonthReport, "F_p_jhyfx", "商品进货月分析", false},
        {StockDistributionReport, "F_kc_kcfbqk", "库存分布情况", false},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.form);
        const Nav::RegisteredWindow* r = Nav::WindowRegistry::Instance().FindDocked(QString::fromLatin1(s.form));
        // A missing registration ends the whole test here, so the later screens go unchecked until
        // it is mended.
        ASSERT_NE(r, nullptr);
        auto w = window(s.make);
        EXPECT_EQ(w->objectName(), QString::fromLatin1(s.form));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(s.caption));
        EXPECT_EQ(w->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1")) != nullptr, s.dates);
        // Opening a window must not run its query; the count stays 0 until the user asks for rows.
        EXPECT_EQ(w->RunsOfPage(0), 0);
    }
}

// Two suppliers deliver the same goods G1, which gives two grid rows for one article. That is the
// case in which sales and stock would be counted twice if the footers simply added the rows.
TEST_F(PurchaseReportsWindow, SupplierGoodsCountEachGoodsSalesOnceAndTheDetailTakesItsKinds)
{
    line({"RK1", 2, "G1", "5", "10", "", "1", nullptr, "盒", "S1"});
    line({"RK2", 2, "G1", "4", "9", "", "1", nullptr, "盒", "S2"});
    line({"XS1", 4, "G1", "3", "15", ""});
    line({"XT1", 5, "G1", "-1", "15", ""});
    exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('主仓', 'G1', 6, 10), ('分仓', 'G1', 4, 9)");
    auto w = window(SupplierGoodsSalesReport);
    yytest::click(w.get(), "BitBtn1");
    DataGrid* g = w->PageGrid(0);
    ASSERT_EQ(g->RowCount(), 2);
    // Purchases sum over the rows; the goods' sales and stock count once.
    EXPECT_EQ(footer(g, "jhsl"), QStringLiteral("9.00"));
    // Net sales are 3 - 1 = 2 and their amount is 2 x 15 = 30. Adding a full figure from both
    // supplier rows would give 4 and 60.
    EXPECT_EQ(g->FooterText(g->ColumnOfField(QStringLiteral("xssl"))), QStringLiteral("2"));
    EXPECT_EQ(g->FooterText(g->ColumnOfField(QStringLiteral("xszje"))), QStringLiteral("30.00"));
    EXPECT_EQ(g->FooterText(g->ColumnOfField(QStringLiteral("kcsl"))), QStringLiteral("10"));
    // Stock is valued per warehouse at its own cost: 6 x 10 + 4 x 9 = 96.
    EXPECT_EQ(g->FooterText(g->ColumnOfField(QStringLiteral("kczje"))), QStringLiteral("96.00"));
    EXPECT_EQ(value(w->PageRows(0), "ghsmc", QStringLiteral("华北医药"), "xssl"), QStringLiteral("2.00"));

    select(*w, 0, "ghsmc", QStringLiteral("华北医药"));
    // The detail hangs on the goods and not on the supplier, so both purchases RK1 and RK2 are
    // listed below although they came from different suppliers.
    EXPECT_EQ(w->DetailKey(0), QStringLiteral("G1"));
    EXPECT_EQ(column(*w->DetailRows(0), "id"), QStringList({"RK1", "RK2", "XS1", "XT1"}));
    // The radio buttons take effect at once, without another click on BitBtn1: the first choice
    // leaves the sale and its return, the second the two purchases.
    yytest::child<QRadioButton>(w.get(), "RadioButton5")->click();
    EXPECT_EQ(column(*w->DetailRows(0), "id"), QStringList({"XS1", "XT1"}));
    yytest::child<QRadioButton>(w.get(), "RadioButton4")->click();
    EXPECT_EQ(column(*w->DetailRows(0), "id"), QStringList({"RK1", "RK2"}));

    // The supplier pick narrows the goods and, with them, sales and stock.
    w->ChooseParty(QStringLiteral("康美"));
    // The supplier just picked delivered none of the rows above. The footer has to fall from 2 to
    // 0 with the empty grid and not keep the earlier total.
    EXPECT_EQ(g->RowCount(), 0);
    EXPECT_EQ(g->FooterText(g->ColumnOfField(QStringLiteral("xssl"))), QStringLiteral("0"));
}

TEST_F(PurchaseReportsWindow, PartnerEventsViewTheDocumentsThatHaveAPrint)
{
    // This test sets no dates and relies on the window's starting period, so the documents have to
    // carry the current day.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    exec("insert into PJ_CK (id, Date_Time, C_id, C_Name, YS_je, SS_je, YH_je, yfk_je, dj_zt) values"
         " ('CK1', :v0 || ' 09:00:00', 'C1', '张三', 80, 50, 0, 0, 1),"
         " ('WX1', :v0 || ' 10:00:00', 'C1', '张三', 40, 40, 0, 0, 4)",
         {today});
    RecordingPrint printer;
    // The dispatch is shared by the whole program and points at a local object here. The earlier
    // one is kept and put back at the end, before printer goes out of scope.
    PrintDispatch* previous = SetPrintDispatch(&printer);
    auto w = window(CustomerEventsReport);
    yytest::click(w.get(), "BitBtn1");
    EXPECT_EQ(column(w->PageRows(0), "sjlx"), QStringList({"", "销售出库"}));
    // Owed is 80 - 50 = 30 on the sale and 40 - 40 = 0 on the repair order.
    EXPECT_EQ(footer(w->PageGrid(0), "qk"), QStringLiteral("30.00"));
    // The repair order has nothing to view; the sale prints as a sale.
    select(*w, 0, "id", QStringLiteral("WX1"));
    QTest::keyClick(w.get(), Qt::Key_F4);
    EXPECT_TRUE(printer.documents.isEmpty());
    select(*w, 0, "id", QStringLiteral("CK1"));
    QTest::keyClick(w.get(), Qt::Key_F4);
    EXPECT_EQ(printer.documents, QStringList({"CK CK1"}));
    // The event combo: the sales only.
    choose(yytest::child<QComboBox>(w.get(), "AdvComboBox1"), QStringLiteral("销售事件"));
    EXPECT_EQ(column(w->PageRows(0), "id"), QStringList({"CK1"}));
    SetPrintDispatch(previous);
}

// The customer pick matches the text as typed: a trailing blank finds only names that hold it.
TEST_F(PurchaseReportsWindow, TheCustomerPickMatchesTheTextAsTyped)
{
    // The first name is the beginning of the second, and a blank follows it there. Trimming the
    // typed text would make both searches below find the same two customers.
    exec("insert into CustomerBasic (C_ID, C_Name, C_NameShort, C_Stop) values ('C1', '张三', 'zs', 0),"
         " ('C2', '张三 药店', 'zsyd', 0)");
    auto w = window(CustomerEventsReport);
    auto* partner = yytest::child<QLineEdit>(w.get(), "AdvEditBtn2");
    yytest::type(partner, QStringLiteral("张三 "));
    QTest::keyClick(partner, Qt::Key_Return);
    // A single hit is written into the box in full.
    EXPECT_EQ(partner->text(), QStringLiteral("张三 药店"));
    partner->clear();
    yytest::type(partner, QStringLiteral("张三"));
    QTest::keyClick(partner, Qt::Key_Return);
    // With two hits nothing is chosen for the user: both stay in LookupQuery and the box keeps
    // what was typed.
    EXPECT_EQ(w->LookupQuery.RecordCount(), 2);
    EXPECT_EQ(partner->text(), QStringLiteral("张三"));
}

TEST_F(PurchaseReportsWindow, PriceTrendAndMonthChartShowTheRowsGoods)
{
    // The purchases are entered out of date order, so the expected lists show that the report
    // sorts them by date. CT1 has kind 3 and must not appear among the purchases.
    line({"RK1", 2, "G1", "5", "10", "2026-03-02 09:00:00"});
    line({"RK2", 2, "G1", "20", "1.5", "2026-03-01 09:00:00", "1", "2"}); // 2 boxes at 15
    line({"RK3", 2, "G2", "1", "4", "2026-03-03 09:00:00"});
    line({"CT1", 3, "G1", "-1", "10", "2026-03-04 09:00:00"});
    auto w = window(PurchasePriceReport);
    // The rows have fixed dates, so the period is set to match before the query runs.
    w->SetDates(QDate(2026, 3, 1), QDate(2026, 3, 31));
    yytest::click(w.get(), "BitBtn1");
    EXPECT_EQ(column(w->PageRows(0), "id"), QStringList({"RK2", "RK1", "RK3"}));
    select(*w, 0, "id", QStringLiteral("RK1"));
    {
        // The handler is registered before F4 because the dialog is modal: the key press does not
        // return until the dialog closes, which the handler does itself with Escape. The block
        // ends this script before the next one begins.
        yytest::ModalScript modals;
        modals.on(QStringLiteral("F_p_jjfx_tb"), [](QWidget* d) {
            auto* t = qobject_cast<TF_p_jjfx_tb*>(d);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->Chart3->title(), QStringLiteral("进价走势图(商品名称：阿莫西林)"));
            // G1's two purchases make the points, and RK3 stays out because it belongs to G2. The
            // first point is 15 and not 1.5: a quantity of 20 at 1.5 is the same 30 as 2 boxes at
            // 15.
            EXPECT_EQ(t->Labels(), QStringList({"2026-03-01", "2026-03-02"}));
            ASSERT_EQ(t->BarSeries2->count(), 2);
            EXPECT_DOUBLE_EQ(t->BarSeries2->at(0).y(), 15);
            EXPECT_DOUBLE_EQ(t->BarSeries2->at(1).y(), 10);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClick(w.get(), Qt::Key_F4);
    }

    // The month analysis: this year's months up to the present one are shown, twelve are drawn.
    line({"RK9", 2, "G2", "2", "4", ""});
    auto m = window(PurchaseMonthReport);
    const int month = QDate::currentDate().month();
    // The columns are read before BitBtn1 is clicked, so the choice of months must already be made
    // when the window opens.
    const QStringList shown = visibleFields(m->PageGrid(0));
    EXPECT_TRUE(shown.contains(MonthAmountField(month)));
    EXPECT_EQ(shown.contains(MonthAmountField(month + 1)), false);
    yytest::click(m.get(), "BitBtn1");
    // MonthQuantityField gives a QString while value takes a char pointer; the temporary bytes
    // live until the call has returned.
    EXPECT_EQ(value(m->PageRows(0), "spid", QStringLiteral("G2"), MonthQuantityField(month).toLatin1().constData()),
              QStringLiteral("2.00"));
    select(*m, 0, "spid", QStringLiteral("G2"));
    {
        yytest::ModalScript modals;
        modals.on(QStringLiteral("F_p_jjfx_tb"), [month](QWidget* d) {
            auto* t = qobject_cast<TF_p_jjfx_tb*>(d);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->Chart3->title(), QStringLiteral("商品月分析图(商品名称：板蓝根)"));
            EXPECT_EQ(t->PointCount(), 12);
            // Points count from 0, so month 3 is point 2. The amount is 2 x 4 = 8.
            EXPECT_DOUBLE_EQ(t->BarSeries2->at(month - 1).y(), 8);
            // January to September in the nine chart colours, October to December in the first three again.
            const auto colour = [t](int point) {
                return t->BarSeries2->pointConfiguration(point).value(QXYSeries::PointConfiguration::Color).value<QColor>();
            };
            EXPECT_EQ(colour(0), ChartPointColor(0));
            EXPECT_EQ(colour(8), ChartPointColor(8));
            EXPECT_EQ(colour(9), ChartPointColor(0));
            EXPECT_EQ(colour(11), ChartPointColor(2));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::keyClick(m.get(), Qt::Key_F4);
    }
}

// Runs both pages against two warehouses the operator has and a third that is not theirs, then one
// warehouse, a broken query and none at all. The steps build on each other: the failure check
// needs the single-warehouse columns left by the step before it.
TEST_F(PurchaseReportsWindow, StockDistributionBuildsAColumnGroupPerWarehouseAndKeepsRowsOnAnError)
{
    exec("insert into WareBasic (id, W_Name) values ('3', '外仓')");
    exec("insert into PartBasic (P_ID, P_Name, P_RetailPrice) values ('G9', '外仓药', 3)");
    exec("update PartBasic set P_RetailPrice = 12 where P_ID = 'G1'");
    exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('主仓', 'G1', 6, 10), ('分仓', 'G1', 4, 9),"
         " ('外仓', 'G9', 5, 2)");
    // The table count is taken before the first run and compared after the failed one, so neither
    // may leave a working table behind.
    const int tables = scalar("select count(*) from pg_tables").toInt();
    auto w = window(StockDistributionReport);
    yytest::click(w.get(), "BitBtn1");
    // The operator's two warehouses; 外仓 is on neither page.
    EXPECT_EQ(column(w->PageRows(0), "w_name"), QStringList({"主仓", "分仓"}));
    // Cost is 6 x 10 + 4 x 9 = 96 and retail (6 + 4) x 12 = 120. The third warehouse would add 5 x
    // 2 = 10 and 5 x 3 = 15.
    EXPECT_EQ(footer(w->PageGrid(0), "zcb"), QStringLiteral("96.00"));
    EXPECT_EQ(footer(w->PageGrid(0), "zje"), QStringLiteral("120.00"));
    w->ShowCharts(true);
    EXPECT_EQ(w->Chart(0)->series().size(), 1);
    w->ShowCharts(false);

    // The page is shown first because the click on BitBtn1 runs the page in front.
    w->ShowPage(1);
    yytest::click(w.get(), "BitBtn1");
    DataGrid* g = w->PageGrid(1);
    // Five columns per warehouse stand between three fixed ones on either side: 3 + 10 + 3 = 16.
    EXPECT_EQ(g->ColumnCount(), 3 + 2 * 5 + 3);
    // The number in the field name is the warehouse's place among those shown, and the caption
    // puts the warehouse before the bar as group heading. Once the branch is shown alone, its
    // fields begin with F_1_ instead of F_2_.
    EXPECT_EQ(g->Column(g->ColumnOfField(QStringLiteral("F_2_cbzj"))).caption, QStringLiteral("分仓|成本总额"));
    EXPECT_EQ(footer(g, "cbzj"), QStringLiteral("96.00"));
    EXPECT_EQ(footer(g, "xszj"), QStringLiteral("120.00"));
    // Goods without stock are listed with zeros.
    EXPECT_EQ(value(w->PageRows(1), "P_ID", QStringLiteral("G2"), "sl"), QStringLiteral("0.00"));

    // Each page has its own warehouse combo: the detail's choice runs the detail alone ...
    auto* summaryBox = yytest::child<QComboBox>(w.get(), "AdvComboBox2");
    auto* detailBox = yytest::child<QComboBox>(w.get(), "AdvComboBox1");
    const int summaryRuns = w->RunsOfPage(0);
    choose(detailBox, kBranch);
    EXPECT_EQ(g->ColumnCount(), 3 + 5 + 3);
    EXPECT_EQ(g->Column(g->ColumnOfField(QStringLiteral("F_1_sl"))).caption, QStringLiteral("分仓|数量"));
    EXPECT_EQ(value(w->PageRows(1), "P_ID", QStringLiteral("G1"), "F_1_sl"), QStringLiteral("4.00"));
    EXPECT_EQ(w->RunsOfPage(0), summaryRuns);
    EXPECT_EQ(summaryBox->currentIndex(), 0);
    // ... and the summary's its own, leaving the detail and its choice alone.
    w->ShowPage(0);
    // The count is taken after the page change, so the comparison below covers the combo's choice
    // alone.
    const int detailRuns = w->RunsOfPage(1);
    choose(summaryBox, QStringLiteral("主仓"));
    EXPECT_EQ(column(w->PageRows(0), "w_name"), QStringList({"主仓"}));
    EXPECT_EQ(w->RunsOfPage(1), detailRuns);
    EXPECT_EQ(detailBox->currentText(), kBranch);
    w->ShowPage(1);
    yytest::click(w.get(), "BitBtn1");
    EXPECT_EQ(g->ColumnCount(), 3 + 5 + 3);

    // A failing query: "查询出错：" and the rows and columns as they were.
    exec("alter table Stock rename to Stock_away");
    // Queued before the choice, because the box waits for its answer while the query is failing.
    boxes.answer(QMessageBox::Ok);
    choose(detailBox, QStringLiteral("所有仓库"));
    // The table gets its name back before any check, so that an ASSERT that ends the test early
    // cannot leave it renamed.
    exec("alter table Stock_away rename to Stock");
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(QStringLiteral("查询出错："))) << boxes.shown()[0].text.toStdString();
    // All warehouses would need 16 columns; 11 shows that the old layout survived the failure
    // along with its rows.
    EXPECT_EQ(g->ColumnCount(), 3 + 5 + 3);
    EXPECT_EQ(value(w->PageRows(1), "P_ID", QStringLiteral("G1"), "F_1_sl"), QStringLiteral("4.00"));
    EXPECT_EQ(scalar("select count(*) from pg_tables").toInt(), tables);

    // Without any warehouse there is nothing to show.
    UserWareList.clear();
    // The stock rows are still in the table. An empty warehouse list must therefore mean no
    // warehouse at all and not every one.
    auto none = window(StockDistributionReport);
    yytest::click(none.get(), "BitBtn1");
    EXPECT_EQ(none->PageGrid(0)->RowCount(), 0);
    none->ShowPage(1);
    yytest::click(none.get(), "BitBtn1");
    EXPECT_EQ(none->PageGrid(1)->RowCount(), 0);
}

} // namespace
} // namespace analysistest
