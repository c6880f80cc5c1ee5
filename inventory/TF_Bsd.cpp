/*
 * Runs the sheet that writes goods off one warehouse. The constructor fills in the options and
 * lets Build set up the window; lines then arrive through the picker, a barcode or a line edit,
 * the last two sharing the settings from LineDialog. For a save, CheckSheet reads the staged lines
 * back by sheet number and decides whether they may go, and PostSheet hands the sheet to a
 * LossPosting. The warehouse is not kept in a member but read from AdvComboBox1 whenever it is
 * needed.
 */
#include "inventory/TF_Bsd.h"

#include "appkit/WaitCursor.h"
#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/stock/GoodsPicking.h"
#include "inventory/LossPosting.h"
#include "inventory/StockSheetWindows.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

TF_Bsd::TF_Bsd(QWidget* parent) : TDocumentWindow(QStringLiteral("F_Bsd"), QStringLiteral("报损单"), parent)
{
    inventory::AddPricedLineColumns(DBGridEh1);

    Options o = inventory::StockSheetOptions();
    o.kind.prefix = DocPrefix::Loss;
    o.kind.numberKind = int(StockMovementKind::Loss);
    // Gets the day as an argument, while the member NextLossNo passes the date picker's day; both
    // end in the same function, so the two ways cannot number differently.
    o.kind.numbering = [](const QDate& day) { return inventory::NextLossNo(day); };
    o.warehouseCaption = QStringLiteral("报损仓库：");
    o.closeQuestion = QStringLiteral("有商品正在进行报损是否确认要退出?");
    o.noWarehouseText = QStringLiteral("请选择报损仓库！");
    o.printKind = DocPrefix::Loss;
    o.sheetReport = QStringLiteral("bsd");
    Build(o);
    inventory::ShowStockSheetParts(*this);
}

QString TF_Bsd::NextLossNo() const
{
    return inventory::NextLossNo(DateTimePicker2->date());
}

inventory::OutgoingDialog TF_Bsd::LineDialog() const
{
    return {QStringLiteral("报损"), AdvComboBox1->currentText(), "P_RetailPrice", true};
}

// ---- Lines ------------------------------------------------------------------------------------

void TF_Bsd::AddGoods()
{
    // The picker works for one named warehouse, so an empty choice ends here with the focus on the
    // chooser.
    const QString warehouse = AdvComboBox1->currentText();
    if (warehouse.isEmpty()) {
        MsgBox::Info(QStringLiteral("请选择报损仓库！"), QStringLiteral("系统信息"), this);
        AdvComboBox1->setFocus();
        return;
    }
    inventory::PickOutgoingGoods(this, Sheet().Number(), warehouse, 1);
}

bool TF_Bsd::BarcodeRefused(const TMyADOQuery&) const
{
    return false; // goods that keep no stock are written off like any other
}

bool TF_Bsd::BarcodeMayStart(QLineEdit* edit)
{
    // The warehouse first, before the barcode is looked up (or found blank).
    return inventory::OutgoingWarehouseChosen(this, AdvComboBox1, edit);
}

std::optional<docs::DocLine> TF_Bsd::LineFromBarcode(const TMyADOQuery& goods)
{
    return inventory::AskOutgoingLine(this, goods, LineDialog());
}

bool TF_Bsd::EditLine(const TMyADOQuery& line)
{
    return inventory::EditOutgoingLine(this, Sheet(), line, LineDialog());
}

QList<QPair<QString, Currency>> TF_Bsd::PriceRows(const TMyADOQuery&)
{
    return {}; // the loss price is typed
}

// ---- Save -------------------------------------------------------------------------------------

bool TF_Bsd::CheckSheet()
{
    // The shortage list: refused without negative stock, asked about with the warning on.
    if (AllowNegativeStock && !WarnStockShortage) return true;
    // Reached when negative stock is refused or the warning is on. The text is declared outside
    // the try because the decision after it needs it.
    QString listText;
    try {
        WaitCursor wait;
        QList<docs::PostingLine> lines = docs::StagedPostingLines(Sheet().Number());
        // Taken by reference, so the base quantities land in the list that both checks below
        // receive.
        for (docs::PostingLine& l : lines)
            l.base = docs::ToBaseUnits(l.sl, l.dj, l.dzl, l.T_P_Unit, l.P_Unit, l.P_A_Unit, l.Unit_Connec, l.P_Name);
        const QString refusal = inventory::LossPosting::LineRefusal(lines);
        if (!refusal.isEmpty()) {
            MsgBox::Info(refusal, QStringLiteral("系统信息"), this);
            return false;
        }
        listText = inventory::LossShortageText(inventory::LossShortages(lines, AdvComboBox1->currentText()));
    } catch (const EDatabaseError& e) {
        // A database error counts as a failed check, the same as a refusal.
        MsgBox::Info(e.Message(), QStringLiteral("系统信息"), this);
        return false;
    }
    if (listText.isEmpty()) return true;
    // With shortages listed and negative stock refused, the answer is no. If it is allowed, the
    // early return above means the warning is on, so the operator decides.
    if (!AllowNegativeStock) {
        MsgBox::Info(inventory::LossPosting::ShortageRefusal(listText), QStringLiteral("系统信息"), this);
        return false;
    }
    return MsgBox::YesNo(inventory::LossPosting::ShortageQuestion(listText), QStringLiteral("系统提示"), this);
}

bool TF_Bsd::PostSheet()
{
    inventory::LossPosting posting({Sheet().Number(), Sheet().Date(), AdvComboBox1->currentText(), AdvComboBox2->currentText()});
    return inventory::PostStockSheet(*this, posting);
}

QVariantMap TF_Bsd::PrintValues() const
{
    QVariantMap v = TDocumentWindow::PrintValues();
    v.insert(QStringLiteral("报损仓库"), AdvComboBox1->currentText());
    return v;
}
