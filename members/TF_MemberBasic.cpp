/*
 * Provides the dialog that adds a member or modifies one. The constructor leaves it ready for a
 * new member; calling EditMember before exec loads an existing one and switches m_new off. Saving
 * runs in a fixed order: gather copies the fields, readFigures parses the numbers, the store
 * validates, a new member with an opening balance confirms the deposit, and the store saves. After
 * that the dialog either clears itself for the next member and emits Saved, or accepts, and the
 * caller reads the saved number.
 */
#include "members/TF_MemberBasic.h"

#include "appkit/FormServices.h"
#include "appkit/TypedField.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/DataChange.h"
#include "members/DialogParts.h"
#include "members/EnterChain.h"
#include "members/MemberTypeStore.h"
#include "members/TF_M_BasicMoney.h"
#include "members/TF_M_TypeBasic.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "platform/widgets/BoxWidth.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/StarPassword.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QLineEdit* Edit(QWidget* parent, const char* name, const char* pattern = nullptr)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // The box is the validator's parent, so both are freed together. Without a pattern the box
    // takes any text.
    if (pattern) e->setValidator(new QRegularExpressionValidator(QRegularExpression(QLatin1String(pattern)), e));
    return e;
}

QComboBox* Choice(QWidget* parent, const char* name, const QStringList& items)
{
    auto* b = new QComboBox(parent);
    b->setObjectName(QLatin1String(name));
    b->addItems(items);
    return b;
}

} // namespace

// Builds the controls, then fills the types and sets the values for a new member. EditMember
// relies on this, since it searches the filled type list and overwrites those values.
TF_MemberBasic::TF_MemberBasic(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_MemberBasic"));
    setWindowTitle(QStringLiteral("添加会员信息"));

    Edit1 = Edit(this, "Edit1");
    Edit2 = Edit(this, "Edit2");
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Column 0 holds the name and column 1 the rate. QComboBox takes its text from column 0, so
    // currentText and findText work on the name alone, while the tree view lists both.
    m_types = new QStandardItemModel(0, 2, ComboBox1);
    auto* typeView = new QTreeView(ComboBox1);
    typeView->setRootIsDecorated(false);
    typeView->header()->hide();
    ComboBox1->setModel(m_types);
    ComboBox1->setView(typeView);
    // The box shows the longest type name whole; its list, the name and the discount beside it.
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("设置会员类型"));
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_MemberBasic::SpeedButton1Click);
    // Points, stored value and consumption: read on save through the one reading of typed numbers
    // (no key filter: a text that is no figure stays in sight and is refused on its field).
    Edit3 = Edit(this, "Edit3");
    Edit4 = Edit(this, "Edit4");
    Edit5 = Edit(this, "Edit5");
    Edit6 = Edit(this, "Edit6");
    Edit7 = Edit(this, "Edit7");
    for (QLineEdit* e : {Edit6, Edit7})
        MaskWithStars(e);
    CheckBox4 = new QCheckBox(QStringLiteral("清除消费密码"), this);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    CheckBox4->hide();
    auto date = [this](const char* name) {
        auto* d = new DateEdit(QDate::currentDate(), this);
        d->setObjectName(QLatin1String(name));
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        return d;
    };
    DateTimePicker1 = date("DateTimePicker1");
    ComboBox2 = Choice(this, "ComboBox2", {QStringLiteral("可用"), QStringLiteral("禁用")});
    CheckBox1 = new QCheckBox(QStringLiteral("到期日期"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    DateTimePicker2 = date("DateTimePicker2");
    // Follows changes of the tick, not its starting state, so the code that sets the tick also
    // sets the date box's enabled state itself.
    connect(CheckBox1, &QCheckBox::toggled, DateTimePicker2, &QWidget::setEnabled);
    ComboBox3 = Choice(this, "ComboBox3", {QStringLiteral("男"), QStringLiteral("女")});
    CheckBox2 = new QCheckBox(QStringLiteral("该会员根据消费金额自动升级"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    ComboBox4 = Choice(this, "ComboBox4", {QStringLiteral("公历"), QStringLiteral("农历")});
    // The box itself stops at max and no lower than 0, the value of an unfilled birthday. A month
    // of 13 can still be entered here; it is up to the check on save to deal with it.
    auto spin = [this](const char* name, int max) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, max);
        return s;
    };
    SpinEdit1 = spin("SpinEdit1", 99);
    SpinEdit2 = spin("SpinEdit2", 99);
    Edit8 = Edit(this, "Edit8");
    Edit9 = Edit(this, "Edit9");
    Edit10 = Edit(this, "Edit10");
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(60);
    CheckBox3 = new QCheckBox(QStringLiteral("保存后继续添加"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    // The ini section is the dialog's object name, so setObjectName has to come first. Without a
    // stored value the tick is on.
    CheckBox3->setChecked(IniFile(AppHome::SysSetupFile()).ReadBool(objectName(), QStringLiteral("CheckBox3"), true));
    // clicked is sent for the user's clicks and not for setChecked. EditMember can thus untick the
    // box without overwriting the stored preference.
    connect(CheckBox3, &QCheckBox::clicked, this,
            [this](bool on) { IniFile(AppHome::SysSetupFile()).WriteBool(objectName(), QStringLiteral("CheckBox3"), on); });
    Button1 = DialogButton(this, "Button1", QStringLiteral("保存(F5)"));
    Button2 = DialogButton(this, "Button2", QStringLiteral("退出(Esc)"));
    connect(Button1, &QPushButton::clicked, this, &TF_MemberBasic::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &TF_MemberBasic::Button1Click);
    // F12 in the number box reads a member card into it.
    auto* readCard = new QShortcut(QKeySequence(Qt::Key_F12), Edit1);
    // Limits F12 to the moments when the number box itself has the focus.
    readCard->setContext(Qt::WidgetShortcut);
    connect(readCard, &QShortcut::activated, this, [this] {
        // The focus moves on to the name after a successful read; otherwise it stays for another
        // try or for typing.
        if (Edit1->isEnabled() && Read_IC(Edit1)) Edit2->setFocus();
    });

    // Two columns of fields.
    auto* left = new QFormLayout;
    left->addRow(QStringLiteral("会员编号："), Edit1);
    left->addRow(QStringLiteral("会员姓名："), Edit2);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(ComboBox1, 1);
    typeRow->addWidget(SpeedButton1);
    left->addRow(QStringLiteral("会员类型："), typeRow);
    left->addRow(QStringLiteral("会员积分："), Edit3);
    left->addRow(QStringLiteral("卡内金额："), Edit4);
    left->addRow(QStringLiteral("累计消费："), Edit5);
    left->addRow(QStringLiteral("消费密码："), Edit6);
    left->addRow(QStringLiteral("确认密码："), Edit7);
    left->addRow(QString(), CheckBox4);
    auto* right = new QFormLayout;
    right->addRow(QStringLiteral("加入日期："), DateTimePicker1);
    right->addRow(QStringLiteral("会员状态："), ComboBox2);
    right->addRow(CheckBox1, DateTimePicker2);
    right->addRow(QStringLiteral("性    别："), ComboBox3);
    right->addRow(QString(), CheckBox2);
    auto* birthday = new QHBoxLayout;
    birthday->addWidget(ComboBox4);
    birthday->addWidget(SpinEdit1);
    birthday->addWidget(new QLabel(QStringLiteral("月"), this));
    birthday->addWidget(SpinEdit2);
    birthday->addWidget(new QLabel(QStringLiteral("日"), this));
    right->addRow(QStringLiteral("会员生日："), birthday);
    right->addRow(QStringLiteral("联系电话："), Edit8);
    right->addRow(QStringLiteral("证件号码："), Edit9);
    right->addRow(QStringLiteral("联系地址："), Edit10);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* remark = new QFormLayout;
    remark->addRow(QStringLiteral("备注信息："), Memo1);
    auto* hint = new QLabel(QStringLiteral("在会员等级中必须设置消费金额的下限和上限。"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox3);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(remark);
    layout->addWidget(hint);
    layout->addLayout(buttons);

    auto* chain = new EnterChain(this);
    // The main order runs from the number through the figures and passwords to the save button,
    // leaving out the state, the tick boxes and the expiry date. The birthday, contact and remark
    // fields get an order of their own.
    chain->SetOrder({Edit1, Edit2, ComboBox1, Edit3, Edit4, Edit5, Edit6, Edit7, DateTimePicker1, ComboBox3, Button1});
    chain->SetOrder({ComboBox4, SpinEdit1, SpinEdit2, Edit8, Edit9, Edit10, Memo1});
    chain->OnEnter(Button1, [this] { Button1Click(); });

    fillTypes();
    clearForNext();
}

// Appends one name and rate and measures the list again, since a single longer name can widen both
// the list and the box. The model owns the two items from here on.
void TF_MemberBasic::addTypeItem(const QString& name, Currency rate)
{
    auto* nameItem = new QStandardItem(name);
    auto* rateItem = new QStandardItem(MemberTypeStore::RateText(rate));
    m_types->appendRow({nameItem, rateItem});
    fitTypeList();
}

void TF_MemberBasic::fitTypeList()
{
    // Both columns whole, side by side, with no sideways scroll.
    auto* view = static_cast<QTreeView*>(ComboBox1->view());
    view->header()->setStretchLastSection(false);
    view->resizeColumnToContents(0);
    view->resizeColumnToContents(1);
    const int columns = view->columnWidth(0) + view->columnWidth(1);
    // Room for the scroll bar is needed once the rows outnumber those shown at a time, which Qt
    // sets to 10 by default: 10 types need none, 11 do.
    const int bar = m_types->rowCount() > ComboBox1->maxVisibleItems() ? view->verticalScrollBar()->sizeHint().width() : 0;
    // The frame counts on both sides. Columns of 120 and 60, a bar of 17 and a frame of 1 give 120
    // + 60 + 17 + 2 = 199.
    view->setMinimumWidth(columns + bar + 2 * view->frameWidth());
    // The box itself shows the longest name whole (its size hint alone does not widen a dialog
    // already shown).
    QString longest;
    for (int r = 0; r < m_types->rowCount(); ++r) {
        const QString name = m_types->item(r, 0)->text();
        // Compares widths in pixels, not numbers of characters, because a short name in wide
        // characters can need more room than a long one in narrow letters.
        if (ComboBox1->fontMetrics().horizontalAdvance(name) > ComboBox1->fontMetrics().horizontalAdvance(longest))
            longest = name;
    }
    KeepChoiceWhole(ComboBox1, longest);
}

void TF_MemberBasic::fillTypes()
{
    // removeRows leaves the two columns in place, so the view keeps its layout during a refill.
    m_types->removeRows(0, m_types->rowCount());
    try {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("select M_T_Name, Dzl from Member_Type order by id"));
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            addTypeItem(q.FieldByName("M_T_Name").AsString(), q.FieldByName("Dzl").AsCurrency());
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    // With no types, after a failed read for example, nothing is chosen and gather reports an
    // empty type.
    ComboBox1->setCurrentIndex(m_types->rowCount() ? 0 : -1);
}

// Sets every field for a new member except the type, which this method leaves alone. It serves
// both the first opening and the next round of continued adding.
void TF_MemberBasic::clearForNext()
{
    try {
        Edit1->setText(MemberStore::NewMemberID());
    } catch (const EDatabaseError&) {
        Edit1->clear(); // the operator types a number
    }
    Edit2->clear();
    Edit3->setText(QStringLiteral("0"));
    Edit4->setText(QStringLiteral("0.00"));
    Edit5->setText(QStringLiteral("0.00"));
    Edit6->clear();
    Edit7->clear();
    DateTimePicker1->setDate(QDate::currentDate());
    ComboBox2->setCurrentIndex(0);
    CheckBox1->setChecked(false);
    // Offers a date 365 days ahead in case the user ticks the expiry box. While it is unticked,
    // gather passes an invalid date, meaning no expiry.
    DateTimePicker2->setDate(QDate::currentDate().addDays(365));
    // Needed besides setChecked above: a box that was already unticked sends no toggled signal, as
    // on the first call, and the date would stay enabled.
    DateTimePicker2->setEnabled(false);
    ComboBox3->setCurrentIndex(0);
    CheckBox2->setChecked(false);
    ComboBox4->setCurrentIndex(0);
    SpinEdit1->setValue(0);
    SpinEdit2->setValue(0);
    for (QLineEdit* e : {Edit8, Edit9, Edit10})
        e->clear();
    Memo1->clear();
    Edit1->setFocus();
}

// Returns false for a member that is not found, before anything is changed. On success the dialog
// is in modify mode and there is no way back, so each member needs a new dialog.
bool TF_MemberBasic::EditMember(const QString& id)
{
    const auto member = MemberStore::Load(id);
    if (!member) return false;
    m_new = false;
    // Keeps the whole loaded record, so that values without a field in this dialog are handed back
    // unchanged by gather.
    m_loaded = member->input;
    const MemberInput& m = m_loaded;
    setWindowTitle(QStringLiteral("修改会员信息"));
    Edit1->setText(m.id);
    // The number is the key of the record and cannot be changed here.
    Edit1->setEnabled(false);
    Edit2->setText(m.name);
    int type = ComboBox1->findText(m.type);
    // The member's type may be missing from the list. It is then added with a rate of 1 for
    // display, so that saving keeps the type; otherwise the box would show none. An empty type
    // selects nothing.
    if (type < 0 && !m.type.isEmpty()) {
        addTypeItem(m.type, Currency::FromInt(1));
        type = ComboBox1->count() - 1;
    }
    ComboBox1->setCurrentIndex(type);
    Edit3->setText(QString::number(m.points));
    Edit4->setText(m.storedValue.ToString(2));
    // The balance of an existing member is shown but cannot be typed over; readFigures then hands
    // back the figure as it was.
    Edit4->setReadOnly(true);
    Edit5->setText(m.consume.ToString(2));
    // Once the member has had business at the counter, points and consumption are locked too.
    // Without any they can still be corrected by hand.
    Edit3->setReadOnly(member->counterBusiness);
    Edit5->setReadOnly(member->counterBusiness);
    Edit6->clear();
    Edit7->clear();
    // The password is not shown. The hint tells the user that empty boxes keep it, and it appears
    // just for a member who has one, as does the box for clearing it.
    for (QLineEdit* e : {Edit6, Edit7})
        e->setPlaceholderText(member->hasPassword ? QStringLiteral("不修改请留空") : QString());
    CheckBox4->setVisible(member->hasPassword);
    DateTimePicker1->setDate(m.joinDate.isValid() ? m.joinDate : QDate::currentDate());
    ComboBox2->setCurrentIndex(m.disabled ? 1 : 0);
    CheckBox1->setChecked(m.expiry.isValid());
    // Without an expiry the box needs some valid date, so it shows today; the unticked CheckBox1
    // keeps that date out of the save.
    DateTimePicker2->setDate(m.expiry.isValid() ? m.expiry : QDate::currentDate());
    DateTimePicker2->setEnabled(CheckBox1->isChecked());
    ComboBox3->setCurrentIndex(m.sex == QLatin1String("女") ? 1 : 0);
    CheckBox2->setChecked(m.autoUpgrade);
    ComboBox4->setCurrentIndex(m.lunar ? 1 : 0);
    SpinEdit1->setValue(m.birthMonth);
    SpinEdit2->setValue(m.birthDay);
    Edit8->setText(m.tel);
    Edit9->setText(m.credentials);
    Edit10->setText(m.address);
    Memo1->setPlainText(m.remark);
    // Continued adding makes no sense for an existing member, so the box is unticked and hidden.
    // Button1Click also tests m_new, so a modified member always closes the dialog on success.
    CheckBox3->setChecked(false);
    CheckBox3->hide();
    Edit2->setFocus();
    return true;
}

// Starts from the loaded record when modifying and from an empty one when adding, then lays the
// fields over it. The three figures are not set here; until readFigures has run they are those of
// the starting record.
MemberInput TF_MemberBasic::gather() const
{
    MemberInput in = m_new ? MemberInput() : m_loaded;
    in.isNew = m_new;
    in.id = Edit1->text();
    in.name = Edit2->text();
    in.type = ComboBox1->currentIndex() >= 0 ? ComboBox1->currentText() : QString();
    in.password = Edit6->text();
    in.confirm = Edit7->text();
    // For an existing member, both password boxes empty and the clear box unticked means keep the
    // old one. With the clear box ticked and both empty, the password is saved as empty. Any typed
    // text turns keeping off, even with the box ticked.
    in.keepPassword = !m_new && Edit6->text().isEmpty() && Edit7->text().isEmpty() && !CheckBox4->isChecked();
    if (!m_new && CheckBox4->isChecked() && Edit6->text().isEmpty() && Edit7->text().isEmpty()) in.password.clear();
    in.joinDate = DateTimePicker1->date();
    in.disabled = ComboBox2->currentIndex() == 1;
    in.expiry = CheckBox1->isChecked() ? DateTimePicker2->date() : QDate();
    in.sex = ComboBox3->currentText();
    in.autoUpgrade = CheckBox2->isChecked();
    in.lunar = ComboBox4->currentIndex() == 1;
    in.birthMonth = SpinEdit1->value();
    in.birthDay = SpinEdit2->value();
    in.tel = Edit8->text();
    in.credentials = Edit9->text();
    in.address = Edit10->text();
    in.remark = Memo1->toPlainText();
    return in;
}

// Finds the control to focus for a refused field. Fields without an entry give nullptr, and the
// caller then leaves the focus where it is.
QWidget* TF_MemberBasic::fieldWidget(MemberField field) const
{
    switch (field) {
    case MemberField::Id: return Edit1;
    case MemberField::Name: return Edit2;
    case MemberField::Type: return ComboBox1;
    case MemberField::Password: return Edit6;
    case MemberField::BirthMonth: return SpinEdit1;
    case MemberField::StoredValue: return Edit4;
    default: return nullptr;
    }
}

// Parses the three figures and writes them to in once all of them have passed. On false the record
// is untouched and the save must stop.
bool TF_MemberBasic::readFigures(MemberInput& in)
{
    // None of them below 0 where the operator types it; an empty box is 0; points are whole. A box
    // the operator cannot change keeps the figure it was given, whatever its sign.
    const auto read = [](QLineEdit* e, bool whole) -> std::optional<Currency> {
        TypedField::Rule rule;
        rule.emptyIsZero = true;
        rule.whole = whole;
        // An editable box goes through Read, where an empty result means refusal and ends the
        // save. A read-only box goes through Peek without the lower bound, so an existing negative
        // balance does not block a change of, say, the phone number.
        if (!e->isReadOnly()) return TypedField::Read(e, rule);
        rule.notBelowZero = false;
        return TypedField::Peek(e, rule).value_or(Currency());
    };
    const std::optional<Currency> points = read(Edit3, true);
    if (!points) return false;
    // The limit keeps the points within int, whose 32-bit maximum is 2147483647, so the cast below
    // cannot overflow.
    if (*points > Currency::FromInt(999999999)) {
        MsgBox::Info(TypedNumber::InvalidMessage(), QStringLiteral("系统信息"), this);
        Edit3->setFocus();
        Edit3->selectAll();
        return false;
    }
    const std::optional<Currency> stored = read(Edit4, false);
    if (!stored) return false;
    const std::optional<Currency> consume = read(Edit5, false);
    if (!consume) return false;
    // Units counts in steps of 1 / kScale, so 250 points are held as 250 * kScale and the division
    // gives 250 again. The whole-number rule means that nothing is cut off for typed points.
    in.points = int(points->Units() / Currency::kScale);
    in.storedValue = *stored;
    in.consume = *consume;
    return true;
}

// Each step can end the save with the dialog still open and the typed values in place. Nothing is
// stored before SaveOrRefuse.
void TF_MemberBasic::Button1Click()
{
    MemberInput in = gather();
    if (!readFigures(in)) return;
    if (const auto problem = MemberStore::Validate(in)) {
        MsgBox::Info(problem->message, QStringLiteral("系统信息"), this);
        if (QWidget* w = fieldWidget(problem->focus)) w->setFocus();
        return;
    }
    // Stays empty for a modified member and for a new one with a balance of 0. For a new member
    // with 100.00, say, the deposit must be confirmed first, and cancelling there returns to this
    // dialog.
    std::optional<OpeningDeposit> deposit;
    if (in.isNew && !in.storedValue.IsZero()) {
        TF_M_BasicMoney confirm(in, this);
        if (confirm.exec() != QDialog::Accepted) return;
        deposit = confirm.Deposit();
    }
    if (!SaveOrRefuse(this, [&] { return MemberStore::Save(in, deposit); }, Edit1)) return;
    // Trimmed, so a number typed as " 1001 " is announced as "1001". It is kept in a member
    // because clearForNext below replaces the text in Edit1.
    m_savedId = in.id.trimmed();
    AnnounceDataChange(DataKind::Members, m_savedId);
    if (m_new && CheckBox3->isChecked()) {
        clearForNext();
        // clearForNext does not touch the type, so the choice is put back to the first one here.
        ComboBox1->setCurrentIndex(m_types->rowCount() ? 0 : -1);
        // The dialog stays open, so this signal is what tells the owner of the save; in the other
        // case accept does.
        Q_EMIT Saved(m_savedId);
        return;
    }
    accept();
}

void TF_MemberBasic::SpeedButton1Click()
{
    TF_M_TypeBasic editor(this);
    if (editor.exec() != QDialog::Accepted) return;
    TMyADOQuery q;
    try {
        q.SQL.Add(QStringLiteral("select Dzl from Member_Type where id = :id"));
        q.Param(QStringLiteral("id"), editor.SavedId());
        q.Open();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    // The editor is asked for name and id, and the rate is read from the table. If the row is not
    // found, the rate shown is 1.
    addTypeItem(editor.SavedName(), q.IsEmpty() ? Currency::FromInt(1) : q.FieldByName("Dzl").AsCurrency());
    ComboBox1->setCurrentIndex(ComboBox1->count() - 1);
    // Lets the owner refresh its own type lists at once, even if the member is not saved in the
    // end.
    Q_EMIT TypeAdded(editor.SavedName());
}
