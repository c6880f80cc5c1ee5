/*
 * Supplies what is particular to customers in an order window whose general working comes from
 * TOrderWindow: the constructor fills the options and passes them to BuildOrder, and the overrides
 * answer for party, lines, prices and hand-over. Goods enter through the picker or a barcode, and
 * both ways first pass the same warehouse check. Barcode entry and line editing share one dialog
 * set-up, which reads lots into the global query DM->ADOTemp, so each closes that query first. A
 * finished order goes to a sale window that lives for the length of the hand-over.
 */
#include "sales/order/TF_S_DD.h"

#include "appkit/WaitCursor.h"
#include "appkit/pickers/LineDialogs.h"
#include "appkit/pickers/OutgoingPickers.h"
#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/PartyQueries.h"
#include "core/dm/TDM.h"
#include "core/docs/DocumentNumbers.h"
#include "core/docs/DocumentPosting.h"
#include "core/stock/GoodsPicking.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "sales/CustomerDocumentWindow.h"
#include "sales/sale/TF_S_XS.h"

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// The base constructor has already made the grid and the edit fields, so columns and the event
// filter can be attached here. BuildOrder comes last because it takes the completed options; a new
// setting belongs above that call.
TF_S_DD::TF_S_DD(QWidget* parent)
    : TOrderWindow(QStringLiteral("F_S_DD"), QStringLiteral("销售订单"), QStringLiteral("销售订单"),
                   QStringLiteral("客户名称或电话："), QStringLiteral("显示已销售过订单"), QStringLiteral("订单入库"),
                   parent)
{
    SpeedButton1->setToolTip(QStringLiteral("查找客户"));
    DataGrid* d = DBGridEh3;
    d->AddColumn(QStringLiteral("P_ID"), QStringLiteral("商品编码"), 90);
    d->AddColumn(QStringLiteral("P_Name"), QStringLiteral("商品名称"), 150);
    d->AddColumn(QStringLiteral("T_P_Unit"), QStringLiteral("单位"), 50);
    d->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
    d->AddColumn(QStringLiteral("Useful_Life"), QStringLiteral("有效期"), 90);
    d->AddColumn(QStringLiteral("dj"), QStringLiteral("单价"), 70, ColumnKind::Money);
    d->AddColumn(QStringLiteral("sl"), QStringLiteral("订货数量"), 70, ColumnKind::Number).FooterSum();
    d->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 80, ColumnKind::Money).FooterSum();

    // Lets eventFilter see Enter in the barcode field before the field itself handles it.
    AdvEdit16->installEventFilter(this);

    OrderOptions opts;
    Options& s = opts.sheet;
    s.kind.prefix = DocPrefix::SalesOrder;
    s.kind.numberKind = int(SheetKind::SalesOrder);
    s.kind.sheetKind = int(SheetKind::SalesOrder);
    s.kind.orderKind = int(SheetKind::SalesOrder);
    // The same number series as GetDDid, so numbers drawn either way cannot collide; here the day
    // is passed in by the caller instead of being read from the date field.
    s.kind.numbering = [](const QDate& day) { return NextDocumentNumber(DocumentSeries::SalesOrder, day); };
    s.partyCaption = QStringLiteral("客户名称：");
    s.debtCaption = QStringLiteral("客户欠款：");
    s.prepaidCaption = QStringLiteral("客户预付：");
    s.closeQuestion = QStringLiteral("有商品正在订单中是否确认要退出?");
    s.noWarehouseText = QStringLiteral("请选择仓库！");
    s.noPartyText = QStringLiteral("请选择客户！");
    s.partySetupKey = QStringLiteral("KH");
    // The price of a line (the dialogs, its cell, the chooser) follows the sale price right; a line
    // edit keeps the line's discount.
    s.priceRight = Right::Sale_SheetPrice;
    s.discountRight = Right::Sale_SheetPrice;
    s.keepsLineDiscount = true;
    s.printKind = DocPrefix::SalesOrder;
    s.sheetReport = QStringLiteral("xsdd");
    s.rules.deduction = false;
    opts.saveRight = Right::Sale_OrderAdd;
    opts.editRight = Right::Sale_OrderEdit;
    opts.queryRight = Right::Sale_OrderQuery;
    opts.handOverRights = {Right::Sale_OrderImport, Right::Sale_SheetAdd};
    opts.receivedEditText = QStringLiteral("该订单已经销售，不能再修改了！");
    opts.party = &docs::kCustomerOrders;
    opts.printParty = QStringLiteral("客户");
    opts.printWarehouse = QStringLiteral("出货仓库");
    opts.printBalance = QStringLiteral("客户欠款");
    opts.stateCaption = QStringLiteral("销售状态");
    opts.receivedBoxRuns = false; // "显示已销售过订单" counts from the next run of the query
    opts.listMenu = false;        // the order list has no context menu
    BuildOrder(opts);
}

QString TF_S_DD::GetDDid() const
{
    return NextDocumentNumber(DocumentSeries::SalesOrder, DateTimePicker2->date());
}

// ---- Customer ---------------------------------------------------------------------------------

void TF_S_DD::LoadParty(const QString& id)
{
    // Without a card for this id the base class gets an empty id and fills the header its own way;
    // none of the fields below are touched.
    const std::optional<CustomerCard> c = ReadCustomer(id);
    if (!c) {
        TOrderWindow::LoadParty(QString());
        return;
    }
    // Taken from the card and not from the argument, because an empty argument can still yield a
    // card, and PartyId must name the customer actually shown.
    PartyId = c->id;
    AdvEdit1->setText(c->name);
    AdvEdit3->setText(c->linkman);
    AdvEdit2->setText(c->tel);
    AdvEdit14->setText(c->address);
    // The customer's salesman, when the list has it; else no employee.
    if (!c->salesman.isEmpty()) AdvComboBox2->setCurrentIndex(AdvComboBox2->findText(c->salesman));
    ShowPartyBalance(c->balance);
}

void TF_S_DD::ChooseParty()
{
    // An empty result means no customer was picked, and the header then stays as it is.
    const QString chosen = PickCustomer(this);
    if (chosen.isEmpty()) return;
    SelectKH(chosen);
    AdvComboBox1->setFocus();
}

bool TF_S_DD::CheckSheet()
{
    // The name shown is replaced by the one stored under PartyId, so text typed over it does not
    // survive the check. If no stored name is found the text stays, and the sheet is not refused
    // for it.
    if (const auto name = StoredCustomerName(PartyId)) AdvEdit1->setText(*name);
    return true;
}

// ---- Lines ------------------------------------------------------------------------------------

bool TF_S_DD::WarehouseChosen()
{
    // On refusal the barcode typed so far is cleared and the focus moves to the warehouse list, so
    // the code has to be entered again after choosing. AddGoods and the barcode filter both rely
    // on the false result to stop.
    if (!AdvComboBox1->currentText().isEmpty()) return true;
    MsgBox::Info(QStringLiteral("请先选择仓库！"), QStringLiteral("系统信息"), this);
    AdvEdit16->clear();
    AdvComboBox1->setFocus();
    return false;
}

bool TF_S_DD::eventFilter(QObject* watched, QEvent* event)
{
    // A barcode needs the warehouse first.
    if (watched == AdvEdit16 && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(event);
        // Returning true swallows the key, so the field never reacts to Enter and no goods lookup
        // starts. With a warehouse chosen, the event goes on to the base filter as usual.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !WarehouseChosen()) return true;
    }
    return TOrderWindow::eventFilter(watched, event);
}

void TF_S_DD::AddGoods()
{
    if (!WarehouseChosen()) return;
    const QString warehouse = AdvComboBox1->currentText();
    WaitCursor wait;
    // These datasets belong to the global data module and are shared between windows, so they are
    // closed before the picker starts using them.
    for (TDMDataset* d : {&DM->ADOspxx, &DM->ADOQuery1, &DM->ADOQuery2, &DM->ADOQuery3})
        (*d)->Close();
    TF_SelectSPck picker(this);
    QString caption = QStringLiteral("选择商品 当前仓库(") + warehouse + QLatin1Char(')');
    if (!AdvEdit1->text().isEmpty()) caption += QStringLiteral(" 客户：") + AdvEdit1->text();
    picker.setWindowTitle(caption);
    // Retail price and no discount: the customer's own price kind and rate are not applied.
    picker.SheetId = Sheet().Number();
    picker.WarehouseName = warehouse;
    picker.CustomerId = PartyId;
    // One right governs both price and discount in the picker, matching priceRight and
    // discountRight in the constructor's options.
    const bool prices = HasRight(Right::Sale_SheetPrice);
    picker.SetPriceReadOnly(!prices);
    picker.SetDiscountReadOnly(!prices);
    picker.SpeedButton6Click();
    // The basket is opened for this sheet's number, the same one given to the picker as SheetId,
    // and BasketOpened follows because it depends on that query being open.
    GoodsPicking::OpenBasket(*DM->ADOQuery1, Sheet().Number());
    picker.BasketOpened();
    picker.OpenPartnerHistory(TGoodsPicker::PartnerSide::Customer, AdvEdit1->text(), int(StockMovementKind::Sale));
    // exec blocks until the picker closes, so the normal cursor has to be back before it;
    // otherwise the user would work under the wait cursor.
    wait.Restore();
    picker.exec();
    AdvEdit5->setFocus();
}

bool TF_S_DD::BarcodeRefused(const TMyADOQuery&) const
{
    return false; // goods kept without stock are ordered like any other
}

void TF_S_DD::PrepareDialog(TF_Temp_Sl_1& dialog, const TMyADOQuery& row, bool lineEdit) const
{
    // The result tells whether these goods keep lots. It is combined below with SaleLineNamesLot:
    // if either says no, the lot list is hidden and ADOTemp is not opened.
    const bool keepsLots = FillSaleLineDialog(dialog, row, QStringLiteral("销售"), PartyId, false);
    PrepareLineDialog(dialog, lineEdit);
    // The order's lines become a sale's: lots only where the sale takes the lot a line names.
    if (!keepsLots || !docs::SaleLineNamesLot(row.FieldByName("P_ID").AsString())) {
        dialog.HideLots();
        return;
    }
    const QString warehouse = AdvComboBox1->currentText();
    dialog.LotCaption->setText(QStringLiteral("该商品库存情况(") + warehouse + QLatin1Char(')'));
    // Fills the shared ADOTemp with the open lots of this product in the chosen warehouse;
    // ShowLots comes after it because there is nothing to show until the query has run.
    GoodsPicking::OpenLots(*DM->ADOTemp, GoodsPicking::LotSource::OpenLots, row.FieldByName("P_ID").AsString(),
                           warehouse);
    dialog.ShowLots();
}

std::optional<docs::DocLine> TF_S_DD::LineFromBarcode(const TMyADOQuery& goods)
{
    // PrepareDialog reopens ADOTemp only for goods with lots, so closing it here keeps the lots of
    // an earlier product from staying open behind the dialog.
    DM->ADOTemp->Close();
    TF_Temp_Sl_1 dialog(this);
    PrepareDialog(dialog, goods, false);
    // A new line starts at the retail price, whichever customer is in the header. It is set after
    // PrepareDialog and before the user is asked.
    dialog.SetPrice(goods.FieldByName("P_RetailPrice").AsCurrency());
    std::optional<docs::DocLine> l = dialog.AskLine(goods);
    // No line means the dialog gave nothing to stage; the barcode is emptied for the next scan and
    // the empty result is passed on.
    if (!l) AdvEdit16->clear();
    return l;
}

bool TF_S_DD::EditLine(const TMyADOQuery& line)
{
    DM->ADOTemp->Close();
    TF_Temp_Sl_1 dialog(this);
    PrepareDialog(dialog, line, true);
    // Loaded after PrepareDialog, so the values of the staged line end up in a dialog that is
    // already set up.
    dialog.LoadLine(line, true);
    // False covers both a cancelled dialog and a change that ChangeStagedLine did not accept; the
    // focus moves only after a successful change.
    if (dialog.exec() != QDialog::Accepted) return false;
    // The line keeps its discount.
    if (!ChangeStagedLine(line, dialog.ChangeOf())) return false;
    AdvEdit1->setFocus();
    return true;
}

QList<QPair<QString, Currency>> TF_S_DD::PriceRows(const TMyADOQuery& line)
{
    const GoodsPicking::SalePrices p = GoodsPicking::ReadSalePrices(line.FieldByName("P_ID").AsString(), PartyId);
    return {{QStringLiteral("批发价格1"), p.trade1},
            {QStringLiteral("批发价格2"), p.trade2},
            {QStringLiteral("批发价格3"), p.trade3},
            {QStringLiteral("零售价格"), p.retail}};
}

// ---- Printing and the query -------------------------------------------------------------------

// ---- Hand-over --------------------------------------------------------------------------------

void TF_S_DD::OrderHandOver(const QString& id)
{
    // The sale window is a local object, and ShowModal keeps this method running until it closes.
    // If the order cannot be taken over, the window is destroyed without having been shown.
    TF_S_XS sale(this);
    // The sale numbers itself (a reserved number of its own, apart from any docked sale).
    if (!sale.TakeOverOrder(id)) return;
    sale.ShowModal();
}
