/*
 * Shows and edits the one-row points scheme: how points are earned, when they are multiplied and
 * what they are worth at the counter; it also starts the clearing of points and spending.
 * LoadScheme spreads the stored row over the widgets and gather reads them back into a Scheme; the
 * three save slots each hand that to a Points function that stores its own part. The type grid and
 * the category tree open their own editors, whose changes don't wait for the save buttons here.
 * The slots that open an editor or change data ask allowed() first.
 */
#include "members/points/PointsSchemePage.h"

#include "appkit/TypedField.h"
#include "appkit/auth/CheckRight.h"
#include "core/db/DataSetModel.h"
#include "members/DialogParts.h"
#include "members/MemberTypeStore.h"
#include "members/TF_M_TypeBasic.h"
#include "members/points/PointsDialogs.h"
#include "platform/MsgBox.h"
#include "platform/TypedNumber.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/GridLayoutKeep.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// An item of the category tree carries its code and its yuan per point as a number, because column
// 1 holds only the formatted text. EditCategory hands both to its dialog.
constexpr int kCodeRole = Qt::UserRole;
constexpr int kPointsRole = Qt::UserRole + 1;

QCheckBox* Check(QWidget* parent, const char* name, const QString& text)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QRadioButton* Radio(QWidget* parent, const char* name, const QString& text)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(QLatin1String(name));
    return r;
}

// Weekdays in the order shown (Monday first) and their place in rq3 (Sunday first).
const char16_t* const kDayNames[7] = {u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六", u"星期日"};
// The one table serves both directions: Weekdays[0], Monday, belongs to place 1 and Weekdays[6],
// Sunday, to place 0. LoadScheme and gather must both go through it, or the days shift on a save.
constexpr int kDayIndex[7] = {1, 2, 3, 4, 5, 6, 0};

} // namespace

PointsSchemePage::PointsSchemePage(bool checkRights, std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_checkRights(checkRights)
{
    setObjectName(QStringLiteral("PointsScheme"));
    // 积分设置
    auto* earn = new QGroupBox(QStringLiteral("积分设置"), this);
    earn->setObjectName(QStringLiteral("GroupBox4"));
    // Qt makes radio buttons exclusive among siblings of one parent. These three share the earning
    // box and RadioButton4 and RadioButton5 share another, so a choice in one group doesn't clear
    // the other.
    RadioButton1 = Radio(earn, "RadioButton1", QStringLiteral("每消费"));
    RadioButton2 = Radio(earn, "RadioButton2", QStringLiteral("根据会员类型积分(双击修改积分规则)"));
    RadioButton3 = Radio(earn, "RadioButton3", QStringLiteral("根据商品类别积分(双击修改积分规则)"));
    Edit11 = new QLineEdit(earn);
    Edit11->setObjectName(QStringLiteral("Edit11"));
    Edit12 = new QLineEdit(earn);
    Edit12->setObjectName(QStringLiteral("Edit12"));
    // No key filter: what is typed stays as typed; the one reading of typed numbers refuses on save
    // what no field holds.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        Edit11->setEnabled(on);
        Edit12->setEnabled(on);
        if (on) Edit11->setFocus();
    });
    TypeGrid = new DataGrid(earn);
    TypeGrid->setObjectName(QStringLiteral("DBGridEh5"));
    TypeGrid->SetReadOnly(true);
    SetGridLayoutKept(TypeGrid, false); // the scheme keeps no grid layout, in either window
    TypeGrid->AddColumn(QStringLiteral("M_T_Name"), QStringLiteral("会员类型名称"), 100);
    TypeGrid->AddColumn(QStringLiteral("M_T_Jf"), QStringLiteral("多少元积一分"), 80, ColumnKind::Money);
    m_typeModel = new TDataSetModel(&TypeQuery, this);
    TypeGrid->SetDataModel(m_typeModel);
    connect(TypeGrid, &DataGrid::rowActivated, this, &PointsSchemePage::EditTypeClick);
    RzTreeView1 = new QTreeWidget(earn);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setColumnCount(2);
    RzTreeView1->setHeaderLabels({QStringLiteral("类型名称"), QStringLiteral("多少元积一分")});
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { EditCategory(item); });
    CheckBox21 = Check(earn, "CheckBox21", QStringLiteral("特价商品不参与积分"));
    Button21 = DialogButton(earn, "Button21", QStringLiteral("保存"));
    connect(Button21, &QPushButton::clicked, this, &PointsSchemePage::SaveEarningClick);
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(RadioButton1);
    amountRow->addWidget(Edit11);
    amountRow->addWidget(new QLabel(QStringLiteral("元积"), earn));
    amountRow->addWidget(Edit12);
    amountRow->addWidget(new QLabel(QStringLiteral("分"), earn));
    amountRow->addStretch();
    auto* lists = new QHBoxLayout;
    auto* typeCol = new QVBoxLayout;
    typeCol->addWidget(RadioButton2);
    typeCol->addWidget(TypeGrid, 1);
    auto* catCol = new QVBoxLayout;
    catCol->addWidget(RadioButton3);
    catCol->addWidget(RzTreeView1, 1);
    lists->addLayout(typeCol, 1);
    lists->addLayout(catCol, 1);
    auto* earnLayout = new QVBoxLayout(earn);
    earnLayout->addLayout(amountRow);
    earnLayout->addLayout(lists, 1);
    auto* tj = new QHBoxLayout;
    tj->addWidget(CheckBox21);
    tj->addWidget(new QLabel(QStringLiteral("即是特价商品又是特殊商品的商品也不参与积分。"), earn));
    tj->addStretch();
    tj->addWidget(Button21);
    earnLayout->addLayout(tj);

    // Multiple points
    CheckBox22 = Check(this, "CheckBox22", QStringLiteral("启用双倍积分"));
    auto* multiple = new QGroupBox(this);
    multiple->setObjectName(QStringLiteral("GroupBox5"));
    RadioButton4 = Radio(multiple, "RadioButton4", QStringLiteral("指定日期"));
    RadioButton5 = Radio(multiple, "RadioButton5", QStringLiteral("指定星期"));
    DateTimePicker5 = new DateEdit(QDate::currentDate(), multiple);
    DateTimePicker5->setObjectName(QStringLiteral("DateTimePicker5"));
    DateTimePicker6 = new DateEdit(QDate::currentDate(), multiple);
    DateTimePicker6->setObjectName(QStringLiteral("DateTimePicker6"));
    for (QDateEdit* d : {DateTimePicker5, DateTimePicker6}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    auto* dates = new QHBoxLayout;
    dates->addWidget(RadioButton4);
    dates->addWidget(DateTimePicker5);
    dates->addWidget(new QLabel(QStringLiteral("至"), multiple));
    dates->addWidget(DateTimePicker6);
    dates->addStretch();
    auto* week = new QHBoxLayout;
    week->addWidget(RadioButton5);
    // The boxes are named CheckBox23 (Monday) to CheckBox29 (Sunday). LoadScheme and gather index
    // Weekdays with the same i, so the order of appending has to match kDayNames and kDayIndex.
    for (int i = 0; i < 7; ++i) {
        auto* c = Check(multiple, QStringLiteral("CheckBox%1").arg(23 + i).toLatin1().constData(),
                        QString::fromUtf16(kDayNames[i]));
        Weekdays << c;
        week->addWidget(c);
    }
    week->addStretch();
    CheckBox30 = Check(multiple, "CheckBox30", QStringLiteral("会员生日当天成倍积分"));
    Edit13 = new QSpinBox(multiple);
    Edit13->setObjectName(QStringLiteral("Edit13"));
    Edit13->setRange(0, 1000);
    Edit13->setValue(2);
    TypedField::RefuseGroupingKeys(Edit13);
    Button22 = DialogButton(multiple, "Button22", QStringLiteral("保存"));
    connect(Button22, &QPushButton::clicked, this, &PointsSchemePage::SaveMultipleClick);
    auto* times = new QHBoxLayout;
    times->addWidget(new QLabel(QStringLiteral("满足以上条件的会员积"), multiple));
    times->addWidget(Edit13);
    times->addWidget(new QLabel(QStringLiteral("倍积分"), multiple));
    times->addStretch();
    times->addWidget(Button22);
    auto* multipleLayout = new QVBoxLayout(multiple);
    multipleLayout->addLayout(dates);
    multipleLayout->addLayout(week);
    multipleLayout->addWidget(CheckBox30);
    multipleLayout->addLayout(times);

    // Spending points at the counter
    auto* spend = new QGroupBox(QStringLiteral("会员积分消费"), this);
    spend->setObjectName(QStringLiteral("GroupBox6"));
    CheckBox31 = Check(spend, "CheckBox31", QStringLiteral("启用POS端会员使用积分消费"));
    Edit14 = new QSpinBox(spend);
    Edit14->setObjectName(QStringLiteral("Edit14"));
    Edit14->setRange(0, 999999999);
    TypedField::RefuseGroupingKeys(Edit14);
    Edit14->setEnabled(false);
    connect(CheckBox31, &QCheckBox::toggled, this, [this](bool on) {
        Edit14->setEnabled(on);
        if (on) Edit14->setFocus();
    });
    Button23 = DialogButton(spend, "Button23", QStringLiteral("保存"));
    connect(Button23, &QPushButton::clicked, this, &PointsSchemePage::SaveSpendingClick);
    Edit14->installEventFilter(this);
    auto* spendLayout = new QHBoxLayout(spend);
    spendLayout->addWidget(CheckBox31);
    spendLayout->addWidget(Edit14);
    spendLayout->addWidget(new QLabel(QStringLiteral("积分抵一元"), spend));
    spendLayout->addStretch();
    spendLayout->addWidget(Button23);

    // Clearing
    auto* clear = new QGroupBox(QStringLiteral("清除会员信息"), this);
    clear->setObjectName(QStringLiteral("GroupBox7"));
    CheckBox32 = Check(clear, "CheckBox32", QStringLiteral("清除会员积分"));
    CheckBox33 = Check(clear, "CheckBox33", QStringLiteral("清除会员消费金额"));
    Button24 = DialogButton(clear, "Button24", QStringLiteral("清除"));
    connect(Button24, &QPushButton::clicked, this, &PointsSchemePage::ClearClick);
    auto* clearLayout = new QHBoxLayout(clear);
    clearLayout->addWidget(new QLabel(QStringLiteral("该功能只能由有“系统初始化”权限的用户操作"), clear));
    clearLayout->addWidget(CheckBox32);
    clearLayout->addWidget(CheckBox33);
    clearLayout->addStretch();
    clearLayout->addWidget(Button24);

    Button25 = DialogButton(this, "Button25", QStringLiteral("特殊商品积分设置"));
    Button26 = DialogButton(this, "Button26", QStringLiteral("退出"));
    connect(Button25, &QPushButton::clicked, this, &PointsSchemePage::SpecialGoodsClick);
    // The callable is captured by copy, as the constructor's parameter is gone when the click
    // comes. It may be empty; the button then does nothing.
    connect(Button26, &QPushButton::clicked, this, [close] {
        if (close) close();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(earn, 1);
    layout->addWidget(CheckBox22);
    layout->addWidget(multiple);
    layout->addWidget(spend);
    layout->addWidget(clear);
    layout->addLayout(RightAlignedRow({Button25, Button26}));

    LoadScheme();
    QueryTypes();
    LoadCategories();
}

// Enter in Edit14 saves through the button, so it takes the same path as a click, right check
// included. Returning true keeps the key from going further; other events go on to QWidget.
bool PointsSchemePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit14 && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            Button23->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A page built with checkRights false skips the check altogether: the || stops before CheckRight
// is called.
bool PointsSchemePage::allowed()
{
    return !m_checkRights || CheckRight(Right::Member_PointsScheme, this);
}

void PointsSchemePage::LoadScheme()
{
    Points::Scheme s;
    if (!Tried(this, [&] {
            s = Points::LoadScheme();
            return true;
        }))
        return;
    (s.earning == 0 ? RadioButton1 : s.earning == 2 ? RadioButton3 : RadioButton2)->setChecked(true);
    // Needed besides the toggled handler: RadioButton1 starts unchecked, so on the first load a
    // scheme with earning 1 or 2 never toggles it and the edits would stay enabled.
    Edit11->setEnabled(s.earning == 0);
    Edit12->setEnabled(s.earning == 0);
    Edit11->setText(s.perAmount.ToString(2));
    Edit12->setText(s.pointsPerStep.ToString(2));
    CheckBox22->setChecked(s.doubleMode != 0);
    if (s.doubleMode == 2)
        RadioButton5->setChecked(true);
    else
        RadioButton4->setChecked(true);
    if (s.doubleMode == 1) {
        if (s.from.isValid()) DateTimePicker5->setDate(s.from);
        if (s.to.isValid()) DateTimePicker6->setDate(s.to);
    }
    // Outside mode 2 the boxes are all cleared, whatever rq3 held. In mode 2, weekdays[0] = true
    // ticks Weekdays[6], Sunday.
    for (int i = 0; i < 7; ++i) Weekdays[i]->setChecked(s.doubleMode == 2 && s.weekdays[size_t(kDayIndex[i])]);
    CheckBox30->setChecked(s.birthday);
    Edit13->setValue(s.multiple);
    // The scheme has no separate switch for spending: 0 means off. A stored 100 ticks the box and
    // shows 100; 0 leaves it unticked with the edit disabled.
    CheckBox31->setChecked(s.pointsPerYuan != 0);
    Edit14->setValue(s.pointsPerYuan);
    Edit14->setEnabled(s.pointsPerYuan != 0);
    CheckBox21->setChecked(s.specialPriceOut);
}

void PointsSchemePage::QueryTypes()
{
    Tried(this, [&] {
        TypeQuery.Close();
        TypeQuery.SQL.Clear();
        TypeQuery.SQL.Add(MemberTypeStore::ListSQL());
        TypeQuery.Open();
        return true;
    });
    m_typeModel->Reload();
}

// Builds the tree from flat rows: it scans the whole result for rows whose Father_Num is `code`,
// adds an item for each and calls itself with that row's Child_Num. Siblings keep the order of the
// query. With rows (father 0, child 1) and (father 1, child 5), the call for "0" adds 1, whose own
// call adds 5 below it. A null parent means top level. Rows are read by number through RawValue,
// so the nested calls don't disturb the loop.
void PointsSchemePage::addChildren(QTreeWidgetItem* parent, const QString& code, const TMyADOQuery& rows, int depth)
{
    if (depth > 64) return; // a loop in the codes
    const int cCode = rows.FieldIndex("Child_Num");
    const int cFather = rows.FieldIndex("Father_Num");
    const int cName = rows.FieldIndex("NoteName");
    const int cJf = rows.FieldIndex("jf");
    for (int r = 0; r < rows.RecordCount(); ++r) {
        if (rows.RawValue(r, cFather).toString().trimmed() != code) continue;
        const QString child = rows.RawValue(r, cCode).toString().trimmed();
        // A row that is its own father would otherwise nest under itself until the depth limit
        // stops it.
        if (child == code) continue;
        const int jf = rows.RawValue(r, cJf).toInt();
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(RzTreeView1);
        item->setText(0, rows.RawValue(r, cName).toString().trimmed());
        item->setText(1, Currency::FromInt(jf).ToString(2));
        item->setData(0, kCodeRole, child);
        item->setData(0, kPointsRole, jf);
        addChildren(item, child, rows, depth + 1);
    }
}

// Rebuilds the whole tree from one query. The clear comes first, so a second load doesn't add the
// categories twice; after a failed open the tree stays empty. Top-level rows are those with father
// code "0", and only the first is expanded.
void PointsSchemePage::LoadCategories()
{
    RzTreeView1->clear();
    Tried(this, [&] {
        TMyADOQuery q;
        q.SQL.Add(Points::CategoriesSQL());
        q.Open();
        addChildren(nullptr, QStringLiteral("0"), q, 0);
        return true;
    });
    if (RzTreeView1->topLevelItemCount() > 0) RzTreeView1->topLevelItem(0)->setExpanded(true);
}

// Reads the whole page, also for saves that store only a part of it. Text that isn't an amount
// becomes 0 here without a word, so SaveEarningClick must read both edits again before it stores
// them.
Points::Scheme PointsSchemePage::gather() const
{
    Points::Scheme s;
    // The last branch covers RadioButton2, and no choice at all, as 1, which is also where
    // LoadScheme puts an unknown value.
    s.earning = RadioButton1->isChecked() ? 0 : RadioButton3->isChecked() ? 2 : 1;
    s.perAmount = Currency::Parse(Edit11->text().trimmed()).value_or(Currency());
    s.pointsPerStep = Currency::Parse(Edit12->text().trimmed()).value_or(Currency());
    s.specialPriceOut = CheckBox21->isChecked();
    s.doubleMode = !CheckBox22->isChecked() ? 0 : RadioButton5->isChecked() ? 2 : 1;
    s.from = DateTimePicker5->date();
    s.to = DateTimePicker6->date();
    for (int i = 0; i < 7; ++i) s.weekdays[size_t(kDayIndex[i])] = Weekdays[i]->isChecked();
    s.birthday = CheckBox30->isChecked();
    s.multiple = Edit13->value();
    // An unticked box stores 0 even while the disabled edit still shows, say, 100.
    s.pointsPerYuan = CheckBox31->isChecked() ? Edit14->value() : 0;
    return s;
}

void PointsSchemePage::SaveEarningClick()
{
    if (!allowed()) return;
    // The two figures through the one reading of typed numbers: a figure no field holds is refused on
    // its edit, never stored as 0.
    Points::Scheme scheme = gather();
    // The pointers lead into `scheme`, so what TypedAmount reads replaces the value from gather.
    // The first refused edit ends the save, with nothing written for the other either. Typed 0
    // passes, -1 is refused.
    for (const auto& [edit, value] : {std::pair{Edit11, &scheme.perAmount}, std::pair{Edit12, &scheme.pointsPerStep}}) {
        if (!TypedAmount(this, edit, value)) return;
        if (*value < Currency()) { // yuan and points of a step are never below 0
            MsgBox::Info(TypedNumber::InvalidMessage(), QStringLiteral("系统信息"), this);
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    if (Tried(this, [&] {
            Points::SaveEarning(scheme);
            return true;
        }))
        MsgBox::Info(QStringLiteral("保存完成！"), QStringLiteral("系统信息"), this);
}

// No figure is checked here: gather takes the multiple from a spin box held to 0 to 1000, and the
// amounts it also reads are not stored by SaveMultiple.
void PointsSchemePage::SaveMultipleClick()
{
    if (!allowed()) return;
    if (Tried(this, [&] {
            Points::SaveMultiple(gather());
            return true;
        }))
        MsgBox::Info(QStringLiteral("保存完成！"), QStringLiteral("系统信息"), this);
}

void PointsSchemePage::SaveSpendingClick()
{
    if (!allowed()) return;
    if (Tried(this, [&] {
            Points::SaveSpending(gather());
            return true;
        }))
        MsgBox::Info(QStringLiteral("保存完成！"), QStringLiteral("系统信息"), this);
}

void PointsSchemePage::ClearClick()
{
    if (!allowed()) return;
    // This right is asked for even when the page was built without right checks, and before the
    // question, so an operator without it isn't asked to confirm.
    if (!HasRight(Right::Setup_Initialise)) {
        MsgBox::Info(Points::kClearRefused, QStringLiteral("系统信息"), this);
        return;
    }
    if (!MsgBox::YesNo(QStringLiteral("确定要执行该功能吗?"), QStringLiteral("系统提示"), this)) return;
    std::optional<QString> refusal;
    // There are two ways to end without clearing: a failure makes Tried return false, while a
    // refusal by Clear comes back as text and is shown in place of the success message.
    if (!Tried(this, [&] {
            refusal = Points::Clear(CheckBox32->isChecked(), CheckBox33->isChecked());
            return true;
        }))
        return;
    MsgBox::Info(refusal ? *refusal : QStringLiteral("清除完成！"), QStringLiteral("系统信息"), this);
}

void PointsSchemePage::SpecialGoodsClick()
{
    if (!allowed()) return;
    TF_tssp dialog(this);
    dialog.exec();
}

void PointsSchemePage::EditTypeClick()
{
    if (!TypeQuery.Active() || TypeQuery.IsEmpty() || !allowed()) return;
    int row = TypeGrid->CurrentSourceRow();
    if (row < 0) row = 0;
    const int id = TypeQuery.RawValue(TypeQuery.VisibleToRaw(row), TypeQuery.FieldIndex("id")).toInt();
    TF_M_TypeBasic editor(this);
    if (!Tried(this, [&] { return editor.EditType(id); })) return;
    if (editor.exec() != QDialog::Accepted) return;
    // QueryTypes reloads the model, so the row is chosen again, by position. The signal follows
    // last, when this grid has already been reloaded.
    QueryTypes();
    TypeGrid->SetCurrentSourceRow(row);
    emit TypesChanged();
}

void PointsSchemePage::EditCategory(QTreeWidgetItem* item)
{
    if (!item || !allowed()) return;
    const QString code = item->data(0, kCodeRole).toString();
    TF_splxjf dialog(code, item->text(0), item->data(0, kPointsRole).toInt(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The accepted dialog is hidden but still exists, so its widgets give the saved values without
    // another query.
    const int x = dialog.Edit1->value();
    // Text and number change together: the next edit takes its starting value from kPointsRole,
    // not from the text.
    auto show = [x](QTreeWidgetItem* node) {
        node->setText(1, Currency::FromInt(x).ToString(2));
        node->setData(0, kPointsRole, x);
    };
    show(item);
    // Only direct children, the same reach as SetCategoryPoints. With x = 10 and the box ticked,
    // this item and its children show 10, while grandchildren keep their number.
    if (dialog.CheckBox1->isChecked())
        for (int i = 0; i < item->childCount(); ++i) show(item->child(i));
}
