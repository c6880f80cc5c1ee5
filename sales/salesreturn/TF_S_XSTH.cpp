/*
 * Builds the return window on the shared customer document window, as the sale window does, but
 * with the money running the other way and no prepayment deduction. Lines come from the picker, a
 * parked return or a posted sale; in the last case TakeOverPosted also loads that sale's customer.
 * On saving, SheetForPosting turns the window into a ReturnSheet, which PostSheet hands to
 * SalesReturnPosting and ParkLogText uses for the log text of a parked return.
 */
#include "sales/salesreturn/TF_S_XSTH.h"

#include "appkit/WaitCursor.h"
#include "appkit/dialogs/LotDialogs.h"
#include "appkit/pickers/LineDialogs.h"
#include "appkit/pickers/OutgoingPickers.h"
#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/docs/DocumentNumbers.h"
#include "core/stock/GoodsPicking.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TF_S_XSTH::TF_S_XSTH(QWidget* parent)
    : TCustomerDocumentWindow(QStringLiteral("F_S_XSTH"), QStringLiteral("销售退货"), Right::Sale_ReturnPrice,
                              QStringLiteral("AdvEdit13"), parent)
{
    // The salesman of the details is AdvEdit13 here; the prepayment deduction does not exist.
    AdvEdit13->setObjectName(QStringLiteral("DeductionEdit"));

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
    g->AddColumn(QStringLiteral("dzl"), QStringLiteral("折扣率"), 60, ColumnKind::Number).Editable();
    g->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("P_Address"), QStringLiteral("生产厂商"), 150);
    g->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 100).Editable();

    Options o;
    o.kind.prefix = DocPrefix::SalesReturn;
    o.kind.numberKind = int(StockMovementKind::SalesReturn);
    o.kind.sheetKind = int(SheetKind::PendingSalesReturn);
    // Return numbers run in a series of their own, so the window supplies the function that draws
    // the next one.
    o.kind.numbering = &TF_S_XSTH::NextReturnNo;
    o.partyCaption = QStringLiteral("客户名称：");
    o.debtCaption = QStringLiteral("客户欠款：");
    o.prepaidCaption = QStringLiteral("客户预付：");
    o.dueCaption = QStringLiteral("本单应付金额：");
    o.paidCaption = QStringLiteral("本单实付金额：");
    o.discountCaption = QStringLiteral("本单优惠金额：");
    o.owedCaption = QStringLiteral("本单欠款金额：");
    o.rules.paidFollowsDue = true;
    // With the deduction off, the sheet for the posting carries no deduction fields and the
    // printed balance moves by the owed amount alone.
    o.rules.deduction = false;
    o.priceRight = Right::Sale_ReturnPrice;
    o.discountRight = Right::Sale_ReturnPrice;
    o.dateRight = Right::Sale_DateChange;
    o.postRight = Right::Sale_ReturnSave;
    o.openSheetRight = Right::Sale_ReturnPendingOpen;
    o.keepsLineDiscount = true;
    o.closeQuestion = QStringLiteral("有商品正在退货是否确认要退出?");
    o.noWarehouseText = QStringLiteral("请选择出货仓库！");
    o.noPartyText = QStringLiteral("请选择客户！");
    o.partySetupKey.clear();
    o.hintCaptions = true;
    o.printKind = DocPrefix::SalesReturn;
    o.sheetReport = QStringLiteral("xsthd");
    // Owed is due less refund less discount, so 100 due with 110 refunded would give -10: more
    // paid out than the goods are worth.
    o.refusesNegativeOwed = true;
    o.printDirect = true;
    o.labels = false;
    o.postedPage = 2; // posted sales
    // The goods come back into the warehouse chosen, whatever warehouse they left from: the lines do
    // not depend on it.
    o.warehouseLocked = false;
    Build(o);
    Button3->setToolTip(QStringLiteral("打开临时保存的单据、销售单"));
}

QString TF_S_XSTH::NextReturnNo(const QDate& day)
{
    // The number is drawn for the day passed in, which need not be today.
    return NextDocumentNumber(DocumentSeries::SalesReturn, day);
}

// ---- Lines ------------------------------------------------------------------------------------

void TF_S_XSTH::AddGoods()
{
    WaitCursor wait;
    // Unlike a sale, a return opens the picker without a warehouse chosen. The datasets are shared
    // through DM and are closed first so that nothing from an earlier use shows up.
    for (TDMDataset* d : {&DM->ADOspxx, &DM->ADOQuery1, &DM->ADOQuery2, &DM->ADOQuery3})
        (*d)->Close();
    TF_SelectSPck picker(this);
    // Return mode: no warehouse, so no stock column.
    picker.DBGridEh1->RemoveColumn(QStringLiteral("Part_SL"));
    // There is no warehouse to name, so the picker keeps its own title and gains only the
    // customer, when there is one.
    QString caption = picker.windowTitle();
    if (!AdvEdit1->text().isEmpty()) caption += QStringLiteral(" 客户：") + AdvEdit1->text();
    picker.setWindowTitle(caption);
    // The empty warehouse goes together with the stock column removed above: the goods are not
    // looked up in any one warehouse's stock.
    PrepareGoodsPicker(picker, QString(), int(StockMovementKind::SalesReturn));
    wait.Restore();
    picker.exec();
    // Reached once the picker has closed, however it was closed; the next thing to enter is the
    // amount refunded.
    AdvEdit9->setFocus();
}

void TF_S_XSTH::ShowLineLots(TF_Temp_Sl_1& dialog, const QString& pId) const
{
    // A return picks from lots that were sold, not from open ones, so no warehouse is passed.
    ShowSoldLots(dialog, pId);
}

// ---- Take-over --------------------------------------------------------------------------------

bool TF_S_XSTH::TakeOverPosted(const TMyADOQuery& doc, const QString& id)
{
    // The base has to succeed first. When it refuses, the customer and the edits here stay as they
    // were.
    if (!TCustomerDocumentWindow::TakeOverPosted(doc, id)) return false;
    // Reads C_id from the current row of doc, so the caller must have it standing on the sale's
    // header.
    LoadCustomer(doc.FieldByName("C_id").AsString());
    // Names the sale on the sheet, as in "销售单:" followed by its number, and replaces what the edit
    // held.
    AdvEdit12->setText(QStringLiteral("销售单:") + id);
    return true;
}

// ---- Save -------------------------------------------------------------------------------------

salesreturn::ReturnSheet TF_S_XSTH::SheetForPosting() const
{
    // The amounts stay positive, as the form shows them; ReturnHeader negates them. Owed is not
    // copied, since the sheet derives it from the other three.
    const docs::SheetAmounts& a = Amounts();
    const docs::SheetHeader h = Header();
    salesreturn::ReturnSheet s;
    s.id = Sheet().Number();
    s.date = Sheet().Date();
    s.customerId = h.partyId;
    s.customerName = h.partyName;
    s.warehouse = h.warehouse;
    s.employee = h.employee;
    s.settlement = h.settlement;
    s.invoice = h.invoice;
    s.remark = h.remark;
    s.due = a.due;
    s.refunded = a.paid;
    s.discount = a.discount;
    s.pendingSheetId = Sheet().TempId();
    // Empty unless the lines came from a posted sale. The posting then skips the checks against
    // the sale, and first-in-first-out goods take the stock's cost.
    s.sourceSaleId = Sheet().SourceId();
    s.userName = CurrentUserName;
    s.chainId = CurrentChainID;
    return s;
}

QString TF_S_XSTH::ParkLogText() const
{
    Currency total;
    const TMyADOQuery& q = Lines();
    const int sl = q.FieldIndex("sl");
    // Walks the raw rows by index, which leaves the grid's current line where it is. Quantities
    // are added as entered, whatever their units: lines of 2 and 3 are logged as two goods with a
    // total of 5.
    for (int r = 0; r < q.RawRowCount(); ++r)
        total += Currency::FromVariant(q.RawValue(r, sl));
    return salesreturn::ReturnParkLogText(SheetForPosting(), q.RawRowCount(), total);
}

bool TF_S_XSTH::PostSheet()
{
    // A new posting for each attempt, so lines, goods and source costs are read afresh after a
    // refusal. It takes no question callback, unlike the one for a sale.
    salesreturn::SalesReturnPosting posting(SheetForPosting());
    return RunPosting(posting);
}

QVariantMap TF_S_XSTH::PrintValues() const
{
    QVariantMap v = TCustomerDocumentWindow::PrintValues();
    // Owed enters the balance below with a minus sign: a customer who owed 200 and is still due 30
    // from this return is printed with 170.
    const docs::SheetAmounts& a = Amounts();
    v.insert(QStringLiteral("客户"), AdvEdit1->text());
    v.insert(QStringLiteral("联系人"), AdvEdit3->text());
    v.insert(QStringLiteral("联系电话"), AdvEdit2->text());
    v.insert(QStringLiteral("收货仓库"), AdvComboBox1->currentText());
    v.insert(QStringLiteral("应付金额"), AdvEdit8->text());
    v.insert(QStringLiteral("实付金额"), AdvEdit9->text());
    v.insert(QStringLiteral("优惠金额"), AdvEdit10->text());
    v.insert(QStringLiteral("欠款金额"), AdvEdit11->text());
    v.insert(QStringLiteral("发票号"), AdvEdit7->text());
    v.insert(QStringLiteral("结算方式"), AdvComboBox3->currentText());
    // The customer's balance after this return: what stays owed to the customer comes off it.
    v.insert(QStringLiteral("客户欠款"), BalanceText(PrintedBalance(ShownBalance(), -a.owed)));
    return v;
}
