#pragma once
// The analysis reports: one window, AnalysisFrame, shows any of them from its descriptor, an
// AnalysisDescriptor (data only: filters, pages, statements, columns, fold, chart, detail). A report
// is one function that returns its descriptor plus one registration line.
//
//     // finance/analysis/MyReport.cpp
//     AnalysisDescriptor MyReport()
//     {
//         AnalysisDescriptor d;
//         d.className = "TF_X_abc";                  // the form is "F_X_abc"
//         d.caption = "某某分析";
//         d.right = Right::Purchase_Summary;          // tested by the menu (nav table)
//         d.periods.year = PeriodRules::Year::FromFirstOfJanuary;   // what "本年" means here
//         d.search = true;                           // "查询条件：" (goods code, name, short code, barcode)
//         d.partners = Partners::Suppliers;          // "供货商名称：" with its lookup (0/1/n matches)
//         d.warehouses = true; d.employees = true;   // "所有仓库" / "所有员工" combos
//         d.types = true;                            // "商品类型：" with the category tree
//         d.kinds = {{"所有单据", {2, 3}}, {"进货单据", {2}}, {"退货单据", {3}}};   // item -> Zt list
//
//         AnalysisPage& p = d.AddPage("按商品汇总", "DBGridEh1");
//         p.build = [](const Filters& f, TMyADOQuery& q) {        // filter state -> statement + values
//             q.SQL.Add("select ... from StockChange sc join PartBasic p on p.P_ID = sc.P_ID where 1 = 1");
//             AddPeriod(q, "sc.Date_Time", f.from, f.to);        // Conditions.h: every value bound
//             AddKinds(q, "sc.Zt", f.kindCodes);
//             AddContains(q, {"sc.P_ID", "p.P_Name", "p.P_NameShort", "p.P_Tm"}, f.search);
//             AddTypeCodes(q, "p.P_Specifications", f.typeCodes);
//             ...
//         };
//         // Bound: the grid shows the statement's columns as they come. Copied: the fields of the
//         // in-memory table and the copy (often through Fold.h) that fills it from the result.
//         p.fields = {{"spid", FieldType::Text, 50}, {"spmc", FieldType::Text, 100}, ... };
//         p.key = "spid";
//         p.copy = [](const Filters& f, TMyADOQuery& result, ResultTable& t) { ... };
//         p.sortByAmount = true;                     // "px": zje descending after every copy
//         p.columns = {{"spid", "商品编码", 90, ColumnKind::Text, Footer::Label},
//                      {"spmc", "商品名称", 150, ColumnKind::Text, Footer::Count},
//                      {"zsl", "总数量", 70, ColumnKind::Number, Footer::Sum},
//                      {"zje", "上|下", 80, ColumnKind::Money, Footer::Sum}};   // "上|下": two-level title
//         p.frozen = 2;
//         p.chart = {"商品汇总图表", "spmc", {{"按总金额显示", "zje"}, {"按总数量显示", "zsl"}}, ChartKind::Bar};
//         p.detail = LedgerDetail("该商品进退明细", "商品编号：", "spid",
//                                 [](const Filters& f, TMyADOQuery& row, TMyADOQuery& q) {
//                                     AddEquals(q, "sc.P_ID", row.FieldByName("spid").AsString()); });
//         p.open = [](AnalysisFrame& w, TMyADOQuery& row) { ... };   // F4 / double click, optional
//         return d;
//     }
//
//     // finance/analysis/AnalysisWindows.cpp, in RegisterAnalysisWindows():
//     RegisterAnalysis(MyReport);
//
// What the frame does with it (on TQueryWindow, a ListWindow: criteria bar, period menu, category
// tree, partner lookup, toolbar 导出 F2 / 打印 F3 / 查看 F4 / 退出 Esc, context menu with
// "设置显示列", export to .xlsx, print with the footer "第N页/共M页     打印时间：..."):
//   - "查询", Enter in the search text, the period menu, a kind / warehouse / employee change, a
//     partner or type pick run the statement of the page shown; the other pages keep their rows.
//     The result is read aside with the wait cursor and replaces the page's rows only when it was
//     read completely: on an error the message shows and the rows shown before stay.
//   - Copied pages: the copy fills a fresh ResultTable, which is sorted by zje descending where
//     sortByAmount says so. Computed pages fill it by their own reads (compute), without a
//     statement of the page. Every grid sorts locally by a click on a title (ascending, then each
//     further click on the same title reverses).
//   - A detail may apply to some rows only (DetailSpec::applies): on the others its key is cleared
//     and its grid emptied.
//   - Chart pages: "表格显示" / "图表显示" switch every page; the page's radio pair picks the value;
//     one point per row in the grid's order, every row, colours from ChartColors in turn
//     (ChartPointColor). Beyond kChartLabels points only every ChartLabelStep-th point is labelled
//     on the axis and the values are not written beside the points: the labels are thinned, never
//     the data (beyond kChartBarItems rows a bar chart draws its rows as kChartBarItems stretches of
//     neighbours, each from its lowest to its highest bar: BarOutline). A chart is filled when it is
//     shown (and again on every query while shown).
//   - Line detail: under the grid, re-read on every change of the current row with the page's
//     condition, the period, kind, partner, warehouse and employee (not search text or type unless
//     the detail's build adds them).
//   - Hooks: prepare (after the window is built: own widgets through AddCriteriaWidget, run-time
//     columns on PageGrid), moreFilters (own criteria into Filters::extra), beforeQuery / afterQuery
//     (around every run of a page). A member needing more adds a hook here, never a copy.
//   - Conditions.h has the shared conditions (period, contains, type codes, kinds, line amount with
//     its rate, quantity in stock units); Fold.h folds sale/return (or purchase/return) groups into
//     one row per key; TrendWindow.h is the modal trend chart "价格走势图".

#include "appkit/QueryWindow.h"
#include "core/auth/Rights.h"
#include "finance/analysis/ResultTable.h"
#include "platform/widgets/GridColumn.h"
#include "platform/widgets/GridPrinter.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QChart;
class QChartView;
class QRadioButton;
class QStackedWidget;
class QLineEdit;
class QVBoxLayout;

namespace analysis {

class AnalysisFrame;

// Which partners the partner pick lists.
enum class Partners {
    None,
    Suppliers,           // "供货商名称：", ProvideBasic
    Customers,           // "客户名称：", CustomerBasic
    CustomersAndMembers, // "客户名称：", customers then members
    All,                 // "往来单位：", suppliers, customers and members
};

enum class ResultKind { Copied, Bound, Computed };
enum class ChartKind { None, Bar, Pie, Line };
enum class Footer { None, Label, Count, Sum, LabelCount }; // Label: "记录数："; LabelCount: "记录数：" + the count
// Where a print puts its title: bold above the grid on the first page, or centred in every page's header.
enum class PrintTitleAt { AboveGrid, PageHeader };

// The filter state a statement is built from.
struct Filters {
    QDate from, to;
    QString search;         // as typed; empty when blank
    QString partner;        // trimmed; empty: none
    QString warehouse;      // empty: every warehouse
    QStringList warehouses; // the operator's warehouses (UserWareList), for "所有仓库"
    QString employee;       // empty: every employee
    QStringList typeCodes;  // the category and its descendants; empty: none
    int kind = 0;           // index of the kind combo
    QList<int> kindCodes;   // the movement kinds (Zt) of that item; empty: none
    QVariantMap extra;      // a member's own criteria (AnalysisDescriptor::moreFilters)
};

struct KindItem {
    QString caption;
    QList<int> zt;
};

// The members after the title may be left out of a brace list: each has its own initializer.
struct Column {
    QString field;
    QString title;  // "上|下" for a two-level title
    int width = 80;
    ColumnKind kind = ColumnKind::Text;
    Footer footer = Footer::None;
    int decimals = -1; // Number / Money
    bool hidden = false;
    std::function<QString(const QVariant&)> formatter{}; // own display text (the value still sorts)
};

// A column from the field's Latin-1 name and its title in UTF-8 (the report tables' literals).
inline Column ColumnOf(const char* field, const char* title, int width, ColumnKind kind = ColumnKind::Text,
                       Footer footer = Footer::None, int decimals = -1)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), width, kind, footer, decimals};
}

struct ChartValue {
    QString caption; // the radio button ("按总金额显示")
    QString field;   // the value shown ("zje")
};

struct ChartSpec {
    QString title;
    QString labelField;
    QList<ChartValue> values; // the first is chosen at start
    ChartKind kind = ChartKind::None;
};

using StatementBuilder = std::function<void(const Filters& f, TMyADOQuery& q)>;
using RowStatementBuilder = std::function<void(const Filters& f, TMyADOQuery& row, TMyADOQuery& q)>;

struct DetailSpec {
    QString gridName = QStringLiteral("DBGridEh4");
    QString caption = QStringLiteral("该商品进退明细");
    QString keyLabel; // "商品编号："
    QString keyField; // the summary row's field shown beside it
    RowStatementBuilder build;
    std::vector<Column> columns;
    int frozen = 0; // leading columns that stay in place when the detail scrolls sideways
    // Whether the row has a detail at all; false: the key is cleared and the detail emptied.
    std::function<bool(TMyADOQuery& row)> applies;
};

struct AnalysisPage {
    QString caption;
    QString gridName;
    StatementBuilder build;
    ResultKind result = ResultKind::Copied;
    // Copied: the in-memory table, its key and the copy from the result.
    std::vector<FieldDef> fields;
    QString key;
    std::function<void(const Filters& f, TMyADOQuery& result, ResultTable& table)> copy;
    // Computed: the table filled by the member's own reads (no statement of the page).
    std::function<void(const Filters& f, ResultTable& table)> compute;
    bool sortByAmount = false; // "px": zje descending after the copy
    std::vector<Column> columns;
    int frozen = 2;
    ChartSpec chart;
    std::optional<DetailSpec> detail;
    std::function<void(AnalysisFrame& w, TMyADOQuery& row)> open; // F4 / double click on a row
    QString printTitle;                                           // empty: the page's caption
    PrintTitleAt printAt = PrintTitleAt::AboveGrid;
    // A filter row above the grid: one edit per column ("Filter_" + field, in "FilterRow" + page
    // number); the rows shown are those whose every filled column contains its text (figures as
    // shown with two decimals), applied to the rows held, again after every run. For pages
    // without a chart.
    bool filterRow = false;
    // The grid's column layout is kept in "Grid.ini" under the form's name (false: the window keeps
    // none of it). A line detail's layout is never kept, nor the partner list's.
    bool layoutKept = true;
    // Not empty: the page has a warehouse combo of its own by that name ("仓库名称：", "所有仓库" and
    // the operator's warehouses) above its grid; its choice is the page's warehouse and a change runs
    // the page. The descriptor's shared combo (warehouses) is then usually off.
    QString warehouseBox;
};

struct AnalysisDescriptor {
    QString className; // "TF_P_cghz"
    QString caption;
    RightId right{};   // tested by the opener (the nav table names the same right)
    PeriodRules periods;
    bool dates = true; // the period; false: no dates (the statements see 2000-01-01 .. today)
    QString dateLabel = QStringLiteral("查询日期：");
    bool search = true;
    QString searchLabel = QStringLiteral("查询条件：");
    QString searchHint = QStringLiteral("也可以输入相关信息进行查询");
    Partners partners = Partners::None;
    QString partnerLabel; // empty: by `partners`
    QString partnerHint;
    bool searchAfterPartner = false; // a picked partner moves the focus on to the search text
    // The customers' fourth column a typed partner text is looked for in (beside id, name and short
    // name): the telephone, or the car number (CarNO).
    QString customerMatchColumn = QStringLiteral("C_Tel");
    // Customers only: the pick lists the customers' own records (linkman, default mark, stop mark,
    // remark) rather than the short partner list.
    bool customerRecords = false;
    bool warehouses = true;
    bool employees = true;
    QString employeeLabel = QStringLiteral("经办人：");
    bool types = false;
    // The tree of the type pick: the goods categories, or the customer types ("Customer_Type").
    QString typeTable = QStringLiteral("Part_Class");
    QString typeLabel = QStringLiteral("商品类型：");
    QString allTypes = QStringLiteral("所有类型");
    QString kindLabel = QStringLiteral("单据类型：");
    QList<KindItem> kinds;
    std::vector<AnalysisPage> pages;
    const char16_t* openCaption = u"查看单据";     // the F4 tool, where a page has `open`
    bool openHint = true;                             // its hint "快捷键是：F4"; false: none
    QString status;                                   // the key line; empty: from the toolbar
    // False: no toolbar, keys or key line of its own (a page of a window that has them and calls
    // ExportClick, PrintClick, ... of the frame shown).
    bool ownTools = true;
    // True: "查询" stands after the dates, leaving the filter row to the filters (a page of a
    // narrow window with many filters).
    bool queryBesideDates = false;
    QString errorPrefix;                              // before a failed query's error text ("查询出错：")
    // The grids' context menu ("设置显示列", a separator, the open command, "导出", "打印"); false:
    // none. columnChooser false: the menu without "设置显示列".
    bool gridMenu = true;
    bool columnChooser = true;
    // Print of an empty page: the preview of the empty grid, or (false) nothing.
    bool printEmpty = true;
    // Hooks: after the window is built (own widgets through AddCriteriaWidget, run-time columns);
    // the member's own criteria into Filters::extra; before and after every run of a page.
    std::function<void(AnalysisFrame&)> prepare;
    std::function<void(const AnalysisFrame&, Filters&)> moreFilters;
    std::function<void(AnalysisFrame&, int page)> beforeQuery;
    // Checks the filters before every run of a page: false (after the member's message) runs nothing
    // and leaves the rows shown.
    std::function<bool(AnalysisFrame&, const Filters&)> accept;
    std::function<void(AnalysisFrame&, int page)> afterQuery;

    AnalysisPage& AddPage(const QString& caption, const QString& gridName)
    {
        pages.emplace_back();
        pages.back().caption = caption;
        pages.back().gridName = gridName;
        return pages.back();
    }
};

// The ledger-line detail: StockChange lines joined to PartBasic with Auto_ID, id, Zt, Ztsm, P_ID,
// P_Name, T_P_Unit (the goods' stock unit), Dj (per stock unit), sl (in stock units), zje (the line
// amount with its rate), Date_Time, U_Name, W_Name, DW_Name, Personnel_Name, Compare_ZW, in ledger
// order; restricted by `condition` (the row's key) and the frame's period,
// kinds, partner (DW_Name), warehouse and employee; columns 单据号, 日期, partner, 仓库名称, 商品编码,
// 商品名称, 单位, priceTitle, quantityTitle (summed), 总金额 (summed).
DetailSpec LedgerDetail(const QString& caption, const QString& keyLabel, const QString& keyField,
                        RowStatementBuilder condition, const QString& partnerTitle = QStringLiteral("供货商名称"),
                        const QString& priceTitle = QStringLiteral("进价"),
                        const QString& quantityTitle = QStringLiteral("进货数量"));

// The most labels a chart's axis carries; a chart of more points labels every ChartLabelStep-th.
inline constexpr int kChartLabels = 40;
// The most rows a bar chart draws as bars of their own colours; a chart of more rows draws them in
// one outline of the first colour (BarOutline with this many stretches).
inline constexpr int kChartBarItems = 2000;
// A line chart of up to this many points draws each stretch in the colour of the point it ends at.
inline constexpr int kChartColouredStretches = 400;
int ChartLabelStep(int points);

// A bar chart of many rows drawn as stretches of neighbouring rows: the rows cut into at most
// `stretches` runs of the same length (the last may be shorter), each the block from the lowest to
// the highest of its bars (a bar stands on 0), bar r spanning r - 0.4 .. r + 0.4. `upper` and
// `lower` are the block's top and bottom edges, two points per stretch, left to right.
struct ChartOutline {
    QList<QPointF> upper, lower;
};
ChartOutline BarOutline(const QList<qreal>& values, int stretches);

// The colour of the chart's point i (ChartColors in turn).
QColor ChartPointColor(int i);

class AnalysisFrame : public TQueryWindow {
    Q_OBJECT
public:
    explicit AnalysisFrame(AnalysisDescriptor descriptor, QWidget* parent = nullptr);
    ~AnalysisFrame() override;

    const AnalysisDescriptor& Descriptor() const { return m_d; }
    // The filters as they are now, for the page shown or for a page (its own warehouse combo).
    Filters CurrentFilters() const { return PageFilters(CurrentPage()); }
    Filters PageFilters(int page) const;

    // Runs the page shown. False (after the message) when it failed; its rows are then as before.
    bool RunQuery() override;
    bool RunPage(int page);
    int RunsOfPage(int page) const;

    // The edits of a page's filter row, by field (empty without one).
    QList<QLineEdit*> FilterEdits(int page) const;

    // The grid, rows, detail and chart of a page.
    DataGrid* PageGrid(int page) { return Page(page).grid; }
    // The rows a page shows (valid until its next run).
    TMyADOQuery& PageRows(int page);
    DataGrid* DetailGrid(int page);
    TMyADOQuery* DetailRows(int page);
    QString DetailKey(int page) const;
    // Reads the line detail of the page's current row again (a member's own detail choice changed).
    void ReloadDetail(int page) { reloadDetail(page); }
    QChart* Chart(int page);

    // "表格显示" (false) / "图表显示" (true) for every page (the choice shows only over a page that
    // has a chart); the chart's value (index into its values).
    void ShowCharts(bool charts);
    bool ChartsShown() const { return m_chartsShown; }
    void ChooseChartValue(int page, int value);
    void RefillChart(int page);

    // A widget of the member's own at the end of the criteria bar (before "查询").
    void AddCriteriaWidget(QWidget* widget);

    // The commands of the toolbar.
    void ExportClick();
    void PrintClick();
    void OpenRowClick();
    // The options the print of the page shown uses.
    GridPrintOptions PrintOptions() const;

protected:
    void PreparePage(int page, TMyADOQuery& query) override;
    void PrepareLookup(TMyADOQuery& query, const QString& text) override;
    QString LookupName(TMyADOQuery& lookup) override;

private:
    struct PageParts;
    void buildPages();
    bool customerRecords() const;
    void buildChart(int page);
    void updateChartChoice();
    void buildFilterRow(int page, QVBoxLayout* layout);
    void applyFilterRow(int page);
    void reloadDetail(int page);
    void showResult(int page, int buffer);

    AnalysisDescriptor m_d;
    std::vector<std::unique_ptr<PageParts>> m_parts;
    bool m_chartsShown = false;
    QRadioButton* m_tableRadio = nullptr;
    QRadioButton* m_chartRadio = nullptr;
};

// Registers the report's window by its class name (docked).
void RegisterAnalysis(AnalysisDescriptor (*make)());

} // namespace analysis
