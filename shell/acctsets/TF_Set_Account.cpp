/*
 * Lists the account sets of the DBSet table and lets the operator add, edit and delete them. The
 * window's own query just reads; changes go through m_store, directly or in a dialog that is
 * handed the same store, and Reopen then reads the list again. S_Name, the database name, is the
 * key that carries the selection across a reload and says which set to delete. The store, the
 * query's connection and the rows in the grid belong together, so SetStore replaces all three.
 */
#include "shell/acctsets/TF_Set_Account.h"

#include "core/db/DataSetModel.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "core/server/ServerConnection.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "shell/acctsets/TF_AccountAddSQL.h"
#include "shell/acctsets/TF_Set_Account_M.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* tool(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

} // namespace

TF_Set_Account::TF_Set_Account(QWidget* parent) : QDialog(parent), m_store(AccountSetStore::FromDM())
{
    setObjectName(QStringLiteral("TF_Set_Account"));
    setWindowTitle(QStringLiteral("账套管理"));
    setModal(true);
    auto* lay = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    ToolButton1 = tool(QStringLiteral("ToolButton1"), QStringLiteral("添加"), this);
    ToolButton2 = tool(QStringLiteral("ToolButton2"), QStringLiteral("修改"), this);
    ToolButton3 = tool(QStringLiteral("ToolButton3"), QStringLiteral("删除"), this);
    ToolButton4 = tool(QStringLiteral("ToolButton4"), QStringLiteral("退出"), this);
    for (QToolButton* b : {ToolButton1, ToolButton2, ToolButton3, ToolButton4})
        bar->addWidget(b);
    bar->addStretch(1);
    lay->addLayout(bar);

    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->AddColumn(QStringLiteral("DB_Name"), QStringLiteral("账套名称"), 140)
        .FooterText(QStringLiteral("记录数："));
    DBGridEh1->AddColumn(QStringLiteral("S_name"), QStringLiteral("数据库名称"), 120).FooterCount();
    DBGridEh1->AddColumn(QStringLiteral("rq"), QStringLiteral("添加日期"), 90);
    DBGridEh1->AddColumn(QStringLiteral("db_zt"), QStringLiteral("默认账套"), 70, ColumnKind::Check);
    DBGridEh1->AddColumn(QStringLiteral("db_bz"), QStringLiteral("账套备注"), 200);
    DBGridEh1->SetReadOnly(true);
    DBGridEh1->SetRowSelect(true);
    lay->addWidget(DBGridEh1, 1);

    // Needs m_store to be set already, which the initialiser list sees to before the body runs.
    m_query = std::make_unique<TMyADOQuery>(m_store.Registry());
    m_model = new TDataSetModel(m_query.get(), this);
    DBGridEh1->SetDataModel(m_model);

    connect(ToolButton1, &QToolButton::clicked, this, &TF_Set_Account::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &TF_Set_Account::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &TF_Set_Account::ToolButton3Click);
    connect(ToolButton4, &QToolButton::clicked, this, &QDialog::reject);
    // The row number from the signal is ignored, because ToolButton2Click asks the grid for its
    // current row.
    connect(DBGridEh1, &DataGrid::rowActivated, this, [this](int) { ToolButton2Click(); });
    resize(680, 360);
    Reopen();
}

// Members are destroyed before the base class deletes the child widgets, so m_query goes while the
// grid still exists. Detaching the model here keeps the grid from reaching rows through a query
// that is gone.
TF_Set_Account::~TF_Set_Account()
{
    DBGridEh1->SetDataModel(nullptr);
}

void TF_Set_Account::SetStore(const AccountSetStore& store)
{
    m_store = store;
    // The connection has to change before Reopen, or the list would be read from the previous
    // registry.
    m_query->SetConnection(m_store.Registry());
    Reopen();
}

void TF_Set_Account::Reopen(const QString& sName)
{
    // Taken before the query is closed, because CurrentSName reads the rows that the reload is
    // about to replace.
    const QString keep = sName.isEmpty() ? CurrentSName() : sName;
    try {
        m_query->Close();
        m_query->SQL.Clear();
        m_query->SQL.Add(QStringLiteral("select * from DBSet order by id"));
        m_query->Open();
    } catch (const EDatabaseError& e) {
        MsgBox::Info(ServerConnection::ReadableError(e.Message()), QStringLiteral("系统信息"), this);
    }
    // Runs after a failed read as well, so that the grid follows whatever the query holds now.
    m_model->Reload();
    if (m_query->IsEmpty()) return;
    // Row 0 is the fallback when the name is not found, as after a deletion. With the databases a,
    // b, c and keep = "b" the loop ends with row = 1; if b is gone, row stays 0 and the cursor
    // goes to the first set.
    int row = 0;
    for (int r = 0; r < m_query->RawRowCount(); ++r) {
        const int col = m_query->FieldIndex("S_Name");
        if (col >= 0 && m_query->RawValue(r, col).toString().trimmed() == keep) row = r;
    }
    DBGridEh1->SetCurrentSourceRow(row);
}

// The grid's source row is used as an index into the query's raw rows, so it is checked against
// their count first. No current row, a missing column or a row past the end gives an empty name.
// The result is trimmed to match the trimmed comparison in Reopen.
QString TF_Set_Account::CurrentSName() const
{
    const int row = DBGridEh1->CurrentSourceRow();
    const int col = m_query->FieldIndex("S_Name");
    if (row < 0 || col < 0 || row >= m_query->RawRowCount()) return {};
    return m_query->RawValue(row, col).toString().trimmed();
}

void TF_Set_Account::ToolButton1Click()
{
    TF_AccountAddSQL wizard(this);
    wizard.Tag = 1;
    wizard.SetStore(m_store);
    if (wizard.exec() != QDialog::Accepted) return;
    // Puts the cursor on the new set, found by its database name and not by its display name.
    Reopen(wizard.Created().DBName);
}

void TF_Set_Account::ToolButton2Click()
{
    const int row = DBGridEh1->CurrentSourceRow();
    if (m_query->IsEmpty() || row < 0) return;
    // The dialog works on a copy of the row, so cancelling leaves the list untouched. S_Name
    // cannot be edited there and therefore still finds the same row after saving.
    AccountSetRow r;
    r.S_Name = m_query->RawValue(row, m_query->FieldIndex("S_Name")).toString().trimmed();
    r.Rq = m_query->RawValue(row, m_query->FieldIndex("rq")).toString();
    r.DB_Name = m_query->RawValue(row, m_query->FieldIndex("DB_Name")).toString();
    r.DB_Bz = m_query->RawValue(row, m_query->FieldIndex("DB_Bz")).toString();
    r.DB_ZT = m_query->RawValue(row, m_query->FieldIndex("DB_ZT")).toInt();
    TF_Set_Account_M dlg(this);
    dlg.SetStore(m_store);
    dlg.SetRow(r);
    if (dlg.exec() != QDialog::Accepted) return;
    Reopen(r.S_Name);
}

void TF_Set_Account::ToolButton3Click()
{
    if (m_query->IsEmpty()) return;
    const QString sName = CurrentSName();
    // Asked before the confirmation, so that the operator is not made to confirm a deletion that
    // would be refused anyway. The open set's name goes along both here and in Delete, which can
    // still report a problem of its own.
    if (auto refusal = m_store.DeleteRefusal(sName, CurrentDBName)) {
        MsgBox::Info(refusal->Message, QStringLiteral("系统信息"), this);
        return;
    }
    if (!MsgBox::YesNo(QStringLiteral("确认要删除该账套吗?"), QStringLiteral("系统提示"), this)) return;
    if (auto problem = m_store.Delete(sName, CurrentDBName))
        MsgBox::Info(problem->Message, QStringLiteral("系统信息"), this);
    // Reached after a failed deletion too, so the list shows what the registry really holds.
    Reopen();
}
