/*
 * Runs the dialogs through which a stock sheet gains or changes lines that take goods out of a
 * warehouse. Prepare sets up the line dialog for adding and editing alike, and the lots are read
 * through the shared dataset DM->ADOTemp, which both callers close first. A new line is only
 * handed back to the caller, while an edit is written to the staged sheet here.
 */
#include "inventory/OutgoingLines.h"

#include "appkit/pickers/LineDialogs.h"
#include "appkit/pickers/OutgoingPickers.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/TDM.h"
#include "core/stock/GoodsPicking.h"
#include "inventory/TransferRules.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace inventory {

namespace {

// Either setting is enough: goods with a shelf life but no batch numbers also get the lot list.
bool KeepsLots(const TMyADOQuery& goods)
{
    return goods.FieldByName("PH_YN").AsInteger() != 0 || goods.FieldByName("P_Useful_Life").AsInteger() != 0;
}

// Labels, price state and the lots of the warehouse (or none).
void Prepare(TF_Temp_Sl_1& dialog, const TMyADOQuery& goods, const OutgoingDialog& d)
{
    const QString pId = goods.FieldByName("P_ID").AsString();
    dialog.SetGoods(pId, goods.FieldByName("P_Name").AsString(), goods.FieldByName("P_Type").AsString(),
                    goods.FieldByName("P_Address").AsString());
    dialog.PriceLabel->setText(d.action + QStringLiteral("单价："));
    dialog.QuantityLabel->setText(d.action + QStringLiteral("数量："));
    dialog.DiscountLabel->setText(d.action + QStringLiteral("折扣："));
    dialog.DiscountEdit->setEnabled(false);
    dialog.SpeedButton1->hide();
    dialog.PriceEdit->setEnabled(d.priceEditable);
    // Leaving here keeps DM->ADOTemp closed, so goods without lots show none.
    if (!KeepsLots(goods)) {
        dialog.HideLots();
        return;
    }
    dialog.LotCaption->setText(QStringLiteral("该商品库存情况(") + d.warehouse + QLatin1Char(')'));
    GoodsPicking::OpenLots(*DM->ADOTemp, GoodsPicking::LotSource::OpenLots, pId, d.warehouse);
    dialog.ShowLots();
}

} // namespace

std::optional<docs::DocLine> AskOutgoingLine(QWidget* parent, const TMyADOQuery& goods, const OutgoingDialog& d)
{
    // The dataset is shared, so rows of an earlier query must be gone before the dialog uses it.
    DM->ADOTemp->Close();
    TF_Temp_Sl_1 dialog(parent);
    dialog.SetPrice(goods.FieldByName(d.priceField).AsCurrency());
    Prepare(dialog, goods, d);
    return dialog.AskLine(goods);
}

bool EditOutgoingLine(QWidget* parent, docs::DocumentSheet& sheet, const TMyADOQuery& line, const OutgoingDialog& d)
{
    DM->ADOTemp->Close();
    TF_Temp_Sl_1 dialog(parent);
    dialog.SetPrice(line.FieldByName("dj").AsCurrency());
    dialog.SetQuantity(line.FieldByName("sl").AsCurrency());
    dialog.RemarkEdit->setText(line.FieldByName("bz").AsString());
    Prepare(dialog, line, d);
    // This has to follow Prepare, which opens the lots among which the line's own is looked up.
    dialog.SelectLot(line.FieldByName("t_id").AsInteger(), line.FieldByName("ph").AsString());
    if (dialog.exec() != QDialog::Accepted) return false;
    const int autoId = line.FieldByName("Auto_ID").AsInteger();
    docs::LineChange c;
    c.dj = dialog.Price();
    c.sl = dialog.Quantity();
    c.bz = dialog.Remark();
    const bool lotsShown = dialog.LotsShown();
    // Without a lot list the dialog has no batch or expiry to offer, so those two fields of the
    // change stay unassigned.
    if (lotsShown) {
        c.usefulLife = dialog.ExpiryText();
        c.ph = dialog.Batch();
    }
    try {
        // The line and its lot change in one transaction; otherwise a failure in the second step
        // could leave the new batch beside the old lot.
        InTransaction([&] {
            sheet.ChangeLine(autoId, c);
            if (lotsShown) SetStagedLineLot(autoId, dialog.LotAutoId, dialog.LotProductionDate);
        });
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), parent);
        return false;
    }
    return true;
}

bool PickOutgoingGoods(QWidget* parent, const QString& sheetId, const QString& warehouse, int tag)
{
    // The picker works on these shared datasets, so whatever an earlier window left open is closed
    // first; ADOQuery1 is opened again below as the basket.
    for (TDMDataset* d : {&DM->ADOspxx, &DM->ADOQuery1, &DM->ADOQuery2, &DM->ADOQuery3})
        (*d)->Close();
    TF_SelectSP1 picker(parent);
    picker.setWindowTitle(QStringLiteral("选择商品 当前仓库(") + warehouse + QLatin1Char(')'));
    picker.SheetId = sheetId;
    picker.WarehouseName = warehouse;
    picker.Tag = tag;
    picker.HideHistoryPages();
    picker.RemovePriceListButton();
    picker.SpeedButton6Click();
    GoodsPicking::OpenBasket(*DM->ADOQuery1, sheetId);
    picker.BasketOpened();
    return picker.exec() == QDialog::Accepted;
}

bool OutgoingWarehouseChosen(QWidget* parent, QComboBox* warehouse, QLineEdit* barcode)
{
    // An empty selection counts as no warehouse, and focus moves to the list where it can be
    // chosen.
    if (!warehouse->currentText().isEmpty()) return true;
    MsgBox::Info(QStringLiteral("请先选择仓库！"), QStringLiteral("系统信息"), parent);
    barcode->clear();
    warehouse->setFocus();
    return false;
}

} // namespace inventory
