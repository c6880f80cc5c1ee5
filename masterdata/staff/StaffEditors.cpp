/*
 * Holds the editors for employees, branches, warehouses and settlement accounts, together with
 * their shared bases. StaffEditor builds the form, handles Enter and runs the save: Validate,
 * Store, AfterSave, then PrepareNext for another record or accept to close. CodedEditor adds a
 * code that is locked while editing, and NamedEditor serves records whose name is the key. A
 * derived constructor adds its fields first and then calls FinishCoded or FinishNamed. EditRecord
 * switches an editor from adding to changing and keeps the old name in m_oldName for Store.
 */
#include "masterdata/staff/StaffEditors.h"

#include "appkit/TypedField.h"

#include "appkit/SaveAction.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/DataChange.h"
#include "masterdata/staff/StaffStore.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "platform/widgets/BoxWidth.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Empties the success text, so that "save and continue" is not interrupted by a message after each
// record.
SaveMessages Quietly()
{
    SaveMessages m;
    m.done.clear();
    return m;
}

// One row of a table by its key; empty when there is none.
std::unique_ptr<TMyADOQuery> Row(const QString& sql, const QString& key)
{
    // The query is returned on the heap so the caller can go on reading its fields. The SQL has to
    // contain :key, which is bound as a parameter, so a quote in a name stays part of the value.
    auto q = std::make_unique<TMyADOQuery>();
    q->SQL.Add(sql);
    q->Param(QStringLiteral("key"), key);
    q->Open();
    return q;
}

} // namespace

void MakeMoneyEdit(QLineEdit* edit)
{
    // Accepts an optional sign and up to two decimals: "-12.5", "12." and ".5" pass, "1.234" does
    // not. An empty text and a lone sign pass as well, so whoever reads the field must cope with
    // text that holds no digit.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[+-]?[0-9]*(\\.[0-9]{0,2})?$")), edit));
    TypedField::ShowDecimalsWhenLeft(edit, 2);
}

// StaffEditor ------------------------------------------------------------------------------------

StaffEditor::StaffEditor(const QString& formName, const QString& caption, QWidget* parent)
    : QDialog(parent), m_formName(formName)
{
    setObjectName(formName);
    setWindowTitle(caption);
    // Has no parent until Finish puts it into the dialog's layout; without that call the rows
    // would not be laid out.
    m_form = new QFormLayout;
}

QLineEdit* StaffEditor::AddEdit(const char* name, const QString& label)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    KeepTextWhole(e); // what is loaded or typed is seen whole
    m_form->addRow(label, e);
    return e;
}

// Call it once per dialog: Qt does not replace a top layout that is already set. extra may be
// null.
void StaffEditor::Finish(QWidget* extra, bool withContinue, const ButtonDef& save, const ButtonDef& quit)
{
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_form);
    if (extra) layout->addWidget(extra);
    ButtonRow row = BuildButtonRow(this, {save, quit});
    // The buttons come in the order given, save and then quit. value() yields null for a missing
    // entry where an index would run past the end.
    Button1 = row.buttons.value(0);
    Button2 = row.buttons.value(1);
    if (withContinue) {
        CheckBox3 = new QCheckBox(QStringLiteral("保存后继续添加"), this);
        CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
        // The choice is kept per form name and starts as checked when nothing has been stored yet.
        CheckBox3->setChecked(IniFile(AppHome::SysSetupFile()).ReadBool(m_formName, QStringLiteral("CheckBox3"), true));
        // clicked is sent for the user's action and not for setChecked, so HideContinue can clear
        // the box without overwriting the stored choice.
        connect(CheckBox3, &QCheckBox::clicked, this,
                [this](bool on) { IniFile(AppHome::SysSetupFile()).WriteBool(m_formName, QStringLiteral("CheckBox3"), on); });
        row.layout->insertWidget(0, CheckBox3);
    }
    layout->addLayout(row.layout);
}

void StaffEditor::HideContinue()
{
    // Kept as a flag of its own, so ContinueAdding stays false even if the hidden box were checked
    // again.
    m_continueHidden = true;
    if (CheckBox3) {
        CheckBox3->setChecked(false);
        CheckBox3->hide();
    }
}

bool StaffEditor::ContinueAdding() const
{
    return CheckBox3 && !m_continueHidden && CheckBox3->isChecked();
}

void StaffEditor::OnEnter(QWidget* w, std::function<void()> action)
{
    // A second action for the same widget replaces the first. Installing the filter again, for a
    // widget that is also in the Enter order, does not make it run twice.
    m_enter.insert(w, std::move(action));
    w->installEventFilter(this);
}

void StaffEditor::SetEnterOrder(const QList<QWidget*>& order)
{
    m_enterOrder = order;
    for (QWidget* w : order)
        w->installEventFilter(this);
}

void StaffEditor::FocusEdit(QWidget* w)
{
    if (!w) return;
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
}

// Handles Enter for the registered widgets. An action of the widget's own comes before the Enter
// order; that is how the last field of a CodedEditor, which is in both, saves instead of looking
// for a next field.
bool StaffEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            if (auto it = m_enter.constFind(w); it != m_enter.constEnd()) {
                it.value()();
                return true;
            }
            if (const int at = int(m_enterOrder.indexOf(w)); at >= 0) {
                // Skips fields that are disabled or hidden. With AdvEdit1 to AdvEdit4 in order and
                // AdvEdit3 disabled, Enter in AdvEdit2 goes to AdvEdit4. When none is left the
                // focus stays where it is.
                for (int i = at + 1; i < m_enterOrder.size(); ++i)
                    if (m_enterOrder[i]->isEnabled() && m_enterOrder[i]->isVisibleTo(this)) {
                        FocusEdit(m_enterOrder[i]);
                        break;
                    }
                // The key is consumed even if the focus did not move; passed on, it would reach
                // QDialog, where Enter presses the default button.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Each step that fails returns early with the dialog open and the typed values in place. AfterSave
// runs after a completed store and before PrepareNext, since it may read the code or name from
// fields that PrepareNext overwrites.
void StaffEditor::SaveClick()
{
    if (auto problem = Validate()) {
        MsgBox::Info(problem->message, QStringLiteral("系统信息"), this);
        FocusEdit(problem->focus);
        return;
    }
    std::optional<QString> refusal;
    // Two outcomes are kept apart: false means the save did not go through, and SaveClick ends
    // without a message of its own; a text in refusal means the store declined the record, which
    // is shown here with the focus on the field concerned.
    if (!SaveWithWait(this, [&] { refusal = Store(); }, Quietly())) return;
    if (refusal) {
        MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
        FocusEdit(RefusalFocus(*refusal));
        return;
    }
    AfterSave();
    if (ContinueAdding()) {
        // Taken before PrepareNext, which clears the code field or puts the next code there; Saved
        // would otherwise report the wrong record.
        const QString code = Code();
        PrepareNext();
        emit Saved(code);
        return;
    }
    accept();
}

// Code and name ----------------------------------------------------------------------------------

CodedEditor::CodedEditor(const QString& formName, const QString& caption, const QString& codeLabel,
                         const QString& nameLabel, const QString& stopCaption, QWidget* parent)
    : StaffEditor(formName, caption, parent)
{
    AdvEdit1 = AddEdit("AdvEdit1", codeLabel);
    AdvEdit2 = AddEdit("AdvEdit2", nameLabel);
    KeepTextWhole(AdvEdit2, BoxSample::Name());
    CheckBox1 = new QCheckBox(stopCaption, this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
}

// The list must not be empty, because its last field gets the action that saves.
void CodedEditor::FinishCoded(const QList<QWidget*>& enterOrder)
{
    Finish(CheckBox1, true, {"Button1", u"保存(F5)", Qt::Key_F5, [this] { SaveClick(); }},
           {"Button2", u"退出(Esc)", Qt::Key_Escape, [this] { reject(); }});
    SetEnterOrder(enterOrder);
    OnEnter(enterOrder.last(), [this] { SaveClick(); });
    FocusEdit(AdvEdit1);
}

QString CodedEditor::Code() const
{
    return AdvEdit1->text().trimmed();
}

QString CodedEditor::Name() const
{
    return AdvEdit2->text().trimmed();
}

// Turns the form from adding to changing. Derived classes call it from EditRecord once the row is
// found, so a missing record leaves the editor in its adding state.
void CodedEditor::BeginEdit(const QString& code, const QString& name, bool stopped, const QString& caption)
{
    m_isNew = false;
    // Store passes it on beside the typed name, which lets the store see a rename.
    m_oldName = name;
    AdvEdit1->setText(code);
    // The code is the key of the record, so it is fixed while editing; being disabled, it is also
    // passed over by the Enter order.
    AdvEdit1->setEnabled(false);
    AdvEdit2->setText(name);
    CheckBox1->setChecked(stopped);
    // Changing ends with one record: with the box gone ContinueAdding is false and SaveClick
    // closes the dialog.
    HideContinue();
    setWindowTitle(caption);
    FocusEdit(AdvEdit2);
}

// A refusal by the store is taken to concern the code; an editor with other refusals overrides
// this, as TF_ChainAdd does.
QWidget* CodedEditor::RefusalFocus(const QString&)
{
    return AdvEdit1;
}

// No problem in gives no problem out; anything not about the code points to the name.
std::optional<StaffEditor::Problem> CodedEditor::ProblemOf(const std::optional<PartyProblem>& p)
{
    if (!p) return std::nullopt;
    return Problem{p->message, p->focus == PartyField::Code ? AdvEdit1 : AdvEdit2};
}

// Employees --------------------------------------------------------------------------------------

TF_Set_PersonnelAdd::TF_Set_PersonnelAdd(QWidget* parent)
    : CodedEditor(QStringLiteral("F_Set_PersonnelAdd"), QStringLiteral("添加员工"), QStringLiteral("员工编号："),
                  QStringLiteral("员工姓名："), QStringLiteral("是否禁用该员工"), parent)
{
    AdvEdit3 = AddEdit("AdvEdit3", QStringLiteral("所在部门："));
    AdvEdit4 = AddEdit("AdvEdit4", QStringLiteral("备    注："));
    FinishCoded({AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4});
    AdvEdit1->setText(EmployeeStore::NextCode());
    // FinishCoded already set the focus, but setText drops the selection. Selecting again lets the
    // user type over the proposed code.
    FocusEdit(AdvEdit1);
}

// Replaces the code proposed by the constructor. BeginEdit comes last because it sets the final
// focus.
bool TF_Set_PersonnelAdd::EditRecord(const QString& code)
{
    auto q = Row(QStringLiteral("select * from PersonnelBasic where Personnel_id = :key"), code);
    if (q->IsEmpty()) return false;
    AdvEdit3->setText(q->FieldByName(QStringLiteral("Personnel_Section")).AsString());
    AdvEdit4->setText(q->FieldByName(QStringLiteral("Personnel_BZ")).AsString());
    BeginEdit(code, q->FieldByName(QStringLiteral("Personnel_Name")).AsString(),
              q->FieldByName(QStringLiteral("Personnel_Stop")).AsBoolean(), QStringLiteral("修改员工"));
    return true;
}

std::optional<StaffEditor::Problem> TF_Set_PersonnelAdd::Validate()
{
    // Just code and name are filled in for this check; Store builds the full record.
    EmployeeInput in;
    in.code = AdvEdit1->text();
    in.name = AdvEdit2->text();
    return ProblemOf(EmployeeStore::Validate(in));
}

std::optional<QString> TF_Set_PersonnelAdd::Store()
{
    EmployeeInput in;
    in.isNew = m_isNew;
    in.code = AdvEdit1->text();
    in.name = AdvEdit2->text();
    in.oldName = m_oldName;
    in.section = AdvEdit3->text();
    in.remark = AdvEdit4->text();
    in.stopped = CheckBox1->isChecked();
    return EmployeeStore::Save(in);
}

void TF_Set_PersonnelAdd::AfterSave()
{
    AnnounceDataChange(DataKind::Employees, Code());
}

// Runs after the save, so NextCode is asked when the previous employee is already stored.
void TF_Set_PersonnelAdd::PrepareNext()
{
    // The department stays for the next employee.
    AdvEdit1->setText(EmployeeStore::NextCode());
    AdvEdit2->clear();
    AdvEdit4->clear();
    CheckBox1->setChecked(false);
    FocusEdit(AdvEdit1);
}

// Branches ---------------------------------------------------------------------------------------

TF_ChainAdd::TF_ChainAdd(QWidget* parent)
    : CodedEditor(QStringLiteral("F_ChainAdd"), QStringLiteral("添加分店"), QStringLiteral("分店编号："),
                  QStringLiteral("分店名称："), QStringLiteral("是否停止使用"), parent)
{
    AdvEdit3 = AddEdit("AdvEdit3", QStringLiteral("联系电话："));
    AdvEdit4 = AddEdit("AdvEdit4", QStringLiteral("联系地址："));
    AdvEdit5 = AddEdit("AdvEdit5", QStringLiteral("备注信息："));
    // No code is proposed for a branch, so the focus set by FinishCoded on the empty code field
    // can stay.
    FinishCoded({AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5});
}

bool TF_ChainAdd::EditRecord(const QString& code)
{
    auto q = Row(QStringLiteral("select * from Chain where Chain_ID = :key"), code);
    if (q->IsEmpty()) return false;
    AdvEdit3->setText(q->FieldByName(QStringLiteral("Chain_Tel")).AsString());
    AdvEdit4->setText(q->FieldByName(QStringLiteral("Chain_Address")).AsString());
    AdvEdit5->setText(q->FieldByName(QStringLiteral("Chain_bz")).AsString());
    BeginEdit(code, q->FieldByName(QStringLiteral("Chain_Name")).AsString(),
              q->FieldByName(QStringLiteral("Chain_Stop")).AsBoolean(), QStringLiteral("修改分店"));
    return true;
}

std::optional<StaffEditor::Problem> TF_ChainAdd::Validate()
{
    BranchInput in;
    in.code = AdvEdit1->text();
    in.name = AdvEdit2->text();
    return ProblemOf(BranchStore::Validate(in));
}

std::optional<QString> TF_ChainAdd::Store()
{
    BranchInput in;
    in.isNew = m_isNew;
    in.code = AdvEdit1->text();
    in.name = AdvEdit2->text();
    in.oldName = m_oldName;
    in.tel = AdvEdit3->text();
    in.address = AdvEdit4->text();
    in.remark = AdvEdit5->text();
    in.stopped = CheckBox1->isChecked();
    return BranchStore::Save(in);
}

// The cast gives both arms of the conditional a common type; a line edit and a check box pointer
// have none by themselves.
QWidget* TF_ChainAdd::RefusalFocus(const QString&)
{
    // Adding: the code is in use; changing: the head office may not be stopped.
    return m_isNew ? AdvEdit1 : static_cast<QWidget*>(CheckBox1);
}

void TF_ChainAdd::AfterSave()
{
    // Employees and operators carry the branch's name.
    if (!m_isNew) {
        // Sent after any change to an existing branch, a new phone number included, as the name is
        // not compared with m_oldName. Adding a branch announces nothing here.
        AnnounceDataChange(DataKind::Employees);
        AnnounceDataChange(DataKind::Operators);
    }
}

void TF_ChainAdd::PrepareNext()
{
    // Everything is emptied, the code too. m_isNew needs no reset, because this is reached while
    // adding: BeginEdit hides the box that leads here.
    for (QLineEdit* e : {AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5})
        e->clear();
    CheckBox1->setChecked(false);
    FocusEdit(AdvEdit1);
}

// Name alone -------------------------------------------------------------------------------------

NamedEditor::NamedEditor(const QString& formName, const QString& caption, const QString& nameLabel, QWidget* parent)
    : StaffEditor(formName, caption, parent)
{
    // AdvEdit1 is the name here, whereas in CodedEditor it is the code.
    AdvEdit1 = AddEdit("AdvEdit1", nameLabel);
}

void NamedEditor::FinishNamed()
{
    // No box for continuing is created, so a successful save always closes the dialog.
    Finish(nullptr, false, {"Button1", u"保存", {}, [this] { SaveClick(); }},
           {"Button2", u"退出", Qt::Key_Escape, [this] { reject(); }});
    FocusEdit(AdvEdit1);
}

QString NamedEditor::Name() const
{
    return AdvEdit1->text().trimmed();
}

QWidget* NamedEditor::RefusalFocus(const QString&)
{
    return AdvEdit1;
}

// Looks the record up by its name and hands back the open query, so the caller can read further
// columns. Null means there is no such record, and the form is left untouched.
std::unique_ptr<TMyADOQuery> NamedEditor::BeginEdit(const QString& sql, const QString& name)
{
    auto q = Row(sql, name);
    if (q->IsEmpty()) return nullptr;
    // The name is the key, so once the user types a new one this copy is the only way back to the
    // stored row.
    m_oldName = name;
    AdvEdit1->setText(name);
    FocusEdit(AdvEdit1);
    return q;
}

// Warehouses -------------------------------------------------------------------------------------

TF_Set_Ware_Add::TF_Set_Ware_Add(QWidget* parent)
    : NamedEditor(QStringLiteral("F_Set_Ware_Add"), QStringLiteral("仓库设置"), QStringLiteral("仓库名称："), parent)
{
    FinishNamed();
    OnEnter(AdvEdit1, [this] { Button1->click(); });
}

bool TF_Set_Ware_Add::EditRecord(const QString& name)
{
    // The test for null is all that is needed; the query is released at the end of the statement.
    return BeginEdit(QStringLiteral("select W_Name from WareBasic where W_Name = :key"), name) != nullptr;
}

std::optional<QString> TF_Set_Ware_Add::Store()
{
    // Mode 1 adds. Otherwise the record found under m_oldName gets the typed name, which may be
    // the same one.
    return EditMode() == 1 ? WarehouseStore::Add(AdvEdit1->text()) : WarehouseStore::Rename(m_oldName, AdvEdit1->text());
}

void TF_Set_Ware_Add::AfterSave()
{
    // Name() is read after the save and so gives the new name, not m_oldName.
    AnnounceDataChange(DataKind::Warehouses, Name());
}

// Settlement accounts ----------------------------------------------------------------------------

TypedField::Rule TF_Set_SettlementAdd::OpeningAmount()
{
    // One rule for both readings of the amount, so a figure that Validate accepts is read the same
    // way in Store.
    TypedField::Rule r;
    r.cents = true;
    return r;
}

TF_Set_SettlementAdd::TF_Set_SettlementAdd(QWidget* parent)
    : NamedEditor(QStringLiteral("F_Set_SettlementAdd"), QStringLiteral("付款方式"), QStringLiteral("付款方式："), parent)
{
    // Read through the one reading of typed numbers on save (no key filter: a text that is no
    // figure stays in sight and is refused on the field).
    AdvEdit2 = AddEdit("AdvEdit2", QStringLiteral("期初金额："));
    // Set at the start so that an account without opening money can be saved without typing an
    // amount.
    AdvEdit2->setText(QStringLiteral("0.00"));
    FinishNamed();
    // When the amount is locked, Enter moves to the save button without pressing it; saving then
    // takes a second key.
    OnEnter(AdvEdit1, [this] {
        if (AdvEdit2->isEnabled())
            FocusEdit(AdvEdit2);
        else
            Button1->setFocus();
    });
    OnEnter(AdvEdit2, [this] { Button1->click(); });
}

bool TF_Set_SettlementAdd::EditRecord(const QString& name)
{
    auto q = BeginEdit(QStringLiteral("select S_Money from Settlement where Settlement = :key"), name);
    if (!q) return false;
    // Shown with two decimals: 1234.5 becomes "1234.50".
    AdvEdit2->setText(q->FieldByName(QStringLiteral("S_Money")).AsCurrency().ToString(2));
    // The opening amount of an account that money rows name stays as it is.
    AdvEdit2->setEnabled(!SettlementStore::InUse(name));
    return true;
}

std::optional<StaffEditor::Problem> TF_Set_SettlementAdd::Validate()
{
    // The money an account holds at the start: a figure in yuan and fen, not below 0.
    if (!TypedField::Peek(AdvEdit2, OpeningAmount())) return Problem{TypedNumber::InvalidMessage(), AdvEdit2};
    return std::nullopt;
}

std::optional<QString> TF_Set_SettlementAdd::Store()
{
    SettlementInput in;
    in.isNew = EditMode() == 1;
    in.name = AdvEdit1->text();
    in.oldName = m_oldName;
    // Validate has already refused an unreadable amount before SaveClick gets here, so the zero is
    // a fallback for an empty optional and not a default for bad input.
    in.opening = TypedField::Peek(AdvEdit2, OpeningAmount()).value_or(Currency());
    return SettlementStore::Save(in);
}

void TF_Set_SettlementAdd::AfterSave()
{
    AnnounceDataChange(DataKind::Money, Name());
}
