/*
 * Gathers one operator's name, password, access flags, warehouses and branch, and saves them
 * through OperatorStore. The constructor leaves the dialog ready for adding; a successful
 * LoadOperator stores the operator's code, and that code alone makes the later save an update.
 * Saving goes one way: the widgets are copied into an OperatorInput, the input is validated, and
 * then it is written. The dialog closes as accepted only after the write succeeded, so after a
 * problem or an error the typed values are still there to correct.
 */
#include "shell/rights/TF_Set_UseAdd.h"

#include "core/auth/Rights.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "platform/MsgBox.h"
#include "shell/rights/OperatorEvents.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

// Builds the widgets and fills the warehouse and branch lists from the database, so it can throw
// EDatabaseError; callers need a handler around the construction as well as around exec.
TF_Set_UseAdd::TF_Set_UseAdd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_UseAdd"));
    setWindowTitle(QStringLiteral("添加操作员"));

    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    // Limits the raw text, blanks included. Validate measures the trimmed name against the same
    // constant.
    AdvEdit1->setMaxLength(OperatorStore::kNameMaxLength);
    AdvEdit2 = new QLineEdit(this);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    AdvEdit2->setEchoMode(QLineEdit::Password);
    AdvEdit3 = new QLineEdit(this);
    AdvEdit3->setObjectName(QStringLiteral("AdvEdit3"));
    AdvEdit3->setEchoMode(QLineEdit::Password);

    CheckBox1 = new QCheckBox(QStringLiteral("后台操作权限"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    CheckBox2 = new QCheckBox(QStringLiteral("前台操作权限"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));

    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    for (const QString& ware : OperatorStore::Warehouses()) {
        auto* item = new QListWidgetItem(ware, CheckListBox1);
        // The checkable flag lets the user change the tick; the state set below makes the box
        // appear.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Nothing is ticked for a new operator. Saved like that, the operator gets every warehouse
        // in this list.
        item->setCheckState(Qt::Unchecked);
    }

    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    // Branches are chosen only in the head office.
    if (CurrentChainID == QLatin1String("01")) {
        // The name is shown and the branch code is kept as item data, from which Gather reads it
        // back.
        m_branches = OperatorStore::Branches();
        for (const OperatorBranch& b : m_branches)
            AdvComboBox1->addItem(b.name, b.id);
        if (AdvComboBox1->count() > 0) AdvComboBox1->setCurrentIndex(0);
    } else {
        // The disabled state doubles as the sign that branches are not in use: loading, gathering
        // and the Enter order all test isEnabled instead of the branch code.
        AdvComboBox1->setEnabled(false);
    }

    Button1 = new QPushButton(QStringLiteral("保存(F5)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出(Esc)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Without this, Enter in a name or password field would also press a button of the dialog
    // instead of only moving the focus on.
    for (QPushButton* b : {Button1, Button2})
        b->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TF_Set_UseAdd::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TF_Set_UseAdd::Button2Click);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("操作员姓名："), AdvEdit1);
    form->addRow(QStringLiteral("操作员密码："), AdvEdit2);
    form->addRow(QStringLiteral("请确认密码："), AdvEdit3);
    auto* access = new QHBoxLayout;
    access->addWidget(CheckBox1);
    access->addWidget(CheckBox2);
    access->addStretch();
    form->addRow(access);

    auto* wares = new QGroupBox(QStringLiteral("选择该操作员可操作的仓库"), this);
    auto* waresLayout = new QVBoxLayout(wares);
    waresLayout->addWidget(CheckListBox1);

    auto* branch = new QFormLayout;
    branch->addRow(QStringLiteral("所属分店："), AdvComboBox1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(wares, 1);
    layout->addLayout(branch);
    layout->addLayout(buttons);

    // Enter moves on: name, password, confirmation, then the branch box (when in use) or
    // the save button; Enter in the branch box or on the save button saves.
    connect(AdvEdit1, &QLineEdit::returnPressed, AdvEdit2, qOverload<>(&QWidget::setFocus));
    connect(AdvEdit2, &QLineEdit::returnPressed, AdvEdit3, qOverload<>(&QWidget::setFocus));
    // The target is decided when Enter is pressed, because the branch box may be disabled and
    // could then not take the focus.
    connect(AdvEdit3, &QLineEdit::returnPressed, this, [this] {
        if (AdvComboBox1->isEnabled())
            AdvComboBox1->setFocus();
        else
            Button1->setFocus();
    });
    // Enter in these two widgets is caught by eventFilter; the save button needs it because Enter
    // does not click a button whose auto-default is off.
    AdvComboBox1->installEventFilter(this);
    Button1->installEventFilter(this);

    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &TF_Set_UseAdd::Button1Click);
    // Esc closes (QDialog's own reject).
}

// Turns Enter, on the main block or the keypad, into a save for the two watched widgets. Returning
// true ends the event there, so neither the widget nor the dialog handles the same key press
// again.
bool TF_Set_UseAdd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == AdvComboBox1 || watched == Button1)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Reads the operator afresh by code instead of taking values from the list, which may be out of
// date. A missing row returns false before anything in the dialog has changed.
bool TF_Set_UseAdd::LoadOperator(const QString& id)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select id,U_Name,U_Ht,U_Qt,Chain_Name from Users where id=:v0"));
    q.Param(QStringLiteral("v0"), id);
    q.Open();
    if (q.IsEmpty()) return false;

    // From here on the dialog edits: Gather passes this code on, and a filled code makes IsNew
    // false. The old name is kept because the warehouse rows and the history are found by it.
    m_id = q.FieldByName("id").AsString();
    m_oldName = q.FieldByName("U_Name").AsString();
    setWindowTitle(QStringLiteral("修改操作员"));
    AdvEdit1->setText(m_oldName);
    // The administrator's name cannot be changed, so the field is locked here and Validate checks
    // the same rule.
    AdvEdit1->setEnabled(!IsAdminName(m_oldName));
    // The stored password is never shown; blank fields keep it.
    AdvEdit2->clear();
    AdvEdit3->clear();
    AdvEdit2->setPlaceholderText(QStringLiteral("不修改密码请留空"));
    AdvEdit3->setPlaceholderText(QStringLiteral("不修改密码请留空"));
    CheckBox1->setChecked(q.FieldByName("U_Ht").AsInteger() != 0);
    CheckBox2->setChecked(q.FieldByName("U_Qt").AsInteger() != 0);

    const QStringList own = OperatorStore::OperatorWarehouses(m_oldName);
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        QListWidgetItem* item = CheckListBox1->item(i);
        // An operator without U_Ware rows is shown with every warehouse ticked. With A, B and C
        // listed and only B stored, just B is ticked; with nothing stored, all three are.
        item->setCheckState(own.isEmpty() || own.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }

    if (AdvComboBox1->isEnabled() && AdvComboBox1->count() > 0) {
        // Searched by name, since the stored branch name is what was read. findText gives -1 for a
        // name not in the list, and the first entry is selected then.
        const int at = AdvComboBox1->findText(q.FieldByName("Chain_Name").AsString());
        AdvComboBox1->setCurrentIndex(at >= 0 ? at : 0);
    }
    return true;
}

// Copies the widgets as they stand, without trimming or checking; Validate and Save do both.
OperatorInput TF_Set_UseAdd::Gather() const
{
    OperatorInput in;
    in.id = m_id;
    in.oldName = m_oldName;
    in.name = AdvEdit1->text();
    in.password = AdvEdit2->text();
    in.confirm = AdvEdit3->text();
    in.backOffice = CheckBox1->isChecked();
    in.frontOffice = CheckBox2->isChecked();
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        const QListWidgetItem* item = CheckListBox1->item(i);
        // The full list goes along with the ticked names because Save falls back to it when
        // nothing is ticked.
        in.listedWares.append(item->text());
        if (item->checkState() == Qt::Checked) in.tickedWares.append(item->text());
    }
    // An enabled box without entries has index -1 and counts as not in use. A new operator then
    // gets the session's branch, and an edited one keeps the stored branch.
    in.chainEnabled = AdvComboBox1->isEnabled() && AdvComboBox1->currentIndex() >= 0;
    if (in.chainEnabled) {
        in.chainId = AdvComboBox1->currentData().toString();
        in.chainName = AdvComboBox1->currentText();
    }
    return in;
}

// Reached from the button, from F5 and from Enter. The input is gathered once, so the values
// checked are the very ones saved.
void TF_Set_UseAdd::Button1Click()
{
    const OperatorInput input = Gather();
    std::optional<OperatorProblem> problem;
    try {
        // Looks up the name in the database, so it can fail like the save itself and needs its own
        // handler.
        problem = OperatorStore::Validate(input);
    } catch (const EDatabaseError& e) {
        MsgBox::Info(e.Message(), QStringLiteral("保存失败"), this);
        return;
    }
    if (problem) {
        MsgBox::Info(problem->message, QStringLiteral("系统信息"), this);
        QLineEdit* field = problem->focus == OperatorField::Name ? AdvEdit1 : AdvEdit2;
        // The name field is disabled for the administrator and cannot take the focus then.
        if (field->isEnabled()) field->setFocus();
        return;
    }

    // Override cursors are stacked, so this one needs exactly one restore on either way out. Both
    // restores come before a message or the closing, so the wait cursor is not left over them.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const OperatorStore::SaveResult result = OperatorStore::Save(input);
        QApplication::restoreOverrideCursor();
        m_savedId = result.id;
        // Sent after the save has updated the session's name, so a receiver that reads
        // CurrentUserName already sees the new one.
        if (result.renamedCurrent) Q_EMIT OperatorEvents::Instance()->CurrentOperatorRenamed(result.name);
        accept();
    } catch (const EDatabaseError& e) {
        QApplication::restoreOverrideCursor();
        MsgBox::Info(e.Message(), QStringLiteral("保存失败"), this);
    }
}

// Closes without saving; nothing has been written up to this point.
void TF_Set_UseAdd::Button2Click()
{
    reject();
}
