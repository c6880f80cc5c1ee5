/*
 * Shows the operators in a read-only grid and starts the add, edit, delete and grant actions on
 * them. The dialog owns one query that stays open while the list is shown; the grid reads it
 * through a model, and the current row is translated into an operator code before an action
 * starts. After a change the query is run again and the cursor is set anew, because row numbers do
 * not survive a reload while codes do. The opening function checks the right first and reports
 * database errors from building the list.
 */
#include "shell/rights/TF_Set_Use.h"

#include "appkit/auth/CheckRight.h"
#include "core/db/DataSetModel.h"
#include "core/db/TMyADOQuery.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "shell/rights/OperatorGrant.h"
#include "shell/rights/OperatorStore.h"
#include "shell/rights/TF_Set_UseAdd.h"
#include "shell/rights/TF_Set_Use_qx.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

TF_Set_Use::TF_Set_Use(QWidget* parent) : QDialog(parent), m_query(std::make_unique<TMyADOQuery>())
{
    setObjectName(QStringLiteral("F_Set_Use"));
    setWindowTitle(QStringLiteral("操作员设置"));

    // One table row yields both a button and a shortcut key bound to the same slot, so a new
    // action needs only a new entry here.
    struct Tool {
        const char* name;
        const char16_t* caption;
        void (TF_Set_Use::*slot)();
        Qt::Key key;
    };
    const Tool tools[] = {
        {"BtnAdd", u"添加", &TF_Set_Use::AddClick, Qt::Key_F2},
        {"BtnEdit", u"修改", &TF_Set_Use::EditClick, Qt::Key_F3},
        {"BtnDelete", u"删除", &TF_Set_Use::DeleteClick, Qt::Key_F4},
        {"BtnGrant", u"授权", &TF_Set_Use::GrantClick, Qt::Key_F5},
    };
    auto* toolbar = new QHBoxLayout;
    for (const Tool& t : tools) {
        auto* button = new QPushButton(QString::fromUtf16(t.caption), this);
        button->setObjectName(QLatin1String(t.name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them; here Enter has to stay with the grid, where it edits the row.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, t.slot);
        auto* shortcut = new QShortcut(QKeySequence(t.key), this);
        connect(shortcut, &QShortcut::activated, this, t.slot);
        toolbar->addWidget(button);
    }
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setObjectName(QStringLiteral("BtnExit"));
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    toolbar->addWidget(exit);
    toolbar->addStretch();

    m_model = new TDataSetModel(m_query.get(), this);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->AddColumn(QStringLiteral("U_Name"), QStringLiteral("操作员名称"), 160)
        .FooterText(QStringLiteral("记录数："));
    // The count in this footer completes the caption placed under the name column.
    DBGridEh1->AddColumn(QStringLiteral("U_Ht"), QStringLiteral("后台权限"), 90, ColumnKind::Check).FooterCount();
    DBGridEh1->AddColumn(QStringLiteral("U_Qt"), QStringLiteral("前台权限"), 90, ColumnKind::Check);
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetDataModel(m_model);
    // Enter or a double click on a row edits it.
    connect(DBGridEh1, &DataGrid::rowActivated, this, &TF_Set_Use::EditClick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(DBGridEh1, 1);
    resize(460, 360);
    // Esc closes (QDialog's own reject).

    Reopen();
    // Starts on the first operator; with an empty list there is no row to read a code from.
    if (RecordCount() > 0) Locate(m_query->RawValue(0, m_query->FieldIndex("id")).toString());
}

// Defined here because the header only forward-declares TMyADOQuery, and the unique_ptr needs the
// complete type to delete it.
TF_Set_Use::~TF_Set_Use() = default;

// Runs the list query again and lets the model pick up the new rows. It does not choose a current
// row, so callers that care about the cursor set it afterwards.
void TF_Set_Use::Reopen()
{
    m_query->Close();
    // SQL.Add appends a line, so without clearing, a second call would join two selects.
    m_query->SQL.Clear();
    // Only what the list shows: passwords stay in the database.
    m_query->SQL.Add(QStringLiteral("select id,U_Name,U_Ht,U_Qt from Users order by id"));
    m_query->Open();
    m_model->Reload();
}

int TF_Set_Use::RecordCount() const
{
    // Gives 0 while the query is closed, which lets the row checks below work without testing for
    // that themselves.
    return m_query->Active() ? m_query->RawRowCount() : 0;
}

// Reads a field of the current operator straight from the query, using the row number in the
// query's own order. No current row, or one past the end, gives an empty text, which the click
// handlers take as nothing to do.
QString TF_Set_Use::CurrentField(const char* field) const
{
    const int row = DBGridEh1->CurrentSourceRow();
    if (row < 0 || row >= RecordCount()) return QString();
    return m_query->RawValue(row, m_query->FieldIndex(field)).toString();
}

QString TF_Set_Use::CurrentId() const
{
    return CurrentField("id");
}

QString TF_Set_Use::CurrentName() const
{
    return CurrentField("U_Name");
}

// Searches the loaded rows from the top. When the code is not found the cursor stays where it is.
bool TF_Set_Use::Locate(const QString& id)
{
    const int column = m_query->FieldIndex("id");
    for (int row = 0; row < RecordCount(); ++row) {
        if (m_query->RawValue(row, column).toString() == id) {
            DBGridEh1->SetCurrentSourceRow(row);
            return true;
        }
    }
    return false;
}

// Used after adding: the list is sorted by code and a new operator gets the largest two-digit code
// plus one, such as 08 after 07.
void TF_Set_Use::GoLast()
{
    if (RecordCount() > 0) DBGridEh1->SetCurrentSourceRow(RecordCount() - 1);
}

void TF_Set_Use::AddClick()
{
    try {
        // Built inside the try block because the constructor already reads warehouses from the
        // database.
        TF_Set_UseAdd dialog(this);
        if (dialog.exec() != QDialog::Accepted) return;
        Reopen();
        GoLast();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
}

// Opens an operator dialog on one operator, then shows the list again with that operator current.
template <typename Dialog>
void TF_Set_Use::EditOperatorWith(const QString& id)
{
    // Dialog must offer a constructor taking a parent, LoadOperator and exec. The callers pass a
    // local copy of the code, so it stays valid while Reopen replaces the rows.
    try {
        Dialog dialog(this);
        // False means the operator was deleted since the list was read; the list is refreshed and
        // no dialog appears.
        if (!dialog.LoadOperator(id)) {
            Reopen();
            return;
        }
        if (dialog.exec() != QDialog::Accepted) return;
        Reopen();
        // The code is not changed by an edit, so it finds the operator again even after a rename.
        Locate(id);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
}

void TF_Set_Use::EditClick()
{
    if (RecordCount() == 0) return;
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    EditOperatorWith<TF_Set_UseAdd>(id);
}

void TF_Set_Use::DeleteClick()
{
    if (RecordCount() == 0) return;
    // Code and name are taken before the question is asked, so the operator deleted is the one
    // that was current at the click.
    const QString id = CurrentId();
    const QString name = CurrentName();
    if (id.isEmpty()) return;
    if (const auto refusal = OperatorStore::DeleteRefusal(name)) {
        MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
        return;
    }
    MsgBox::Request ask;
    ask.caption = QStringLiteral("系统提示");
    ask.text = QStringLiteral("是否要删除该操作员?");
    ask.icon = QMessageBox::Question;
    ask.buttons = QMessageBox::Yes | QMessageBox::No;
    // An Enter pressed too quickly answers No.
    ask.defaultButton = QMessageBox::No;
    ask.parent = this;
    if (MsgBox::Show(ask) != QMessageBox::Yes) return;
    // A failure is shown and the code then goes on to the reload, so an operator already removed
    // elsewhere also disappears from the list.
    try {
        OperatorStore::Delete(id, name);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    Reopen();
    if (RecordCount() > 0) Locate(m_query->RawValue(0, m_query->FieldIndex("id")).toString());
}

void TF_Set_Use::GrantClick()
{
    if (RecordCount() == 0) return;
    const QString id = CurrentId();
    if (id.isEmpty()) return;
    // Asked before the dialog is built, so a refused operator costs no loading of the rights
    // trees.
    if (const auto refusal = OperatorGrant::GrantRefusal(CurrentName())) {
        MsgBox::Info(*refusal, QStringLiteral("系统信息"), this);
        return;
    }
    EditOperatorWith<TF_Set_Use_qx>(id);
}

bool ShowOperatorSettings(QWidget* parent)
{
    // False is returned for a denied right alone; a database error is shown here and still gives
    // true.
    if (!CheckRight(Right::Setup_Operators, parent)) return false;
    try {
        TF_Set_Use list(parent);
        list.exec();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), parent);
    }
    return true;
}
