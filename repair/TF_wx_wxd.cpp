/*
 * Builds the repair order window on the shared repair sheet base and takes an order from an empty
 * or opened sheet to a parked or posted one. The constructor adds this order's own boxes, hands
 * the base its options, then connects the signals. Typed money goes into m_amounts, and the saved
 * header takes its figures from there, not from the text of the boxes. SaveClick checks a header,
 * asks TF_Hint and saves a newly built one. Opening a sheet stages the lines and adopts the number
 * before Lines->Reload(), because the lines panel asks Sheet() for the number through a callback.
 */
#include "repair/TF_wx_wxd.h"

#include "appkit/PrintDispatch.h"
#include "appkit/WaitCursor.h"
#include "appkit/WindowRegistry.h"
#include "appkit/docs/TF_Hint.h"
#include "appkit/docs/TF_OpenTempSheet.h"
#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateEdit.h"
#include "repair/QuotationStore.h"
#include "repair/RepairCustomerBlock.h"
#include "repair/RepairEntry.h"
#include "repair/RepairLinesPanel.h"
#include "repair/RepairPosting.h"
#include "repair/SheetParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

namespace {

const QString kRepairSheetForm = QStringLiteral("F_wx_wxd");
// PJ_CK.bz varchar(1000)
constexpr int kRemarkLength = 1000;

// The display format is fixed, so the date reads the same under every system locale.
QDateEdit* DateBox(QWidget* owner, const char* name, const QDate& day)
{
    auto* d = new DateEdit(day, owner);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

// The box stays as wide as its widest entry needs (up to eight characters), whenever its entries
// change: the header's grid otherwise squeezes a warehouse or settlement name.
void KeepWideEnough(QComboBox* box)
{
    // Kept as a lambda because it runs once now and again on each model signal. With the box as
    // the connection's context, the connections end when the box is destroyed.
    const auto fit = [box] {
        const QFontMetrics fm = box->fontMetrics();
        // The cap is the width of eight full-width characters. At 14 pixels each it is 112: an
        // entry of five counts as 70, one of ten (140) as 112, so the text width becomes 112.
        const int cap = fm.horizontalAdvance(QString(8, QChar(0x4E2D)));
        int text = 0;
        for (int i = 0; i < box->count(); ++i)
            text = std::max(text, std::min(cap, fm.horizontalAdvance(box->itemText(i))));
        // The style adds the frame and the arrow to the text width. With the bare text width as
        // the minimum, the arrow would take room from the name.
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.editable = box->isEditable();
        box->setMinimumWidth(
            box->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(text, fm.height()), box).width());
    };
    fit();
    // Only added rows and a reset measure again; removing entries leaves the width as it is. The
    // model is looked up once here, so a box needs its final model before this call.
    QObject::connect(box->model(), &QAbstractItemModel::rowsInserted, box, fit);
    QObject::connect(box->model(), &QAbstractItemModel::modelReset, box, fit);
}

} // namespace

using repair::Amount;
using repair::MoneyEdit;

TF_wx_wxd::TF_wx_wxd(QWidget* parent) : RepairSheetWindow(kRepairSheetForm, QStringLiteral("维修单"), parent)
{
    resize(980, 680);
    const QDate today = QDate::currentDate();

    // The car row of the header, with the pick-up date.
    const int row = MakeCarRow();
    DateTimePicker1 = DateBox(this, "DateTimePicker1", today);
    HeaderGrid->addWidget(new QLabel(QStringLiteral("交车日期："), this), row, 4);
    HeaderGrid->addWidget(DateTimePicker1, row, 5);

    // The lines.
    repair::RepairLinesPanel::Options lo;
    // Callbacks rather than values: the number, warehouse and customer can change after the panel
    // is made, for instance when an opened sheet's number is adopted.
    lo.number = [this] { return Sheet().Number(); };
    lo.warehouse = [this] { return AdvComboBox1->currentText(); };
    lo.customerName = [this] { return AdvEdit1->text(); };
    // Both rights are read once, while the window is being built.
    lo.pricesEditable = HasRight(Right::Kc_RepairPartPrice);
    lo.feesEditable = HasRight(Right::Kc_RepairLabourFee);
    MakeLines(lo);

    // The amounts.
    auto* money = new QGridLayout;
    ReceivedEdit = MoneyEdit(this, "AdvEdit21", false);
    DiscountEdit = MoneyEdit(this, "AdvEdit22", false);
    OwedEdit = MoneyEdit(this, "AdvEdit23", false);
    CheckBox5 = new QCheckBox(QStringLiteral("还款日期"), this);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    DateTimePicker3 = DateBox(this, "DateTimePicker3", today.addMonths(1));
    // Set by hand to match the unticked CheckBox5, since toggled fires only on a change and so
    // says nothing about the starting state.
    DateTimePicker3->setEnabled(false);
    const std::pair<const char16_t*, QWidget*> cells[] = {
        {u"配件费用：", PartsEdit},  {u"工时费用：", LabourEdit},   {u"其它费用：", OtherEdit},
        {u"合计费用：", TotalEdit},  {u"实收金额：", ReceivedEdit}, {u"优惠金额：", DiscountEdit},
        {u"欠款金额：", OwedEdit},
    };
    // Four label and box pairs to a row. OwedEdit is i = 6: row 6 / 4 = 1, label in column 2 * 2 =
    // 4, box in column 5. That leaves columns 6 and 7 of row 1 for the repayment date; an eighth
    // entry in cells would land on them.
    int i = 0;
    for (const auto& c : cells) {
        money->addWidget(new QLabel(QString::fromUtf16(c.first), this), i / 4, 2 * (i % 4));
        money->addWidget(c.second, i / 4, 2 * (i % 4) + 1);
        ++i;
    }
    money->addWidget(CheckBox5, 1, 6);
    money->addWidget(DateTimePicker3, 1, 7);
    MainLayout->insertLayout(MainLayout->indexOf(DBGridEh1) + 1, money);

    // The remark: several lines in the group "备注说明" under the amounts, in place of the one-line
    // box of the header; stored as the order's remark (bz, up to 1000 characters) as it was.
    GroupBox3 = new QGroupBox(QStringLiteral("备注说明"), this);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    Memo1 = new QPlainTextEdit(GroupBox3);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setTabChangesFocus(true);
    // Room for three lines: with a line spacing of 17 and a frame of 1 the height is 51 + 2 + 8 =
    // 61 pixels.
    Memo1->setFixedHeight(Memo1->fontMetrics().lineSpacing() * 3 + 2 * Memo1->frameWidth() + 8);
    auto* remark = new QVBoxLayout(GroupBox3);
    remark->setContentsMargins(4, 2, 4, 4);
    remark->addWidget(Memo1);
    // Index + 2 relies on the amounts already sitting at + 1; inserted before them, the group
    // would end up in another place.
    MainLayout->insertWidget(MainLayout->indexOf(DBGridEh1) + 2, GroupBox3);
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = Memo1->toPlainText();
        if (text.size() <= kRemarkLength) return;
        // Without the blocker, setPlainText would fire textChanged again from inside its own
        // handler. The cut is made at the end, so typing in the middle of a full remark drops its
        // last characters. setPlainText puts the cursor at the start, hence the move to the end.
        QSignalBlocker block(Memo1);
        Memo1->setPlainText(text.left(kRemarkLength));
        Memo1->moveCursor(QTextCursor::End);
    });

    MakeSaveBox();
    MakeDesignButton(QStringLiteral("设计维修单"), QStringLiteral("wxd"));

    Options o;
    o.kind.prefix = DocPrefix::RepairOrder;
    o.kind.numberKind = int(SheetKind::PendingRepairOrder);
    o.kind.sheetKind = int(SheetKind::PendingRepairOrder);
    // RepairOpenClick calls the same function when it opens a quotation, so both ways take their
    // numbers from one source.
    o.kind.numbering = [](const QDate& day) { return repair::NextRepairOrderNumber(day); };
    o.partyCaption = QStringLiteral("客户名称：");
    o.debtCaption = QStringLiteral("客户欠款：");
    o.prepaidCaption = QStringLiteral("客户预付：");
    o.warehouseCaption = QStringLiteral("出货仓库：");
    o.amounts = false;
    o.labels = false;
    o.closeQuestion = QStringLiteral("是否确认要退出维修单?");
    o.noPartyText = QStringLiteral("请选择客户！");
    o.printKind = DocPrefix::RepairOrder;
    o.sheetReport = QStringLiteral("wxd");
    o.printDirect = true;
    o.printDialog = true;
    Build(o);
    FinishSheet({AdvEdit12}, {"RemarkLabel"});
    for (QComboBox* box : {AdvComboBox1, AdvComboBox3})
        KeepWideEnough(box);
    // Drops every connection from Button3 to this window, so that a click runs RepairOpenClick and
    // no earlier handler of the window as well. It has to come before the connect, which it would
    // otherwise undo.
    disconnect(Button3, nullptr, this, nullptr);
    connect(Button3, &QPushButton::clicked, this, &TF_wx_wxd::RepairOpenClick);

    // textEdited fires for the user's typing but not for setText, so amounts written by code don't
    // come back as input.
    for (QLineEdit* e : {OtherEdit, ReceivedEdit, DiscountEdit, OwedEdit}) {
        connect(e, &QLineEdit::textEdited, this, [this, e] { AmountTyped(e); });
        e->installEventFilter(this);
    }
    AdvEdit7->installEventFilter(this);
    connect(CheckBox5, &QCheckBox::toggled, DateTimePicker3, &QWidget::setEnabled);
    Lines->Reload();
}

TF_wx_wxd::~TF_wx_wxd() = default;

// The unique_ptr owns whatever the factory made until the cast succeeds; release() then hands the
// same object to the typed pointer. A missing entry, an empty factory or a widget of another class
// ends in the message and null, and the wrong widget is deleted. Callers must check for null.
std::unique_ptr<TF_wx_wxd> TF_wx_wxd::FromRegistry(QWidget* parent)
{
    const Nav::RegisteredWindow* registered = Nav::WindowRegistry::Instance().Find(QStringLiteral("TF_wx_wxd"));
    std::unique_ptr<QWidget> made(registered && registered->factory ? registered->factory(parent) : nullptr);
    if (auto* order = qobject_cast<TF_wx_wxd*>(made.get())) {
        made.release();
        return std::unique_ptr<TF_wx_wxd>(order);
    }
    MsgBox::Info(QStringLiteral("维修单不可用！"), QStringLiteral("系统信息"), parent);
    return nullptr;
}

// ---- Customer and car

void TF_wx_wxd::TakeQuotation(const repair::QuotationHeader& q)
{
    // The customer is loaded first, so the quotation's own contact, phone and car type are written
    // last and win over anything the load put in those boxes.
    m_customer->Load(q.customerId);
    AdvEdit3->setText(q.linkman);
    AdvEdit2->setText(q.tel);
    AdvEdit5->setText(q.carType);
    m_customer->ListCars(q.carNo);
    Memo1->setPlainText(q.remark);
    SelectText(AdvComboBox2, q.handler);
    Lines->Reload();
}

// ---- Lines and amounts

void TF_wx_wxd::LinesChanged()
{
    // The header carries one warehouse for the whole order, so the choice is locked from the first
    // part on and freed when the last one goes. Service lines don't lock it.
    AdvComboBox1->setEnabled(Lines->PartCount() == 0);
    RepairSheetWindow::LinesChanged();
}

// Extends the base's list instead of replacing it, so the shared boxes stay paired with their
// values. A new amount box of this window belongs here too.
QList<std::pair<QLineEdit*, Currency>> TF_wx_wxd::AmountBoxes() const
{
    const repair::RepairAmountValues& v = m_amounts.Values();
    return RepairSheetWindow::AmountBoxes() +
           QList<std::pair<QLineEdit*, Currency>>{{ReceivedEdit, v.received}, {DiscountEdit, v.discount}, {OwedEdit, v.owed}};
}

// Input that gives no amount leaves m_amounts at its last value. Otherwise the setter of the
// edited box runs and ShowAmounts follows, because one entry can change other amounts: a typed
// owed amount moves the received one.
void TF_wx_wxd::AmountTyped(QLineEdit* edit)
{
    if (m_showing) return;
    const std::optional<Currency> typed = TypedAmount(edit);
    if (!typed) return;
    const Currency v = *typed;
    if (edit == OtherEdit) m_amounts.SetOther(v);
    else if (edit == ReceivedEdit) m_amounts.SetReceived(v);
    else if (edit == DiscountEdit) m_amounts.SetDiscount(v);
    else if (edit == OwedEdit) m_amounts.SetOwed(v);
    ShowAmounts();
}

// This setter and the two below enter an amount from code: the same path as typing, without the
// parsing and the m_showing check.
void TF_wx_wxd::SetReceived(Currency v)
{
    m_amounts.SetReceived(v);
    ShowAmounts();
}

void TF_wx_wxd::SetRepairDiscount(Currency v)
{
    m_amounts.SetDiscount(v);
    ShowAmounts();
}

void TF_wx_wxd::SetOwed(Currency v)
{
    m_amounts.SetOwed(v);
    ShowAmounts();
}

// ---- Save

repair::RepairOrderHeader TF_wx_wxd::OrderHeader() const
{
    repair::RepairOrderHeader h;
    h.id = Sheet().Number();
    h.date = Sheet().Date();
    h.customerId = CustomerId;
    h.customerName = AdvEdit1->text();
    h.linkman = AdvEdit3->text();
    h.tel = AdvEdit2->text();
    h.carNo = AdvComboBox5->currentText();
    h.carType = AdvEdit5->text();
    h.invoice = AdvEdit7->text();
    h.pickUpDate = DateTimePicker1->date();
    h.warehouse = AdvComboBox1->currentText();
    h.employee = AdvComboBox2->currentText();
    h.settlement = AdvComboBox3->currentText();
    // Taken from the calculated values, so half-typed text in an amount box can't reach the saved
    // order.
    h.amounts = m_amounts.Values();
    h.repaymentTicked = CheckBox5->isChecked();
    // Filled in even when the box is unticked; a reader has to look at repaymentTicked first.
    h.repaymentDate = DateTimePicker3->date();
    h.remark = Memo1->toPlainText();
    h.userName = CurrentUserName;
    return h;
}

// A refusal, a cancelled hint, a failed parking or a failed posting each return early and leave
// the window open with its contents.
void TF_wx_wxd::SaveClick()
{
    const repair::RepairOrderHeader h = OrderHeader();
    if (const auto refusal = repair::CheckHeader(h, Lines->PartCount(), Lines->ServiceCount())) {
        MsgBox::Info(refusal->message, QStringLiteral("系统信息"), this);
        QWidget* focus = nullptr;
        switch (refusal->field) {
        case repair::HeaderField::PartList: focus = Lines->DBGridEh1; break;
        case repair::HeaderField::CustomerName: focus = AdvEdit1; break;
        case repair::HeaderField::Warehouse: focus = AdvComboBox1; break;
        case repair::HeaderField::Employee: focus = AdvComboBox2; break;
        case repair::HeaderField::Settlement: focus = AdvComboBox3; break;
        case repair::HeaderField::Received: focus = ReceivedEdit; break;
        }
        if (focus) focus->setFocus();
        return;
    }
    // The customer's name as it is stored now.
    try {
        // Runs before the header is built again for saving, so the order gets the name written
        // here, while h still holds the old one. A database error is passed over and the save goes
        // on with the name in the box.
        if (const auto c = repair::ReadCustomer(CustomerId)) AdvEdit1->setText(c->name);
    } catch (const EDatabaseError&) {
    }
    const repair::RepairAmountValues& a = m_amounts.Values();
    TF_Hint hint(this);
    hint.SetAmount(0, QStringLiteral("应收金额："), a.total);
    hint.SetAmount(1, QStringLiteral("实收金额："), a.received);
    hint.SetAmount(2, QStringLiteral("优惠金额："), a.discount);
    hint.SetAmount(3, QStringLiteral("欠款金额："), a.owed);
    if (hint.exec() != QDialog::Accepted) return;
    bool saved = false;
    if (hint.Parking()) {
        try {
            // Lives inside the try block, so the wait cursor is gone before the catch block opens
            // its message.
            WaitCursor wait;
            repair::SaveRepairOrderTemp(OrderHeader());
            saved = true;
        } catch (const EDatabaseError& e) {
            MsgBox::Info(e.Message(), QStringLiteral("保存失败"), this);
            return;
        }
        if (CheckBox1->isChecked()) NextSheet(true);
    } else {
        saved = PostSheet();
        if (!saved) return;
        // Printed before NextSheet moves the window on to another order; h.id still holds the
        // number just posted.
        if (CheckBox2->isChecked()) PrintDocument(DocPrefix::RepairOrder, h.id, PrintMode::PrintDialog, this);
        if (CheckBox1->isChecked()) NextSheet(true);
    }
    if (saved && !CheckBox1->isChecked()) {
        // Set before close(), which delivers the close event before it returns.
        m_closedOk = true;
        close();
    }
}

bool TF_wx_wxd::PostSheet()
{
    repair::RepairPosting posting(OrderHeader(), repair::RepairSettings::Current(),
                                  [this](const QString& text) { return AskDuringPosting(text); });
    // When posting fails or is called off, the balance shown stays untouched.
    if (!RunPosting(posting)) return false;
    // The balance shown rises by what is owed.
    const Currency shown = BalanceLabel->text() == QStringLiteral("客户预付：") ? -Amount(AdvEdit4) : Amount(AdvEdit4);
    // The sum is signed: debt counts as positive, prepaid money as negative. Prepaid 100.00 with
    // 300.00 owed gives -100 + 300 = 200, a debt. The sign is read from the label's text, so the
    // caption compared above must stay the same as the one the label is given. Only the display
    // changes here; the balance isn't read again.
    const repair::Balance b = repair::BalanceOf(shown + m_amounts.Values().owed);
    BalanceLabel->setText(b.caption);
    AdvEdit4->setText(b.value.ToString(2));
    return true;
}

void TF_wx_wxd::NextSheet(bool numberUsed)
{
    // The call names TDocumentWindow directly, so a NextSheet of RepairSheetWindow would not run.
    // This window's own fields are reset after it.
    TDocumentWindow::NextSheet(numberUsed);
    const QDate today = QDate::currentDate();
    // Unticking also disables DateTimePicker3 through the toggled connection.
    CheckBox5->setChecked(false);
    DateTimePicker1->setDate(today);
    DateTimePicker3->setDate(today.addMonths(1));
    Memo1->clear();
    ClearSheet();
}

// ---- Open

void TF_wx_wxd::RepairOpenClick()
{
    // Only lines count here; header entries alone raise no question.
    if (Lines->PartCount() + Lines->ServiceCount() > 0
        && !MsgBox::YesNo(QStringLiteral("打开单据将清除当前已录入的配件和维修项目，是否继续?"), QStringLiteral("系统提示"), this))
        return;
    for (TDMDataset* d : {&DM->ADOQuery1, &DM->ADOQuery2, &DM->ADOQuery3, &DM->ADOQuery4, &DM->ADOQuery5,
                          &DM->ADOQuery6})
        (*d)->Close();
    TF_OpenTempSheet dialog(this);
    dialog.SheetType = int(SheetKind::PendingRepairOrder);
    dialog.SetPages({0, 3});
    dialog.ForCustomers();
    dialog.Edit2->setText(AdvEdit1->text());
    dialog.SpeedButton6Click();
    if (dialog.exec() != QDialog::Accepted) return;
    // Page 0 is a pending order, and the code below takes any other page for a quotation. A
    // further page in SetPages would need a branch of its own.
    const int page = dialog.ChosenPage();
    const QString id = dialog.ChosenId();
    repair::OpenedSheet opened;
    try {
        if (page == 0) {
            // Adopt runs only after the store call has succeeded; if that throws, the sheet keeps
            // its number and date. An opened sheet without a valid date keeps the current one.
            opened = repair::OpenPendingRepairOrder(Sheet().Number(), id, CurrentUserName);
            Sheet().Adopt(opened.id, opened.date.isValid() ? opened.date : Sheet().Date());
        } else {
            // A quotation becomes a new order, so it gets a fresh number and today's date. The
            // lines are copied to that number before the sheet adopts it.
            const QString number = repair::NextRepairOrderNumber(QDate::currentDate());
            opened = repair::CopyQuotationLines(Sheet().Number(), number, id, CurrentUserName);
            Sheet().Adopt(number, QDate::currentDate());
        }
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("打开单据失败"), this);
        return;
    }
    {
        // The sheet already has this date; blocking the signals keeps the box from reporting it as
        // a change made by the user.
        QSignalBlocker block(DateTimePicker2);
        DateTimePicker2->setDate(Sheet().Date());
    }
    AdvEdit6->setText(Sheet().Number());
    if (page == 0) {
        try {
            if (const auto c = repair::ReadCustomer(opened.customerId)) {
                m_customer->Show(*c);
                AdvComboBox5->setEditText(c->carNo);
                CarNumberLeft();
            } else {
                // The opened order's customer was not found. Without the clearing, the id of the
                // customer shown before would go into this order's header.
                CustomerId.clear();
            }
        } catch (const EDatabaseError& e) {
            // Only a message and no return: the number is already adopted, so the lines still have
            // to be loaded.
            MsgBox::Info(e.Message(), QStringLiteral("系统信息"), this);
        }
        SelectText(AdvComboBox1, opened.warehouse);
        SelectText(AdvComboBox2, opened.employee);
        AdvEdit7->setText(opened.invoice);
    } else {
        // The quotation's customer, car, remark and handler.
        try {
            if (const auto q = repair::ReadQuotation(id)) TakeQuotation(q->header);
        } catch (const EDatabaseError& e) {
            MsgBox::Info(e.Message(), QStringLiteral("系统信息"), this);
        }
    }
    // TakeQuotation has already read the lines once; this call serves a pending order and a
    // quotation whose header could not be read.
    Lines->Reload();
    ReceivedEdit->setFocus();
}

// Enter leads from the invoice to the pick-up date, and from the other charges through received
// and discount to the settlement. Null means that this window names no next box, as for OwedEdit.
QWidget* TF_wx_wxd::NextOnEnter(QObject* watched) const
{
    if (watched == AdvEdit7) return DateTimePicker1;
    if (watched == OtherEdit) return ReceivedEdit;
    if (watched == ReceivedEdit) return DiscountEdit;
    if (watched == DiscountEdit) return AdvComboBox3;
    return nullptr;
}
