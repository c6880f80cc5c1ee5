/*
 * Builds three small input dialogs on one frame. The base constructor lays out the goods group, an
 * empty body and the two buttons; each derived constructor then fills the body through AddRow and
 * installs the base's event filter on its input fields. A caller fills the labels with SetGoods,
 * sets ShelfLifeDays where there is one before it presets or shows a date, runs the dialog and
 * reads the fields back. Enter in a filtered field goes through eventFilter to EnterIn, which
 * moves the focus on or presses the save button.
 */
#include "appkit/dialogs/LotDialogs.h"
#include "appkit/pickers/LineValues.h"
#include "platform/widgets/DateEdit.h"

#include <QDateEdit>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by the date fields and the expiry label, so both show a date in the same form.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QDateEdit* MakeDate(const char* name, QWidget* parent)
{
    auto* d = new DateEdit(QDate::currentDate(), parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(kDateFormat);
    d->setCalendarPopup(true);
    return d;
}

QLabel* Hint(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("Label9"));
    return l;
}

// The field is moved from its first parent into the row widget, so the row owns it from then on.
// Pointers kept by the dialog stay valid, as the row itself lives as long as the dialog.
QWidget* LabelledRow(const QString& caption, QWidget* field, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(caption, row));
    field->setParent(row);
    h->addWidget(field, 1);
    return row;
}

} // namespace

TLotDialogBase::TLotDialogBase(const QString& formName, const QString& caption, const QStringList& pairCaptions,
                               QWidget* parent)
    : QDialog(parent)
{
    setObjectName(formName);
    setWindowTitle(caption);
    setModal(true);

    GroupBox1 = new QGroupBox(QStringLiteral("药品信息"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(GroupBox1);
    // Addresses of the members, so that the loop can create the value labels and store them by
    // index.
    QLabel** values[] = {&Label5, &Label6, &Label7, &Label8};
    // Two pairs fit on a grid row. For i = 3 the caption is Label4 in row 1, column 2, and the
    // value is Label8 in row 1, column 3. A caption list shorter than four leaves the remaining
    // captions empty.
    for (int i = 0; i < 4; ++i) {
        auto* cap = new QLabel(pairCaptions.value(i), GroupBox1);
        cap->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        auto* val = new QLabel(GroupBox1);
        val->setObjectName(QStringLiteral("Label%1").arg(i + 5));
        *values[i] = val;
        grid->addWidget(cap, i / 2, (i % 2) * 2);
        grid->addWidget(val, i / 2, (i % 2) * 2 + 1);
    }

    Button1 = new QPushButton(QStringLiteral("保存(F5)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // QDialog would otherwise let Enter press one of these buttons, while here Enter belongs to
    // the field order in EnterIn.
    for (QPushButton* b : {Button1, Button2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* col = new QVBoxLayout(this);
    col->addWidget(GroupBox1);
    // Sits between the group and the buttons and is still empty here; the order of the AddRow
    // calls is the order of the rows on screen.
    m_body = new QVBoxLayout;
    col->addLayout(m_body);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    col->addLayout(buttons);
}

void TLotDialogBase::SetGoods(const QString& code, const QString& name, const QString& third, const QString& packSize)
{
    Label5->setText(code);
    Label6->setText(name);
    Label7->setText(third);
    Label8->setText(packSize);
}

void TLotDialogBase::AddRow(QWidget* row)
{
    m_body->addWidget(row);
}

// F5 arrives here once the focused field has left it unhandled. Going through click() gives it the
// same path as the mouse; Esc is left to QDialog.
void TLotDialogBase::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        Button1->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Both Enter keys are swallowed for a filtered field, even if EnterIn does nothing with it, so
// they never reach QDialog's own Enter handling.
bool TLotDialogBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EnterIn(watched);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- TF_Yxq ----------------------------------------------------------------------------------

TF_Yxq::TF_Yxq(QWidget* parent)
    : TLotDialogBase(QStringLiteral("F_Yxq"), QStringLiteral("药品保质期"),
                     {QStringLiteral("药品编码："), QStringLiteral("药品名称："), QStringLiteral("有效天数："),
                      QStringLiteral("规    格：")},
                     parent)
{
    AddRow(Hint(QStringLiteral("该药品有[保质期]请输入药品的生产日期"), this));
    DateTimePicker1 = MakeDate("DateTimePicker1", this);
    AddRow(LabelledRow(QStringLiteral("生产日期："), DateTimePicker1, this));
    Label10 = new QLabel(QStringLiteral("过期日期："), this);
    Label10->setObjectName(QStringLiteral("Label10"));
    AddRow(Label10);
    DateTimePicker1->installEventFilter(this);
    // Only a change of date triggers this. Until then Label10 holds its caption, so a caller that
    // keeps today's date has to call ShowExpiry itself after setting ShelfLifeDays.
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, [this] { ShowExpiry(); });
    DateTimePicker1->setFocus();
}

void TF_Yxq::ShowExpiry()
{
    // Counts calendar days: production on 1 March with 30 days gives 31 March. The date replaces
    // the whole label text, caption included.
    Label10->setText(DateTimePicker1->date().addDays(ShelfLifeDays).toString(kDateFormat));
}

QDate TF_Yxq::ProductionDate() const
{
    return DateTimePicker1->date();
}

QString TF_Yxq::ExpiryText() const
{
    // Reads the label back instead of calculating, so it is a date only after ShowExpiry has run.
    return Label10->text();
}

void TF_Yxq::EnterIn(QObject* watched)
{
    if (watched == DateTimePicker1) Button1->click();
}

// --- TFph ------------------------------------------------------------------------------------

TFph::TFph(QWidget* parent)
    : TLotDialogBase(QStringLiteral("Fph"), QStringLiteral("药品保质期"),
                     {QStringLiteral("药品编码："), QStringLiteral("药品名称："), QStringLiteral("有效天数："),
                      QStringLiteral("药品规格：")},
                     parent)
{
    AddRow(Hint(QStringLiteral("该药品有[保质期]请输入药品的生产日期、批号、有效期"), this));
    DateTimePicker1 = MakeDate("DateTimePicker1", this);
    AddRow(LabelledRow(QStringLiteral("生产日期："), DateTimePicker1, this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(kBatchLength);
    AddRow(LabelledRow(QStringLiteral("生产批号："), Edit1, this));
    DateTimePicker2 = MakeDate("DateTimePicker2", this);
    AddRow(LabelledRow(QStringLiteral("有效期至："), DateTimePicker2, this));
    for (QWidget* w : {static_cast<QWidget*>(DateTimePicker1), static_cast<QWidget*>(Edit1),
                       static_cast<QWidget*>(DateTimePicker2)})
        w->installEventFilter(this);
    // Connected after the fields got their first values, so a new dialog proposes no batch until
    // the date changes or SetProductionDate is called.
    connect(DateTimePicker1, &QDateEdit::dateChanged, this, &TFph::ProductionChanged);
    DateTimePicker1->setFocus();
}

void TFph::SetProductionDate(const QDate& date)
{
    // setDate emits no dateChanged when the date stays the same, which happens when the preset is
    // today. The proposal is then made by a direct call; otherwise the signal makes it, so it runs
    // once either way.
    if (DateTimePicker1->date() == date)
        ProductionChanged(date);
    else
        DateTimePicker1->setDate(date);
}

// Proposes year and month as the batch, so a date in March gives six digits ending in 03, and the
// shelf life as the expiry. A later change of the production date overwrites what was typed in
// both fields. ShelfLifeDays has to be set before this runs.
void TFph::ProductionChanged(const QDate& date)
{
    Edit1->setText(date.toString(QStringLiteral("yyyyMM")));
    DateTimePicker2->setDate(date.addDays(ShelfLifeDays));
}

QDate TFph::ProductionDate() const
{
    return DateTimePicker1->date();
}

QDate TFph::ExpiryDate() const
{
    return DateTimePicker2->date();
}

QString TFph::Batch() const
{
    return Edit1->text();
}

// Walks production date, batch, expiry, and saves from the last one.
void TFph::EnterIn(QObject* watched)
{
    if (watched == DateTimePicker1)
        Edit1->setFocus();
    else if (watched == Edit1)
        DateTimePicker2->setFocus();
    else if (watched == DateTimePicker2)
        Button1->click();
}

// --- TF_Cbj ----------------------------------------------------------------------------------

TF_Cbj::TF_Cbj(QWidget* parent)
    : TLotDialogBase(QStringLiteral("F_Cbj"), QStringLiteral("输入成本价"),
                     {QStringLiteral("药品编码："), QStringLiteral("药品名称："), QStringLiteral("药品单位："),
                      QStringLiteral("规    格：")},
                     parent)
{
    auto* notice = new QLabel(QStringLiteral("本药品采用的是“手工指定成本”，请输入成本价。如果成本价有\r\n"
                                             "改变请到“库存综合统计”中修改。"),
                              this);
    notice->setObjectName(QStringLiteral("Label9"));
    AddRow(notice);
    AdvEdit1 = new QLineEdit(QStringLiteral("0.00"), this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    auto* v = new QDoubleValidator(0, 1e12, 2, AdvEdit1); // two decimals: a third is not taken
    // Standard notation keeps out exponents such as 1e5.
    v->setNotation(QDoubleValidator::StandardNotation);
    // The C locale makes the point the decimal sign whatever the system's regional settings are.
    v->setLocale(QLocale::c());
    AdvEdit1->setValidator(v);
    AdvEdit1->installEventFilter(this);
    AddRow(LabelledRow(QStringLiteral("输入成本价："), AdvEdit1, this));
    AdvEdit1->setFocus();
}

void TF_Cbj::SetCost(Currency cost)
{
    AdvEdit1->setText(cost.ToString(2));
}

Currency TF_Cbj::Cost() const
{
    return Currency::FromString(AdvEdit1->text().trimmed()).Rounded(2);
}

// Runs the whole exchange on a dialog that lives only for this call. The optional keeps a
// cancelled dialog apart from an accepted cost of 0.00.
std::optional<Currency> TF_Cbj::Ask(const QString& code, const QString& name, const QString& unit,
                                    const QString& packSize, Currency preset, QWidget* parent)
{
    TF_Cbj dialog(parent);
    dialog.SetGoods(code, name, unit, packSize);
    dialog.SetCost(preset);
    // Selected after the preset is set, so the first key typed replaces it.
    dialog.AdvEdit1->selectAll();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Cost();
}

void TF_Cbj::EnterIn(QObject* watched)
{
    if (watched == AdvEdit1) Button1->click();
}
