#include "inventory/TF_KC_Change.h"

#include "appkit/PrintDispatch.h"
#include "appkit/WaitCursor.h"
#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "core/stock/GoodsPicking.h"
#include "inventory/TransferPosting.h"
#include "inventory/OutgoingLines.h"
#include "inventory/StockSheetWindows.h"
#include "inventory/TransferRules.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

bool IsEnter(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

} // namespace

TF_KC_Change::TF_KC_Change(QWidget* parent)
    : TDocumentWindow(QStringLiteral("F_KC_Change"), QStringLiteral("库存调拨"), parent)
{
    DataGrid* g = DBGridEh1;
    g->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"), 90).FooterText(QStringLiteral("记录数："));
    g->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 150).FooterCount();
    g->AddColumn(QStringLiteral("T_P_Unit"), QStringLiteral("单位"), 50);
    g->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 80);
    g->AddColumn(QStringLiteral("ph"), QStringLiteral("批号"), 80);
    g->AddColumn(QStringLiteral("Useful_Life"), QStringLiteral("有效期"), 90);
    g->AddColumn(QStringLiteral("sl"), QStringLiteral("数量"), 60, ColumnKind::Number).Editable().FooterSum();
    g->AddColumn(QStringLiteral("P_Address"), QStringLiteral("生产厂商"), 150);
    g->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 100).Editable();

    // The target beside the source, where the settlement account sits in other windows.
    auto* targetLabel = new QLabel(QStringLiteral("收货仓库："), this);
    targetLabel->setObjectName(QStringLiteral("TargetLabel"));
    AdvComboBox4 = new QComboBox(this);
    AdvComboBox4->setObjectName(QStringLiteral("AdvComboBox4"));
    AdvComboBox4->setEditable(false);
    // Sized as the source warehouse beside it.
    AdvComboBox4->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    AdvComboBox4->setMinimumContentsLength(6);
    AdvComboBox4->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    HeaderGrid->addWidget(targetLabel, 2, 2);
    HeaderGrid->addWidget(AdvComboBox4, 2, 3);
    {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("select W_Name from WareBasic order by W_Name"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            AdvComboBox4->addItem(q.FieldByName("W_Name").AsString());
        AdvComboBox4->setCurrentIndex(-1);
    }
    AdvComboBox4->installEventFilter(this);
    for (const char* n : {"InvoiceLabel"})
        if (auto* l = findChild<QLabel*>(QLatin1String(n))) l->hide();
    AdvEdit7->hide();
    Button3->hide(); // a transfer is never parked

    // The save posts at once: no save prompt.
    disconnect(Button1, nullptr, this, nullptr);
    connect(Button1, &QPushButton::clicked, this, &TF_KC_Change::SaveTransferClick);

    Options o;
    o.kind.prefix = DocPrefix::Transfer;
    o.kind.numberKind = int(StockMovementKind::TransferOut);
    o.kind.numbering = [](const QDate& day) { return inventory::NextTransferNo(day); };
    o.lines = &*DM->ADOKCChange;
    o.party = false;
    o.settlement = false;
    o.amounts = false;
    o.rules.deduction = false;
    o.warehouseCaption = QStringLiteral("发货仓库：");
    o.employeeCaption = QStringLiteral("经办人：");
    o.dateRight = Right::Kc_DateChange;
    o.closeQuestion = QStringLiteral("有商品正在进行调拔是否确认要退出?");
    o.noWarehouseText = QStringLiteral("请选择发货仓库！");
    o.printKind = DocPrefix::Transfer;
    o.sheetReport = QStringLiteral("dbd");
    o.labels = false;
    Build(o);
    inventory::SetStockSheetMenu(*this, QStringLiteral("商品"), false);
    // Every transfer chooses its source anew: the list opens without a choice, whatever a former
    // window chose.
    {
        QSignalBlocker block(AdvComboBox1);
        AdvComboBox1->setCurrentIndex(-1);
    }
}

QString TF_KC_Change::NextTransferNo() const
{
    return inventory::NextTransferNo(DateTimePicker2->date());
}

bool TF_KC_Change::FormKeyDown(QObject* sender, QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_F5) {
            SaveTransferClick();
            return true;
        }
        if (event->key() == Qt::Key_F4) return true; // no pending transfers to open
    }
    return TDocumentWindow::FormKeyDown(sender, event);
}

bool TF_KC_Change::eventFilter(QObject* watched, QEvent* event)
{
    // Enter moves source -> target -> handler (the base goes on to the remark and the save).
    if (event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent*>(event))) {
        QWidget* next = nullptr;
        if (watched == AdvComboBox1) next = AdvComboBox4;
        else if (watched == AdvComboBox4) next = AdvComboBox2;
        if (next) {
            next->setFocus();
            return true;
        }
    }
    return TDocumentWindow::eventFilter(watched, event);
}

// ---- Lines ------------------------------------------------------------------------------------

void TF_KC_Change::AddGoods()
{
    const QString source = AdvComboBox1->currentText();
    if (source.isEmpty()) {
        MsgBox::Info(QStringLiteral("请选择发货仓库！"), QStringLiteral("系统信息"), this);
        AdvComboBox1->setFocus();
        return;
    }
    if (inventory::PickOutgoingGoods(this, Sheet().Number(), source, 3)) AdvComboBox4->setFocus();
}

bool TF_KC_Change::BarcodeRefused(const TMyADOQuery&) const
{
    return false; // goods that keep no stock are moved like any other
}

inventory::OutgoingDialog TF_KC_Change::LineDialog() const
{
    return {QStringLiteral("调拨"), AdvComboBox1->currentText(), "Lately_PurchasePrice", true};
}

bool TF_KC_Change::BarcodeMayStart(QLineEdit* edit)
{
    // The warehouse first, before the barcode is looked up (or found blank).
    return inventory::OutgoingWarehouseChosen(this, AdvComboBox1, edit);
}

std::optional<docs::DocLine> TF_KC_Change::LineFromBarcode(const TMyADOQuery& goods)
{
    return inventory::AskOutgoingLine(this, goods, LineDialog());
}

bool TF_KC_Change::EditLine(const TMyADOQuery& line)
{
    return inventory::EditOutgoingLine(this, Sheet(), line, LineDialog());
}

// ---- Save -------------------------------------------------------------------------------------

bool TF_KC_Change::CheckTransfer()
{
    auto refuse = [this](const QString& text, QWidget* focus) {
        MsgBox::Info(text, QStringLiteral("系统信息"), this);
        if (focus) focus->setFocus();
        return false;
    };
    if (LineCount() == 0) return refuse(QStringLiteral("请选择商品信息！"), DBGridEh1);
    if (AdvComboBox1->currentText().isEmpty()) return refuse(QStringLiteral("请选择发货仓库！"), AdvComboBox1);
    if (AdvComboBox4->currentText().isEmpty()) return refuse(QStringLiteral("请选择收货仓库！"), AdvComboBox4);
    if (AdvComboBox1->currentText() == AdvComboBox4->currentText())
        return refuse(QStringLiteral("发货仓库与收货仓库不能相同！"), AdvComboBox4);
    if (AdvComboBox2->currentText().isEmpty()) return refuse(QStringLiteral("请选择经办人！"), AdvComboBox2);
    return true;
}

void TF_KC_Change::SaveTransferClick()
{
    if (!Button1->isEnabled()) return; // a posting is running
    if (!CheckTransfer()) return;
    if (!SaveTransfer()) return;
    if (CheckBox2->isChecked()) {
        // The posted lines are still in the line dataset: they print with the sheet's header as
        // typed, its remark too (the remark is never stored). The posting stands whatever the print
        // does; a failing print has told the operator.
        SheetPrint p;
        p.report = QStringLiteral("dbd");
        p.rows = &*DM->ADOKCChange;
        p.values = PrintValues();
        p.mode = PrintMode::PrintDialog;
        PrepareSheetPrint(p);
        PrintSheet(p, this);
    }
    NewTransfer();
}

bool TF_KC_Change::PostSheet()
{
    const QString source = AdvComboBox1->currentText();
    docs::PostingOutcome out;
    {
        WaitCursor wait;
        // The shortage list: refused without negative stock, asked about with the warning on.
        QList<docs::PostingLine> lines;
        QString listText;
        try {
            lines = inventory::TransferLines(Sheet().Number());
            const QString refusal = inventory::TransferLineRefusal(lines);
            if (!refusal.isEmpty()) {
                MsgBox::Info(refusal, QStringLiteral("系统信息"), this);
                return false;
            }
            listText = inventory::TransferShortageText(inventory::TransferShortages(lines, source, false));
        } catch (const EDatabaseError& e) {
            MsgBox::Info(e.Message(), QStringLiteral("系统信息"), this);
            return false;
        }
        if (!listText.isEmpty()) {
            if (!AllowNegativeStock) {
                MsgBox::Info(inventory::TransferPosting::ShortageRefusal(listText), QStringLiteral("系统信息"), this);
                return false;
            }
            if (WarnStockShortage &&
                !MsgBox::YesNo(inventory::TransferPosting::ShortageQuestion(listText), QStringLiteral("系统提示"), this))
                return false;
        }
        Button1->setEnabled(false);
        inventory::TransferPosting posting(
            {Sheet().Number(), Sheet().Date(), source, AdvComboBox4->currentText(), AdvComboBox2->currentText()});
        out = posting.Post();
        Button1->setEnabled(true);
    }
    if (!out.Ok()) {
        MsgBox::Info(out.message, out.Title(), this);
        return false;
    }
    return true;
}

QVariantMap TF_KC_Change::PrintValues() const
{
    QVariantMap v = TDocumentWindow::PrintValues();
    v.insert(QStringLiteral("发货仓库"), AdvComboBox1->currentText());
    v.insert(QStringLiteral("收货仓库"), AdvComboBox4->currentText());
    return v;
}
