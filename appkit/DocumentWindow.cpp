/*
 * Runs the entry window of a trade document: header, lines grid and amounts, around a staged sheet
 * (m_sheet), its line dataset and the amount rules (m_rules). Line changes are written through the
 * sheet; OpenLines then reads them back, feeds their total to the rules and refreshes the fields.
 * The constructors only make the widgets; Build must follow, as commands do nothing until m_built
 * is set. Saving checks the header, then parks or posts the sheet, and both ways end in NextSheet,
 * which starts an empty one. Parked sheets, orders and posted documents come in through OpenClick.
 */
#include "appkit/DocumentWindow.h"

#include "appkit/FormServices.h"
#include "appkit/PrintDispatch.h"
#include "appkit/SaveAction.h"
#include "appkit/WaitCursor.h"
#include "appkit/auth/CheckRight.h"
#include "appkit/dialogs/LotDialogs.h"
#include "appkit/docs/TF_Hint.h"
#include "appkit/docs/TF_OpenTempSheet.h"
#include "appkit/pickers/IncomingPicker.h"
#include "appkit/pickers/LineDialogs.h"
#include "appkit/pickers/LineValues.h"
#include "appkit/staff/RegisteredEditor.h"
#include "core/auth/Rights.h"
#include "core/docs/DocumentPosting.h"
#include "core/db/DataSetModel.h"
#include "core/dm/DataChange.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "appkit/TypedField.h"
#include "platform/TypedNumber.h"
#include "platform/widgets/BoxWidth.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridExport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialog>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Lines hold to the warehouse they were staged in: with lines its list locks. A sheet that took lines
// before any warehouse (the overflow takes goods without one) keeps its list open until one is chosen,
// or it could never be saved.
void HoldWarehouse(QComboBox* box, int lines)
{
    box->setEnabled(lines == 0 || box->currentText().isEmpty());
}

// The silent test: a right that is not set counts as granted, and no permission box appears. Where
// the operator should be told, the code calls CheckRight instead.
bool Allowed(const std::optional<RightId>& right)
{
    return !right || HasRight(*right);
}

QLineEdit* Edit(QWidget* owner, const char* name, bool readOnly = false)
{
    auto* e = new QLineEdit(owner);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    return e;
}

QToolButton* Tool(QWidget* owner, const char* name, const QString& caption, const QString& tip = QString())
{
    auto* b = new QToolButton(owner);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(tip.isEmpty() ? caption : tip);
    // Without a focus policy a click leaves the focus in the field being edited, so using a tool
    // does not count as leaving that field.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QComboBox* Box(QWidget* owner, const char* name)
{
    auto* b = new QComboBox(owner);
    b->setObjectName(QLatin1String(name));
    b->setEditable(false);
    // As wide as its longest entry (at least six characters), and wider with the window, as the
    // edits beside it are: a list filled after the window shows never stays a stub.
    b->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    b->setMinimumContentsLength(6);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

// Text that does not parse counts as zero, and the result has two decimals, the precision the
// amounts are shown and compared in.
Currency Typed(const QLineEdit* e)
{
    return Currency::Parse(e->text().trimmed()).value_or(Currency()).Rounded(2);
}

bool IsEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

} // namespace

// ---- Construction ------------------------------------------------------------------------------

TDocumentWindow::TDocumentWindow(const QString& formName, const QString& caption, QWidget* parent)
    : TDockForm(formName, caption, parent)
{
    // The parts go straight into the window's own layout. The other constructor puts a tab page in
    // between and points MainLayout at that page, so BuildParts serves both.
    MainLayout = new QVBoxLayout(this);
    BuildParts();
}

TDocumentWindow::TDocumentWindow(const QString& formName, const QString& caption, const QString& sheetCaption,
                                 QWidget* parent)
    : TDockForm(formName, caption, parent)
{
    // The parts are created as children of the window and move to SheetPage when its layout takes
    // them. Lookups with findChild from the window still reach them, because that search is
    // recursive.
    auto* outer = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1);
    SheetPage = new QWidget;
    SheetPage->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(SheetPage, sheetCaption);
    MainLayout = new QVBoxLayout(SheetPage);
    BuildParts();
}

void TDocumentWindow::BuildParts()
{
    // The order of these calls is the order on screen, since each one appends its part to
    // MainLayout.
    BuildHeader();
    BuildLines();
    BuildFooter();
    // F10 reaches the window while it is docked too (the main window hands on F1-F9 only). It goes
    // the way the window's other keys go (FormKeyDown), so a window whose lists take F10 themselves
    // (the list with the focus) gets it there, as it gets F8 and F9.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    // The shortcut acts only while the focus is in this window or one of its children, so several
    // docked document windows do not compete for F10.
    f10->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f10, &QShortcut::activated, this, [this] {
        // The shortcut has swallowed the real key press, so one is made up for FormKeyDown. Its
        // sender is the focused widget if that lies in this window, otherwise the window itself.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
        QWidget* focus = QApplication::focusWidget();
        FormKeyDown(focus && isAncestorOf(focus) ? static_cast<QObject*>(focus) : this, &key);
    });
}

TDocumentWindow::~TDocumentWindow() = default;

void TDocumentWindow::BuildHeader()
{
    HeaderGrid = new QGridLayout;
    auto label = [this](const QString& text) { return new QLabel(text, this); };

    AdvEdit1 = Edit(this, "AdvEdit1");
    SpeedButton1 = Tool(this, "SpeedButton1", QStringLiteral("..."), QStringLiteral("查找供货商"));
    AdvEdit3 = Edit(this, "AdvEdit3");
    AdvEdit2 = Edit(this, "AdvEdit2");
    AdvEdit14 = Edit(this, "AdvEdit14");
    BalanceLabel = label(QStringLiteral("我方欠款："));
    BalanceLabel->setObjectName(QStringLiteral("BalanceLabel"));
    AdvEdit4 = Edit(this, "AdvEdit4", true);
    AdvComboBox1 = Box(this, "AdvComboBox1");
    AdvComboBox2 = Box(this, "AdvComboBox2");
    SpeedButton7 = Tool(this, "SpeedButton7", QStringLiteral("+"), QStringLiteral("添加经办人"));
    AdvComboBox3 = Box(this, "AdvComboBox3");
    SpeedButton8 = Tool(this, "SpeedButton8", QStringLiteral("+"), QStringLiteral("添加付款方式"));
    DateTimePicker2 = new DateEdit(QDate::currentDate(), this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker2->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker2->setCalendarPopup(true);
    AdvEdit6 = Edit(this, "AdvEdit6", true);
    AdvEdit7 = Edit(this, "AdvEdit7");
    AdvEdit12 = Edit(this, "AdvEdit12");
    AdvEdit7->setMaxLength(100);   // InvoiceNO varchar(100)
    AdvEdit12->setMaxLength(1000); // the remark, bz varchar(1000)

    auto* party = new QHBoxLayout;
    party->setSpacing(0);
    party->addWidget(AdvEdit1);
    party->addWidget(SpeedButton1);
    auto* employee = new QHBoxLayout;
    employee->setSpacing(0);
    employee->addWidget(AdvComboBox2, 1);
    employee->addWidget(SpeedButton7);
    auto* settlement = new QHBoxLayout;
    settlement->setSpacing(0);
    settlement->addWidget(AdvComboBox3, 1);
    settlement->addWidget(SpeedButton8);

    // Captions are objects of their own so that a window can retitle them.
    auto named = [&](const char* name, const QString& text) {
        QLabel* l = label(text);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // Three rows of caption / field pairs.
    struct Cell {
        // A cell gives its field either as a widget or as a layout (an edit or list with its
        // button); the loop below takes the layout when field is null.
        const char* label;       // the caption's objectName; null: captionWidget is the caption
        const char16_t* text;
        QWidget* captionWidget;
        QWidget* field;
        QLayout* fieldLayout;
    };
    const Cell cells[3][4] = {
        {{"PartyLabel", u"供货商名称：", nullptr, nullptr, party},
         {"ContactLabel", u"联系人：", nullptr, AdvEdit3, nullptr},
         {"PhoneLabel", u"联系电话：", nullptr, AdvEdit2, nullptr},
         {"DateLabel", u"日期：", nullptr, DateTimePicker2, nullptr}},
        {{"AddressLabel", u"联系地址：", nullptr, AdvEdit14, nullptr},
         {nullptr, nullptr, BalanceLabel, AdvEdit4, nullptr},
         {"WareLabel", u"仓库：", nullptr, AdvComboBox1, nullptr},
         {"NumberLabel", u"单号：", nullptr, AdvEdit6, nullptr}},
        {{"EmployeeLabel", u"经办人：", nullptr, nullptr, employee},
         {"SettlementLabel", u"付款方式：", nullptr, nullptr, settlement},
         {"InvoiceLabel", u"发票号：", nullptr, AdvEdit7, nullptr},
         {"RemarkLabel", u"备注：", nullptr, AdvEdit12, nullptr}},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            const Cell& cell = cells[r][c];
            // Each pair takes two grid columns, the caption at 2 * c and the field at 2 * c + 1,
            // so the fourth pair of a row sits in columns 6 and 7.
            HeaderGrid->addWidget(cell.label ? named(cell.label, QString::fromUtf16(cell.text)) : cell.captionWidget, r,
                                  2 * c);
            if (cell.field)
                HeaderGrid->addWidget(cell.field, r, 2 * c + 1);
            else
                HeaderGrid->addLayout(cell.fieldLayout, r, 2 * c + 1);
        }
    MainLayout->addLayout(HeaderGrid);

    // These fields need eventFilter for the Enter order, and AdvEdit1 for its double click and
    // Space as well. BuildFooter adds the two amount fields that can be typed into.
    for (QWidget* w : {static_cast<QWidget*>(AdvEdit1), static_cast<QWidget*>(AdvComboBox1),
                       static_cast<QWidget*>(AdvComboBox2), static_cast<QWidget*>(AdvComboBox3),
                       static_cast<QWidget*>(AdvEdit12)})
        w->installEventFilter(this);

    connect(SpeedButton1, &QToolButton::clicked, this, &TDocumentWindow::ChoosePartyClick);
    connect(SpeedButton7, &QToolButton::clicked, this, &TDocumentWindow::AddEmployee);
    connect(SpeedButton8, &QToolButton::clicked, this, &TDocumentWindow::AddSettlement);
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, &TDocumentWindow::DateChanged);
    connect(AdvComboBox1, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        Remember(QStringLiteral("AdvComboBox1"), t);
        // Lines staged before any warehouse hold to the one now chosen.
        if (m_options.warehouseLocked) HoldWarehouse(AdvComboBox1, LineCount());
    });
    // The key is read from m_options when the signal fires, not now: the options arrive only with
    // Build, after these connections are made.
    connect(AdvComboBox2, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { Remember(m_options.employeeKey, t); });
    connect(AdvComboBox3, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { Remember(m_options.settlementKey, t); });
}

void TDocumentWindow::BuildLines()
{
    auto* tools = new QHBoxLayout;
    SpeedButton2 = Tool(this, "SpeedButton2", QStringLiteral("添加药品(F8)"), QStringLiteral("添加药品"));
    SpeedButton3 = Tool(this, "SpeedButton3", QStringLiteral("修改药品(F9)"), QStringLiteral("修改药品"));
    SpeedButton4 = Tool(this, "SpeedButton4", QStringLiteral("删除药品(F10)"), QStringLiteral("删除药品"));
    SpeedButton5 = Tool(this, "SpeedButton5", QStringLiteral("打印单据"));
    SpeedButton6 = Tool(this, "SpeedButton6", QStringLiteral("单据设置"));
    // The button starts hidden, but its command stays within reach as an entry of GridMenu below.
    SpeedButton6->hide();
    SpeedButton17 = Tool(this, "SpeedButton17", QStringLiteral("更多查询"));
    auto* barcodeLabel = new QLabel(QStringLiteral("条码(F2)："), this);
    barcodeLabel->setObjectName(QStringLiteral("BarcodeLabel"));
    AdvEdit16 = Edit(this, "AdvEdit16");
    for (QToolButton* b : {SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6, SpeedButton17})
        tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(barcodeLabel);
    tools->addWidget(AdvEdit16);
    MainLayout->addLayout(tools);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    MainLayout->addWidget(DBGridEh1, 1);
    // Mouse events of a table view go to its viewport, so the filter must sit there to see a
    // double click on an empty grid.
    DBGridEh1->View()->viewport()->installEventFilter(this);

    GridMenu = new QMenu(this);
    GridMenu->setObjectName(QStringLiteral("PopupMenu1"));
    GridMenu->addAction(QStringLiteral("选择价格"), this, &TDocumentWindow::PriceChooserClick)
        ->setObjectName(QStringLiteral("PriceItem"));
    GridMenu->addAction(QStringLiteral("打印单据"), this, &TDocumentWindow::PrintClick);
    GridMenu->addAction(QStringLiteral("单据设置"), this, &TDocumentWindow::DesignClick);
    GridMenu->addAction(QStringLiteral("设置显示列"), this, &TDocumentWindow::ColumnsClick);
    GridMenu->addAction(QStringLiteral("导出Excel"), this, &TDocumentWindow::ExportClick);
    // The menu opens from two places, a right click on the grid and SpeedButton17; both show the
    // same GridMenu.
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { GridMenu->popup(DBGridEh1->mapToGlobal(p)); });

    connect(SpeedButton2, &QToolButton::clicked, this, &TDocumentWindow::AddClick);
    connect(SpeedButton3, &QToolButton::clicked, this, &TDocumentWindow::EditClick);
    connect(SpeedButton4, &QToolButton::clicked, this, &TDocumentWindow::DeleteClick);
    connect(SpeedButton5, &QToolButton::clicked, this, &TDocumentWindow::PrintClick);
    connect(SpeedButton6, &QToolButton::clicked, this, &TDocumentWindow::DesignClick);
    connect(SpeedButton17, &QToolButton::clicked, this,
            [this] { GridMenu->popup(SpeedButton17->mapToGlobal(QPoint(0, SpeedButton17->height()))); });
    connect(AdvEdit16, &QLineEdit::returnPressed, this, &TDocumentWindow::BarcodeEntered);
    connect(DBGridEh1, &DataGrid::rowActivated, this, [this](int) { EditClick(); });
    // Edits typed into cells go through GridEdited, which returns false for a value it refused or
    // could not store.
    DBGridEh1->SetEditHandler(
        [this](const DataGrid::Edit& e) { return GridEdited(e.sourceRow, e.fieldName, e.value); });
}

void TDocumentWindow::BuildFooter()
{
    auto* amounts = new QHBoxLayout;
    auto pair = [&](const char* labelName, const QString& caption, QLineEdit* edit) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(labelName));
        amounts->addWidget(l);
        amounts->addWidget(edit);
        edit->setAlignment(Qt::AlignRight);
    };
    AdvEdit8 = Edit(this, "AdvEdit8", true);
    AdvEdit9 = Edit(this, "AdvEdit9");
    AdvEdit10 = Edit(this, "AdvEdit10");
    AdvEdit11 = Edit(this, "AdvEdit11", true);
    AdvEdit13 = Edit(this, "AdvEdit13", true);
    CheckBox3 = new QCheckBox(QStringLiteral("扣除预付款："), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    pair("DueLabel", QStringLiteral("应付金额："), AdvEdit8);
    pair("PaidLabel", QStringLiteral("实付金额："), AdvEdit9);
    pair("DiscountLabel", QStringLiteral("优惠金额："), AdvEdit10);
    pair("OwedLabel", QStringLiteral("欠款金额："), AdvEdit11);
    amounts->addWidget(CheckBox3);
    amounts->addWidget(AdvEdit13);
    AdvEdit13->setAlignment(Qt::AlignRight);
    // Both stay disabled until ShowAmounts finds a deduction available in the rules.
    CheckBox3->setEnabled(false);
    AdvEdit13->setEnabled(false);
    MainLayout->addLayout(amounts);

    auto* bottom = new QHBoxLayout;
    CheckBox2 = new QCheckBox(QStringLiteral("保存后打印单据"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox4 = new QCheckBox(QStringLiteral("保存后打印条码"), this);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    Button1 = new QPushButton(QStringLiteral("保存(F5)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button3 = new QPushButton(QStringLiteral("打开(F4)"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setToolTip(QStringLiteral("打开临时保存的单据、采购订单"));
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // In a dialog a push button becomes the default by itself and would take Enter from the edits;
    // eventFilter needs that key to move between the fields.
    for (QPushButton* b : {Button1, Button3, Button2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    bottom->addWidget(CheckBox2);
    bottom->addWidget(CheckBox4);
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(Button3);
    bottom->addWidget(Button2);
    MainLayout->addLayout(bottom);

    for (QLineEdit* e : {AdvEdit9, AdvEdit10}) {
        e->installEventFilter(this);
        // textEdited reports only the operator's typing. Amounts written by the program with
        // setText do not come back into the rules this way.
        connect(e, &QLineEdit::textEdited, this, [this, e] { AmountTyped(e); });
        // Left, a typed amount shows as the other amounts do ("80" as "80.00").
        TypedField::ShowDecimalsWhenLeft(e, 2);
    }
    // clicked is used because it stays silent when ShowAmounts calls setChecked; a toggled signal
    // would feed the displayed state back into the rules.
    connect(CheckBox3, &QCheckBox::clicked, this, [this](bool on) {
        m_rules->SetDeductionTicked(on);
        ShowAmounts();
        AdvEdit9->setFocus();
    });
    connect(CheckBox2, &QCheckBox::clicked, this,
            [this](bool on) { IniFile(AppHome::SysSetupFile()).WriteBool(objectName(), QStringLiteral("CheckBox2"), on); });
    connect(CheckBox4, &QCheckBox::clicked, this,
            [this](bool on) { IniFile(AppHome::SysSetupFile()).WriteBool(objectName(), QStringLiteral("CheckBox4"), on); });
    connect(Button1, &QPushButton::clicked, this, &TDocumentWindow::SaveClick);
    connect(Button3, &QPushButton::clicked, this, &TDocumentWindow::OpenClick);
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
}

// Completes the window from its options: captions, hidden parts, lists, the first sheet, rights
// and the grid model. The grid's columns must exist by now, because the rights are applied to
// columns found by field name and a column that is not there is passed over.
void TDocumentWindow::Build(const Options& o)
{
    m_options = o;
    // Without a dataset from the options the window makes and owns one. A dataset that was passed
    // in is only pointed to, so it has to outlive the window's use of it.
    if (!m_options.lines) {
        m_ownLines = std::make_unique<TMyADOQuery>();
        m_options.lines = m_ownLines.get();
    }
    m_ownRules = docs::AmountRules(o.rules);
    m_sheet = std::make_unique<docs::DocumentSheet>(o.kind);
    DM->SetADOChain(this);

    // Captions and the parts a window does without.
    auto setLabel = [this](const char* name, const QString& text) {
        // A caption is looked up by objectName, and a name that is not found is skipped without an
        // error.
        if (auto* l = findChild<QLabel*>(QLatin1String(name))) l->setText(text);
    };
    setLabel("PartyLabel", o.partyCaption);
    setLabel("WareLabel", o.warehouseCaption);
    setLabel("EmployeeLabel", o.employeeCaption);
    setLabel("SettlementLabel", o.settlementCaption);
    setLabel("DueLabel", o.dueCaption);
    setLabel("PaidLabel", o.paidCaption);
    setLabel("DiscountLabel", o.discountCaption);
    setLabel("OwedLabel", o.owedCaption);
    CheckBox3->setText(o.deductionCaption);
    BalanceLabel->setText(o.debtCaption);
    if (!o.party) {
        for (const char* n : {"PartyLabel", "ContactLabel", "PhoneLabel", "AddressLabel"})
            if (auto* l = findChild<QLabel*>(QLatin1String(n))) l->hide();
        for (QWidget* w : {static_cast<QWidget*>(AdvEdit1), static_cast<QWidget*>(SpeedButton1),
                           static_cast<QWidget*>(AdvEdit3), static_cast<QWidget*>(AdvEdit2),
                           static_cast<QWidget*>(AdvEdit14), static_cast<QWidget*>(BalanceLabel),
                           static_cast<QWidget*>(AdvEdit4)})
            w->hide();
    }
    if (!o.settlement) {
        if (auto* l = findChild<QLabel*>(QStringLiteral("SettlementLabel"))) l->hide();
        AdvComboBox3->hide();
        SpeedButton8->hide();
    }
    if (!o.amounts) {
        for (const char* n : {"DueLabel", "PaidLabel", "DiscountLabel", "OwedLabel"})
            if (auto* l = findChild<QLabel*>(QLatin1String(n))) l->hide();
        for (QWidget* w : {static_cast<QWidget*>(AdvEdit8), static_cast<QWidget*>(AdvEdit9),
                           static_cast<QWidget*>(AdvEdit10), static_cast<QWidget*>(AdvEdit11),
                           static_cast<QWidget*>(CheckBox3), static_cast<QWidget*>(AdvEdit13)})
            w->hide();
    }
    if (!o.rules.deduction) {
        CheckBox3->hide();
        AdvEdit13->hide();
    }
    if (!o.labels) CheckBox4->hide();
    if (!o.parking) Button3->hide();
    if (!o.orderRight && o.kind.orderKind == 0) Button3->setToolTip(QStringLiteral("打开临时保存的单据"));

    // 1. The boxes of the form's section; 2. the lists with their remembered choices.
    {
        IniFile ini(AppHome::SysSetupFile());
        // Until the operator has clicked them once, printing after the save is on and printing
        // labels is off. The click handlers in BuildFooter write the same two keys.
        CheckBox2->setChecked(ini.ReadBool(objectName(), QStringLiteral("CheckBox2"), true));
        CheckBox4->setChecked(ini.ReadBool(objectName(), QStringLiteral("CheckBox4"), false));
    }
    FillLists();
    // A warehouse added, renamed or deleted elsewhere (the warehouse button, the operators' rights)
    // reaches the open sheet's box.
    connect(&DataChanges::Instance(), &DataChanges::Changed, this, [this](DataKind kind, const QString&) {
        // An operator change counts too, since UserWareList holds the warehouses offered to the
        // current user and may differ afterwards.
        if (kind == DataKind::Warehouses || kind == DataKind::Operators) WarehousesChanged();
    });

    // 3. The default party; 4. today's sheet and its lines.
    AdvEdit3->clear();
    AdvEdit2->clear();
    AdvEdit16->clear();
    LoadParty(QString());
    AdvEdit7->clear();
    const QDate today = QDate::currentDate();
    {
        QSignalBlocker block(DateTimePicker2);
        DateTimePicker2->setDate(today);
    }
    m_sheet->Start(today);
    // The number comes from the sheet, so the sheet must have been started for the day before the
    // field can show it.
    AdvEdit6->setText(m_sheet->Number());

    // 5. Rights.
    if (!Allowed(o.priceRight)) {
        // A missing right makes the price column read-only; the line dialogs disable their price
        // field by the same right.
        const int c = DBGridEh1->ColumnOfField(QStringLiteral("dj"));
        if (c >= 0) DataGrid::ColumnRef(DBGridEh1, c).Editable(false);
    }
    if (!Allowed(o.discountRight)) {
        const int c = DBGridEh1->ColumnOfField(QStringLiteral("dzl"));
        if (c >= 0) DataGrid::ColumnRef(DBGridEh1, c).Editable(false);
    }
    DateTimePicker2->setEnabled(Allowed(o.dateRight));

    m_model = new TDataSetModel(m_options.lines, this);
    DBGridEh1->SetDataModel(m_model);
    // Giving a view a model also gives it a new selection model, so the selection can only be
    // followed after SetDataModel.
    m_model->FollowSelection(DBGridEh1->View()->selectionModel());
    // Set before OpenLines, which returns at once without it. From here on Remember also writes
    // the operator's choices; until now the program's own filling could not overwrite them.
    m_built = true;
    OpenLines();
    ShowAmounts();
}

void TDocumentWindow::FillLists()
{
    IniFile ini(AppHome::SysSetupFile());
    const QString section = objectName();
    auto fill = [&](QComboBox* box, const QStringList& items, const QString& key) {
        // Signals are blocked so that clearing and refilling a list is not taken for a choice of
        // the operator and remembered.
        QSignalBlocker block(box);
        box->clear();
        box->addItems(items);
        // A list that is not editable selects its first entry when it is filled. Dropping that
        // choice leaves the box empty unless the remembered text is still in the list, and RunSave
        // then asks for a choice instead of saving one nobody made.
        box->setCurrentIndex(-1);
        SelectText(box, ini.ReadString(section, key));
    };
    fill(AdvComboBox1, UserWareList, QStringLiteral("AdvComboBox1"));

    QStringList employees;
    TMyADOQuery q;
    // Employees marked as stopped are left out. If the remembered employee has been stopped since,
    // the box starts empty.
    q.SQL.Add(QStringLiteral("select Personnel_Name from PersonnelBasic where coalesce(Personnel_Stop, 0) = 0"
                             " order by Personnel_Name"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        employees << q.FieldByName("Personnel_Name").AsString();
    fill(AdvComboBox2, employees, m_options.employeeKey);

    QStringList accounts;
    TMyADOQuery s;
    s.SQL.Add(QStringLiteral("select Settlement from Settlement order by Settlement"));
    s.Open();
    for (s.First(); !s.Eof(); s.Next())
        accounts << s.FieldByName("Settlement").AsString();
    fill(AdvComboBox3, accounts, m_options.settlementKey);
}

void TDocumentWindow::WarehousesChanged()
{
    const QString current = AdvComboBox1->currentText();
    QStringList before;
    for (int i = 0; i < AdvComboBox1->count(); ++i)
        before << AdvComboBox1->itemText(i);
    // The lists are compared with their order. An equal list means that the change did not concern
    // this user's warehouses, and the box is left alone.
    if (before == UserWareList) return;
    {
        QSignalBlocker block(AdvComboBox1);
        AdvComboBox1->clear();
        AdvComboBox1->addItems(UserWareList);
        int chosen = AdvComboBox1->findText(current);
        if (chosen < 0 && !current.isEmpty()) {
            // The chosen warehouse renamed: the one name that was not there before.
            QStringList added;
            for (const QString& name : UserWareList)
                if (!before.contains(name)) added << name;
            // Example: the box held A and B with B chosen, and the list is now A and C. The single
            // new name C is taken as B renamed and becomes the choice. With two new names the
            // match would be a guess, so nothing is chosen.
            if (added.size() == 1) chosen = AdvComboBox1->findText(added.first());
        }
        AdvComboBox1->setCurrentIndex(chosen);
    }
    // The sheet's warehouse changed with it (renamed or gone): its listeners learn so.
    if (AdvComboBox1->currentText() != current) {
        // The refill above ran with signals blocked, so both signals are sent by hand. The handler
        // in BuildHeader then remembers the new name and settles the lock again.
        emit AdvComboBox1->currentIndexChanged(AdvComboBox1->currentIndex());
        emit AdvComboBox1->currentTextChanged(AdvComboBox1->currentText());
    }
}

// An empty text, or one the list does not have, leaves the current choice as it is. Callers that
// want an empty box in that case must clear it first, as FillLists does.
void TDocumentWindow::SelectText(QComboBox* box, const QString& text)
{
    if (text.isEmpty()) return;
    const int i = box->findText(text);
    if (i >= 0) box->setCurrentIndex(i);
}

// Choices are kept in the setup file under the window's objectName, so each form name has its own.
// Before Build is through, nothing is written.
void TDocumentWindow::Remember(const QString& key, const QString& value)
{
    if (!m_built) return;
    IniFile(AppHome::SysSetupFile()).WriteString(objectName(), key, value);
}

// ---- Modal ------------------------------------------------------------------------------------

void TDocumentWindow::ShowModal()
{
    // The window is made a top-level modal one before it is shown, and the call returns only when
    // closeEvent ends the loop.
    setWindowFlag(Qt::Window, true);
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    m_loop = &loop;
    // If the window is already gone again after show(), nothing would be left to quit the loop, so
    // it is not entered.
    if (isVisible()) loop.exec();
    m_loop = nullptr;
}

void TDocumentWindow::closeEvent(QCloseEvent* event)
{
    TDockForm::closeEvent(event);
    // A refused close leaves the modal loop and the surrounding dialog running.
    if (!event->isAccepted()) return;
    if (m_loop) m_loop->quit();
    if (QDialog* frame = m_frame) {
        // The dialog is forgotten and its filter removed before it is accepted. Its own closing
        // would otherwise come back through eventFilter and ask this window to close a second
        // time.
        m_frame = nullptr;
        frame->removeEventFilter(this);
        if (frame->isVisible()) frame->accept();
    }
}

void TDocumentWindow::showEvent(QShowEvent* event)
{
    TDockForm::showEvent(event);
    // Done on the first show only; later shows keep the widths set then.
    if (!m_valuesKeptWhole) {
        m_valuesKeptWhole = true;
        KeepValuesWhole();
    }
    FillTab();
    auto* frame = qobject_cast<QDialog*>(parentWidget());
    // Applies only to a window embedded in a dialog. A window of its own or a docked one has no
    // frame to watch, and a frame already watched is not given the filter again.
    if (!frame || isWindow() || IsDocked() || frame == m_frame) return;
    m_frame = frame;
    frame->installEventFilter(this);
}

void TDocumentWindow::KeepValuesWhole()
{
    // The dates with their calendar button, the sheet number, the balance and the amounts.
    for (QDateTimeEdit* d : findChildren<QDateTimeEdit*>())
        d->setMinimumWidth(std::max(d->minimumWidth(), d->sizeHint().width()));
    KeepTextWhole(AdvEdit6);
    // The party's name, contact and phone, the remark (a sheet opened brings them), and the longest
    // warehouse, employee and account name of the drop-downs: a window shown at its own size
    // (an order handed over) grows for them.
    KeepTextWhole(AdvEdit1, BoxSample::Name());
    for (QLineEdit* e : {AdvEdit2, AdvEdit3, AdvEdit12})
        KeepTextWhole(e);
    for (QComboBox* b : {AdvComboBox1, AdvComboBox2, AdvComboBox3})
        KeepChoicesWhole(b);
    const QString amount = QStringLiteral("-99999999.99");
    for (QLineEdit* e : {AdvEdit4, AdvEdit8, AdvEdit9, AdvEdit10, AdvEdit11, AdvEdit13})
        KeepTextWhole(e, amount);
}

void TDocumentWindow::FillTab()
{
    // Docked in a tab that keeps a window's own size (centred): the window takes the whole tab, its
    // lines grid growing with it, and is never made smaller than its parts need (the tab scrolls).
    if (isWindow() || !parentWidget()) return;
    // A scroll area holds its widget inside a viewport, so the area is the parent of the parent.
    auto* area = qobject_cast<QScrollArea*>(parentWidget()->parentWidget());
    if (area && area->widget() == this && !area->widgetResizable()) area->setWidgetResizable(true);
}

// ---- Keys -------------------------------------------------------------------------------------

bool TDocumentWindow::FormKeyDown(QObject* sender, QKeyEvent* event)
{
    // Keys with Ctrl, Alt or Shift are left to the base class. The keypad modifier is let through
    // because it only says where the key sits.
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier)
        return TDockForm::FormKeyDown(sender, event);
    switch (event->key()) {
    case Qt::Key_F2:
        // The old text is selected along with the focus, so the next scan replaces it instead of
        // being appended.
        AdvEdit16->setFocus();
        AdvEdit16->selectAll();
        return true;
    case Qt::Key_F4: OpenClick(); return true;
    case Qt::Key_F5: SaveClick(); return true;
    case Qt::Key_F8: AddClick(); return true;
    case Qt::Key_F9: EditClick(); return true;
    case Qt::Key_F10: DeleteClick(); return true;
    default: return TDockForm::FormKeyDown(sender, event);
    }
}

void TDocumentWindow::keyPressEvent(QKeyEvent* event)
{
    // A key FormKeyDown has dealt with stops here; the others take the usual way.
    if (FormKeyDown(this, event)) return;
    TDockForm::keyPressEvent(event);
}

bool TDocumentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (m_frame && watched == m_frame && event->type() == QEvent::Close) {
        // The dialog's own close button: the window's question decides.
        if (!close()) {
            event->ignore();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == AdvEdit1) {
            ChoosePartyClick();
            return true;
        }
        // Only an empty grid adds goods on a double click. With lines in it, the grid's
        // rowActivated signal opens the editor for the line.
        if (watched == DBGridEh1->View()->viewport() && LineCount() == 0) {
            AddClick();
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress) return TDockForm::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    // Enter and Space in the party field open the search rather than being typed or moving on.
    if (watched == AdvEdit1 && (IsEnter(k) || k->key() == Qt::Key_Space)) {
        ChoosePartyClick();
        return true;
    }
    if (!IsEnter(k)) return TDockForm::eventFilter(watched, event);
    // Enter moves on: warehouse -> invoice; paid -> discount -> employee -> settlement -> remark -> save,
    // past the fields this window hides or disables (a sheet without an invoice stays on its warehouse).
    const auto after = [this](const QObject* w) -> QWidget* {
        if (w == AdvComboBox1) return AdvEdit7;
        if (w == AdvEdit9) return AdvEdit10;
        if (w == AdvEdit10) return AdvComboBox2;
        if (w == AdvComboBox2) return m_options.settlement ? static_cast<QWidget*>(AdvComboBox3) : AdvEdit12;
        if (w == AdvComboBox3) return AdvEdit12;
        if (w == AdvEdit12) return Button1;
        return nullptr;
    };
    // Follows the chain until a field can take the focus. On a window without amounts or
    // settlement, Enter in the employee list goes straight to the remark. From the warehouse the
    // chain has only the invoice field, so if that is hidden the key goes to the base class.
    // isVisibleTo asks whether the field would show with the window, not whether it is on screen
    // now.
    QWidget* next = after(watched);
    while (next && !(next->isVisibleTo(this) && next->isEnabled())) next = after(next);
    if (!next) return TDockForm::eventFilter(watched, event);
    next->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(next)) e->selectAll();
    return true;
}

// ---- Lines ------------------------------------------------------------------------------------

void TDocumentWindow::OpenLines(int autoId)
{
    // Reads the staged lines again and puts the cursor back. A positive autoId selects the line
    // with that Auto_ID, -1 selects the last line (used after adding one), and any other value or
    // an id that is not found selects the first. With no lines nothing is selected.
    if (!m_built) return;
    TMyADOQuery& q = *m_options.lines;
    ReadLines(q);
    // The model must take up the new rows before a row is selected, or the selection would refer
    // to the rows it had before.
    m_model->Reload();
    const int n = q.RawRowCount();
    int row = n > 0 ? 0 : -1;
    if (autoId == -1) {
        row = n - 1;
    } else if (autoId > 0) {
        const int col = q.FieldIndex("Auto_ID");
        for (int r = 0; r < n && col >= 0; ++r)
            if (q.RawValue(r, col).toInt() == autoId) row = r;
    }
    if (row >= 0) {
        DBGridEh1->SetCurrentSourceRow(row);
        // Rows count from 0 and record numbers from 1, so row 2 is record 3. Setting both keeps
        // the grid's cursor and the dataset's record on the same line.
        q.SetRecNo(row + 1);
    }
    LinesRead();
}

void TDocumentWindow::ReadLines(TMyADOQuery& q)
{
    m_sheet->OpenLines(q);
}

// Adds up the zje column by row index, which leaves the dataset's current record where it is.
// Lines of 12.50 and 7.50 give 20.00; no rows, or no such column, give zero.
Currency TDocumentWindow::LineTotal(const TMyADOQuery& q)
{
    Currency total;
    const int col = q.FieldIndex("zje");
    for (int r = 0; r < q.RawRowCount() && col >= 0; ++r)
        total += Currency::FromVariant(q.RawValue(r, col));
    return total;
}

void TDocumentWindow::LinesTotalled()
{
    const Currency due = LineTotal(*m_options.lines);
    // The rules hear of the total only when it differs. Reading the lines again after, say, a
    // changed remark therefore leaves the amounts as the operator set them.
    if (due != m_rules->Values().due) m_rules->SetDue(due);
}

void TDocumentWindow::LinesRead()
{
    TMyADOQuery& q = *m_options.lines;
    // The total goes into the rules first, because ShowAmounts further down displays what the
    // rules hold.
    LinesTotalled();
    const int n = q.RawRowCount();
    m_sheet->LinesChanged(n);
    if (m_options.warehouseLocked) HoldWarehouse(AdvComboBox1, n);
    ShowAmounts();
    LinesShown();
}

// Counts the rows last read into the dataset, with 0 before Build or while it is closed. The sheet
// has a LineCount of its own, which FormCloseQuery asks first.
int TDocumentWindow::LineCount() const
{
    return m_built && m_options.lines->Active() ? m_options.lines->RawRowCount() : 0;
}

// Returns 0 for no line. Passing that on to OpenLines is harmless: it selects the first row.
int TDocumentWindow::CurrentLineId() const
{
    if (LineCount() == 0) return 0;
    const int row = DBGridEh1->CurrentSourceRow();
    TMyADOQuery& q = *m_options.lines;
    const int col = q.FieldIndex("Auto_ID");
    if (row < 0 || row >= q.RawRowCount() || col < 0) return 0;
    return q.RawValue(row, col).toInt();
}

void TDocumentWindow::AddClick()
{
    if (!m_built) return;
    AddGoods();
    // The lines are read again whatever AddGoods did, and the cursor goes to the last one. The
    // focus then moves to the paid amount, where the Enter order of the footer begins.
    OpenLines(-1);
    AdvEdit9->setFocus();
}

void TDocumentWindow::BarcodeEntered()
{
    EnterBarcode(AdvEdit16, false);
}

// Looks up the goods of a barcode, asks for the line's values and stages the line. The barcode is
// cleared when the goods are unknown or the line is stored; after a cancelled dialog or a database
// error it stays in the field. takenBack is handed on to the sheet as it is.
void TDocumentWindow::EnterBarcode(QLineEdit* edit, bool takenBack)
{
    if (!BarcodeMayStart(edit)) return;
    const QString text = edit->text();
    // Trimming only serves the test for an empty field; the query gets the text as it was entered.
    if (text.trimmed().isEmpty()) return;
    TMyADOQuery goods;
    goods.SQL.Add(QStringLiteral("select * from p_S_SpTm(:P_Tm)"));
    goods.Param(QStringLiteral("P_Tm"), text);
    goods.Open();
    // Goods that exist but are refused get the same message as an unknown barcode.
    if (goods.IsEmpty() || BarcodeRefused(goods)) {
        MsgBox::Info(QStringLiteral("药品不存在，请重新输入！"), QStringLiteral("系统信息"), this);
        edit->clear();
        edit->setFocus();
        return;
    }
    std::optional<docs::DocLine> line = LineFromBarcode(goods);
    if (!line) {
        edit->setFocus();
        return;
    }
    try {
        m_sheet->AddLine(*line, takenBack);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    edit->clear();
    OpenLines(-1);
    // The focus returns to the barcode field, so that goods can be scanned one after the other
    // without touching the mouse.
    edit->setFocus();
}

bool TDocumentWindow::BarcodeRefused(const TMyADOQuery& goods) const
{
    // Here goods are refused when their Kc_SP is 1. EnterBarcode asks this only after it has found
    // a row, so the fields can be read.
    return goods.FieldByName("Kc_SP").AsInteger() == 1;
}

std::optional<docs::DocLine> TDocumentWindow::LineFromBarcode(const TMyADOQuery& goods)
{
    return AskIncomingDocLine(this, goods, Allowed(m_options.priceRight));
}

void TDocumentWindow::EditClick()
{
    if (!m_built) return;
    EditLineOf(DBGridEh1, *m_options.lines);
}

// The grid and the dataset must belong together, since the grid's source row is used as a row
// index into the dataset. Returns 0 when there is no current line, which the callers take as
// nothing to do.
int TDocumentWindow::CurrentLineIdOf(const DataGrid* grid, const TMyADOQuery& q)
{
    if (!q.Active() || q.RawRowCount() == 0) return 0;
    const int row = grid->CurrentSourceRow();
    const int col = q.FieldIndex("Auto_ID");
    if (row < 0 || row >= q.RawRowCount() || col < 0) return 0;
    return q.RawValue(row, col).toInt();
}

void TDocumentWindow::EditLineOf(DataGrid* grid, TMyADOQuery& q)
{
    const int id = CurrentLineIdOf(grid, q);
    if (id == 0) return;
    // EditLine reads the line with FieldByName, that is from the dataset's current record, so the
    // record is first set to the grid's row.
    q.SetRecNo(grid->CurrentSourceRow() + 1);
    // A cancelled or failed edit returns false, and the lines are not read again. After a change
    // the same line is selected by its id, not by its position.
    if (EditLine(q)) OpenLines(id);
}

// Fills the quantity dialog from the current record and writes the result to the staged line.
// Returns true only when the change was stored.
bool TDocumentWindow::EditLine(const TMyADOQuery& line)
{
    TF_Temp_Sl dialog(this);
    dialog.SetGoods(line.FieldByName("P_ID").AsString(), line.FieldByName("P_Name").AsString(),
                    line.FieldByName("P_Type").AsString(), line.FieldByName("P_Address").AsString());
    dialog.AddPriceItem(QStringLiteral("计划进价1："), line.FieldByName("P_PurchasePrice1").AsCurrency());
    dialog.AddPriceItem(QStringLiteral("计划进价2："), line.FieldByName("P_PurchasePrice2").AsCurrency());
    dialog.AddPriceItem(QStringLiteral("计划进价3："), line.FieldByName("P_PurchasePrice3").AsCurrency());
    dialog.AddPriceItem(QStringLiteral("最近进价："), line.FieldByName("Lately_PurchasePrice").AsCurrency());
    dialog.SetPrice(line.FieldByName("dj").AsCurrency());
    dialog.PriceEdit->setEnabled(Allowed(m_options.priceRight));
    dialog.SetQuantity(line.FieldByName("sl").AsCurrency());
    dialog.RemarkEdit->setText(line.FieldByName("bz").AsString());
    const bool batch = line.FieldByName("PH_YN").AsInteger() != 0;
    const int shelfLife = line.FieldByName("P_Useful_Life").AsInteger();
    dialog.SetBatchGoods(batch, shelfLife);
    if (batch) {
        dialog.BatchEdit->setText(line.FieldByName("ph").AsString());
        const QDate expiry = QDate::fromString(line.FieldByName("Useful_Life").AsString(), QStringLiteral("yyyy-MM-dd"));
        // An expiry that is empty or not a date is not passed on, and the picker keeps the date
        // the dialog gave it.
        if (expiry.isValid()) dialog.DateTimePicker1->setDate(expiry);
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    docs::LineChange c;
    c.dj = dialog.Price();
    c.sl = dialog.Quantity();
    c.bz = dialog.Remark();
    if (batch) {
        // Goods without batch management keep the expiry and batch the line has.
        c.usefulLife = dialog.Expiry().toString(QStringLiteral("yyyy-MM-dd"));
        c.ph = dialog.Batch();
    }
    return ChangeStagedLine(line, c);
}

bool TDocumentWindow::ChangeStagedLine(const TMyADOQuery& line, const docs::LineChange& c)
{
    try {
        // The wait cursor lives inside the try block, so it is gone again before the error box in
        // the handler appears.
        WaitCursor wait;
        m_sheet->ChangeLine(line.FieldByName("Auto_ID").AsInteger(), c);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return false;
    }
    return true;
}

void TDocumentWindow::PrepareLineDialog(TF_Temp_Sl_1& dialog, bool lineEdit) const
{
    dialog.PriceEdit->setEnabled(Allowed(m_options.priceRight));
    // The discount is read-only without the discount right, and also for an existing line when
    // keepsLineDiscount is set. With that option and the right, a new line can still be given a
    // discount, but editing the line later cannot change it.
    dialog.DiscountEdit->setReadOnly(!Allowed(m_options.discountRight) || (lineEdit && m_options.keepsLineDiscount));
}

void TDocumentWindow::DeleteClick()
{
    if (!m_built) return;
    DeleteLineOf(DBGridEh1, *m_options.lines);
}

void TDocumentWindow::DeleteLineOf(DataGrid* grid, TMyADOQuery& q)
{
    const int id = CurrentLineIdOf(grid, q);
    if (id == 0) return;
    if (!MsgBox::YesNo(QStringLiteral("是否要删除该商品信息?"), QStringLiteral("系统提示"), this)) return;
    try {
        m_sheet->DeleteLine(id);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    // Runs after a failed delete too, so the grid shows the lines that are really staged. The id
    // is gone after a successful one, so the cursor goes to the first line.
    OpenLines();
}

bool TDocumentWindow::GridEdited(int sourceRow, const QString& field, const QVariant& value)
{
    return EditCell(DBGridEh1, *m_options.lines, sourceRow, field, value);
}

// Stores one cell typed into the grid. Only dj, sl, bz and, with the discount right, dzl can be
// written; other fields return false. The value is checked, stored through the sheet, and then the
// lines are read again so that the totals follow.
bool TDocumentWindow::EditCell(DataGrid* grid, TMyADOQuery& q, int sourceRow, const QString& field, const QVariant& value)
{
    const int col = q.FieldIndex("Auto_ID");
    if (sourceRow < 0 || sourceRow >= q.RawRowCount() || col < 0) return false;
    // The id is taken before anything is stored, because OpenLines reads the rows anew and needs
    // the id to find the line again.
    const int id = q.RawValue(sourceRow, col).toInt();
    docs::LineField f;
    const QString name = field.toLower();
    if (name == QLatin1String("dj"))
        f = docs::LineField::Price;
    else if (name == QLatin1String("sl"))
        f = docs::LineField::Quantity;
    else if (name == QLatin1String("bz"))
        f = docs::LineField::Remark;
    else if (name == QLatin1String("dzl") && Allowed(m_options.discountRight))
        f = docs::LineField::Discount;
    else
        return false;
    const QVariant& v = value;
    {
        // Refused where it is typed: a price below 0, a rate outside 0..1 (the grid read the
        // number), a remark longer than its column.
        const QString refusal = f == docs::LineField::Remark ? LineRemarkRefusal(v.toString())
                                                             : LineValueRefusal(name, Currency::FromVariant(v));
        if (!refusal.isEmpty()) {
            MsgBox::Info(refusal, QStringLiteral("系统信息"), this);
            return false;
        }
    }
    try {
        m_sheet->SetLineValue(id, f, v);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return false;
    }
    OpenLines(id);
    if (f == docs::LineField::Price) {
        const int slColumn = grid->ColumnOfField(QStringLiteral("sl"));
        // After a price the cursor goes on to the quantity of the same row. It waits for the event
        // loop so that the grid can finish the edit it is in the middle of, and with the grid as
        // context the call is dropped if the grid is destroyed first.
        QTimer::singleShot(0, grid, [grid, sourceRow, slColumn] { grid->SetCurrentSourceRow(sourceRow, slColumn); });
    }
    return true;
}

QList<QPair<QString, Currency>> TDocumentWindow::PriceRows(const TMyADOQuery& line)
{
    return {{QStringLiteral("计划进价1"), line.FieldByName("P_PurchasePrice1").AsCurrency()},
            {QStringLiteral("计划进价2"), line.FieldByName("P_PurchasePrice2").AsCurrency()},
            {QStringLiteral("计划进价3"), line.FieldByName("P_PurchasePrice3").AsCurrency()},
            {QStringLiteral("最近进价"), line.FieldByName("Lately_PurchasePrice").AsCurrency()}};
}

void TDocumentWindow::PriceChooserClick()
{
    if (!m_built) return;
    ChoosePriceOf(DBGridEh1, *m_options.lines);
}

void TDocumentWindow::ChoosePriceOf(DataGrid* grid, TMyADOQuery& q)
{
    const int id = CurrentLineIdOf(grid, q);
    if (id == 0) return;
    if (!Allowed(m_options.priceRight)) {
        // Allowed has just failed, which means that the right is set and may be dereferenced.
        // CheckRight is called for its permission box, not for its answer.
        CheckRight(*m_options.priceRight, this);
        return;
    }
    q.SetRecNo(grid->CurrentSourceRow() + 1);
    const QList<QPair<QString, Currency>> rows = PriceRows(q);
    if (rows.isEmpty()) return;
    std::optional<Currency> price = TF_SelectPrice::Choose(rows, this);
    // No value means the chooser was left without a choice, and the line keeps its price.
    if (!price) return;
    try {
        m_sheet->SetLineValue(id, docs::LineField::Price, price->ToVariant());
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    // Reading again after an error as well shows the price the sheet really holds.
    OpenLines(id);
}

// ---- Header -----------------------------------------------------------------------------------

void TDocumentWindow::LoadParty(const QString& id)
{
    // Clears the party and leaves it empty: the id is not used here. A window with m_options.party
    // set has to fill PartyId itself, because RunSave refuses to save while it is empty.
    Q_UNUSED(id);
    PartyId.clear();
    AdvEdit1->clear();
    AdvEdit2->clear();
    AdvEdit3->clear();
    AdvEdit14->clear();
    ShowPartyBalance(std::nullopt);
}

void TDocumentWindow::ChoosePartyClick()
{
    if (!m_options.party) return;
    ChooseParty();
}

void TDocumentWindow::ShowPartyBalance(std::optional<Currency> balance)
{
    if (!balance) {
        BalanceLabel->setText(m_options.debtCaption);
        AdvEdit4->setText(Currency().ToString(2));
        m_rules->ClearParty();
    } else {
        const bool prepaid = *balance < Currency();
        BalanceLabel->setText(prepaid ? m_options.prepaidCaption : m_options.debtCaption);
        AdvEdit4->setText((prepaid ? -*balance : *balance).ToString(2));
        m_rules->SetPartyBalance(*balance);
    }
    ShowAmounts();
}

void TDocumentWindow::AddEmployee()
{
    std::optional<EditedRecord> added = RunRegisteredEditor(QStringLiteral("TF_Set_PersonnelAdd"), this);
    if (!added) return;
    // The list is not read from the database again; the name is added unless it is there already.
    // Selecting it fires the change signal, so the new employee is remembered as well.
    if (AdvComboBox2->findText(added->name) < 0) AdvComboBox2->addItem(added->name);
    SelectText(AdvComboBox2, added->name);
}

void TDocumentWindow::AddSettlement()
{
    std::optional<EditedRecord> added = RunRegisteredEditor(QStringLiteral("TF_Set_SettlementAdd"), this);
    if (!added) return;
    if (AdvComboBox3->findText(added->name) < 0) AdvComboBox3->addItem(added->name);
    SelectText(AdvComboBox3, added->name);
}

void TDocumentWindow::DateChanged(const QDate& day)
{
    // Besides calls before Build, this drops a date equal to the sheet's own, which needs no move.
    if (!m_built || day == m_sheet->Date()) return;
    try {
        WaitCursor wait;
        m_sheet->ChangeDate(day);
    } catch (const EDatabaseError& e) {
        // Nothing changed: the sheet keeps its date, number and lines.
        {
            // The old date is put back without a signal, or the correction itself would count as
            // another change of date.
            QSignalBlocker block(DateTimePicker2);
            DateTimePicker2->setDate(m_sheet->Date());
        }
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    // The sheet may carry another number after the move, so the field is refreshed from it. The
    // current line's id is read before OpenLines replaces the rows.
    AdvEdit6->setText(m_sheet->Number());
    OpenLines(CurrentLineId());
}

docs::SheetHeader TDocumentWindow::Header() const
{
    docs::SheetHeader h;
    h.partyId = PartyId;
    h.partyName = AdvEdit1->text();
    h.warehouse = AdvComboBox1->currentText();
    h.employee = AdvComboBox2->currentText();
    // FillLists fills the settlement box even where it is hidden, and a remembered choice may
    // stand in it. A window without a settlement must therefore leave the field empty here.
    h.settlement = m_options.settlement ? AdvComboBox3->currentText() : QString();
    h.invoice = AdvEdit7->text();
    h.remark = AdvEdit12->text();
    return h;
}

// ---- Amounts ----------------------------------------------------------------------------------

void TDocumentWindow::SetPaid(Currency paid)
{
    // Amounts set by the program take the same way as typed ones: into the rules first, then from
    // the rules to all the fields.
    m_rules->SetPaid(paid);
    ShowAmounts();
}

void TDocumentWindow::SetDiscount(Currency discount)
{
    m_rules->SetDiscount(discount);
    ShowAmounts();
}

void TDocumentWindow::SetDeductionTicked(bool on)
{
    m_rules->SetDeductionTicked(on);
    ShowAmounts();
}

void TDocumentWindow::AmountTyped(QLineEdit* edit)
{
    // Set while the program itself writes to the amount fields, so that its writing is not read
    // back as typing.
    if (m_showing) return;
    // An amount typed here is a number of 0 or more, read as every typed number is; anything else
    // (letters, a minus sign, more digits than an amount has) is refused at once and the field
    // shows the amount it had. An empty field, or a lone point on the way to ".5", counts as 0.
    TypedNumber::Rule rule;
    rule.emptyIsZero = true;
    rule.lowest = Currency();
    const QString text = edit->text().trimmed();
    if (text != QLatin1String(".") && !TypedNumber::Read(text, rule)) {
        // The rules still hold the last accepted amount, because the refused text never reached
        // them; that amount goes back into the field.
        const docs::SheetAmounts& v = m_rules->Values();
        m_showing = true;
        edit->setText((edit == AdvEdit9 ? v.paid : v.discount).ToString(2));
        m_showing = false;
        MsgBox::Info(TypedNumber::InvalidMessage(), QStringLiteral("系统信息"), this);
        edit->setFocus();
        edit->selectAll();
        return;
    }
    // Whatever is not the paid field is taken as the discount; BuildFooter connects only these
    // two.
    if (edit == AdvEdit9)
        m_rules->SetPaid(Typed(edit));
    else
        m_rules->SetDiscount(Typed(edit));
    // The field being typed keeps its text.
    const QString kept = edit->text();
    ShowAmounts();
    // If the rules settle on another figure than the one typed, ShowAmounts rewrites the field.
    // The operator's text is put back so that it does not change under the cursor; the field
    // catches up once it has lost the focus.
    if (edit->text() != kept) {
        m_showing = true;
        edit->setText(kept);
        m_showing = false;
    }
}

// Copies the state of the rules into the fields and never the other way. Call it after each change
// to the rules, as the fields do not update by themselves.
void TDocumentWindow::ShowAmounts()
{
    const docs::SheetAmounts& v = m_rules->Values();
    m_showing = true;
    auto show = [](QLineEdit* e, Currency c) {
        // A field with the focus that reads "80" is left alone while the amount is 80.00;
        // rewriting it would move the cursor while the operator types.
        const QString t = c.ToString(2);
        // A field being typed into keeps the operator's text while it means the same amount.
        if (e->hasFocus() && Typed(e) == c.Rounded(2)) return;
        if (e->text() != t) e->setText(t);
    };
    show(AdvEdit8, v.due);
    show(AdvEdit9, v.paid);
    show(AdvEdit10, v.discount);
    show(AdvEdit11, v.owed);
    show(AdvEdit13, v.deduction);
    // The tick shows only while a deduction is available, even if the rules still remember that it
    // was ticked.
    CheckBox3->setChecked(v.deductionTicked && v.deductionAvailable);
    CheckBox3->setEnabled(v.deductionAvailable);
    AdvEdit13->setEnabled(v.deductionAvailable);
    m_showing = false;
}

// ---- Save -------------------------------------------------------------------------------------

void TDocumentWindow::SaveClick()
{
    if (!m_built) return;
    RunSave();
}

// Checks the sheet, decides between parking and posting, and carries it out; true only when one of
// them succeeded. The checks run from missing lines through party, warehouse, employee and
// settlement to the amounts, and each refusal puts the focus on the field to mend.
bool TDocumentWindow::RunSave()
{
    auto refuse = [this](const QString& text, QWidget* focus) {
        MsgBox::Info(text, QStringLiteral("系统信息"), this);
        if (focus) focus->setFocus();
        return false;
    };
    if (LineCount() == 0) return refuse(QStringLiteral("请选择商品信息！"), DBGridEh1);
    if (m_options.party && PartyId.isEmpty()) return refuse(m_options.noPartyText, AdvEdit1);
    if (AdvComboBox1->currentText().isEmpty()) return refuse(m_options.noWarehouseText, AdvComboBox1);
    if (AdvComboBox2->currentText().isEmpty()) return refuse(QStringLiteral("请选择经办人！"), AdvComboBox2);
    if (m_options.settlement && AdvComboBox3->currentText().isEmpty())
        return refuse(m_options.noSettlementText, AdvComboBox3);
    // A window with refusesNegativeOwed stops here at an owed amount of, say, -20.00. The others
    // get past and are asked further down whether they really want to save it.
    if (m_options.refusesNegativeOwed && m_rules->Values().owed < Currency())
        return refuse(QStringLiteral("欠款金额不能为负数，请调整后再保存！"), AdvEdit9);
    // The window's own check comes after the common ones, so it can count on a header that is
    // filled in.
    if (!CheckSheet()) return false;
    const docs::SheetAmounts& v = m_rules->Values();
    if (m_options.amounts && v.owed < Currency()
        && !MsgBox::YesNo(m_options.negativeOwedQuestion, QStringLiteral("系统提示"), this))
        return false;

    bool park = true;
    if (!m_options.parking) {
        // Without parking there is no choice to offer, so a missing right to post ends the save
        // with the permission box. With parking it only narrows the dialog to parking.
        if (m_options.postRight && !CheckRight(*m_options.postRight, this)) return false;
        park = false;
    } else {
        TF_Hint hint(this);
        if (!Allowed(m_options.postRight)) hint.ParkOnly();
        const bool own = m_options.hintCaptions;
        hint.SetAmount(0, own ? m_options.dueCaption : QString(), v.due);
        hint.SetAmount(1, own ? m_options.paidCaption : QString(), v.paid);
        hint.SetAmount(2, own ? m_options.discountCaption : QString(), v.discount);
        hint.SetAmount(3, own ? m_options.owedCaption : QString(), v.owed);
        hint.SetAmount(4, QString(), v.deduction);
        if (hint.exec() != QDialog::Accepted) return false;
        // The right is tested once more on the result, so the sheet is parked without it whatever
        // the dialog returned.
        park = hint.Parking() || !Allowed(m_options.postRight);
    }
    // The party is remembered once the operator has confirmed, before the sheet is written, so it
    // is kept even if the saving then fails.
    if (m_options.party && !m_options.partySetupKey.isEmpty())
        IniFile(AppHome::SysSetupFile()).WriteString(objectName(), m_options.partySetupKey, PartyId);
    if (park) return SaveTemp();

    // The number is taken before posting, because the labels and SheetPosted need it and NextSheet
    // replaces it.
    const QString posted = m_sheet->Number();
    if (!PostSheet()) return false;
    FinishPosting(posted);
    return true;
}

void TDocumentWindow::FinishPosting(const QString& posted)
{
    // The line dataset still holds the posted lines: the printout and the labels come from it.
    if (CheckBox2->isChecked() && !m_options.sheetReport.isEmpty()) {
        SheetPrint p;
        p.report = m_options.sheetReport;
        p.rows = m_options.lines;
        // The flag is up only while the values are collected. It tells PrintedBalance that the
        // books already contain this sheet, which must not be added again.
        m_printingPosted = true;
        p.values = PrintValues();
        m_printingPosted = false;
        // Without printDirect the sheet is previewed. With it, printDialog decides between the
        // printer dialog and printing at once.
        p.mode = !m_options.printDirect ? PrintMode::Preview
                 : m_options.printDialog ? PrintMode::PrintDialog
                                         : PrintMode::Print;
        PrepareSheetPrint(p);
        PrintSheet(p, this);
    }
    if (m_options.labels && CheckBox4->isChecked()) PrintLabelsAfterPost(posted);
    SheetPosted(posted);
    // Must stay last: it reads the lines of the new sheet into the dataset that the printout and
    // the labels have just used.
    NextSheet(true);
}

bool TDocumentWindow::SaveTemp()
{
    SaveMessages m;
    m.done.clear();
    QString parked;
    const QString log = ParkLogText();
    // The header and the log text are gathered from the fields while these still hold the sheet.
    // If the parking fails, everything stays as it is and the operator can try again.
    if (!SaveWithWait(this, [&] { parked = m_sheet->Park(Header(), QDateTime(), log); }, m)) return false;
    // False tells the sheet that its number was not used up, unlike after a posting.
    NextSheet(false);
    return true;
}

void TDocumentWindow::NextSheet(bool numberUsed)
{
    const QDate today = QDate::currentDate();
    {
        // With the signal, DateChanged would try to move the old sheet to today; the date is
        // handed to NextSheet instead.
        QSignalBlocker block(DateTimePicker2);
        DateTimePicker2->setDate(today);
    }
    m_sheet->NextSheet(today, numberUsed);
    AdvEdit6->setText(m_sheet->Number());
    AdvEdit7->clear();
    AdvEdit12->clear();
    AdvEdit16->clear();
    // The discount belongs to the old sheet and is cleared in the rules first. OpenLines then
    // brings in the new total, and LoadParty drops the old party with its balance.
    m_rules->SetDiscount(Currency());
    OpenLines();
    LoadParty(QString());
}

// The party's balance as a printout should state it, including this sheet. With 500 in the books
// and a sheet worth 80, a print before posting gives 580; after posting the books already say 580,
// and that is returned unchanged. Without a party or a stored balance, the shown figure plus the
// sheet's effect is used.
Currency TDocumentWindow::PrintedBalance(Currency shown, Currency sheetEffect) const
{
    const std::optional<Currency> stored = PartyId.isEmpty() ? std::nullopt : StoredPartyBalance();
    if (!stored) return shown + sheetEffect;
    // After a posting the books hold the sheet already.
    return m_printingPosted ? *stored : *stored + sheetEffect;
}

// The values common to the sheets, taken from the sheet and the fields as they stand. They must be
// collected before NextSheet clears the fields.
QVariantMap TDocumentWindow::PrintValues() const
{
    QVariantMap v;
    v.insert(QStringLiteral("日期"), m_sheet->Date().toString(QStringLiteral("yyyy-MM-dd")));
    v.insert(QStringLiteral("单号"), m_sheet->Number());
    v.insert(QStringLiteral("经办人"), AdvComboBox2->currentText());
    v.insert(QStringLiteral("备注"), AdvEdit12->text());
    v.insert(QStringLiteral("操作员"), CurrentUserName);
    return v;
}

void TDocumentWindow::PrintLabelsAfterPost(const QString& postedId)
{
    Q_UNUSED(postedId);
    if (!MsgBox::YesNo(QStringLiteral("是否要打印条码？打印条码的数量为进货的数量。"), QStringLiteral("系统提示"), this))
        return;
    TMyADOQuery& q = *m_options.lines;
    LabelRun run;
    // The label template is a setting of the whole program, kept in its own section and not under
    // this window's name.
    run.labelTemplate = IniFile(AppHome::SysSetupFile()).ReadString(QStringLiteral("TM_Report"), QStringLiteral("AdvComboBox1"));
    run.mode = PrintMode::Preview;
    for (int r = 0; r < q.RawRowCount(); ++r) {
        const QString pId = q.RawValue(r, q.FieldIndex("P_ID")).toString();
        const QString barcode = q.RawValue(r, q.FieldIndex("T_P_Tm")).toString();
        // Mode 0 labels only lines with a barcode; 1 and 2 every line with a goods code.
        if (LabelCodeMode == 0 && barcode.isEmpty()) continue;
        if (pId.isEmpty()) continue;
        // Labels are whole pieces, so the quantity is rounded: 2.4 gives 2 labels. 0.4 gives 0,
        // and such a line is skipped, as is one with a negative quantity.
        const int count = int(Currency::FromVariant(q.RawValue(r, q.FieldIndex("sl"))).Rounded(0).ToString(0).toLongLong());
        if (count <= 0) continue;
        // The line's unit; a document line carries no category.
        run.lines.append({pId, q.RawValue(r, q.FieldIndex("ph")).toString(), count,
                          q.RawValue(r, q.FieldIndex("T_P_Unit")).toString(), QString()});
    }
    if (run.lines.isEmpty()) return;
    PrintLabels(run, this);
}

// ---- Take-over --------------------------------------------------------------------------------

void TDocumentWindow::OpenClick()
{
    if (!m_built || !m_options.parking) return;
    // The dialog starts from closed data module queries, so nothing an earlier command had open in
    // them shows up.
    for (TDMDataset* d : {&DM->ADOQuery1, &DM->ADOQuery2, &DM->ADOQuery3, &DM->ADOQuery4, &DM->ADOQuery5,
                          &DM->ADOQuery6})
        (*d)->Close();
    TF_OpenTempSheet dialog(this);
    dialog.SheetType = m_options.kind.sheetKind;
    // Page 0, the parked sheets, is always offered. Order kind 22 adds page 4 and kind 44 page 5;
    // a page for posted documents comes on top when postedPage is 0 or more.
    QList<int> pages{0};
    if (m_options.kind.orderKind == 22) pages << 4;
    if (m_options.kind.orderKind == 44) pages << 5;
    if (m_options.postedPage >= 0) pages << m_options.postedPage;
    dialog.SetPages(pages);
    PrepareOpenSheet(dialog);
    dialog.SpeedButton6Click();
    if (dialog.exec() != QDialog::Accepted) return;
    const int page = dialog.ChosenPage();
    // The row belongs to the dialog, which therefore has to stay alive until the take-over below
    // is finished.
    TMyADOQuery& row = dialog.ChosenRow();
    const QString id = dialog.ChosenId();
    if (page == 0) {
        try {
            m_sheet->TakeOverSheet(id);
        } catch (const EDatabaseError& e) {
            MsgBox::Error(e.Message(), QStringLiteral("打开单据失败"), this);
            return;
        }
        // The header is filled only after the sheet has been taken over, so an error leaves the
        // fields as they were. The lines are read after it.
        SheetTakenOver(row);
        OpenLines();
        AdvEdit9->setFocus();
    } else if (page == 4 || page == 5) {
        // TakeOrder reads the lines and sets the paid amount itself, so nothing follows here as it
        // does for the other pages.
        if (!TakeOrder(row, id)) return;
    } else if (page == m_options.postedPage) {
        if (!TakeOverPosted(row, id)) return;
        OpenLines();
        AdvEdit9->setFocus();
    }
    DM->ADOQuery1->Close();
    DM->ADOQuery2->Close();
}

bool TDocumentWindow::TakeOrder(const TMyADOQuery& order, const QString& orderId, bool nothingLeftToo)
{
    // A row without a yfje column counts as an order without a deposit. With a deposit of 200, the
    // paid field ends up at 200.00 once the lines are in.
    const Currency deposit = order.HasField(u"yfje") ? order.FieldByName("yfje").AsCurrency() : Currency();
    OrderTakenOver(order);
    try {
        m_sheet->TakeOverOrder(orderId, nothingLeftToo);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("打开单据失败"), this);
        return false;
    }
    OpenLines();
    // The order's deposit stays the paid amount after the lines came in.
    SetPaid(deposit);
    return true;
}

bool TDocumentWindow::TakeOverOrder(const QString& orderId, bool nothingLeftToo)
{
    if (!m_built || m_options.kind.orderKind == 0) return false;
    TMyADOQuery order;
    // The query returns the columns that TakeOrder and OrderTakenOver read, so an order handed
    // over by its id takes the same path as one picked in the dialog. Filtering by the order kind
    // keeps out an order of another kind with the same id.
    order.SQL.Add(QStringLiteral("select id, Provide_id, W_Name, Personnel_Name, Settlement, dj_bz, YFJE as yfje"
                                 " from TempSheet where id = :id and Zt = :zt limit 1"));
    order.Param(QStringLiteral("id"), orderId).Param(QStringLiteral("zt"), m_options.kind.orderKind);
    order.Open();
    if (order.IsEmpty()) {
        MsgBox::Info(QStringLiteral("该订单不存在或已完成！"), QStringLiteral("系统信息"), this);
        return false;
    }
    try {
        // This comes before TakeOrder because it has to run before the order is taken over; in
        // OpenClick the order comes from the dialog instead. nothingLeftToo selects the whole
        // order as the source.
        docs::PrepareTakeOver(m_sheet->UserName(), orderId,
                              nothingLeftToo ? docs::TakeOverSource::WholeOrder : docs::TakeOverSource::Order);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("打开单据失败"), this);
        return false;
    }
    return TakeOrder(order, orderId, nothingLeftToo);
}

void TDocumentWindow::SheetTakenOver(const TMyADOQuery& sheet)
{
    // The party goes first, since LoadParty clears its fields. A warehouse or employee that is not
    // in the list leaves the present choice standing.
    LoadParty(sheet.FieldByName("Provide_id").AsString());
    SelectText(AdvComboBox1, sheet.FieldByName("W_Name").AsString());
    SelectText(AdvComboBox2, sheet.FieldByName("Personnel_Name").AsString());
    AdvEdit7->setText(sheet.FieldByName("InvoiceNO").AsString());
    AdvEdit12->setText(sheet.FieldByName("dj_bz").AsString());
}

bool TDocumentWindow::TakeOverPosted(const TMyADOQuery& doc, const QString& id)
{
    // The lots of the document's lines are lots of its warehouse, where the lines are taken from it
    // (a window whose lines hold to their warehouse); otherwise the warehouse stays the operator's.
    const QString warehouse = doc.FieldByName("W_Name").AsString();
    // Tested before anything is taken over, so that a refusal leaves the sheet and its lines
    // untouched.
    if (m_options.warehouseLocked && AdvComboBox1->findText(warehouse) < 0) {
        MsgBox::Info(QStringLiteral("单据的仓库[%1]不是您可以使用的仓库，不能打开！").arg(warehouse),
                     QStringLiteral("打开单据失败"), this);
        return false;
    }
    try {
        m_sheet->TakeOverPosted(id);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("打开单据失败"), this);
        return false;
    }
    // Only now is the warehouse switched: had the take-over failed, the box would no longer match
    // the lines on the sheet.
    if (m_options.warehouseLocked) SelectText(AdvComboBox1, warehouse);
    // Dated today: DateChanged moves the lines to a number of today.
    DateTimePicker2->setDate(QDate::currentDate());
    return true;
}

void TDocumentWindow::OrderTakenOver(const TMyADOQuery& order)
{
    LoadParty(order.FieldByName("Provide_id").AsString());
    SelectText(AdvComboBox1, order.FieldByName("W_Name").AsString());
    SelectText(AdvComboBox2, order.FieldByName("Personnel_Name").AsString());
    SelectText(AdvComboBox3, order.FieldByName("Settlement").AsString());
    AdvEdit12->setText(order.FieldByName("dj_bz").AsString());
}

// ---- Other commands ---------------------------------------------------------------------------

void TDocumentWindow::PrintClick()
{
    // A sheet without lines or a window without a report prints nothing. This print is of a sheet
    // not yet posted, so m_printingPosted stays off and PrintedBalance adds the sheet's effect to
    // the books. It is a preview whatever printDirect says.
    if (!m_built || m_sheet->LineCount() == 0 || m_options.sheetReport.isEmpty()) return;
    SheetPrint p;
    p.report = m_options.sheetReport;
    p.rows = m_options.lines;
    p.values = PrintValues();
    p.mode = PrintMode::Preview;
    PrepareSheetPrint(p);
    PrintSheet(p, this);
}

void TDocumentWindow::DesignClick()
{
    if (!CheckRight(Right::Setup_ReportDesign, this)) return;
    OpenReportDesigner(m_options.sheetReport, this);
}

void TDocumentWindow::ExportClick()
{
    ExportGridWithDialog(DBGridEh1, this);
}

void TDocumentWindow::ColumnsClick()
{
    SeTtitle(DBGridEh1);
}

// ---- Closing ----------------------------------------------------------------------------------

bool TDocumentWindow::FormCloseQuery()
{
    if (!m_built) return true;
    int n = 0;
    try {
        // The staged lines are counted at their source. If the database cannot answer, the rows
        // last read decide whether to ask, so closing does not depend on a working connection.
        n = m_sheet->LineCount();
    } catch (const EDatabaseError&) {
        n = LineCount();
    }
    // An empty sheet closes without a question.
    if (n == 0) return true;
    if (!MsgBox::YesNo(m_options.closeQuestion, QStringLiteral("系统提示"), this)) return false;
    try {
        // The operator has agreed to give up the lines. If discarding them fails, the error is
        // shown but the window still closes, or it could not be left while the database is down.
        m_sheet->DiscardLines();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    return true;
}

void TDocumentWindow::FormClose()
{
    // The dataset may be one passed in through the options; it is closed either way, but freed
    // only if the window made it.
    if (m_built) m_options.lines->Close();
}

// ---- Posting ----------------------------------------------------------------------------------

namespace {

// The normal cursor while the operator is asked something in the middle of a posting.
class NormalCursor {
public:
    // Override cursors form a stack: this puts an arrow on top of the wait cursor, and the
    // destructor takes it off, which brings the wait cursor back.
    NormalCursor() { QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor)); }
    ~NormalCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would take a cursor off the stack a second time, and the wait cursor would be lost.
    NormalCursor(const NormalCursor&) = delete;
    NormalCursor& operator=(const NormalCursor&) = delete;
};

} // namespace

bool TDocumentWindow::AskDuringPosting(const QString& text)
{
    // Lives until the question is answered, after which the posting goes on under the wait cursor.
    NormalCursor normal;
    return MsgBox::YesNo(text, QStringLiteral("系统提示"), this);
}

// Runs a prepared posting and reports how it ended; true only when the outcome is good. The
// callback must be set before Post, which may ask for a cost along the way.
bool TDocumentWindow::RunPosting(docs::DocumentPosting& posting)
{
    // Manual costs are asked before the posting's transaction begins.
    posting.SetManualCostCallback([this](const docs::ManualCostRequest& q) {
        NormalCursor normal;
        return TF_Cbj::Ask(q.P_ID, q.P_Name, q.P_Unit, q.P_Type, q.preset, this);
    });
    docs::PostingOutcome outcome;
    {
        WaitCursor wait;
        outcome = posting.Post();
    }
    if (outcome.Ok()) return true;
    // A failure with an empty message is reported to the caller by the return value alone, without
    // a box.
    if (!outcome.message.isEmpty()) MsgBox::Info(outcome.message, outcome.Title(), this);
    return false;
}
