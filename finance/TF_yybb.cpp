/*
 * Reports business figures by day and by month on two tabs built from the same code, each with its
 * own Page record in m_pages holding the criteria, query, model, grid, filter row and detail
 * labels. RunPage turns the criteria into a summary query; the grid's current row then drives
 * ShowDetail, which runs a second query for that row's period and writes the result into the
 * panel's labels. Those labels are found by caption, so the captions BusinessReport delivers act
 * as keys. Export and print work on the visible tab, PanelReport copies the panel's layout to
 * paper, and the text message is made from the current summary row. The owner's phone numbers live
 * in PhoneMemo, shared by both tabs.
 */
#include "finance/TF_yybb.h"

#include "appkit/ButtonRow.h"
#include "appkit/FormServices.h"
#include "appkit/GridFilterRow.h"
#include "appkit/WaitCursor.h"
#include "appkit/auth/CheckRight.h"
#include "core/db/DataSetModel.h"
#include "core/dm/Globals.h"
#include "finance/analysis/Reports.h"
#include "finance/money/BusinessReport.h"
#include "platform/MsgBox.h"
#include "platform/report/widgets/ReportOutput.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridExport.h"

#include <algorithm>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableView>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

using finance::BusinessFilter;
using finance::BusinessReport;
using finance::BusinessRow;

namespace {

// Reads up to the terminating zero of the literal, as no length is passed.
QString T(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// Text of the first warehouse entry. The queries go by index 0 and pass an empty name instead of
// this text, which is only displayed.
const QString kAllWarehouses = QStringLiteral("所有仓库");

QLabel* blue(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: blue;"));
    return l;
}

// A side caption stood vertically: one character per line.
QLabel* sideCaption(const QString& text, QWidget* parent)
{
    // Splitting at an empty string yields the single characters plus an empty part at both ends;
    // SkipEmptyParts drops those two, which would otherwise add blank lines above and below.
    auto* l = blue(text.split(QString(), Qt::SkipEmptyParts).join(QLatin1Char('\n')), parent);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

TF_yybb::TF_yybb(QWidget* parent) : TDockForm(QStringLiteral("F_yybb"), QStringLiteral("营业报表"), parent)
{
    auto* main = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    const QList<ButtonDef> tools = {
        {"SpeedButton1", u"导出", Qt::Key_F2, [this] { ExportClick(); }},
        {"SpeedButton2", u"打印", Qt::Key_F3, [this] { PrintClick(); }},
        {"SpeedButton3", u"退出", Qt::Key_Escape, [this] { close(); }},
    };
    BuildButtonRow(this, tools, ButtonStyle::Tool, bar);
    main->addWidget(bar);

    auto* note = blue(T(u"说明：本报表只统计营业数据和营业产生的利润。不包括商品调价差异、退货差价、\n"
                        u"其它收入、费用支出这些数据。如果需要更精确的数据，请到“钱流管理”-->\n"
                        u"“经营情况表”中查询。"),
                      this);
    note->setObjectName(QStringLiteral("Label1"));
    main->addWidget(note);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The flag has to be set before buildPage runs, which chooses date format, period menu,
    // captions and columns by it.
    m_pages[Daily].monthly = false;
    m_pages[Monthly].monthly = true;
    // The tabs are added in the order of the page indexes, because CurrentPage hands the tab index
    // straight to m_pages.
    PageControl1->addTab(buildPage(Daily), T(u"营业日报表"));
    PageControl1->addTab(buildPage(Monthly), T(u"营业月报表"));
    main->addWidget(PageControl1, 1);

    auto* status = new QLabel(T(u"  F2-导出 F3-打印 Esc-退出"), this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    main->addWidget(status);

    // The phone editor, over the pages while shown.
    PhonePanel = new QFrame(this);
    PhonePanel->setObjectName(QStringLiteral("Panel3"));
    PhonePanel->setFrameShape(QFrame::Box);
    // Without its own background the pages below would show through the panel.
    PhonePanel->setAutoFillBackground(true);
    auto* pl = new QVBoxLayout(PhonePanel);
    pl->addWidget(new QLabel(T(u"可以设置多个电话，一行一个号码"), PhonePanel));
    PhoneMemo = new QPlainTextEdit(PhonePanel);
    PhoneMemo->setObjectName(QStringLiteral("Memo1"));
    pl->addWidget(PhoneMemo, 1);
    auto* pb = new QHBoxLayout;
    auto* save = new QPushButton(T(u"保存"), PhonePanel);
    save->setObjectName(QStringLiteral("Button5"));
    auto* cancel = new QPushButton(T(u"取消"), PhonePanel);
    cancel->setObjectName(QStringLiteral("Button6"));
    for (QPushButton* b : {save, cancel}) {
        b->setAutoDefault(false);
        pb->addWidget(b);
    }
    pl->addLayout(pb);
    connect(save, &QPushButton::clicked, this, &TF_yybb::SavePhonesClick);
    connect(cancel, &QPushButton::clicked, this, &TF_yybb::CancelPhonesClick);
    PhonePanel->resize(260, 220);
    PhonePanel->hide();

    // The numbers are loaded once, at opening; SmsClick then works from the memo without reading
    // them again. A failure is reported and the window opens with an empty memo.
    try {
        PhoneMemo->setPlainText(BusinessReport::ReadOwnerPhones());
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), T(u"系统信息"), this);
    }
    resize(1000, 560);
}

TF_yybb::~TF_yybb() = default;

// Builds one tab and fills its Page record. The order matters: the splitter comes first because
// both halves are created in it, then grid and model, then the filter row, which needs the grid.
QWidget* TF_yybb::buildPage(int index)
{
    Page& p = m_pages[index];
    auto* page = new QWidget(this);
    page->setObjectName(index == Daily ? QStringLiteral("TabSheet1") : QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(page);
    const QString n = QString::number(index + 1);

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(p.monthly ? T(u"查询月份：") : T(u"查询日期："), page));
    const QDate today = QDate::currentDate();
    // Both editors hold a full date even on the monthly tab, where just year and month are
    // displayed; RunPage passes the dates on together with the monthly flag.
    p.from = new DateEdit(today, page);
    p.to = new DateEdit(today, page);
    // Numbers the editors across both tabs: index 0 gives 1 and 2, index 1 gives 3 and 4.
    p.from->setObjectName(QStringLiteral("DateTimePicker") + QString::number(index * 2 + 1));
    p.to->setObjectName(QStringLiteral("DateTimePicker") + QString::number(index * 2 + 2));
    for (QDateEdit* e : {p.from, p.to}) {
        e->setDisplayFormat(p.monthly ? QStringLiteral("yyyy-MM") : QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
    }
    filters->addWidget(p.from);
    filters->addWidget(new QLabel(T(u"至"), page));
    filters->addWidget(p.to);

    auto* more = new QPushButton(QStringLiteral("..."), page);
    more->setObjectName(QStringLiteral("SpeedButton1") + n);
    more->setToolTip(T(u"更多查询"));
    auto* menu = new QMenu(more);
    menu->setObjectName(QStringLiteral("PeriodMenu") + n);
    if (p.monthly) {
        const QString items[] = {T(u"本月"), T(u"上月"), T(u"本年")};
        // The position in the list is the item number MonthlyPeriodRange receives, so the captions
        // cannot be reordered on their own.
        for (int i = 0; i < 3; ++i)
            menu->addAction(items[i], this, [this, i] { ChooseMonthlyPeriod(i); });
    } else {
        for (Period period : {Period::Today, Period::Yesterday, Period::ThisWeek, Period::ThisMonth, Period::ThisYear})
            menu->addAction(PeriodCaption(period), this, [this, period] { ChooseDailyPeriod(period); });
    }
    more->setMenu(menu);
    filters->addWidget(more);

    filters->addWidget(new QLabel(T(u"仓库名称："), page));
    p.ware = new QComboBox(page);
    p.ware->setObjectName(QStringLiteral("AdvComboBox") + n);
    p.ware->addItem(kAllWarehouses);
    p.ware->addItems(UserWareList);
    p.ware->setCurrentIndex(0);
    // Connected after the list is filled and the index set. Filling an empty combo box changes its
    // current index, and a query started by that would meet a page whose grid and filter row do
    // not exist yet.
    connect(p.ware, &QComboBox::currentIndexChanged, this, [this, index] { RunPage(index); });
    filters->addWidget(p.ware);

    auto* query = new QPushButton(T(u"查询"), page);
    query->setObjectName(QStringLiteral("BitBtn") + n);
    connect(query, &QPushButton::clicked, this, [this, index] { RunPage(index); });
    filters->addWidget(query);
    auto* sms = new QPushButton(T(u"给老板发短信"), page);
    sms->setObjectName(QStringLiteral("RzURLLabel") + n);
    sms->setFlat(true);
    sms->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    sms->setCursor(Qt::PointingHandCursor);
    connect(sms, &QPushButton::clicked, this, [this, index] { SmsClick(index); });
    filters->addWidget(sms);
    auto* phones = new QPushButton(T(u"设置电话"), page);
    phones->setObjectName(QStringLiteral("SetPhones") + n);
    connect(phones, &QPushButton::clicked, this, &TF_yybb::PhonesClick);
    filters->addWidget(phones);
    for (QPushButton* b : {query, sms, phones})
        b->setAutoDefault(false);
    filters->addStretch();
    layout->addLayout(filters);

    p.splitter = new QSplitter(Qt::Horizontal, page);
    p.splitter->setObjectName(QStringLiteral("Splitter") + n);
    // Neither side can be pushed out of sight; the summary keeps half the form's width as the
    // splitter is laid out (the form's own resize comes before its pages are laid out).
    p.splitter->setChildrenCollapsible(false);
    // Lets eventFilter see when the layout gives the splitter its size, which for a tab not shown
    // yet happens later than the form's own resize.
    p.splitter->installEventFilter(this);
    auto* left = new QWidget(p.splitter);
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(new QLabel(T(u"营业数据汇总"), left));
    p.grid = new DataGrid(left);
    p.grid->setObjectName(QStringLiteral("DBGridEh") + n);
    bool first = true;
    // Nine columns in half of a 1280-pixel window: all of them in sight beside the panel, the
    // day ("yyyy-mm-dd") shown whole; the amounts share what is left of the same 616 pixels.
    const int dateWidth = std::max(72, p.grid->View()->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 12);
    const int amountWidth = (616 - dateWidth) / 8;
    // The first column delivered is taken as the period and gets the record count in its footer;
    // the rest are amounts with two decimals and a sum. A new first column in SummaryColumns would
    // therefore be formatted as the period.
    for (const auto& c : BusinessReport::SummaryColumns()) {
        const QString caption = p.monthly ? c.monthly : c.daily;
        if (first) {
            p.grid->AddColumn(QLatin1String(c.field), caption, dateWidth).FooterCount(T(u"记录数："));
            first = false;
        } else {
            p.grid->AddColumn(QLatin1String(c.field), caption, amountWidth, ColumnKind::Money).Decimals(2).FooterSum();
        }
    }
    p.grid->SetReadOnly(true);
    p.model = new TDataSetModel(&p.rows, this);
    p.grid->SetDataModel(p.model);
    p.model->FollowSelection(p.grid->View()->selectionModel());
    p.grid->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view is a scroll area, so the reported position is relative to its viewport and has to
    // be mapped from there, not from the view, whose header would shift the menu.
    connect(p.grid->View(), &QWidget::customContextMenuRequested, this,
            [this, index](const QPoint& at) { showGridMenu(index, Grid(index)->View()->viewport()->mapToGlobal(at)); });
    // The panel follows the current row wherever it goes: a click, the keys, a new query or the
    // filter row; rows without a current one leave it empty.
    connect(p.grid, &DataGrid::currentSourceRowChanged, this, [this, index] { ShowDetail(index); });
    ll->addWidget(buildFilterRow(index, left));
    ll->addWidget(p.grid, 1);
    // The summary has to be added before the panel: halveSplitter gives its two sizes in this
    // order.
    p.splitter->addWidget(left);
    p.splitter->addWidget(buildPanel(index));
    layout->addWidget(p.splitter, 1);
    return page;
}

// Builds the detail side: a grid of captions in column 1 and values in column 2, with a vertical
// section title in column 0. The value labels go into p.values under their caption, where
// ShowDetail and PanelValue look them up.
QWidget* TF_yybb::buildPanel(int index)
{
    Page& p = m_pages[index];
    const QString when = p.monthly ? T(u"当月") : T(u"当日");
    auto* box = new QWidget(p.splitter);
    auto* outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(T(u"营业数据明细"), box));
    head->addStretch();
    auto* print = new QPushButton(T(u"打印"), box);
    print->setObjectName(QStringLiteral("PanelPrint") + QString::number(index + 1));
    print->setAutoDefault(false);
    connect(print, &QPushButton::clicked, this, [this, index] { PrintPanelClick(index); });
    head->addWidget(print);
    outer->addLayout(head);

    p.panel = new QFrame(box);
    p.panel->setObjectName(QStringLiteral("Panel") + QString::number(index + 1));
    static_cast<QFrame*>(p.panel)->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(p.panel);
    g->setVerticalSpacing(2);
    const QStringList formulas = BusinessReport::FormulaTexts(p.monthly);
    // The panel's lines: the two heading lines, then three sections, each closed by its formulas.
    const auto lines = BusinessReport::Panel(BusinessRow(), p.monthly, QString());
    struct Section {
        QString caption;
        int first, last; // indexes into lines
        QStringList formulas;
    };
    const Section sections[] = {
        {T(u"库存情况"), 2, 12, {formulas[0], formulas[1]}},
        {T(u"销售及利润"), 13, 18, {formulas[2]}},
        {when + T(u"营业额"), 19, 26, {formulas[3]}},
    };
    int row = 0;
    // The two heading lines belong to no section and start empty instead of at 0.00.
    for (int i = 0; i < 2; ++i, ++row) {
        g->addWidget(new QLabel(lines[i].first, p.panel), row, 1);
        auto* v = blue(QString(), p.panel);
        p.values.insert(lines[i].first, v);
        g->addWidget(v, row, 2);
    }
    const QStringList red = {T(u"入库总额："), T(u"出库总额："), when + T(u"营业额：")};
    // Here row runs on through lines and formulas. The first section starts at 2, its 11 lines
    // fill rows 2 to 12 and its two formulas 13 and 14, so row ends at 15 and the side caption
    // spans 15 - 2 = 13 rows. The next section starts at 15.
    for (const Section& s : sections) {
        const int top = row;
        for (int i = s.first; i <= s.last; ++i, ++row) {
            auto* caption = new QLabel(lines[i].first, p.panel);
            auto* value = new QLabel(QStringLiteral("0.00"), p.panel);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setMinimumWidth(90);
            if (red.contains(lines[i].first)) {
                caption->setStyleSheet(QStringLiteral("color: red;"));
                value->setStyleSheet(QStringLiteral("color: red;"));
            }
            p.values.insert(lines[i].first, value);
            g->addWidget(caption, row, 1);
            g->addWidget(value, row, 2);
        }
        for (const QString& f : s.formulas)
            g->addWidget(blue(f, p.panel), row++, 1, 1, 2);
        g->addWidget(sideCaption(s.caption, p.panel), top, 0, row - top, 1);
    }
    // The unused row after the last formula takes the spare height, which keeps the lines close
    // together in a tall window.
    g->setRowStretch(row, 1);
    // A page lower than the panel scrolls the panel alone, down to its last formula.
    auto* scroll = new QScrollArea(box);
    scroll->setObjectName(QStringLiteral("PanelScroll") + QString::number(index + 1));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(p.panel);
    outer->addWidget(scroll, 1);
    return box;
}

QWidget* TF_yybb::buildFilterRow(int index, QWidget* parent)
{
    Page& p = m_pages[index];
    // Both callbacks hold a reference to the Page, which therefore must stay at its place in
    // m_pages as long as the filter row lives. The model is looked up when the callback runs.
    p.filters = new GridFilterRow(p.grid, [&p] { return &p.rows; }, [&p] { p.model->Reload(); }, parent);
    p.filters->setObjectName(QStringLiteral("FilterRow") + QString::number(index + 1));
    return p.filters;
}

QLineEdit* TF_yybb::FilterEdit(int page, const QString& field) const
{
    return m_pages[page].filters->EditOf(field);
}

int TF_yybb::CurrentPage() const
{
    return PageControl1->currentIndex();
}

void TF_yybb::SetCurrentPage(int page)
{
    PageControl1->setCurrentIndex(page);
}

// Gives the text as displayed, including the entry for all warehouses, for use in a print title;
// the queries use an empty name in that case.
QString TF_yybb::warehouseText(int page) const
{
    return m_pages[page].ware->currentText();
}

// Runs the summary query of one tab with its present criteria and returns false after a database
// error, which has been reported by then. The query button, a change of warehouse and the period
// menus all end here.
bool TF_yybb::RunPage(int page)
{
    Page& p = m_pages[page];
    BusinessFilter f;
    f.from = p.from->date();
    f.to = p.to->date();
    f.monthly = p.monthly;
    f.warehouse = p.ware->currentIndex() <= 0 ? QString() : p.ware->currentText();
    // The local filter goes with the rows it narrowed.
    for (QLineEdit* edit : p.filters->Edits()) {
        // Clearing an edit would otherwise signal a change and let the filter row work on rows
        // that are about to be replaced.
        const QSignalBlocker quiet(edit);
        edit->clear();
    }
    WaitCursor wait;
    p.rows.Close();
    p.rows.SQL.Clear();
    try {
        BusinessReport::PrepareSummary(p.rows, f);
        p.rows.Open();
    } catch (const EDatabaseError& e) {
        // After a failure the closed query leaves the grid empty, and ShowDetail, finding no
        // active rows, blanks the panel, so no figures of the earlier query stay beside the new
        // criteria.
        p.rows.Close();
        p.model->Reload();
        ShowDetail(page);
        // The message box waits for the user, so the normal pointer has to be back before it
        // opens.
        wait.Restore();
        MsgBox::Error(e.Message(), T(u"系统信息"), this);
        return false;
    }
    p.model->Reload();
    // The grid makes its first row current as it reloads, which moves the panel along; rows it
    // did not move to (none at all) still leave no earlier row's figures behind.
    if (p.grid->CurrentSourceRow() < 0) ShowDetail(page);
    return true;
}

// Changing the dates starts no query by itself, so both ends can be set first and RunPage is
// called once with the complete range.
void TF_yybb::ChooseDailyPeriod(Period period, const QDate& today)
{
    const auto range = PeriodRange(period, today);
    m_pages[Daily].from->setDate(range.first);
    m_pages[Daily].to->setDate(range.second);
    RunPage(Daily);
}

void TF_yybb::ChooseMonthlyPeriod(int item, const QDate& today)
{
    const auto range = analysis::MonthlyPeriodRange(item, today);
    m_pages[Monthly].from->setDate(range.first);
    m_pages[Monthly].to->setDate(range.second);
    RunPage(Monthly);
}

// Fills the panel from a detail query for the period in the grid's current row. Without a current
// row no query is run and a blank BusinessRow clears the earlier figures. It runs when the current
// row changes, from the context menu, on F4, and from RunPage when no row is current.
void TF_yybb::ShowDetail(int page)
{
    Page& p = m_pages[page];
    const QString warehouse = p.ware->currentIndex() <= 0 ? QString() : p.ware->currentText();
    BusinessRow figures; // no current row: a blank panel
    const int row = p.grid->CurrentSourceRow();
    // The row may be left over from a larger result, so it is checked against the rows now open.
    if (p.rows.Active() && row >= 0 && row < p.rows.RecordCount()) {
        // Grid rows count from 0 and records from 1: row 0 is record 1.
        p.rows.SetRecNo(row + 1);
        figures.rq = p.rows.FieldByName("rq").AsString();
        try {
            WaitCursor wait;
            TMyADOQuery detail;
            BusinessReport::PrepareDetail(detail, figures.rq, p.monthly, warehouse);
            detail.Open();
            if (!detail.IsEmpty()) {
                // Read replaces the whole row, the period included, so the summary's key is kept
                // and put back. When the detail query finds nothing, the panel shows this period
                // with otherwise blank figures.
                const QString key = figures.rq;
                figures = BusinessRow::Read(detail);
                figures.rq = key;
            }
        } catch (const EDatabaseError& e) {
            MsgBox::Error(e.Message(), T(u"系统信息"), this);
            return;
        }
    }
    // A caption without a label of its own is passed over.
    for (const auto& [caption, text] : BusinessReport::Panel(figures, p.monthly, warehouse))
        if (QLabel* l = p.values.value(caption)) l->setText(text);
}

QString TF_yybb::PanelValue(int page, const QString& caption) const
{
    const QLabel* l = m_pages[page].values.value(caption);
    return l ? l->text() : QString();
}

void TF_yybb::showGridMenu(int page, const QPoint& globalPos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu") + QString::number(page + 1));
    menu.addAction(T(u"设置显示列"), this, [this, page] { SeTtitle(Grid(page)); });
    menu.addAction(T(u"导    出"), this, &TF_yybb::ExportClick);
    menu.addAction(T(u"打    印"), this, &TF_yybb::PrintClick);
    menu.addAction(T(u"查看明细"), this, [this, page] { ShowDetail(page); });
    menu.exec(globalPos);
}

void TF_yybb::ExportClick()
{
    // Exporting and printing the grid are covered by the same right. It is checked before the test
    // for an empty grid, so a user without the right gets that answer first.
    if (!CheckRight(Right::Other_BusinessReportExport, this)) return;
    const int page = CurrentPage();
    DataGrid* grid = Grid(page);
    if (grid->RowCount() == 0) return;
    ExportGridWithDialog(grid, this, PageControl1->tabText(page));
}

GridPrintOptions TF_yybb::PrintOptions() const
{
    const int page = CurrentPage();
    GridPrintOptions o;
    // Two lines: the tab's name, then the chosen warehouse, for example "营业日报表" above "仓库名称：所有仓库".
    o.title = PageControl1->tabText(page) + QLatin1Char('\n') + T(u"仓库名称：") + warehouseText(page);
    return o;
}

void TF_yybb::PrintClick()
{
    if (!CheckRight(Right::Other_BusinessReportExport, this)) return;
    PreviewGrid(Grid(CurrentPage()), PrintOptions(), this);
}

// Turns the panel into a one-band report by copying the position, size, text and alignment of its
// labels, so the printed sheet follows changes to the panel without a template of its own. Colours
// are not carried over.
Report TF_yybb::PanelReport(int page) const
{
    // Every label of the panel where it lies, in millimetres at the screen's resolution.
    const QWidget* panel = m_pages[page].panel;
    // At 96 dots per inch a pixel is 25.4 / 96 = 0.265 mm, so a label 90 pixels wide becomes about
    // 23.8 mm. The lower bound of 72 limits the scale to 0.353 mm and rules out a division by
    // zero.
    const double mm = 25.4 / std::max(72, panel->logicalDpiX());
    ReportTemplate t;
    t.title = PageControl1->tabText(page);
    ReportBand band;
    band.kind = ReportBandKind::Title;
    double bottom = 0;
    for (const QLabel* l : panel->findChildren<QLabel*>()) {
        // isHidden is true just for labels hidden explicitly, so those on a tab that is not in
        // front are still copied. Labels without text, such as blank heading values, are left out.
        if (l->isHidden() || l->text().isEmpty()) continue;
        const QRect r(l->mapTo(panel, QPoint(0, 0)), l->size());
        ReportObject o;
        o.x = r.x() * mm;
        o.y = r.y() * mm;
        o.w = r.width() * mm;
        o.h = r.height() * mm;
        // A single bracket opens a variable in report text; doubling it keeps a bracket in a
        // caption or formula as plain text.
        o.text = QString(l->text()).replace(QLatin1Char('['), QStringLiteral("[["));
        // Right is tested before centre, and anything else counts as left. The side captions carry
        // AlignCenter, which contains AlignHCenter, and so come out centred.
        o.align = l->alignment() & Qt::AlignRight     ? QStringLiteral("right")
                  : l->alignment() & Qt::AlignHCenter ? QStringLiteral("center")
                                                      : QStringLiteral("left");
        // A side caption has one character per line and needs wrapping to keep its line breaks;
        // single-line labels are kept on one line.
        o.wrap = l->text().contains(QLatin1Char('\n'));
        band.objects << o;
        bottom = std::max(bottom, o.y + o.h);
    }
    band.height = bottom + 2;
    t.bands << band;
    return Report(t);
}

void TF_yybb::PrintPanelClick(int page)
{
    Report report = PanelReport(page);
    ReportOutput::Show(report, ReportOutput::Mode::Preview, this);
}

// Opens the message dialog for the current summary row, or says why it cannot: the refusal depends
// on the numbers in the memo and on whether the query has rows.
void TF_yybb::SmsClick(int page)
{
    Page& p = m_pages[page];
    const QString refusal =
        BusinessReport::OwnerSmsRefusal(PhoneMemo->toPlainText(), p.rows.Active() && !p.rows.IsEmpty());
    if (!refusal.isEmpty()) {
        MsgBox::Info(refusal, T(u"系统信息"), this);
        // Missing numbers can be entered at once, so this one refusal leads straight to the phone
        // editor; the user then has to start the message again.
        if (refusal == BusinessReport::kNoPhones) PhonesClick();
        return;
    }
    const int row = p.grid->CurrentSourceRow();
    // SmsText is fed from the query's current record, so the query is first moved to the row
    // selected in the grid.
    if (row >= 0) p.rows.SetRecNo(row + 1);
    TF_yybb_sms dialog(this);
    dialog.Memo1->setPlainText(BusinessReport::SmsText(BusinessRow::Read(p.rows), p.monthly));
    // The dialog gets a copy of the numbers; changes made there apply to this message and do not
    // come back to the memo.
    dialog.Memo2->setPlainText(PhoneMemo->toPlainText().trimmed());
    dialog.exec();
}

void TF_yybb::PhonesClick()
{
    // Centres the panel: in a form of 1000 by 560 the 260 by 220 panel goes to 370, 170. In a form
    // smaller than the panel the position stays at 0, so its upper left corner remains in sight.
    PhonePanel->move(std::max(0, (width() - PhonePanel->width()) / 2),
                     std::max(0, (height() - PhonePanel->height()) / 2));
    PhonePanel->show();
    // The tabs are siblings of the panel and could otherwise cover it.
    PhonePanel->raise();
    PhoneMemo->setFocus();
}

void TF_yybb::SavePhonesClick()
{
    PhonePanel->hide();
    try {
        BusinessReport::SaveOwnerPhones(PhoneMemo->toPlainText());
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), T(u"系统信息"), this);
    }
}

void TF_yybb::CancelPhonesClick()
{
    PhonePanel->hide();
}

bool TF_yybb::FormKeyDown(QObject* sender, QKeyEvent* event)
{
    // F4 reads the detail of the current row again. The test for no modifiers leaves combinations
    // such as Alt+F4 to the base class.
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) {
        ShowDetail(CurrentPage());
        return true;
    }
    return TDockForm::FormKeyDown(sender, event);
}

// Closing a query leaves its model with rows that are gone, so each model is reloaded right after
// its query is closed.
void TF_yybb::FormClose()
{
    for (Page& p : m_pages) {
        p.rows.Close();
        p.model->Reload();
    }
}

// Half of the form's width changes with the form, so both tabs are divided anew, not just the
// visible one.
void TF_yybb::resizeEvent(QResizeEvent* event)
{
    TDockForm::resizeEvent(event);
    for (int i = 0; i < int(m_pages.size()); ++i)
        halveSplitter(i);
}

// Watches the splitters for a new size and divides the one concerned. The event is passed on to
// the base class, so the splitter still handles its own resize.
bool TF_yybb::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        for (int i = 0; i < int(m_pages.size()); ++i)
            if (watched == m_pages[size_t(i)].splitter) halveSplitter(i);
    return TDockForm::eventFilter(watched, event);
}

void TF_yybb::halveSplitter(int page)
{
    // Each summary takes half of the form's width, the panel the rest of its page.
    QSplitter* s = m_pages[size_t(page)].splitter;
    const int half = width() / 2;
    // A form 1000 wide with a splitter of 980 and a handle of 5 gives 500 to the summary and 475
    // to the panel. A splitter still only 100 wide gives -405 and is left alone. Setting the sizes
    // moves the handle but not the splitter's own width, so the event filter is not triggered
    // again.
    const int rest = s->width() - half - s->handleWidth();
    if (rest <= 0) return; // not laid out yet
    s->setSizes({half, rest});
}

// Shows the prepared message read-only above the numbers it goes to, which can still be edited.
// SmsClick fills both memos before the dialog runs.
TF_yybb_sms::TF_yybb_sms(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_yybb_sms"));
    setWindowTitle(T(u"发送短信"));
    auto* main = new QVBoxLayout(this);
    main->addWidget(new QLabel(T(u"发送短信内容"), this));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    main->addWidget(Memo1, 1);
    main->addWidget(new QLabel(T(u"发送手机号"), this));
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    main->addWidget(Memo2, 1);
    const QList<ButtonDef> buttons = {
        {"Button1", u"发送", QKeySequence(), [this] { SendClick(); }},
        {"Button2", u"退出", Qt::Key_Escape, [this] { reject(); }},
    };
    ButtonRow row = BuildButtonRow(this, buttons);
    Button1 = qobject_cast<QPushButton*>(row.Button(QStringLiteral("Button1")));
    Button2 = qobject_cast<QPushButton*>(row.Button(QStringLiteral("Button2")));
    main->addLayout(row.layout);
    resize(420, 320);
}

// The numbers are taken as they stand in the dialog now. The outcome is shown to the user, and the
// dialog then closes whatever it says; SmsClick does not look at the result.
void TF_yybb_sms::SendClick()
{
    const BusinessReport::SmsOutcome o =
        BusinessReport::SendOwnerSms(Memo2->toPlainText(), Memo1->toPlainText(), CurrentUserName);
    MsgBox::Info(o.Message(), T(u"系统信息"), this);
    accept();
}
