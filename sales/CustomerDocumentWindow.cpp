/*
 * Puts a customer into the header of a sales document and carries that customer's terms into its
 * lines. LoadCustomer reads one row through ReadCustomer and sets PartyId, PriceKind and Discount;
 * the goods picker, the line dialogs and the price list take these afterwards, so loading another
 * customer does not touch lines already on the sheet. A whole-sheet rate is written through
 * Sheet().SetAllDiscounts, and the lines are then reopened at the one that was current. The shared
 * queries DM->ADOQuery1 and DM->ADOTemp carry the rows of the pickers and the lot lists, so they
 * are closed before the customer picker or a line dialog starts on them.
 */
#include "sales/CustomerDocumentWindow.h"

#include "appkit/AccountsWindow.h"
#include "appkit/WaitCursor.h"
#include "appkit/WindowRegistry.h"
#include "appkit/auth/CheckRight.h"
#include "appkit/pickers/LineDialogs.h"
#include "appkit/pickers/OutgoingPickers.h"
#include "core/stock/GoodsPicking.h"
#include "appkit/dialogs/TF_bdzk.h"
#include "appkit/docs/TF_OpenTempSheet.h"
#include "appkit/partners/TF_SelectKh.h"
#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/TDM.h"
#include "core/docs/DocumentPosting.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The base constructor must already have made AdvEdit14, SpeedButton1, HeaderGrid, MainLayout and
// GridMenu, since they are used at once here. m_priceRight is set in the initializer list because
// MayChangePrices is asked further down for the first state of the discount menu item and the rate
// edit.
TCustomerDocumentWindow::TCustomerDocumentWindow(const QString& formName, const QString& caption, RightId priceRight,
                                                 const QString& salesmanName, QWidget* parent)
    : TDocumentWindow(formName, caption, parent), m_priceRight(priceRight)
{
    // The address is AdvEdit15 in these windows; AdvEdit14 is the customer type of the details.
    AdvEdit14->setObjectName(QStringLiteral("AdvEdit15"));
    SpeedButton1->setToolTip(QStringLiteral("查找客户"));
    // Contact, phone and address show the customer's card; they change only with the customer.
    for (QLineEdit* e : {AdvEdit3, AdvEdit2, AdvEdit14})
        e->setReadOnly(true);

    // The fourth header row: whole-sheet discount and the customer's details.
    auto* discountLabel = new QLabel(QStringLiteral("本单折扣(F3)："), this);
    discountLabel->setObjectName(QStringLiteral("DiscountRateLabel"));
    // Three decimals, the same form LoadCustomer writes with ToString(3), and the value Discount
    // has before a customer is loaded.
    AdvEdit19 = new QLineEdit(QStringLiteral("1.000"), this);
    AdvEdit19->setObjectName(QStringLiteral("AdvEdit19"));
    DetailsButton = new QToolButton(this);
    DetailsButton->setObjectName(QStringLiteral("SpeedButton9"));
    DetailsButton->setText(QStringLiteral("显示详细信息"));
    // A click on the button leaves the keyboard focus in the field being edited.
    DetailsButton->setFocusPolicy(Qt::NoFocus);
    HeaderGrid->addWidget(discountLabel, 3, 0);
    HeaderGrid->addWidget(AdvEdit19, 3, 1);
    HeaderGrid->addWidget(DetailsButton, 3, 7);

    CustomerMenu = new QMenu(this);
    CustomerMenu->setObjectName(QStringLiteral("PopupMenu2"));
    CustomerMenu->addAction(QStringLiteral("客户详细信息"), this, [this] { ShowDetails(true); })
        ->setObjectName(QStringLiteral("N_Details"));
    CustomerMenu->addAction(QStringLiteral("客户账务信息"), this, [this] { ShowCustomerAccounts(); })
        ->setObjectName(QStringLiteral("N_Accounts"));
    // The point (0, height) is the button's lower left corner, so the menu drops down right below
    // it.
    connect(DetailsButton, &QToolButton::clicked, this,
            [this] { CustomerMenu->popup(DetailsButton->mapToGlobal(QPoint(0, DetailsButton->height()))); });

    // The details panel, hidden until asked for.
    RzGroupBox6 = new QGroupBox(QStringLiteral("客户详细信息"), this);
    RzGroupBox6->setObjectName(QStringLiteral("RzGroupBox6"));
    auto* details = new QGridLayout(RzGroupBox6);
    CustomerTypeEdit = new QLineEdit(RzGroupBox6);
    // This object name is free only because the address edit was renamed to AdvEdit15 above;
    // otherwise two edits would answer to AdvEdit14 in a lookup by name.
    CustomerTypeEdit->setObjectName(QStringLiteral("AdvEdit14"));
    CustomerTypeEdit->setReadOnly(true);
    AdvEdit17 = new QLineEdit(RzGroupBox6);
    AdvEdit17->setObjectName(QStringLiteral("AdvEdit17"));
    AdvEdit17->setReadOnly(true);
    SalesmanEdit = new QLineEdit(RzGroupBox6);
    SalesmanEdit->setObjectName(salesmanName);
    SalesmanEdit->setReadOnly(true);
    auto* hide = new QPushButton(QStringLiteral("隐藏详细信息"), RzGroupBox6);
    hide->setObjectName(QStringLiteral("Button4"));
    // In a QDialog a push button is auto-default and may take Enter from the fields; turned off,
    // this one reacts only to being pressed itself.
    hide->setAutoDefault(false);
    details->addWidget(new QLabel(QStringLiteral("客户类型："), RzGroupBox6), 0, 0);
    details->addWidget(CustomerTypeEdit, 0, 1);
    details->addWidget(new QLabel(QStringLiteral("备注："), RzGroupBox6), 0, 2);
    details->addWidget(AdvEdit17, 0, 3);
    details->addWidget(new QLabel(QStringLiteral("业务员："), RzGroupBox6), 0, 4);
    details->addWidget(SalesmanEdit, 0, 5);
    details->addWidget(hide, 0, 6);
    // Index 1 places the panel after the first item of MainLayout, so items added to that layout
    // earlier decide where it appears.
    MainLayout->insertWidget(1, RzGroupBox6);
    RzGroupBox6->hide();
    connect(hide, &QPushButton::clicked, this, [this] { ShowDetails(false); });
    connect(CustomerTypeEdit, &QLineEdit::returnPressed, this, [this] { ShowDetails(false); });

    // The grid menu's whole-sheet discount, with the right to change prices only.
    DiscountItem = GridMenu->addAction(QStringLiteral("本单折扣"), this, &TCustomerDocumentWindow::WholeSheetDiscountClick);
    DiscountItem->setObjectName(QStringLiteral("N_bdzk"));
    DiscountItem->setEnabled(MayChangePrices());

    connect(AdvEdit19, &QLineEdit::returnPressed, this, &TCustomerDocumentWindow::ApplyWholeSheetDiscount);
    // Read-only keeps the text from being changed, but the edit can still be focused with F3 and
    // still reports Enter, so ApplyWholeSheetDiscount checks the right again itself.
    AdvEdit19->setReadOnly(!MayChangePrices());
}

bool TCustomerDocumentWindow::MayChangePrices() const
{
    return HasRight(m_priceRight);
}

// ---- Customer ---------------------------------------------------------------------------------

std::optional<CustomerCard> ReadCustomer(const QString& id)
{
    // Both queries use a left join, so a customer whose C_Type matches no row of Customer_Type is
    // still found, only without a type name.
    TMyADOQuery q;
    // With several customers marked by mr the lowest C_ID wins, and a null mr counts as not
    // marked.
    if (id.isEmpty()) {
        q.SQL.Add(QStringLiteral("select c.*, t.NoteName as TypeName from CustomerBasic c"
                                 " left join Customer_Type t on t.Child_Num = c.C_Type"
                                 " where coalesce(c.mr, 0) <> 0 order by c.C_ID limit 1"));
    } else {
        q.SQL.Add(QStringLiteral("select c.*, t.NoteName as TypeName from CustomerBasic c"
                                 " left join Customer_Type t on t.Child_Num = c.C_Type where c.C_ID = :id"));
        q.Param(QStringLiteral("id"), id);
    }
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    CustomerCard c;
    c.id = q.FieldByName("C_ID").AsString();
    c.name = q.FieldByName("C_Name").AsString();
    c.linkman = q.FieldByName("C_Linkman").AsString();
    c.tel = q.FieldByName("C_Tel").AsString();
    c.address = q.FieldByName("C_Address").AsString();
    c.remark = q.FieldByName("C_BZ").AsString();
    c.salesman = q.FieldByName("C_Personnel_Name").AsString();
    c.type = q.FieldByName("TypeName").AsString();
    c.priceKind = q.FieldByName("mrsj").AsInteger();
    // Only a null rate becomes 1, the full price; any stored number is taken as it is, so 0.85
    // stays 0.85.
    c.discount = q.FieldByName("xszk").IsNull() ? Currency::FromInt(1) : q.FieldByName("xszk").AsCurrency();
    c.balance = q.FieldByName("C_Money").AsCurrency();
    return c;
}

// No such row gives nullopt while a row with an empty name gives an empty string, so the caller
// can tell the two apart.
std::optional<QString> StoredCustomerName(const QString& id)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select C_Name from CustomerBasic where C_ID = :id"));
    q.Param(QStringLiteral("id"), id);
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    return q.FieldByName("C_Name").AsString();
}

// The picker and this function meet in DM->ADOQuery1: after Accepted its current record is the
// chosen customer, so C_ID has to be read before the query is closed again. Closing it first drops
// rows left by an earlier user of the same query.
QString PickCustomer(QWidget* parent)
{
    DM->ADOQuery1->Close();
    QString chosen;
    {
        // The inner block destroys the picker before the query is closed below, so the dialog is
        // gone by the time its rows are.
        TF_SelectKh picker(parent);
        picker.SpeedButton6Click();
        if (picker.exec() == QDialog::Accepted) chosen = DM->ADOQuery1->FieldByName("C_ID").AsString();
    }
    DM->ADOQuery1->Close();
    return chosen;
}

// The row must carry the goods, price and lot fields read here, whether it comes from a barcode or
// from a staged line. For the result, PH_YN 0, P_Useful_Life 180 and Kc_SP 0 give true through the
// shelf life; the same goods with Kc_SP 1 give false.
bool FillSaleLineDialog(TF_Temp_Sl_1& dialog, const TMyADOQuery& row, const QString& word, const QString& customerId,
                        bool lastSalePrice)
{
    const QString pId = row.FieldByName("P_ID").AsString();
    dialog.SetGoods(pId, row.FieldByName("P_Name").AsString(), row.FieldByName("P_Type").AsString(),
                    row.FieldByName("P_Address").AsString());
    dialog.PriceLabel->setText(word + QStringLiteral("单价："));
    dialog.QuantityLabel->setText(word + QStringLiteral("数量："));
    dialog.DiscountLabel->setText(word + QStringLiteral("折扣："));
    dialog.AddPriceItem(QStringLiteral("批发价格1："), row.FieldByName("P_TradePrice1").AsCurrency());
    dialog.AddPriceItem(QStringLiteral("批发价格2："), row.FieldByName("P_TradePrice2").AsCurrency());
    dialog.AddPriceItem(QStringLiteral("批发价格3："), row.FieldByName("P_TradePrice3").AsCurrency());
    dialog.AddPriceItem(QStringLiteral("零售价格："), row.FieldByName("P_RetailPrice").AsCurrency());
    // The last price depends on the customer as well as the goods, so it is not in the row and is
    // looked up separately, and only when wanted.
    if (lastSalePrice)
        dialog.AddPriceItem(QStringLiteral("最近售价："), GoodsPicking::ReadSalePrices(pId, customerId).lastSale);
    // Lots only for goods kept in stock by batch or expiry.
    return (row.FieldByName("PH_YN").AsInteger() != 0 || row.FieldByName("P_Useful_Life").AsInteger() != 0)
           && row.FieldByName("Kc_SP").AsInteger() == 0;
}

// Loading and clearing share this path, and both end with the hook and the rate edit, so the
// header and the fields PriceKind, Discount and CustomerAddress stay in step. The sheet's lines
// are not written.
void TCustomerDocumentWindow::LoadCustomer(const QString& id)
{
    WaitCursor wait;
    const std::optional<CustomerCard> c = ReadCustomer(id);
    CustomerTypeEdit->clear();
    if (!c) {
        // Qualified on purpose: LoadParty is overridden to call LoadCustomer, so a plain virtual
        // call would come straight back here without end.
        TDocumentWindow::LoadParty(QString());
        PriceKind = 0;
        Discount = Currency::FromInt(1);
        CustomerAddress.clear();
        AdvEdit17->clear();
        SalesmanEdit->clear();
    } else {
        PartyId = c->id;
        AdvEdit1->setText(c->name);
        AdvEdit3->setText(c->linkman);
        AdvEdit2->setText(c->tel);
        AdvEdit14->setText(c->address);
        CustomerAddress = c->address;
        AdvEdit17->setText(c->remark);
        CustomerTypeEdit->setText(c->type);
        SalesmanEdit->setText(c->salesman);
        PriceKind = c->priceKind;
        Discount = c->discount;
        // A salesman who is not in the list gives index -1, which leaves the combo box without a
        // selection. A customer without a salesman leaves the employee chosen before.
        if (!c->salesman.isEmpty()) AdvComboBox2->setCurrentIndex(AdvComboBox2->findText(c->salesman));
        ShowPartyBalance(c->balance);
    }
    // The hook runs when all customer fields are set but before the rate is shown, so a subclass
    // that changes Discount in it sees its value in AdvEdit19.
    CustomerLoaded();
    AdvEdit19->setText(Discount.ToString(3));
}

// Takes the amount back from the header text, where the sign is only in the caption: 50.00 under
// "客户预付：" becomes -50, under "客户欠款：" it stays 50. Text that does not parse counts as zero.
Currency TCustomerDocumentWindow::ShownBalance() const
{
    Currency b = Currency::Parse(AdvEdit4->text()).value_or(Currency());
    if (BalanceLabel->text() != QStringLiteral("客户欠款：")) b = -b;
    return b;
}

// Reads the row again instead of trusting the header, so the result can differ from ShownBalance
// once C_Money has changed after the customer was loaded.
std::optional<Currency> TCustomerDocumentWindow::StoredPartyBalance() const
{
    const std::optional<CustomerCard> c = ReadCustomer(PartyId);
    return c ? std::optional<Currency>(c->balance) : std::nullopt;
}

// The amount is shown without a sign because the caption tells the direction: 12.5 gives
// "客户欠款：12.50" and -12.5 gives "客户预付：12.50". Zero is not above zero and so takes the prepayment
// caption.
QString TCustomerDocumentWindow::BalanceText(Currency b)
{
    return b > Currency() ? QString(QStringLiteral("客户欠款：") + b.ToString(2))
                          : QString(QStringLiteral("客户预付：") + (-b).ToString(2));
}

void TCustomerDocumentWindow::ChooseParty()
{
    const QString chosen = PickCustomer(this);
    // A cancelled picker must stop here: an empty id passed on to LoadCustomer would load the
    // default customer in place of the present one.
    if (chosen.isEmpty()) return;
    LoadCustomer(chosen);
    AdvComboBox1->setFocus();
}

void TCustomerDocumentWindow::ShowDetails(bool shown)
{
    RzGroupBox6->setVisible(shown);
}

// Only refreshes the name and does not hold up the save: when the customer's row is not found the
// edit keeps its text and the result is still true.
bool TCustomerDocumentWindow::CheckSheet()
{
    // The customer's name as it is stored now.
    if (const auto name = StoredCustomerName(PartyId)) AdvEdit1->setText(*name);
    return true;
}

void TCustomerDocumentWindow::PrepareOpenSheet(TF_OpenTempSheet& dialog)
{
    // Pending sheets of the sales side are the customers'.
    dialog.ForCustomers();
}

// ---- Whole-sheet discount ---------------------------------------------------------------------

void TCustomerDocumentWindow::ApplyWholeSheetDiscount()
{
    // Asked here as well as in the constructor, because the call can come from the edit's Enter or
    // from other code, this method being public.
    if (!MayChangePrices()) return;
    const QString refusal = TF_bdzk::Refusal(AdvEdit19->text());
    if (!refusal.isEmpty()) {
        MsgBox::Info(refusal, QStringLiteral("系统信息"), this);
        // A refused rate is not left standing in the edit: it shows the customer's rate again, the
        // one new lines take.
        AdvEdit19->setText(Discount.ToString(3));
        AdvEdit19->setFocus();
        AdvEdit19->selectAll();
        return;
    }
    // The id is taken before the write and handed to OpenLines, so the operator stays on the same
    // line after the sheet is read again.
    const int current = CurrentLineId();
    try {
        // Lives inside the try block, so it is destroyed before the catch shows its message.
        WaitCursor wait;
        // Only text that passed Refusal gets here. The rate goes to the lines on the sheet while
        // Discount keeps the customer's rate: with 0.95 from the customer and 0.9 typed, existing
        // lines get 0.9 and goods scanned later start at 0.95.
        Sheet().SetAllDiscounts(Currency::FromString(AdvEdit19->text().trimmed()));
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    OpenLines(current);
}

void TCustomerDocumentWindow::WholeSheetDiscountClick()
{
    // An empty sheet has no line to change, so the operator is not asked for a rate at all.
    if (!MayChangePrices() || LineCount() == 0) return;
    const std::optional<Currency> rate = TF_bdzk::Ask(this);
    if (!rate) return;
    const int current = CurrentLineId();
    try {
        WaitCursor wait;
        Sheet().SetAllDiscounts(*rate);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    OpenLines(current);
}

// ---- Keys -------------------------------------------------------------------------------------

bool TCustomerDocumentWindow::FormKeyDown(QObject* sender, QKeyEvent* event)
{
    // Some keyboards report F3 with the keypad modifier, so that is accepted too; F3 with Shift,
    // Ctrl or Alt goes on to the base class. Returning true marks the key as handled.
    if (event->key() == Qt::Key_F3
        && (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier)) {
        AdvEdit19->setFocus();
        AdvEdit19->selectAll();
        return true;
    }
    return TDocumentWindow::FormKeyDown(sender, event);
}

// ---- The customer's accounts ------------------------------------------------------------------

bool TCustomerDocumentWindow::ShowCustomerAccounts()
{
    // Every customer's balances: only for an operator who may query the receivables.
    if (!CheckRight(Right::Sale_ReceiptAnalysis, this)) return false;
    // The receivables window is given the name, not the C_ID, so both must be there: a name
    // without a loaded customer is refused as well.
    const QString name = AdvEdit1->text().trimmed();
    if (PartyId.isEmpty() || name.isEmpty()) {
        MsgBox::Info(QStringLiteral("请选择客户！"), QStringLiteral("系统信息"), this);
        return false;
    }
    // Found by its registered name, which keeps this code free of the window's header;
    // RegisterSalesWindows must have run before, or nothing is found and the result is false.
    const Nav::RegisteredWindow* registered = Nav::WindowRegistry::Instance().Find(QStringLiteral("TF_SK"));
    if (!registered || !registered->factory) return false;
    // Made without a parent, so nothing else frees it yet; that is why it is deleted below when it
    // turns out not to be a ListWindow. Deleting a null pointer does nothing.
    QWidget* made = registered->factory(nullptr);
    auto* accounts = qobject_cast<ListWindow*>(made);
    if (!accounts) {
        delete made;
        return false;
    }
    if (accounts->objectName().isEmpty()) accounts->setObjectName(Nav::DefaultFormName(QStringLiteral("TF_SK")));
    // Called by name because only the ListWindow type is known here, so the method has to be a
    // slot or invokable with exactly one QString. The direct connection runs it at once, before
    // the dialog is shown.
    QMetaObject::invokeMethod(accounts, "ShowPartyAccounts", Qt::DirectConnection, Q_ARG(QString, name));
    // Modal: the sheet waits until the receivables window is closed, and the window is freed then.
    std::unique_ptr<QDialog> dialog = ListWindow::InDialog(accounts, this);
    dialog->exec();
    return true;
}

// ---- Goods and lines --------------------------------------------------------------------------

void TCustomerDocumentWindow::PrepareGoodsPicker(TF_SelectSPck& picker, const QString& warehouse, int historyKind)
{
    // The sheet, customer and rate are set before SpeedButton6Click and the basket calls, so those
    // steps already work with this sheet's values.
    picker.SheetId = Sheet().Number();
    picker.WarehouseName = warehouse;
    picker.Discount = Discount;
    picker.PriceKind = PriceKind;
    picker.CustomerId = PartyId;
    picker.SetPriceReadOnly(!MayChangePrices());
    picker.SetDiscountReadOnly(!MayChangePrices());
    picker.SpeedButton6Click();
    // The basket is opened in the shared query under the sheet's number, and BasketOpened may be
    // called only once that has happened.
    GoodsPicking::OpenBasket(*DM->ADOQuery1, Sheet().Number());
    picker.BasketOpened();
    picker.OpenPartnerHistory(TGoodsPicker::PartnerSide::Customer, AdvEdit1->text(), historyKind);
}

bool TCustomerDocumentWindow::BarcodeRefused(const TMyADOQuery&) const
{
    return false; // goods kept out of stock (services) are sold and returned like any other
}

// FillSaleLineDialog comes first because it reports whether the goods keep lots, which decides the
// last step. lineEdit also serves as its lastSalePrice argument, so the customer's last price is
// offered when a line is edited but not when a barcode is scanned.
void TCustomerDocumentWindow::PrepareCustomerLineDialog(TF_Temp_Sl_1& dialog, const TMyADOQuery& row,
                                                        bool lineEdit) const
{
    const bool keepsLots = FillSaleLineDialog(dialog, row, LineWord(), PartyId, lineEdit);
    PrepareLineDialog(dialog, lineEdit);
    if (!keepsLots) {
        dialog.HideLots();
        return;
    }
    ShowLineLots(dialog, row.FieldByName("P_ID").AsString());
}

std::optional<docs::DocLine> TCustomerDocumentWindow::LineFromBarcode(const TMyADOQuery& goods)
{
    // The lot lists are opened in this shared query, so rows left by an earlier dialog are dropped
    // before a new one is built.
    DM->ADOTemp->Close();
    TF_Temp_Sl_1 dialog(this);
    PrepareCustomerLineDialog(dialog, goods, false);
    // Scanned goods start at the retail price whatever PriceKind says, with the customer's rate
    // beside it: retail 20.00 and rate 0.9 open as 20.00 and 0.9.
    dialog.SetPrice(goods.FieldByName("P_RetailPrice").AsCurrency());
    dialog.SetDiscount(Discount);
    std::optional<docs::DocLine> l = dialog.AskLine(goods);
    if (!l) AdvEdit16->clear();
    return l;
}

// True only when the dialog was accepted and ChangeStagedLine took the change; on any other way
// out the focus stays where it was.
bool TCustomerDocumentWindow::EditLine(const TMyADOQuery& line)
{
    DM->ADOTemp->Close();
    TF_Temp_Sl_1 dialog(this);
    PrepareCustomerLineDialog(dialog, line, true);
    dialog.LoadLine(line, true);
    if (dialog.exec() != QDialog::Accepted) return false;
    // The line keeps its discount: it changes in the grid or by the whole-sheet discount.
    if (!ChangeStagedLine(line, dialog.ChangeOf())) return false;
    AdvEdit1->setFocus();
    return true;
}

// Reads the prices anew by goods and customer instead of using those in the line, and lists them
// in the same order as the line dialog's price menu.
QList<QPair<QString, Currency>> TCustomerDocumentWindow::PriceRows(const TMyADOQuery& line)
{
    const GoodsPicking::SalePrices p = GoodsPicking::ReadSalePrices(line.FieldByName("P_ID").AsString(), PartyId);
    return {{QStringLiteral("批发价格1"), p.trade1},
            {QStringLiteral("批发价格2"), p.trade2},
            {QStringLiteral("批发价格3"), p.trade3},
            {QStringLiteral("零售价格"), p.retail},
            {QStringLiteral("最近售价"), p.lastSale}};
}

// docs::SaleLineNamesLot has its own say: goods for which it returns false get no lot list even
// though the caller found that they keep lots. Otherwise the rows are opened before ShowLots
// displays them.
void TCustomerDocumentWindow::ShowOpenLots(TF_Temp_Sl_1& dialog, const QString& pId, const QString& warehouse)
{
    if (!docs::SaleLineNamesLot(pId)) {
        dialog.HideLots();
        return;
    }
    dialog.LotCaption->setText(QStringLiteral("该商品库存情况(") + warehouse + QLatin1Char(')'));
    GoodsPicking::OpenLots(*DM->ADOTemp, GoodsPicking::LotSource::OpenLots, pId, warehouse);
    dialog.ShowLots();
}

void TCustomerDocumentWindow::ShowSoldLots(TF_Temp_Sl_1& dialog, const QString& pId)
{
    dialog.LotCaption->setText(QStringLiteral("该商品销售情况"));
    dialog.LotQtyLabel->setText(QStringLiteral("销售数量："));
    // The captions are changed on a copy of all columns, which is then set back whole, so widths
    // and fields remain as they were.
    std::vector<GridColumn> cols;
    for (int i = 0; i < dialog.DBGridEh1->ColumnCount(); ++i)
        cols.push_back(dialog.DBGridEh1->Column(i));
    // Index 3 is written below, so at least four columns are needed; a grid with fewer keeps its
    // captions.
    if (cols.size() > 3) {
        cols[0].caption = QStringLiteral("销售日期");
        cols[3].caption = QStringLiteral("销售数量");
        dialog.DBGridEh1->SetColumns(cols);
    }
    GoodsPicking::OpenLots(*DM->ADOTemp, GoodsPicking::LotSource::SaleRows, pId, QString());
    dialog.ShowLots();
}
