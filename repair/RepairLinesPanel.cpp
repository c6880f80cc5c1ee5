/*
 * Shows the part lines and service lines staged under one number in two editable grids, each with
 * a small panel below it for changing a line's figures. A change typed in a cell, confirmed in a
 * panel or chosen in a dialog goes through ChangeLines, which writes it, reloads the list it
 * touched and emits LinesChanged. New lines come from picker dialogs, after which the lists are
 * read again. The rows live in the shared queries DM->ADOWX1 (parts) and DM->ADOWX2 (services),
 * whose cursors move with almost every step, so methods work from an Auto_ID. The constructor
 * opens neither query; Reload fills the grids and totals.
 */
#include "repair/RepairLinesPanel.h"

#include "appkit/FormServices.h"
#include "appkit/WaitCursor.h"
#include "appkit/pickers/LineDialogs.h"
#include "appkit/pickers/OutgoingPickers.h"
#include "appkit/staff/TF_SelectYG.h"
#include "core/db/DataSetModel.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/TDM.h"
#include "core/stock/GoodsPicking.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "repair/RepairEntry.h"
#include "repair/ServiceItems.h"
#include "repair/SheetParts.h"
#include "repair/TF_SelectItems.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace repair {

namespace {

QToolButton* Tool(QWidget* owner, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(owner);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QLineEdit* Edit(QWidget* owner, const char* name, bool readOnly = false)
{
    auto* e = new QLineEdit(owner);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

// Builds both groups and wires them up. The options are moved into m_o first, so the body has to
// read m_o and not the parameter, which is left moved-from. m_o.number is called unchecked by the
// reloads and pickers and must therefore be set, while warehouse and customerName may be empty.
RepairLinesPanel::RepairLinesPanel(Options options, QWidget* parent) : QWidget(parent), m_o(std::move(options))
{
    setObjectName(QStringLiteral("RepairLines"));
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);

    // ---- Parts
    PartsGroup = new QGroupBox(m_o.partsCaption, this);
    PartsGroup->setObjectName(QStringLiteral("GroupBox1"));
    auto* parts = new QVBoxLayout(PartsGroup);
    auto* partTools = new QHBoxLayout;
    SpeedButton2 = Tool(PartsGroup, "SpeedButton2", QStringLiteral("添加配件"), QStringLiteral("快捷键F8"));
    SpeedButton3 = Tool(PartsGroup, "SpeedButton3", QStringLiteral("修改配件"), QStringLiteral("快捷键F9"));
    SpeedButton4 = Tool(PartsGroup, "SpeedButton4", QStringLiteral("删除配件"), QStringLiteral("快捷键F10"));
    for (QToolButton* b : {SpeedButton2, SpeedButton3, SpeedButton4})
        partTools->addWidget(b);
    partTools->addStretch();
    parts->addLayout(partTools);
    DBGridEh1 = new DataGrid(PartsGroup);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->AddColumn(QStringLiteral("P_ID"), QStringLiteral("配件编码"), 90).FooterText(QStringLiteral("记录数："));
    DBGridEh1->AddColumn(QStringLiteral("P_Name"), QStringLiteral("配件名称"), 150).FooterCount();
    DBGridEh1->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 50);
    // The button is added whether or not prices are editable; ChoosePrice itself turns back
    // without the price right.
    DBGridEh1->AddColumn(QStringLiteral("dj"), QStringLiteral("单价"), 70, ColumnKind::Money)
        .Editable(m_o.pricesEditable)
        .Button([this] { ChoosePrice(false); });
    DBGridEh1->AddColumn(QStringLiteral("sl"), QStringLiteral("数量"), 60, ColumnKind::Number).Editable().FooterSum();
    DBGridEh1->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 80, ColumnKind::Money).FooterSum();
    if (m_o.replaceColumn)
        DBGridEh1->AddColumn(QStringLiteral("Replace_ZT"), QStringLiteral("确认更换"), 60, ColumnKind::Check).Editable();
    DBGridEh1->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 150).Editable();
    // The model reads the shared query directly, so reopening ADOWX1 has to be followed by
    // m_partModel->Reload(), as ReloadParts does.
    m_partModel = new TDataSetModel(&DM->ADOWX1.Query(), this);
    DBGridEh1->SetDataModel(m_partModel);
    DBGridEh1->SetEditHandler([this](const DataGrid::Edit& e) { return PartEdited(e.sourceRow, e.fieldName, e.value); });
    // Mouse events of an item view arrive at its viewport, not at the view, so the double-click
    // filter has to sit there.
    DBGridEh1->View()->viewport()->installEventFilter(this);
    parts->addWidget(DBGridEh1, 1);

    // The panel edits the line remembered in m_partId by EditPart, not whichever row is current
    // when it is confirmed.
    PartPanel = new QGroupBox(PartsGroup);
    PartPanel->setObjectName(QStringLiteral("Panel1"));
    auto* pp = new QHBoxLayout(PartPanel);
    PartPrice = Edit(PartPanel, "PartPrice");
    PartQuantity = Edit(PartPanel, "PartQuantity");
    PartAmount = Edit(PartPanel, "PartAmount", true);
    PriceButton = Tool(PartPanel, "SpeedButton5", QStringLiteral("..."), QStringLiteral("选择其它价格"));
    pp->addWidget(new QLabel(QStringLiteral("售价："), PartPanel));
    pp->addWidget(PartPrice);
    pp->addWidget(PriceButton);
    pp->addWidget(new QLabel(QStringLiteral("数量："), PartPanel));
    pp->addWidget(PartQuantity);
    pp->addWidget(new QLabel(QStringLiteral("总金额："), PartPanel));
    pp->addWidget(PartAmount);
    auto* partOk = new QPushButton(QStringLiteral("确定"), PartPanel);
    partOk->setObjectName(QStringLiteral("Button4"));
    auto* partCancel = new QPushButton(QStringLiteral("取消"), PartPanel);
    partCancel->setObjectName(QStringLiteral("Button5"));
    pp->addWidget(partOk);
    pp->addWidget(partCancel);
    PartPanel->hide();
    HideWhenLeft(PartPanel); // leaving a panel hides it without a change
    parts->addWidget(PartPanel);
    // The price box and its chooser button are locked together, and ConfirmPart then does not read
    // the box at all.
    PartPrice->setReadOnly(!m_o.pricesEditable);
    PriceButton->setEnabled(m_o.pricesEditable);
    top->addWidget(PartsGroup, 1);

    // ---- Services
    ServicesGroup = new QGroupBox(QStringLiteral("维修项目"), this);
    ServicesGroup->setObjectName(QStringLiteral("GroupBox2"));
    auto* services = new QVBoxLayout(ServicesGroup);
    auto* serviceTools = new QHBoxLayout;
    SpeedButton8 = Tool(ServicesGroup, "SpeedButton8", QStringLiteral("添加维修"), QStringLiteral("快捷键F8"));
    SpeedButton9 = Tool(ServicesGroup, "SpeedButton9", QStringLiteral("修改维修"), QStringLiteral("快捷键F9"));
    SpeedButton10 = Tool(ServicesGroup, "SpeedButton10", QStringLiteral("删除维修"), QStringLiteral("快捷键F10"));
    for (QToolButton* b : {SpeedButton8, SpeedButton9, SpeedButton10})
        serviceTools->addWidget(b);
    serviceTools->addStretch();
    services->addLayout(serviceTools);
    DBGridEh2 = new DataGrid(ServicesGroup);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->AddColumn(QStringLiteral("P_ID"), QStringLiteral("维修项目代码"), 90).FooterText(QStringLiteral("记录数："));
    DBGridEh2->AddColumn(QStringLiteral("R_Name"), QStringLiteral("维修项目名称"), 150).FooterCount();
    DBGridEh2->AddColumn(QStringLiteral("sl"), QStringLiteral("标准工时"), 70, ColumnKind::Number).Editable().FooterSum();
    DBGridEh2->AddColumn(QStringLiteral("ze"), QStringLiteral("工时费"), 80, ColumnKind::Money)
        .Editable(m_o.feesEditable)
        .FooterSum();
    if (m_o.mechanicColumn)
        DBGridEh2->AddColumn(QStringLiteral("Personnel_Name"), QStringLiteral("主修人"), 80).Editable().Button([this] {
            ChooseMechanic();
        });
    DBGridEh2->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 150).Editable();
    m_serviceModel = new TDataSetModel(&DM->ADOWX2.Query(), this);
    DBGridEh2->SetDataModel(m_serviceModel);
    DBGridEh2->SetEditHandler(
        [this](const DataGrid::Edit& e) { return ServiceEdited(e.sourceRow, e.fieldName, e.value); });
    DBGridEh2->View()->viewport()->installEventFilter(this);
    services->addWidget(DBGridEh2, 1);

    ServicePanel = new QGroupBox(ServicesGroup);
    ServicePanel->setObjectName(QStringLiteral("Panel2"));
    auto* sp = new QHBoxLayout(ServicePanel);
    ServiceHours = Edit(ServicePanel, "ServiceHours");
    ServiceFee = Edit(ServicePanel, "ServiceFee");
    // Read-only stops typing but not setText, so the fee still follows the hours for a user who
    // may not edit fees.
    ServiceFee->setReadOnly(!m_o.feesEditable);
    sp->addWidget(new QLabel(QStringLiteral("标准工时："), ServicePanel));
    sp->addWidget(ServiceHours);
    sp->addWidget(new QLabel(QStringLiteral("工时费："), ServicePanel));
    sp->addWidget(ServiceFee);
    auto* serviceOk = new QPushButton(QStringLiteral("确定"), ServicePanel);
    serviceOk->setObjectName(QStringLiteral("Button6"));
    auto* serviceCancel = new QPushButton(QStringLiteral("取消"), ServicePanel);
    serviceCancel->setObjectName(QStringLiteral("Button7"));
    sp->addWidget(serviceOk);
    sp->addWidget(serviceCancel);
    ServicePanel->hide();
    HideWhenLeft(ServicePanel);
    services->addWidget(ServicePanel);
    top->addWidget(ServicesGroup, 1);

    // Menus of the lists.
    auto menu = [this](DataGrid* grid, const QString& add, const QString& edit, const QString& del,
                       std::function<void()> a, std::function<void()> e, std::function<void()> d) {
        auto* m = new QMenu(grid);
        m->addAction(add, this, a);
        m->addAction(edit, this, e);
        m->addAction(del, this, d);
        m->addSeparator();
        m->addAction(QStringLiteral("设置显示列"), this, [grid] { SeTtitle(grid); });
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // The signal gives the point in the grid's own coordinates, while popup expects screen
        // coordinates.
        connect(grid, &QWidget::customContextMenuRequested, m, [grid, m](const QPoint& p) { m->popup(grid->mapToGlobal(p)); });
    };
    menu(DBGridEh1, QStringLiteral("添加配件"), QStringLiteral("修改配件"), QStringLiteral("删除配件"), [this] { AddParts(); },
         [this] { EditPart(); }, [this] { DeletePart(); });
    menu(DBGridEh2, QStringLiteral("添加维修"), QStringLiteral("修改维修"), QStringLiteral("删除维修"),
         [this] { AddServices(); }, [this] { EditService(); }, [this] { DeleteService(); });

    connect(SpeedButton2, &QToolButton::clicked, this, &RepairLinesPanel::AddParts);
    connect(SpeedButton3, &QToolButton::clicked, this, &RepairLinesPanel::EditPart);
    connect(SpeedButton4, &QToolButton::clicked, this, &RepairLinesPanel::DeletePart);
    connect(SpeedButton8, &QToolButton::clicked, this, &RepairLinesPanel::AddServices);
    connect(SpeedButton9, &QToolButton::clicked, this, &RepairLinesPanel::EditService);
    connect(SpeedButton10, &QToolButton::clicked, this, &RepairLinesPanel::DeleteService);
    connect(PriceButton, &QToolButton::clicked, this, [this] { ChoosePrice(true); });
    connect(partOk, &QPushButton::clicked, this, &RepairLinesPanel::ConfirmPart);
    connect(partCancel, &QPushButton::clicked, PartPanel, &QWidget::hide);
    connect(serviceOk, &QPushButton::clicked, this, &RepairLinesPanel::ConfirmService);
    connect(serviceCancel, &QPushButton::clicked, ServicePanel, &QWidget::hide);
    // Previews the amount while typing: 12.50 and 3 show 37.50. It hangs on textChanged, so it
    // also runs when EditPart or ChoosePrice fills the boxes by code.
    auto partAmount = [this] { PartAmount->setText((Amount(PartPrice) * Amount(PartQuantity)).Rounded(2).ToString(2)); };
    connect(PartPrice, &QLineEdit::textChanged, this, partAmount);
    connect(PartQuantity, &QLineEdit::textChanged, this, partAmount);
    // This is textEdited and not textChanged on purpose of the stored fee: filling the box from
    // EditService must not recompute it. A line of 1.5 h at rate 30.00 with a fee set to 40.00
    // opens showing 40.00, and becomes 45.00 when 1.5 is typed again.
    connect(ServiceHours, &QLineEdit::textEdited, this, [this] {
        TMyADOQuery& q = *DM->ADOWX2;
        // The rate dj is read from the cursor's record, so the cursor is first put on the line
        // being edited; if that line is no longer listed, the fee is left as it stands.
        if (q.Locate(QStringLiteral("Auto_ID"), m_serviceId))
            ServiceFee->setText(LabourFee(Amount(ServiceHours), q.FieldByName("dj").AsCurrency()).ToString(2));
    });
    // The filter on these four boxes makes Enter step to the next box or confirm the panel.
    for (QLineEdit* e : {PartPrice, PartQuantity, ServiceHours, ServiceFee})
        e->installEventFilter(this);
}

RepairLinesPanel::~RepairLinesPanel() = default;

// Counts the rows of the open list; a query not opened yet counts as 0.
int RepairLinesPanel::PartCount() const
{
    return DM->ADOWX1->Active() ? DM->ADOWX1->RecordCount() : 0;
}

int RepairLinesPanel::ServiceCount() const
{
    return DM->ADOWX2->Active() ? DM->ADOWX2->RecordCount() : 0;
}

// Runs one change to the staged lines and brings the panel up to date. A refused figure or failed
// statement arrives as EDatabaseError: its message is shown, nothing is reloaded or emitted, and
// false lets the caller keep its panel open. The change is run before this returns, so lambdas may
// capture the caller's locals by reference. The value of keep selects the row after the reload: an
// Auto_ID, 0 for the first row or -1 for the last.
bool RepairLinesPanel::ChangeLines(bool services, int keep, const std::function<void()>& change)
{
    try {
        change();
    } catch (const EDatabaseError& e) {
        Failed(e.Message());
        return false;
    }
    if (services)
        ReloadServices(keep);
    else
        ReloadParts(keep);
    // Emitted after the reload, so that a listener finds the new rows and totals in place.
    Q_EMIT LinesChanged();
    return true;
}

// Shows an error over the panel's top-level window. Refusals by the staging functions, such as a
// quantity of 0, reach the user here with the text they were thrown with.
void RepairLinesPanel::Failed(const QString& message)
{
    MsgBox::Info(message, QStringLiteral("系统信息"), window());
}

// Returns the Auto_ID of the grid's selected row, or 0 when the query is closed or no valid row is
// selected. It also leaves the query's cursor on that row, which EditPart and EditService rely on
// when they read the figures straight afterwards.
int RepairLinesPanel::CurrentId(DataGrid* grid, TMyADOQuery& q) const
{
    const int row = grid->CurrentSourceRow();
    if (!q.Active() || row < 0 || row >= q.RecordCount()) return 0;
    // Grid rows count from 0 and record numbers from 1, so row 2 is record 3.
    q.SetRecNo(row + 1);
    return q.FieldByName("Auto_ID").AsInteger();
}

// Reopens the part list for the current number, recomputes the parts total and selects a row: -1
// takes the last, a positive Auto_ID takes that line, and 0 or an id no longer listed takes the
// first. An empty list gets a total of 0 and no selection.
void RepairLinesPanel::ReloadParts(int autoId)
{
    TMyADOQuery& q = *DM->ADOWX1;
    OpenPartLines(q, m_o.number());
    m_partModel->Reload();
    m_partsTotal = Currency();
    // Each amount is rounded before it is added, so the total equals the sum of the amounts in
    // cents: two lines of 10.004 give 20.00, where rounding the sum would give 20.01. The loop
    // leaves the cursor past the end, and the row is therefore worked out anew below.
    for (q.First(); !q.Eof(); q.Next())
        m_partsTotal += q.FieldByName("zje").AsCurrency().Rounded(2);
    if (!q.IsEmpty()) {
        int row = 0;
        if (autoId == -1)
            row = q.RecordCount() - 1;
        else if (autoId > 0 && q.Locate(QStringLiteral("Auto_ID"), autoId))
            row = q.RecNo() - 1;
        DBGridEh1->SetCurrentSourceRow(row);
    }
}

// Does for the services what ReloadParts does for the parts, with the same meaning of autoId. The
// total adds ze as stored, without rounding.
void RepairLinesPanel::ReloadServices(int autoId)
{
    TMyADOQuery& q = *DM->ADOWX2;
    OpenServiceLines(q, m_o.number());
    m_serviceModel->Reload();
    m_labourTotal = Currency();
    for (q.First(); !q.Eof(); q.Next())
        m_labourTotal += q.FieldByName("ze").AsCurrency();
    if (!q.IsEmpty()) {
        int row = 0;
        if (autoId == -1)
            row = q.RecordCount() - 1;
        else if (autoId > 0 && q.Locate(QStringLiteral("Auto_ID"), autoId))
            row = q.RecNo() - 1;
        DBGridEh2->SetCurrentSourceRow(row);
    }
}

// Reads both lists again and keeps the selected lines. If the parts fail to load, the services are
// not tried; the message is shown and LinesChanged is emitted all the same.
void RepairLinesPanel::Reload()
{
    try {
        // The argument is evaluated before the call, so the selected id is taken from the old rows
        // before the query is reopened.
        ReloadParts(CurrentId(DBGridEh1, *DM->ADOWX1));
        ReloadServices(CurrentId(DBGridEh2, *DM->ADOWX2));
    } catch (const EDatabaseError& e) {
        Failed(e.Message());
    }
    Q_EMIT LinesChanged();
}

// ---- Parts

void RepairLinesPanel::AddParts()
{
    const QString warehouse = m_o.warehouse ? m_o.warehouse() : QString();
    WaitCursor wait;
    // These datasets are shared through DM and may still be open from earlier use; ADOQuery1 is
    // opened again below for the basket.
    for (TDMDataset* d : {&DM->ADOspxx, &DM->ADOQuery1, &DM->ADOQuery2, &DM->ADOQuery3})
        (*d)->Close();
    TF_SelectSPck picker(window());
    picker.setWindowTitle(m_o.pickerCaption.isEmpty() ? QStringLiteral("选择配件 当前仓库(") + warehouse + QLatin1Char(')')
                                                      : m_o.pickerCaption);
    picker.SheetId = m_o.number();
    picker.WarehouseName = warehouse;
    picker.SetPriceReadOnly(!m_o.pricesEditable);
    if (m_o.pickerHidesMaker) {
        const int maker = picker.DBGridEh1->ColumnOfField(QStringLiteral("P_Address"));
        // ColumnOfField gives a negative number when the picker has no such column, and then there
        // is nothing to hide.
        if (maker >= 0) picker.DBGridEh1->SetColumnVisible(maker, false);
    }
    if (m_o.pickerSearchesFirst) picker.SpeedButton6Click();
    GoodsPicking::OpenBasket(*DM->ADOQuery1, picker.SheetId);
    picker.BasketOpened();
    // The customer's sales page, for a sheet with a customer only.
    const QString customer = m_o.customerName ? m_o.customerName().trimmed() : QString();
    if (!customer.isEmpty())
        picker.OpenPartnerHistory(TGoodsPicker::PartnerSide::Customer, customer, 4);
    else
        picker.PageControl2->setTabVisible(picker.PageControl2->indexOf(picker.DBGridEh5), false);
    // The normal cursor has to return before exec, which blocks until the dialog is closed;
    // otherwise the wait cursor would stay over the picker.
    wait.Restore();
    // The result is kept so that the queries are closed after a cancel as well as after an OK.
    const bool ok = picker.exec() == QDialog::Accepted;
    DM->ADOQuery1->Close();
    DM->ADOQuery3->Close();
    if (!ok) return;
    Reload();
    Q_EMIT PartsAdded();
}

// Opens the panel on the selected line and remembers its id in m_partId for ConfirmPart and
// ChoosePrice. With no line selected the id becomes 0 and nothing is shown.
void RepairLinesPanel::EditPart()
{
    m_partId = CurrentId(DBGridEh1, *DM->ADOWX1);
    if (!m_partId) return;
    TMyADOQuery& q = *DM->ADOWX1;
    PartPrice->setText(q.FieldByName("dj").AsCurrency().ToString(2));
    PartQuantity->setText(q.FieldByName("sl").AsCurrency().Rounded(0).ToString(0));
    PartPanel->show();
    // The focus goes to the first box the user can change: the price, or the quantity when prices
    // are locked.
    QLineEdit* first = m_o.pricesEditable ? PartPrice : PartQuantity;
    first->setFocus();
    first->selectAll();
}

// Writes the panel's price and quantity to the line in m_partId in one call. An entry that gives
// no figure, or a change that is refused, returns early and leaves the panel open with the typed
// text.
void RepairLinesPanel::ConfirmPart()
{
    if (!m_partId) return;
    std::optional<Currency> price;
    // Without the price right price stays empty, and the lambda below passes the dj of the list's
    // current record instead.
    if (m_o.pricesEditable && !(price = TypedFigure(PartPrice))) return;
    const std::optional<Currency> quantity = TypedFigure(PartQuantity, true); // a whole number of parts
    if (!quantity) return;
    const bool changed = ChangeLines(false, m_partId, [&] {
        SetPartLine(m_partId, price ? *price : DM->ADOWX1->FieldByName("dj").AsCurrency(), *quantity);
    });
    if (!changed) return;
    PartPanel->hide();
    DBGridEh1->setFocus();
}

// Offers the goods' price rows and takes one. From the panel the price is just put in the box and
// is written later by ConfirmPart; from the grid's cell button it is written to the line at once.
void RepairLinesPanel::ChoosePrice(bool intoPanel)
{
    // Without the price right no price is set, chosen or typed.
    if (!m_o.pricesEditable) return;
    const int id = intoPanel ? m_partId : CurrentId(DBGridEh1, *DM->ADOWX1);
    // Locate puts the cursor on the line, because P_ID is read from the current record in the next
    // step.
    if (!id || !DM->ADOWX1->Locate(QStringLiteral("Auto_ID"), id)) return;
    const auto price = TF_SelectPrice::Choose(PartPriceRows(DM->ADOWX1->FieldByName("P_ID").AsString()), window());
    if (!price) return;
    if (intoPanel) {
        PartPrice->setText(price->ToString(2));
        PartQuantity->setFocus();
        PartQuantity->selectAll();
        return;
    }
    ChangeLines(false, id, [&] { SetPartPrice(id, *price); });
}

// Deletes the selected part line after a confirmation. The deleted id cannot be selected again, so
// 0 is passed and the first row becomes current.
void RepairLinesPanel::DeletePart()
{
    const int id = CurrentId(DBGridEh1, *DM->ADOWX1);
    if (!id) return;
    if (!MsgBox::YesNo(QStringLiteral("是否要删除该配件信息?"), QStringLiteral("系统提示"), window())) return;
    ChangeLines(false, 0, [id] { DeleteLine(id); });
}

// Handles an edit made in a grid cell: the field name chooses the staging function, and the line
// is written and the list reloaded at once. It returns false for a column without a handler and
// for a refused value.
bool RepairLinesPanel::PartEdited(int sourceRow, const QString& field, const QVariant& value)
{
    TMyADOQuery& q = *DM->ADOWX1;
    q.SetRecNo(sourceRow + 1);
    // The id is copied out before the change, since the reload reopens the query and moves its
    // cursor.
    const int id = q.FieldByName("Auto_ID").AsInteger();
    std::function<void()> change;
    if (field == QLatin1String("dj"))
        change = [&] { SetPartPrice(id, Currency::FromVariant(value)); };
    else if (field == QLatin1String("sl"))
        change = [&] { SetPartQuantity(id, Currency::FromVariant(value)); };
    else if (field == QLatin1String("bz"))
        change = [&] { SetLineRemark(id, value.toString()); };
    else if (field == QLatin1String("Replace_ZT"))
        change = [&] { SetReplaceTicked(id, value.toBool()); };
    else
        return false;
    return ChangeLines(false, id, change);
}

// ---- Services

void RepairLinesPanel::AddServices()
{
    for (TDMDataset* d : {&DM->ADOQuery1, &DM->ADOQuery2, &DM->ADOQuery3})
        (*d)->Close();
    TF_SelectItems picker(window());
    picker.SheetId = m_o.number();
    picker.SetFeeReadOnly(!m_o.feesEditable);
    picker.SpeedButton6Click();
    picker.OpenBasket();
    if (picker.exec() != QDialog::Accepted) return;
    // This reload does not pass through ChangeLines, so it catches the database error itself;
    // LinesChanged is emitted in either case.
    try {
        ReloadServices(-1);
    } catch (const EDatabaseError& e) {
        Failed(e.Message());
    }
    Q_EMIT LinesChanged();
}

// Opens the service panel on the selected line and keeps its id in m_serviceId, which both
// ConfirmService and the fee calculation look up.
void RepairLinesPanel::EditService()
{
    m_serviceId = CurrentId(DBGridEh2, *DM->ADOWX2);
    if (!m_serviceId) return;
    TMyADOQuery& q = *DM->ADOWX2;
    ServiceHours->setText(q.FieldByName("sl").AsCurrency().ToString(2));
    ServiceFee->setText(q.FieldByName("ze").AsCurrency().ToString(2));
    ServicePanel->show();
    ServiceHours->setFocus();
    ServiceHours->selectAll();
}

// Writes hours and fee together, so a fee typed by hand is stored as typed and not derived again
// from the hours. When fees are locked, the fee box still holds the stored fee or the one worked
// out from the typed hours, and that is what is written.
void RepairLinesPanel::ConfirmService()
{
    if (!m_serviceId) return;
    const std::optional<Currency> hours = TypedFigure(ServiceHours);
    if (!hours) return;
    const std::optional<Currency> fee = TypedFigure(ServiceFee, false, {}, 2); // in cents
    if (!fee) return;
    if (!ChangeLines(true, m_serviceId, [&] { SetServiceLine(m_serviceId, *hours, *fee); })) return;
    ServicePanel->hide();
    DBGridEh2->setFocus();
}

void RepairLinesPanel::DeleteService()
{
    const int id = CurrentId(DBGridEh2, *DM->ADOWX2);
    if (!id) return;
    if (!MsgBox::YesNo(QStringLiteral("是否要删除该维修项目?"), QStringLiteral("系统提示"), window())) return;
    ChangeLines(true, 0, [id] { DeleteLine(id); });
}

// Sets the mechanic of the selected service line from the staff picker. A cancelled dialog leaves
// name empty, and the line then keeps its mechanic; clearing the name is possible by editing the
// cell.
void RepairLinesPanel::ChooseMechanic()
{
    const int id = CurrentId(DBGridEh2, *DM->ADOWX2);
    if (!id) return;
    DM->ADOQuery1->Close();
    QString name;
    {
        TF_SelectYG picker(window());
        picker.RunQuery();
        if (picker.exec() == QDialog::Accepted) name = picker.PersonnelName();
    }
    DM->ADOQuery1->Close();
    if (name.isEmpty()) return;
    if (!ChangeLines(true, id, [&] { SetMechanic(id, name); })) return;
    // The cursor moves on to the line's remark.
    DBGridEh2->SetCurrentSourceRow(DBGridEh2->CurrentSourceRow(), DBGridEh2->ColumnOfField(QStringLiteral("bz")));
    DBGridEh2->View()->setFocus();
}

// The service counterpart of PartEdited. A change to sl goes through SetServiceHours, which moves
// the fee along at the line's rate, while a change to ze sets the fee alone.
bool RepairLinesPanel::ServiceEdited(int sourceRow, const QString& field, const QVariant& value)
{
    TMyADOQuery& q = *DM->ADOWX2;
    q.SetRecNo(sourceRow + 1);
    const int id = q.FieldByName("Auto_ID").AsInteger();
    std::function<void()> change;
    if (field == QLatin1String("sl"))
        change = [&] { SetServiceHours(id, Currency::FromVariant(value)); };
    else if (field == QLatin1String("ze"))
        change = [&] { SetServiceFee(id, Currency::FromVariant(value)); };
    else if (field == QLatin1String("Personnel_Name"))
        change = [&] { SetMechanic(id, value.toString()); };
    else if (field == QLatin1String("bz"))
        change = [&] { SetLineRemark(id, value.toString()); };
    else
        return false;
    return ChangeLines(true, id, change);
}

// ---- The focused list

void RepairLinesPanel::AddFocused()
{
    if (DBGridEh2->isAncestorOf(QApplication::focusWidget()) || ServicesGroup->isAncestorOf(QApplication::focusWidget()))
        AddServices();
    else
        AddParts();
}

void RepairLinesPanel::EditFocused()
{
    if (ServicesGroup->isAncestorOf(QApplication::focusWidget()))
        EditService();
    else
        EditPart();
}

void RepairLinesPanel::DeleteFocused()
{
    if (ServicesGroup->isAncestorOf(QApplication::focusWidget()))
        DeleteService();
    else
        DeletePart();
}

// Gives the grids their double click and the panel boxes their Enter key. Returning true ends the
// event here, so the view or box does not act on it as well; other events go on to the base class.
bool RepairLinesPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // A double click on a cell's button is two clicks of the button.
        for (DataGrid* g : {DBGridEh1, DBGridEh2}) {
            const QModelIndex current = g->View()->currentIndex();
            // The first press of the double click has already made the cell current, so testing
            // the current cell's button is enough. Both the rectangle and the mouse position are
            // taken relative to the viewport.
            if (watched == g->View()->viewport() && current.isValid() &&
                g->CellButtonRect(current.row(), current.column())
                    .contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                return false;
        }
        if (watched == DBGridEh1->View()->viewport()) {
            // A double click on an empty list adds lines, since there is nothing to edit.
            if (PartCount() == 0) AddParts();
            else EditPart();
            return true;
        }
        if (watched == DBGridEh2->View()->viewport()) {
            if (ServiceCount() == 0) AddServices();
            else EditService();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent*>(event))) {
        if (watched == PartPrice) {
            PartQuantity->setFocus();
            PartQuantity->selectAll();
            return true;
        }
        if (watched == PartQuantity) {
            ConfirmPart();
            return true;
        }
        if (watched == ServiceHours) {
            // Enter moves from hours to fee where the fee can be typed, and otherwise confirms
            // straight away, as stopping in a locked box would serve nothing.
            if (m_o.feesEditable) {
                ServiceFee->setFocus();
                ServiceFee->selectAll();
            } else {
                ConfirmService();
            }
            return true;
        }
        if (watched == ServiceFee) {
            ConfirmService();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace repair
