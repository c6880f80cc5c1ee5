/*
 * Shows a searchable employee list over one shared Query: the grid displays it through m_model,
 * and the caller reads the chosen employee from its current record. The grid and Query each keep
 * their own position, so syncCurrentRow copies the grid's row into Query before a row is chosen or
 * modified. Adding and modifying go through RunRegisteredEditor, after which goToCode reloads the
 * list and moves the grid to the saved record.
 */
#include "appkit/staff/TF_SelectYG.h"

#include "appkit/WaitCursor.h"
#include "appkit/staff/RegisteredEditor.h"
#include "core/db/DataSetModel.h"
#include "core/dm/EmployeeQueries.h"
#include "core/dm/PartyQueries.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kEmployeeEditor = QStringLiteral("TF_Set_PersonnelAdd");
}

TF_SelectYG::TF_SelectYG(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SelectYG"));
    setWindowTitle(QStringLiteral("选择员工"));
    resize(640, 420);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("可以输入员工编号、名称或名称简拼查询。快捷键是：F2"));
    Edit1->installEventFilter(this);
    bar->addWidget(new QLabel(QStringLiteral("员工编号或名称："), this));
    bar->addWidget(Edit1, 1);
    layout->addLayout(bar);

    m_buttons = BuildButtonRow(this, {
        {"Button1", u"查询", Qt::Key_F3, [this] { RunQuery(); }},
        {"Button2", u"选中", Qt::Key_F4, [this] { Choose(); }},
        {"Button3", u"新增", Qt::Key_F5, [this] { AddClick(); }},
        {"Button4", u"修改", Qt::Key_F6, [this] { ModifyClick(); }},
        {"Button5", u"退出", Qt::Key_Escape, [this] { reject(); }},
    });
    bar->addLayout(m_buttons.layout);
    connect(new QShortcut(QKeySequence(Qt::Key_F2), this), &QShortcut::activated, this, [this] {
        Edit1->setFocus();
        // Selecting the old text lets the next keystroke replace it.
        Edit1->selectAll();
    });

    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("DBGridEh1"));
    Grid->SetReadOnly(true);
    Grid->AddColumn(QStringLiteral("Personnel_id"), QStringLiteral("员工编号"), 90).FooterText(QStringLiteral("记录数："));
    Grid->AddColumn(QStringLiteral("Personnel_Name"), QStringLiteral("员工姓名"), 120).FooterCount();
    Grid->AddColumn(QStringLiteral("Personnel_Section"), QStringLiteral("所在部门"), 120);
    Grid->AddColumn(QStringLiteral("Personnel_Group"), QStringLiteral("班组"), 90);
    Grid->AddColumn(QStringLiteral("Personnel_BZ"), QStringLiteral("备注"), 160);
    m_model = new TDataSetModel(&Query, this);
    Grid->SetDataModel(m_model);
    connect(Grid, &DataGrid::rowActivated, this, [this] { Choose(); });
    layout->addWidget(Grid, 1);

    StatusBar1 = new QLabel(QStringLiteral("  F2-输入员工编号 F3-查询 F4-选中 F5-新增 F6-修改 Esc-退出"), this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(StatusBar1);
    Edit1->setFocus();
}

TF_SelectYG::~TF_SelectYG() = default;

bool TF_SelectYG::RunQuery()
{
    const QString search = Edit1->text().trimmed();
    WaitCursor wait;
    try {
        Query.Close();
        Query.SQL.Clear();
        Query.SQL.Add(EmployeeListSQL(!search.isEmpty(), false));
        // The pattern is bound only when there is search text, matching the flag passed to
        // EmployeeListSQL.
        if (!search.isEmpty()) Query.Param(QStringLiteral("pat"), ContainsPattern(search));
        Query.Open();
    } catch (const EDatabaseError& e) {
        // Closing the query and reloading the model keeps the grid in step with Query after a
        // failure. The wait cursor is then restored before the message waits for the user.
        Query.Close();
        m_model->Reload();
        wait.Restore();
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return false;
    }
    m_model->Reload();
    if (Grid->RowCount() > 0) Grid->SetCurrentSourceRow(0);
    // Focus returns to the search edit, where Enter, Space and the arrow keys drive the whole
    // picker.
    Edit1->setFocus();
    return true;
}

void TF_SelectYG::syncCurrentRow()
{
    const int row = Grid->CurrentSourceRow();
    // Source rows count from 0 and record numbers from 1, so row 4 becomes record 5. With no
    // current row, or one past the end, Query keeps its position.
    if (row >= 0 && row < Query.RecordCount()) Query.SetRecNo(row + 1);
}

void TF_SelectYG::Choose()
{
    // Without an open, non-empty result there is nothing to choose, so the dialog stays open.
    if (!Query.Active() || Query.IsEmpty()) return;
    syncCurrentRow();
    accept();
}

QString TF_SelectYG::PersonnelId() const
{
    // A closed or empty query gives an empty string instead of a field read.
    return Query.Active() && !Query.IsEmpty() ? Query.FieldByName(QStringLiteral("Personnel_id")).AsString() : QString();
}

QString TF_SelectYG::PersonnelName() const
{
    return Query.Active() && !Query.IsEmpty() ? Query.FieldByName(QStringLiteral("Personnel_Name")).AsString()
                                              : QString();
}

void TF_SelectYG::goToCode(const QString& code)
{
    // RunQuery searches again with the text still in Edit1. If the saved employee does not match
    // it, Locate fails and the grid stays on the first row that RunQuery selected; if found as
    // record 3, source row 2 becomes current.
    if (RunQuery() && Query.Locate(QStringLiteral("Personnel_id"), code)) Grid->SetCurrentSourceRow(Query.RecNo() - 1);
}

void TF_SelectYG::AddClick()
{
    if (auto added = RunRegisteredEditor(kEmployeeEditor, this)) goToCode(added->code);
}

void TF_SelectYG::ModifyClick()
{
    if (!Query.Active() || Query.IsEmpty()) return;
    // This must come before PersonnelId, which reads Query's record and not the grid's row;
    // otherwise another employee could open for editing.
    syncCurrentRow();
    if (auto changed = RunRegisteredEditor(kEmployeeEditor, this, PersonnelId())) goToCode(changed->code);
}

bool TF_SelectYG::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            RunQuery();
            return true;
        // Space is consumed as the choose key, so it does not reach the search text.
        case Qt::Key_Space:
            Choose();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // The grid moves its cursor as if it had the key (in the order shown).
            QCoreApplication::sendEvent(Grid->View(), event);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
