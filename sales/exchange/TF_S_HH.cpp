/*
 * Runs the sales exchange window, which stages goods taken back and goods given out on one sheet,
 * each side with its own grid, query, warehouse and barcode box. The base window's line code
 * serves both sides, and a flag held by GivenSide tells it when a given line is in hand. ReadLines
 * opens both queries, LinesTotalled passes their totals to m_amounts, and LinesShown draws totals
 * and labels from there, so these steps belong in that order. Saving checks the sheet, copies it
 * into an ExchangeSheet and hands it to ExchangePosting; the window moves on only after a
 * successful post.
 */
#include "sales/exchange/TF_S_HH.h"

#include "appkit/FormServices.h"
#include "appkit/PrintDispatch.h"
#include "appkit/WaitCursor.h"
#include "appkit/dialogs/LotDialogs.h"
#include "appkit/pickers/LineDialogs.h"
#include "appkit/pickers/OutgoingPickers.h"
#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "core/db/DataSetModel.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/docs/DocumentNumbers.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "platform/widgets/BoxWidth.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateEdit.h"
#include "sales/exchange/ExchangePosting.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Keeps the last out warehouse and the last customer, both filed under the window's object name.
QString SettingsFile()
{
    return AppHome::FilePath(QString::fromLatin1(AppHome::SysSetupIni));
}

// The columns of both grids.
void AddLineColumns(DataGrid* g)
{
    // Code below finds columns by these field names ("dj", "dzl", "T_P_Unit"), so a field renamed
    // here has to be renamed there too.
    g->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"), 90).FooterText(QStringLiteral("记录数："));
    g->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 150).FooterCount();
    g->AddColumn(QStringLiteral("T_P_Unit"), QStringLiteral("单位"), 50);
    g->AddColumn(QStringLiteral("ph"), QStringLiteral("批号"), 80);
    g->AddColumn(QStringLiteral("Useful_Life"), QStringLiteral("有效期"), 90);
    g->AddColumn(QStringLiteral("dj"), QStringLiteral("单价"), 70, ColumnKind::Money).Editable();
    g->AddColumn(QStringLiteral("sl"), QStringLiteral("数量"), 60, ColumnKind::Number).Editable().FooterSum();
    g->AddColumn(QStringLiteral("dzl"), QStringLiteral("折扣率"), 60, ColumnKind::Number).Editable();
    g->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("P_Address"), QStringLiteral("生产厂商"), 150);
    g->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 100).Editable();
}

QToolButton* Tool(QWidget* owner, const char* name, const QString& caption)
{
    auto* b = new QToolButton(owner);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    // A click then leaves the keyboard focus where it was, in a grid or a barcode box.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// After a price edit the grid's cursor comes back to the price of the same line (queued after the
// sheet kit's own move to the quantity).
void StayOnPrice(DataGrid* grid, const DataGrid::Edit& e)
{
    if (e.fieldName.compare(QLatin1String("dj"), Qt::CaseInsensitive) != 0) return;
    const int column = grid->ColumnOfField(QStringLiteral("dj"));
    const int row = e.sourceRow;
    // Row and column are copied because the edit is gone by the time the queued call runs. With
    // the grid as context object, Qt drops the call if the grid is destroyed first.
    QTimer::singleShot(0, grid, [grid, row, column] { grid->SetCurrentSourceRow(row, column); });
}

// Qt reports the main Enter key and the keypad's as two different keys.
bool IsEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// While a given line is being handled, the line dialog speaks of a sale.
class GivenSide {
public:
    // The end of the guard sets the flag to false, not to its earlier value, so two guards on one
    // flag must not be nested: the inner one would end the given side for the outer one as well.
    explicit GivenSide(bool& flag) : m_flag(flag) { m_flag = true; }
    ~GivenSide() { m_flag = false; }
    // A copy would clear the flag at its own end, while the first guard is still in force.
    GivenSide(const GivenSide&) = delete;
    GivenSide& operator=(const GivenSide&) = delete;

private:
    bool& m_flag;
};

} // namespace

// Order matters here: the base's widgets are renamed and hidden first, then BuildGivenPart adds
// this window's own, Build applies the options, and the remembered warehouse and the staged lines
// come last. The given query is created in the initializer list because BuildGivenPart puts a
// model on it.
TF_S_HH::TF_S_HH(QWidget* parent)
    : TCustomerDocumentWindow(QStringLiteral("F_S_HH"), QStringLiteral("销售换货"), Right::Sale_ExchangePrice,
                              QStringLiteral("SalesmanEdit"), parent)
    , m_given(std::make_unique<TMyADOQuery>())
{
    AddLineColumns(DBGridEh1);
    DataGrid::ColumnRef(DBGridEh1, DBGridEh1->ColumnOfField(QStringLiteral("dj"))).Button([this] { PriceChooserClick(); });

    // Names of this form: the address and the customer type are not shown; employee and settlement
    // are the third and fourth lists, the out warehouse the second.
    AdvEdit14->setObjectName(QStringLiteral("AddressEdit"));
    AdvEdit14->hide();
    CustomerTypeEdit->setObjectName(QStringLiteral("CustomerTypeEdit"));
    for (const char* n : {"AddressLabel", "InvoiceLabel", "DiscountRateLabel"})
        if (auto* l = findChild<QLabel*>(QLatin1String(n))) l->hide();
    AdvEdit19->hide();
    DetailsButton->hide();
    DiscountItem->setVisible(false);
    // Members keep their names while the object names move on: the member AdvComboBox2 is now
    // found as "AdvComboBox3", which frees "AdvComboBox2" for the out warehouse. SpeedButton5, 6
    // and 7 give up their names to the given grid's buttons in the same way. A lookup by object
    // name and a use of the member of that name therefore reach different widgets.
    AdvComboBox2->setObjectName(QStringLiteral("AdvComboBox3"));
    AdvComboBox3->setObjectName(QStringLiteral("AdvComboBox4"));
    SpeedButton7->setObjectName(QStringLiteral("SpeedButton8"));
    SpeedButton8->setObjectName(QStringLiteral("SpeedButton11"));
    SpeedButton5->setObjectName(QStringLiteral("Button3"));
    SpeedButton5->setText(QStringLiteral("打印"));
    SpeedButton6->setObjectName(QStringLiteral("DesignButton"));
    // Its old name has just gone to the print button, so it needs another one to keep a lookup by
    // name unambiguous.
    Button3->setObjectName(QStringLiteral("OpenButton"));

    // The repayment date in the fourth header row.
    CheckBox5 = new QCheckBox(QStringLiteral("还款日期"), this);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    DateTimePicker1 = new DateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    HeaderGrid->addWidget(CheckBox5, 3, 2);
    HeaderGrid->addWidget(DateTimePicker1, 3, 3);
    connect(CheckBox5, &QCheckBox::toggled, DateTimePicker1, &QWidget::setEnabled);

    // Creates OutWarehouse, DBGridEh2 and the given buttons, so it has to run before the lines
    // below that use them.
    BuildGivenPart();

    // The returned grid's menu: the line commands and the save first; the sheet's print, template
    // design and export are on the window's buttons only, as in the given grid's menu.
    {
        // Entries are matched by their caption, so a caption changed in the base menu would make
        // its entry show again here.
        for (QAction* a : GridMenu->actions())
            if (a->text() == QStringLiteral("打印单据") || a->text() == QStringLiteral("单据设置") ||
                a->text() == QStringLiteral("导出Excel"))
                a->setVisible(false);
        // Taken before anything is inserted: each new entry goes in front of this one, so the four
        // keep their order at the top. For an empty menu it is null, and Qt then appends instead.
        QAction* first = GridMenu->actions().value(0);
        const struct {
            const char16_t* caption;
            void (TDocumentWindow::*run)();
        } items[] = {{u"添加商品", &TDocumentWindow::AddClick},
                     {u"修改商品", &TDocumentWindow::EditClick},
                     {u"删除商品", &TDocumentWindow::DeleteClick},
                     {u"保    存", &TDocumentWindow::SaveClick}};
        for (const auto& item : items) {
            auto* a = new QAction(QString::fromUtf16(item.caption), GridMenu);
            connect(a, &QAction::triggered, this, item.run);
            GridMenu->insertAction(first, a);
        }
        GridMenu->insertSeparator(first);
    }

    // The returned barcode stages its line as taken back.
    disconnect(AdvEdit16, &QLineEdit::returnPressed, this, nullptr);
    // The disconnect above removed each slot this window had on the signal, so this handler is the
    // only one of the window's left on it. The given box passes false where this one passes true.
    connect(AdvEdit16, &QLineEdit::returnPressed, this, [this] { EnterBarcode(AdvEdit16, true); });

    // The base's footer and this window share this one object: LinesTotalled writes the totals
    // into it, and SaveClick, SheetForPosting and PrintValues read the results from it.
    UseAmountRules(m_amounts);
    Options o;
    o.kind.prefix = DocPrefix::SalesExchange;
    o.kind.numberKind = SeriesKind(DocumentSeries::Exchange);
    o.kind.numbering = [](const QDate& day) { return NextDocumentNumber(DocumentSeries::Exchange, day); };
    o.partyCaption = QStringLiteral("客户名称：");
    o.debtCaption = QStringLiteral("客户欠款：");
    o.prepaidCaption = QStringLiteral("客户预付：");
    o.warehouseCaption = QStringLiteral("退回仓库：");
    // Goods taken back form new lots in the return warehouse: it can be chosen at any time.
    o.warehouseLocked = false;
    o.dueCaption = QStringLiteral("应收金额：");
    o.paidCaption = QStringLiteral("实收金额：");
    o.discountCaption = QStringLiteral("优惠金额：");
    o.owedCaption = QStringLiteral("欠款金额：");
    o.priceRight = Right::Sale_ExchangePrice;
    o.discountRight = Right::Sale_ExchangePrice;
    o.dateRight = Right::Sale_DateChange;
    o.keepsLineDiscount = true;
    o.closeQuestion = QStringLiteral("有商品正在换货是否确认要退出?");
    o.noWarehouseText = QStringLiteral("请选择退回仓库！");
    o.noPartyText = QStringLiteral("请选择客户！");
    o.partySetupKey = QStringLiteral("KH");
    // These two keys follow the new object names, not the members: the employee list is the member
    // AdvComboBox2, the settlement list AdvComboBox3.
    o.employeeKey = QStringLiteral("AdvComboBox3");
    o.settlementKey = QStringLiteral("AdvComboBox4");
    o.printKind = DocPrefix::SalesExchange;
    o.sheetReport = QStringLiteral("xshhd");
    o.printDirect = true;
    o.printDialog = true;
    o.labels = false;
    o.parking = false;
    Build(o);

    // A price typed in either grid leaves the cursor on that line's 单价.
    DBGridEh1->SetEditHandler([this](const DataGrid::Edit& e) {
        const bool done = EditCell(DBGridEh1, Lines(), e.sourceRow, e.fieldName, e.value);
        // Only an accepted edit moves the cursor back; after a refused one it is left alone.
        if (done) StayOnPrice(DBGridEh1, e);
        return done;
    });

    // The customer is searched by code, name or short name; the returned grid's buttons are the
    // given grid's (no key in their captions, no 更多查询).
    AdvEdit1->setToolTip(QStringLiteral("可以输入客户编号、名称或名称简拼查询"));
    AdvEdit1->setPlaceholderText(AdvEdit1->toolTip());
    SpeedButton2->setText(GivenAdd->text());
    SpeedButton3->setText(GivenEdit->text());
    SpeedButton4->setText(GivenDelete->text());
    SpeedButton17->hide();

    // The due is not shown (the two totals are).
    AdvEdit8->hide();
    // Only the display goes: the due is still kept in m_amounts, posted and printed.
    if (auto* l = findChild<QLabel*>(QStringLiteral("DueLabel"))) l->hide();
    if (!HasRight(Right::Sale_ExchangePrice))
        for (const char* f : {"dj", "dzl"}) {
            // A field without a column gives a negative index and is passed over.
            const int c = DBGridEh2->ColumnOfField(QLatin1String(f));
            if (c >= 0) DataGrid::ColumnRef(DBGridEh2, c).Editable(false);
        }
    {
        QSignalBlocker block(OutWarehouse);
        OutWarehouse->addItems(UserWareList);
        // QComboBox selects its first entry by itself when it is filled. Going back to -1 keeps a
        // warehouse nobody chose from being taken for the out warehouse.
        OutWarehouse->setCurrentIndex(-1);
        KeepChoicesWhole(OutWarehouse); // every name is seen whole, in the box and in its list
        SelectText(OutWarehouse, IniFile(SettingsFile()).ReadString(objectName(), QStringLiteral("AdvComboBox2")));
    }
    // Connected only after the remembered name is selected. The filling and the reset to -1 above
    // must not reach this handler, which would write over the remembered name before it is read.
    connect(OutWarehouse, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        IniFile(SettingsFile()).WriteString(objectName(), QStringLiteral("AdvComboBox2"), t);
        LockOutWarehouse();
    });
    ResetRepaymentDate();
    LoadExchangeLines();
}

// Defined here, where TMyADOQuery is a complete type, as the unique_ptr needs that to delete the
// query.
TF_S_HH::~TF_S_HH() = default;

// Builds the given side and sets it into the base window's layout between the returned grid and
// the amounts. It gives its widgets object names that base widgets held, so the renaming in the
// constructor has to come first.
void TF_S_HH::BuildGivenPart()
{
    // The out warehouse and the given barcode above the given grid.
    auto* tools = new QHBoxLayout;
    auto* wareLabel = new QLabel(QStringLiteral("换出仓库："), this);
    wareLabel->setObjectName(QStringLiteral("OutWareLabel"));
    OutWarehouse = new QComboBox(this);
    OutWarehouse->setObjectName(QStringLiteral("AdvComboBox2"));
    OutWarehouse->setEditable(false);
    GivenAdd = Tool(this, "SpeedButton5", QStringLiteral("添加药品"));
    GivenEdit = Tool(this, "SpeedButton6", QStringLiteral("修改药品"));
    GivenDelete = Tool(this, "SpeedButton7", QStringLiteral("删除药品"));
    auto* barcodeLabel = new QLabel(QStringLiteral("条码(F3)："), this);
    barcodeLabel->setObjectName(QStringLiteral("GivenBarcodeLabel"));
    // The base's own box becomes the given barcode box. It leaves the header grid first, since a
    // widget can be managed by one layout only.
    HeaderGrid->removeWidget(AdvEdit7);
    tools->addWidget(wareLabel);
    tools->addWidget(OutWarehouse);
    for (QToolButton* b : {GivenAdd, GivenEdit, GivenDelete})
        tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(barcodeLabel);
    tools->addWidget(AdvEdit7);

    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    AddLineColumns(DBGridEh2);
    DataGrid::ColumnRef(DBGridEh2, DBGridEh2->ColumnOfField(QStringLiteral("dj"))).Button([this] {
        // Needed wherever base code works on the given lines: LineWord, ShowLineLots and
        // LineFromBarcode tell the sides apart by this flag alone.
        GivenSide side(m_givenSide);
        ChoosePriceOf(DBGridEh2, *m_given);
    });
    // The given grid's unit cell is the line's (read only), the returned grid's expiry likewise.
    DataGrid::ColumnRef(DBGridEh2, DBGridEh2->ColumnOfField(QStringLiteral("T_P_Unit"))).Editable(false);

    auto* totals = new QHBoxLayout;
    ReturnedTotal = new QLineEdit(this);
    ReturnedTotal->setObjectName(QStringLiteral("AdvEdit14"));
    GivenTotal = new QLineEdit(this);
    GivenTotal->setObjectName(QStringLiteral("AdvEdit15"));
    for (auto [caption, edit] : {std::pair{QStringLiteral("退回总额："), ReturnedTotal},
                                 std::pair{QStringLiteral("换出总额："), GivenTotal}}) {
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignRight);
        totals->addWidget(new QLabel(caption, this));
        totals->addWidget(edit);
    }
    totals->addStretch();

    // Below the returned grid: the given part, then the totals; the amounts follow.
    const int at = MainLayout->indexOf(DBGridEh1) + 1;
    auto* returnedCaption = new QLabel(QStringLiteral("选择要退回的药品"), this);
    MainLayout->insertWidget(MainLayout->indexOf(DBGridEh1), returnedCaption);
    // The caption inserted above pushed the returned grid down by one, hence at + 1. With the grid
    // at 3, at is 4; the caption takes 3, the grid moves to 4, and this label goes to 5, the tools
    // to 6, the given grid to 7 and the totals to 8.
    MainLayout->insertWidget(at + 1, new QLabel(QStringLiteral("选择要换出的药品"), this));
    MainLayout->insertLayout(at + 2, tools);
    MainLayout->insertWidget(at + 3, DBGridEh2, 1);
    MainLayout->insertLayout(at + 4, totals);

    m_givenModel = new TDataSetModel(m_given.get(), this);
    DBGridEh2->SetDataModel(m_givenModel);
    // Must follow SetDataModel, because a Qt view gets a new selection model along with a new
    // model; one fetched earlier would no longer be the view's.
    m_givenModel->FollowSelection(DBGridEh2->View()->selectionModel());
    DBGridEh2->SetEditHandler([this](const DataGrid::Edit& e) {
        GivenSide side(m_givenSide);
        const bool done = EditCell(DBGridEh2, *m_given, e.sourceRow, e.fieldName, e.value);
        if (done) StayOnPrice(DBGridEh2, e);
        return done;
    });
    connect(DBGridEh2, &DataGrid::rowActivated, this, [this](int) { EditGivenClick(); });
    // A table view receives its mouse events on the viewport, so the double click on an empty grid
    // can only be caught there.
    DBGridEh2->View()->viewport()->installEventFilter(this);

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu2"));
    menu->addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(DBGridEh2); });
    menu->addAction(QStringLiteral("添加商品"), this, &TF_S_HH::AddGivenClick);
    menu->addAction(QStringLiteral("修改商品"), this, &TF_S_HH::EditGivenClick);
    menu->addAction(QStringLiteral("删除商品"), this, &TF_S_HH::DeleteGivenClick);
    menu->addAction(QStringLiteral("选择价格"), this, [this] {
        GivenSide side(m_givenSide);
        ChoosePriceOf(DBGridEh2, *m_given);
    });
    menu->addAction(QStringLiteral("保    存"), this, &TF_S_HH::SaveClick);
    DBGridEh2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh2, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(DBGridEh2->mapToGlobal(p)); });

    connect(GivenAdd, &QToolButton::clicked, this, &TF_S_HH::AddGivenClick);
    connect(GivenEdit, &QToolButton::clicked, this, &TF_S_HH::EditGivenClick);
    connect(GivenDelete, &QToolButton::clicked, this, &TF_S_HH::DeleteGivenClick);
    // The filter sees Enter before the box does and consumes it, so the box emits no returnPressed
    // for it.
    AdvEdit7->installEventFilter(this);
}

// Numbers by the date set on the sheet, which need not be today.
QString TF_S_HH::NextExchangeNo() const
{
    return NextDocumentNumber(DocumentSeries::Exchange, DateTimePicker2->date());
}

// Gives 0 while the query is closed, so it can be asked before the first load and after FormClose.
int TF_S_HH::GivenLineCount() const
{
    return m_given->Active() ? m_given->RawRowCount() : 0;
}

// ---- Customer ---------------------------------------------------------------------------------

void TF_S_HH::CustomerLoaded()
{
    // Retail price and no discount, whatever the customer's own price kind and rate.
    PriceKind = 0;
    Discount = Currency::FromInt(1);
}

// ---- Lines ------------------------------------------------------------------------------------

void TF_S_HH::ReadLines(TMyADOQuery& q)
{
    // Reopening the query loses its position, so the id of the current given line is noted first
    // and looked up again afterwards.
    const int keep = CurrentLineIdOf(DBGridEh2, *m_given);
    Sheet().OpenLines(q, docs::LineSide::TakenBack);
    Sheet().OpenLines(*m_given, docs::LineSide::GivenOut);
    // The model has to be reloaded after the query is reopened, or the grid would go on showing
    // the earlier rows.
    m_givenModel->Reload();
    const int n = m_given->RawRowCount();
    int row = n > 0 ? 0 : -1;
    const int col = m_given->FieldIndex("Auto_ID");
    // With Auto_IDs 11, 12 and 15 and keep 12, row becomes 1. If the line is gone or none was
    // current, row stays 0, the first line; without lines it is -1 and nothing is selected.
    for (int r = 0; r < n && col >= 0 && keep > 0; ++r)
        if (m_given->RawValue(r, col).toInt() == keep) row = r;
    if (row >= 0) {
        DBGridEh2->SetCurrentSourceRow(row);
        // Grid rows count from 0 and records from 1, so row 1 is record 2.
        m_given->SetRecNo(row + 1);
    }
}

// SetTotals sets the due anew and the received amount follows the due. Leaving it out when neither
// total has moved lets an amount typed by the operator survive a plain reload.
void TF_S_HH::LinesTotalled()
{
    const Currency returned = LineTotal(Lines());
    const Currency given = LineTotal(*m_given);
    // A: either total changed.
    if (returned != m_amounts.ReturnedTotal() || given != m_amounts.GivenTotal()) m_amounts.SetTotals(returned, given);
}

// Shows the totals LinesTotalled has stored, so it has to run after it. Returned 100 and given 80
// make a due of 20 with the shop paying, so the same box then holds a refund and its label
// changes; equal totals count as receiving.
void TF_S_HH::LinesShown()
{
    ReturnedTotal->setText(m_amounts.ReturnedTotal().ToString(2));
    GivenTotal->setText(m_amounts.GivenTotal().ToString(2));
    if (auto* l = findChild<QLabel*>(QStringLiteral("PaidLabel")))
        l->setText(m_amounts.Receiving() ? QStringLiteral("实收金额：") : QStringLiteral("实退金额："));
    LockOutWarehouse();
}

// Depends on the number of given lines and on the chosen name, so it runs after the lines are
// shown and after each new choice. Choosing a warehouse while given lines are staged locks the box
// at once.
void TF_S_HH::LockOutWarehouse()
{
    // The out warehouse stays what the given lines were taken from; while none is chosen (lines
    // staged before one was) it can be chosen, or the sheet could never be saved.
    OutWarehouse->setEnabled(GivenLineCount() == 0 || OutWarehouse->currentText().isEmpty());
}

QList<QPair<QString, Currency>> TF_S_HH::PriceRows(const TMyADOQuery& line)
{
    // The goods' own three wholesale prices and its retail price; no price of an earlier sale.
    QList<QPair<QString, Currency>> rows = TCustomerDocumentWindow::PriceRows(line);
    // Relies on the base listing these four rows first; a shorter list is returned whole.
    return rows.mid(0, 4);
}

// Without a GivenSide in force the line counts as taken back.
QString TF_S_HH::LineWord() const
{
    return m_givenSide ? QStringLiteral("销售") : QStringLiteral("退货");
}

// Given goods draw on the lots of the out warehouse, so the name comes from this window's own list
// and not from AdvComboBox1, which holds the return warehouse.
void TF_S_HH::ShowLineLots(TF_Temp_Sl_1& dialog, const QString& pId) const
{
    if (m_givenSide) {
        // Goods given out are sold: a quantity above the chosen lot's stock is asked about.
        dialog.Tag = 11;
        ShowOpenLots(dialog, pId, OutWarehouse->currentText());
    } else
        ShowSoldLots(dialog, pId);
}

std::optional<docs::DocLine> TF_S_HH::LineFromBarcode(const TMyADOQuery& goods)
{
    std::optional<docs::DocLine> line = TCustomerDocumentWindow::LineFromBarcode(goods);
    // A dialog called off leaves the barcode it came from empty too.
    if (!line && m_givenSide) AdvEdit7->clear();
    return line;
}

void TF_S_HH::AddGoods()
{
    // Goods taken back: the picker in return mode hands its lines over negated.
    WaitCursor wait;
    // These datasets belong to the global DM and may still be open from earlier work, so they are
    // closed before the picker is prepared.
    for (TDMDataset* d : {&DM->ADOspxx, &DM->ADOQuery1, &DM->ADOQuery2, &DM->ADOQuery3})
        (*d)->Close();
    TF_SelectSPck picker(this);
    picker.DBGridEh1->RemoveColumn(QStringLiteral("Part_SL"));
    QString caption = picker.windowTitle();
    if (!AdvEdit1->text().isEmpty()) caption += QStringLiteral(" 客户：") + AdvEdit1->text();
    picker.setWindowTitle(caption);
    picker.Tag = 10;
    // No warehouse is named, unlike in AddGivenClick: goods coming back are not taken out of a
    // stock.
    PrepareGoodsPicker(picker, QString(), int(StockMovementKind::SalesReturn));
    // exec() returns only when the picker closes, so without this the operator would work under
    // the wait cursor.
    wait.Restore();
    picker.exec();
}

// The barcode box is emptied on refusal so that the next scan is not added to the refused code;
// callers without a box pass null.
bool TF_S_HH::OutWarehouseChosen(QLineEdit* barcode)
{
    if (!OutWarehouse->currentText().isEmpty()) return true;
    MsgBox::Info(QStringLiteral("请先选择仓库！"), QStringLiteral("系统信息"), this);
    if (barcode) barcode->clear();
    OutWarehouse->setFocus();
    return false;
}

void TF_S_HH::AddGivenClick()
{
    if (!OutWarehouseChosen(nullptr)) return;
    const QString warehouse = OutWarehouse->currentText();
    {
        // The inner block ends the guard and destroys the picker before the lines are loaded
        // again.
        GivenSide side(m_givenSide);
        WaitCursor wait;
        for (TDMDataset* d : {&DM->ADOspxx, &DM->ADOQuery1, &DM->ADOQuery2, &DM->ADOQuery3})
            (*d)->Close();
        TF_SelectSPck picker(this);
        QString caption = QStringLiteral("选择商品 当前仓库(") + warehouse + QLatin1Char(')');
        if (!AdvEdit1->text().isEmpty()) caption += QStringLiteral(" 客户：") + AdvEdit1->text();
        picker.setWindowTitle(caption);
        PrepareGoodsPicker(picker, warehouse, int(StockMovementKind::Sale));
        wait.Restore();
        picker.exec();
    }
    // Runs however the picker was closed, since the result of exec() is not looked at.
    LoadExchangeLines();
    // ReadLines returns to the line that was current before; this moves on to the last one.
    if (GivenLineCount() > 0) DBGridEh2->SetCurrentSourceRow(GivenLineCount() - 1);
    AdvEdit9->setFocus();
}

void TF_S_HH::EditGivenClick()
{
    GivenSide side(m_givenSide);
    EditLineOf(DBGridEh2, *m_given);
}

void TF_S_HH::DeleteGivenClick()
{
    DeleteLineOf(DBGridEh2, *m_given);
}

bool TF_S_HH::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEdit7 && event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent*>(event))) {
        if (OutWarehouseChosen(AdvEdit7)) {
            {
                GivenSide side(m_givenSide);
                EnterBarcode(AdvEdit7, false);
            }
            if (GivenLineCount() > 0) DBGridEh2->SetCurrentSourceRow(GivenLineCount() - 1);
        }
        // Enter is consumed even when no warehouse is chosen, so neither the box nor the base
        // window handles it a second time.
        return true;
    }
    // An empty grid has no row to activate, so the double click adds goods instead. Once there are
    // lines the event passes on, and rowActivated opens the line for editing.
    if (watched == DBGridEh2->View()->viewport() && event->type() == QEvent::MouseButtonDblClick
        && GivenLineCount() == 0) {
        AddGivenClick();
        return true;
    }
    return TCustomerDocumentWindow::eventFilter(watched, event);
}

bool TF_S_HH::FormKeyDown(QObject* sender, QKeyEvent* event)
{
    // Keys pressed with Ctrl, Shift or Alt go straight to the base window; the keypad flag alone
    // counts as no modifier.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        // The focus usually sits on a widget inside the grid, such as a cell editor, hence the
        // ancestor test. Without a focus widget it gives false.
        const bool given = DBGridEh2->isAncestorOf(QApplication::focusWidget());
        switch (event->key()) {
        case Qt::Key_F3:
            AdvEdit7->setFocus();
            AdvEdit7->selectAll();
            return true;
        case Qt::Key_F8:
            // With the focus outside the given grid the key is left to the base window. F3 above
            // works from anywhere.
            if (!given) break;
            AddGivenClick();
            return true;
        case Qt::Key_F9:
            if (!given) break;
            EditGivenClick();
            return true;
        case Qt::Key_F10:
            if (!given) break;
            DeleteGivenClick();
            return true;
        default: break;
        }
    }
    return TCustomerDocumentWindow::FormKeyDown(sender, event);
}

// ---- Save -------------------------------------------------------------------------------------

bool TF_S_HH::RefuseSave(const QString& text, QWidget* focus)
{
    MsgBox::Info(text, QStringLiteral("系统信息"), this);
    // Set after the box has closed, because a closing modal box hands the focus back to the widget
    // that had it.
    if (focus) focus->setFocus();
    return false;
}

// Checks run from the goods to the payment, and the first failure stops the save with the focus on
// the field concerned. The question about a prepayment comes up for 120 received on a due of 100
// (owed -20) and for 30 refunded on a due of 50 (owed 20): either way the customer is left 20 in
// credit.
void TF_S_HH::SaveClick()
{
    // Refused only when both sides are empty; a sheet with goods on one side alone can be saved.
    if (LineCount() == 0 && GivenLineCount() == 0) {
        RefuseSave(QStringLiteral("请选择商品信息！"), DBGridEh1);
        return;
    }
    if (PartyId.isEmpty()) {
        RefuseSave(QStringLiteral("请选择客户！"), AdvEdit1);
        return;
    }
    // Required even when no goods are taken back, while the out warehouse is asked for only when
    // there are given lines.
    if (AdvComboBox1->currentText().isEmpty()) {
        RefuseSave(QStringLiteral("请选择退回仓库！"), AdvComboBox1);
        return;
    }
    // Goods given out leave a warehouse that must be named.
    if (GivenLineCount() > 0 && OutWarehouse->currentText().isEmpty()) {
        RefuseSave(QStringLiteral("请选择换出仓库！"), OutWarehouse);
        return;
    }
    if (AdvComboBox2->currentText().isEmpty()) {
        RefuseSave(QStringLiteral("请选择经办人！"), AdvComboBox2);
        return;
    }
    if (AdvComboBox3->currentText().isEmpty()) {
        RefuseSave(QStringLiteral("请选择付款方式！"), AdvComboBox3);
        return;
    }
    // What stays owed turns into a prepayment, in the direction the money goes.
    if (m_amounts.BecomesPrepayment()
        && !MsgBox::YesNo(Opts().negativeOwedQuestion, QStringLiteral("系统提示"), this))
        return;
    CheckSheet();
    // Written before the posting, so the customer is remembered even if the posting fails.
    IniFile(SettingsFile()).WriteString(objectName(), Opts().partySetupKey, PartyId);
    const QString posted = Sheet().Number();
    // After a failure FinishPosting is not reached and the sheet stays open for another try.
    if (!PostSheet()) return;
    FinishPosting(posted);
}

exchange::ExchangeSheet TF_S_HH::SheetForPosting() const
{
    exchange::ExchangeSheet s;
    s.id = Sheet().Number();
    s.date = Sheet().Date();
    s.customerId = PartyId;
    s.customerName = AdvEdit1->text();
    s.returnWarehouse = AdvComboBox1->currentText();
    s.outWarehouse = OutWarehouse->currentText();
    s.employee = AdvComboBox2->currentText();
    s.settlement = AdvComboBox3->currentText();
    s.remark = AdvEdit12->text();
    // Amounts go over as the window shows them, and ExchangeHeader adds the sign: returned 100 and
    // given 80 arrive as a due of 20 and are stored as -20.
    exchange::TakeAmounts(s, m_amounts);
    // The date goes along even when it is not ticked; ExchangeHeader writes it only if it is
    // ticked, valid and something stays owed.
    s.repaymentTicked = CheckBox5->isChecked();
    s.repaymentDate = DateTimePicker1->date();
    s.userName = CurrentUserName;
    s.chainId = CurrentChainID;
    return s;
}

// True means the sheet is posted. A failure that carries a message is shown; one without is passed
// over in silence, and both return false.
bool TF_S_HH::PostSheet()
{
    exchange::ExchangePosting posting(SheetForPosting(), sale::SaleSettings::Current(),
                                      [this](const QString& text) { return AskDuringPosting(text); });
    posting.SetManualCostCallback([this](const docs::ManualCostRequest& q) {
        // Posting runs under the wait cursor. Qt stacks override cursors, so the arrow lies on top
        // while the cost is asked, and the restore brings the wait cursor back.
        QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        const std::optional<Currency> cost = TF_Cbj::Ask(q.P_ID, q.P_Name, q.P_Unit, q.P_Type, q.preset, this);
        QApplication::restoreOverrideCursor();
        return cost;
    });
    docs::PostingOutcome outcome;
    {
        // The block ends the wait cursor before a message box can open.
        WaitCursor wait;
        outcome = posting.Post();
    }
    if (outcome.Ok()) return true;
    // A line's stock found short on its locked row is told as the checks before the posting are,
    // under "系统信息" (the sheet is rolled back all the same); any other failure under its title.
    if (!outcome.message.isEmpty())
        MsgBox::Info(outcome.message, posting.RefusedForStock() ? QStringLiteral("系统信息") : outcome.Title(), this);
    return false;
}

void TF_S_HH::NextSheet(bool numberUsed)
{
    TCustomerDocumentWindow::NextSheet(numberUsed);
    ResetRepaymentDate();
}

void TF_S_HH::ResetRepaymentDate()
{
    CheckBox5->setChecked(false);
    // Qt moves a day the next month lacks to that month's last day: 31 January gives 28 or 29
    // February.
    DateTimePicker1->setDate(QDate::currentDate().addMonths(1));
    // The toggled signal comes only when the tick changes. On a new window the box is already
    // clear, so the date has to be disabled here.
    DateTimePicker1->setEnabled(false);
}

// ---- Print and close --------------------------------------------------------------------------

void TF_S_HH::PrepareSheetPrint(SheetPrint& print) const
{
    // Lends the given lines to the print as its second set of rows. The window still owns the
    // query, which must stay open while the print reads it.
    print.rows2 = m_given.get();
}

QVariantMap TF_S_HH::PrintValues() const
{
    // The base's values come first because insert replaces an entry that has the same key.
    QVariantMap v = TCustomerDocumentWindow::PrintValues();
    const docs::SheetAmounts& a = m_amounts.Values();
    const bool receiving = m_amounts.Receiving();
    v.insert(QStringLiteral("客户"), AdvEdit1->text());
    v.insert(QStringLiteral("联系人"), AdvEdit3->text());
    v.insert(QStringLiteral("联系电话"), AdvEdit2->text());
    v.insert(QStringLiteral("联系地址"), CustomerAddress);
    v.insert(QStringLiteral("退回仓库"), AdvComboBox1->currentText());
    v.insert(QStringLiteral("换出仓库"), OutWarehouse->currentText());
    // Both totals are read from their boxes, so they are as current as the last LinesShown.
    v.insert(QStringLiteral("退回总额"), ReturnedTotal->text());
    v.insert(QStringLiteral("换出总额"), GivenTotal->text());
    // The caption is part of the value, since its wording changes with the direction of the money.
    v.insert(QStringLiteral("应收金额"),
             QString((receiving ? QStringLiteral("应收金额：") : QStringLiteral("应退金额：")) + a.due.ToString(2)));
    v.insert(QStringLiteral("实收金额"),
             QString((receiving ? QStringLiteral("实收金额：") : QStringLiteral("实退金额：")) + a.paid.ToString(2)));
    v.insert(QStringLiteral("优惠金额"), a.discount.ToString(2));
    v.insert(QStringLiteral("欠款金额"), a.owed.ToString(2));
    // Without a deduction the value is empty, so no caption is printed beside a zero.
    v.insert(QStringLiteral("预付款扣除"), a.DeductionOn() && !a.deduction.IsZero()
                                               ? QString(QStringLiteral("预付款扣除：") + a.deduction.ToString(2))
                                               : QString());
    // The customer's balance after the sheet, in the direction of the money.
    const Currency b = PrintedBalance(m_amounts.CustomerBalance().value_or(Currency()), m_amounts.BalanceChange());
    // Only a balance above 0 is printed as a debt. A negative one loses its sign under the
    // prepayment caption, -20 becoming 20, and a balance of 0 falls there too.
    v.insert(QStringLiteral("客户欠款"), b > Currency() ? QString(QStringLiteral("客户欠款：") + b.ToString(2))
                                                     : QString(QStringLiteral("客户预付：") + (-b).ToString(2)));
    v.insert(QStringLiteral("结算方式"), AdvComboBox3->currentText());
    return v;
}

void TF_S_HH::FormClose()
{
    TCustomerDocumentWindow::FormClose();
    // This query is the window's own, opened beside the base's in ReadLines, so it is closed here
    // as well.
    m_given->Close();
}
