/*
 * Describes the employee sales window to the analysis frame and supplies the functions that fill
 * its pages. The summary page folds grouped sales and returns in memory, the lines page shows the
 * rows of one SQL statement, and the commission page is filled by a compute function. They all
 * start from the same Filters, though the commission page passes on only the period and the
 * employee. A hidden mode field on the commission rows then decides whether a row has commission
 * lines under it.
 */
#include "finance/analysis/EmployeeSales.h"

#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "finance/analysis/Conditions.h"
#include "finance/analysis/Fold.h"
#include "finance/analysis/SalesColumns.h"
#include "finance/analysis/SalesSummary.h"
#include "finance/commission/Commission.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace analysis {

namespace {

// Compared with the tab index, so the AddPage calls in EmployeeSalesReport must keep the order of
// EmployeeSalesPage, with the commission page at index 2.
const int kCommissionPage = int(EmployeeSalesPage::Commission);

// ReadGroups takes over the grouped result and Fold nets sales against returns per employee name.
// Lines of nobody arrive with an empty key; the substitute label goes into ygmc only, and the row
// is still requested under the empty key.
void foldEmployees(TMyADOQuery& result, ResultTable& t)
{
    for (const FoldRow& r : Fold(ReadGroups(result, "ygid", "zt", "sl", "je", "cb"), kSalesFold)) {
        const int row = t.Row(r.key);
        t.Set(row, QStringLiteral("ygmc"), r.key.isEmpty() ? kNoEmployee : r.key);
        PutSalesFigures(t, row, r, true);
    }
}

// The type pick is greyed while the commission page shows.
void greyTypesOnCommission(AnalysisFrame& w)
{
    auto* tabs = w.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    if (!tabs) return;
    // With w as context object the connection ends together with the window, so the captured
    // reference is not used after it. The signal comes only on a page change, and the controls are
    // looked up anew each time because either may be absent.
    QObject::connect(tabs, &QTabWidget::currentChanged, &w, [&w](int page) {
        const bool types = page != kCommissionPage;
        if (auto* e = w.findChild<QLineEdit*>(QStringLiteral("AdvEditBtn1"))) e->setEnabled(types);
        if (auto* b = w.findChild<QToolButton*>(QStringLiteral("AdvEditBtn1Button"))) b->setEnabled(types);
    });
}

} // namespace

void PrepareEmployeeLines(TMyADOQuery& q, const Filters& f)
{
    // %1 is filled in twice, so lr is the very amount shown as zje minus the cost. A null discount
    // is shown as 1, full price. The inner join leaves out lines whose P_ID has no row in
    // PartBasic.
    q.SQL.Add(QStringLiteral("select s.id, s.Date_Time, s.DW_Name, s.Personnel_Name, s.W_Name, s.P_ID, p.P_Name,"
                             " s.T_P_Unit, s.Dj as dj, coalesce(s.dzl, 1) as dzl, s.Sl as sl, %1 as zje, %1 - %2 as lr, s.bz"
                             " from StockChange s join PartBasic p on p.P_ID = s.P_ID where 1 = 1")
                  .arg(LineAmount(QStringLiteral("s")), LineCost(QStringLiteral("s"))));
    AddKinds(q, QStringLiteral("s.Zt"), {kSalesFold.sale, kSalesFold.ret});
    AddPeriod(q, QStringLiteral("s.Date_Time"), f.from, f.to);
    AddTypeCodes(q, QStringLiteral("p.P_Specifications"), f.typeCodes);
    AddEquals(q, QStringLiteral("s.Personnel_Name"), f.employee);
    // Auto_ID orders lines of the same moment, the higher number first. The clause must stay
    // behind the helpers above, which still add conditions.
    q.SQL.Add(QStringLiteral(" order by s.Date_Time desc, s.Auto_ID desc"));
}

// Rows are keyed by staff id, where the summary page keys by name, so employees sharing a name
// keep separate rows here.
void ComputeEmployeeCommissions(const Filters& f, ResultTable& t)
{
    finance::CommissionFilter c;
    c.from = f.from;
    c.to = f.to;
    c.employee = f.employee;
    c.withStopped = true;
    c.lineRemark = false;
    const QList<finance::CommissionRow> rows = finance::ComputeCommissions(c);
    t.Reserve(int(rows.size()));
    for (const finance::CommissionRow& r : rows) {
        const int row = t.Row(r.id);
        t.Set(row, QStringLiteral("ygmc"), r.name);
        t.Set(row, QStringLiteral("xsje"), r.sales.ToVariant());
        t.Set(row, QStringLiteral("xslr"), r.profit.ToVariant());
        // A mode outside 0..4 counts as none.
        t.Set(row, QStringLiteral("tcms"), r.modeKnown ? r.modeText : finance::CommissionModeText(0));
        t.Set(row, QStringLiteral("tcje"), (r.modeKnown ? r.amount : Currency()).ToVariant());
        t.Set(row, QStringLiteral("bz"), r.remark);
        // The raw mode is stored even when it is unknown: mode 7 shows the text of mode 0 and an
        // amount of 0, yet tczt holds "7". The detail grid's applies test reads this field.
        t.Set(row, QStringLiteral("tczt"), QString::number(r.mode));
    }
}

AnalysisDescriptor EmployeeSalesReport()
{
    AnalysisDescriptor d;
    d.className = QStringLiteral("TF_s_ygxsfx");
    d.caption = QStringLiteral("员工销售能力分析");
    d.right = Right::Sale_EmployeeSales;
    d.search = false;
    d.warehouses = false;
    d.employees = true;
    d.employeeLabel = QStringLiteral("员工名称：");
    d.types = true;
    d.prepare = greyTypesOnCommission;
    d.gridMenu = false; // no grid menu, no column chooser

    // Each page reference is finished with before the next AddPage call, so nothing depends on a
    // page staying in place while d.pages grows.
    AnalysisPage& summary = d.AddPage(QStringLiteral("员工销售汇总"), QStringLiteral("DBGridEh1"));
    summary.build = [](const Filters& f, TMyADOQuery& q) {
        // The fold needs sales and returns together to net them, so a kind filter is dropped, on a
        // copy because the filters are const.
        Filters g = f;
        g.kindCodes.clear();
        PrepareSalesGroups(q, SalesPage::Employee, g);
    };
    summary.fields = SalesSideFields("ygmc", 50, "ygid");
    summary.key = QStringLiteral("ygid");
    summary.copy = [](const Filters&, TMyADOQuery& result, ResultTable& t) { foldEmployees(result, t); };
    // Fold returns its rows ordered by key, so the order by amount has to be asked for here.
    summary.sortByAmount = true;
    summary.columns = SalesSideColumns("ygmc", "员工名称", 120, true);

    AnalysisPage& lines = d.AddPage(QStringLiteral("员工销售明细"), QStringLiteral("DBGridEh2"));
    lines.build = [](const Filters& f, TMyADOQuery& q) { PrepareEmployeeLines(q, f); };
    lines.result = ResultKind::Bound;
    lines.columns = SaleLineColumns(true);

    AnalysisPage& commission = d.AddPage(QStringLiteral("员工销售提成"), QStringLiteral("DBGridEh3"));
    commission.result = ResultKind::Computed;
    // tczt and ygid get no column below; they are carried for the detail test and as the row key.
    commission.fields = {{QStringLiteral("ygmc"), FieldType::Text, 50}, {QStringLiteral("xsje"), FieldType::Money},
                         {QStringLiteral("xslr"), FieldType::Money},    {QStringLiteral("tcms"), FieldType::Text, 50},
                         {QStringLiteral("tcje"), FieldType::Money},    {QStringLiteral("bz"), FieldType::Text, 200},
                         {QStringLiteral("tczt"), FieldType::Text, 10}, {QStringLiteral("ygid"), FieldType::Text, 20}};
    commission.key = QStringLiteral("ygid");
    commission.compute = ComputeEmployeeCommissions;
    commission.columns = {TextColumn("ygmc", "员工名称", 100),
                          MoneyColumn("xsje", "销售总额"),
                          MoneyColumn("xslr", "销售利润"),
                          TextColumn("tcms", "提成模式", 170),
                          MoneyColumn("tcje", "提成金额"),
                          TextColumn("bz", "说明", 200)};
    commission.frozen = 1;
    DetailSpec lines1;
    lines1.gridName = QStringLiteral("DBGridEh4");
    lines1.caption = QStringLiteral("员工提成明细(只显示按商品销售提成明细)");
    lines1.keyLabel = QStringLiteral("员工名称：");
    lines1.keyField = QStringLiteral("ygmc");
    // Compared as text because ComputeEmployeeCommissions writes the mode with QString::number.
    lines1.applies = [](TMyADOQuery& row) { return row.FieldByName("tczt").AsString() == QLatin1String("1"); };
    lines1.build = [](const Filters& f, TMyADOQuery& row, TMyADOQuery& q) {
        finance::BuildCommissionLines(q, row.FieldByName("ygmc").AsString(), f.from, f.to);
    };
    lines1.columns = {TextColumn("P_ID", "商品编号", 90, Footer::Label),
                      TextColumn("P_Name", "商品名称", 150, Footer::Count),
                      TextColumn("P_Unit", "单位", 50),
                      {QStringLiteral("dj"), QStringLiteral("单价"), 70, ColumnKind::Money, Footer::None, 4},
                      QuantityColumn("sl", "数量"),
                      MoneyColumn("zje", "总金额"),
                      MoneyColumn("tcje", "提成金额")};
    commission.detail = lines1;
    // Each tab prints its grid with the tab's caption as the page header; no grid keeps its layout.
    for (AnalysisPage& p : d.pages) {
        // Runs after the last AddPage, so no page misses these settings.
        p.printAt = PrintTitleAt::PageHeader;
        p.layoutKept = false;
    }
    return d;
}

} // namespace analysis
