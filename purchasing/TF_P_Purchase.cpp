/*
 * Sets up the purchase receipt window and supplies the steps the shared supplier document window
 * leaves to it. The constructor describes the grid and options and passes them to Build. The goods
 * picker, the line check, the price question and the posting all find the receipt's lines through
 * Sheet().Number(), so the number must be the same throughout. CheckSheet turns back a sheet with
 * a refused line, and PostSheet then gathers header and amounts into one ReceiptHeader and hands
 * it to RunPosting. Supplier, amounts and header come from the base class, which this code reads
 * rather than keeping copies of its own.
 */
#include "purchasing/TF_P_Purchase.h"

#include "appkit/WaitCursor.h"
#include "appkit/dialogs/LotDialogs.h"
#include "appkit/pickers/IncomingPicker.h"
#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/stock/GoodsPicking.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "purchasing/ReceiptPosting.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

TF_P_Purchase::TF_P_Purchase(QWidget* parent)
    : TSupplierDocumentWindow(QStringLiteral("F_P_Purchase"), QStringLiteral("药品入库单"), parent)
{
    // The supplier's contact and phone are shown as stored.
    AdvEdit3->setReadOnly(true);
    AdvEdit2->setReadOnly(true);
    DataGrid* g = DBGridEh1;
    g->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"), 90).FooterText(QStringLiteral("记录数："));
    g->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 150).FooterCount();
    g->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
    g->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 50);
    g->AddColumn(QStringLiteral("ph"), QStringLiteral("批号"), 80);
    g->AddColumn(QStringLiteral("Useful_Life"), QStringLiteral("有效期"), 90);
    // The price can be typed or chosen through the cell's button. Price, quantity and remark are
    // the editable columns; the line total zje is not, so it cannot be typed to disagree with dj
    // and sl.
    g->AddColumn(QStringLiteral("dj"), QStringLiteral("单价"), 70, ColumnKind::Money).Editable().Button([this] {
        PriceChooserClick();
    });
    g->AddColumn(QStringLiteral("sl"), QStringLiteral("数量"), 60, ColumnKind::Number).Editable().FooterSum();
    g->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("P_Address"), QStringLiteral("生产厂商"), 150);
    g->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 100).Editable();

    Options o;
    o.kind.prefix = DocPrefix::PurchaseReceipt;
    o.kind.numberKind = 2;
    o.kind.sheetKind = 2;
    o.kind.orderKind = 22;
    o.priceRight = Right::Purchase_ReceiptPrice;
    o.dateRight = Right::Purchase_DateChange;
    o.postRight = Right::Purchase_ReceiptSave;
    o.openSheetRight = Right::Purchase_ReceiptPendingOpen;
    o.orderRight = Right::Purchase_OrderImport;
    o.printKind = DocPrefix::PurchaseReceipt;
    o.sheetReport = QStringLiteral("rkd");
    // After a posting through the print dialog.
    o.printDirect = true;
    o.printDialog = true;
    Build(o);
}

void TF_P_Purchase::AddGoods()
{
    // These datasets belong to the shared data module, not to this window, so rows left open by
    // earlier use are closed before the picker works with them.
    for (TDMDataset* d : {&DM->ADOspxx, &DM->ADOQuery1, &DM->ADOQuery2, &DM->ADOQuery3, &DM->ADOSpmx})
        (*d)->Close();
    TF_SelectSP picker(this);
    picker.SheetId = Sheet().Number();
    picker.SupplierId = PartyId;
    AddSupplierToPicker(picker);
    picker.ShowPartnerPage(); // the goods this supplier delivered
    picker.SetPriceReadOnly(!HasRight(Right::Purchase_ReceiptPrice));
    picker.SpeedButton6Click();
    // ADOQuery1 was closed above and is now opened on the lines already staged under this number.
    // BasketOpened has to follow, since it tells the picker that the basket is there.
    GoodsPicking::OpenBasket(*DM->ADOQuery1, Sheet().Number());
    picker.BasketOpened();
    OpenSupplierHistory(picker, int(StockMovementKind::PurchaseReceipt));
    // The picker is modal and lives on the stack, so everything it needs must be set before this
    // call. Its result code is not used.
    picker.exec();
}

bool TF_P_Purchase::CheckSheet()
{
    if (!TSupplierDocumentWindow::CheckSheet()) return false;
    // A line with nothing received (an order's line received in full comes with 0) is refused
    // before the sheet is parked or posted; the focus goes to it for the quantity.
    QList<docs::PostingLine> lines;
    try {
        lines = docs::StagedPostingLines(Sheet().Number());
    } catch (const EDatabaseError&) {
        return true; // a line that cannot be read is told by the posting's own reading
    }
    // An empty optional means that no line is refused. Otherwise it carries both the message and
    // the Auto_ID of the line to go back to.
    const std::optional<purchasing::RefusedLine> refused = purchasing::ReceiptLineRefusal(lines);
    if (!refused) return true;
    MsgBox::Info(refused->message, QStringLiteral("系统信息"), this);
    // The lines are re-read with the refused one as the current line first, because the cell
    // selected next is taken from CurrentSourceRow().
    OpenLines(refused->autoId);
    DBGridEh1->SetCurrentSourceRow(DBGridEh1->CurrentSourceRow(), DBGridEh1->ColumnOfField(QStringLiteral("sl")));
    DBGridEh1->setFocus();
    return false;
}

bool TF_P_Purchase::PostSheet()
{
    // Prices far above the last purchase price are asked about first.
    const QString alert = purchasing::PriceAlertQuestion(Sheet().Number(), PurchasePriceAlert);
    // Answering no leaves here before the posting object exists, so nothing of the receipt has
    // been posted. An empty alert means there is nothing to ask.
    if (!alert.isEmpty() && !MsgBox::YesNo(alert, QStringLiteral("系统提示"), this)) return false;

    const docs::SheetAmounts& a = Amounts();
    const docs::SheetHeader h = Header();
    purchasing::ReceiptHeader r;
    r.id = Sheet().Number();
    r.date = Sheet().Date();
    r.SupplierId = h.partyId;
    r.SupplierName = h.partyName;
    r.W_Name = h.warehouse;
    r.Personnel_Name = h.employee;
    r.Settlement = h.settlement;
    r.InvoiceNO = h.invoice;
    r.bz = h.remark;
    r.due = a.due;
    r.paid = a.paid;
    r.discount = a.discount;
    r.dueText = AdvEdit8->text();
    r.paidText = AdvEdit9->text();
    r.discountText = AdvEdit10->text();
    // A deduction counts only while DeductionOn() holds. With 50.00 in the amounts and the
    // deduction off, the posting gets zero.
    r.deduction = a.DeductionOn() ? a.deduction : Currency();
    r.TempId = Sheet().TempId();
    r.PurchaseOrderId = Sheet().OrderId();
    purchasing::ReceiptPosting posting(r);
    return RunPosting(posting);
}

// Starts from the base's values and adds the receipt's own; insert replaces a value already stored
// under the same key. The balance line is given the owed amount plus the deduction, so 70.00 owed
// and 30.00 deducted pass 100.00.
QVariantMap TF_P_Purchase::PrintValues() const
{
    QVariantMap v = TSupplierDocumentWindow::PrintValues();
    const docs::SheetAmounts& a = Amounts();
    v.insert(QStringLiteral("供货商"), AdvEdit1->text());
    v.insert(QStringLiteral("联系人"), AdvEdit3->text());
    v.insert(QStringLiteral("联系电话"), AdvEdit2->text());
    v.insert(QStringLiteral("联系地址"), AdvEdit14->text());
    v.insert(QStringLiteral("收货仓库"), AdvComboBox1->currentText());
    // The amounts as their fields show them, two decimals (also while one is still being typed).
    v.insert(QStringLiteral("应付金额"), a.due.ToString(2));
    v.insert(QStringLiteral("实付金额"), a.paid.ToString(2));
    v.insert(QStringLiteral("优惠金额"), a.discount.ToString(2));
    v.insert(QStringLiteral("欠款金额"), a.owed.ToString(2));
    v.insert(QStringLiteral("发票号"), AdvEdit7->text());
    // The caption is part of the value, so a receipt without a deduction prints an empty text
    // instead of a caption with nothing behind it.
    v.insert(QStringLiteral("预付款扣除"),
             a.deduction != Currency() ? QString(QStringLiteral("预付款扣除：") + AdvEdit13->text()) : QString());
    // The supplier's balance after this receipt.
    v.insert(QStringLiteral("供货商欠款"), BalanceText(PrintedBalance(ShownBalance(), a.owed + a.deduction)));
    v.insert(QStringLiteral("结算方式"), AdvComboBox3->currentText());
    return v;
}
