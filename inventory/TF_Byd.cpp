/*
 * Runs the sheet that takes surplus goods into a warehouse. Lines arrive through the incoming
 * picker, a barcode or the edit dialog, and all three ask PriceAllowed whether the price may be
 * typed. The picker works on datasets shared through DM, so AddGoods has to close and reopen them
 * in a fixed order. For a save, CheckSheet tests the staged lines without comparing them with the
 * stock, and PostSheet gives an OverflowPosting the sheet and a way to ask for manual costs.
 */
#include "inventory/TF_Byd.h"

#include "appkit/dialogs/LotDialogs.h"
#include "appkit/pickers/IncomingPicker.h"
#include "appkit/pickers/LineDialogs.h"
#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/stock/GoodsPicking.h"
#include "inventory/OverflowPosting.h"
#include "inventory/StockSheetWindows.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TF_Byd::TF_Byd(QWidget* parent) : TDocumentWindow(QStringLiteral("F_Byd"), QStringLiteral("报溢单"), parent)
{
    inventory::AddPricedLineColumns(DBGridEh1);

    Options o = inventory::StockSheetOptions();
    o.kind.prefix = DocPrefix::Overflow;
    o.kind.numberKind = int(StockMovementKind::Overflow);
    o.kind.numbering = [](const QDate& day) { return inventory::NextOverflowNo(day); };
    o.warehouseCaption = QStringLiteral("报溢仓库：");
    o.closeQuestion = QStringLiteral("有商品正在进行报溢是否确认要退出?");
    o.noWarehouseText = QStringLiteral("请选择报溢仓库！");
    // "进货时修改进货价" governs the price everywhere: grid cell, picker, barcode entry, line edit.
    o.priceRight = Right::Purchase_ReceiptPrice;
    o.printKind = DocPrefix::Overflow;
    o.sheetReport = QStringLiteral("byd");
    Build(o);
    inventory::ShowStockSheetParts(*this);
}

QString TF_Byd::NextOverflowNo() const
{
    return inventory::NextOverflowNo(DateTimePicker2->date());
}

// Asked anew at each use instead of being remembered. The constructor's priceRight names the same
// right for the window's own use, so a change to one must be made in the other too.
bool TF_Byd::PriceAllowed() const
{
    return HasRight(Right::Purchase_ReceiptPrice);
}

// ---- Lines ------------------------------------------------------------------------------------

void TF_Byd::AddGoods()
{
    // These datasets belong to DM and outlive the picker, so whatever an earlier use left open is
    // closed first. This must stay ahead of OpenBasket, which opens ADOQuery1 again; closing later
    // would shut the basket just loaded.
    for (TDMDataset* d : {&DM->ADOspxx, &DM->ADOQuery1, &DM->ADOQuery2, &DM->ADOQuery3, &DM->ADOSpmx})
        (*d)->Close();
    TF_SelectSP picker(this);
    picker.SheetId = Sheet().Number();
    picker.Tag = 3;
    picker.HideHistoryPages();
    picker.SetPriceReadOnly(!PriceAllowed());
    picker.SpeedButton6Click();
    // The basket is opened for the same number the picker got as SheetId, and BasketOpened is
    // called once the rows are there, before exec shows the dialog.
    GoodsPicking::OpenBasket(*DM->ADOQuery1, Sheet().Number());
    picker.BasketOpened();
    picker.exec();
}

bool TF_Byd::BarcodeRefused(const TMyADOQuery&) const
{
    return false; // goods that keep no stock are taken up like any other
}

std::optional<docs::DocLine> TF_Byd::LineFromBarcode(const TMyADOQuery& goods)
{
    return AskIncomingDocLine(this, goods, PriceAllowed(), 3);
}

// Fills the dialog from the line, then writes the answers back through ChangeLine. True means the
// change was stored; a cancelled dialog and a database error both give false.
bool TF_Byd::EditLine(const TMyADOQuery& line)
{
    TF_Temp_Sl dialog(this);
    dialog.SetGoods(line.FieldByName("P_ID").AsString(), line.FieldByName("P_Name").AsString(),
                    line.FieldByName("P_Type").AsString(), line.FieldByName("P_Address").AsString());
    dialog.PriceLabel->setText(QStringLiteral("报溢单价："));
    dialog.QuantityLabel->setText(QStringLiteral("报溢数量："));
    dialog.SpeedButton1->hide();
    // Filled in with or without the price right, because Price() is read into the change either
    // way.
    dialog.SetPrice(line.FieldByName("dj").AsCurrency());
    dialog.PriceEdit->setEnabled(PriceAllowed());
    dialog.SetQuantity(line.FieldByName("sl").AsCurrency());
    dialog.RemarkEdit->setText(line.FieldByName("bz").AsString());
    // Batch or shelf-life goods describe their new lot: batch and expiry (the line's, else today
    // plus the shelf life).
    const int shelfLife = line.FieldByName("P_Useful_Life").AsInteger();
    // Either property is enough: PH_YN 0 with a shelf life of 12 still makes a lot, while 0 and 0
    // does not, and the line is then stored with empty batch and expiry.
    const bool lot = line.FieldByName("PH_YN").AsInteger() != 0 || shelfLife != 0;
    dialog.SetBatchGoods(lot, shelfLife);
    if (lot) {
        dialog.BatchEdit->setText(line.FieldByName("ph").AsString());
        // An empty or malformed text gives an invalid date, and the date the dialog already shows
        // is kept. This runs after SetBatchGoods so that the line's own expiry has the last word.
        const QDate expiry = QDate::fromString(line.FieldByName("Useful_Life").AsString(), QStringLiteral("yyyy-MM-dd"));
        if (expiry.isValid()) dialog.DateTimePicker1->setDate(expiry);
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    docs::LineChange c;
    c.dj = dialog.Price();
    c.sl = dialog.Quantity();
    c.bz = dialog.Remark();
    // Written in the same pattern that is parsed above, so the next edit can read it back.
    c.usefulLife = lot ? dialog.Expiry().toString(QStringLiteral("yyyy-MM-dd")) : QString();
    c.ph = lot ? dialog.Batch() : QString();
    try {
        Sheet().ChangeLine(line.FieldByName("Auto_ID").AsInteger(), c);
    } catch (const EDatabaseError& e) {
        // The dialog has already closed by now, so what was typed is gone and the operator has to
        // open the line again.
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return false;
    }
    return true;
}

// ---- Save -------------------------------------------------------------------------------------

bool TF_Byd::CheckSheet()
{
    // The one way to true is an empty refusal; a refusal and a database error each show their box
    // and fall through to the false at the end.
    try {
        QList<docs::PostingLine> lines = docs::StagedPostingLines(Sheet().Number());
        for (docs::PostingLine& l : lines)
            l.base = docs::ToBaseUnits(l.sl, l.dj, l.dzl, l.T_P_Unit, l.P_Unit, l.P_A_Unit, l.Unit_Connec, l.P_Name);
        const QString refusal = inventory::OverflowPosting::LineRefusal(lines);
        if (refusal.isEmpty()) return true;
        MsgBox::Info(refusal, QStringLiteral("系统信息"), this);
    } catch (const EDatabaseError& e) {
        MsgBox::Info(e.Message(), QStringLiteral("系统信息"), this);
    }
    return false;
}

bool TF_Byd::PostSheet()
{
    inventory::OverflowPosting posting(
        {Sheet().Number(), Sheet().Date(), AdvComboBox1->currentText(), AdvComboBox2->currentText()});
    // Manual costs are asked before the posting's transaction begins.
    posting.SetManualCostCallback([this](const docs::ManualCostRequest& q) {
        // The callback holds this window as the parent of the cost dialog. It is set before
        // PostStockSheet runs the posting, and the posting is a local, so it does not outlive the
        // call.
        return TF_Cbj::Ask(q.P_ID, q.P_Name, q.P_Unit, q.P_Type, q.preset, this);
    });
    return inventory::PostStockSheet(*this, posting);
}

QVariantMap TF_Byd::PrintValues() const
{
    // Starts from the base window's values and adds the warehouse; insert would replace a base
    // entry of the same key.
    QVariantMap v = TDocumentWindow::PrintValues();
    v.insert(QStringLiteral("报溢仓库"), AdvComboBox1->currentText());
    return v;
}
