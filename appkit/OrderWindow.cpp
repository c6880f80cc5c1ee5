/*
 * Edits one order on a sheet page and lists saved orders, with their lines, on a query page. The
 * constructor makes the controls, and BuildOrder must follow it to add the columns, connect the
 * two queries to their grids and set m_orderBuilt, without which saving and querying return at
 * once. RunQuery fills m_orders, and a change of row reaches CurrentOrderChanged, which loads that
 * order's lines into m_orderLines. ModifyClick carries a listed order back to the sheet and notes
 * its number in m_takenOrder. SaveOrder compares against that number to choose between asking to
 * overwrite and taking a fresh number, and NextSheet clears it.
 */
#include "appkit/OrderWindow.h"

#include "appkit/FormServices.h"
#include "appkit/GridFilterRow.h"
#include "appkit/PeriodMenu.h"
#include "appkit/PrintDispatch.h"
#include "appkit/TypedField.h"
#include "appkit/WaitCursor.h"
#include "appkit/auth/CheckRight.h"
#include "core/db/DataSetModel.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentNumbers.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridExport.h"
#include "platform/widgets/GridPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Makes a date box set to today; the fixed display format keeps the delivery date and both query
// dates looking alike whatever the system locale.
QDateEdit* DateBox(QWidget* owner, const char* name)
{
    auto* d = new DateEdit(QDate::currentDate(), owner);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

QPushButton* Button(QWidget* owner, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    // In a dialog, an auto-default button is pressed by Enter. Both flags are off so that Enter in
    // a field, which AdvEdit17 uses to run the query, does not press a button as well.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

TOrderWindow::TOrderWindow(const QString& formName, const QString& caption, const QString& sheetCaption,
                           const QString& partySearchCaption, const QString& receivedCaption,
                           const QString& handOverCaption, QWidget* parent)
    : TDocumentWindow(formName, caption, sheetCaption, parent)
    , m_orders(std::make_unique<TMyADOQuery>())
    , m_orderLines(std::make_unique<TMyADOQuery>())
{
    // Comes before BuildOrder, which sets DateTimePicker1, and gives the sheet its delivery,
    // amount and deposit fields.
    BuildOrderHeader();
    // The party's contact and phone are shown as stored.
    AdvEdit3->setReadOnly(true);
    AdvEdit2->setReadOnly(true);
    // The line commands speak of goods ("商品"); the line list's menu offers them with the save.
    const struct {
        QToolButton* button;
        const char16_t* caption;
        const char16_t* hint;
        // A member pointer of the base class, so where the method is virtual a subclass's override
        // is the one run from the menu.
        void (TDocumentWindow::*run)();
    } commands[] = {{SpeedButton2, u"添加商品", u"快捷键F8", &TDocumentWindow::AddClick},
                    {SpeedButton3, u"修改商品", u"快捷键F9", &TDocumentWindow::EditClick},
                    {SpeedButton4, u"删除商品", u"快捷键F10", &TDocumentWindow::DeleteClick}};
    // The menu's former first entry. Inserting before it puts the new ones on top in the order of
    // the calls: add, edit, delete, save, separator. On an empty menu value(0) is null, and Qt
    // then appends instead.
    QAction* first = GridMenu->actions().value(0);
    for (const auto& c : commands) {
        c.button->setText(QString::fromUtf16(c.caption));
        c.button->setToolTip(QString::fromUtf16(c.hint));
        auto* a = new QAction(QString::fromUtf16(c.caption), GridMenu);
        connect(a, &QAction::triggered, this, c.run);
        GridMenu->insertAction(first, a);
    }
    auto* save = new QAction(QStringLiteral("保    存"), GridMenu);
    connect(save, &QAction::triggered, this, [this] { SaveClick(); });
    GridMenu->insertAction(first, save);
    GridMenu->insertSeparator(first);
    // An order has no sheet template of its own to design; its remark is the order's "备    注：".
    for (QAction* a : GridMenu->actions())
        if (a->text() == QStringLiteral("单据设置")) a->setVisible(false);
    // Found by its object name, so renaming the label where it is made would leave the old text
    // standing without any error.
    if (auto* l = findChild<QLabel*>(QStringLiteral("RemarkLabel"))) l->setText(QStringLiteral("备    注："));
    BuildQueryPage(partySearchCaption, receivedCaption, handOverCaption);
    // Connected once both pages exist, so adding the query page in BuildQueryPage does not reach
    // PageChanged.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TOrderWindow::PageChanged);
}

// Defined here, where TMyADOQuery is a complete type, because the unique_ptr members need that to
// delete their queries.
TOrderWindow::~TOrderWindow() = default;

void TOrderWindow::BuildOrderHeader()
{
    // No invoice on an order: its place holds the delivery date.
    if (auto* l = findChild<QLabel*>(QStringLiteral("InvoiceLabel"))) l->hide();
    AdvEdit7->hide();
    DateTimePicker1 = DateBox(this, "DateTimePicker1");
    AdvEdit15 = new QLineEdit(this);
    AdvEdit15->setObjectName(QStringLiteral("AdvEdit15"));
    AdvEdit15->setReadOnly(true);
    AdvEdit15->setAlignment(Qt::AlignRight);
    AdvEdit5 = new QLineEdit(QStringLiteral("0.00"), this);
    AdvEdit5->setObjectName(QStringLiteral("AdvEdit5"));
    AdvEdit5->setAlignment(Qt::AlignRight);
    // Puts a caption and its field side by side in row 3 of the header grid. The given column is
    // the caption's and the field takes the next, so the calls use 0, 2 and 4 to fill columns 0 to
    // 5 without overlap.
    auto pair = [this](const char* name, const QString& caption, QWidget* field, int column) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(name));
        HeaderGrid->addWidget(l, 3, column);
        HeaderGrid->addWidget(field, 3, column + 1);
    };
    pair("DeliveryLabel", QStringLiteral("交货日期："), DateTimePicker1, 0);
    pair("OrderAmountLabel", QStringLiteral("订货金额："), AdvEdit15, 2);
    pair("DepositLabel", QStringLiteral("预付订金："), AdvEdit5, 4);
    // The deposit is money with two decimals; a text that is no deposit stays as typed, to be refused
    // by the save.
    connect(AdvEdit5, &QLineEdit::editingFinished, this, [this] {
        // A valid entry is rewritten with two decimals, so "12.5" becomes "12.50" and an emptied
        // field "0.00". The Peek must come first: Deposit() turns unreadable text into zero, which
        // would wipe out what was typed.
        if (TypedField::Peek(AdvEdit5, DepositRule())) AdvEdit5->setText(Deposit().ToString(2));
    });
}

// Builds the page and connects its signals while m_orderOptions still holds its defaults. Whatever
// depends on the options is therefore read inside the handlers when they run, and not here.
void TOrderWindow::BuildQueryPage(const QString& partySearchCaption, const QString& receivedCaption,
                                  const QString& handOverCaption)
{
    // Made without a parent; addTab below hands it to the tab widget, which then owns it together
    // with the controls created on it.
    QueryPage = new QWidget;
    QueryPage->setObjectName(QStringLiteral("TabSheet2"));
    auto* layout = new QVBoxLayout(QueryPage);

    auto* filters = new QHBoxLayout;
    DateTimePicker3 = DateBox(QueryPage, "DateTimePicker3");
    DateTimePicker4 = DateBox(QueryPage, "DateTimePicker4");
    SpeedButton9 = new QToolButton(QueryPage);
    SpeedButton9->setObjectName(QStringLiteral("SpeedButton9"));
    SpeedButton9->setText(QStringLiteral("更多查询"));
    AdvEdit17 = new QLineEdit(QueryPage);
    AdvEdit17->setObjectName(QStringLiteral("AdvEdit17"));
    CheckBox1 = new QCheckBox(receivedCaption, QueryPage);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    BitBtn1 = Button(QueryPage, "BitBtn1", QStringLiteral("查询"));
    filters->addWidget(new QLabel(QStringLiteral("查询日期："), QueryPage));
    filters->addWidget(DateTimePicker3);
    filters->addWidget(new QLabel(QStringLiteral("至"), QueryPage));
    filters->addWidget(DateTimePicker4);
    filters->addWidget(SpeedButton9);
    filters->addWidget(new QLabel(partySearchCaption, QueryPage));
    filters->addWidget(AdvEdit17);
    filters->addWidget(CheckBox1);
    filters->addWidget(BitBtn1);
    filters->addStretch();
    layout->addLayout(filters);

    auto* commands = new QHBoxLayout;
    BitBtn2 = Button(QueryPage, "BitBtn2", QStringLiteral("查看单据"));
    BitBtn3 = Button(QueryPage, "BitBtn3", QStringLiteral("修改"));
    BitBtn4 = Button(QueryPage, "BitBtn4", QStringLiteral("删除"));
    BitBtn5 = Button(QueryPage, "BitBtn5", handOverCaption);
    BitBtn6 = Button(QueryPage, "BitBtn6", QStringLiteral("导出"));
    BitBtn7 = Button(QueryPage, "BitBtn7", QStringLiteral("打印"));
    BitBtn8 = Button(QueryPage, "BitBtn8", QStringLiteral("退出"));
    for (QPushButton* b : {BitBtn2, BitBtn3, BitBtn4, BitBtn5, BitBtn6, BitBtn7, BitBtn8})
        commands->addWidget(b);
    commands->addStretch();
    layout->addLayout(commands);

    DBGridEh2 = new DataGrid(QueryPage);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->SetReadOnly(true);
    DBGridEh2->SetRowSelect(true);
    // The stretch factors 2 here and 1 for the line grid share the spare height, two thirds to the
    // orders and one third to their lines.
    layout->addWidget(DBGridEh2, 2);
    DetailLabel = new QLabel(QueryPage);
    DetailLabel->setObjectName(QStringLiteral("DetailLabel"));
    layout->addWidget(DetailLabel);
    DBGridEh3 = new DataGrid(QueryPage);
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    DBGridEh3->SetReadOnly(true);
    DBGridEh3->SetRowSelect(true);
    layout->addWidget(DBGridEh3, 1);
    // Added after the sheet page. PageChanged takes index 0 for the sheet, so the query page must
    // not be moved in front of it.
    PageControl1->addTab(QueryPage, QStringLiteral("订单查询"));

    auto* listMenu = new QMenu(this);
    listMenu->setObjectName(QStringLiteral("PopupMenu2"));
    listMenu->addAction(QStringLiteral("查看单据"), this, &TOrderWindow::ViewClick);
    listMenu->addAction(QStringLiteral("修改"), this, &TOrderWindow::ModifyClick);
    listMenu->addAction(QStringLiteral("删除"), this, &TOrderWindow::DeleteOrderClick);
    listMenu->addAction(handOverCaption, this, &TOrderWindow::HandOverClick);
    listMenu->addAction(QStringLiteral("导出"), this, &TOrderWindow::QueryExportClick);
    listMenu->addAction(QStringLiteral("打印"), this, &TOrderWindow::QueryPrintClick);
    listMenu->addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(DBGridEh2); });
    DBGridEh2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh2, &QWidget::customContextMenuRequested, this, [this, listMenu](const QPoint& p) {
        // Tested at each right click, because the subclass's choice arrives with BuildOrder, after
        // this connection is made.
        if (m_orderOptions.listMenu) listMenu->popup(DBGridEh2->mapToGlobal(p));
    });

    // Choosing a period overwrites both query dates and runs the query at once, so no press of
    // "查询" is needed; the range is counted from today's date at the moment of the choice.
    QMenu* periods = BuildPeriodMenu(this, [this](Period p) {
        const QPair<QDate, QDate> r = PeriodRange(p, QDate::currentDate());
        DateTimePicker3->setDate(r.first);
        DateTimePicker4->setDate(r.second);
        RunQuery();
    });
    connect(SpeedButton9, &QToolButton::clicked, this,
            [this, periods] { periods->popup(SpeedButton9->mapToGlobal(QPoint(0, SpeedButton9->height()))); });
    connect(BitBtn1, &QPushButton::clicked, this, &TOrderWindow::RunQuery);
    connect(AdvEdit17, &QLineEdit::returnPressed, this, &TOrderWindow::RunQuery);
    connect(CheckBox1, &QCheckBox::clicked, this, [this] {
        // With the option off, the tick is simply picked up by the next RunQuery, which reads the
        // box itself.
        if (m_orderOptions.receivedBoxRuns) RunQuery();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &TOrderWindow::ViewClick);
    connect(BitBtn3, &QPushButton::clicked, this, &TOrderWindow::ModifyClick);
    connect(BitBtn4, &QPushButton::clicked, this, &TOrderWindow::DeleteOrderClick);
    connect(BitBtn5, &QPushButton::clicked, this, &TOrderWindow::HandOverClick);
    connect(BitBtn6, &QPushButton::clicked, this, &TOrderWindow::QueryExportClick);
    connect(BitBtn7, &QPushButton::clicked, this, &TOrderWindow::QueryPrintClick);
    connect(BitBtn8, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGridEh2, &DataGrid::rowActivated, this, [this](int) { ViewClick(); });
    // Keeps the lower grid in step with the list: moving to another order reloads its lines.
    connect(DBGridEh2, &DataGrid::currentSourceRowChanged, this, [this](int) { CurrentOrderChanged(); });
}

// Adds the columns of the sheet's lines and of the order list. It reads field names and captions
// from m_orderOptions, so BuildOrder must store the options first.
void TOrderWindow::AddOrderColumns()
{
    const OrderOptions& opts = m_orderOptions;
    DataGrid* g = DBGridEh1;
    // The footer caption sits under this column and the count under the next one, so the two read
    // together as one text; keep these columns adjacent. The order list below does the same with
    // "id" and "Date_Time".
    g->AddColumn(QStringLiteral("P_ID"), QStringLiteral("商品编码"), 90).FooterText(QStringLiteral("记录数："));
    g->AddColumn(QStringLiteral("P_Name"), QStringLiteral("商品名称"), 150).FooterCount();
    g->AddColumn(QStringLiteral("T_P_Unit"), QStringLiteral("单位"), 50);
    g->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
    g->AddColumn(QStringLiteral("ph"), QStringLiteral("批号"), 80);
    g->AddColumn(QStringLiteral("Useful_Life"), QStringLiteral("有效期"), 90);
    // Shown with two decimals as every price of the sheets; the cell's editor holds the price as stored.
    g->AddColumn(QStringLiteral("dj"), QStringLiteral("单价"), 70, ColumnKind::Money)
        .Editable()
        .Button([this] { PriceChooserClick(); });
    g->AddColumn(QStringLiteral("sl"), QStringLiteral("数量"), 60, ColumnKind::Number).Editable().FooterSum();
    g->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("P_Address"), QStringLiteral("生产厂商"), 150);
    g->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 100).Editable();

    DataGrid* o = DBGridEh2;
    o->AddColumn(QStringLiteral("id"), QStringLiteral("单据号"), 150).FooterText(QStringLiteral("记录数："));
    o->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("日期"), 90, ColumnKind::Date).FooterCount();
    // The field name comes from the partner table in the options, and the heading is put together:
    // printParty "供货商" gives "供货商名称".
    o->AddColumn(opts.party->name, opts.printParty + QStringLiteral("名称"), 150);
    o->AddColumn(QStringLiteral("W_Name"), opts.printWarehouse, 80);
    o->AddColumn(QStringLiteral("Personnel_Name"), QStringLiteral("经办人"), 70);
    o->AddColumn(QStringLiteral("zsl"), QStringLiteral("商品总数"), 70, ColumnKind::Number).FooterSum();
    o->AddColumn(QStringLiteral("zje"), QStringLiteral("订货总额"), 80, ColumnKind::Money).FooterSum();
    o->AddColumn(QStringLiteral("yfje"), QStringLiteral("预付金额"), 80, ColumnKind::Money).FooterSum();
    o->AddColumn(QStringLiteral("SaveZT"), opts.stateCaption, 60, ColumnKind::Check);
    o->AddColumn(QStringLiteral("dj_bz"), QStringLiteral("备注"), 120);
    o->AddColumn(QStringLiteral("JhRQ"), QStringLiteral("交货日期"), 90, ColumnKind::Date).Hidden();
    // Keeps the first two columns, number and date, in place while the rest scroll sideways; a
    // column inserted before them would change which ones stay.
    o->SetFrozenColumns(2);
}

void TOrderWindow::BuildOrder(const OrderOptions& options)
{
    // Stored before anything else, since AddOrderColumns and the handlers of the query page read
    // this copy and not the argument.
    m_orderOptions = options;
    AddOrderColumns();
    // A second copy, so the switches forced below reach Build without altering the options kept in
    // m_orderOptions.
    Options o = options.sheet;
    o.parking = false; // an order is saved as an order, never parked or posted
    o.amounts = false;
    o.labels = false;
    o.postRight.reset();
    o.openSheetRight.reset();
    o.orderRight.reset();
    o.postedPage = -1;
    o.printDirect = true;
    CheckBox4->hide();
    Build(o);
    {
        // Setting the starting date is no edit by the user, so the change signal is held back for
        // this block.
        QSignalBlocker block(DateTimePicker1);
        DateTimePicker1->setDate(QDate::currentDate());
    }
    DateTimePicker3->setDate(QDate::currentDate());
    DateTimePicker4->setDate(QDate::currentDate());
    m_ordersModel = new TDataSetModel(m_orders.get(), this);
    DBGridEh2->SetDataModel(m_ordersModel);
    // The filter row gets the query through a function and calls the second one after filtering:
    // the model is reloaded, the first order selected if there is one, and the lines refreshed, so
    // the lower grid does not keep showing an order that was filtered out.
    OrderFilter = new GridFilterRow(DBGridEh2, [this] { return m_orders.get(); }, [this] {
        m_ordersModel->Reload();
        if (m_orders->RecordCount() > 0) DBGridEh2->SetCurrentSourceRow(0);
        CurrentOrderChanged();
    }, QueryPage);
    OrderFilter->setObjectName(QStringLiteral("OrderFilterRow"));
    // Places the filter row directly above the order grid by looking up the grid's position, which
    // stays right if rows are added to the layout above it.
    if (auto* l = qobject_cast<QVBoxLayout*>(QueryPage->layout())) l->insertWidget(l->indexOf(DBGridEh2), OrderFilter);
    m_linesModel = new TDataSetModel(m_orderLines.get(), this);
    DBGridEh3->SetDataModel(m_linesModel);
    DetailLabel->setText(options.detailCaption);
    // Set once the models and the filter row exist. Calls of LinesShown made earlier, during Build
    // for instance, return without effect, so it is called again on the next line to show the
    // first order amount.
    m_orderBuilt = true;
    LinesShown();
    PageControl1->setCurrentIndex(0);
}

// ---- Pages and keys ---------------------------------------------------------------------------

void TOrderWindow::ShowQueryPage()
{
    PageControl1->setCurrentWidget(QueryPage);
}

void TOrderWindow::ShowSheetPage()
{
    PageControl1->setCurrentWidget(SheetPage);
}

// Assumes that the sheet is the tab with index 0. The shortcuts are found by their key, so any
// other F10 shortcut below this window is switched along with the sheet's.
void TOrderWindow::PageChanged(int index)
{
    // F10 (a shortcut of the sheet) deletes lines only while the sheet is shown.
    for (QShortcut* s : findChildren<QShortcut*>())
        if (s->key() == QKeySequence(Qt::Key_F10)) s->setEnabled(index == 0);
}

bool TOrderWindow::FormKeyDown(QObject* sender, QKeyEvent* event)
{
    // Off the sheet page, false leaves the key unhandled here, so keys meant for editing lines
    // cannot act on a sheet the user does not see. Esc still goes to the base.
    if (PageControl1->currentWidget() != SheetPage && event->key() != Qt::Key_Escape) return false;
    return TDocumentWindow::FormKeyDown(sender, event);
}

// ---- The sheet --------------------------------------------------------------------------------

TypedField::Rule TOrderWindow::DepositRule()
{
    TypedField::Rule rule;
    rule.emptyIsZero = true; // no deposit
    return rule;
}

Currency TOrderWindow::Deposit() const
{
    // Reads " 12.3 " as 12.30, and text that is no figure as zero. Zero can thus hide a typing
    // error, which is why SaveClick and SaveOrder test the field with TypedField::Read before they
    // use this value.
    return Currency::Parse(AdvEdit5->text().trimmed()).value_or(Currency()).Rounded(2);
}

docs::OrderHeader TOrderWindow::OrderHeaderNow() const
{
    // The shared fields come from the base's header and the order's own are added to them. The
    // date is the one held by Sheet(), which goes with its number, and the deposit is already
    // rounded to two decimals.
    const docs::SheetHeader s = Header();
    docs::OrderHeader h;
    h.partyId = s.partyId;
    h.partyName = s.partyName;
    h.warehouse = s.warehouse;
    h.employee = s.employee;
    h.settlement = s.settlement;
    h.remark = s.remark;
    h.date = Sheet().Date();
    h.deliveryDate = DateTimePicker1->date();
    h.deposit = Deposit();
    return h;
}

void TOrderWindow::LinesShown()
{
    // BuildOrder makes up for a call dropped here by calling once more when it is done.
    if (!m_orderBuilt) return;
    AdvEdit15->setText(Amounts().due.ToString(2));
}

// Checks in the order right, deposit, missing entries, base checks, and stops at the first that
// fails; SaveOrder does the writing.
void TOrderWindow::SaveClick()
{
    if (!m_orderBuilt) return;
    // A right left unset in the options means that no check is made; the query and edit rights
    // work the same way.
    if (m_orderOptions.saveRight && !CheckRight(*m_orderOptions.saveRight, this)) return;
    // A deposit that is no figure, or below 0, is refused before anything else is asked for.
    if (!TypedField::Read(AdvEdit5, DepositRule())) return;
    const docs::OrderHeader h = OrderHeaderNow();
    QString text;
    QWidget* focus = nullptr;
    // One gap is reported at a time, with the focus put on the control that fills it; after
    // correcting it the user saves again and meets the next.
    switch (docs::MissingForOrder(h, LineCount())) {
    case docs::OrderGap::None: break;
    case docs::OrderGap::Lines: text = QStringLiteral("请选择商品信息！"), focus = DBGridEh1; break;
    case docs::OrderGap::Party: text = Opts().noPartyText, focus = AdvEdit1; break;
    case docs::OrderGap::Warehouse: text = Opts().noWarehouseText, focus = AdvComboBox1; break;
    case docs::OrderGap::Employee: text = QStringLiteral("请选择经办人！"), focus = AdvComboBox2; break;
    case docs::OrderGap::Settlement: text = Opts().noSettlementText, focus = AdvComboBox3; break;
    }
    // An empty text stands for "nothing missing". The texts taken from Opts() must therefore not
    // be empty, or their gap would not stop the save.
    if (!text.isEmpty()) {
        MsgBox::Info(text, QStringLiteral("系统信息"), this);
        focus->setFocus();
        return;
    }
    if (!CheckSheet()) return;
    // Remembers the party under this window's object name when a key is configured. It is written
    // before SaveOrder, so it is kept even if the overwrite question is then answered with no.
    if (!Opts().partySetupKey.isEmpty())
        IniFile(AppHome::FilePath(QString::fromLatin1(AppHome::SysSetupIni)))
            .WriteString(objectName(), Opts().partySetupKey, PartyId);
    SaveOrder();
}

bool TOrderWindow::SaveOrder()
{
    // Repeated from SaveClick because this method is public and can be called without it. False is
    // returned here, on a refused overwrite and on a database error; in these cases the sheet
    // stays open with its entries.
    if (!TypedField::Read(AdvEdit5, DepositRule())) return false;
    const int kind = Opts().kind.sheetKind;
    try {
        if (docs::OrderExists(Sheet().Number(), kind)) {
            // Example: with order A taken in by "修改", saving under A asks before overwriting. If A
            // exists but m_takenOrder is empty or names another order, nothing is asked and the
            // number changes.
            if (Sheet().Number() != m_takenOrder) {
                // Not the order taken into this sheet: it is never offered for overwriting; the
                // sheet goes on under a fresh number of its day.
                Sheet().ChangeDate(Sheet().Date());
                AdvEdit6->setText(Sheet().Number());
            } else if (!MsgBox::YesNo(m_orderOptions.overwriteQuestion, QStringLiteral("系统提示"), this)) {
                return false;
            }
        }
        // Starts after the question, so the dialog is not shown under a wait cursor, and ends with
        // the try block before any error message.
        WaitCursor wait;
        // The number is read from Sheet() again, since ChangeDate above may have replaced the one
        // that was tested.
        docs::SaveOrder(Sheet().Number(), kind, OrderHeaderNow());
    } catch (const EDatabaseError& e) {
        MsgBox::Info(e.Message(), QStringLiteral("保存失败"), this);
        return false;
    }
    // The line dataset still holds the saved lines: the print comes from it; its failure leaves
    // the order saved.
    if (CheckBox2->isChecked() && !Opts().sheetReport.isEmpty()) {
        // Must be set before PrintValues() is called below, which leaves out "联系地址" while the flag
        // is on. It is cleared after the catch, so a failed print cannot leave it set for later
        // prints.
        m_printingAfterSave = true;
        SheetPrint p;
        p.report = Opts().sheetReport;
        p.rows = &Lines();
        p.values = PrintValues();
        p.mode = PrintMode::Print;
        try {
            PrintSheet(p, this);
        } catch (...) {
        }
        m_printingAfterSave = false;
    }
    // Has to follow the print, which reads the lines and header fields of the sheet just saved.
    // True reports the number as used up.
    NextSheet(true);
    return true;
}

void TOrderWindow::NextSheet(bool numberUsed)
{
    // The next sheet belongs to no stored order. A number left here would let SaveOrder offer to
    // overwrite that order from an unrelated sheet.
    m_takenOrder.clear();
    TDocumentWindow::NextSheet(numberUsed);
    AdvEdit5->setText(Currency().ToString(2));
}

// ---- The query page ---------------------------------------------------------------------------

bool TOrderWindow::CurrentOrder() const
{
    if (!m_orders->Active() || m_orders->IsEmpty()) return false;
    const int row = DBGridEh2->CurrentSourceRow();
    if (row < 0 || row >= m_orders->RawRowCount()) return false;
    // Grid rows count from 0 and records from 1, so row 0 is record 1. Besides answering yes or
    // no, this moves m_orders to the selected order; callers rely on it when they read fields by
    // name right afterwards.
    m_orders->SetRecNo(row + 1);
    return true;
}

// Reloads the list from the dates, party text and received box as they stand now. Deleting and
// handing over end with it too, so the query right is tested there as well.
void TOrderWindow::RunQuery()
{
    if (!m_orderBuilt) return;
    if (m_orderOptions.queryRight && !CheckRight(*m_orderOptions.queryRight, this)) return;
    {
        WaitCursor wait;
        // The query is closed and its old SQL cleared before the new statement is prepared, so
        // nothing of the last run remains in it.
        m_orders->Close();
        m_orders->SQL.Clear();
        docs::PrepareOrderList(*m_orders, *m_orderOptions.party, Opts().kind.sheetKind, DateTimePicker3->date(),
                               DateTimePicker4->date(), AdvEdit17->text().trimmed(), CheckBox1->isChecked());
        m_orders->Open();
        m_ordersModel->Reload();
        // The new rows come in unfiltered; applying again makes the list match what the filter row
        // still shows.
        OrderFilter->Apply();
    }
    if (m_orders->RecordCount() > 0) DBGridEh2->SetCurrentSourceRow(0);
    // Called directly because an empty result selects no row, and the lines and number of the
    // previous order would otherwise stay on screen.
    CurrentOrderChanged();
}

void TOrderWindow::CurrentOrderChanged()
{
    if (!m_orderBuilt) return;
    QString id;
    if (CurrentOrder()) id = m_orders->FieldByName("id").AsString();
    DetailLabel->setText(m_orderOptions.detailCaption + id);
    // No current order: the line query is closed, the label keeps its bare caption, and the reload
    // below empties the lower grid.
    if (id.isEmpty()) {
        m_orderLines->Close();
    } else {
        docs::OpenOrderLines(*m_orderLines, id, Opts().kind.sheetKind);
    }
    m_linesModel->Reload();
}

QVariantMap TOrderWindow::PrintValues() const
{
    const OrderOptions& o = m_orderOptions;
    // Starts from the base's values; an insert under a name already present replaces the base's
    // entry. The names are what the report looks up, so they must stay the same as in
    // OrderPrintValues.
    QVariantMap v = TDocumentWindow::PrintValues();
    v.insert(o.printParty, AdvEdit1->text());
    v.insert(QStringLiteral("联系人"), AdvEdit3->text());
    v.insert(QStringLiteral("联系电话"), AdvEdit2->text());
    if (!PrintingAfterSave()) v.insert(QStringLiteral("联系地址"), AdvEdit14->text());
    v.insert(o.printWarehouse, AdvComboBox1->currentText());
    v.insert(QStringLiteral("订货金额"), AdvEdit15->text());
    v.insert(QStringLiteral("预付订金"), AdvEdit5->text());
    v.insert(o.printBalance, QString(BalanceLabel->text() + AdvEdit4->text()));
    v.insert(QStringLiteral("结算方式"), AdvComboBox3->currentText());
    return v;
}

// Gives the print values from the stored order instead of the sheet's fields. It reads the record
// the query stands on, so CurrentOrder() must have succeeded first, as it does in ViewClick.
QVariantMap TOrderWindow::OrderPrintValues(const TMyADOQuery& order) const
{
    const OrderOptions& o = m_orderOptions;
    const docs::OrderParty& p = *o.party;
    QVariantMap v;
    v.insert(o.printParty, order.FieldByName(p.name).AsString());
    v.insert(QStringLiteral("联系人"), order.FieldByName(p.linkman).AsString());
    v.insert(QStringLiteral("联系电话"), order.FieldByName(p.tel).AsString());
    v.insert(QStringLiteral("联系地址"), order.FieldByName(p.address).AsString());
    v.insert(QStringLiteral("日期"), order.FieldByName("Date_Time").AsString());
    v.insert(QStringLiteral("单号"), order.FieldByName("id").AsString());
    v.insert(o.printWarehouse, order.FieldByName("W_Name").AsString());
    v.insert(QStringLiteral("经办人"), order.FieldByName("Personnel_Name").AsString());
    v.insert(QStringLiteral("订货金额"), order.FieldByName("zje").AsCurrency().ToString(2));
    v.insert(QStringLiteral("预付订金"), order.FieldByName("yfje").AsCurrency().ToString(2));
    const Currency b = order.FieldByName(p.balance).AsCurrency();
    // The sign picks the caption and the amount is printed without it: 35.5 gives debtCaption with
    // "35.50", -35.5 gives prepaidCaption with "35.50". Zero counts as debt and prints "0.00".
    v.insert(o.printBalance, b >= Currency() ? QString(Opts().debtCaption + b.ToString(2))
                                             : QString(Opts().prepaidCaption + (-b).ToString(2)));
    v.insert(QStringLiteral("备注"), order.FieldByName("dj_bz").AsString());
    v.insert(QStringLiteral("结算方式"), order.FieldByName("Settlement").AsString());
    v.insert(QStringLiteral("操作员"), order.FieldByName("U_Name").AsString());
    return v;
}

void TOrderWindow::ViewClick()
{
    // CurrentOrder() also places m_orders on the selected row for OrderPrintValues; the lines
    // printed are those CurrentOrderChanged loaded for it.
    if (!CurrentOrder() || Opts().sheetReport.isEmpty()) return;
    SheetPrint p;
    p.report = Opts().sheetReport;
    p.rows = m_orderLines.get();
    p.values = OrderPrintValues(*m_orders);
    p.mode = PrintMode::Preview;
    try {
        PrintSheet(p, this);
    } catch (...) {
    }
}

void TOrderWindow::SelectOrClear(QComboBox* box, const QString& text)
{
    // findText gives -1 when the text is not in the list, and index -1 clears the selection. A
    // name since removed from the list thus shows as blank and not as some other entry.
    box->setCurrentIndex(box->findText(text));
}

void TOrderWindow::ModifyClick()
{
    if (m_orderOptions.editRight && !CheckRight(*m_orderOptions.editRight, this)) return;
    if (!CurrentOrder()) return;
    const TMyADOQuery& o = *m_orders;
    // SaveZT 1 marks an order as received, and such an order is refused before the sheet is
    // touched.
    if (o.FieldByName("SaveZT").AsInteger() == 1) {
        MsgBox::Info(m_orderOptions.receivedEditText, QStringLiteral("系统信息"), this);
        return;
    }
    const QString id = o.FieldByName("id").AsString();
    try {
        // Must run before Adopt: Sheet().Number() is still the number of the sheet being replaced,
        // which Adopt changes to id. If it fails, the header fields and number on screen are left
        // as they were.
        docs::TakeOrderIntoSheet(id, Opts().kind.sheetKind, Sheet().Number(), Sheet().UserName());
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    // Keeps the date part alone, so "2024-03-05 14:20:00" is read as 2024-03-05. A text that does
    // not parse falls back to the sheet's present day.
    QDate day = QDate::fromString(o.FieldByName("Date_Time").AsString().left(10), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid()) day = Sheet().Date();
    Sheet().Adopt(id, day);
    // Marks the order as the one being edited, so that SaveOrder asks to overwrite it instead of
    // moving to a fresh number.
    m_takenOrder = id;
    {
        // The adopted number and day belong together. Blocking the signal keeps this assignment
        // from being handled as a change of date by the user.
        QSignalBlocker block(DateTimePicker2);
        DateTimePicker2->setDate(day);
    }
    AdvEdit6->setText(id);
    LoadParty(o.FieldByName("Provide_id").AsString());
    SelectOrClear(AdvComboBox1, o.FieldByName("W_Name").AsString());
    SelectOrClear(AdvComboBox2, o.FieldByName("Personnel_Name").AsString());
    SelectOrClear(AdvComboBox3, o.FieldByName("Settlement").AsString());
    AdvEdit5->setText(o.FieldByName("yfje").AsCurrency().ToString(2));
    AdvEdit12->setText(o.FieldByName("dj_bz").AsString());
    // Comes after Adopt, so the lines opened are those of the sheet under its adopted number.
    OpenLines();
    ShowSheetPage();
}

void TOrderWindow::DeleteOrderClick()
{
    if (m_orderOptions.editRight && !CheckRight(*m_orderOptions.editRight, this)) return;
    if (!CurrentOrder()) return;
    // Copied before the question and the deletion, so the order deleted is the one that was
    // selected when the command was given.
    const QString id = m_orders->FieldByName("id").AsString();
    if (!MsgBox::YesNo(QStringLiteral("是否要删除该订单信息?"), QStringLiteral("系统提示"), this)) return;
    try {
        docs::DeleteOrder(id, Opts().kind.sheetKind);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    RunQuery();
}

void TOrderWindow::HandOverClick()
{
    // Each listed right must be granted; the first one refused ends the command, and an empty list
    // lets it through.
    for (const RightId& r : m_orderOptions.handOverRights)
        if (!CheckRight(r, this)) return;
    if (!CurrentOrder()) return;
    // A received order (all its lines in, or a receipt of it parked) may be handed over again: the
    // new document starts with what is still open of it.
    OrderHandOver(m_orders->FieldByName("id").AsString());
    // Runs whether or not the subclass went through with the hand-over, so the list shows the
    // orders' state as now stored.
    RunQuery();
}

void TOrderWindow::QueryExportClick()
{
    // Counts the rows of the grid and not of the query, so a list without rows opens no export
    // dialog.
    if (DBGridEh2->RowCount() == 0) return;
    ExportGridWithDialog(DBGridEh2, this, m_orderOptions.queryTitle);
}

void TOrderWindow::QueryPrintClick()
{
    // An empty list is previewed too (its empty grid under the title); "导出" needs rows.
    GridPrintOptions o;
    o.title = m_orderOptions.queryTitle;
    PreviewGrid(DBGridEh2, o, this);
}
