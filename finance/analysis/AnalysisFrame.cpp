/*
 * Turns an AnalysisDescriptor into a complete query window: pages with a summary grid and, where
 * described, a filter row, a line detail, a chart and a warehouse box. The constructor first adds
 * the pages, then builds the query controls, then rearranges each page in buildPages, and lets the
 * descriptor's prepare step run last. RunPage collects the filters, fills the buffer that is not
 * on screen and passes it to showResult, which swaps the grid over and refreshes the filter row,
 * detail and chart. The page index is shared by the descriptor's pages, the base window's pages
 * and m_parts, and the shown index of a page decides which rows every other method reads.
 */
#include "finance/analysis/AnalysisFrame.h"

#include "appkit/GridFilterRow.h"

#include "appkit/WaitCursor.h"
#include "appkit/WindowRegistry.h"
#include "core/db/DataSetModel.h"
#include "core/dm/CategoryTreeRows.h"
#include "core/dm/Globals.h"
#include "core/dm/PartyQueries.h"
#include "finance/analysis/Conditions.h"
#include "platform/MsgBox.h"
#include "platform/widgets/BoxWidth.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridLayoutKeep.h"
#include "platform/widgets/GridExport.h"

#include <algorithm>
#include <QAbstractButton>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSet>
#include <QStackedBarSeries>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace analysis {

// One per page, held by pointer so that its address stays the same while m_parts grows; the filter
// row's callbacks keep that address. Widgets and models belong to their Qt parents, the queries to
// the unique_ptr members.
struct AnalysisFrame::PageParts {
    // Index 0 is the table with its detail, index 1 the chart; a page without a chart has index 0
    // only.
    QStackedWidget* notebook = nullptr;
    // The line detail.
    DataGrid* detail = nullptr;
    // Null, like detail, detailModel and detailKey, on a page whose descriptor has no detail.
    std::unique_ptr<TMyADOQuery> detailRows;
    TDataSetModel* detailModel = nullptr;
    QLabel* detailKey = nullptr;
    // The chart.
    QChartView* chartView = nullptr;
    QChart* chart = nullptr;
    QList<QRadioButton*> valueRadios;
    // Index into both the descriptor's chart values and valueRadios.
    int value = 0;
    // Set when new rows arrive and cleared by RefillChart, so a chart nobody looks at is not drawn
    // until it is shown.
    bool chartStale = true;
    // Counts the results shown; refused and failed runs do not count.
    int runs = 0;
    // The page's rows, read into one buffer while the grid shows the other: a result replaces the
    // shown one only when it was read completely, and without a copy of the rows.
    std::unique_ptr<TMyADOQuery> rows[2];
    // models[b] reads rows[b] for the whole life of the window; a swap changes the grid's model,
    // not the query under a model.
    TDataSetModel* models[2] = {nullptr, nullptr};
    int shown = -1; // -1: the (empty) rows of the query window
    GridFilterRow* filterRow = nullptr;
    // When present, it replaces the window's warehouse filter for this page in PageFilters.
    QComboBox* warehouse = nullptr; // the page's own warehouse combo
};

namespace {

// Carries the descriptor's column settings over to a grid; used for summary and detail grids
// alike.
void addColumns(DataGrid* grid, const std::vector<Column>& columns)
{
    // A date column holds a stored time ("yyyy-mm-dd hh:mm:ss": a document's, a last sale's or
    // purchase's); it is shown whole, not cut before its seconds.
    const int timeWidth = grid->View()->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 12;
    for (const Column& c : columns) {
        int width = c.width;
        // The measured width is a lower limit: a wider date column keeps its own width, and other
        // kinds are untouched.
        if (c.kind == ColumnKind::Date) width = std::max(width, timeWidth);
        DataGrid::ColumnRef ref = grid->AddColumn(c.field, c.title, width, c.kind);
        // A negative number of decimals leaves the column kind's own format in place.
        if (c.decimals >= 0) ref.Decimals(c.decimals);
        if (c.hidden) ref.Hidden();
        if (c.formatter) ref.Format(c.formatter);
        // Label and Count are meant for two neighbouring columns, while LabelCount puts text and
        // number into one footer cell.
        switch (c.footer) {
        case Footer::None: break;
        case Footer::Label: ref.FooterText(QStringLiteral("记录数：")); break;
        case Footer::Count: ref.FooterCount(); break;
        case Footer::LabelCount: ref.FooterCount(QStringLiteral("记录数：")); break;
        case Footer::Sum: ref.FooterSum(); break;
        }
    }
}

QLabel* label(QWidget* owner, const QString& text, const char* name = nullptr)
{
    auto* l = new QLabel(text, owner);
    if (name) l->setObjectName(QLatin1String(name));
    return l;
}

QString partnerLabel(Partners p)
{
    switch (p) {
    case Partners::Suppliers: return QStringLiteral("供货商名称：");
    case Partners::All: return QStringLiteral("往来单位：");
    default: return QStringLiteral("客户名称：");
    }
}

} // namespace

// Rounds the division up so that at most kChartLabels labels remain. With a limit of 20, 45 points
// give (45 + 19) / 20 = 3, so points 0, 3, ... 42 carry 15 labels. The result is at least 1, which
// lets callers use it as a divisor even with no points.
int ChartLabelStep(int points)
{
    return points <= kChartLabels ? 1 : (points + kChartLabels - 1) / kChartLabels;
}

// Reduces many bars to a stepped outline with two points per stretch on each edge. Values 3, -1,
// 5, 2, 4 in 2 stretches give per = 3: rows 0 to 2 span -1 to 5 from x = -0.4 to 2.5, rows 3 and 4
// span 0 to 4 from 2.5 to 4.4. No values, or fewer than one stretch, give an empty outline.
ChartOutline BarOutline(const QList<qreal>& values, int stretches)
{
    ChartOutline o;
    const int n = int(values.size());
    if (n == 0 || stretches < 1) return o;
    // Rounded up, so there are never more than the requested stretches; the last one may hold
    // fewer rows.
    const int per = (n + stretches - 1) / stretches;
    for (int a = 0; a < n; a += per) {
        const int b = std::min(n, a + per) - 1;
        // Both start at 0 because a bar grows from the zero line: a stretch of positive values
        // still reaches down to 0.
        qreal lo = 0, hi = 0;
        for (int r = a; r <= b; ++r) {
            lo = std::min(lo, values[r]);
            hi = std::max(hi, values[r]);
        }
        // Neighbouring stretches meet half way between their rows; the outer bars keep their edge.
        const qreal x0 = a == 0 ? -0.4 : a - 0.5, x1 = b == n - 1 ? b + 0.4 : b + 0.5;
        o.upper << QPointF(x0, hi) << QPointF(x1, hi);
        o.lower << QPointF(x0, lo) << QPointF(x1, lo);
    }
    return o;
}

// The index wraps round the colour table, so any number of points can be coloured. It must not be
// negative: the remainder would be negative too and become a huge index in the cast.
QColor ChartPointColor(int i)
{
    const QColor c = ChartColors[size_t(i % int(ChartColors.size()))];
    if (c.isValid()) return c;
    // The main window sets the colours at start; the same nine where it has not run.
    static const QColor defaults[9] = {QColor(Qt::red),     QColor(0x80, 0, 0),    QColor(0, 0x80, 0),
                                       QColor(Qt::magenta), QColor(0x80, 0, 0x80), QColor(Qt::blue),
                                       QColor(Qt::green),   QColor(Qt::yellow),    QColor(Qt::cyan)};
    return defaults[i % 9];
}

// Describes a detail list of stock movement lines. The returned build function narrows them by the
// page's filters and then by condition, which ties them to the current summary row.
DetailSpec LedgerDetail(const QString& caption, const QString& keyLabel, const QString& keyField,
                        RowStatementBuilder condition, const QString& partnerTitle, const QString& priceTitle,
                        const QString& quantityTitle)
{
    DetailSpec d;
    d.caption = caption;
    d.keyLabel = keyLabel;
    d.keyField = keyField;
    // condition is captured by value, because the function is called long after this one has
    // returned.
    d.build = [condition](const Filters& f, TMyADOQuery& row, TMyADOQuery& q) {
        // Quantities in the goods' stock unit, the price per stock unit, the amount with the rate:
        // the detail's sums are the summary row's figures.
        const QString qty = StockQuantity(QStringLiteral("sc"));
        // The price is worked out again so that price times quantity keeps the line's value: 2
        // boxes at 12 that make 24 stock units give round(12 * 2 / 24, 4) = 1. A stock quantity of
        // 0 keeps the stored price and avoids a division by zero. A blank goods unit falls back to
        // the line's own, and the inner join drops lines whose goods are not in PartBasic.
        q.SQL.Add(QStringLiteral("select sc.Auto_ID, sc.id, sc.Zt, sc.Ztsm, sc.P_ID, p.P_Name,"
                                 " coalesce(nullif(p.P_Unit, ''), sc.T_P_Unit) as T_P_Unit,"
                                 " case when %1 = 0 then sc.Dj else round(sc.Dj * sc.Sl / %1, 4) end as Dj,"
                                 " %1 as sl, %2 as zje, sc.Date_Time, sc.U_Name, sc.W_Name, sc.DW_Name,"
                                 " sc.Personnel_Name, sc.Compare_ZW"
                                 " from StockChange sc join PartBasic p on p.P_ID = sc.P_ID where 1 = 1")
                      .arg(qty, LineAmount(QStringLiteral("sc"))));
        // These conditions use the same Filters as the summary; leaving one out would let the
        // detail add up to more than the summary row.
        AddPeriod(q, QStringLiteral("sc.Date_Time"), f.from, f.to);
        AddKinds(q, QStringLiteral("sc.Zt"), f.kindCodes);
        AddEquals(q, QStringLiteral("sc.DW_Name"), f.partner);
        AddWarehouseScope(q, QStringLiteral("sc.W_Name"), f.warehouse, f.warehouses);
        AddEquals(q, QStringLiteral("sc.Personnel_Name"), f.employee);
        // Receives the summary row as well as the filters. An empty function is allowed and leaves
        // just the general filters.
        if (condition) condition(f, row, q);
        // Has to come after condition, since further conditions cannot follow the order clause.
        q.SQL.Add(QStringLiteral(" order by sc.Auto_ID"));
    };
    // The field names must match the aliases of the statement above. Auto_ID, Zt, Ztsm, U_Name,
    // Personnel_Name and Compare_ZW are selected too but get no column. The price shows 4
    // decimals, as many as the statement rounds to.
    d.columns = {
        {QStringLiteral("id"), QStringLiteral("单据号"), 140, ColumnKind::Text, Footer::Label},
        {QStringLiteral("Date_Time"), QStringLiteral("日期"), 130, ColumnKind::Date, Footer::Count},
        {QStringLiteral("DW_Name"), partnerTitle, 150},
        {QStringLiteral("W_Name"), QStringLiteral("仓库名称"), 80},
        {QStringLiteral("P_ID"), QStringLiteral("商品编码"), 90},
        {QStringLiteral("P_Name"), QStringLiteral("商品名称"), 150},
        {QStringLiteral("T_P_Unit"), QStringLiteral("单位"), 50},
        {QStringLiteral("Dj"), priceTitle, 70, ColumnKind::Money, Footer::None, 4},
        {QStringLiteral("sl"), quantityTitle, 70, ColumnKind::Number, Footer::Sum, 2},
        {QStringLiteral("zje"), QStringLiteral("总金额"), 90, ColumnKind::Money, Footer::Sum},
    };
    return d;
}

// The base class is initialised first and still reads descriptor; only then is it moved into m_d.
// The body must therefore use m_d, not the parameter.
AnalysisFrame::AnalysisFrame(AnalysisDescriptor descriptor, QWidget* parent)
    : TQueryWindow(Nav::DefaultFormName(descriptor.className), descriptor.caption, parent),
      m_d(std::move(descriptor))
{
    bool anyOpen = false;
    for (const AnalysisPage& page : m_d.pages) {
        QueryPage& qp = AddPage(page.caption, page.gridName, page.printTitle.isEmpty() ? page.caption : page.printTitle);
        addColumns(qp.grid, page.columns);
        qp.grid->SetFrozenColumns(page.frozen);
        SetGridLayoutKept(qp.grid, page.layoutKept);
        // One page that can open a row is enough for the window to get the F4 button; OpenRowClick
        // checks the current page again.
        anyOpen = anyOpen || bool(page.open);
        // Added in step with AddPage, so that the same index finds the page, its description and
        // its parts.
        m_parts.push_back(std::make_unique<PageParts>());
        PageParts& pp = *m_parts.back();
        for (int b = 0; b < 2; ++b) {
            pp.rows[b] = std::make_unique<TMyADOQuery>();
            pp.models[b] = new TDataSetModel(pp.rows[b].get(), this);
        }
    }
    // The lookup grid has three shapes: suppliers, full customer records, and the combined partner
    // list. Each must fit the fields selected by PrepareLookup and the name field read by
    // LookupName.
    if (m_d.partners == Partners::Suppliers) {
        LookupGrid->AddColumn(QStringLiteral("Provide_id"), QStringLiteral("供货商编号"), 90);
        LookupGrid->AddColumn(QStringLiteral("Provide_Name"), QStringLiteral("供货商名称"), 160).FooterCount();
        LookupGrid->AddColumn(QStringLiteral("Provide_Linkman"), QStringLiteral("联系人"), 70);
        LookupGrid->AddColumn(QStringLiteral("Provide_Tel"), QStringLiteral("联系电话"), 90);
        LookupGrid->AddColumn(QStringLiteral("Provide_Address"), QStringLiteral("联系地址"), 150);
        LookupGrid->AddColumn(QStringLiteral("mr"), QStringLiteral("默认供货商"), 70, ColumnKind::Check);
        LookupGrid->AddColumn(QStringLiteral("Provide_Stop"), QStringLiteral("是否禁用"), 60, ColumnKind::Check);
        LookupGrid->AddColumn(QStringLiteral("Provide_BZ"), QStringLiteral("备注"), 120);
    } else if (customerRecords()) {
        LookupGrid->AddColumn(QStringLiteral("c_id"), QStringLiteral("客户编号"), 90);
        LookupGrid->AddColumn(QStringLiteral("C_Name"), QStringLiteral("客户名称"), 160).FooterCount();
        LookupGrid->AddColumn(QStringLiteral("C_Linkman"), QStringLiteral("联系人"), 70);
        LookupGrid->AddColumn(QStringLiteral("C_Tel"), QStringLiteral("联系电话"), 90);
        LookupGrid->AddColumn(QStringLiteral("C_Address"), QStringLiteral("联系地址"), 150);
        LookupGrid->AddColumn(QStringLiteral("mr"), QStringLiteral("默认供货商"), 70, ColumnKind::Check);
        LookupGrid->AddColumn(QStringLiteral("C_Stop"), QStringLiteral("是否禁用"), 60, ColumnKind::Check);
        LookupGrid->AddColumn(QStringLiteral("C_BZ"), QStringLiteral("备注"), 120);
    } else if (m_d.partners != Partners::None) {
        // The short names are the column aliases that PrepareLookup gives its combined statement.
        LookupGrid->AddColumn(QStringLiteral("id"), QStringLiteral("编号"), 90);
        LookupGrid->AddColumn(QStringLiteral("mc"), QStringLiteral("名称"), 180).FooterCount();
        LookupGrid->AddColumn(QStringLiteral("lx"), QStringLiteral("类型"), 60);
        LookupGrid->AddColumn(QStringLiteral("dh"), QStringLiteral("联系电话"), 100);
        LookupGrid->AddColumn(QStringLiteral("dz"), QStringLiteral("联系地址"), 160);
    }

    QueryOptions o;
    o.periods = m_d.periods;
    o.dates = m_d.dates;
    o.dateLabel = m_d.dateLabel;
    // The captions keep the order of m_d.kinds, so KindIndex can be used directly as an index into
    // it in PageFilters.
    for (const KindItem& k : m_d.kinds) o.kinds << k.caption;
    o.kindLabel = m_d.kindLabel;
    o.warehouses = m_d.warehouses;
    o.employees = m_d.employees;
    o.employeeLabel = m_d.employeeLabel;
    o.categories = m_d.types;
    o.categoryTable = m_d.typeTable;
    o.categoryLabel = m_d.typeLabel;
    o.allCategories = m_d.allTypes;
    o.search = m_d.search;
    o.searchLabel = m_d.searchLabel;
    o.searchHint = m_d.searchHint;
    o.party = m_d.partners != Partners::None;
    o.partyLabel = m_d.partnerLabel.isEmpty() ? partnerLabel(m_d.partners) : m_d.partnerLabel;
    o.partyHint = m_d.partnerHint;
    o.searchAfterParty = m_d.searchAfterPartner;
    // Agrees with PrepareLookup, which trims the text for suppliers only.
    o.partyAsTyped = m_d.partners != Partners::Suppliers;
    o.toolbar.append({"SpeedButton10", u"导出", Qt::Key_F2, [this] { ExportClick(); }});
    o.toolbar.append({"SpeedButton12", u"打印", Qt::Key_F3, [this] { PrintClick(); }});
    if (anyOpen) o.toolbar.append({"SpeedButton3", m_d.openCaption, Qt::Key_F4, [this] { OpenRowClick(); }});
    o.toolbar.append({"SpeedButton7", u"退出", Qt::Key_Escape, [this] { close(); }});
    // Without a text from the descriptor the status line is put together from the keys available,
    // with F4 named only when some page can open a row.
    if (m_d.status.isEmpty()) {
        o.status = QStringLiteral("  F2-导出 F3-打印");
        if (anyOpen) o.status += QStringLiteral(" F4-") + QString::fromUtf16(m_d.openCaption);
        o.status += QStringLiteral(" Esc-退出");
    } else {
        o.status = m_d.status;
    }
    // Must run before the lines below, which use the toolbar, the status bar, the query button and
    // the criteria row.
    BuildQuery(o);
    if (!m_d.openHint)
        if (QAbstractButton* b = Toolbar.Button(QStringLiteral("SpeedButton3"))) b->setToolTip(QString());
    // Hiding the buttons would leave their keys working, so the shortcuts are disabled as well.
    // Only direct children are searched; shortcuts belonging to inner widgets stay active.
    if (!m_d.ownTools) {
        for (QAbstractButton* b : Toolbar.buttons) b->hide();
        for (QShortcut* s : findChildren<QShortcut*>(QString(), Qt::FindDirectChildrenOnly)) s->setEnabled(false);
        if (StatusBar1) StatusBar1->hide();
    }
    if (m_d.queryBesideDates && BitBtn1 && CriteriaBar) {
        // Into the dates' row, before its stretch.
        for (int i = 0; i < MainLayout->count(); ++i)
            if (auto* l = qobject_cast<QBoxLayout*>(MainLayout->itemAt(i)->layout()); l && l->indexOf(BitBtn1) >= 0)
                l->removeWidget(BitBtn1);
        // When the last item is a stretch the button goes in front of it, otherwise to the end.
        // With six items and the stretch at index 5, the button takes 5 and the stretch moves to
        // 6.
        const int last = CriteriaBar->count() - 1;
        CriteriaBar->insertWidget(last >= 0 && CriteriaBar->itemAt(last)->spacerItem() ? last : CriteriaBar->count(), BitBtn1);
    }
    // Follows BuildQuery because the table and chart choice is inserted into CriteriaBar. The
    // descriptor's prepare step then finds every widget in place.
    buildPages();
    if (m_d.prepare) m_d.prepare(*this);
}

// The members are destroyed before the base class deletes the child widgets. A grid that signals
// while it is torn down would otherwise run a handler here that reads m_parts after it has gone.
AnalysisFrame::~AnalysisFrame()
{
    for (int i = 0; i < PageCount(); ++i) {
        Page(i).grid->disconnect(this);
        if (m_parts[size_t(i)]->detail) m_parts[size_t(i)]->detail->disconnect(this);
    }
}

// Takes each page's grid out of the base layout and puts it into a notebook together with the
// optional filter row, detail and chart. The table and chart choice is created once for the
// window, if at least one page has a chart.
void AnalysisFrame::buildPages()
{
    bool anyChart = false;
    for (int i = 0; i < PageCount(); ++i) {
        QueryPage& qp = Page(i);
        const AnalysisPage& page = m_d.pages[size_t(i)];
        PageParts& pp = *m_parts[size_t(i)];
        // The cast is unchecked: it relies on the base window giving each page a vertical box
        // layout.
        auto* outer = static_cast<QVBoxLayout*>(qp.widget->layout());
        outer->removeWidget(qp.grid);

        pp.notebook = new QStackedWidget(qp.widget);
        pp.notebook->setObjectName(QStringLiteral("Notebook%1").arg(i + 1));
        auto* table = new QWidget(pp.notebook);
        table->setObjectName(QStringLiteral("1"));
        auto* tl = new QVBoxLayout(table);
        tl->setContentsMargins(0, 0, 0, 0);
        qp.grid->setParent(table);
        // Added before the grid so that it stands above it. It takes the grid's parent as its own,
        // so the grid must already have moved to table.
        if (page.filterRow) buildFilterRow(i, tl);
        // Stretch 2 against 1 for the detail grid below gives the summary about two thirds of the
        // height.
        tl->addWidget(qp.grid, 2);
        // A widget is hidden by setParent, so the grid has to be shown again.
        qp.grid->show();
        // The menu's export and print are the toolbar's (the same title and the same empty rule).
        qp.menu = {{QStringLiteral("导出"), [this] { ExportClick(); }}, {QStringLiteral("打印"), [this] { PrintClick(); }}};
        qp.contextMenu = m_d.gridMenu;
        qp.columnChooser = m_d.columnChooser;
        // Opening a row goes to the top of the menu, and only on pages that can do it.
        if (page.open) qp.menu.prepend({QString::fromUtf16(m_d.openCaption), [this] { OpenRowClick(); }});

        if (page.detail) {
            const DetailSpec& ds = *page.detail;
            auto* bar = new QHBoxLayout;
            QLabel* cap = label(table, ds.caption, "DetailCaption");
            QFont bold = cap->font();
            bold.setBold(true);
            cap->setFont(bold);
            cap->setStyleSheet(QStringLiteral("color: blue"));
            bar->addWidget(cap);
            bar->addSpacing(20);
            bar->addWidget(label(table, ds.keyLabel, "DetailKeyLabel"));
            pp.detailKey = label(table, QString(), "DetailKey");
            pp.detailKey->setStyleSheet(QStringLiteral("color: blue"));
            bar->addWidget(pp.detailKey);
            bar->addStretch();
            tl->addLayout(bar);
            pp.detail = new DataGrid(table);
            pp.detail->setObjectName(ds.gridName);
            pp.detail->SetReadOnly(true);
            addColumns(pp.detail, ds.columns);
            pp.detail->SetFrozenColumns(ds.frozen);
            // The layout of the detail grid is not kept between sessions, whatever the page's own
            // setting is.
            SetGridLayoutKept(pp.detail, false);
            pp.detailRows = std::make_unique<TMyADOQuery>();
            pp.detailModel = new TDataSetModel(pp.detailRows.get(), this);
            pp.detail->SetDataModel(pp.detailModel);
            tl->addWidget(pp.detail, 1);
        }
        // Must be added before the chart page: ShowCharts switches by index, 0 for the table and 1
        // for the chart.
        pp.notebook->addWidget(table);

        if (page.chart.kind != ChartKind::None) {
            anyChart = true;
            auto* chartPage = new QWidget(pp.notebook);
            chartPage->setObjectName(QStringLiteral("2"));
            auto* cl = new QVBoxLayout(chartPage);
            cl->setContentsMargins(0, 0, 0, 0);
            auto* radios = new QHBoxLayout;
            auto* group = new QButtonGroup(chartPage);
            for (int v = 0; v < page.chart.values.size(); ++v) {
                auto* r = new QRadioButton(page.chart.values[v].caption, chartPage);
                r->setObjectName(QStringLiteral("ValueRadio%1_%2").arg(i + 1).arg(v + 1));
                // The first value starts checked, which agrees with the initial 0 in
                // PageParts::value.
                r->setChecked(v == 0);
                group->addButton(r, v);
                radios->addWidget(r);
                pp.valueRadios << r;
                // clicked is sent for the user's action and not by setChecked, so ChooseChartValue
                // can check the button itself without calling itself again.
                connect(r, &QRadioButton::clicked, this, [this, i, v] { ChooseChartValue(i, v); });
            }
            radios->addStretch();
            cl->addLayout(radios);
            pp.chart = new QChart;
            pp.chart->setTitle(page.chart.title);
            pp.chart->legend()->hide();
            pp.chartView = new QChartView(pp.chart, chartPage);
            pp.chartView->setObjectName(QStringLiteral("Chart%1").arg(i + 1));
            pp.chartView->setRenderHint(QPainter::Antialiasing);
            cl->addWidget(pp.chartView, 1);
            pp.notebook->addWidget(chartPage);
        }
        if (!page.warehouseBox.isEmpty()) {
            auto* bar = new QHBoxLayout;
            bar->addWidget(label(qp.widget, QStringLiteral("仓库名称：")));
            pp.warehouse = new QComboBox(qp.widget);
            pp.warehouse->setObjectName(page.warehouseBox);
            pp.warehouse->setMinimumWidth(110);
            // Entry 0 means no single warehouse; PageFilters turns it into an empty name.
            pp.warehouse->addItem(QStringLiteral("所有仓库"));
            pp.warehouse->addItems(WarehouseNames());
            KeepChoicesWhole(pp.warehouse); // the longest name is seen whole
            bar->addWidget(pp.warehouse);
            bar->addStretch();
            outer->addLayout(bar);
            // Runs page i alone; the results of the other pages stay as they are.
            connect(pp.warehouse, &QComboBox::activated, this, [this, i] { RunPage(i); });
        }
        outer->addWidget(pp.notebook, 1);
        if (PageCount() == 1) PageControl1->tabBar()->hide();

        DataGrid* g = qp.grid;
        // The grid counts source rows from 0 and the query counts records from 1, so source row 4
        // is record 5. The record is moved before reloadDetail, which reads its fields. A row
        // outside the result leaves the record alone, but the detail is still refreshed.
        connect(g, &DataGrid::currentSourceRowChanged, this, [this, i](int sourceRow) {
            TMyADOQuery& rows = PageRows(i);
            if (sourceRow >= 0 && sourceRow < rows.RecordCount()) rows.SetRecNo(sourceRow + 1);
            reloadDetail(i);
        });
        if (page.open) connect(g, &DataGrid::rowActivated, this, [this] { OpenRowClick(); });
    }

    if (anyChart) {
        m_tableRadio = new QRadioButton(QStringLiteral("表格显示"), this);
        m_tableRadio->setObjectName(QStringLiteral("RadioButton1"));
        m_chartRadio = new QRadioButton(QStringLiteral("图表显示"), this);
        m_chartRadio->setObjectName(QStringLiteral("RadioButton2"));
        auto* group = new QButtonGroup(this);
        group->addButton(m_tableRadio);
        group->addButton(m_chartRadio);
        m_tableRadio->setChecked(true);
        // Both buttons go in at the same index: the chart button first, then the table button,
        // which pushes it to the right. The table choice therefore stands on the left.
        const int at = std::max(0, CriteriaBar->count() - 1); // before the stretch
        CriteriaBar->insertWidget(at, m_chartRadio);
        CriteriaBar->insertWidget(at, m_tableRadio);
        connect(m_tableRadio, &QRadioButton::clicked, this, [this] { ShowCharts(false); });
        connect(m_chartRadio, &QRadioButton::clicked, this, [this] { ShowCharts(true); });
        // The choice stands only over a page that has a chart (not over a line list).
        connect(PageControl1, &QTabWidget::currentChanged, this, [this] { updateChartChoice(); });
        // The tab signal reports changes only, so the first page is handled here.
        updateChartChoice();
    }
}

// Gives the filter row two callbacks instead of a query, because the rows on show alternate
// between two buffers. The first returns null until a result has been shown; the second indexes by
// shown and so may be called only after that.
void AnalysisFrame::buildFilterRow(int page, QVBoxLayout* layout)
{
    PageParts& pp = *m_parts[size_t(page)];
    DataGrid* grid = Page(page).grid;
    PageParts* parts = &pp;
    pp.filterRow = new GridFilterRow(
        grid, [parts] { return parts->shown < 0 ? nullptr : parts->rows[parts->shown].get(); },
        [parts] { parts->models[parts->shown]->Reload(); }, grid->parentWidget());
    pp.filterRow->setObjectName(QStringLiteral("FilterRow%1").arg(page + 1));
    layout->addWidget(pp.filterRow);
}

QList<QLineEdit*> AnalysisFrame::FilterEdits(int page) const
{
    const GridFilterRow* row = m_parts[size_t(page)]->filterRow;
    // A page without a filter row gives an empty list, so callers need not test for one.
    return row ? row->Edits() : QList<QLineEdit*>();
}

void AnalysisFrame::applyFilterRow(int page)
{
    if (GridFilterRow* row = m_parts[size_t(page)]->filterRow) row->Apply();
}

void AnalysisFrame::updateChartChoice()
{
    // The two buttons exist only when some page has a chart; without them there is nothing to
    // switch.
    if (!m_tableRadio) return;
    const int page = CurrentPage();
    const bool chart = page >= 0 && page < int(m_parts.size()) && m_parts[size_t(page)]->chart;
    m_tableRadio->setVisible(chart);
    m_chartRadio->setVisible(chart);
}

// Collects the criteria for one page: the window's controls first, then the page's own warehouse
// box, and last the descriptor's additions. RunPage and reloadDetail both call it, so a detail is
// read with the controls as they stand at that moment.
Filters AnalysisFrame::PageFilters(int page) const
{
    Filters f;
    f.from = DateFrom();
    f.to = DateTo();
    // Text made of blanks counts as no search, but other text is passed on exactly as typed,
    // including blanks at its ends.
    if (AdvEdit1 && !AdvEdit1->text().trimmed().isEmpty()) f.search = AdvEdit1->text();
    f.partner = PartyFilter();
    f.warehouse = WarehouseFilter();
    if (page >= 0 && page < int(m_parts.size()))
        if (const QComboBox* own = m_parts[size_t(page)]->warehouse)
            f.warehouse = own->currentIndex() <= 0 ? QString() : own->currentText();
    // The user's warehouse list goes along even when one warehouse is chosen; LedgerDetail hands
    // both to AddWarehouseScope.
    f.warehouses = UserWareList;
    f.employee = EmployeeFilter();
    f.typeCodes = TypeCodes();
    // The top node stands for every type: no type condition (goods of no known category too).
    if (f.typeCodes.contains(CategoryTree::FirstNodeCode)) f.typeCodes.clear();
    f.kind = KindIndex();
    // An index outside the list, such as -1 for no selection, leaves kindCodes empty.
    if (f.kind >= 0 && f.kind < m_d.kinds.size()) f.kindCodes = m_d.kinds[f.kind].zt;
    // Runs last, so the descriptor can change any filter set above as well as add its own.
    if (m_d.moreFilters) m_d.moreFilters(*this, f);
    return f;
}

void AnalysisFrame::PreparePage(int page, TMyADOQuery& query)
{
    const AnalysisPage& p = m_d.pages[size_t(page)];
    // Only writes the statement. A page with no build function leaves the query untouched.
    if (p.build) p.build(PageFilters(page), query);
}

bool AnalysisFrame::RunQuery()
{
    // Sends the window's query command through RunPage, so that the two buffers, the detail and
    // the chart are handled for it as well.
    return RunPage(CurrentPage());
}

// Reads a page's result into the buffer not on show and swaps it in on success. Returns false for
// an index out of range, for filters the descriptor refuses and after a database error; in each
// case the grid keeps the rows it had.
bool AnalysisFrame::RunPage(int page)
{
    if (page < 0 || page >= PageCount()) return false;
    const AnalysisPage& p = m_d.pages[size_t(page)];
    // Tested before beforeQuery, so a refused run has no side effects from that hook.
    if (m_d.accept && !m_d.accept(*this, PageFilters(page))) return false;
    if (m_d.beforeQuery) m_d.beforeQuery(*this, page);
    WaitCursor wait;
    PageParts& pp = *m_parts[size_t(page)];
    // Picks the buffer that is not on screen: shown -1 gives 0, 0 gives 1 and 1 gives 0.
    const int buffer = pp.shown == 0 ? 1 : 0;
    TMyADOQuery& target = *pp.rows[buffer];
    try {
        // Read again rather than reused from the accept test, because beforeQuery may have changed
        // the controls.
        const Filters f = PageFilters(page);
        // The buffers are used again and again, and SQL lines are added, not replaced: without
        // clearing, the previous statement and its parameters would still be there.
        target.Close();
        target.SQL.Clear();
        target.Parameters.Clear();
        if (p.result == ResultKind::Computed) {
            // No statement is run here for the page itself: compute fills a table in memory, which
            // is then moved into the buffer.
            ResultTable table(p.fields, p.key);
            if (p.compute) p.compute(f, table);
            if (p.sortByAmount) table.SortDescending(QStringLiteral("zje"));
            table.MoveInto(target);
        } else if (p.result == ResultKind::Copied) {
            // The statement runs in a local query and copy turns its rows into the table, so the
            // grid shows the reworked rows and not the raw result.
            TMyADOQuery result;
            if (p.build) p.build(f, result);
            result.Open();
            ResultTable table(p.fields, p.key);
            if (p.copy) p.copy(f, result, table);
            result.Close();
            if (p.sortByAmount) table.SortDescending(QStringLiteral("zje"));
            table.MoveInto(target);
        } else {
            // A bound page runs its statement directly in the buffer.
            if (p.build) p.build(f, target);
            target.Open();
        }
    } catch (const EDatabaseError& e) {
        // Only the hidden buffer is closed. shown has not changed yet, so the grid goes on with
        // the previous result.
        target.Close();
        // Restores the normal cursor before the message box waits for the user.
        wait.Restore();
        MsgBox::Error(m_d.errorPrefix + e.Message(), QStringLiteral("系统信息"), this);
        return false;
    }
    showResult(page, buffer);
    return true;
}

void AnalysisFrame::showResult(int page, int buffer)
{
    QueryPage& qp = Page(page);
    PageParts& pp = *m_parts[size_t(page)];
    const AnalysisPage& p = m_d.pages[size_t(page)];
    const int before = pp.shown;
    // Set before the grid gets its new model: a row change signalled during the switch makes the
    // handler call PageRows, which must already return the new rows.
    pp.shown = buffer;
    pp.models[buffer]->Reload();
    qp.grid->SetDataModel(pp.models[buffer]);
    // The rows shown before are let go.
    if (before >= 0) {
        // Closed only after the grid has let go of this model, so the grid never shows a closed
        // query.
        pp.rows[before]->Close();
        pp.models[before]->Reload();
    }
    // A copied table shows in its own order (largest amount first where sorted) until a title is clicked.
    if (p.result != ResultKind::Bound) qp.grid->SortByColumn(-1, Qt::AscendingOrder);
    // The filter row narrows the new rows as it did the ones before.
    applyFilterRow(page);
    ++pp.runs;
    // The detail follows the row the grid shows as current.
    TMyADOQuery& rows = *pp.rows[buffer];
    // The grid may show its rows sorted or filtered, so the current row is asked for as a source
    // row; source row 0 becomes record 1. This has to come before reloadDetail, which reads the
    // current record.
    const int current = qp.grid->CurrentSourceRow();
    if (current >= 0 && current < rows.RecordCount()) rows.SetRecNo(current + 1);
    reloadDetail(page);
    // The chart is marked first and drawn only while charts are on show; otherwise ShowCharts
    // draws it later.
    pp.chartStale = true;
    if (m_chartsShown) RefillChart(page);
    if (m_d.afterQuery) m_d.afterQuery(*this, page);
}

TMyADOQuery& AnalysisFrame::PageRows(int page)
{
    PageParts& pp = *m_parts[size_t(page)];
    // Before the first result this is the query the base window made for the page, so callers
    // always get a query but must test whether it is active.
    return pp.shown >= 0 ? *pp.rows[pp.shown] : *Page(page).query;
}

int AnalysisFrame::RunsOfPage(int page) const
{
    return page >= 0 && page < int(m_parts.size()) ? m_parts[size_t(page)]->runs : 0;
}

DataGrid* AnalysisFrame::DetailGrid(int page)
{
    return m_parts[size_t(page)]->detail;
}

TMyADOQuery* AnalysisFrame::DetailRows(int page)
{
    // Null on a page without a detail; the pointer stays the same across reloads, because
    // reloadDetail refills this query.
    return m_parts[size_t(page)]->detailRows.get();
}

QString AnalysisFrame::DetailKey(int page) const
{
    const PageParts& pp = *m_parts[size_t(page)];
    return pp.detailKey ? pp.detailKey->text() : QString();
}

QChart* AnalysisFrame::Chart(int page)
{
    return m_parts[size_t(page)]->chart;
}

// Refills the line list for the record the summary query stands on, so callers move the record
// first. Without an active result, without rows, or where the descriptor's applies test refuses
// the row, the key and the list are emptied.
void AnalysisFrame::reloadDetail(int page)
{
    PageParts& pp = *m_parts[size_t(page)];
    const AnalysisPage& p = m_d.pages[size_t(page)];
    if (!pp.detail || !p.detail) return;
    TMyADOQuery& rows = PageRows(page);
    TMyADOQuery& detail = *pp.detailRows;
    if (!rows.Active() || rows.IsEmpty() || (p.detail->applies && !p.detail->applies(rows))) {
        pp.detailKey->clear();
        detail.Close();
        pp.detailModel->Reload();
        return;
    }
    WaitCursor wait;
    pp.detailKey->setText(rows.FieldByName(p.detail->keyField).AsString());
    // Reads into a separate query, so the rows on screen are replaced only after the statement has
    // succeeded.
    TMyADOQuery fresh;
    try {
        p.detail->build(PageFilters(page), rows, fresh);
        fresh.Open();
    } catch (const EDatabaseError& e) {
        wait.Restore();
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    QStringList names;
    for (int c = 0; c < fresh.FieldCount(); ++c) names << fresh.FieldName(c);
    QVector<QVariant> cells;
    // The cells are laid out row by row: with 3 fields, row 2 and column 1 is at index 2 * 3 + 1 =
    // 7. LoadResult needs this order and the matching row count.
    cells.reserve(fresh.RawRowCount() * fresh.FieldCount());
    for (int r = 0; r < fresh.RawRowCount(); ++r)
        for (int c = 0; c < fresh.FieldCount(); ++c) cells.append(fresh.RawValue(r, c));
    detail.Close();
    detail.LoadResult(names, std::move(cells), fresh.RawRowCount());
    // The grid keeps its model, so the model must be told that the rows below it have changed.
    pp.detailModel->Reload();
}

// ---- Table and chart

void AnalysisFrame::ShowCharts(bool charts)
{
    // Remembered even if no chart exists yet to draw, since showResult consults it after each
    // query.
    m_chartsShown = charts;
    if (m_tableRadio) {
        m_tableRadio->setChecked(!charts);
        m_chartRadio->setChecked(charts);
    }
    for (int i = 0; i < PageCount(); ++i) {
        PageParts& pp = *m_parts[size_t(i)];
        if (!pp.chart) continue;
        // Refilled only when its rows have changed since the last drawing; switching back and
        // forth costs nothing.
        if (charts && pp.chartStale) RefillChart(i);
        pp.notebook->setCurrentIndex(charts ? 1 : 0);
    }
}

// Selects the figure the chart draws and redraws at once. An index outside the radio buttons, or a
// page without a chart, changes nothing.
void AnalysisFrame::ChooseChartValue(int page, int value)
{
    PageParts& pp = *m_parts[size_t(page)];
    if (!pp.chart || value < 0 || value >= pp.valueRadios.size()) return;
    pp.value = value;
    pp.valueRadios[value]->setChecked(true);
    RefillChart(page);
}

// Rebuilds the page's chart from the rows in the grid's current order: a pie, a line, or bars,
// which turn into a filled outline when there are too many. An inactive result, or a label or
// value field that the rows lack, leaves the chart empty.
void AnalysisFrame::RefillChart(int page)
{
    PageParts& pp = *m_parts[size_t(page)];
    const AnalysisPage& p = m_d.pages[size_t(page)];
    if (!pp.chart) return;
    WaitCursor wait;
    pp.chartStale = false;
    pp.chart->removeAllSeries();
    // removeAllSeries deletes the series but leaves the axes. removeAxis hands an axis back to the
    // caller, so it is deleted here; otherwise every refill would add another pair.
    for (QAbstractAxis* a : pp.chart->axes()) {
        pp.chart->removeAxis(a);
        delete a;
    }
    TMyADOQuery& rows = PageRows(page);
    DataGrid* grid = Page(page).grid;
    if (!rows.Active() || p.chart.values.isEmpty()) return;
    const int labelAt = rows.FieldIndex(p.chart.labelField);
    const int valueAt = rows.FieldIndex(p.chart.values[pp.value].field);
    if (labelAt < 0 || valueAt < 0) return;
    // Every row in the grid's order (its sort) is one point; only the labels are thinned.
    const int n = grid->RowCount();
    const int step = ChartLabelStep(n);
    // Only the labels shown are read: every one for a pie or a fully labelled axis.
    const bool everyLabel = p.chart.kind == ChartKind::Pie || step == 1;
    // Starts with n empty strings; with a thinned axis the skipped entries stay empty, and the
    // width check below ignores them.
    QStringList labels(n);
    QList<qreal> values;
    values.reserve(n);
    for (int r = 0; r < n; ++r) {
        // Translates the position in the grid into the row of the query, so the points follow the
        // sort order on screen.
        const int src = grid->Model()->SourceRow(r);
        if (everyLabel || r % step == 0) labels[r] = rows.RawValue(src, labelAt).toString();
        values << Currency::FromVariant(rows.RawValue(src, valueAt)).ToDouble();
    }

    if (p.chart.kind == ChartKind::Pie) {
        auto* series = new QPieSeries;
        for (int r = 0; r < n; ++r) {
            QPieSlice* s = series->append(labels[r], values[r]);
            s->setColor(ChartPointColor(r));
            // Every slice is drawn, but only every step-th one shows its label.
            s->setLabelVisible(r % step == 0);
        }
        pp.chart->addSeries(series);
        return;
    }
    QAbstractAxis* axisX = nullptr;
    if (step == 1) {
        // Every label on the axis. A category axis keeps one entry per text: equal names stay apart.
        auto* categories = new QBarCategoryAxis;
        // Holds the texts already on the axis. A repeated name gets invisible zero-width spaces
        // until it is new: a second "A" gets one, a third gets two, and they still look alike.
        QSet<QString> seen;
        for (QString l : labels) {
            while (seen.contains(l)) l += QChar(0x200B);
            seen.insert(l);
            categories->append(l);
        }
        axisX = categories;
    } else {
        // Too many to read: the points stand at 0, 1, ... and every step-th one is labelled.
        auto* sparse = new QCategoryAxis;
        sparse->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        for (int r = 0; r < n; r += step) sparse->append(labels[r], r);
        // Half a place is left at both ends, so that the first and last bars fit: 100 points give
        // -0.5 to 99.5.
        sparse->setRange(-0.5, n - 0.5);
        sparse->setGridLineVisible(false);
        axisX = sparse;
    }
    // The labels under the chart stand side by side where each fits its share of the chart's
    // width, else upright, so that none is cut ("2026-12…").
    {
        const QFontMetrics metrics(axisX->labelsFont());
        int shown = 0, widest = 0;
        for (const QString& l : labels)
            if (!l.isEmpty()) {
                ++shown;
                widest = std::max(widest, metrics.horizontalAdvance(l));
            }
        // The chart's page may not be laid out yet (filled before it shows): the window's width then.
        const int room = std::max(pp.chartView && pp.chartView->isVisible() ? pp.chartView->width() : 0, width() - 40) - 80;
        // Each label needs its width plus 8 pixels. With room 900 and 12 labels each share is 75,
        // so a widest label of 68 makes 76 and turns them all upright. Testing shown first avoids
        // a division by zero.
        if (shown > 0 && widest + 8 > room / shown) axisX->setLabelsAngle(-90);
    }
    auto* axisY = new QValueAxis;
    // Both axes must belong to the chart before a series can be attached to them; in the same way
    // each series below is added first and attached afterwards.
    pp.chart->addAxis(axisX, Qt::AlignBottom);
    pp.chart->addAxis(axisY, Qt::AlignLeft);
    // Starting at 0 keeps the zero line in view, even when all the values lie far above or below
    // it.
    qreal lo = 0, hi = 0;
    for (qreal v : values) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // A tenth of the span above the highest value (and below the lowest below 0): the values
    // written beside the outermost points stay inside the chart.
    const qreal pad = hi > lo ? (hi - lo) / 10 : 1;
    // Values from -20 to 80 give a pad of 10 and a range of -30 to 90. Without negative values the
    // axis starts exactly at 0, and if all values are 0 it runs from 0 to 1.
    axisY->setRange(lo < 0 ? lo - pad : lo, hi + pad);
    if (p.chart.kind == ChartKind::Line) {
        auto* series = new QLineSeries;
        for (int r = 0; r < n; ++r) series->append(r, values[r]);
        series->setColor(ChartPointColor(0));
        // Each point takes the next chart colour, as the bars do (set at once: one redraw).
        QHash<int, QHash<QXYSeries::PointConfiguration, QVariant>> colours;
        for (int r = 0; r < n; ++r) colours[r][QXYSeries::PointConfiguration::Color] = ChartPointColor(r);
        series->setPointsConfiguration(colours);
        // The values stand beside the points while every axis label is shown; beyond kChartLabels
        // points they would run into one band of overlapping figures (the grid holds them).
        series->setPointLabelsVisible(step == 1);
        series->setPointLabelsFormat(QStringLiteral("@yPoint"));
        pp.chart->addSeries(series);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
        // The markers are hidden, so the colours show on the line: the stretch that ends at a point
        // is drawn in its colour, over the line. Beyond kChartColouredStretches points a stretch is
        // narrower than its own pen and the line stays in the first colour.
        if (n <= kChartColouredStretches) {
            const int width = series->pen().width();
            // Starts at 1 because a stretch needs a point before it: n points give n - 1 extra
            // series, each with two points.
            for (int r = 1; r < n; ++r) {
                auto* stretch = new QLineSeries;
                stretch->append(r - 1, values[r - 1]);
                stretch->append(r, values[r]);
                // Copied from the main line so that the stretch covers it exactly; only the colour
                // differs.
                QPen pen = series->pen();
                pen.setColor(ChartPointColor(r));
                pen.setWidth(width);
                stretch->setPen(pen);
                pp.chart->addSeries(stretch);
                stretch->attachAxis(axisX);
                stretch->attachAxis(axisY);
            }
        }
        return;
    }
    if (n > kChartBarItems) {
        // So many bars that each is narrower than a pixel: the rows are drawn in kChartBarItems
        // stretches of neighbours, each stretch filled from the lowest to the highest of its bars,
        // which is what the bars drawn one by one look like on a screen (a bar per row would take
        // the painter seconds).
        const ChartOutline outline = BarOutline(values, kChartBarItems);
        auto* upper = new QLineSeries;
        auto* lower = new QLineSeries;
        upper->replace(outline.upper);
        lower->replace(outline.lower);
        // Fills the space between the two edges. BarOutline uses row numbers as x, so the area
        // lines up with the axis labels.
        auto* area = new QAreaSeries(upper, lower);
        area->setColor(ChartPointColor(0));
        area->setBorderColor(ChartPointColor(0));
        pp.chart->addSeries(area);
        area->attachAxis(axisX);
        area->attachAxis(axisY);
        return;
    }
    // Bars, each in the next colour: one set per colour, a bar's value in its colour's set and
    // nothing in the others, stacked so that every bar stands alone.
    auto* series = new QStackedBarSeries;
    // With fewer rows than colours, no set is made that would hold nothing but zeros.
    const int colours = std::min(n, int(ChartColors.size()));
    QList<QBarSet*> sets;
    for (int c = 0; c < colours; ++c) {
        auto* set = new QBarSet(QString::number(c));
        set->setColor(ChartPointColor(c));
        QList<qreal> v(n, 0.0);
        // Set c holds every row whose number leaves remainder c: with nine colours, set 2 has rows
        // 2, 11, 20 and so on. The other places stay 0 and add no height to the stack.
        for (int r = c; r < n; r += int(ChartColors.size())) v[r] = values[r];
        set->append(v);
        sets << set;
    }
    series->append(sets);
    series->setLabelsVisible(step == 1);
    pp.chart->addSeries(series);
    series->attachAxis(axisX);
    series->attachAxis(axisY);
}

// ---- Commands

void AnalysisFrame::AddCriteriaWidget(QWidget* widget)
{
    // The filter row ends in "查询" and a stretch.
    QBoxLayout* row = nullptr;
    // The query button may stand in the criteria row or in a row of its own, depending on
    // queryBesideDates, so its row is found by searching the main layout.
    for (int i = 0; i < MainLayout->count() && !row; ++i) {
        auto* l = qobject_cast<QBoxLayout*>(MainLayout->itemAt(i)->layout());
        if (l && BitBtn1 && l->indexOf(BitBtn1) >= 0) row = l;
    }
    if (!row) row = CriteriaBar;
    // The widget goes directly before the query button; if the row does not hold the button, it
    // goes before the row's last item.
    const int at = row->indexOf(BitBtn1);
    row->insertWidget(at >= 0 ? at : std::max(0, row->count() - 1), widget);
}

void AnalysisFrame::ExportClick()
{
    ExportPageClick();
}

GridPrintOptions AnalysisFrame::PrintOptions() const
{
    const int page = CurrentPage();
    const AnalysisPage& p = m_d.pages[size_t(page)];
    // The page's own print title comes first; without one, a window with several pages uses the
    // page's caption and a window with one page the window's caption.
    const QString title = p.printTitle.isEmpty() ? (m_d.pages.size() > 1 ? p.caption : m_d.caption) : p.printTitle;
    GridPrintOptions o;
    // The title goes either into the page header or into the title, never into both.
    if (p.printAt == PrintTitleAt::PageHeader) {
        o.pageHeader = title;
        o.pageHeaderAlignment = Qt::AlignHCenter;
    } else {
        o.title = title;
    }
    return o;
}

void AnalysisFrame::PrintClick()
{
    DataGrid* grid = Page(CurrentPage()).grid;
    // An empty grid is printed only if the descriptor allows it; otherwise the command does
    // nothing.
    if (!m_d.printEmpty && grid->RowCount() == 0) return;
    PreviewGrid(grid, PrintOptions(), this);
}

void AnalysisFrame::OpenRowClick()
{
    const int page = CurrentPage();
    const AnalysisPage& p = m_d.pages[size_t(page)];
    TMyADOQuery& rows = PageRows(page);
    // The button and key exist for the whole window, so a page that cannot open rows, or has none,
    // is passed over here. The row handed on is the query's current record, which the grid's row
    // change keeps in step.
    if (!p.open || !rows.Active() || rows.IsEmpty()) return;
    p.open(*this, rows);
}

// ---- The partner lookup

void AnalysisFrame::PrepareLookup(TMyADOQuery& q, const QString& text)
{
    // Suppliers have their own statement, and theirs is the only search text that is trimmed.
    if (m_d.partners == Partners::Suppliers) {
        PrepareSupplierPicker(q, text.trimmed());
        return;
    }
    const QString& t = text;
    if (customerRecords()) {
        q.SQL.Add(QStringLiteral("select * from CustomerBasic where coalesce(C_Stop, 0) = 0"));
        if (!t.isEmpty()) {
            q.SQL.Add(QStringLiteral(" and (C_ID ilike :pat or C_Name ilike :pat or C_NameShort ilike :pat or C_Tel ilike :pat)"));
            // One bound value serves all four comparisons; the typed text never becomes part of
            // the statement itself.
            q.Param(QStringLiteral("pat"), analysis::AsTypedContainsPattern(t));
        }
        q.SQL.Add(QStringLiteral(" order by C_ID"));
        return;
    }
    // Customers (and members, and suppliers) as id, mc, lx, dh, dz; the text is matched as typed.
    const bool filtered = !t.isEmpty();
    // Builds the condition for one part of the combined list, or nothing when no text was typed.
    // Only fixed column names are inserted into it.
    const auto matching = [filtered](const char* id, const char* name, const char* shortName, const char* tel) {
        return filtered ? QStringLiteral(" and (%1 ilike :pat or %2 ilike :pat or %3 ilike :pat or %4 ilike :pat)")
                              .arg(QLatin1String(id), QLatin1String(name), QLatin1String(shortName), QLatin1String(tel))
                        : QString();
    };
    QStringList parts;
    // The fourth customer column is one of two fixed names, never typed text.
    const QByteArray customerMatch =
        m_d.customerMatchColumn.compare(QStringLiteral("CarNO"), Qt::CaseInsensitive) == 0 ? "CarNO" : "C_Tel";
    // The first part names the columns of the whole union, so the parts after it need no aliases
    // but must keep the same order. ord sorts suppliers (0) before customers (1) and members (2).
    parts << QStringLiteral("select C_ID as id, C_Name as mc, '客户' as lx, C_Tel as dh, C_Address as dz, 1 as ord"
                            " from CustomerBasic where coalesce(C_Stop, 0) = 0 and coalesce(C_ID, '') <> ''")
                 + matching("C_ID", "C_Name", "C_NameShort", customerMatch.constData());
    if (m_d.partners == Partners::CustomersAndMembers || m_d.partners == Partners::All)
        parts << QStringLiteral("select M_ID, M_Name, '会员', M_Tel, M_Address, 2 from Member where coalesce(M_State, 0) = 0")
                     + matching("M_ID", "M_Name", "M_NameShort", "M_Tel");
    if (m_d.partners == Partners::All)
        parts << QStringLiteral("select Provide_id, Provide_Name, '供货商', Provide_Tel, Provide_Address, 0 from ProvideBasic"
                                " where coalesce(Provide_Stop, 0) = 0")
                     + matching("Provide_id", "Provide_Name", "Provide_NameShort", "Provide_Tel");
    q.SQL.Add(QStringLiteral("select * from (") + parts.join(QStringLiteral(" union all ")) +
              QStringLiteral(") t order by ord, id"));
    // Bound only when text was typed, because otherwise the statement contains no :pat.
    if (filtered) q.Param(QStringLiteral("pat"), analysis::AsTypedContainsPattern(t));
}

QString AnalysisFrame::LookupName(TMyADOQuery& lookup)
{
    // Follows the same three cases as the lookup grid and PrepareLookup; a change to one of them
    // must be made in all three places.
    return lookup.FieldByName(m_d.partners == Partners::Suppliers ? "Provide_Name" : customerRecords() ? "C_Name" : "mc")
        .AsString();
}

bool AnalysisFrame::customerRecords() const
{
    // The flag counts for plain customers only; lists that mix in members or suppliers use the
    // combined form.
    return m_d.partners == Partners::Customers && m_d.customerRecords;
}

// ---- Registration

void RegisterAnalysis(AnalysisDescriptor (*make)())
{
    // make is called once here just for the name and again for each window opened, so every window
    // owns a fresh descriptor and shares no state with another.
    const QString className = make().className;
    Nav::RegisterWindow(
        className, [make](QWidget* parent) -> QWidget* { return new AnalysisFrame(make(), parent); }, true);
}

} // namespace analysis
