/*
 * Shows staff commissions in a list window and the goods lines behind one of them in a detail
 * window. RunQuery has ComputeCommissions work out the rows, keeps them in m_rows and loads them
 * into Query as ready-made texts with a total row at the end; the grid, the export and the printed
 * report all draw on that result. OpenDetail relies on m_rows and the loaded rows being in the
 * same order. For an employee paid by line it makes a TF_tcmx, whose Open sets the period and name
 * before it runs its own query.
 */
#include "finance/commission/CommissionWindows.h"

#include "appkit/FormServices.h"
#include "appkit/WaitCursor.h"
#include "core/db/DataSetModel.h"
#include "platform/MsgBox.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/widgets/ReportOutput.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridLayoutKeep.h"
#include "platform/widgets/GridExport.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace finance {

namespace {

const QString kTotal = QStringLiteral("合计");
// Must stay equal to what CommissionModeText gives for mode 1, because OpenDetail recognises such
// a row by this text.
const QString kPerLine = QStringLiteral("按商品销售提成");

QString day(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

ReportObject text(double x, double y, double w, double h, const QString& t, const char* align, bool frame)
{
    ReportObject o = ReportObject::Text(x, y, w, h, t, align, frame);
    o.wrap = true;
    return o;
}

// The widths of the six columns on the page (190 mm between the margins).
const double kWidths[6] = {30, 26, 26, 40, 24, 44};

} // namespace

// ---- TF_ygtctj

const QStringList& TF_ygtctj::ListFields()
{
    // The order is shared: RunQuery writes its cells in it, FillReport reads them by position, and
    // the positions 1, 2 and 4 are treated as right-aligned figures in the grid and the report. A
    // change here has to be carried through to those places, ListTitles and the widths.
    static const QStringList f = {QStringLiteral("ygmc"), QStringLiteral("xsje"), QStringLiteral("xslr"),
                                  QStringLiteral("tcms"), QStringLiteral("tcje"), QStringLiteral("bz")};
    return f;
}

const QStringList& TF_ygtctj::ListTitles()
{
    static const QStringList t = {QStringLiteral("员工姓名"), QStringLiteral("销售总额"), QStringLiteral("销售利润"),
                                  QStringLiteral("提成模式"), QStringLiteral("提成金额"), QStringLiteral("说明")};
    return t;
}

TF_ygtctj::TF_ygtctj(QWidget* parent) : ListWindow(QStringLiteral("F_ygtctj"), QStringLiteral("员工提成统计"), parent)
{
    const int widths[6] = {100, 100, 100, 170, 100, 200};
    for (int i = 0; i < 6; ++i) {
        DataGrid::ColumnRef c = Grid->AddColumn(ListFields()[i], ListTitles()[i], widths[i]);
        if (i == 1 || i == 2 || i == 4) c.Align(Qt::AlignRight | Qt::AlignVCenter);
        c.Sortable(false);
    }
    // Sorting stays off because the total is an ordinary row that must remain last, and because
    // OpenDetail takes the row number as an index into the employees. The cells are also texts,
    // which would put "1000.00" before "200.00".
    Grid->SetSortable(false);
    Grid->SetRowSelect(true);
    SetGridLayoutKept(Grid, false); // a report list: no column layout is kept

    Options o;
    o.dateLabel = QStringLiteral("统计日期：");
    o.periods.year = PeriodRules::Year::Days365Back;
    o.operators = true;
    o.operatorLabel = QStringLiteral("经办人：");
    o.allOperators = QStringLiteral("所有员工");
    o.toolbar = {{"ToolButton1", u"导出", Qt::Key_F2, [this] { ExportClick(); }},
                 {"ToolButton2", u"打印", Qt::Key_F3, [this] { PrintClick(); }},
                 {"ToolButton4", u"退出", Qt::Key_Escape, [this] { close(); }}};
    o.status = QStringLiteral("  F2-导出 F3-打印 Esc-退出");
    Build(o);
    // Choosing an employee runs the query at once.
    connect(OperatorBox, &QComboBox::activated, this, [this] { RunQuery(); });
    connect(Grid, &DataGrid::rowActivated, this, [this](int row) { OpenDetail(row); });
    // The list's own menu: its "导出" and "打印" are those of the toolbar (the commission report,
    // not the grid).
    for (QWidget* w : {static_cast<QWidget*>(Grid), static_cast<QWidget*>(Grid->View())}) {
        // Removes this window's existing handlers for the signal first; otherwise the old menu
        // would open as well as this one.
        disconnect(w, &QWidget::customContextMenuRequested, this, nullptr);
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint& pos) {
            QMenu menu(this);
            menu.setObjectName(QStringLiteral("GridMenu"));
            menu.addAction(QStringLiteral("导出"), this, [this] { ExportClick(); });
            menu.addAction(QStringLiteral("打印"), this, [this] { PrintClick(); });
            menu.addSeparator();
            menu.addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(Grid); });
            // Qt reports the position of a context menu in a scroll area relative to its viewport,
            // not to the view, so the two senders need different mappings.
            const QPoint at = w == Grid ? Grid->mapToGlobal(pos) : Grid->View()->viewport()->mapToGlobal(pos);
            menu.exec(at);
        });
    }
}

// Leaves out stopped employees, as RunQuery does through the default of CommissionFilter. After a
// database error the message is shown and the names read so far are returned.
QStringList TF_ygtctj::OperatorNames()
{
    QStringList names;
    try {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("select Personnel_Name from PersonnelBasic where Personnel_Stop = 0 order by Personnel_id"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) names << q.FieldByName("Personnel_Name").AsString();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    return names;
}

// Returns false after a database error, with the list emptied so that no rows of an earlier query
// remain beside the new criteria.
bool TF_ygtctj::RunQuery()
{
    WaitCursor wait;
    CommissionFilter f;
    f.from = DateFrom();
    f.to = DateTo();
    f.employee = Operator();
    try {
        m_rows = ComputeCommissions(f);
    } catch (const EDatabaseError& e) {
        m_rows.clear();
        Query.Close();
        Model->Reload();
        // The normal cursor has to be back before the message box waits for the user.
        wait.Restore();
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return false;
    }
    QVector<QVariant> cells;
    // Six cells per row, laid out row after row, with one more row for the total: three employees
    // make 24 cells.
    cells.reserve((m_rows.size() + 1) * 6);
    Currency sales, profit, amount;
    for (const CommissionRow& r : m_rows) {
        cells << r.name << CommissionMoney(r.sales) << CommissionMoney(r.profit);
        // Sums the unrounded amounts, so the total can differ from the sum of the texts shown:
        // three times 1.004 shows as 1.00 each, but the total is 3.01.
        sales += r.sales;
        profit += r.profit;
        if (r.modeKnown) {
            cells << r.modeText << CommissionMoney(r.amount) << r.remark;
            amount += r.amount;
        } else {
            // An unknown mode still fills its three cells, as blanks, or the following rows would
            // shift. The sales and profit of such an employee count in the totals.
            cells << QString() << QString() << QString();
        }
    }
    cells << kTotal << CommissionMoney(sales) << CommissionMoney(profit) << QString() << CommissionMoney(amount)
          << QString();
    // The new rows go into Query before the model reloads, since the grid shows what the model
    // finds there.
    Query.Close();
    Query.LoadResult(ListFields(), std::move(cells), int(m_rows.size()) + 1);
    Model->Reload();
    return true;
}

void TF_ygtctj::OpenDetail(int row)
{
    // The total row is the last one and never a row of an employee.
    if (row < 0 || row >= m_rows.size() || !Query.Active()) return;
    // Record numbers start at 1 and grid rows at 0, so row 2 is record 3. The fields read below
    // are those of this record.
    Query.SetRecNo(row + 1);
    if (Query.FieldByName("tcms").AsString() != kPerLine) return;
    auto* detail = new TF_tcmx;
    std::unique_ptr<QDialog> frame = ListWindow::InDialog(detail, this);
    // Filled before exec, which does not return until the window is closed.
    detail->Open(DateFrom(), DateTo(), Query.FieldByName("ygmc").AsString());
    frame->exec();
}

void TF_ygtctj::ExportClick()
{
    // The list's cells are the texts shown, so the grid's export writes the six titles, then every
    // row as shown, the total row included.
    ExportGridWithDialog(Grid, this, QStringLiteral("员工提成"));
}

// Lays out the page without data. The link name "1", the field names in brackets and the variables
// rq1 and rq2 are what FillReport supplies, so both must change together.
ReportTemplate TF_ygtctj::ListTemplate()
{
    ReportTemplate t;
    t.title = QStringLiteral("员工提成");
    ReportBand head;
    head.kind = ReportBandKind::PageHeader;
    // The title takes 10, then a gap of 3, then the column heads from 13 to 20.
    head.height = 20;
    ReportObject title = text(0, 0, 190, 10, QStringLiteral("员工提成"), "center", false);
    title.fontSize = 16;
    title.bold = true;
    head.objects << title;
    double x = 0;
    // x adds up the widths, so each head starts where the one before it ends; the rows below
    // repeat the same steps to stay under their heads.
    for (int i = 0; i < 6; ++i) {
        ReportObject c = text(x, 13, kWidths[i], 7, TF_ygtctj::ListTitles()[i], "center", true);
        c.bold = true;
        head.objects << c;
        x += kWidths[i];
    }
    t.bands << head;

    ReportBand rows;
    rows.kind = ReportBandKind::Master;
    rows.link = QStringLiteral("1");
    rows.height = 7;
    x = 0;
    for (int i = 0; i < 6; ++i) {
        const bool figure = i == 1 || i == 2 || i == 4;
        rows.objects << text(x, 0, kWidths[i], 7, QStringLiteral("[1.") + ListFields()[i] + QLatin1Char(']'),
                             figure ? "right" : "left", true);
        x += kWidths[i];
    }
    t.bands << rows;

    // Two lines under the columns: an empty one, then the period.
    ReportBand foot;
    foot.kind = ReportBandKind::Summary;
    foot.height = 14;
    foot.objects << text(0, 7, 190, 7, QStringLiteral("统计日期：[rq1]至[rq2]"), "left", false);
    t.bands << foot;
    t.variables << ReportVariable{QStringLiteral("rq1"), QString()} << ReportVariable{QStringLiteral("rq2"), QString()};
    return t;
}

// Needs no new query: it copies the loaded cells, so the total row is printed as the last line.
// Without an active result the table stays empty, and just the heads and the period are filled in.
void TF_ygtctj::FillReport(Report& report) const
{
    report.SetTemplate(ListTemplate());
    report.SetVariable(QStringLiteral("rq1"), day(DateFrom()));
    report.SetVariable(QStringLiteral("rq2"), day(DateTo()));
    auto table = std::make_shared<ReportTable>(ListFields());
    if (Query.Active()) {
        const GridModel* m = Grid->Model();
        // The rows in the order the list shows them.
        for (int r = 0; r < m->rowCount(); ++r) {
            // The grid's row number is translated into the row of Query before the raw cells are
            // read.
            const int src = m->SourceRow(r);
            QVector<QVariant> values;
            for (int c = 0; c < 6; ++c) values << Query.RawValue(src, c);
            table->AddRow(std::move(values));
        }
    }
    report.SetLink(QStringLiteral("1"), table);
}

void TF_ygtctj::PrintClick()
{
    Report report;
    FillReport(report);
    ReportOutput::Show(report, ReportOutput::Mode::Preview, this);
}

// ---- TF_tcmx

TF_tcmx::TF_tcmx(QWidget* parent) : TQueryWindow(QStringLiteral("F_tcmx"), QStringLiteral("员工提成明细"), parent)
{
    // The empty brackets in the print title are a placeholder; Open puts the employee's name
    // there.
    QueryPage& p = AddPage(windowTitle(), QStringLiteral("DBGridEh1"), QStringLiteral("()提成明细"));
    DataGrid* g = p.grid;
    g->AddColumn(QStringLiteral("P_ID"), QStringLiteral("商品编号"), 90).FooterText(QStringLiteral("记录数："));
    g->AddColumn(QStringLiteral("P_Name"), QStringLiteral("商品名称"), 160).FooterCount();
    g->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 50);
    g->AddColumn(QStringLiteral("dj"), QStringLiteral("单价"), 80, ColumnKind::Money);
    g->AddColumn(QStringLiteral("sl"), QStringLiteral("数量"), 80, ColumnKind::Number).Decimals(2).FooterSum();
    g->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 90, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("tcje"), QStringLiteral("提成金额"), 90, ColumnKind::Money).FooterSum();
    p.menu = ExportPrintMenu();

    QueryOptions o;
    o.dateLabel = QStringLiteral("统计日期：");
    o.periods.year = PeriodRules::Year::Days365Back;
    // No further criteria are offered, because the employee comes from Open.
    o.warehouses = false;
    o.employees = false;
    o.search = false;
    o.toolbar = {{"SpeedButton10", u"导出", Qt::Key_F2, [this] { ExportPageClick(); }},
                 {"SpeedButton12", u"打印", Qt::Key_F3, [this] { PrintPageClick(); }},
                 {"SpeedButton7", u"退出", Qt::Key_Escape, [this] { close(); }}};
    o.status = QStringLiteral("  F2-导出 F3-打印 Esc-退出");
    BuildQuery(o);
    PageControl1->tabBar()->hide();
    auto* label = new QLabel(QStringLiteral("员工姓名："), this);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("Label3"));
    const int at = std::max(0, CriteriaBar->count() - 1); // before the stretch
    // Both go in at the same position, the name first: the label inserted afterwards pushes it one
    // place on and ends up in front of it.
    CriteriaBar->insertWidget(at, m_name);
    CriteriaBar->insertWidget(at, label);
}

// The dates and the name have to be set before RunQuery, because PreparePage takes them from the
// window and not from arguments.
void TF_tcmx::Open(const QDate& from, const QDate& to, const QString& employee)
{
    SetDates(from, to);
    m_employee = employee;
    m_name->setText(employee);
    Page(0).printTitle = QStringLiteral("(") + employee + QStringLiteral(")提成明细");
    RunQuery();
}

// Sets up the statement and its values but does not open the query.
void TF_tcmx::PreparePage(int page, TMyADOQuery& q)
{
    Q_UNUSED(page);
    BuildCommissionLines(q, m_employee, DateFrom(), DateTo());
}

} // namespace finance
