/*
 * Lets the operator pick goods for a purchase return, loss sheet, transfer or stocktake, or for a
 * sale or a sales return, and stages each accepted line in the sheet's basket. The overrides give
 * the base picker its columns, searches, histories and price lists. Select_Spxx takes the chosen
 * goods row, prepares the line dialog and, once accepted, passes it to StageOutgoingLine. Tag and
 * WarehouseName steer labels, prices and the source of lots, so they have to be set before goods
 * are picked. Lots go through the shared query DM->ADOTemp, goods histories through DM->ADOQuery2.
 */
#include "appkit/pickers/OutgoingPickers.h"

#include "appkit/WaitCursor.h"
#include "appkit/pickers/LineDialogs.h"
#include "core/Kinds.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/docs/DocumentPosting.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using GoodsField::Int;
using GoodsField::Money;
using GoodsField::Text;

namespace {

const QString kStatus = QStringLiteral("  F2-输入药品编码 F3-查询 F8-选中 F5-保存 Esc-退出");
const QString kHint = QStringLiteral("可以输入药品编码、名称、拼音简码查询。快捷键是：F2");

// Batch goods or goods with a shelf life: their lines name a lot.
bool KeepsLots(const TMyADOQuery& goods)
{
    // Either field is enough: PH_YN 0 with P_Useful_Life 24 gives true, 0 with 0 gives false.
    return Int(goods, "PH_YN") != 0 || Int(goods, "P_Useful_Life") != 0;
}

// Columns for the movements of one goods, so a row names the warehouse but not the goods' name.
// Captions vary by caller while the field names are fixed, so the return and the sales history
// must both deliver these fields.
void History(DataGrid* g, const QString& date, const QString& place, const QString& price, const QString& qty)
{
    g->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编号"), 90);
    g->AddColumn(QStringLiteral("Date_Time"), date, 130);
    g->AddColumn(QStringLiteral("W_Name"), place, 90);
    g->AddColumn(QStringLiteral("dj"), price, 80, ColumnKind::Money);
    g->AddColumn(QStringLiteral("sl"), qty, 70, ColumnKind::Number).Decimals(3).FooterSum();
    g->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 90, ColumnKind::Money).FooterSum();
}

// Columns for the movements with one partner, which can span several goods: rows carry P_Name, and
// a remark instead of the warehouse.
void PartnerHistory(DataGrid* g, const QString& date, const QString& price, const QString& qty)
{
    g->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编号"), 90);
    g->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 150);
    g->AddColumn(QStringLiteral("Date_Time"), date, 130);
    g->AddColumn(QStringLiteral("DJ"), price, 80, ColumnKind::Money);
    g->AddColumn(QStringLiteral("SL"), qty, 70, ColumnKind::Number).Decimals(3).FooterSum();
    g->AddColumn(QStringLiteral("ZJE"), QStringLiteral("总金额"), 90, ColumnKind::Money).FooterSum();
    g->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 120);
}

} // namespace

// Reads price, quantity, remark and batch straight from the dialog, so it has to run after exec
// has accepted and while the dialog still exists. An EDatabaseError is not caught here but left to
// the caller, which shows it.
int StageOutgoingLine(const QString& sheetId, const TMyADOQuery& goods, const TF_Temp_Sl_1& dialog, Currency partSl,
                      Currency dzl)
{
    GoodsPicking::BasketLine l;
    l.sheetId = sheetId;
    l.pId = goods.FieldByName("P_ID").AsString();
    l.dj = dialog.Price();
    l.sl = dialog.Quantity();
    l.uName = CurrentUserName;
    l.bz = dialog.Remark();
    l.unit = Text(goods, "P_Unit");
    l.barcode = Text(goods, "P_Tm");
    l.partSl = partSl;
    // The batch text is taken whether or not lots were shown. The three lot fields below are
    // filled just when they were, and otherwise keep the BasketLine defaults.
    l.ph = dialog.BatchEdit->text();
    if (dialog.LotsShown()) {
        l.usefulLife = dialog.ExpiryText();
        l.scDate = dialog.LotProductionDate;
        l.tId = dialog.LotAutoId;
    }
    l.dzl = dzl;
    // Lives until the return, so the wait cursor also covers the AddBasketLine call.
    WaitCursor wait;
    return GoodsPicking::AddBasketLine(l, dialog.Tag == 4); // a count of 0 in the stocktake
}

// ---- TF_SelectSP1 -------------------------------------------------------------------------------

namespace {

TGoodsPicker::Options OutgoingOptions()
{
    TGoodsPicker::Options o;
    o.formName = QStringLiteral("F_SelectSP1");
    o.partnerPage = QStringLiteral("该供货商供过货的药品");
    o.goodsHistory = QStringLiteral("该药品退货记录");
    o.partnerHistory = QStringLiteral("该供货商退货记录");
    o.statusText = kStatus;
    o.searchHint = kHint;
    o.listMenuSave = false; // its "新    增" saves
    return o;
}

} // namespace

// Finish runs in this constructor's body because virtual calls reach the overrides of this class
// from here on; during the base constructor they would not.
TF_SelectSP1::TF_SelectSP1(QWidget* parent) : TGoodsPicker(OutgoingOptions(), parent)
{
    Finish();
}

// The two pages differ in one column: the partner page shows the date of the last delivery (rq),
// the full list shows the stock (Part_SL).
void TF_SelectSP1::AddGoodsColumns(DataGrid* g, bool partnerPage)
{
    g->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"), 90).FooterText(QStringLiteral("记录数："));
    g->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 150).FooterCount();
    g->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 50);
    g->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
    g->AddColumn(QStringLiteral("P_Brand"), QStringLiteral("剂型"), 60);
    g->AddColumn(QStringLiteral("cx"), QStringLiteral("药品类型"), 80);
    g->AddColumn(QStringLiteral("P_TM"), QStringLiteral("条码"), 110);
    if (partnerPage) g->AddColumn(QStringLiteral("rq"), QStringLiteral("最后供货日期"), 130);
    g->AddColumn(QStringLiteral("P_PurchasePrice1"), QStringLiteral("计划进价1"), 70, ColumnKind::Money);
    g->AddColumn(QStringLiteral("P_PurchasePrice2"), QStringLiteral("计划进价2"), 70, ColumnKind::Money);
    g->AddColumn(QStringLiteral("P_PurchasePrice3"), QStringLiteral("计划进价3"), 70, ColumnKind::Money);
    g->AddColumn(QStringLiteral("P_Address"), QStringLiteral("生产厂商"), 120);
    if (!partnerPage) g->AddColumn(QStringLiteral("Part_SL"), QStringLiteral("库存数量"), 70, ColumnKind::Number).Decimals(3);
}

void TF_SelectSP1::AddHistoryColumns(DataGrid* goodsHistory, DataGrid* partnerHistory)
{
    History(goodsHistory, QStringLiteral("退货日期"), QStringLiteral("退货仓库"), QStringLiteral("退货价格"),
            QStringLiteral("退货数量"));
    PartnerHistory(partnerHistory, QStringLiteral("退货日期"), QStringLiteral("退货价格"), QStringLiteral("退货数量"));
}

// Asks for purchase receipts, not returns: the page lists goods this supplier has delivered.
void TF_SelectSP1::SearchPartnerGoods(TMyADOQuery& q, const GoodsPicking::GoodsFilter& f)
{
    GoodsPicking::OpenPartnerGoods(q, toInt(StockMovementKind::PurchaseReceipt), SupplierId, f);
}

// The movement kind is fixed to purchase returns, in line with the fixed captions; Tag has no
// influence on it.
void TF_SelectSP1::GoodsMoved(const QString& pId)
{
    GoodsPicking::OpenGoodsMovements(*DM->ADOQuery2, pId, {toInt(StockMovementKind::PurchaseReturn)});
}

QList<QPair<QString, Currency>> TF_SelectSP1::PriceListRows(const QString& pId)
{
    const GoodsPicking::PurchasePrices p = GoodsPicking::ReadPurchasePrices(pId);
    return {{QStringLiteral("计划进价1"), p.plan1}, {QStringLiteral("计划进价2"), p.plan2}, {QStringLiteral("计划进价3"), p.plan3}};
}

// Handles one goods from start to end: labels and price by Tag, then lots or a preset quantity,
// then the modal dialog, then staging. A closed or empty query returns before the dialog or the
// shared query is touched. After a cancel nothing is staged, but the focus still goes back to the
// search.
void TF_SelectSP1::Select_Spxx(TMyADOQuery& goods)
{
    if (!goods.Active() || goods.IsEmpty()) return;
    // ADOTemp is shared and may still hold the lots of goods picked earlier; it is opened again
    // below just when lots are to be shown.
    DM->ADOTemp->Close();
    TF_Temp_Sl_1 dialog(this);
    dialog.SetGoods(goods.FieldByName("P_ID").AsString(), Text(goods, "P_Name"), Text(goods, "P_Type"),
                    Text(goods, "P_Address"));
    dialog.Tag = Tag;

    struct Labels {
        const char* price;
        const char* quantity;
        const char* discount;
    };
    Labels labels{"退货单价：", "退货数量：", "退货折扣："};
    // The return and the transfer keep this price. The loss sheet replaces it with the retail
    // price, the stocktake with Part_CB.
    Currency price = Money(goods, "Lately_PurchasePrice");
    switch (Tag) {
    case 1:
        labels = {"报损单价：", "报损数量：", "报损折扣："};
        price = Money(goods, "P_RetailPrice");
        break;
    case 3:
        labels = {"调拨单价：", "调拨数量：", "调拨折扣："};
        break;
    case 4:
        labels = {"盘点单价：", "盘点数量：", "盘点折扣："};
        price = Money(goods, "Part_CB");
        break;
    default:
        break;
    }
    dialog.PriceLabel->setText(QString::fromUtf8(labels.price));
    dialog.QuantityLabel->setText(QString::fromUtf8(labels.quantity));
    dialog.DiscountLabel->setText(QString::fromUtf8(labels.discount));
    dialog.SetPrice(price);
    // Locked because lines from this picker are staged with a discount rate of 1; a typed value
    // would not reach the basket.
    dialog.DiscountEdit->setEnabled(false);
    if (Tag == 1 || Tag == 3 || Tag == 4) dialog.SpeedButton1->hide();
    // Transfer and stocktake lock the price whatever PriceReadOnly() says; the return and the loss
    // sheet follow it.
    if (Tag == 3 || Tag == 4)
        dialog.PriceEdit->setEnabled(false);
    else
        dialog.PriceEdit->setEnabled(!PriceReadOnly());
    dialog.AddPriceItem(QStringLiteral("计划进价1："), Money(goods, "P_PurchasePrice1"));
    dialog.AddPriceItem(QStringLiteral("计划进价2："), Money(goods, "P_PurchasePrice2"));
    dialog.AddPriceItem(QStringLiteral("计划进价3："), Money(goods, "P_PurchasePrice3"));

    // Read once for the dialog, the preset quantity and the staged line, so the three agree.
    const Currency partSl = Money(goods, "Part_SL");
    dialog.StockQty = partSl;
    // The purchase return takes a chosen lot as the sale does (batch goods only).
    if (KeepsLots(goods) && (Tag != 0 || docs::SaleLineNamesLot(goods.FieldByName("P_ID").AsString()))) {
        dialog.LotCaption->setText(QStringLiteral("该商品库存情况(") + WarehouseName + QLatin1Char(')'));
        // The stocktake lists AllLots, the other documents OpenLots. Tag 0 gets here just for
        // goods that also pass SaleLineNamesLot; the other documents need no more than KeepsLots.
        GoodsPicking::OpenLots(*DM->ADOTemp, Tag == 4 ? GoodsPicking::LotSource::AllLots : GoodsPicking::LotSource::OpenLots,
                               goods.FieldByName("P_ID").AsString(), WarehouseName);
        dialog.ShowLots();
    } else {
        dialog.HideLots();
        // Without lots, the loss sheet and the stocktake start from the whole stock: a Part_SL of
        // 12 presets 12. The return and the transfer get no preset here.
        if (Tag == 1 || Tag == 4) dialog.SetQuantity(partSl);
    }
    if (dialog.exec() == QDialog::Accepted) {
        try {
            StageOutgoingLine(SheetId, goods, dialog, partSl, Currency::FromInt(1));
        } catch (const EDatabaseError& e) {
            MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        }
        LineStaged();
    }
    FocusSearch();
}

// ---- TF_SelectSPck ------------------------------------------------------------------------------

namespace {

TGoodsPicker::Options SalesOptions()
{
    TGoodsPicker::Options o;
    o.formName = QStringLiteral("F_SelectSPck");
    o.partnerPage = QStringLiteral("该客户销售过的药品");
    o.goodsHistory = QStringLiteral("该药品销售记录");
    o.partnerHistory = QStringLiteral("该客户销售记录");
    o.statusText = kStatus;
    o.searchHint = kHint;
    o.emptyBasketText = QStringLiteral("还没有选择商品，请先选择商品再保存！");
    o.exitQuestion = QStringLiteral("已经选择了药品，是否要退出?");
    o.basketDiscount = true;
    o.basketBatchCaption = QStringLiteral("批号");
    return o;
}

} // namespace

TF_SelectSPck::TF_SelectSPck(QWidget* parent) : TGoodsPicker(SalesOptions(), parent)
{
    Finish();
}

void TF_SelectSPck::AddGoodsColumns(DataGrid* g, bool partnerPage)
{
    g->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"), 90).FooterText(QStringLiteral("记录数："));
    g->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 150).FooterCount();
    g->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 50);
    g->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
    g->AddColumn(QStringLiteral("cx"), QStringLiteral("药品类型"), 80);
    g->AddColumn(QStringLiteral("P_tm"), QStringLiteral("条码"), 110);
    if (partnerPage) g->AddColumn(QStringLiteral("rq"), QStringLiteral("最后销售日期"), 130);
    g->AddColumn(QStringLiteral("P_TradePrice1"), QStringLiteral("批发价格1"), 70, ColumnKind::Money);
    g->AddColumn(QStringLiteral("P_TradePrice2"), QStringLiteral("批发价格2"), 70, ColumnKind::Money);
    g->AddColumn(QStringLiteral("P_TradePrice3"), QStringLiteral("批发价格3"), 70, ColumnKind::Money);
    g->AddColumn(QStringLiteral("P_RetailPrice"), QStringLiteral("零售价"), 70, ColumnKind::Money);
    if (!partnerPage) g->AddColumn(QStringLiteral("Part_SL"), QStringLiteral("库存数量"), 70, ColumnKind::Number).Decimals(3);
    g->AddColumn(QStringLiteral("P_Address"), QStringLiteral("生产厂商"), 120);
}

void TF_SelectSPck::AddHistoryColumns(DataGrid* goodsHistory, DataGrid* partnerHistory)
{
    History(goodsHistory, QStringLiteral("销售日期"), QStringLiteral("销售仓库"), QStringLiteral("销售价格"),
            QStringLiteral("销售数量"));
    PartnerHistory(partnerHistory, QStringLiteral("销售日期"), QStringLiteral("销售价格"), QStringLiteral("销售数量"));
}

// The mode depends on WarehouseName, which the constructor does not receive, so it is checked at
// each search. Hiding comes after the base search and so has the last word here on CheckBox1 in
// return mode.
void TF_SelectSPck::SearchAllGoods(const GoodsPicking::GoodsFilter& f)
{
    TGoodsPicker::SearchAllGoods(f);
    if (!SaleMode()) CheckBox1->hide();
}

void TF_SelectSPck::SearchPartnerGoods(TMyADOQuery& q, const GoodsPicking::GoodsFilter& f)
{
    GoodsPicking::OpenPartnerGoods(q, toInt(StockMovementKind::Sale), CustomerId, f);
}

// Sales and sales returns are listed together, under the one set of sales captions.
void TF_SelectSPck::GoodsMoved(const QString& pId)
{
    GoodsPicking::OpenGoodsMovements(*DM->ADOQuery2, pId,
                                     {toInt(StockMovementKind::Sale), toInt(StockMovementKind::SalesReturn)});
}

QList<QPair<QString, Currency>> TF_SelectSPck::PriceListRows(const QString& pId)
{
    const GoodsPicking::SalePrices p = GoodsPicking::ReadSalePrices(pId, CustomerId);
    return {{QStringLiteral("批发价格1"), p.trade1},
            {QStringLiteral("批发价格2"), p.trade2},
            {QStringLiteral("批发价格3"), p.trade3},
            {QStringLiteral("零售价格"), p.retail},
            {QStringLiteral("最近售价"), p.lastSale}};
}

// Tag 10 alone selects HandedBack. An empty WarehouseName does not, so return mode without that
// Tag still hands over SaleLines.
GoodsPicking::MoveKind TF_SelectSPck::MoveKind() const
{
    return Tag == 10 ? GoodsPicking::MoveKind::HandedBack : GoodsPicking::MoveKind::SaleLines;
}

// Follows the same course as in TF_SelectSP1, but the mode comes from SaleMode(), the price from
// PriceKind, and the discount can be edited unless DiscountReadOnly() forbids it.
void TF_SelectSPck::Select_Spxx(TMyADOQuery& goods)
{
    if (!goods.Active() || goods.IsEmpty()) return;
    DM->ADOTemp->Close();
    TF_Temp_Sl_1 dialog(this);
    const QString pId = goods.FieldByName("P_ID").AsString();
    dialog.SetGoods(pId, Text(goods, "P_Name"), Text(goods, "P_Type"), Text(goods, "P_Address"));

    // Four prices come from the goods row; the last sale price takes a separate read that also
    // needs CustomerId. Fill the whole struct before PriceOfKind, which picks the preset price
    // from it.
    GoodsPicking::SalePrices prices;
    prices.trade1 = Money(goods, "P_TradePrice1");
    prices.trade2 = Money(goods, "P_TradePrice2");
    prices.trade3 = Money(goods, "P_TradePrice3");
    prices.retail = Money(goods, "P_RetailPrice");
    prices.lastSale = GoodsPicking::ReadSalePrices(pId, CustomerId).lastSale;
    dialog.SetPrice(GoodsPicking::PriceOfKind(PriceKind, prices));
    dialog.SetDiscount(Discount);

    if (SaleMode()) {
        dialog.PriceLabel->setText(QStringLiteral("销售单价："));
        dialog.QuantityLabel->setText(QStringLiteral("销售数量："));
        dialog.DiscountLabel->setText(QStringLiteral("销售折扣："));
        dialog.LotCaption->setText(QStringLiteral("该商品库存情况(") + WarehouseName + QLatin1Char(')'));
        // Sale mode marks the dialog with 11, return mode leaves the dialog's own Tag as it is;
        // the picker's Tag is not passed on in either case.
        dialog.Tag = 11;
    } else {
        dialog.PriceLabel->setText(QStringLiteral("退货单价："));
        dialog.QuantityLabel->setText(QStringLiteral("退货数量："));
        dialog.DiscountLabel->setText(QStringLiteral("退货折扣："));
        dialog.LotCaption->setText(QStringLiteral("该商品销售情况"));
        dialog.LotQtyLabel->setText(QStringLiteral("销售数量："));
        // Return mode reuses the lot grid to show sales: the columns are copied, two captions
        // changed and the list set back. Indexes 0 and 3 rely on the column order in the dialog
        // and on at least four columns there, so reordering that grid calls for a change here.
        std::vector<GridColumn> cols;
        for (int i = 0; i < dialog.DBGridEh1->ColumnCount(); ++i)
            cols.push_back(dialog.DBGridEh1->Column(i));
        cols[0].caption = QStringLiteral("销售日期");
        cols[3].caption = QStringLiteral("销售数量");
        dialog.DBGridEh1->SetColumns(cols);
    }
    dialog.AddPriceItem(QStringLiteral("批发价格1："), prices.trade1);
    dialog.AddPriceItem(QStringLiteral("批发价格2："), prices.trade2);
    dialog.AddPriceItem(QStringLiteral("批发价格3："), prices.trade3);
    dialog.AddPriceItem(QStringLiteral("零售价格："), prices.retail);
    dialog.AddPriceItem(QStringLiteral("最近售价："), prices.lastSale);
    dialog.PriceEdit->setEnabled(!PriceReadOnly());
    dialog.DiscountEdit->setEnabled(!DiscountReadOnly());

    // Lots need goods that keep them and a Kc_SP of 0; with P_Useful_Life 24 and Kc_SP 1 they stay
    // hidden. Sale mode also asks SaleLineNamesLot, while return mode skips that test and lists
    // SaleRows, with an empty WarehouseName.
    if (KeepsLots(goods) && Int(goods, "Kc_SP") == 0 && (!SaleMode() || docs::SaleLineNamesLot(pId))) {
        GoodsPicking::OpenLots(*DM->ADOTemp,
                               SaleMode() ? GoodsPicking::LotSource::OpenLots : GoodsPicking::LotSource::SaleRows, pId,
                               WarehouseName);
        dialog.ShowLots();
    } else {
        dialog.HideLots();
    }
    if (dialog.exec() == QDialog::Accepted) {
        try {
            // The line carries a default Currency in place of the stock, and the discount as it
            // stands in the dialog on acceptance, not the preset.
            StageOutgoingLine(SheetId, goods, dialog, Currency(), dialog.DiscountRate());
        } catch (const EDatabaseError& e) {
            MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        }
        LineStaged();
    }
    FocusSearch();
}
