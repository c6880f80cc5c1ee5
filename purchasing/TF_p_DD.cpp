#include "purchasing/TF_p_DD.h"

#include "appkit/pickers/IncomingPicker.h"
#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/PartyQueries.h"
#include "core/dm/TDM.h"
#include "core/docs/DocumentNumbers.h"
#include "core/stock/GoodsPicking.h"
#include "platform/widgets/DataGrid.h"
#include "purchasing/SupplierDocumentWindow.h"
#include "purchasing/TF_P_Purchase.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

TF_p_DD::TF_p_DD(QWidget* parent)
    : TOrderWindow(QStringLiteral("F_p_DD"), QStringLiteral("采购订单"), QStringLiteral("采购订单"),
                   QStringLiteral("供货商名称或电话："), QStringLiteral("显示已入库订单"), QStringLiteral("订单入库"),
                   parent)
{
    DataGrid* d = DBGridEh3;
    d->AddColumn(QStringLiteral("P_ID"), QStringLiteral("商品编码"), 90);
    d->AddColumn(QStringLiteral("P_Name"), QStringLiteral("商品名称"), 150);
    d->AddColumn(QStringLiteral("T_P_Unit"), QStringLiteral("单位"), 50);
    d->AddColumn(QStringLiteral("ph"), QStringLiteral("批号"), 80);
    d->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
    d->AddColumn(QStringLiteral("dj"), QStringLiteral("单价"), 70, ColumnKind::Money);
    d->AddColumn(QStringLiteral("sl"), QStringLiteral("订货数量"), 70, ColumnKind::Number).FooterSum();
    d->AddColumn(QStringLiteral("zje"), QStringLiteral("总金额"), 80, ColumnKind::Money).FooterSum();

    OrderOptions opts;
    Options& s = opts.sheet;
    s.kind.prefix = DocPrefix::PurchaseOrder;
    s.kind.numberKind = int(SheetKind::PurchaseOrder);
    s.kind.sheetKind = int(SheetKind::PurchaseOrder);
    s.kind.orderKind = int(SheetKind::PurchaseOrder);
    s.kind.numbering = [](const QDate& day) { return NextDocumentNumber(DocumentSeries::PurchaseOrder, day); };
    s.closeQuestion = QStringLiteral("有商品正在订单中是否确认要退出?");
    s.noWarehouseText = QStringLiteral("请选择仓库！");
    s.noPartyText = QStringLiteral("请选择供货商！");
    s.warehouseLocked = false; // an order's lines do not depend on the receiving warehouse
    // The price of a line (the dialogs, its cell, the chooser) follows the purchase price right.
    s.priceRight = Right::Purchase_ReceiptPrice;
    s.printKind = DocPrefix::PurchaseOrder;
    s.sheetReport = QStringLiteral("cgdd");
    s.rules.deduction = false;
    opts.saveRight = Right::Purchase_OrderAdd;
    opts.editRight = Right::Purchase_OrderEdit;
    opts.queryRight = Right::Purchase_OrderQuery;
    opts.handOverRights = {Right::Purchase_OrderImport, Right::Purchase_ReceiptAdd};
    BuildOrder(opts);
}

QString TF_p_DD::GetDDid() const
{
    return NextDocumentNumber(DocumentSeries::PurchaseOrder, DateTimePicker2->date());
}

void TF_p_DD::LoadParty(const QString& id)
{
    const auto card = ReadSupplier(id);
    if (!card) {
        TOrderWindow::LoadParty(QString());
        return;
    }
    PartyId = card->id;
    AdvEdit1->setText(card->name);
    AdvEdit3->setText(card->linkman);
    AdvEdit2->setText(card->tel);
    AdvEdit14->setText(card->address);
    ShowPartyBalance(card->balance);
}

void TF_p_DD::ChooseParty()
{
    const QString chosen = PickSupplier(this);
    if (chosen.isEmpty()) return;
    SelectGhs(chosen);
    AdvComboBox1->setFocus();
}

bool TF_p_DD::CheckSheet()
{
    // The supplier's name as stored now (it may have been renamed while the sheet was open).
    if (const auto name = StoredSupplierName(PartyId)) AdvEdit1->setText(*name);
    return true;
}

void TF_p_DD::AddGoods()
{
    for (TDMDataset* d : {&DM->ADOspxx, &DM->ADOQuery1, &DM->ADOQuery2, &DM->ADOQuery3, &DM->ADOSpmx})
        (*d)->Close();
    TF_SelectSP picker(this);
    picker.SheetId = Sheet().Number();
    picker.SupplierId = PartyId;
    picker.ShowPartnerPage(); // the goods this supplier delivered
    if (!AdvEdit1->text().isEmpty())
        picker.setWindowTitle(picker.windowTitle() + QStringLiteral("(供货商：") + AdvEdit1->text() + QLatin1Char(')'));
    picker.SetPriceReadOnly(!HasRight(Right::Purchase_ReceiptPrice));
    picker.SpeedButton6Click();
    GoodsPicking::OpenBasket(*DM->ADOQuery1, Sheet().Number());
    picker.BasketOpened();
    picker.OpenPartnerHistory(TGoodsPicker::PartnerSide::Supplier, AdvEdit1->text(),
                              int(StockMovementKind::PurchaseReceipt));
    picker.exec();
    AdvEdit5->setFocus();
}

void TF_p_DD::OrderHandOver(const QString& id)
{
    TF_P_Purchase receipt(this);
    // The receipt numbers itself (a reserved number of its own, apart from any docked receipt). It
    // shows every line of the order with what is left of it, 0 for a line received in full, so
    // that the operator sees the order whole and types what arrived.
    if (!receipt.TakeOverOrder(id, true)) return;
    receipt.ShowModal();
}
