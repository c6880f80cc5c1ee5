/*
 * Edits one quotation: the customer block, the lines of parts and services, and the estimates. The
 * constructor makes the controls special to the quotation and then has the base sheet lay out and
 * label the rest through Build and FinishSheet. Both ways out, SaveClick and MakeRepairOrderClick,
 * first pass CheckAndRefresh and then Save; the second also hands the lines to a new repair order.
 * The header is read from the controls at each call, while the amounts live in m_amounts, which
 * feeds the total and the saved other charges.
 */
#include "repair/TF_wx_Quotations.h"

#include "appkit/PrintDispatch.h"
#include "appkit/WaitCursor.h"
#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "repair/RepairEntry.h"
#include "repair/SheetParts.h"
#include "repair/TF_wx_wxd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kQuotationsForm = QStringLiteral("F_wx_Quotations");

} // namespace

using repair::Amount;

TF_wx_Quotations::TF_wx_Quotations(QWidget* parent) : RepairSheetWindow(kQuotationsForm, QStringLiteral("估价单"), parent)
{
    resize(960, 660);
    MakeCarRow();

    // The lines, in their quotation form.
    repair::RepairLinesPanel::Options lo;
    lo.partsCaption = QStringLiteral("待换配件");
    lo.mechanicColumn = false;
    lo.replaceColumn = true;
    // Number and customer name are given as functions, not values, so the panel can ask for the
    // current ones after the sheet has gone on to another quotation.
    lo.number = [this] { return Sheet().Number(); };
    lo.warehouse = [] { return QString(); };
    lo.customerName = [this] { return AdvEdit1->text(); };
    lo.pickerCaption = QStringLiteral("选择配件");
    lo.pickerSearchesFirst = true;
    lo.pickerHidesMaker = true;
    MakeLines(lo);

    // The estimates.
    auto* money = new QHBoxLayout;
    const std::pair<const char16_t*, QWidget*> cells[] = {{u"配件估价：", PartsEdit},
                                                          {u"工时估价：", LabourEdit},
                                                          {u"其它费用：", OtherEdit},
                                                          {u"合计费用：", TotalEdit}};
    for (const auto& c : cells) {
        money->addWidget(new QLabel(QString::fromUtf16(c.first), this));
        money->addWidget(c.second);
    }
    // The grid must already be in the layout: indexOf gives -1 for a widget it does not find, and
    // the estimates would then land at 0, above everything.
    MainLayout->insertLayout(MainLayout->indexOf(DBGridEh1) + 1, money);

    MakeSaveBox();
    RepairButton = new QPushButton(QStringLiteral("生成维修单"), this);
    RepairButton->setObjectName(QStringLiteral("Button4"));
    connect(RepairButton, &QPushButton::clicked, this, &TF_wx_Quotations::MakeRepairOrderClick);
    MakeDesignButton(QStringLiteral("设计估价单"), QStringLiteral("gjd"));

    Options o;
    o.kind.prefix = DocPrefix::Quotation;
    o.kind.numberKind = repair::kQuotationNumberKind;
    o.kind.numbering = [](const QDate& day) { return repair::NextQuotationNumber(day); };
    o.partyCaption = QStringLiteral("客户名称：");
    o.debtCaption = QStringLiteral("客户欠款：");
    o.prepaidCaption = QStringLiteral("客户预付：");
    o.settlement = false;
    o.amounts = false;
    o.labels = false;
    o.parking = false;
    o.closeQuestion = QStringLiteral("是否确认要退出估价单?");
    o.noPartyText = QStringLiteral("请选择客户！");
    o.printKind = DocPrefix::Quotation;
    Build(o);
    // The quotation does without the warehouse too; the invoice's place holds the fault.
    FinishSheet({static_cast<QWidget*>(AdvComboBox1)}, {"WareLabel"});
    if (auto* l = findChild<QLabel*>(QStringLiteral("InvoiceLabel"))) l->setText(QStringLiteral("故障问题："));
    if (auto* l = findChild<QLabel*>(QStringLiteral("RemarkLabel"))) l->setText(QStringLiteral("备注说明："));
    // No new box: FaultEdit and the inherited AdvEdit7 point to the same widget, which from here
    // on is found under its new object name only.
    FaultEdit = AdvEdit7;
    FaultEdit->setObjectName(QStringLiteral("AdvEdit8q"));
    // The button row is taken to be the last entry of the main layout, so this must run after the
    // sheet is built. The new button goes right behind the save button, or to the end of the row
    // if that one is not in it.
    if (QLayoutItem* last = MainLayout->itemAt(MainLayout->count() - 1))
        if (auto* bottom = qobject_cast<QBoxLayout*>(last->layout())) {
            const int save = bottom->indexOf(Button1);
            bottom->insertWidget(save >= 0 ? save + 1 : bottom->count(), RepairButton);
        }

    // textEdited reports the user's typing and not setText, so filling the box from code does not
    // come through here.
    connect(OtherEdit, &QLineEdit::textEdited, this, [this] {
        if (m_showing) return;
        const std::optional<Currency> other = TypedAmount(OtherEdit);
        // A text that is no amount changes nothing: m_amounts and the total keep the last good
        // figure until the typing makes sense again.
        if (!other) return;
        m_amounts.SetOther(*other);
        ShowAmounts();
    });
    // These two widgets are the ones NextOnEnter knows; a widget added there needs the event
    // filter here as well.
    for (QWidget* w : std::initializer_list<QWidget*>{AdvEdit6, DateTimePicker2})
        w->installEventFilter(this);
    Lines->Reload();
}

TF_wx_Quotations::~TF_wx_Quotations() = default;

// ---- Save

repair::QuotationHeader TF_wx_Quotations::QuotationHeader() const
{
    // Read afresh from the controls at each call, so callers that need the values later must take
    // their copy before the sheet is cleared.
    repair::QuotationHeader h;
    h.id = Sheet().Number();
    h.date = Sheet().Date();
    h.customerId = CustomerId;
    h.customerName = AdvEdit1->text();
    h.linkman = AdvEdit3->text();
    h.tel = AdvEdit2->text();
    h.carNo = AdvComboBox5->currentText();
    h.carType = AdvEdit5->text();
    h.fault = FaultEdit->text();
    // Taken from m_amounts and not from the box, so the saved charge is the one the displayed
    // total was made with.
    h.other = m_amounts.Values().other;
    h.handler = AdvComboBox2->currentText();
    h.remark = AdvEdit12->text();
    return h;
}

bool TF_wx_Quotations::CheckAndRefresh()
{
    if (const auto refusal = repair::CheckQuotation(QuotationHeader(), Lines->PartCount(), Lines->ServiceCount())) {
        MsgBox::Info(refusal->message, QStringLiteral("系统信息"), this);
        // The refusal names the field at fault, and the cursor goes there once the message is
        // closed.
        switch (refusal->field) {
        case repair::QuotationField::PartList:
            Lines->DBGridEh1->setFocus();
            break;
        case repair::QuotationField::CustomerName:
            AdvEdit1->setFocus();
            break;
        case repair::QuotationField::Handler:
            AdvComboBox2->setFocus();
            break;
        }
        return false;
    }
    // The customer's name as it is stored now.
    try {
        // Both callers build the header after this check, so the save takes the refreshed name. If
        // the customer is not found or the read fails, the name in the box stays and the save goes
        // on.
        if (const auto c = repair::ReadCustomer(CustomerId)) AdvEdit1->setText(c->name);
    } catch (const EDatabaseError&) {
    }
    return true;
}

bool TF_wx_Quotations::Save(const QString& moveLinesTo)
{
    try {
        // Lives inside the try block, so the wait cursor is gone before the handler shows its
        // message.
        WaitCursor wait;
        repair::SaveQuotation(QuotationHeader(), moveLinesTo);
    } catch (const EDatabaseError& e) {
        MsgBox::Info(e.Message(), QStringLiteral("保存失败"), this);
        return false;
    }
    return true;
}

void TF_wx_Quotations::SaveClick()
{
    if (!CheckAndRefresh()) return;
    // Number, header and total are copied before the save, while the window still shows this
    // quotation; the print below works from these copies.
    const QString id = Sheet().Number();
    const repair::QuotationHeader h = QuotationHeader();
    const Currency total = Estimates().total;
    if (!Save(QString())) {
        Lines->Reload();
        return;
    }
    // The print shows the quotation as saved (its rows, by number), with the amounts as the window
    // shows them and the operator at the window.
    if (CheckBox2->isChecked())
        PrintDocumentAs(DocPrefix::Quotation, id,
                        {{QStringLiteral("其它费用"), h.other.ToString(2)},
                         {QStringLiteral("费用小写"), total.ToString(2)},
                         {QStringLiteral("操作员"), CurrentUserName}},
                        PrintMode::Preview, this);
    if (CheckBox1->isChecked()) {
        NextSheet(true);
        return;
    }
    // Must come before close(), which handles the close event before it returns.
    m_closedOk = true;
    close();
}

void TF_wx_Quotations::MakeRepairOrderClick()
{
    if (!CheckAndRefresh()) return;
    if (!MsgBox::YesNo(QStringLiteral("确认要生成维修单吗?"), QStringLiteral("系统提示"), this)) return;
    // The repair order takes its own number first: the lines move to it with the save.
    std::unique_ptr<TF_wx_wxd> order = TF_wx_wxd::FromRegistry(window());
    // Nothing has been saved at this point, so without an order window the quotation simply stays
    // open for editing.
    if (!order) return;
    // Copied before the save moves the lines away; TakeQuotation later fills the order from this
    // copy.
    const repair::QuotationHeader h = QuotationHeader();
    if (!Save(order->Sheet().Number())) {
        order->CloseWithoutQuery(); // nothing staged under its number
        order.reset();
        Lines->Reload(); // the lists are the quotation's again
        return;
    }
    m_closedOk = true;
    DM->ADOWX1->Close();
    DM->ADOWX2->Close();
    order->TakeQuotation(h);
    // Returns only when the order window is closed; the order is destroyed next, before this
    // window begins to close.
    order->ShowModal();
    order.reset();
    close();
}

void TF_wx_Quotations::NextSheet(bool numberUsed)
{
    TDocumentWindow::NextSheet(numberUsed);
    ClearSheet();
}

// Null means there is no special target for this widget.
QWidget* TF_wx_Quotations::NextOnEnter(QObject* watched) const
{
    return watched == AdvEdit6 || watched == DateTimePicker2 ? AdvEdit2 : nullptr;
}
