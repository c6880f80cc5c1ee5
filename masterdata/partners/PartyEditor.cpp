/*
 * Runs the part of adding and changing a party that customers and suppliers have in common,
 * leaving checks, storage and code numbering to the derived editor. The constructor makes the
 * widgets, the derived editor adds its rows, and FinishLayout() arranges everything and asks for
 * the first code. LoadForEdit() switches to modify mode by disabling the code box, and IsNew()
 * reads the mode back from that box. Button1Click() drives a save: opening amount, Validate(),
 * Save(), the announcement, and then either a cleared form or a closed dialog.
 */
#include "masterdata/partners/PartyEditor.h"

#include "core/db/TMyADOQuery.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "platform/widgets/BoxWidth.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

QLineEdit* Edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

// Creates the widgets but sets no layout and no code: NextCode() is pure virtual here and cannot
// be called before the derived object exists. FinishLayout() does both.
PartyEditor::PartyEditor(const Captions& c, QWidget* parent)
    : QDialog(parent), m_formName(QLatin1String(c.formName)), m_kind(c.kind)
{
    setObjectName(m_formName);
    AdvEdit1 = Edit(this, "AdvEdit1");
    AdvEdit2 = Edit(this, "AdvEdit2");
    AdvEdit3 = Edit(this, "AdvEdit3");
    AdvEdit4 = Edit(this, "AdvEdit4");
    AdvEdit5 = Edit(this, "AdvEdit5");
    AdvEdit6 = Edit(this, "AdvEdit6");
    AdvEdit7 = Edit(this, "AdvEdit7");
    // Names and addresses as long as a shop's partners' are; the opening amount of ten digits; the
    // rest grow with what is typed.
    for (QLineEdit* e : {AdvEdit2, AdvEdit3, AdvEdit5})
        KeepTextWhole(e, BoxSample::Name());
    KeepTextWhole(AdvEdit6, BoxSample::Amount());
    for (QLineEdit* e : {AdvEdit1, AdvEdit4, AdvEdit7})
        KeepTextWhole(e);
    AdvEdit6->setText(QStringLiteral("0"));
    // Digits, one sign and only in front, one point with at most two digits after it. What the keys
    // leave is read on save through the one reading of typed numbers: an empty box (every key
    // refused) or a figure too long is refused on the field, never taken as 0.
    AdvEdit6->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[+-]?[0-9]*(\\.[0-9]{0,2})?$")), AdvEdit6));

    CheckBox1 = new QCheckBox(QString::fromUtf16(c.stop), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QString::fromUtf16(c.isDefault), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox3 = new QCheckBox(QStringLiteral("保存后继续添加"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    // Remembered under the form's name, so customers and suppliers each keep their own choice;
    // checked when nothing is stored yet.
    CheckBox3->setChecked(IniFile(AppHome::SysSetupFile()).ReadBool(m_formName, QStringLiteral("CheckBox3"), true));
    // Listens to clicked, which setChecked() does not emit, so HideContinue() clears the box
    // without overwriting the stored choice.
    connect(CheckBox3, &QCheckBox::clicked, this,
            [this](bool on) { IniFile(AppHome::SysSetupFile()).WriteBool(m_formName, QStringLiteral("CheckBox3"), on); });

    Button1 = new QPushButton(QStringLiteral("保存(F5)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // In a QDialog, Enter would otherwise press an auto-default button and save or close from the
    // middle of the form.
    for (QPushButton* b : {Button1, Button2})
        b->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &PartyEditor::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &PartyEditor::Button1Click);

    m_form = new QFormLayout;
    m_form->addRow(QString::fromUtf16(c.code), AdvEdit1);
    m_form->addRow(QString::fromUtf16(c.name), AdvEdit2);
    m_form->addRow(QStringLiteral("联系人："), AdvEdit3);
    m_form->addRow(QStringLiteral("联系电话："), AdvEdit4);
    m_form->addRow(QStringLiteral("联系地址："), AdvEdit5);
    m_form->addRow(QString::fromUtf16(c.opening), AdvEdit6);
    m_form->addRow(QStringLiteral("备    注："), AdvEdit7);
}

// To be called once, by the derived editor, after its own rows are in the form. The extra widget
// takes the spare height.
void PartyEditor::FinishLayout(QWidget* extraBelowChecks)
{
    auto* checks = new QHBoxLayout;
    checks->addWidget(CheckBox1);
    checks->addWidget(CheckBox2);
    checks->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox3);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    layout->addLayout(checks);
    if (extraBelowChecks) layout->addWidget(extraBelowChecks, 1);
    layout->addLayout(buttons);
    AdvEdit1->setText(NextCode());
    AdvEdit1->setFocus();
}

// A second call for the same widget replaces its action. The action also wins over the widget's
// place in the Enter order, since eventFilter() looks here first.
void PartyEditor::OnEnter(QWidget* w, std::function<void()> action)
{
    m_enter.insert(w, std::move(action));
    w->installEventFilter(this);
}

void PartyEditor::SetEnterOrder(const QList<QWidget*>& order)
{
    m_enterOrder = order;
    for (QWidget* w : order)
        w->installEventFilter(this);
}

// Goes to the next field that can be used, passing over disabled and hidden ones, and stays put
// after the last. For a widget not in the order indexOf gives -1, so the search starts at the
// first field.
void PartyEditor::FocusNextAfter(QWidget* w)
{
    const int at = int(m_enterOrder.indexOf(w));
    for (int i = at + 1; i < m_enterOrder.size(); ++i) {
        QWidget* next = m_enterOrder[i];
        if (next->isEnabled() && next->isVisibleTo(this)) {
            next->setFocus();
            if (auto* e = qobject_cast<QLineEdit*>(next)) e->selectAll();
            return;
        }
    }
}

// Handles Return and the keypad's Enter for the registered widgets. True swallows the key, so that
// neither the field nor the dialog acts on it as well.
bool PartyEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* w = qobject_cast<QWidget*>(watched);
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && w) {
            if (auto it = m_enter.constFind(w); it != m_enter.constEnd()) {
                it.value()();
                return true;
            }
            if (m_enterOrder.contains(w)) {
                FocusNextAfter(w);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Keeps the dialog centred whenever its size changes: on a free area of 1920 x 1040 at the origin,
// a 600 x 400 dialog moves to 660, 320.
void PartyEditor::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

QString PartyEditor::Code() const
{
    return AdvEdit1->text().trimmed();
}

QString PartyEditor::Name() const
{
    return AdvEdit2->text().trimmed();
}

void PartyEditor::HideContinue()
{
    CheckBox3->setChecked(false);
    CheckBox3->setVisible(false);
}

// The code box doubles as the mode flag, so disabling it for any other reason would turn an
// addition into a change.
bool PartyEditor::IsNew() const
{
    return AdvEdit1->isEnabled();
}

// Allows amounts below zero. Opening() and Button1Click() share the rule, so what passes the check
// is also what gets saved.
TypedField::Rule PartyEditor::OpeningRule()
{
    TypedField::Rule rule;
    rule.notBelowZero = false;
    return rule;
}

// Falls back to 0 when the text cannot be read. For an editable box Button1Click() has already
// refused such text before Save() runs.
Currency PartyEditor::Opening() const
{
    return TypedField::Peek(AdvEdit6, OpeningRule()).value_or(Currency());
}

bool PartyEditor::OpeningEditable() const
{
    return AdvEdit6->isEnabled();
}

void PartyEditor::SetOpening(Currency value, bool editable)
{
    AdvEdit6->setText(value.ToString(2));
    AdvEdit6->setEnabled(editable);
}

void PartyEditor::SetEditMode(const QString& caption, const QString& name)
{
    setWindowTitle(caption);
    // The stored name is kept so that a save can tell a renamed party from an unchanged one;
    // FillInput() passes it on as oldName.
    m_oldName = name;
    AdvEdit1->setEnabled(false);
    HideContinue();
    AdvEdit2->setFocus();
}

// Texts go out as typed, whereas Code() and Name() trim them.
void PartyEditor::FillInput(PartyInput& in) const
{
    in.isNew = IsNew();
    in.code = AdvEdit1->text();
    in.name = AdvEdit2->text();
    in.oldName = OldName();
    in.linkman = AdvEdit3->text();
    in.tel = AdvEdit4->text();
    in.address = AdvEdit5->text();
    in.remark = AdvEdit7->text();
    in.stopped = CheckBox1->isChecked();
    in.isDefault = CheckBox2->isChecked();
    in.opening = Opening();
    in.openingEditable = OpeningEditable();
}

void PartyEditor::LoadForEdit(const Loaded& p, const QString& caption)
{
    AdvEdit1->setText(p.code);
    AdvEdit2->setText(p.name);
    AdvEdit3->setText(p.linkman);
    AdvEdit4->setText(p.tel);
    AdvEdit5->setText(p.address);
    AdvEdit7->setText(p.remark);
    CheckBox1->setChecked(p.stopped);
    CheckBox2->setChecked(p.isDefault);
    // Opening 500 with balance 500 can still be corrected; once the balance is 300 the box is
    // locked, because something has been posted since.
    SetOpening(p.opening, p.opening == p.balance);
    SetEditMode(caption, p.name);
}

void PartyEditor::Button1Click()
{
    // A locked opening amount is not checked, since the operator could not correct it.
    if (AdvEdit6->isEnabled() && !TypedField::Read(AdvEdit6, OpeningRule())) return;
    if (const std::optional<Outcome> problem = Validate()) {
        MsgBox::Info(problem->message, QStringLiteral("系统信息"), this);
        if (problem->focus) problem->focus->setFocus();
        return;
    }
    // Save() has three outcomes: nothing returned means saved, a text is a refusal to show, and an
    // exception is a database failure. After the last two the dialog stays open with its input.
    std::optional<QString> refusal;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        refusal = Save();
    } catch (const EDatabaseError& e) {
        // Each way out takes the override cursor off before showing a box; one left on the stack
        // would keep the whole program on the wait cursor.
        QApplication::restoreOverrideCursor();
        MsgBox::Info(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    QApplication::restoreOverrideCursor();
    if (refusal) {
        MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
        return;
    }
    // Must come before the form is cleared, because Code() reads the box that NextCode() is about
    // to overwrite.
    AnnounceDataChange(m_kind, Code());
    // The hidden test keeps modify mode, where HideContinue() has run, on the path that closes the
    // dialog.
    if (!CheckBox3->isHidden() && CheckBox3->isChecked()) {
        const QString saved = Code();
        AdvEdit1->setText(NextCode());
        // The code and the opening amount are left out because they get new values of their own,
        // the next code and 0.
        for (QLineEdit* e : {AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit7})
            e->clear();
        CheckBox1->setChecked(false);
        CheckBox2->setChecked(false);
        AdvEdit6->setText(QStringLiteral("0"));
        ClearForNext();
        AdvEdit1->setFocus();
        Q_EMIT Saved(saved);
        return;
    }
    accept();
}
