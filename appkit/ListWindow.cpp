/*
 * Runs a query from a bar of criteria and shows its rows in a grid with export, print and open
 * actions. The constructor makes the grid and its model, the subclass adds columns, and Build then
 * lays out the parts the options ask for. The search box, the query button, the period menu and
 * data-change notices all lead to RunQuery, which fills Query through PrepareQuery, reloads the
 * model and calls AfterQuery. When the window sits inside a dialog, showEvent and closeEvent keep
 * the two closing together.
 */
#include "appkit/ListWindow.h"

#include "appkit/FormServices.h"
#include "appkit/GridFilterRow.h"
#include "appkit/WaitCursor.h"
#include "core/db/DataSetModel.h"
#include "core/dm/Globals.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/GridPrinter.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

ListWindow::ListWindow(const QString& formName, const QString& caption, QWidget* parent)
    : TDockForm(formName, caption, parent)
{
    // The grid exists before Build runs, so that a subclass constructor can add its columns in
    // between.
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("DBGridEh1"));
    Grid->SetReadOnly(true);
    Model = new TDataSetModel(&Query, this);
    // The query's current row is the row chosen in the grid (sorted or not), so what a window does
    // with "the current record" acts on the row the user sees chosen.
    connect(Grid, &DataGrid::currentSourceRowChanged, this, [this](int sourceRow) {
        // Source rows count from 0 and record numbers from 1, so row 0 selects record 1. The range
        // test drops a negative row and one beyond the current result.
        if (sourceRow >= 0 && sourceRow < Query.RecordCount()) Query.SetRecNo(sourceRow + 1);
    });
}

ListWindow::~ListWindow() = default;

// Call this once, after the grid's columns are added, since the filter row is made from them. When
// it is called from a subclass constructor, the virtual name lists it asks for resolve to that
// subclass's overrides, but not to those of a class derived further.
void ListWindow::Build(const Options& options)
{
    m_options = options;
    MainLayout = new QVBoxLayout(this);

    // The toolbar.
    QList<ButtonDef> tools = options.toolbar;
    if (tools.isEmpty()) {
        tools.append({"ToolButton1", u"导出", Qt::Key_F2, [this] { ExportClick(); }});
        tools.append({"ToolButton2", u"打印", Qt::Key_F3, [this] { PrintClick(); }});
        if (options.openCaption == QLatin1String("查看明细"))
            tools.append({"ToolButton3", u"查看明细", Qt::Key_F4, [this] { OpenClick(); }});
        else if (!options.openCaption.isEmpty())
            tools.append({"ToolButton3", u"查看单据", Qt::Key_F4, [this] { OpenClick(); }});
        tools.append({"ToolButton4", u"退出", Qt::Key_Escape, [this] { close(); }});
    }
    Toolbar = BuildButtonRow(this, tools, ButtonStyle::Tool);
    MainLayout->addLayout(Toolbar.layout);

    // The criteria bar.
    auto* bar = new QHBoxLayout;
    CriteriaBar = bar;
    if (options.dates) {
        // The pickers start on the dates of the initial period, worked out with the same rules
        // that ChoosePeriod applies later.
        const auto range = PeriodRange(options.initialPeriod, QDate::currentDate(), options.periods);
        auto makeDate = [this](const char* name, const QDate& d) {
            auto* e = new DateEdit(d, this);
            e->setObjectName(QLatin1String(name));
            e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            e->setCalendarPopup(true);
            return e;
        };
        DateTimePicker1 = makeDate("DateTimePicker1", range.first);
        DateTimePicker2 = makeDate("DateTimePicker2", range.second);
        bar->addWidget(new QLabel(options.dateLabel, this));
        bar->addWidget(DateTimePicker1);
        bar->addWidget(new QLabel(QStringLiteral("至"), this));
        bar->addWidget(DateTimePicker2);
        if (options.periodMenu) {
            PeriodButton = new QPushButton(QStringLiteral("更多查询"), this);
            PeriodButton->setObjectName(QStringLiteral("SpeedButton1"));
            // Inside a dialog a push button is auto-default unless told otherwise, and Enter
            // pressed in another field could then click it.
            PeriodButton->setAutoDefault(false);
            PeriodButton->setMenu(BuildPeriodMenu(this, [this](Period p) { ChoosePeriod(p); }));
            bar->addWidget(PeriodButton);
        }
    }
    if (options.warehouses) {
        WareBox = new QComboBox(this);
        WareBox->setObjectName(QStringLiteral("WareBox"));
        WareBox->setMinimumWidth(120);
        bar->addWidget(new QLabel(options.warehouseLabel, this));
        bar->addWidget(WareBox);
        fillChooser(WareBox, options.allWarehouses, WarehouseNames());
    }
    if (options.operators) {
        OperatorBox = new QComboBox(this);
        OperatorBox->setObjectName(QStringLiteral("OperatorBox"));
        OperatorBox->setMinimumWidth(120);
        bar->addWidget(new QLabel(options.operatorLabel, this));
        bar->addWidget(OperatorBox);
        fillChooser(OperatorBox, options.allOperators, OperatorNames());
    }
    if (options.search) {
        SearchEdit = new QLineEdit(this);
        SearchEdit->setObjectName(QStringLiteral("SearchEdit"));
        SearchEdit->setClearButtonEnabled(true);
        bar->addWidget(new QLabel(options.searchLabel, this));
        bar->addWidget(SearchEdit);
        connect(SearchEdit, &QLineEdit::returnPressed, this, [this] { RunQuery(); });
    }
    if (options.queryButton) {
        QueryButton = new QPushButton(QStringLiteral("查询"), this);
        QueryButton->setObjectName(QStringLiteral("Button1"));
        QueryButton->setAutoDefault(false);
        connect(QueryButton, &QPushButton::clicked, this, [this] { RunQuery(); });
        bar->addWidget(QueryButton);
    }
    bar->addStretch();
    MainLayout->addLayout(bar);

    // The grid and its menu.
    Grid->SetDataModel(Model);
    if (options.filterRow) {
        // The callbacks reach Query and Model through this window, which is also the parent of the
        // filter row and so outlives it.
        FilterRow = new GridFilterRow(Grid, [this] { return &Query; }, [this] { Model->Reload(); }, this);
        MainLayout->addWidget(FilterRow);
    }
    // The stretch of 1 gives the grid the spare height; the rows above and below it keep their
    // own.
    MainLayout->addWidget(Grid, 1);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showContextMenu(Grid->mapToGlobal(pos)); });
    Grid->View()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The view is a scroll area and reports the menu position in viewport coordinates, so it is
    // mapped through the viewport; mapping through the view itself would shift the menu by the
    // header's size.
    connect(Grid->View(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { showContextMenu(Grid->View()->viewport()->mapToGlobal(pos)); });
    if (!options.openCaption.isEmpty()) connect(Grid, &DataGrid::rowActivated, this, [this] { OpenClick(); });

    // The status line.
    QString status = options.status;
    // With openCaption "查看单据" the text becomes "  F2-导出 F3-打印 F4-查看单据 Esc-退出"; without it the F4
    // part is left out.
    if (status.isEmpty()) {
        status = QStringLiteral("  F2-导出 F3-打印");
        if (!options.openCaption.isEmpty()) status += QStringLiteral(" F4-") + options.openCaption;
        status += QStringLiteral(" Esc-退出");
    }
    StatusBar1 = new QLabel(status, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    MainLayout->addWidget(StatusBar1);

    if (!options.rereadOn.isEmpty())
        connect(&DataChanges::Instance(), &DataChanges::Changed, this,
                [this](DataKind kind, const QString&) { dataChanged(kind); });
}

// The "all" entry must stay at index 0, because Warehouse() and Operator() treat an index above 0
// as a real choice.
void ListWindow::fillChooser(QComboBox* box, const QString& all, const QStringList& names)
{
    box->clear();
    box->addItem(all);
    box->addItems(names);
    box->setCurrentIndex(0);
}

// On a database error the message is shown and the names read so far are returned, so the window
// still opens, if need be with just the "all" entry.
QStringList ListWindow::WarehouseNames()
{
    QStringList names;
    try {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("select W_Name from WareBasic order by id"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            names << q.FieldByName("W_Name").AsString();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    return names;
}

// Fails in the same way as WarehouseNames: a message, then whatever names were read.
QStringList ListWindow::OperatorNames()
{
    QStringList names;
    try {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("select U_Name from Users order by id"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            names << q.FieldByName("U_Name").AsString();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    return names;
}

// Closes and clears Query before PrepareQuery fills it, so nothing of the previous statement is
// left in the SQL text. Database errors from PrepareQuery and from Open end in the same handler.
bool ListWindow::RunQuery()
{
    WaitCursor wait;
    try {
        Query.Close();
        Query.SQL.Clear();
        PrepareQuery(Query);
        Query.Open();
    } catch (const EDatabaseError& e) {
        Query.Close();
        // The model is reloaded after the close so that the grid stops showing the rows of the
        // earlier run.
        Model->Reload();
        // The normal cursor has to be back before the message box, which waits for the user while
        // the WaitCursor object is still in scope.
        wait.Restore();
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return false;
    }
    // Reached after a successful open. A failed run does not count, and it leaves m_hasRun as it
    // was, so a window that has run before still answers data-change notices.
    m_hasRun = true;
    ++m_runs;
    Model->Reload();
    if (FilterRow) FilterRow->Apply(); // the new rows, narrowed as typed
    // Comes last, so a subclass computes its key numbers after the typed filter has been applied.
    AfterQuery();
    return true;
}

void ListWindow::ReloadGrid()
{
    Model->Reload();
}

// A window without date pickers gets the widest range: from kAllPeriodsStart here to the current
// date in DateTo.
QDate ListWindow::DateFrom() const
{
    return DateTimePicker1 ? DateTimePicker1->date() : kAllPeriodsStart;
}

QDate ListWindow::DateTo() const
{
    return DateTimePicker2 ? DateTimePicker2->date() : QDate::currentDate();
}

void ListWindow::SetDates(const QDate& from, const QDate& to)
{
    if (DateTimePicker1) DateTimePicker1->setDate(from);
    if (DateTimePicker2) DateTimePicker2->setDate(to);
}

// The dates are set before the run because PrepareQuery may read them through DateFrom and DateTo.
// The query also runs when the window has no pickers to set.
void ListWindow::ChoosePeriod(Period period, const QDate& today)
{
    const auto range = PeriodRange(period, today, m_options.periods);
    SetDates(range.first, range.second);
    RunQuery();
}

// Empty means no restriction: there is no chooser, or its "all" entry at index 0 is selected.
QString ListWindow::Warehouse() const
{
    return WareBox && WareBox->currentIndex() > 0 ? WareBox->currentText() : QString();
}

QString ListWindow::Operator() const
{
    return OperatorBox && OperatorBox->currentIndex() > 0 ? OperatorBox->currentText() : QString();
}

QString ListWindow::SearchText() const
{
    return SearchEdit ? SearchEdit->text().trimmed() : QString();
}

QString ListWindow::DayStart(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// Gives an exclusive upper bound, so the whole last day is included whatever the time of a record.
// For 2024-02-28 the result is "2024-02-29 00:00:00", as the step follows the calendar.
QString ListWindow::DayAfter(const QDate& day)
{
    return DayStart(day.addDays(1));
}

// The label is made in Build; before that the text is dropped and StatusText returns an empty
// string.
void ListWindow::SetStatusText(const QString& text)
{
    if (StatusBar1) StatusBar1->setText(text);
}

QString ListWindow::StatusText() const
{
    return StatusBar1 ? StatusBar1->text() : QString();
}

void ListWindow::ExportClick()
{
    // The title is read at the moment of the click, so a caption changed since Build is the one
    // offered.
    const QString name = m_options.exportName.isEmpty() ? windowTitle() : m_options.exportName;
    ExportGridWithDialog(Grid, this, name);
}

void ListWindow::PrintClick()
{
    if (Grid->RowCount() == 0 && !m_options.printEmpty) return;
    GridPrintOptions o;
    o.title = m_options.printTitle.isEmpty() ? windowTitle() : m_options.printTitle;
    PreviewGrid(Grid, o, this);
}

void ListWindow::OpenClick()
{
    // The toolbar, the grid's row activation and the context menu come through here, so OpenRow
    // can count on an open query with at least one record.
    if (m_options.openCaption.isEmpty() || !Query.Active() || Query.IsEmpty()) return;
    OpenRow();
}

void ListWindow::showContextMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("GridMenu"));
    menu.addAction(QStringLiteral("导出"), this, [this] { ExportClick(); });
    menu.addAction(QStringLiteral("打印"), this, [this] { PrintClick(); });
    if (!m_options.openCaption.isEmpty()) menu.addAction(m_options.openCaption, this, [this] { OpenClick(); });
    // Subclass entries land after the shared actions and ahead of the separator.
    AddContextActions(&menu);
    menu.addSeparator();
    menu.addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(Grid); });
    // Blocks until the menu is dismissed, which is why the menu can live on the stack.
    menu.exec(globalPos);
}

void ListWindow::dataChanged(DataKind kind)
{
    // A notice that arrives before the first successful run, is of another kind, or meets unsaved
    // edits is dropped; it is not kept for later.
    if (!m_hasRun || !m_options.rereadOn.contains(kind) || HasUnsavedEdits()) return;
    RunQuery();
}

void ListWindow::FormClose()
{
    // The query is closed first, so the reload leaves the model without rows instead of with those
    // of a closed result.
    Query.Close();
    Model->Reload();
}

// Takes the surrounding dialog down with the window, unless the base class refused the close.
void ListWindow::closeEvent(QCloseEvent* event)
{
    TDockForm::closeEvent(event);
    if (!event->isAccepted() || !m_frame) return;
    QPointer<QDialog> frame = m_frame;
    // Cleared before reject(), because reject() emits finished and the handler from showEvent
    // would otherwise call close() again. When the dialog ended first it is already hidden, so the
    // visibility test skips a second reject().
    m_frame = nullptr;
    if (frame->isVisible()) frame->reject();
}

void ListWindow::showEvent(QShowEvent* event)
{
    TDockForm::showEvent(event);
    auto* frame = qobject_cast<QDialog*>(parentWidget());
    // A window of its own that merely has a dialog as parent, and a docked one, are not tied to
    // it. The comparison with m_frame prevents a second connection when the window is hidden and
    // shown again.
    if (!frame || isWindow() || IsDocked() || frame == m_frame) return;
    m_frame = frame;
    connect(frame, &QDialog::finished, this, [this, frame] {
        // Still equal when the dialog ended by itself, for instance by its title bar; closing the
        // window then runs its normal close path.
        if (m_frame == frame) close();
    });
}

// Wraps the window without showing anything; the caller runs the dialog. Adding the window to the
// layout makes the dialog its parent, so destroying the returned dialog also deletes the window.
// That direct parent link is what showEvent looks for.
std::unique_ptr<QDialog> ListWindow::InDialog(ListWindow* window, QWidget* parent)
{
    auto frame = std::make_unique<QDialog>(parent);
    frame->setObjectName(window->objectName());
    frame->setWindowTitle(window->windowTitle());
    // The size is taken before the layout takes over the window's geometry.
    frame->resize(window->size());
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(window);
    return frame;
}
