/*
 * Shows the stored-value bonus rules in a read-only grid and lets them be added, changed and
 * deleted. The edits happen in TF_hyczyh or StoredValue::DeleteRule, never in the grid, and after
 * each successful one QueryRules runs the query again. Three ways of counting rows meet here: the
 * grid's from 0, the query's RecNo from 1, and the raw index that RawValue takes.
 */
#include "members/stored/BonusRulesPanel.h"

#include "appkit/auth/CheckRight.h"
#include "core/db/DataSetModel.h"
#include "members/DialogParts.h"
#include "members/stored/StoredValue.h"
#include "members/stored/TF_hyczyh.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridLayoutKeep.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

BonusRulesPanel::BonusRulesPanel(QWidget* parent) : QGroupBox(QStringLiteral("储值优惠设置"), parent)
{
    setObjectName(QStringLiteral("GroupBox2"));
    Button8 = DialogButton(this, "Button8", QStringLiteral("添加"));
    Button9 = DialogButton(this, "Button9", QStringLiteral("修改"));
    Button10 = DialogButton(this, "Button10", QStringLiteral("删除"));
    connect(Button8, &QPushButton::clicked, this, &BonusRulesPanel::AddClick);
    connect(Button9, &QPushButton::clicked, this, &BonusRulesPanel::EditClick);
    connect(Button10, &QPushButton::clicked, this, &BonusRulesPanel::DeleteClick);
    Grid = new DataGrid(this);
    Grid->setObjectName(QStringLiteral("DBGridEh6"));
    Grid->SetReadOnly(true);
    SetGridLayoutKept(Grid, false); // the member window keeps the layouts of its four other grids only
    Grid->AddColumn(QStringLiteral("mc"), QStringLiteral("优惠名称"), 100);
    Grid->AddColumn(QStringLiteral("czje"), QStringLiteral("储值金额"), 80, ColumnKind::Money);
    Grid->AddColumn(QStringLiteral("yhje"), QStringLiteral("赠送金额"), 80, ColumnKind::Money);
    Grid->AddColumn(QStringLiteral("bz"), QStringLiteral("备注"), 200);
    m_model = new TDataSetModel(&Query, this);
    Grid->SetDataModel(m_model);
    // EditClick takes the grid's current row, so activating a row and pressing the button follow
    // the same path, right check included.
    connect(Grid, &DataGrid::rowActivated, this, &BonusRulesPanel::EditClick);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button8);
    buttons->addWidget(Button9);
    buttons->addWidget(Button10);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Grid, 1);
    // Comes last because it uses both the model and the grid.
    QueryRules();
}

// Runs the query again and then places the current row: last wins over locateId, and with neither,
// or with an id that is not found, no row is set here.
void BonusRulesPanel::QueryRules(int locateId, bool last)
{
    Tried(this, [&] {
        Query.Close();
        Query.SQL.Clear();
        Query.SQL.Add(StoredValue::RulesSQL());
        Query.Open();
        return true;
    });
    // The model has to take up the new result before a row of it can be made current.
    m_model->Reload();
    // Without this an empty result would ask for row -1 below.
    if (Query.IsEmpty()) return;
    if (last)
        Grid->SetCurrentSourceRow(Query.RecordCount() - 1);
    else if (locateId > 0 && Query.Locate(QStringLiteral("id"), locateId))
        Grid->SetCurrentSourceRow(Query.RecNo() - 1);
}

// Returns -1 only when there is no rule to act on, which the callers take as "do nothing".
int BonusRulesPanel::currentRow() const
{
    if (!Query.Active() || Query.IsEmpty()) return -1;
    // A negative row from the grid, meaning none is current, counts as the first row.
    return qMax(0, Grid->CurrentSourceRow());
}

// The bonus rules decide what a top-up credits: keeping them takes the right of the top-ups.
bool BonusRulesPanel::MayKeepRules()
{
    return CheckRight(Right::Member_StoredValue, this);
}

void BonusRulesPanel::AddClick()
{
    if (!MayKeepRules()) return;
    TF_hyczyh dialog(this);
    // A cancelled dialog leaves the grid and its current row untouched.
    if (dialog.exec() == QDialog::Accepted) QueryRules(0, true);
}

void BonusRulesPanel::EditClick()
{
    const int row = currentRow();
    // The row is tested first, so the right is not asked for when there is nothing to edit.
    if (row < 0 || !MayKeepRules()) return;
    // The grid's row is a visible one, while RawValue wants the raw index; using the row directly
    // could read another rule.
    const int raw = Query.VisibleToRaw(row);
    auto value = [&](const char* f) { return Query.RawValue(raw, Query.FieldIndex(f)); };
    TF_hyczyh dialog(this);
    // The amounts go in as text with two decimals, so 500 arrives as "500.00".
    dialog.EditRule(value("id").toInt(), value("mc").toString(), Currency::FromVariant(value("czje")).ToString(2),
                    Currency::FromVariant(value("yhje")).ToString(2));
    // Located by id, since the rule may stand in another row after the new query.
    if (dialog.exec() == QDialog::Accepted) QueryRules(dialog.SavedId());
}

void BonusRulesPanel::DeleteClick()
{
    const int row = currentRow();
    if (row < 0 || !MayKeepRules()) return;
    // The id is fixed before the question is asked, so the deletion does not depend on the grid's
    // row afterwards.
    const int id = Query.RawValue(Query.VisibleToRaw(row), Query.FieldIndex("id")).toInt();
    if (AskAndDelete(
            this, [] { return std::optional<QString>(); }, QStringLiteral("是否要删除该储值优惠?"),
            [&] {
                StoredValue::DeleteRule(id);
                return std::optional<QString>();
            }))
        QueryRules();
}
