/*
 * Handles the return of goods to a supplier, from choosing stock to posting and printing. Lines
 * come from the outgoing goods picker or a barcode and are staged under the sheet number; both
 * ways need a warehouse first, because the stock offered is that warehouse's. PrepareDialog sets
 * up the quantity dialog for new and edited lines alike. Before posting, EveryBatchLineHasItsLot
 * leads the user through lines that still lack a lot, and only then does PostSheet read the
 * amounts. The lot list uses the shared dataset DM->ADOTemp, so each dialog closes it before
 * starting.
 */
#include "purchasing/TF_P_TH.h"

#include "appkit/WaitCursor.h"
#include "appkit/dialogs/LotDialogs.h"
#include "appkit/pickers/LineDialogs.h"
#include "appkit/pickers/OutgoingPickers.h"
#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/docs/DocumentPosting.h"
#include "core/stock/GoodsPicking.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "purchasing/ReturnPosting.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

TF_P_TH::TF_P_TH(QWidget* parent)
    : TSupplierDocumentWindow(QStringLiteral("F_P_TH"), QStringLiteral("药品采购退货"), parent)
{
    // The supplier's contact and phone are shown as stored.
    AdvEdit3->setReadOnly(true);
    AdvEdit2->setReadOnly(true);
    DataGrid* g = DBGridEh1;
    g->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"), 90).FooterText(QStringLiteral("记录数："));
    g->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 150).FooterCount();
    g->AddColumn(QStringLiteral("T_P_Unit"), QStringLiteral("单位"), 50);
    g->AddColumn(QStringLiteral("ph"), QStringLiteral("批号"), 80);
    g->AddColumn(QStringLiteral("Useful_Life"), QStringLiteral("有效期"), 90);
    g->AddColumn(QStringLiteral("dj"), QStringLiteral("单价"), 70, ColumnKind::Money).Editable().Button([this] {
        PriceChooserClick();
    });
    g->AddColumn(QStringLiteral("sl"), QStringLiteral("数量"), 60, ColumnKind::Number).Editable().FooterSum();
    g->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("P_Address"), QStringLiteral("生产厂商"), 150);
    g->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 100).Editable();

    Options o;
    o.kind.prefix = DocPrefix::PurchaseReturn;
    // The number and sheet kinds are taken from the enums, so they follow any change there.
    o.kind.numberKind = int(StockMovementKind::PurchaseReturn);
    o.kind.sheetKind = int(SheetKind::PendingPurchaseReturn);
    o.dueCaption = QStringLiteral("本单应收金额：");
    o.paidCaption = QStringLiteral("本单实收金额：");
    o.discountCaption = QStringLiteral("本单优惠金额：");
    o.owedCaption = QStringLiteral("本单欠款金额：");
    o.rules.paidFollowsDue = true;
    // A return takes no prepayment deduction, which is why PostSheet fills none in.
    o.rules.deduction = false;
    o.priceRight = Right::Purchase_ReturnPrice;
    o.dateRight = Right::Purchase_DateChange;
    o.postRight = Right::Purchase_ReturnSave;
    o.openSheetRight = Right::Purchase_ReturnPendingOpen;
    o.closeQuestion = QStringLiteral("有商品正在退货是否确认要退出?");
    o.printKind = DocPrefix::PurchaseReturn;
    o.sheetReport = QStringLiteral("thd");
    o.refusesNegativeOwed = true;
    o.hintCaptions = true; // the save prompt shows the return's own amount captions
    o.printDirect = true;  // after a posting straight to the printer (no template of ours asks for the dialog)
    o.labels = false;
    o.postedPage = 1; // purchase receipts
    Build(o);

    // "更多查询" drops down the return's own menu: the line commands, the print and its template,
    // the export, open and save.
    QMenu* m = GridMenu;
    // The menu is emptied after Build, so only the nine entries below remain. QMenu::clear also
    // deletes actions that the menu owns and no other widget shows, so no pointer to an earlier
    // entry may be used afterwards.
    m->clear();
    m->addAction(QStringLiteral("设置显示列"), this, &TDocumentWindow::ColumnsClick);
    m->addAction(QStringLiteral("添加药品"), this, &TDocumentWindow::AddClick);
    m->addAction(QStringLiteral("修改药品"), this, &TDocumentWindow::EditClick);
    m->addAction(QStringLiteral("删除药品"), this, &TDocumentWindow::DeleteClick);
    m->addAction(QStringLiteral("打印单据"), this, &TDocumentWindow::PrintClick);
    m->addAction(QStringLiteral("单据设置"), this, &TDocumentWindow::DesignClick);
    m->addAction(QStringLiteral("导出Excel"), this, &TDocumentWindow::ExportClick);
    m->addAction(QStringLiteral("打    开"), this, &TDocumentWindow::OpenClick);
    m->addAction(QStringLiteral("保    存"), this, &TDocumentWindow::SaveClick);
}

// Gives the id of the source document, the same value PostSheet hands to the posting. The
// const_cast is there to call Sheet() from a const method; the call only reads.
QString TF_P_TH::ThId() const
{
    return const_cast<TF_P_TH*>(this)->Sheet().SourceId();
}

// ---- Lines ------------------------------------------------------------------------------------

void TF_P_TH::AddGoods()
{
    // The name is read once and used for the check, the title and the picker, so all three speak
    // of the same warehouse.
    const QString warehouse = AdvComboBox1->currentText();
    if (warehouse.isEmpty()) {
        MsgBox::Info(QStringLiteral("请先选择仓库！"), QStringLiteral("系统信息"), this);
        AdvComboBox1->setFocus();
        return;
    }
    // The datasets are shared through the data module, so earlier rows are closed before the
    // picker opens its own. ADOQuery1 is opened again below as the basket.
    for (TDMDataset* d : {&DM->ADOspxx, &DM->ADOQuery1, &DM->ADOQuery2, &DM->ADOQuery3})
        (*d)->Close();
    TF_SelectSP1 picker(this);
    picker.setWindowTitle(QStringLiteral("选择药品 当前仓库(") + warehouse + QLatin1Char(')'));
    AddSupplierToPicker(picker);
    picker.ShowPartnerPage();
    picker.SupplierId = PartyId;
    picker.SheetId = Sheet().Number();
    picker.WarehouseName = warehouse;
    picker.SetPriceReadOnly(!HasRight(Right::Purchase_ReturnPrice));
    picker.SpeedButton6Click();
    // Opens the lines already staged under this number, then tells the picker. Both come before
    // exec, which does not return until the dialog is closed.
    GoodsPicking::OpenBasket(*DM->ADOQuery1, Sheet().Number());
    picker.BasketOpened();
    OpenSupplierHistory(picker, int(StockMovementKind::PurchaseReturn));
    picker.exec();
}

// Shared by LineFromBarcode and EditLine, so the row may be a goods record or a staged line, and
// both must carry the goods fields and the three planned prices read here. It returns true on both
// paths, and the callers do not look at the result.
bool TF_P_TH::PrepareDialog(TF_Temp_Sl_1& dialog, const TMyADOQuery& row, bool keepsLots)
{
    const QString warehouse = AdvComboBox1->currentText();
    dialog.SetGoods(row.FieldByName("P_ID").AsString(), row.FieldByName("P_Name").AsString(),
                    row.FieldByName("P_Type").AsString(), row.FieldByName("P_Address").AsString());
    dialog.PriceLabel->setText(QStringLiteral("退货单价："));
    dialog.QuantityLabel->setText(QStringLiteral("退货数量："));
    dialog.DiscountLabel->setText(QStringLiteral("退货折扣："));
    // Returns have no line discount, so the field is shown but cannot be changed.
    dialog.DiscountEdit->setEnabled(false);
    dialog.AddPriceItem(QStringLiteral("计划进价1："), row.FieldByName("P_PurchasePrice1").AsCurrency());
    dialog.AddPriceItem(QStringLiteral("计划进价2："), row.FieldByName("P_PurchasePrice2").AsCurrency());
    dialog.AddPriceItem(QStringLiteral("计划进价3："), row.FieldByName("P_PurchasePrice3").AsCurrency());
    dialog.PriceEdit->setEnabled(HasRight(Right::Purchase_ReturnPrice));
    // Goods without a lot to choose leave early, before the lot query is opened.
    if (!keepsLots) {
        dialog.HideLots();
        return true;
    }
    dialog.LotCaption->setText(QStringLiteral("该商品库存情况(") + warehouse + QLatin1Char(')'));
    // The lots of these goods in the chosen warehouse are opened first, since ShowLots displays
    // what ADOTemp then holds. The caller must have closed that dataset.
    GoodsPicking::OpenLots(*DM->ADOTemp, GoodsPicking::LotSource::OpenLots, row.FieldByName("P_ID").AsString(),
                           warehouse);
    dialog.ShowLots();
    return true;
}

namespace {

// The lots a return line may name: the posting takes a chosen lot as a sale does.
bool KeepsLots(const TMyADOQuery& row)
{
    return docs::SaleLineNamesLot(row.FieldByName("P_ID").AsString());
}

} // namespace

bool TF_P_TH::BarcodeMayStart(QLineEdit* edit)
{
    // The lots offered are the warehouse's: without one nothing is looked up.
    if (!AdvComboBox1->currentText().isEmpty()) return true;
    MsgBox::Info(QStringLiteral("请先选择仓库！"), QStringLiteral("系统信息"), this);
    // The entered code is discarded, so it has to be scanned or typed again once a warehouse is
    // chosen.
    edit->clear();
    AdvComboBox1->setFocus();
    return false;
}

std::optional<docs::DocLine> TF_P_TH::LineFromBarcode(const TMyADOQuery& goods)
{
    DM->ADOTemp->Close();
    TF_Temp_Sl_1 dialog(this);
    PrepareDialog(dialog, goods, KeepsLots(goods));
    // The last purchase price is the starting value. It can be changed in the dialog only with the
    // return price right, as set in PrepareDialog.
    dialog.SetPrice(goods.FieldByName("Lately_PurchasePrice").AsCurrency());
    if (dialog.exec() != QDialog::Accepted) {
        // Called off: the entry is cleared for the next code.
        AdvEdit16->clear();
        return std::nullopt;
    }
    docs::DocLine l = dialog.LineOf(goods);
    // Set after LineOf so that it replaces whatever the dialog gave: a factor of 1 leaves a price
    // of 8.00 at 8.00.
    l.dzl = Currency::FromInt(1); // a purchase return has no line discount
    return l;
}

// False means either that the dialog was cancelled or that the staged line could not be changed.
// EveryBatchLineHasItsLot relies on this to stop the posting in both cases.
bool TF_P_TH::EditLine(const TMyADOQuery& line)
{
    DM->ADOTemp->Close();
    TF_Temp_Sl_1 dialog(this);
    PrepareDialog(dialog, line, KeepsLots(line));
    dialog.LoadLine(line, false); // a purchase return has no line discount
    if (dialog.exec() != QDialog::Accepted) return false;
    return ChangeStagedLine(line, dialog.ChangeOf());
}

// The same three planned prices that PrepareDialog offers, here with captions without a colon. A
// change to one list belongs in the other too.
QList<QPair<QString, Currency>> TF_P_TH::PriceRows(const TMyADOQuery& line)
{
    return {{QStringLiteral("计划进价1"), line.FieldByName("P_PurchasePrice1").AsCurrency()},
            {QStringLiteral("计划进价2"), line.FieldByName("P_PurchasePrice2").AsCurrency()},
            {QStringLiteral("计划进价3"), line.FieldByName("P_PurchasePrice3").AsCurrency()}};
}

// The base goes first, and if it declines, the supplier and the source caption stay as they were.
// Afterwards the supplier is loaded from the document's own Provide_id, so the goods go back to
// the one who delivered them.
bool TF_P_TH::TakeOverPosted(const TMyADOQuery& doc, const QString& id)
{
    if (!TSupplierDocumentWindow::TakeOverPosted(doc, id)) return false;
    LoadSupplier(doc.FieldByName("Provide_id").AsString());
    AdvEdit12->setText(QStringLiteral("采购单：") + id);
    return true;
}

// ---- Save -------------------------------------------------------------------------------------

bool TF_P_TH::EveryBatchLineHasItsLot()
{
    // Each pass asks for one line that still wants a lot, shows it and opens it for editing, until
    // none is left. A line accepted again without its lot is found by the next pass, so the user
    // gets out by choosing a lot or by cancelling.
    const QString warehouse = AdvComboBox1->currentText();
    for (;;) {
        std::optional<purchasing::LotWanted> wanted;
        try {
            wanted = purchasing::LineWantingALot(Sheet().Number(), warehouse);
        } catch (const EDatabaseError& e) {
            // If the lines cannot be read, it is unknown whether a lot is missing, so the posting
            // is stopped.
            MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
            return false;
        }
        if (!wanted) return true;
        MsgBox::Info(wanted->text, QStringLiteral("系统信息"), this);
        OpenLines(wanted->Auto_ID);
        // The wanted line may no longer be among those read. Stopping here keeps the dialog from
        // opening on a different line and the loop from repeating without end.
        if (CurrentLineId() != wanted->Auto_ID) return false;
        // The grid counts rows from 0 and the dataset counts records from 1, so grid row 4 is
        // record 5. Without this step EditLine could read another record than the one shown.
        Lines().SetRecNo(DBGridEh1->CurrentSourceRow() + 1);
        if (!EditLine(Lines())) return false;
        // Re-reads the lines so that the grid shows the chosen lot before the next one is asked
        // for.
        OpenLines(wanted->Auto_ID);
    }
}

bool TF_P_TH::PostSheet()
{
    // Comes before the amounts are read, because editing a line for its lot can also change its
    // quantity or price and with them the total.
    if (!EveryBatchLineHasItsLot()) return false;
    const docs::SheetAmounts& a = Amounts();
    const docs::SheetHeader h = Header();
    purchasing::ReturnHeader r;
    r.id = Sheet().Number();
    r.date = Sheet().Date();
    r.SupplierId = h.partyId;
    r.SupplierName = h.partyName;
    r.W_Name = h.warehouse;
    r.Personnel_Name = h.employee;
    r.Settlement = h.settlement;
    r.InvoiceNO = h.invoice;
    r.bz = h.remark;
    r.total = a.due;
    r.received = a.paid;
    r.discount = a.discount;
    // The texts go along with the numbers, so the posting also has the amounts just as the fields
    // show them.
    r.totalText = AdvEdit8->text();
    r.receivedText = AdvEdit9->text();
    r.discountText = AdvEdit10->text();
    r.TempId = Sheet().TempId();
    r.ThId = Sheet().SourceId();
    // The posting can put questions to the user through this callback. It captures the window, so
    // it must not be called after the window is gone; here the posting is a local object and ends
    // with this method.
    purchasing::ReturnPosting posting(r, purchasing::ReturnSettings::Current(),
                                      [this](const QString& text) { return AskDuringPosting(text); });
    return RunPosting(posting);
}

// Adds the return's values to those of the base; a key already present gets the new value. The
// owed amount enters the printed balance with its sign turned, so 40.00 still owed by the supplier
// is passed as -40.00, where the receipt passes its debt as a positive amount.
QVariantMap TF_P_TH::PrintValues() const
{
    QVariantMap v = TSupplierDocumentWindow::PrintValues();
    const docs::SheetAmounts& a = Amounts();
    v.insert(QStringLiteral("供货商"), AdvEdit1->text());
    v.insert(QStringLiteral("联系人"), AdvEdit3->text());
    v.insert(QStringLiteral("联系电话"), AdvEdit2->text());
    v.insert(QStringLiteral("联系地址"), AdvEdit14->text());
    v.insert(QStringLiteral("出货仓库"), AdvComboBox1->currentText());
    // The amounts as their fields show them, two decimals (also while one is still being typed).
    v.insert(QStringLiteral("应收金额"), a.due.ToString(2));
    v.insert(QStringLiteral("实收金额"), a.paid.ToString(2));
    v.insert(QStringLiteral("优惠金额"), a.discount.ToString(2));
    v.insert(QStringLiteral("欠款金额"), a.owed.ToString(2));
    v.insert(QStringLiteral("发票号"), AdvEdit7->text());
    v.insert(QStringLiteral("结算方式"), AdvComboBox3->currentText());
    // The supplier's balance after this return: what stays owed back comes off it.
    v.insert(QStringLiteral("供货商欠款"), BalanceText(PrintedBalance(ShownBalance(), -a.owed)));
    return v;
}
