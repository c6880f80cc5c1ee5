#include "repair/TF_wx_Quotations.h"

#include "appkit/PrintDispatch.h"
#include "appkit/WaitCursor.h"
#include "appkit/auth/CheckRight.h"
#include "core/Kinds.h"
#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/dm/TDM.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "repair/RepairCustomerBlock.h"
#include "repair/RepairEntry.h"
#include "repair/RepairLinesPanel.h"
#include "repair/SheetParts.h"
#include "repair/TF_wx_wxd.h"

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

const QString kForm = QStringLiteral("F_wx_Quotations");

} // namespace

using repair::Amount;
using repair::IsEnter;
using repair::MoneyEdit;
using repair::SettingsFile;

TF_wx_Quotations::TF_wx_Quotations(QWidget* parent) : TDocumentWindow(kForm, QStringLiteral("估价单"), parent)
{
    resize(960, 660);

    // The car row of the header.
    AdvComboBox5 = new QComboBox(this);
    AdvComboBox5->setObjectName(QStringLiteral("AdvComboBox5"));
    AdvComboBox5->setEditable(true);
    AdvComboBox5->setToolTip(QStringLiteral("双击查找车牌号码"));
    AdvEdit5 = new QLineEdit(this);
    AdvEdit5->setObjectName(QStringLiteral("AdvEdit5"));
    const int row = HeaderGrid->rowCount();
    HeaderGrid->addWidget(new QLabel(QStringLiteral("车牌号码："), this), row, 0);
    HeaderGrid->addWidget(AdvComboBox5, row, 1);
    HeaderGrid->addWidget(new QLabel(QStringLiteral("品牌车型："), this), row, 2);
    HeaderGrid->addWidget(AdvEdit5, row, 3);

    // The lines, in their quotation form.
    repair::RepairLinesPanel::Options lo;
    lo.partsCaption = QStringLiteral("待换配件");
    lo.mechanicColumn = false;
    lo.replaceColumn = true;
    lo.number = [this] { return Sheet().Number(); };
    lo.warehouse = [] { return QString(); };
    lo.customerName = [this] { return AdvEdit1->text(); };
    lo.pickerCaption = QStringLiteral("选择配件");
    lo.pickerSearchesFirst = true;
    lo.pickerHidesMaker = true;
    Lines = new repair::RepairLinesPanel(lo, this);
    MainLayout->insertWidget(MainLayout->indexOf(DBGridEh1), Lines, 1);

    // The estimates.
    auto* money = new QHBoxLayout;
    PartsEdit = MoneyEdit(this, "AdvEdit17", true);
    LabourEdit = MoneyEdit(this, "AdvEdit18", true);
    OtherEdit = MoneyEdit(this, "AdvEdit19", false);
    TotalEdit = MoneyEdit(this, "AdvEdit20", true);
    const std::pair<const char16_t*, QWidget*> cells[] = {{u"配件估价：", PartsEdit},
                                                          {u"工时估价：", LabourEdit},
                                                          {u"其它费用：", OtherEdit},
                                                          {u"合计费用：", TotalEdit}};
    for (const auto& c : cells) {
        money->addWidget(new QLabel(QString::fromUtf16(c.first), this));
        money->addWidget(c.second);
    }
    MainLayout->insertLayout(MainLayout->indexOf(DBGridEh1) + 1, money);

    CheckBox1 = new QCheckBox(QStringLiteral("保存后继续添加"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(IniFile(SettingsFile()).ReadBool(kForm, QStringLiteral("CheckBox1"), true));
    connect(CheckBox1, &QCheckBox::clicked, this,
            [](bool on) { IniFile(SettingsFile()).WriteBool(kForm, QStringLiteral("CheckBox1"), on); });
    RepairButton = new QPushButton(QStringLiteral("生成维修单"), this);
    RepairButton->setObjectName(QStringLiteral("Button4"));
    connect(RepairButton, &QPushButton::clicked, this, &TF_wx_Quotations::MakeRepairOrderClick);
    DesignButton = new QToolButton(this);
    DesignButton->setObjectName(QStringLiteral("SpeedButton11"));
    DesignButton->setText(QStringLiteral("设计估价单"));
    connect(DesignButton, &QToolButton::clicked, this, &TF_wx_Quotations::DesignQuotationClick);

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
    m_customer = std::make_unique<repair::RepairCustomerBlock>(AdvEdit1, AdvEdit3, AdvEdit2, BalanceLabel, AdvEdit4,
                                                               AdvComboBox5, AdvEdit5, this);
    m_customer->IdChanged = [this](const QString& id) {
        CustomerId = id;
        PartyId = id;
    };
    m_customer->Clear();

    // What the quotation does without: the warehouse, the address, the base's line grid and its
    // tools; the invoice's place holds the fault.
    for (QWidget* w : std::initializer_list<QWidget*>{DBGridEh1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5,
                                                      SpeedButton17, AdvEdit16, AdvEdit14, AdvComboBox1})
        w->hide();
    for (const char* n : {"BarcodeLabel", "AddressLabel", "WareLabel"})
        if (auto* l = findChild<QLabel*>(QLatin1String(n))) l->hide();
    if (auto* l = findChild<QLabel*>(QStringLiteral("InvoiceLabel"))) l->setText(QStringLiteral("故障问题："));
    if (auto* l = findChild<QLabel*>(QStringLiteral("RemarkLabel"))) l->setText(QStringLiteral("备注说明："));
    FaultEdit = AdvEdit7;
    FaultEdit->setObjectName(QStringLiteral("AdvEdit8q"));
    if (auto* tools = qobject_cast<QBoxLayout*>(MainLayout->itemAt(MainLayout->indexOf(Lines) - 1)->layout()))
        tools->insertWidget(0, DesignButton);
    if (QLayoutItem* last = MainLayout->itemAt(MainLayout->count() - 1))
        if (auto* bottom = qobject_cast<QBoxLayout*>(last->layout())) {
            bottom->insertWidget(0, CheckBox1);
            const int save = bottom->indexOf(Button1);
            bottom->insertWidget(save >= 0 ? save + 1 : bottom->count(), RepairButton);
        }
    DateTimePicker2->setEnabled(false);
    SpeedButton1->setToolTip(QStringLiteral("查找客户"));

    connect(Lines, &repair::RepairLinesPanel::LinesChanged, this, &TF_wx_Quotations::LinesChanged);
    connect(Lines, &repair::RepairLinesPanel::PartsAdded, this, [this] {
        OtherEdit->setFocus();
        OtherEdit->selectAll();
    });
    connect(OtherEdit, &QLineEdit::textEdited, this, [this] {
        if (m_showing) return;
        m_amounts.SetOther(Amount(OtherEdit));
        ShowEstimates();
    });
    for (QWidget* w : std::initializer_list<QWidget*>{AdvEdit3, AdvEdit2, AdvEdit5, AdvEdit6, DateTimePicker2,
                                                      AdvComboBox5, AdvComboBox5->lineEdit()})
        w->installEventFilter(this);
    Lines->Reload();
}

TF_wx_Quotations::~TF_wx_Quotations() = default;

// ---- Customer and car

void TF_wx_Quotations::LoadParty(const QString& id)
{
    // Build() loads no party yet (the block comes after it).
    if (!m_customer) return;
    if (id.isEmpty())
        m_customer->Clear();
    else
        m_customer->Load(id);
}

void TF_wx_Quotations::ChooseParty()
{
    LookupCustomer(AdvEdit1->text());
}

void TF_wx_Quotations::LookupCustomer(const QString& text)
{
    if (m_customer->Lookup(text)) AdvComboBox5->setFocus();
}

void TF_wx_Quotations::CarNumberLeft()
{
    m_customer->CarNumberLeft();
}

// ---- Lines and estimates

void TF_wx_Quotations::AddGoods()
{
    Lines->AddParts();
}

void TF_wx_Quotations::LinesChanged()
{
    m_amounts.SetParts(Lines->PartsTotal());
    m_amounts.SetLabour(Lines->LabourTotal());
    ShowEstimates();
}

void TF_wx_Quotations::ShowEstimates()
{
    m_showing = true;
    const repair::RepairAmountValues& v = m_amounts.Values();
    const std::pair<QLineEdit*, Currency> shown[] = {
        {PartsEdit, v.parts}, {LabourEdit, v.labour}, {OtherEdit, v.other}, {TotalEdit, v.total}};
    for (const auto& s : shown)
        if (!s.first->hasFocus() || Amount(s.first) != s.second) s.first->setText(s.second.ToString(2));
    m_showing = false;
}

void TF_wx_Quotations::SetOther(Currency v)
{
    m_amounts.SetOther(v);
    ShowEstimates();
}

// ---- Save

repair::QuotationHeader TF_wx_Quotations::QuotationHeader() const
{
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
    h.other = m_amounts.Values().other;
    h.handler = AdvComboBox2->currentText();
    h.remark = AdvEdit12->text();
    return h;
}

bool TF_wx_Quotations::CheckAndRefresh()
{
    if (const auto refusal = repair::CheckQuotation(QuotationHeader(), Lines->PartCount(), Lines->ServiceCount())) {
        MsgBox::Info(refusal->message, QStringLiteral("系统信息"), this);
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
        if (const auto c = repair::ReadCustomer(CustomerId)) AdvEdit1->setText(c->name);
    } catch (const EDatabaseError&) {
    }
    return true;
}

bool TF_wx_Quotations::Save(const QString& moveLinesTo)
{
    try {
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
    const QString id = Sheet().Number();
    if (!Save(QString())) {
        Lines->Reload();
        return;
    }
    // The print shows the quotation as saved (its rows, by number).
    if (CheckBox2->isChecked()) PrintDocument(DocPrefix::Quotation, id, PrintMode::Preview, this);
    if (CheckBox1->isChecked()) {
        NextSheet(true);
        return;
    }
    m_closedOk = true;
    close();
}

void TF_wx_Quotations::MakeRepairOrderClick()
{
    if (!CheckAndRefresh()) return;
    if (!MsgBox::YesNo(QStringLiteral("确认要生成维修单吗?"), QStringLiteral("系统提示"), this)) return;
    // The repair order takes its own number first: the lines move to it with the save.
    std::unique_ptr<TF_wx_wxd> order = TF_wx_wxd::FromRegistry(window());
    if (!order) return;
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
    order->ShowModal();
    order.reset();
    close();
}

void TF_wx_Quotations::DesignQuotationClick()
{
    if (!CheckRight(Right::Setup_ReportDesign, this)) return;
    OpenReportDesigner(QStringLiteral("gjd"), this);
}

void TF_wx_Quotations::NextSheet(bool numberUsed)
{
    TDocumentWindow::NextSheet(numberUsed);
    NewQuotation();
}

void TF_wx_Quotations::NewQuotation()
{
    if (m_customer) m_customer->Clear();
    AdvEdit5->clear();
    FaultEdit->clear();
    AdvEdit12->clear();
    AdvComboBox5->clear();
    AdvComboBox5->setEditText(QString());
    m_amounts.Reset();
    if (Lines) Lines->Reload();
    ShowEstimates();
}

// ---- Keys and closing

bool TF_wx_Quotations::FormKeyDown(QObject* sender, QKeyEvent* event)
{
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_F2:
        case Qt::Key_F4:
            return true;
        case Qt::Key_F5:
            SaveClick();
            return true;
        case Qt::Key_F8:
            Lines->AddFocused();
            return true;
        case Qt::Key_F9:
            Lines->EditFocused();
            return true;
        case Qt::Key_F10:
            Lines->DeleteFocused();
            return true;
        default:
            break;
        }
    }
    return TDocumentWindow::FormKeyDown(sender, event);
}

bool TF_wx_Quotations::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == AdvComboBox5->lineEdit()) {
        LookupCustomer(AdvComboBox5->currentText());
        return true;
    }
    if (event->type() == QEvent::FocusOut && watched == AdvComboBox5->lineEdit()) CarNumberLeft();
    if (event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent*>(event))) {
        QWidget* next = nullptr;
        if (watched == AdvEdit3)
            next = AdvEdit2;
        else if (watched == AdvEdit2)
            next = AdvComboBox5;
        else if (watched == AdvComboBox5 || watched == AdvComboBox5->lineEdit())
            next = AdvEdit5;
        else if (watched == AdvEdit5)
            next = FaultEdit;
        else if (watched == AdvEdit6 || watched == DateTimePicker2)
            next = AdvEdit2;
        if (next) {
            next->setFocus();
            if (auto* e = qobject_cast<QLineEdit*>(next)) e->selectAll();
            return true;
        }
    }
    return TDocumentWindow::eventFilter(watched, event);
}

bool TF_wx_Quotations::FormCloseQuery()
{
    if (m_closedOk) return true;
    return repair::MayCloseSheet(this, Lines->PartCount(), Sheet().Number(), QStringLiteral("是否确认要退出估价单?"));
}

void TF_wx_Quotations::FormClose()
{
    DM->ADOWX1->Close();
    DM->ADOWX2->Close();
    TDocumentWindow::FormClose();
}
