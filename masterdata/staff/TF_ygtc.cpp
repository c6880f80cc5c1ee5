/*
 * Edits one employee's commission: a radio button and a page per mode, and one entry panel shared
 * by the two tiered modes. EditRecord loads the stored commission into m_tiers2 or m_tiers4, and
 * fillList shows those lists in the tables; from then on the lists are the working data and the
 * tables a display of them. AddTier and EditTier open the panel, and PanelSave writes its figures
 * back to the list. m_editing carries the tier's index from openPanel to PanelSave until
 * PanelCancel resets it. Nothing is stored before SaveClick.
 */
#include "masterdata/staff/TF_ygtc.h"

#include "appkit/ButtonRow.h"
#include "appkit/SaveAction.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/DataChange.h"
#include "masterdata/staff/StaffEditors.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Indexed by CommissionMode value, like RadioButton, m_boxes and the pages of PageControl1, so a
// new mode needs its place in all four.
const char16_t* const kModeCaptions[5] = {u"该员不参与提成", u"按商品销售提成", u"按销售额分等级百分比提成",
                                          u"按销售利润百分比提成", u"按销售额分等级固定金额提成"};

// The tier actions must ask this as well, because listOf and Tiers answer with the percentage list
// for every mode other than SalesAmount, even one without tiers.
bool Tiered(CommissionMode m)
{
    return m == CommissionMode::SalesPercent || m == CommissionMode::SalesAmount;
}

QPushButton* Push(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit could
    // then click one.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Drops EditRecord's result: an unknown code leaves the dialog empty, with Code() empty too.
TF_ygtc::TF_ygtc(const QString& code, QWidget* parent) : TF_ygtc(parent)
{
    EditRecord(code);
}

TF_ygtc::TF_ygtc(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ygtc"));
    setWindowTitle(QStringLiteral("员工提成设置"));
    auto* layout = new QVBoxLayout(this);

    // The employee.
    auto* who = new QHBoxLayout;
    auto label = [this, who](const char* name, const QString& caption) {
        who->addWidget(new QLabel(caption, this));
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        who->addWidget(l);
        return l;
    };
    LabelCode = label("LabelCode", QStringLiteral("员工编号："));
    LabelName = label("LabelName", QStringLiteral("员工姓名："));
    LabelSection = label("LabelSection", QStringLiteral("所在部门："));
    who->addStretch();
    layout->addLayout(who);

    // The modes and their pages.
    auto* body = new QHBoxLayout;
    auto* radios = new QVBoxLayout;
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 5; ++i) {
        RadioButton[i] = new QRadioButton(QString::fromUtf16(kModeCaptions[i]), this);
        RadioButton[i]->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        group->addButton(RadioButton[i], i);
        radios->addWidget(RadioButton[i]);
    }
    radios->addStretch();
    body->addLayout(radios);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    {
        // Pages must be added in the order of the mode values, since SelectMode uses the value as
        // page index. Page 0 is a bare label, so m_boxes[0] stays null.
        auto* none = new QLabel(QStringLiteral("该员工不参与任何提成"), this);
        none->setAlignment(Qt::AlignCenter);
        PageControl1->addWidget(none);
        m_boxes[1] = new QGroupBox(this);
        auto* perGoods = new QVBoxLayout(m_boxes[1]);
        perGoods->addWidget(new QLabel(QStringLiteral("按每个商品在商品资料中设置的提成计算。"), this));
        PageControl1->addWidget(m_boxes[1]);
        PageControl1->addWidget(makeTierPage(CommissionMode::SalesPercent, TierList2, QStringLiteral("提成比例(%)")));
        m_boxes[3] = new QGroupBox(this);
        auto* profit = new QHBoxLayout(m_boxes[3]);
        Edit3 = new QLineEdit(QStringLiteral("0.00"), this);
        Edit3->setObjectName(QStringLiteral("Edit3"));
        MakeMoneyEdit(Edit3);
        profit->addWidget(new QLabel(QStringLiteral("按销售利润的"), this));
        profit->addWidget(Edit3);
        profit->addWidget(new QLabel(QStringLiteral("%提成"), this));
        profit->addStretch();
        PageControl1->addWidget(m_boxes[3]);
        PageControl1->addWidget(makeTierPage(CommissionMode::SalesAmount, TierList4, QStringLiteral("提成金额")));
    }
    body->addWidget(PageControl1, 1);
    layout->addLayout(body, 1);
    // A click or the arrow keys: the mode checked shows its page.
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // idToggled fires for the button going off as well as for the one going on; the latter
        // picks the page.
        if (on) SelectMode(CommissionMode(id));
    });

    // The tier entry panel.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* panel = new QFormLayout(Panel1);
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(Panel1);
        e->setObjectName(QLatin1String(name));
        MakeMoneyEdit(e);
        e->installEventFilter(this);
        return e;
    };
    TierStart = edit("TierStart");
    TierEnd = edit("TierEnd");
    TierValue = edit("TierValue");
    panel->addRow(QStringLiteral("等级上限："), TierStart);
    panel->addRow(QStringLiteral("等级下限："), TierEnd);
    TierValueLabel = new QLabel(Panel1);
    TierUnit = new QLabel(Panel1);
    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(TierValue);
    valueRow->addWidget(TierUnit);
    panel->addRow(TierValueLabel, valueRow);
    auto* panelButtons = new QHBoxLayout;
    auto* save = Push(Panel1, QStringLiteral("PanelSave"), QStringLiteral("保存"));
    auto* cancel = Push(Panel1, QStringLiteral("PanelCancel"), QStringLiteral("取消"));
    connect(save, &QPushButton::clicked, this, &TF_ygtc::PanelSave);
    connect(cancel, &QPushButton::clicked, this, &TF_ygtc::PanelCancel);
    panelButtons->addWidget(save);
    panelButtons->addWidget(cancel);
    panel->addRow(panelButtons);
    Panel1->hide();
    layout->addWidget(Panel1);
    // Leaving the panel for another control of the dialog hides it without a change.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // focusChanged reports focus moves of the whole application, hence the tests. `now` is
        // null when no widget gets the focus, and isAncestorOf is false for a widget in another
        // window, such as a message box. Going from TierEnd to TierValue stays inside Panel1 and
        // keeps it open; going to TierList2 closes it.
        if (Panel1->isVisible() && now && isAncestorOf(now) && !Panel1->isAncestorOf(now)) PanelCancel();
    });

    ButtonRow buttons = BuildButtonRow(this, {
        {"Button1", u"保存(F5)", Qt::Key_F5, [this] { SaveClick(); }},
        {"Button2", u"退出(Esc)", Qt::Key_Escape, [this] { reject(); }},
    });
    Button1 = buttons.buttons.value(0);
    Button2 = buttons.buttons.value(1);
    layout->addLayout(buttons.layout);
    // Has to come last: it touches the radio buttons, the pages and Panel1, which must all exist
    // by now.
    SelectMode(CommissionMode::None);
}

// Changes nothing when no row is found, so an employee shown earlier stays, code included. On
// success it replaces all the dialog holds, unsaved tiers too.
bool TF_ygtc::EditRecord(const QString& code)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select * from PersonnelBasic where Personnel_id = :code"));
    q.Param(QStringLiteral("code"), code);
    q.Open();
    if (q.IsEmpty()) return false;
    m_code = code;
    LabelCode->setText(code);
    LabelName->setText(q.FieldByName(QStringLiteral("Personnel_Name")).AsString());
    LabelSection->setText(q.FieldByName(QStringLiteral("Personnel_Section")).AsString());

    // The stored commission.
    const Commission stored = EmployeeStore::LoadCommission(code);
    // Both lists are emptied before one is filled, so a previous employee's tiers cannot linger
    // under the other mode. With SalesAmount stored, m_tiers4 takes the tiers and m_tiers2 stays
    // empty; both tables are then refilled to drop old rows.
    m_tiers2.clear();
    m_tiers4.clear();
    if (stored.mode == CommissionMode::SalesPercent) m_tiers2 = stored.tiers;
    if (stored.mode == CommissionMode::SalesAmount) m_tiers4 = stored.tiers;
    Edit3->setText(stored.mode == CommissionMode::ProfitPercent ? stored.profitPercent.ToString(2)
                                                                : QStringLiteral("0.00"));
    fillList(CommissionMode::SalesPercent);
    fillList(CommissionMode::SalesAmount);
    SelectMode(stored.mode);
    return true;
}

// Builds the page of one tiered mode and stores the new table in the member passed as `list`. Both
// pages connect to the same three methods, which find their list through Mode() when they run.
QWidget* TF_ygtc::makeTierPage(CommissionMode mode, QTableWidget*& list, const QString& valueCaption)
{
    const int m = int(mode);
    auto* box = new QGroupBox(this);
    m_boxes[m] = box;
    auto* layout = new QVBoxLayout(box);
    list = new QTableWidget(0, 4, box);
    list->setObjectName(QStringLiteral("TierList%1").arg(m));
    list->setHorizontalHeaderLabels(
        {QStringLiteral("等级上限"), QStringLiteral("等级下限"), valueCaption, QStringLiteral("提成说明")});
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing into a cell would change the display but not the tier list that gets saved.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->horizontalHeader()->setStretchLastSection(true);
    connect(list, &QTableWidget::cellDoubleClicked, this, [this] { EditTier(); });
    layout->addWidget(list, 1);
    auto* row = new QHBoxLayout;
    auto* add = Push(box, QStringLiteral("AddTier%1").arg(m), QStringLiteral("添加"));
    auto* change = Push(box, QStringLiteral("EditTier%1").arg(m), QStringLiteral("修改"));
    auto* remove = Push(box, QStringLiteral("DeleteTier%1").arg(m), QStringLiteral("删除"));
    connect(add, &QPushButton::clicked, this, &TF_ygtc::AddTier);
    connect(change, &QPushButton::clicked, this, &TF_ygtc::EditTier);
    connect(remove, &QPushButton::clicked, this, &TF_ygtc::DeleteTier);
    row->addWidget(add);
    row->addWidget(change);
    row->addWidget(remove);
    row->addStretch();
    layout->addLayout(row);
    return box;
}

CommissionMode TF_ygtc::Mode() const
{
    for (int i = 0; i < 5; ++i)
        if (RadioButton[i]->isChecked()) return CommissionMode(i);
    return CommissionMode::None;
}

// Called from code, setChecked raises idToggled, which runs this method again inside the first
// call. The inner call finds the button already checked, so no further signal follows, and the
// repeated steps give the same result.
void TF_ygtc::SelectMode(CommissionMode mode)
{
    const int m = int(mode);
    RadioButton[m]->setChecked(true);
    PageControl1->setCurrentIndex(m);
    if (m_boxes[m]) m_boxes[m]->setTitle(QString::fromUtf16(kModeCaptions[m]));
    // A mode change abandons an open entry, so a tier begun under one mode cannot land in the
    // other's list.
    PanelCancel();
}

const QList<CommissionTier>& TF_ygtc::Tiers(CommissionMode mode) const
{
    return mode == CommissionMode::SalesAmount ? m_tiers4 : m_tiers2;
}

QTableWidget* TF_ygtc::listOf(CommissionMode mode) const
{
    return mode == CommissionMode::SalesAmount ? TierList4 : TierList2;
}

// Row r shows tier r, and EditTier and DeleteTier use the row as list index. Each change to a tier
// list must therefore be followed by this call, and the table must not be sorted on its own.
void TF_ygtc::fillList(CommissionMode mode)
{
    QTableWidget* list = listOf(mode);
    const QList<CommissionTier>& tiers = Tiers(mode);
    list->setRowCount(int(tiers.size()));
    for (int r = 0; r < tiers.size(); ++r) {
        const CommissionTier& t = tiers[r];
        const QStringList cells = {t.start.ToString(2), t.end.ToString(2), t.value.ToString(2), t.description};
        for (int c = 0; c < cells.size(); ++c)
            list->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

// `editing` is a tier index, or -1 for a new tier. The caller checks the upper bound, as the list
// is indexed with it directly.
void TF_ygtc::openPanel(int editing)
{
    const CommissionMode mode = Mode();
    if (!Tiered(mode)) return;
    m_editing = editing;
    const bool amount = mode == CommissionMode::SalesAmount;
    TierValueLabel->setText(amount ? QStringLiteral("提成金额：") : QStringLiteral("提成比例："));
    TierUnit->setText(amount ? QStringLiteral("元") : QStringLiteral("%"));
    // A copy, so typing leaves the list alone until PanelSave; a new tier starts from the default
    // values.
    CommissionTier t;
    if (editing >= 0) t = Tiers(mode)[editing];
    TierStart->setText(t.start.ToString(2));
    TierEnd->setText(t.end.ToString(2));
    TierValue->setText(t.value.ToString(2));
    Panel1->show();
    TierStart->setFocus();
    TierStart->selectAll();
}

void TF_ygtc::AddTier()
{
    openPanel(-1);
}

void TF_ygtc::EditTier()
{
    const int row = listOf(Mode())->currentRow();
    // currentRow is -1 when no row is current.
    if (!Tiered(Mode()) || row < 0 || row >= Tiers(Mode()).size()) return;
    openPanel(row);
}

void TF_ygtc::DeleteTier()
{
    const CommissionMode mode = Mode();
    const int row = listOf(mode)->currentRow();
    if (!Tiered(mode) || row < 0 || row >= Tiers(mode).size()) return;
    (mode == CommissionMode::SalesAmount ? m_tiers4 : m_tiers2).removeAt(row);
    fillList(mode);
}

void TF_ygtc::PanelSave()
{
    const CommissionMode mode = Mode();
    if (!Tiered(mode)) return;
    const Currency start = Currency::FromString(TierStart->text());
    const Currency end = Currency::FromString(TierEnd->text());
    const Currency value = Currency::FromString(TierValue->text());
    // A refusal leaves the panel open with the typed figures and m_editing unchanged, so the entry
    // can be corrected and saved again.
    if (auto refusal = EmployeeStore::CheckTier(start, end)) {
        MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
        TierStart->setFocus();
        TierStart->selectAll();
        return;
    }
    const CommissionTier tier{start, end, value, EmployeeStore::TierDescription(mode, start, end, value)};
    QList<CommissionTier>& tiers = mode == CommissionMode::SalesAmount ? m_tiers4 : m_tiers2;
    // With three tiers, m_editing 2 replaces the third; -1, or an index outside the list, appends.
    if (m_editing >= 0 && m_editing < tiers.size())
        tiers[m_editing] = tier;
    else
        tiers.append(tier);
    fillList(mode);
    // Must follow the list change, because it resets m_editing.
    PanelCancel();
    listOf(mode)->setFocus();
}

void TF_ygtc::PanelCancel()
{
    m_editing = -1;
    Panel1->hide();
}

// Enter moves from TierStart to TierEnd to TierValue, and there saves the tier. Returning true
// ends the key's handling, so neither the edit nor a default button of the dialog sees it.
bool TF_ygtc::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == TierStart || watched == TierEnd) {
                QLineEdit* next = watched == TierStart ? TierEnd : TierValue;
                next->setFocus();
                next->selectAll();
                return true;
            }
            if (watched == TierValue) {
                PanelSave();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString TF_ygtc::Name() const
{
    return LabelName->text();
}

void TF_ygtc::SaveClick()
{
    if (m_code.isEmpty()) return; // no employee shown
    Commission c;
    c.mode = Mode();
    if (c.mode == CommissionMode::ProfitPercent) c.profitPercent = Currency::FromString(Edit3->text());
    // Tiers entered under the other tiered mode stay behind: with SalesPercent chosen, m_tiers2
    // goes along and m_tiers4 does not.
    if (Tiered(c.mode)) c.tiers = Tiers(c.mode);
    SaveMessages quiet;
    quiet.done.clear();
    // A failed save returns before the announcement and accept, so the dialog stays open with its
    // entries.
    if (!SaveWithWait(this, [&] { EmployeeStore::SaveCommission(m_code, c); }, quiet)) return;
    AnnounceDataChange(DataKind::Employees, m_code);
    accept();
}
