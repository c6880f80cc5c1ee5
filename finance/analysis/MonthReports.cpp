/*
 * Builds the two month windows from one recipe and draws a goods' months as a chart.
 * PurchaseMonthReport and SalesMonthReport hand MonthReport their texts, right and movement kinds,
 * and it returns a descriptor holding callbacks that run later. The build callback turns the
 * window's filters into the month pivot, whose fields the columns name one by one. Opening a row
 * and choosing from either chart menu all end in ShowMonthChart, which reads the current row of
 * the page's result.
 */
#include "finance/analysis/MonthReports.h"

#include "core/auth/Rights.h"
#include "finance/analysis/MonthPivot.h"
#include "finance/analysis/TrendWindow.h"

#include <QDate>
#include <QMenu>
#include <QToolButton>

namespace analysis {

namespace {

// What differs between the two windows. The class name is read as Latin-1 and the other texts as
// UTF-8; a null partnerHint or typeText leaves the descriptor's own default in place.
struct MonthSide {
    const char* className;
    const char* caption;
    RightId right;
    QList<int> kinds;
    Partners partners;
    const char* partnerHint;
    const char* typeText; // the goods-type pick's text at opening
};

AnalysisDescriptor MonthReport(const MonthSide& side)
{
    AnalysisDescriptor d;
    d.className = QString::fromLatin1(side.className);
    d.caption = QString::fromUtf8(side.caption);
    d.right = side.right;
    d.searchLabel = QStringLiteral("商品信息：");
    d.partners = side.partners;
    if (side.partnerHint) d.partnerHint = QString::fromUtf8(side.partnerHint);
    d.types = true;
    if (side.typeText) d.allTypes = QString::fromUtf8(side.typeText);
    d.employees = false;
    d.dates = false;
    d.openCaption = u"图表分析";
    d.columnChooser = false;

    // The statement gives one row per goods with every month already (spid, spmc, dw, gg, zsl, zje,
    // sl1, je1, ..., sl12, je12): the grid shows it as it comes, no copy needed.
    AnalysisPage& p = d.AddPage(d.caption, QStringLiteral("DBGridEh2"));
    p.result = ResultKind::Bound;
    p.printAt = PrintTitleAt::PageHeader;
    p.layoutKept = false;
    // Copied out because the build callback outlives this call, while side refers to a temporary
    // of the caller.
    const QList<int> kinds = side.kinds;
    p.build = [kinds](const Filters& f, TMyADOQuery& q) {
        MonthPivotFilter m;
        m.kinds = kinds;
        // Read at each query, not when the descriptor is made.
        m.year = QDate::currentDate().year();
        m.types = f.typeCodes;
        m.warehouse = f.warehouse;
        m.warehouses = f.warehouses;
        m.partner = f.partner;
        m.search = f.search;
        PrepareMonthPivot(q, m);
    };
    const ColumnKind kText = ColumnKind::Text, kNumber = ColumnKind::Number, kMoney = ColumnKind::Money;
    p.columns = {
        {QStringLiteral("spid"), QStringLiteral("商品信息|商品编码"), 90, kText, Footer::Label},
        {QStringLiteral("spmc"), QStringLiteral("商品信息|商品名称"), 150, kText, Footer::Count},
        {QStringLiteral("dw"), QStringLiteral("商品信息|单位"), 50},
        {QStringLiteral("gg"), QStringLiteral("商品信息|规格"), 80},
        {QStringLiteral("zsl"), QStringLiteral("本年总额|数量"), 70, kNumber, Footer::Sum},
        {QStringLiteral("zje"), QStringLiteral("本年总额|金额"), 80, kMoney, Footer::Sum},
    };
    // Settled once, as the descriptor is made.
    const int shown = VisibleMonths(QDate::currentDate());
    for (int m = 1; m <= 12; ++m) {
        Column qty{MonthQuantityField(m), MonthTitle(m) + QStringLiteral("|数量"), 60, kNumber, Footer::Sum};
        Column amount{MonthAmountField(m), MonthTitle(m) + QStringLiteral("|金额"), 70, kMoney, Footer::Sum};
        // In March shown is 3, so sl4, je4 up to sl12, je12 are hidden; they stay in the result.
        qty.hidden = amount.hidden = m > shown;
        p.columns.push_back(qty);
        p.columns.push_back(amount);
    }
    // Opening a row charts its amounts; the quantities are reached through the menus.
    p.open = [](AnalysisFrame& w, TMyADOQuery& row) { ShowMonthChart(&w, row, false); };
    d.prepare = [](AnalysisFrame& w) {
        // "图表分析" drops its two choices; the grid's menu has them too.
        auto chart = [&w](bool quantities) {
            // The menus can be used before a query has run or when it found nothing; the choice
            // then does nothing.
            TMyADOQuery& rows = w.PageRows(0);
            if (rows.Active() && !rows.IsEmpty()) ShowMonthChart(&w, rows, quantities);
        };
        // Without the button only this menu is skipped; the grid's menu below is set all the same.
        // The actions take w as their context, so they are disconnected when the window goes, and
        // each holds its own copy of chart, a local of this callback.
        if (auto* tool = w.findChild<QToolButton*>(QStringLiteral("SpeedButton3"))) {
            auto* menu = new QMenu(tool);
            menu->addAction(QStringLiteral("按金额显示"), &w, [chart] { chart(false); });
            menu->addAction(QStringLiteral("按数量显示"), &w, [chart] { chart(true); });
            tool->setMenu(menu);
            // A press opens the menu at once and does not trigger the button's own action.
            tool->setPopupMode(QToolButton::InstantPopup);
        }
        // The grid's menu: 导出, 打印, then 图表分析 with its two choices (no column chooser).
        w.Page(0).menu = {{QStringLiteral("导出"), [&w] { w.ExportClick(); }},
                          {QStringLiteral("打印"), [&w] { w.PrintClick(); }},
                          {QString(), {}},
                          {QStringLiteral("按金额"), [chart] { chart(false); }, true, QStringLiteral("图表分析")},
                          {QStringLiteral("按数量"), [chart] { chart(true); }, true, QStringLiteral("图表分析")}};
    };
    return d;
}

} // namespace

void ShowMonthChart(QWidget* parent, TMyADOQuery& row, bool quantities)
{
    // Checked here too, since the open callback comes straight in without the test the menus make.
    if (!row.Active() || row.IsEmpty()) return;
    TF_p_jjfx_tb chart(parent);
    chart.SetTitle(QStringLiteral("商品月分析图(商品名称：%1)").arg(row.FieldByName("spmc").AsString()));
    for (const MonthPoint& m : MonthChartPoints(row, quantities))
        chart.AddPoint(m.label, m.value, ChartPointColor(m.colour));
    // Blocks until the chart is closed, which is why it can live on the stack.
    chart.exec();
}

AnalysisDescriptor PurchaseMonthReport()
{
    // What came in: opening stock, purchases, purchase returns (negative).
    AnalysisDescriptor d = MonthReport({"TF_p_jhyfx", "商品进货月分析", Right::Purchase_MonthAnalysis, {1, 2, 3},
                                        Partners::Suppliers, nullptr, "商品类型"});
    d.searchAfterPartner = true;
    return d;
}

AnalysisDescriptor SalesMonthReport()
{
    // What went out: sales and sales returns (negative).
    AnalysisDescriptor d = MonthReport({"TF_s_xsyfx", "商品销售月分析", Right::Sale_GoodsMonthAnalysis, {4, 5},
                                        Partners::Customers, "可以输入客户编号、名称、简码查询", "商品类型"});
    d.customerRecords = true;
    return d;
}

} // namespace analysis
