// The purchase summary driven as the operator does: three pages that agree on one fixture (pack
// units, a line without a rate, a goods whose category row is gone, a goods with returns only),
// the kind combo, the search, type and supplier picks, the line details, the charts and the export.

#include "appkit/WindowRegistry.h"
#include "finance/analysis/Reports.h"
#include "tests/finance/analysis/AnalysisFixture.h"
#include "tests/harness/ModalScript.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QAreaSeries>
#include <QBarSet>
#include <QChart>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QRadioButton>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace analysistest {
namespace {

using namespace analysis;

enum { Goods = 0, Types = 1, Suppliers = 2 };

class PurchaseSummaryWindow : public AnalysisTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AnalysisTest::SetUp());
        // G1: 10 at 2; one pack of 10 at 15 less 10 % from another supplier; 2 returned at 2.
        line({"RK1", 2, "G1", "10", "2", ""});
        line({"RK2", 2, "G1", "1", "15", "", "0.9", "10", "件", "S2"});
        line({"TH1", 3, "G1", "-2", "2", ""});
        // G2: no rate stored (counts 1). G3: its category row is gone. G4: returns only.
        line({"RK3", 2, "G2", "5", "3", "", nullptr});
        line({"RK4", 2, "G3", "4", "1", "", "1", nullptr, "盒", "S3"});
        line({"TH2", 3, "G4", "-3", "4", "", "1", nullptr, "盒", "S2"});
        // Not in the report: a sale, and a purchase of another day.
        line({"XS1", 4, "G1", "1", "9", ""});
        line({"RK9", 2, "G1", "1", "9", "2020-01-01 10:00:00"});
    }
    std::unique_ptr<AnalysisFrame> window()
    {
        auto w = std::make_unique<AnalysisFrame>(PurchaseSummary());
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        return w;
    }
    static void query(AnalysisFrame& w) { yytest::click(w, "BitBtn1"); }
    static QStringList keys(AnalysisFrame& w, int page, const char* field)
    {
        DataGrid* g = w.PageGrid(page);
        QStringList out;
        for (int r = 0; r < g->RowCount(); ++r) out << g->CellText(r, g->ColumnOfField(QString::fromLatin1(field)));
        return out;
    }
    static void pickRow(AnalysisFrame& w, int page, const char* key, const QString& value)
    {
        TMyADOQuery& rows = w.PageRows(page);
        ASSERT_TRUE(rows.Locate(QLatin1String(key), value)) << value.toStdString();
        w.PageGrid(page)->SetCurrentSourceRow(rows.RecNo() - 1);
    }
    yytest::MsgBoxScript boxes;
};

TEST_F(PurchaseSummaryWindow, TheThreePagesAgreeAndEachDetailSumsToItsRow)
{
    auto w = window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("采购汇总报表"));
    auto* pages = yytest::child<QTabWidget>(w.get(), "PageControl1");
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->tabText(Types), QStringLiteral("按商品类型汇总"));

    query(*w);
    // Largest amount first; amounts with the rate, quantities in the stock unit, unit and names from
    // the goods record.
    EXPECT_EQ(keys(*w, Goods, "spid"), QStringList({"G1", "G2", "G3", "G4"}));
    EXPECT_EQ(value(w->PageRows(Goods), "spid", "G1", "jhsl"), QStringLiteral("20.00"));
    EXPECT_EQ(value(w->PageRows(Goods), "spid", "G1", "thsl"), QStringLiteral("2.00"));
    EXPECT_EQ(value(w->PageRows(Goods), "spid", "G1", "zsl"), QStringLiteral("18.00"));
    EXPECT_EQ(value(w->PageRows(Goods), "spid", "G1", "zje"), QStringLiteral("29.50"));
    EXPECT_EQ(w->PageRows(Goods).FieldByName("dj").AsCurrency().ToString(4), QStringLiteral("1.6389"));
    EXPECT_EQ(w->PageRows(Goods).FieldByName("dw").AsString(), QStringLiteral("盒"));
    EXPECT_EQ(w->PageRows(Goods).FieldByName("splx").AsString(), QStringLiteral("抗生素"));
    EXPECT_EQ(value(w->PageRows(Goods), "spid", "G2", "zje"), QStringLiteral("15.00"));
    EXPECT_EQ(value(w->PageRows(Goods), "spid", "G3", "zje"), QStringLiteral("4.00"));
    EXPECT_EQ(w->PageRows(Goods).FieldByName("splx").AsString(), QString());
    // Returns only: nothing bought, negative totals.
    EXPECT_EQ(value(w->PageRows(Goods), "spid", "G4", "jhsl"), QStringLiteral("0.00"));
    EXPECT_EQ(value(w->PageRows(Goods), "spid", "G4", "zsl"), QStringLiteral("-3.00"));
    EXPECT_EQ(value(w->PageRows(Goods), "spid", "G4", "zje"), QStringLiteral("-12.00"));
    EXPECT_EQ(footer(w->PageGrid(Goods), "zje"), QStringLiteral("36.50"));
    EXPECT_EQ(footer(w->PageGrid(Goods), "zsl"), QStringLiteral("24.00"));

    // Switching pages shows the page's last result (none yet) until the operator queries.
    w->ShowPage(Types);
    EXPECT_EQ(w->PageGrid(Types)->RowCount(), 0);
    query(*w);
    EXPECT_EQ(keys(*w, Types, "splx"), QStringList({"抗生素", "中药", "", "引号类"}));
    EXPECT_EQ(footer(w->PageGrid(Types), "zje"), QStringLiteral("36.50"));
    EXPECT_EQ(footer(w->PageGrid(Types), "zsl"), QStringLiteral("24.00"));
    EXPECT_EQ(footer(w->PageGrid(Types), "jhje"), QStringLiteral("52.50"));
    EXPECT_EQ(footer(w->PageGrid(Types), "thje"), QStringLiteral("16.00"));

    w->ShowPage(Suppliers);
    query(*w);
    EXPECT_EQ(keys(*w, Suppliers, "ghsmc"), QStringList({"华东医药", "康美", "华北医药"}));
    EXPECT_EQ(value(w->PageRows(Suppliers), "ghsid", "S2", "zje"), QStringLiteral("1.50"));
    EXPECT_EQ(footer(w->PageGrid(Suppliers), "zje"), QStringLiteral("36.50"));
    EXPECT_EQ(footer(w->PageGrid(Suppliers), "zsl"), QStringLiteral("24.00"));
    w->ShowPage(Goods);
    EXPECT_EQ(w->PageGrid(Goods)->RowCount(), 4);
    EXPECT_EQ(w->RunsOfPage(Goods), 1);

    // The details: the row's lines, summing to the row (the same rule on both).
    struct Case {
        int page;
        const char* key;
        QString value;
        QString shown;
        QStringList docs;
        const char* sl;
        const char* zje;
    } cases[] = {
        {Goods, "spid", "G1", "G1", {"RK1", "RK2", "TH1"}, "18.00", "29.50"},
        {Types, "lxid", "", "", {"RK4"}, "4.00", "4.00"},
        {Types, "lxid", "Q'1", "引号类", {"TH2"}, "-3.00", "-12.00"},
        {Suppliers, "ghsid", "S2", "华北医药", {"RK2", "TH2"}, "7.00", "1.50"},
    };
    for (const Case& c : cases) {
        w->ShowPage(c.page);
        pickRow(*w, c.page, c.key, c.value);
        EXPECT_EQ(w->DetailKey(c.page), c.shown) << c.value.toStdString();
        TMyADOQuery* d = w->DetailRows(c.page);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(column(*d, "id"), c.docs) << c.value.toStdString();
        EXPECT_EQ(footer(w->DetailGrid(c.page), "sl"), QString::fromLatin1(c.sl)) << c.value.toStdString();
        EXPECT_EQ(footer(w->DetailGrid(c.page), "zje"), QString::fromLatin1(c.zje)) << c.value.toStdString();
    }
}

TEST_F(PurchaseSummaryWindow, KindsSearchTypeAndSupplierNarrowEveryPage)
{
    auto w = window();
    auto* kinds = yytest::child<QComboBox>(w.get(), "AdvComboBox1");
    EXPECT_EQ(kinds->count(), 3);
    choose(kinds, QStringLiteral("进货单据"));
    EXPECT_EQ(keys(*w, Goods, "spid"), QStringList({"G1", "G2", "G3"}));
    EXPECT_EQ(footer(w->PageGrid(Goods), "thsl"), QStringLiteral("0.00"));
    choose(kinds, QStringLiteral("退货单据"));
    EXPECT_EQ(keys(*w, Goods, "spid"), QStringList({"G1", "G4"}));
    EXPECT_EQ(footer(w->PageGrid(Goods), "jhsl"), QStringLiteral("0.00"));
    EXPECT_EQ(value(w->PageRows(Goods), "spid", "G1", "zje"), QStringLiteral("-4.00"));
    choose(kinds, QStringLiteral("所有单据"));

    // Goods type: a subtree, a leaf, the one with a quote, the root (no condition).
    struct TypeCase {
        const char* code;
        QStringList expected;
    } types[] = {{"A", {"G1"}}, {"Z", {"G2"}}, {"Q'1", {"G4"}}, {"00000001", {"G1", "G2", "G3", "G4"}}};
    for (const TypeCase& c : types) {
        ASSERT_TRUE(w->ChooseCategory(QString::fromUtf8(c.code))) << c.code;
        EXPECT_EQ(keys(*w, Goods, "spid"), c.expected) << c.code;
    }

    // The search text (code, name, short code, barcode).
    yytest::type(w.get(), "AdvEdit1", QStringLiteral("阿莫"));
    QTest::keyClick(yytest::child<QLineEdit>(w.get(), "AdvEdit1"), Qt::Key_Return);
    EXPECT_EQ(keys(*w, Goods, "spid"), QStringList({"G1"}));
    yytest::child<QLineEdit>(w.get(), "AdvEdit1")->clear();

    // The supplier pick: no match keeps the text and the focus; two show the list; one is taken.
    auto* partner = yytest::child<QLineEdit>(w.get(), "AdvEditBtn2");
    auto* panel = yytest::child<QWidget>(w.get(), "Panel2");
    const int runs = w->RunsOfPage(Goods);
    yytest::type(partner, QStringLiteral("无此"));
    QTest::keyClick(partner, Qt::Key_Return);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(w->LookupQuery.RecordCount(), 0);
    EXPECT_EQ(partner->text(), QStringLiteral("无此"));
    partner->clear();
    yytest::type(partner, QStringLiteral("华"));
    QTest::keyClick(partner, Qt::Key_Return);
    EXPECT_EQ(w->LookupQuery.RecordCount(), 2);
    EXPECT_EQ(w->RunsOfPage(Goods), runs);
    partner->clear();
    yytest::type(partner, QStringLiteral("hbyy"));
    QTest::keyClick(partner, Qt::Key_Return);
    EXPECT_EQ(partner->text(), QStringLiteral("华北医药"));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(w->RunsOfPage(Goods), runs + 1);
    EXPECT_EQ(keys(*w, Goods, "spid"), QStringList({"G1", "G4"}));
    EXPECT_EQ(value(w->PageRows(Goods), "spid", "G1", "zje"), QStringLiteral("13.50"));
}

// More goods than a bar chart draws bar by bar: the chart is the outline of every row in the
// grid's order, from the largest amount (first) to the returns-only goods (last, below the axis).
TEST_F(PurchaseSummaryWindow, AChartOfMoreRowsThanBarsOutlinesEveryRow)
{
    const int extra = kChartBarItems + 1;
    exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_Costing, P_NameShort)"
         " select 'M' || g, '多' || g, '盒', '加权平均法', 'M' || g from generate_series(1, :v0) g",
         {extra});
    exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, dzl, Sl, Unit_SL, Cb, Date_Time, DW_ID, DW_Name,"
         " Personnel_Name, T_P_Unit, U_Name, Chain_ID)"
         " select 'RKM', 2, 'x', 'M' || g, :v1, g, 1, 1, 1, 1, :v2, 'S1',"
         " (select Provide_Name from ProvideBasic where Provide_id = 'S1'), '李娜', '盒', 'admin', 'C1'"
         " from generate_series(1, :v0) g",
         {extra, kMain, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 09:00:00"))});
    auto w = window();
    query(*w);
    const int rows = w->PageGrid(Goods)->RowCount();
    ASSERT_EQ(rows, extra + 4);
    w->ShowCharts(true);
    QChart* chart = w->Chart(Goods);
    ASSERT_EQ(chart->series().size(), 1);
    auto* area = qobject_cast<QAreaSeries*>(chart->series().first());
    ASSERT_NE(area, nullptr);
    ASSERT_NE(area->lowerSeries(), nullptr);
    const QList<QPointF> upper = area->upperSeries()->points(), lower = area->lowerSeries()->points();
    EXPECT_LE(upper.size(), 2 * kChartBarItems);
    EXPECT_EQ(upper.first(), QPointF(-0.4, extra)) << "the largest amount first";
    EXPECT_EQ(upper.last().x(), rows - 1 + 0.4);
    EXPECT_EQ(lower.last().y(), -12.0) << "G4's returns, last";
    // By quantity: every new goods 1, G1 18 at most, G4 -3 at least.
    yytest::child<QRadioButton>(w.get(), "ValueRadio1_2")->click();
    area = qobject_cast<QAreaSeries*>(chart->series().first());
    ASSERT_NE(area, nullptr);
    qreal hi = 0, lo = 0;
    for (const QPointF& p : area->upperSeries()->points()) hi = std::max(hi, p.y());
    for (const QPointF& p : area->lowerSeries()->points()) lo = std::min(lo, p.y());
    EXPECT_EQ(hi, 18.0);
    EXPECT_EQ(lo, -3.0);
}

TEST_F(PurchaseSummaryWindow, ChartsTakeTheColoursInTurnAndExportKeepsTheName)
{
    for (int i = 0; i < 10; ++i) {
        const QByteArray id = QByteArray("N") + QByteArray::number(i);
        const QByteArray name = QByteArray("货") + QByteArray::number(i);
        const QByteArray price = QByteArray::number(100 - i);
        goods(id.constData(), name.constData(), "Z");
        line({"RKN", 2, id.constData(), "1", price.constData(), ""});
    }
    auto w = window();
    query(*w);
    auto* chartRadio = yytest::child<QRadioButton>(w.get(), "RadioButton2");
    chartRadio->click();
    EXPECT_TRUE(w->ChartsShown());
    for (int p : {Goods, Types, Suppliers})
        EXPECT_EQ(yytest::child<QStackedWidget>(w.get(), QStringLiteral("Notebook%1").arg(p + 1).toLatin1().constData())->currentIndex(), 1);
    QChart* chart = w->Chart(Goods);
    EXPECT_EQ(chart->title(), QStringLiteral("商品汇总图表"));
    ASSERT_EQ(chart->series().size(), 1);
    auto* bars = qobject_cast<QStackedBarSeries*>(chart->series().first());
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 9);
    // 14 rows: row r is a bar of colour r % 9 (rows 0 and 9 share the first colour).
    const int rows = w->PageGrid(Goods)->RowCount();
    ASSERT_EQ(rows, 14);
    for (int r = 0; r < rows; ++r) {
        QBarSet* set = bars->barSets()[r % 9];
        EXPECT_EQ(set->color(), ChartPointColor(r)) << r;
        EXPECT_NE(set->at(r), 0.0) << r;
        EXPECT_EQ(bars->barSets()[(r + 1) % 9]->at(r), 0.0) << r;
    }
    EXPECT_EQ(ChartPointColor(9), ChartPointColor(0));
    EXPECT_NE(ChartPointColor(1), ChartPointColor(0));
    // By quantity: the values of the grid's rows in order (N0..N9 by amount, then G1 with 18).
    yytest::child<QRadioButton>(w.get(), "ValueRadio1_2")->click();
    bars = qobject_cast<QStackedBarSeries*>(chart->series().first());
    EXPECT_EQ(bars->barSets()[0]->at(0), 1.0);
    EXPECT_EQ(bars->barSets()[1]->at(10), 18.0);
    yytest::child<QRadioButton>(w.get(), "RadioButton1")->click();
    EXPECT_EQ(yytest::child<QStackedWidget>(w.get(), "Notebook1")->currentIndex(), 0);

    // Export: the suffix added only when missing.
    QTemporaryDir dir;
    struct Case {
        QString chosen;
        QString written;
    } cases[] = {{dir.filePath(QStringLiteral("汇总")), dir.filePath(QStringLiteral("汇总.xlsx"))},
                 {dir.filePath(QStringLiteral("采购.xlsx")), dir.filePath(QStringLiteral("采购.xlsx"))}};
    for (const Case& c : cases) {
        yytest::ModalScript modal;
        modal.on(QStringLiteral("SaveDialog1"), [&](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            dialog->selectFile(c.chosen);
            static_cast<QDialog*>(dialog)->accept();
        });
        boxes.answer(QMessageBox::Ok);
        QApplication::setActiveWindow(w.get());
        QTest::keyClick(w.get(), Qt::Key_F2);
        EXPECT_TRUE(QFileInfo::exists(c.written)) << c.written.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("采购.xlsx.xlsx"))));
    EXPECT_EQ(boxes.texts(), QStringList({"导出完成！", "导出完成！"}));
}

} // namespace
} // namespace analysistest
