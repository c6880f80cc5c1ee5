/*
 * Holds what repair sheets share on top of TDocumentWindow: the car row, the panel of part and
 * service lines, the amount boxes, the customer block and the keys. MakeCarRow, MakeLines,
 * MakeSaveBox and MakeDesignButton have to run before FinishSheet, which places, connects or hides
 * what they made. Amounts take one path: the panel's totals and the typed other amount go into
 * m_amounts, and ShowAmounts writes its values back to the boxes. Customer and car actions are
 * passed on to RepairCustomerBlock.
 */
#include "repair/RepairSheetWindow.h"

#include "appkit/PrintDispatch.h"
#include "appkit/auth/CheckRight.h"
#include "core/auth/Rights.h"
#include "core/dm/TDM.h"
#include "platform/IniFile.h"
#include "platform/TypedNumber.h"
#include "platform/widgets/DataGrid.h"
#include "repair/RepairCustomerBlock.h"
#include "repair/SheetParts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace repair {

// Creates no widgets; the form name is kept because it is also the settings section of CheckBox1.
RepairSheetWindow::RepairSheetWindow(const QString& formName, const QString& caption, QWidget* parent)
    : TDocumentWindow(formName, caption, parent), m_form(formName)
{
}

RepairSheetWindow::~RepairSheetWindow() = default;

// ---- Building

int RepairSheetWindow::MakeCarRow()
{
    AdvComboBox5 = new QComboBox(this);
    AdvComboBox5->setObjectName(QStringLiteral("AdvComboBox5"));
    AdvComboBox5->setEditable(true);
    AdvComboBox5->setToolTip(QStringLiteral("双击查找车牌号码"));
    AdvEdit5 = new QLineEdit(this);
    AdvEdit5->setObjectName(QStringLiteral("AdvEdit5"));
    // Read before anything is added, so all four widgets share one new row below the existing
    // ones. It is returned so that the caller can go on filling that row.
    const int row = HeaderGrid->rowCount();
    HeaderGrid->addWidget(new QLabel(QStringLiteral("车牌号码："), this), row, 0);
    HeaderGrid->addWidget(AdvComboBox5, row, 1);
    HeaderGrid->addWidget(new QLabel(QStringLiteral("品牌车型："), this), row, 2);
    HeaderGrid->addWidget(AdvEdit5, row, 3);
    return row;
}

void RepairSheetWindow::MakeLines(const RepairLinesPanel::Options& options)
{
    Lines = new RepairLinesPanel(options, this);
    // Inserted at the grid's own index, the panel lands directly before DBGridEh1 and directly
    // after whatever preceded the grid. FinishSheet relies on this when it looks for the tool row
    // at indexOf(Lines) - 1.
    MainLayout->insertWidget(MainLayout->indexOf(DBGridEh1), Lines, 1);
    PartsEdit = MoneyEdit(this, "AdvEdit17", true);
    LabourEdit = MoneyEdit(this, "AdvEdit18", true);
    OtherEdit = MoneyEdit(this, "AdvEdit19", false);
    TotalEdit = MoneyEdit(this, "AdvEdit20", true);
}

void RepairSheetWindow::MakeSaveBox()
{
    CheckBox1 = new QCheckBox(QStringLiteral("保存后继续添加"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Ticked when nothing has been stored yet for this form.
    CheckBox1->setChecked(IniFile(SettingsFile()).ReadBool(m_form, QStringLiteral("CheckBox1"), true));
    // clicked, unlike toggled, is not emitted by setChecked, so only the operator's own choice is
    // stored.
    connect(CheckBox1, &QCheckBox::clicked, this,
            [form = m_form](bool on) { IniFile(SettingsFile()).WriteBool(form, QStringLiteral("CheckBox1"), on); });
}

void RepairSheetWindow::MakeDesignButton(const QString& caption, const QString& report)
{
    // Kept for DesignSheetClick, which opens the designer on this report. The button enters a
    // layout only in FinishSheet.
    m_report = report;
    DesignButton = new QToolButton(this);
    DesignButton->setObjectName(QStringLiteral("SpeedButton11"));
    DesignButton->setText(caption);
    connect(DesignButton, &QToolButton::clicked, this, &RepairSheetWindow::DesignSheetClick);
}

void RepairSheetWindow::FinishSheet(std::initializer_list<QWidget*> hidden,
                                    std::initializer_list<const char*> hiddenLabels)
{
    // The block works on the car widgets too, so MakeCarRow must have made them by now.
    m_customer = std::make_unique<RepairCustomerBlock>(AdvEdit1, AdvEdit3, AdvEdit2, BalanceLabel, AdvEdit4,
                                                       AdvComboBox5, AdvEdit5, this);
    // Set before Clear(), so that an id reported from there on reaches the window. CustomerId and
    // PartyId are always set together here.
    m_customer->IdChanged = [this](const QString& id) {
        CustomerId = id;
        PartyId = id;
    };
    m_customer->Clear();

    // What a repair sheet does without: the base's line grid and its tools, the barcode and the
    // address.
    for (QWidget* w : std::initializer_list<QWidget*>{DBGridEh1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5,
                                                      SpeedButton17, AdvEdit16, AdvEdit14})
        w->hide();
    // The two lists keep their layouts under their own names: the base's unused grid goes by
    // another, so that it neither overwrites nor takes the part list's layout.
    DBGridEh1->setObjectName(QStringLiteral("SheetLines"));
    for (QWidget* w : hidden) w->hide();
    // These labels are found by object name; a name that is not found is passed over.
    for (const char* n : {"BarcodeLabel", "AddressLabel"})
        if (auto* l = findChild<QLabel*>(QLatin1String(n))) l->hide();
    for (const char* n : hiddenLabels)
        if (auto* l = findChild<QLabel*>(QLatin1String(n))) l->hide();
    // The item just before the panel is taken as the tool row. If it holds no box layout the cast
    // gives null and the button is not placed.
    if (auto* tools = qobject_cast<QBoxLayout*>(MainLayout->itemAt(MainLayout->indexOf(Lines) - 1)->layout()))
        tools->insertWidget(0, DesignButton);
    // The last item of the main layout is taken as the bottom row, under the same condition.
    if (QLayoutItem* last = MainLayout->itemAt(MainLayout->count() - 1))
        if (auto* bottom = qobject_cast<QBoxLayout*>(last->layout())) bottom->insertWidget(0, CheckBox1);
    DateTimePicker2->setEnabled(false);
    SpeedButton1->setToolTip(QStringLiteral("查找客户"));

    connect(Lines, &RepairLinesPanel::LinesChanged, this, &RepairSheetWindow::LinesChanged);
    // Once parts are in, the operator goes on with the other amount, selected so that typing
    // replaces it.
    connect(Lines, &RepairLinesPanel::PartsAdded, this, [this] {
        OtherEdit->setFocus();
        OtherEdit->selectAll();
    });
    // An editable combo box and its inner line edit are separate objects to an event filter, so
    // both are watched.
    for (QWidget* w : std::initializer_list<QWidget*>{AdvEdit3, AdvEdit2, AdvEdit5, AdvComboBox5, AdvComboBox5->lineEdit(),
                                                      OtherEdit})
        w->installEventFilter(this);
}

// ---- Customer and car

void RepairSheetWindow::LoadParty(const QString& id)
{
    // Build() loads no party yet (the block comes after it).
    if (!m_customer) return;
    // An empty id means no customer and empties the block instead of loading.
    if (id.isEmpty())
        m_customer->Clear();
    else
        m_customer->Load(id);
}

void RepairSheetWindow::ChooseParty()
{
    LookupCustomer(AdvEdit1->text());
}

void RepairSheetWindow::LookupCustomer(const QString& text)
{
    // Focus moves on to the car number only when the lookup succeeds; otherwise it is left alone.
    if (m_customer->Lookup(text)) AdvComboBox5->setFocus();
}

void RepairSheetWindow::CarNumberLeft()
{
    m_customer->CarNumberLeft();
}

// ---- Lines and amounts

void RepairSheetWindow::AddGoods()
{
    Lines->AddParts();
}

void RepairSheetWindow::LinesChanged()
{
    // Only parts and labour are replaced; the other amount stays as last set through SetOther.
    m_amounts.SetLines(Lines->PartsTotal(), Lines->LabourTotal());
    ShowAmounts();
}

// The one pairing of boxes with their amounts. ShowAmounts, TypedAmount and eventFilter all go
// through it, so a box left out here is neither refreshed nor restored.
QList<std::pair<QLineEdit*, Currency>> RepairSheetWindow::AmountBoxes() const
{
    const RepairAmountValues& v = m_amounts.Values();
    return {{PartsEdit, v.parts}, {LabourEdit, v.labour}, {OtherEdit, v.other}, {TotalEdit, v.total}};
}

void RepairSheetWindow::ShowAmounts()
{
    // Raised while the program itself sets texts, to tell that apart from typing.
    m_showing = true;
    // A focused box that already reads as the right amount is left alone: rewriting a typed 12.5
    // as 12.50 would move the cursor while the operator is still typing.
    for (const auto& [box, value] : AmountBoxes())
        if (!box->hasFocus() || Amount(box) != value) box->setText(value.ToString(2));
    m_showing = false;
}

// Returns the amount typed in `box`, or nullopt after telling the operator it is not valid; the
// caller must then stop.
std::optional<Currency> RepairSheetWindow::TypedAmount(QLineEdit* box)
{
    const QString text = box->text().trimmed();
    // An empty box or a lone point counts as 0, not as a mistake.
    if (text.isEmpty() || text == QLatin1String(".")) return Currency();
    TypedNumber::Rule rule;
    rule.lowest = Currency();
    // In cents, as the boxes show them and the order books them.
    rule.exact = true;
    // More than two decimals are refused, not rounded: 12.345 differs from its rounded value,
    // while 12.5 equals 12.50 and passes. The lowest value of 0 rules out negatives.
    if (const std::optional<Currency> v = TypedNumber::Read(text, rule); v && v->Rounded(2) == *v) return v;
    // Puts the last accepted amount back before the message appears, so the refused text does not
    // stay in the box.
    for (const auto& [shown, value] : AmountBoxes())
        if (shown == box) {
            m_showing = true;
            box->setText(value.ToString(2));
            m_showing = false;
        }
    MsgBox::Info(TypedNumber::InvalidMessage(), QStringLiteral("系统信息"), this);
    box->setFocus();
    box->selectAll();
    return std::nullopt;
}

void RepairSheetWindow::SetOther(Currency v)
{
    m_amounts.SetOther(v);
    ShowAmounts();
}

void RepairSheetWindow::ClearSheet()
{
    // The customer block and the panel are tested because neither exists until FinishSheet and
    // MakeLines have run.
    if (m_customer) m_customer->Clear();
    AdvEdit5->clear();
    AdvEdit7->clear();
    AdvEdit12->clear();
    AdvComboBox5->clear();
    AdvComboBox5->setEditText(QString());
    // Reset before the panel reloads, so that totals arriving through LinesChanged during Reload
    // are not wiped afterwards.
    m_amounts.Reset();
    if (Lines) Lines->Reload();
    ShowAmounts();
}

void RepairSheetWindow::DesignSheetClick()
{
    if (!CheckRight(Right::Setup_ReportDesign, this)) return;
    OpenReportDesigner(m_report, this);
}

// ---- Keys and closing

bool RepairSheetWindow::FormKeyDown(QObject* sender, QKeyEvent* event)
{
    // The keypad modifier is let through as well; with Shift, Ctrl or Alt the keys go to the base
    // class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        // Taken without doing anything, so the base class does not see F2.
        case Qt::Key_F2: return true;
        case Qt::Key_F4: OpenKey(); return true;
        case Qt::Key_F5: SaveClick(); return true;
        case Qt::Key_F8: Lines->AddFocused(); return true;
        case Qt::Key_F9: Lines->EditFocused(); return true;
        case Qt::Key_F10: Lines->DeleteFocused(); return true;
        default: break;
        }
    }
    return TDocumentWindow::FormKeyDown(sender, event);
}

// Names the box that follows `watched` on Enter, for boxes outside the fixed chain in eventFilter.
// Null leaves the key to the base class.
QWidget* RepairSheetWindow::NextOnEnter(QObject* watched) const
{
    Q_UNUSED(watched);
    return nullptr;
}

bool RepairSheetWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The double click arrives at the inner line edit, not at the combo box. Returning true also
    // keeps the edit from selecting a word.
    if (event->type() == QEvent::MouseButtonDblClick && watched == AdvComboBox5->lineEdit()) {
        LookupCustomer(AdvComboBox5->currentText());
        return true;
    }
    if (event->type() == QEvent::FocusOut && watched == AdvComboBox5->lineEdit()) CarNumberLeft();
    // A typed amount is shown with its two decimals once the box is left, as every amount is.
    if (event->type() == QEvent::FocusOut)
        for (const auto& [box, value] : AmountBoxes())
            if (watched == box && !box->isReadOnly()) {
                // Qt has already taken the focus from the box when FocusOut arrives, so
                // ShowAmounts no longer spares it and 12.5 becomes 12.50.
                ShowAmounts();
                break;
            }
    // Enter walks AdvEdit3, AdvEdit2, AdvComboBox5, AdvEdit5, AdvEdit7; other widgets ask
    // NextOnEnter. The key is consumed only when there is a next box.
    if (event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent*>(event))) {
        QWidget* next = nullptr;
        if (watched == AdvEdit3) next = AdvEdit2;
        else if (watched == AdvEdit2) next = AdvComboBox5;
        else if (watched == AdvComboBox5 || watched == AdvComboBox5->lineEdit()) next = AdvEdit5;
        else if (watched == AdvEdit5) next = AdvEdit7;
        else next = NextOnEnter(watched);
        if (next) {
            next->setFocus();
            if (auto* e = qobject_cast<QLineEdit*>(next)) e->selectAll();
            return true;
        }
    }
    return TDocumentWindow::eventFilter(watched, event);
}

bool RepairSheetWindow::FormCloseQuery()
{
    // Once m_closedOk is set the window closes without a question.
    if (m_closedOk) return true;
    return MayCloseSheet(this, Lines->PartCount(), Sheet().Number(), Opts().closeQuestion);
}

void RepairSheetWindow::FormClose()
{
    // These two queries belong to DM, not to the window, so they would stay open after it if not
    // closed here.
    DM->ADOWX1->Close();
    DM->ADOWX2->Close();
    TDocumentWindow::FormClose();
}

} // namespace repair
