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

namespace {

// The normal cursor while the operator is asked something in the middle of a wait.
class NormalCursor {
public:
    NormalCursor() { QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor)); }
    ~NormalCursor() { QApplication::restoreOverrideCursor(); }
    NormalCursor(const NormalCursor&) = delete;
    NormalCursor& operator=(const NormalCursor&) = delete;
};

bool KeepsLots(const TMyADOQuery& goods)
{
    return (goods.FieldByName("PH_YN").AsInteger() != 0 || goods.FieldByName("P_Useful_Life").AsInteger() != 0)
        && goods.FieldByName("Kc_SP").AsInteger() == 0;
}

} // namespace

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
    g->AddColumn(QStringLiteral("dj"), QStringLiteral("单价"), 70, ColumnKind::Money).Editable();
    g->AddColumn(QStringLiteral("sl"), QStringLiteral("数量"), 60, ColumnKind::Number).Editable().FooterSum();
    g->AddColumn(QStringLiteral("dzl"), QStringLiteral("折扣率"), 60, ColumnKind::Number).Editable();
    g->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 80, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("P_Address"), QStringLiteral("生产厂商"), 150);
    g->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 100).Editable();

    Options o;
    o.kind.prefix = DocPrefix::SalesReturn;
    o.kind.numberKind = int(StockMovementKind::SalesReturn);
    o.kind.sheetKind = int(SheetKind::PendingSalesReturn);
    o.kind.numbering = &TF_S_XSTH::NextReturnNo;
    o.partyCaption = QStringLiteral("客户名称：");
    o.debtCaption = QStringLiteral("客户欠款：");
    o.prepaidCaption = QStringLiteral("客户预付：");
    o.dueCaption = QStringLiteral("本单应付金额：");
    o.paidCaption = QStringLiteral("本单实付金额：");
    o.discountCaption = QStringLiteral("本单优惠金额：");
    o.owedCaption = QStringLiteral("本单欠款金额：");
    o.rules.paidFollowsDue = true;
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
    o.printDirect = true;
    o.labels = false;
    o.postedPage = 2; // posted sales
    Build(o);
    Button3->setToolTip(QStringLiteral("打开临时保存的单据、销售单"));
}

QString TF_S_XSTH::NextReturnNo(const QDate& day)
{
    return NextDocumentNumber(DocumentSeries::SalesReturn, day);
}

// ---- Lines ------------------------------------------------------------------------------------

void TF_S_XSTH::AddGoods()
{
    WaitCursor wait;
    for (TDMDataset* d : {&DM->ADOspxx, &DM->ADOQuery1, &DM->ADOQuery2, &DM->ADOQuery3})
        (*d)->Close();
    TF_SelectSPck picker(this);
    // Return mode: no warehouse, so no stock column.
    picker.DBGridEh1->RemoveColumn(QStringLiteral("Part_SL"));
    QString caption = picker.windowTitle();
    if (!AdvEdit1->text().isEmpty()) caption += QStringLiteral(" 客户：") + AdvEdit1->text();
    picker.setWindowTitle(caption);
    picker.SheetId = Sheet().Number();
    picker.WarehouseName.clear();
    picker.Discount = Discount;
    picker.CustomerId = PartyId;
    picker.PriceKind = PriceKind;
    picker.SetPriceReadOnly(!MayChangePrices());
    picker.SetDiscountReadOnly(!MayChangePrices());
    picker.SpeedButton6Click();
    GoodsPicking::OpenBasket(*DM->ADOQuery1, Sheet().Number());
    picker.BasketOpened();
    TMyADOQuery& history = *DM->ADOQuery3;
    history.Close();
    history.SQL.Clear();
    history.SQL.Add(QStringLiteral("select * from p_S_KHSP(:dw_name, :zt)"));
    history.Param(QStringLiteral("dw_name"), AdvEdit1->text())
        .Param(QStringLiteral("zt"), int(StockMovementKind::SalesReturn));
    history.Open();
    picker.PartnerHistoryOpened();
    wait.Restore();
    picker.exec();
    AdvEdit9->setFocus();
}

bool TF_S_XSTH::BarcodeRefused(const TMyADOQuery&) const
{
    return false; // goods kept out of stock (services) come back like any other
}

void TF_S_XSTH::PrepareReturnLineDialog(TF_Temp_Sl_1& dialog, const TMyADOQuery& row, bool lineEdit) const
{
    const QString pId = row.FieldByName("P_ID").AsString();
    dialog.SetGoods(pId, row.FieldByName("P_Name").AsString(), row.FieldByName("P_Type").AsString(),
                    row.FieldByName("P_Address").AsString());
    dialog.PriceLabel->setText(QStringLiteral("退货单价："));
    dialog.QuantityLabel->setText(QStringLiteral("退货数量："));
    dialog.DiscountLabel->setText(QStringLiteral("退货折扣："));
    dialog.AddPriceItem(QStringLiteral("批发价格1："), row.FieldByName("P_TradePrice1").AsCurrency());
    dialog.AddPriceItem(QStringLiteral("批发价格2："), row.FieldByName("P_TradePrice2").AsCurrency());
    dialog.AddPriceItem(QStringLiteral("批发价格3："), row.FieldByName("P_TradePrice3").AsCurrency());
    dialog.AddPriceItem(QStringLiteral("零售价格："), row.FieldByName("P_RetailPrice").AsCurrency());
    if (lineEdit)
        dialog.AddPriceItem(QStringLiteral("最近售价："), GoodsPicking::ReadSalePrices(pId, PartyId).lastSale);
    PrepareLineDialog(dialog, lineEdit);
    if (!KeepsLots(row)) {
        dialog.HideLots();
        return;
    }
    // The lots are the goods' earlier sales.
    dialog.LotCaption->setText(QStringLiteral("该商品销售情况"));
    dialog.LotQtyLabel->setText(QStringLiteral("销售数量："));
    std::vector<GridColumn> cols;
    for (int i = 0; i < dialog.DBGridEh1->ColumnCount(); ++i)
        cols.push_back(dialog.DBGridEh1->Column(i));
    if (cols.size() > 3) {
        cols[0].caption = QStringLiteral("销售日期");
        cols[3].caption = QStringLiteral("销售数量");
        dialog.DBGridEh1->SetColumns(cols);
    }
    GoodsPicking::OpenLots(*DM->ADOTemp, GoodsPicking::LotSource::SaleRows, pId, QString());
    dialog.ShowLots();
}

std::optional<docs::DocLine> TF_S_XSTH::LineFromBarcode(const TMyADOQuery& goods)
{
    DM->ADOTemp->Close();
    TF_Temp_Sl_1 dialog(this);
    PrepareReturnLineDialog(dialog, goods, false);
    dialog.SetPrice(goods.FieldByName("P_RetailPrice").AsCurrency());
    dialog.SetDiscount(Discount);
    if (dialog.exec() != QDialog::Accepted) {
        AdvEdit16->clear();
        return std::nullopt;
    }
    docs::DocLine l;
    l.P_ID = goods.FieldByName("P_ID").AsString();
    l.sl = dialog.Quantity();
    l.dj = dialog.Price();
    l.dzl = dialog.DiscountRate();
    l.bz = dialog.Remark();
    l.T_P_Unit = goods.FieldByName("P_Unit").AsString();
    l.T_P_Tm = goods.FieldByName("P_Tm").AsString();
    l.ph = dialog.Batch();
    if (dialog.LotsShown()) {
        l.Useful_Life = dialog.ExpiryText();
        l.SC_Date = dialog.LotProductionDate;
        l.t_id = dialog.LotAutoId;
    }
    return l;
}

bool TF_S_XSTH::EditLine(const TMyADOQuery& line)
{
    DM->ADOTemp->Close();
    TF_Temp_Sl_1 dialog(this);
    PrepareReturnLineDialog(dialog, line, true);
    dialog.SetPrice(line.FieldByName("dj").AsCurrency());
    dialog.SetQuantity(line.FieldByName("sl").AsCurrency());
    dialog.SetDiscount(line.FieldByName("dzl").AsCurrency());
    dialog.RemarkEdit->setText(line.FieldByName("bz").AsString());
    dialog.SelectLot(line.FieldByName("t_id").AsInteger(), line.FieldByName("ph").AsString());
    if (dialog.exec() != QDialog::Accepted) return false;
    // The line keeps its discount: it changes in the grid or by the whole-sheet discount.
    docs::LineChange c;
    c.dj = dialog.Price();
    c.sl = dialog.Quantity();
    c.bz = dialog.Remark();
    dialog.TakeLotInto(c);
    try {
        WaitCursor wait;
        Sheet().ChangeLine(line.FieldByName("Auto_ID").AsInteger(), c);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return false;
    }
    AdvEdit1->setFocus();
    return true;
}

QList<QPair<QString, Currency>> TF_S_XSTH::PriceRows(const TMyADOQuery& line)
{
    const GoodsPicking::SalePrices p = GoodsPicking::ReadSalePrices(line.FieldByName("P_ID").AsString(), PartyId);
    return {{QStringLiteral("批发价格1"), p.trade1},
            {QStringLiteral("批发价格2"), p.trade2},
            {QStringLiteral("批发价格3"), p.trade3},
            {QStringLiteral("零售价格"), p.retail},
            {QStringLiteral("最近售价"), p.lastSale}};
}

// ---- Take-over --------------------------------------------------------------------------------

bool TF_S_XSTH::TakeOverPosted(const TMyADOQuery& doc, const QString& id)
{
    if (!TCustomerDocumentWindow::TakeOverPosted(doc, id)) return false;
    LoadCustomer(doc.FieldByName("C_id").AsString());
    AdvEdit12->setText(QStringLiteral("销售单:") + id);
    return true;
}

// ---- Save -------------------------------------------------------------------------------------

bool TF_S_XSTH::CheckSheet()
{
    if (Amounts().owed < Currency()) {
        MsgBox::Info(QStringLiteral("欠款金额不能为负数，请调整后再保存！"), QStringLiteral("系统信息"), this);
        AdvEdit9->setFocus();
        return false;
    }
    return TCustomerDocumentWindow::CheckSheet();
}

salesreturn::ReturnSheet TF_S_XSTH::SheetForPosting() const
{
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
    for (int r = 0; r < q.RawRowCount(); ++r)
        total += Currency::FromVariant(q.RawValue(r, sl));
    return salesreturn::ReturnParkLogText(SheetForPosting(), q.RawRowCount(), total);
}

bool TF_S_XSTH::PostSheet()
{
    salesreturn::SalesReturnPosting posting(SheetForPosting());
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
    if (!outcome.message.isEmpty()) MsgBox::Info(outcome.message, outcome.Title(), this);
    return false;
}

QVariantMap TF_S_XSTH::PrintValues() const
{
    QVariantMap v = TCustomerDocumentWindow::PrintValues();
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
    v.insert(QStringLiteral("客户欠款"), BalanceText(ShownBalance() - a.owed));
    return v;
}
