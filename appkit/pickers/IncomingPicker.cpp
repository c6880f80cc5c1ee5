/*
 * Gives the goods picker its incoming side: the window texts, the grid columns, the supplier's
 * goods, the detailed stock page and the purchase price list. A chosen goods row runs from
 * Select_Spxx through AskIncomingLine, which shows the line dialog and, where needed, the
 * production date prompt, and comes back as a basket line that is stored under SheetId.
 * AskIncomingDocLine puts the same dialogs before a sheet that takes the line without a basket.
 * Moving to another goods refills the shared queries DM->ADOSpmx and DM->ADOQuery2, so their
 * content belongs to the goods visited last.
 */
#include "appkit/pickers/IncomingPicker.h"

#include "appkit/WaitCursor.h"
#include "appkit/WindowRegistry.h"
#include "appkit/auth/CheckRight.h"
#include "appkit/dialogs/LotDialogs.h"
#include "appkit/pickers/LineDialogs.h"
#include "core/Kinds.h"
#include "core/db/DataSetModel.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

using GoodsField::Int;
using GoodsField::Money;
using GoodsField::Text;

namespace {

// Fields not set here keep the defaults of Options: the basket shows no discount, and the goods
// lists' menu keeps its save entry. hasNewGoods goes together with the F9 hint in statusText and
// the NewGoods override; change them as a set.
TGoodsPicker::Options IncomingOptions()
{
    TGoodsPicker::Options o;
    o.formName = QStringLiteral("F_SelectSP");
    o.partnerPage = QStringLiteral("该供货商供过货的药品");
    o.goodsHistory = QStringLiteral("该药品进货记录");
    o.partnerHistory = QStringLiteral("该供货商进货记录");
    o.statusText = QStringLiteral("  F2-输入药品编码 F3-查询 F8-选中 F9-新增 F5-保存 Esc-退出");
    o.searchHint = QStringLiteral("可以输入药品编码、名称、条码、拼音简码查询。快捷键是：F2");
    o.hasNewGoods = true;
    return o;
}

} // namespace

TF_SelectSP::TF_SelectSP(QWidget* parent) : TGoodsPicker(IncomingOptions(), parent)
{
    CheckBox1->hide(); // the incoming list shows every goods that keeps stock
    DBGridEh6 = new DataGrid(PageControl2);
    DBGridEh6->setObjectName(QStringLiteral("DBGridEh6"));
    DBGridEh6->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编号"), 90);
    DBGridEh6->AddColumn(QStringLiteral("W_Name"), QStringLiteral("所在仓库"), 100);
    DBGridEh6->AddColumn(QStringLiteral("Part_SL"), QStringLiteral("库存数量"), 80, ColumnKind::Number).Decimals(3).FooterSum();
    DBGridEh6->AddColumn(QStringLiteral("Part_CB"), QStringLiteral("成本价"), 80, ColumnKind::Money);
    DBGridEh6->AddColumn(QStringLiteral("Part_ZJE"), QStringLiteral("库存总价"), 90, ColumnKind::Money).FooterSum();
    // Index 1 puts the stock page second among the basket and history pages, so code that
    // addresses these pages by number has to count it in.
    PageControl2->insertTab(1, DBGridEh6, QStringLiteral("该药品的详细库存"));
    // The model reads DM->ADOSpmx, a query that outlives this window, and is itself owned by the
    // picker. It does not follow a reopened query by itself, hence the Reload in GoodsMoved.
    m_stockModel = new TDataSetModel(&*DM->ADOSpmx, this);
    DBGridEh6->SetDataModel(m_stockModel);
    // Stays last: GoodsMoved dereferences m_stockModel, so the model must exist before the shared
    // set-up can lead to a change of row. The base constructor could not do this work, since
    // virtual calls made there do not reach this class.
    Finish();
}

void TF_SelectSP::AddGoodsColumns(DataGrid* g, bool partnerPage)
{
    // The caption for the record count stands in this column's footer and the count itself in the
    // next one, so P_ID and P_Name have to stay neighbours in this order.
    g->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"), 90).FooterText(QStringLiteral("记录数："));
    g->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 150).FooterCount();
    g->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 50);
    g->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
    g->AddColumn(QStringLiteral("P_Brand"), QStringLiteral("剂型"), 60);
    g->AddColumn(QStringLiteral("p_tm"), QStringLiteral("条码"), 110);
    g->AddColumn(QStringLiteral("cx"), QStringLiteral("药品类型"), 80);
    g->AddColumn(QStringLiteral("P_Address"), QStringLiteral("产地"), 120);
    // The two pages differ in this one column: the partner page has the date of the last supply
    // where the full list has the stock quantity with its sum.
    if (partnerPage)
        g->AddColumn(QStringLiteral("rq"), QStringLiteral("最后供货日期"), 130);
    else
        g->AddColumn(QStringLiteral("kcsl"), QStringLiteral("库存数量"), 70, ColumnKind::Number).Decimals(3).FooterSum();
    g->AddColumn(QStringLiteral("Lately_PurchasePrice"), QStringLiteral("最近进价"), 70, ColumnKind::Money);
    g->AddColumn(QStringLiteral("P_PurchasePrice1"), QStringLiteral("计划进价1"), 70, ColumnKind::Money);
    g->AddColumn(QStringLiteral("P_PurchasePrice2"), QStringLiteral("计划进价2"), 70, ColumnKind::Money);
    g->AddColumn(QStringLiteral("P_PurchasePrice3"), QStringLiteral("计划进价3"), 70, ColumnKind::Money);
    g->AddColumn(QStringLiteral("P_A_Unit"), QStringLiteral("辅助单位"), 60);
    g->AddColumn(QStringLiteral("P_Costing"), QStringLiteral("成本模式"), 80);
    g->AddColumn(QStringLiteral("P_StockUp"), QStringLiteral("库存上限"), 60, ColumnKind::Integer);
    g->AddColumn(QStringLiteral("P_StockDown"), QStringLiteral("库存下限"), 60, ColumnKind::Integer);
    g->AddColumn(QStringLiteral("P_BZ"), QStringLiteral("备注"), 120);
}

// The goods history concerns one goods and does without a name column; the partner history mixes
// goods and therefore shows P_Name and a remark as well.
void TF_SelectSP::AddHistoryColumns(DataGrid* goodsHistory, DataGrid* partnerHistory)
{
    goodsHistory->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编号"), 90);
    goodsHistory->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("进货日期"), 130);
    goodsHistory->AddColumn(QStringLiteral("W_Name"), QStringLiteral("进货仓库"), 90);
    goodsHistory->AddColumn(QStringLiteral("dj"), QStringLiteral("进货价格"), 80, ColumnKind::Money);
    goodsHistory->AddColumn(QStringLiteral("sl"), QStringLiteral("进货数量"), 70, ColumnKind::Number).Decimals(3).FooterSum();
    goodsHistory->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 90, ColumnKind::Money).FooterSum();
    partnerHistory->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编号"), 90);
    partnerHistory->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 150);
    partnerHistory->AddColumn(QStringLiteral("Date_Time"), QStringLiteral("进货日期"), 130);
    partnerHistory->AddColumn(QStringLiteral("DJ"), QStringLiteral("进货价格"), 80, ColumnKind::Money);
    partnerHistory->AddColumn(QStringLiteral("SL"), QStringLiteral("进货数量"), 70, ColumnKind::Number).Decimals(3).FooterSum();
    partnerHistory->AddColumn(QStringLiteral("ZJE"), QStringLiteral("总金额"), 90, ColumnKind::Money).FooterSum();
    partnerHistory->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 120);
}

void TF_SelectSP::SearchPartnerGoods(TMyADOQuery& q, const GoodsPicking::GoodsFilter& f)
{
    // SupplierId is read at the time of the search, so the opener has to set it before the partner
    // page is searched. The filter comes from the same search fields as for the full list.
    GoodsPicking::OpenPartnerGoods(q, toInt(StockMovementKind::PurchaseReceipt), SupplierId, f);
}

void TF_SelectSP::GoodsMoved(const QString& pId)
{
    // The query is reopened first and the model reloaded after it, so that the grid shows the rows
    // of pId and not those of the goods before.
    GoodsPicking::OpenGoodsStock(*DM->ADOSpmx, pId);
    m_stockModel->Reload();
    GoodsPicking::OpenGoodsMovements(*DM->ADOQuery2, pId, {toInt(StockMovementKind::PurchaseReceipt)});
}

QList<QPair<QString, Currency>> TF_SelectSP::PriceListRows(const QString& pId)
{
    // The prices are read afresh by goods code, because a basket line need not belong to the row
    // that is current in the goods list.
    const GoodsPicking::PurchasePrices p = GoodsPicking::ReadPurchasePrices(pId);
    return {{QStringLiteral("计划进价1"), p.plan1},
            {QStringLiteral("计划进价2"), p.plan2},
            {QStringLiteral("计划进价3"), p.plan3},
            {QStringLiteral("最近进价"), p.latest}};
}

// Without the right, or when no editor is registered under this name, nothing opens. The editor is
// made through the window registry, so this picker needs no header of it.
void TF_SelectSP::NewGoods()
{
    if (!CheckRight(Right::Setup_GoodsAdd, this)) return;
    const Nav::RegisteredWindow* editor = Nav::WindowRegistry::Instance().Find(QStringLiteral("TF_PartBasic"));
    if (!editor) return;
    QWidget* w = editor->factory(this);
    // Set before exec, so the editor can read the property while it runs.
    w->setProperty("Tag", 1);
    auto* dialog = qobject_cast<QDialog*>(w);
    // A registered window that is not a QDialog gives a null cast: it is never run, counts as not
    // saved, and is still deleted below.
    const bool saved = dialog && dialog->exec() == QDialog::Accepted;
    delete w;
    // Searching again brings the new goods into the list if it matches the search fields.
    if (saved) SpeedButton6Click();
}

// The result has no sheetId, since this function knows no document; Select_Spxx adds it. The goods
// row is read through Text, Money and Int, which give empty or 0 for a field the query lacks, so
// lists with fewer columns work too. P_ID is the exception and must be there.
std::optional<GoodsPicking::BasketLine> AskIncomingLine(QWidget* parent, const TMyADOQuery& goods,
                                                        bool priceEditable, int tag)
{
    TF_Temp_Sl dialog(parent);
    const QString pId = goods.FieldByName("P_ID").AsString();
    dialog.SetGoods(pId, Text(goods, "P_Name"), Text(goods, "P_Type"), Text(goods, "P_Address"));
    dialog.SetPrice(Money(goods, "Lately_PurchasePrice"));
    dialog.AddPriceItem(QStringLiteral("计划进价1："), Money(goods, "P_PurchasePrice1"));
    dialog.AddPriceItem(QStringLiteral("计划进价2："), Money(goods, "P_PurchasePrice2"));
    dialog.AddPriceItem(QStringLiteral("计划进价3："), Money(goods, "P_PurchasePrice3"));
    dialog.AddPriceItem(QStringLiteral("最近进价："), Money(goods, "Lately_PurchasePrice"));
    dialog.PriceEdit->setEnabled(priceEditable);
    // A query without PH_YN gives 0 here, and its goods are then treated as having no batch
    // numbers.
    const bool batch = Int(goods, "PH_YN") != 0;
    const int shelfLife = Int(goods, "P_Useful_Life");
    dialog.SetBatchGoods(batch, shelfLife);
    if (tag == 3) {
        dialog.PriceLabel->setText(QStringLiteral("报溢单价："));
        dialog.QuantityLabel->setText(QStringLiteral("报溢数量："));
    }
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;

    GoodsPicking::BasketLine l;
    l.pId = pId;
    l.dj = dialog.Price();
    l.sl = dialog.Quantity();
    l.uName = CurrentUserName;
    l.bz = dialog.Remark();
    l.unit = Text(goods, "P_Unit");
    l.barcode = Text(goods, "P_Tm");
    if (batch) {
        l.usefulLife = dialog.Expiry().toString(QStringLiteral("yyyy-MM-dd"));
        // The operator enters the expiry date and the production date is counted back from it:
        // with a shelf life of 730 days, an expiry of 2026-05-10 gives 2024-05-10.
        l.scDate = dialog.Expiry().addDays(-shelfLife).toString(QStringLiteral("yyyy-MM-dd"));
        l.ph = dialog.Batch();
    } else if (shelfLife != 0) {
        // Here it is the other way round: the operator gives the production date and the prompt
        // supplies the expiry. Goods with neither batch numbers nor a shelf life skip both
        // branches, and their dates and batch keep the defaults of BasketLine.
        TF_Yxq prompt(parent);
        prompt.SetGoods(pId, Text(goods, "P_Name"), QString::number(shelfLife) + QStringLiteral("天"),
                        Text(goods, "P_Type"));
        prompt.ShelfLifeDays = shelfLife;
        prompt.ShowExpiry();
        if (prompt.exec() != QDialog::Accepted) return std::nullopt; // nothing is staged without a production date
        l.usefulLife = prompt.ExpiryText();
        l.scDate = prompt.ProductionDate().toString(QStringLiteral("yyyy-MM-dd"));
    }
    return l;
}

// Copies the basket line field by field; the user name is not carried over, and the discount is
// left at the default of DocLine.
std::optional<docs::DocLine> AskIncomingDocLine(QWidget* parent, const TMyADOQuery& goods, bool priceEditable,
                                                int tag)
{
    std::optional<GoodsPicking::BasketLine> b = AskIncomingLine(parent, goods, priceEditable, tag);
    if (!b) return std::nullopt;
    docs::DocLine l;
    l.P_ID = b->pId;
    l.sl = b->sl;
    l.dj = b->dj;
    l.bz = b->bz;
    l.T_P_Unit = b->unit;
    l.T_P_Tm = b->barcode;
    l.Useful_Life = b->usefulLife;
    l.SC_Date = b->scDate;
    l.ph = b->ph;
    return l;
}

void TF_SelectSP::Select_Spxx(TMyADOQuery& goods)
{
    // F8 or Enter on a list that was never searched or has no hits ends here, before a field of a
    // missing row is read.
    if (!goods.Active() || goods.IsEmpty()) return;
    std::optional<GoodsPicking::BasketLine> line = AskIncomingLine(this, goods, !PriceReadOnly(), Tag);
    if (!line) return;
    GoodsPicking::BasketLine& l = *line;
    l.sheetId = SheetId;
    try {
        // Lives inside the try block, so it is destroyed before the handler shows its message box.
        WaitCursor wait;
        GoodsPicking::AddBasketLine(l);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    // Reached after a database error as well, so the grid shows what the basket really holds.
    LineStaged();
}
