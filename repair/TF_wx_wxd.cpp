#include "repair/TF_wx_wxd.h"

#include "appkit/PrintDispatch.h"
#include "appkit/WaitCursor.h"
#include "appkit/WindowRegistry.h"
#include "appkit/auth/CheckRight.h"
#include "appkit/docs/TF_Hint.h"
#include "appkit/docs/TF_OpenTempSheet.h"
#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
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
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kForm = QStringLiteral("F_wx_wxd");

QDateEdit* DateBox(QWidget* owner, const char* name, const QDate& day)
{
    auto* d = new QDateEdit(day, owner);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace

using repair::Amount;
using repair::IsEnter;
using repair::MoneyEdit;
using repair::SettingsFile;

TF_wx_wxd::TF_wx_wxd(QWidget* parent) : TDocumentWindow(kForm, QStringLiteral("维修单"), parent)
{
    resize(980, 680);
    const QDate today = QDate::currentDate();

    // The car row of the header.
    AdvComboBox5 = new QComboBox(this);
    AdvComboBox5->setObjectName(QStringLiteral("AdvComboBox5"));
    AdvComboBox5->setEditable(true);
    AdvComboBox5->setToolTip(QStringLiteral("双击查找车牌号码"));
    AdvEdit5 = new QLineEdit(this);
    AdvEdit5->setObjectName(QStringLiteral("AdvEdit5"));
    DateTimePicker1 = DateBox(this, "DateTimePicker1", today);
    const int row = HeaderGrid->rowCount();
    HeaderGrid->addWidget(new QLabel(QStringLiteral("车牌号码："), this), row, 0);
    HeaderGrid->addWidget(AdvComboBox5, row, 1);
    HeaderGrid->addWidget(new QLabel(QStringLiteral("品牌车型："), this), row, 2);
    HeaderGrid->addWidget(AdvEdit5, row, 3);
    HeaderGrid->addWidget(new QLabel(QStringLiteral("交车日期："), this), row, 4);
    HeaderGrid->addWidget(DateTimePicker1, row, 5);

    // The lines.
    repair::RepairLinesPanel::Options lo;
    lo.number = [this] { return Sheet().Number(); };
    lo.warehouse = [this] { return AdvComboBox1->currentText(); };
    lo.customerName = [this] { return AdvEdit1->text(); };
    lo.pricesEditable = HasRight(Right::Kc_RepairPartPrice);
    lo.feesEditable = HasRight(Right::Kc_RepairLabourFee);
    Lines = new repair::RepairLinesPanel(lo, this);
    MainLayout->insertWidget(MainLayout->indexOf(DBGridEh1), Lines, 1);

    // The amounts.
    auto* money = new QGridLayout;
    PartsEdit = MoneyEdit(this, "AdvEdit17", true);
    LabourEdit = MoneyEdit(this, "AdvEdit18", true);
    OtherEdit = MoneyEdit(this, "AdvEdit19", false);
    TotalEdit = MoneyEdit(this, "AdvEdit20", true);
    ReceivedEdit = MoneyEdit(this, "AdvEdit21", false);
    DiscountEdit = MoneyEdit(this, "AdvEdit22", false);
    OwedEdit = MoneyEdit(this, "AdvEdit23", false);
    CheckBox5 = new QCheckBox(QStringLiteral("还款日期"), this);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    DateTimePicker3 = DateBox(this, "DateTimePicker3", today.addMonths(1));
    DateTimePicker3->setEnabled(false);
    const std::pair<const char16_t*, QWidget*> cells[] = {
        {u"配件费用：", PartsEdit},  {u"工时费用：", LabourEdit},   {u"其它费用：", OtherEdit},
        {u"合计费用：", TotalEdit},  {u"实收金额：", ReceivedEdit}, {u"优惠金额：", DiscountEdit},
        {u"欠款金额：", OwedEdit},
    };
    int i = 0;
    for (const auto& c : cells) {
        money->addWidget(new QLabel(QString::fromUtf16(c.first), this), i / 4, 2 * (i % 4));
        money->addWidget(c.second, i / 4, 2 * (i % 4) + 1);
        ++i;
    }
    money->addWidget(CheckBox5, 1, 6);
    money->addWidget(DateTimePicker3, 1, 7);
    MainLayout->insertLayout(MainLayout->indexOf(DBGridEh1) + 1, money);

    CheckBox1 = new QCheckBox(QStringLiteral("保存后继续添加"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(IniFile(SettingsFile()).ReadBool(kForm, QStringLiteral("CheckBox1"), true));
    connect(CheckBox1, &QCheckBox::clicked, this,
            [](bool on) { IniFile(SettingsFile()).WriteBool(kForm, QStringLiteral("CheckBox1"), on); });
    DesignButton = new QToolButton(this);
    DesignButton->setObjectName(QStringLiteral("SpeedButton11"));
    DesignButton->setText(QStringLiteral("设计维修单"));
    connect(DesignButton, &QToolButton::clicked, this, &TF_wx_wxd::DesignRepairClick);

    Options o;
    o.kind.prefix = DocPrefix::RepairOrder;
    o.kind.numberKind = int(SheetKind::PendingRepairOrder);
    o.kind.sheetKind = int(SheetKind::PendingRepairOrder);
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
    Build(o);
    m_customer = std::make_unique<repair::RepairCustomerBlock>(AdvEdit1, AdvEdit3, AdvEdit2, BalanceLabel, AdvEdit4,
                                                               AdvComboBox5, AdvEdit5, this);
    m_customer->IdChanged = [this](const QString& id) {
        CustomerId = id;
        PartyId = id;
    };
    m_customer->Clear();

    // What the repair order does without.
    for (QWidget* w : std::initializer_list<QWidget*>{DBGridEh1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5,
                                                      SpeedButton17, AdvEdit16, AdvEdit14})
        w->hide();
    for (const char* n : {"BarcodeLabel", "AddressLabel"})
        if (auto* l = findChild<QLabel*>(QLatin1String(n))) l->hide();
    if (auto* tools = qobject_cast<QBoxLayout*>(MainLayout->itemAt(MainLayout->indexOf(Lines) - 1)->layout()))
        tools->insertWidget(0, DesignButton);
    if (QLayoutItem* last = MainLayout->itemAt(MainLayout->count() - 1))
        if (auto* bottom = qobject_cast<QBoxLayout*>(last->layout())) bottom->insertWidget(0, CheckBox1);
    DateTimePicker2->setEnabled(false);
    SpeedButton1->setToolTip(QStringLiteral("查找客户"));
    disconnect(Button3, nullptr, this, nullptr);
    connect(Button3, &QPushButton::clicked, this, &TF_wx_wxd::RepairOpenClick);

    connect(Lines, &repair::RepairLinesPanel::LinesChanged, this, &TF_wx_wxd::LinesChanged);
    connect(Lines, &repair::RepairLinesPanel::PartsAdded, this, [this] {
        OtherEdit->setFocus();
        OtherEdit->selectAll();
    });
    for (QLineEdit* e : {OtherEdit, ReceivedEdit, DiscountEdit, OwedEdit}) {
        connect(e, &QLineEdit::textEdited, this, [this, e] { AmountTyped(e); });
        e->installEventFilter(this);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{AdvEdit3, AdvEdit2, AdvEdit5, AdvEdit7, AdvComboBox5})
        w->installEventFilter(this);
    AdvComboBox5->lineEdit()->installEventFilter(this);
    connect(CheckBox5, &QCheckBox::toggled, DateTimePicker3, &QWidget::setEnabled);
    Lines->Reload();
}

TF_wx_wxd::~TF_wx_wxd() = default;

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

void TF_wx_wxd::ClearCustomer()
{
    if (m_customer) m_customer->Clear();
}

void TF_wx_wxd::LoadParty(const QString& id)
{
    // Build() loads no party yet (the block comes after it).
    if (!m_customer) return;
    if (id.isEmpty()) ClearCustomer();
    else m_customer->Load(id);
}

void TF_wx_wxd::ChooseParty()
{
    LookupCustomer(AdvEdit1->text());
}

void TF_wx_wxd::LookupCustomer(const QString& text)
{
    if (m_customer->Lookup(text)) AdvComboBox5->setFocus();
}

void TF_wx_wxd::CarNumberLeft()
{
    m_customer->CarNumberLeft();
}

void TF_wx_wxd::TakeQuotation(const repair::QuotationHeader& q)
{
    m_customer->Load(q.customerId);
    AdvEdit3->setText(q.linkman);
    AdvEdit2->setText(q.tel);
    AdvEdit5->setText(q.carType);
    m_customer->ListCars(q.carNo);
    AdvEdit12->setText(q.remark);
    SelectText(AdvComboBox2, q.handler);
    Lines->Reload();
}

// ---- Lines and amounts

void TF_wx_wxd::AddGoods()
{
    Lines->AddParts();
}

void TF_wx_wxd::LinesChanged()
{
    m_amounts.SetParts(Lines->PartsTotal());
    m_amounts.SetLabour(Lines->LabourTotal());
    AdvComboBox1->setEnabled(Lines->PartCount() == 0);
    ShowRepairAmounts();
}

void TF_wx_wxd::ShowRepairAmounts()
{
    m_showing = true;
    const repair::RepairAmountValues& v = m_amounts.Values();
    const std::pair<QLineEdit*, Currency> shown[] = {{PartsEdit, v.parts},       {LabourEdit, v.labour},
                                                     {OtherEdit, v.other},       {TotalEdit, v.total},
                                                     {ReceivedEdit, v.received}, {DiscountEdit, v.discount},
                                                     {OwedEdit, v.owed}};
    for (const auto& s : shown)
        if (!s.first->hasFocus() || Amount(s.first) != s.second) s.first->setText(s.second.ToString(2));
    m_showing = false;
}

void TF_wx_wxd::AmountTyped(QLineEdit* edit)
{
    if (m_showing) return;
    const Currency v = Amount(edit);
    if (edit == OtherEdit) m_amounts.SetOther(v);
    else if (edit == ReceivedEdit) m_amounts.SetReceived(v);
    else if (edit == DiscountEdit) m_amounts.SetDiscount(v);
    else if (edit == OwedEdit) m_amounts.SetOwed(v);
    ShowRepairAmounts();
}

void TF_wx_wxd::SetOther(Currency v)
{
    m_amounts.SetOther(v);
    ShowRepairAmounts();
}

void TF_wx_wxd::SetReceived(Currency v)
{
    m_amounts.SetReceived(v);
    ShowRepairAmounts();
}

void TF_wx_wxd::SetRepairDiscount(Currency v)
{
    m_amounts.SetDiscount(v);
    ShowRepairAmounts();
}

void TF_wx_wxd::SetOwed(Currency v)
{
    m_amounts.SetOwed(v);
    ShowRepairAmounts();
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
    h.amounts = m_amounts.Values();
    h.repaymentTicked = CheckBox5->isChecked();
    h.repaymentDate = DateTimePicker3->date();
    h.remark = AdvEdit12->text();
    h.userName = CurrentUserName;
    return h;
}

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
        if (CheckBox2->isChecked()) PrintDocument(DocPrefix::RepairOrder, h.id, PrintMode::Print, this);
        if (CheckBox1->isChecked()) NextSheet(true);
    }
    if (saved && !CheckBox1->isChecked()) {
        m_closedOk = true;
        close();
    }
}

bool TF_wx_wxd::PostSheet()
{
    repair::RepairPosting posting(OrderHeader(), repair::RepairSettings::Current(),
                                  [this](const QString& text) { return AskDuringPosting(text); });
    if (!RunPosting(posting)) return false;
    // The balance shown rises by what is owed.
    const Currency shown = BalanceLabel->text() == QStringLiteral("客户预付：") ? -Amount(AdvEdit4) : Amount(AdvEdit4);
    const repair::Balance b = repair::BalanceOf(shown + m_amounts.Values().owed);
    BalanceLabel->setText(b.caption);
    AdvEdit4->setText(b.value.ToString(2));
    return true;
}

void TF_wx_wxd::NextSheet(bool numberUsed)
{
    TDocumentWindow::NextSheet(numberUsed);
    NewRepairOrder();
}

void TF_wx_wxd::NewRepairOrder()
{
    const QDate today = QDate::currentDate();
    ClearCustomer();
    AdvEdit5->clear();
    AdvEdit7->clear();
    AdvEdit12->clear();
    AdvComboBox5->clear();
    AdvComboBox5->setEditText(QString());
    CheckBox5->setChecked(false);
    DateTimePicker1->setDate(today);
    DateTimePicker3->setDate(today.addMonths(1));
    m_amounts.Reset();
    if (Lines) Lines->Reload();
    ShowRepairAmounts();
}

// ---- Open

void TF_wx_wxd::RepairOpenClick()
{
    if (Lines->PartCount() + Lines->ServiceCount() > 0
        && !MsgBox::YesNo(QStringLiteral("打开单据将清除当前已录入的配件和维修项目，是否继续?"), QStringLiteral("系统提示"), this))
        return;
    for (TDMDataset* d : {&DM->ADOQuery1, &DM->ADOQuery2, &DM->ADOQuery3, &DM->ADOQuery4, &DM->ADOQuery5,
                          &DM->ADOQuery6})
        (*d)->Close();
    TF_OpenTempSheet dialog(this);
    dialog.SheetType = int(SheetKind::PendingRepairOrder);
    dialog.SetPages({0, 3});
    dialog.NameLabel->setText(QStringLiteral("客户名称："));
    dialog.Edit2->setText(AdvEdit1->text());
    dialog.SpeedButton6Click();
    if (dialog.exec() != QDialog::Accepted) return;
    const int page = dialog.ChosenPage();
    const QString id = dialog.ChosenId();
    repair::OpenedSheet opened;
    try {
        if (page == 0) {
            opened = repair::OpenPendingRepairOrder(Sheet().Number(), id, CurrentUserName);
            Sheet().Adopt(opened.id, opened.date.isValid() ? opened.date : Sheet().Date());
        } else {
            const QString number = repair::NextRepairOrderNumber(QDate::currentDate());
            opened = repair::CopyQuotationLines(Sheet().Number(), number, id, CurrentUserName);
            Sheet().Adopt(number, QDate::currentDate());
        }
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("打开单据失败"), this);
        return;
    }
    {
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
                CustomerId.clear();
            }
        } catch (const EDatabaseError& e) {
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
    Lines->Reload();
    ReceivedEdit->setFocus();
}

void TF_wx_wxd::DesignRepairClick()
{
    if (!CheckRight(Right::Setup_ReportDesign, this)) return;
    OpenReportDesigner(QStringLiteral("wxd"), this);
}

// ---- Keys and closing

bool TF_wx_wxd::FormKeyDown(QObject* sender, QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_F2: return true;
        case Qt::Key_F4: RepairOpenClick(); return true;
        case Qt::Key_F5: SaveClick(); return true;
        case Qt::Key_F8: Lines->AddFocused(); return true;
        case Qt::Key_F9: Lines->EditFocused(); return true;
        case Qt::Key_F10: Lines->DeleteFocused(); return true;
        default: break;
        }
    }
    return TDocumentWindow::FormKeyDown(sender, event);
}

bool TF_wx_wxd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == AdvComboBox5->lineEdit()) {
        LookupCustomer(AdvComboBox5->currentText());
        return true;
    }
    if (event->type() == QEvent::FocusOut && watched == AdvComboBox5->lineEdit()) CarNumberLeft();
    if (event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent*>(event))) {
        QWidget* next = nullptr;
        if (watched == AdvEdit3) next = AdvEdit2;
        else if (watched == AdvEdit2) next = AdvComboBox5;
        else if (watched == AdvComboBox5 || watched == AdvComboBox5->lineEdit()) next = AdvEdit5;
        else if (watched == AdvEdit5) next = AdvEdit7;
        else if (watched == AdvEdit7) next = DateTimePicker1;
        else if (watched == OtherEdit) next = ReceivedEdit;
        else if (watched == ReceivedEdit) next = DiscountEdit;
        else if (watched == DiscountEdit) next = AdvComboBox3;
        if (next) {
            next->setFocus();
            if (auto* e = qobject_cast<QLineEdit*>(next)) e->selectAll();
            return true;
        }
    }
    return TDocumentWindow::eventFilter(watched, event);
}

bool TF_wx_wxd::FormCloseQuery()
{
    if (m_closedOk) return true;
    return repair::MayCloseSheet(this, Lines->PartCount(), Sheet().Number(), QStringLiteral("是否确认要退出维修单?"));
}

void TF_wx_wxd::FormClose()
{
    DM->ADOWX1->Close();
    DM->ADOWX2->Close();
    TDocumentWindow::FormClose();
}
