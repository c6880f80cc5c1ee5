/*
 * Drives the list windows for employees, warehouses, settlement accounts and branches on top of
 * one shared set of list helpers. Each constructor declares its grid columns, fills in the
 * options, calls Build and only then runs the first query, whose SQL text comes from the matching
 * store through PrepareQuery. Query and Grid are shared state: a value is read by first moving
 * Query to the record behind the grid's current row, so field reads must follow CurrentValue.
 * Deletions pass through one common sequence of refusal check, question, removal, announcement and
 * requery, while adding and modifying open the editor dialogs.
 */
#include "masterdata/staff/StaffLists.h"

#include "appkit/SaveAction.h"
#include "core/dm/DataChange.h"
#include "core/dm/PartyQueries.h"
#include "core/dm/TDM.h"
#include "masterdata/staff/StaffEditors.h"
#include "masterdata/staff/StaffStore.h"
#include "masterdata/staff/TF_ygtc.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QMenu>

namespace {

// Common starting point for the four lists, with the date range, period menu and query button off.
// A constructor changes its own copy afterwards; the employee list turns the query button on again
// beside its search field.
ListWindow::Options ListOptions()
{
    ListWindow::Options o;
    o.dates = false;
    o.periodMenu = false;
    o.queryButton = false;
    return o;
}

// Inserts at count() - 1, so the bar must already end with its stretch: with three items the box
// goes in at index 2. It reacts to clicked, which Qt emits for user action but not for setChecked,
// so setting the box from code does not requery. The list is the connection's context object,
// which ends the connection when the list is destroyed.
QCheckBox* CriteriaCheck(ListWindow* list, QBoxLayout* bar, const QString& caption)
{
    auto* box = new QCheckBox(caption, list);
    box->setObjectName(QStringLiteral("CheckBox1"));
    bar->insertWidget(bar->count() - 1, box); // before the closing stretch
    QObject::connect(box, &QCheckBox::clicked, list, [list] { list->RunQuery(); });
    return box;
}

} // namespace

// StaffList --------------------------------------------------------------------------------------

QString StaffList::CurrentValue(const QString& field)
{
    // An empty list yields a null string, and Query is left where it was.
    if (Empty()) return {};
    const int row = Grid->CurrentSourceRow();
    // Grid rows count from 0 and records from 1, so source row 4 is record 5. With no current row
    // (-1) or one past the last record, the first record is used. Query stays on that record
    // afterwards, and callers rely on this to read further fields of the same row.
    Query.SetRecNo(row >= 0 && row < Query.RecordCount() ? row + 1 : 1);
    return Query.FieldByName(field).AsString();
}

// Runs the query again and puts the grid on the record whose field equals value. An empty field
// name or a value no longer listed selects the last row instead. If the query fails or returns
// nothing, the selection is not touched.
void StaffList::Reopen(const QString& field, const QString& value)
{
    if (!RunQuery() || Empty()) return;
    // Locate moves Query to the match, so RecNo() - 1 is its grid row: record 5 gives row 4.
    if (!field.isEmpty() && Query.Locate(field, value))
        Grid->SetCurrentSourceRow(Query.RecNo() - 1);
    else
        Grid->SetCurrentSourceRow(Query.RecordCount() - 1);
}

// A docked list is not a window either, so IsDocked tells it apart from one embedded in a dialog.
// Without that test, window()->close() would close the whole window the list is docked in.
void StaffList::CloseList()
{
    // Shown modally inside a dialog of its own: that dialog closes.
    if (!isWindow() && !IsDocked())
        window()->close();
    else
        close();
}

// Saved arrives while exec() is still running, so the list refreshes behind the dialog after each
// record of continued adding. The result is true only for an accepted dialog; cancelling after
// several continued saves returns false although those records are stored.
bool StaffList::RunEditor(StaffEditor& editor)
{
    connect(&editor, &StaffEditor::Saved, this, [this] { RunQuery(); });
    return editor.exec() == QDialog::Accepted;
}

// The refusal is checked before the question, so the user is not asked to confirm something that
// cannot be done. Both callbacks run before this method returns, which lets callers capture their
// local key by reference.
void StaffList::DeleteCurrent(const std::function<std::optional<QString>()>& refusal, const QString& question,
                              const std::function<std::optional<QString>()>& remove, std::optional<DataKind> announce)
{
    if (Empty()) return;
    if (auto r = refusal()) {
        MsgBox::Info(*r, QStringLiteral("系统信息"), this);
        return;
    }
    if (!MsgBox::YesNo(question, QStringLiteral("系统提示"), this)) return;
    // remove can refuse as well, for example when the record came into use while the question was
    // open. That message is carried out of the lambda and shown after the wait has ended.
    std::optional<QString> late;
    SaveMessages quiet;
    // Blank because a late refusal still counts as a finished run here, and a success text would
    // contradict it.
    quiet.done.clear();
    // A failed run stops here, with neither announcement nor requery.
    if (!SaveWithWait(this, [&] { late = remove(); }, quiet)) return;
    if (late)
        MsgBox::Info(*late, QStringLiteral("系统信息"), this);
    else if (announce)
        AnnounceDataChange(*announce);
    // Also reached after a late refusal, so the grid then shows the current state of the data.
    RunQuery();
}

// Employees --------------------------------------------------------------------------------------

TF_Set_Personnel::TF_Set_Personnel(QWidget* parent) : StaffList(QStringLiteral("F_Set_Personnel"), QStringLiteral("员工设置"), parent)
{
    Grid->AddColumn(QStringLiteral("Personnel_id"), QStringLiteral("员工编号"), 90).FooterText(QStringLiteral("记录数："));
    Grid->AddColumn(QStringLiteral("Personnel_Name"), QStringLiteral("员工姓名"), 120).FooterCount();
    Grid->AddColumn(QStringLiteral("Personnel_Section"), QStringLiteral("所在部门"), 120);
    Grid->AddColumn(QStringLiteral("Personnel_Stop"), QStringLiteral("是否禁用"), 70, ColumnKind::Check);
    Grid->AddColumn(QStringLiteral("Chain_Name"), QStringLiteral("所属分店"), 120).Hidden();
    Grid->AddColumn(QStringLiteral("Personnel_BZ"), QStringLiteral("备注"), 200);
    Options o = ListOptions();
    o.search = true;
    o.searchLabel = QStringLiteral("员工编号或名称：");
    o.queryButton = true;
    o.printTitle = QStringLiteral("员工信息表");
    o.toolbar = {
        {"ToolButton1", u"添加员工", Qt::Key_F2, [this] { AddClick(); }},
        {"ToolButton2", u"修改员工", Qt::Key_F3, [this] { ModifyClick(); }},
        {"ToolButton3", u"删除员工", Qt::Key_F4, [this] { DeleteClick(); }},
        {"ToolButton4", u"导出员工", Qt::Key_F5, [this] { ExportClick(); }},
        {"ToolButton5", u"打印", Qt::Key_F6, [this] { PrintClick(); }},
        {"ToolButton6", u"设置提成", Qt::Key_F7, [this] { CommissionClick(); }},
        {"ToolButton7", u"退出", Qt::Key_Escape, [this] { CloseList(); }},
    };
    o.status = QStringLiteral("  F2-添加员工 F3-修改员工 F4-删除员工 F5-导出员工 F6-打印 F7-设置提成 Esc-退出");
    Build(o);
    // Added after Build and before the first RunQuery, so that PrepareQuery can read its state.
    CheckBox1 = CriteriaCheck(this, CriteriaBar, QStringLiteral("显示禁用员工"));
    connect(Grid, &DataGrid::rowActivated, this, [this] { ModifyClick(); });
    RunQuery();
}

void TF_Set_Personnel::PrepareQuery(TMyADOQuery& q)
{
    const QString search = SearchText();
    // The search flag passed to ListSQL and the binding of pat below depend on the same test and
    // must stay in step. A check box not yet created counts as unchecked.
    q.SQL.Add(EmployeeStore::ListSQL(!search.isEmpty(), CheckBox1 && CheckBox1->isChecked()));
    if (!search.isEmpty()) q.Param(QStringLiteral("pat"), ContainsPattern(search));
}

void TF_Set_Personnel::showEvent(QShowEvent* event)
{
    // The base class goes first, so that hiding the column afterwards has the last word.
    StaffList::showEvent(event);
    // The branch column stays hidden whatever layout was restored.
    const int branch = Grid->ColumnOfField(QStringLiteral("Chain_Name"));
    // The column lookup gives a negative index when the grid has no such field.
    if (branch >= 0) Grid->SetColumnVisible(branch, false);
}

// The flag passed to Edit separates adding (false) from modifying the current record (true); the
// field name is the list's key.
void TF_Set_Personnel::AddClick()
{
    Edit<TF_Set_PersonnelAdd>(QStringLiteral("Personnel_id"), false);
}

void TF_Set_Personnel::ModifyClick()
{
    Edit<TF_Set_PersonnelAdd>(QStringLiteral("Personnel_id"), true);
}

void TF_Set_Personnel::DeleteClick()
{
    // The key is copied before the question appears, so later moves of Query cannot change what is
    // deleted. On an empty list it is null, but DeleteCurrent returns before using it.
    const QString code = CurrentValue(QStringLiteral("Personnel_id"));
    DeleteCurrent([&] { return EmployeeStore::DeleteRefusal(code); }, QStringLiteral("是否要删除该员工信息吗?"),
                  [&] { return EmployeeStore::Delete(code); }, DataKind::Employees);
}

void TF_Set_Personnel::CommissionClick()
{
    if (Empty()) return;
    const QString code = CurrentValue(QStringLiteral("Personnel_id"));
    TF_ygtc d(code, this);
    // The requery after an accepted dialog would lose the position, so the same employee is
    // selected again by code.
    if (d.exec() == QDialog::Accepted) Reopen(QStringLiteral("Personnel_id"), code);
}

void TF_Set_Personnel::ToggleStopped()
{
    if (Empty()) return;
    // Must come before the read of Personnel_Stop, because CurrentValue also moves Query to the
    // selected row.
    const QString code = CurrentValue(QStringLiteral("Personnel_id"));
    const bool stopped = Query.FieldByName(QStringLiteral("Personnel_Stop")).AsBoolean();
    // The lambda called in place builds messages with a blank done text, so the toggle completes
    // quietly. On failure nothing is announced or reloaded.
    if (!SaveWithWait(this, [&] { EmployeeStore::SetStopped(code, !stopped); }, [] {
            SaveMessages m;
            m.done.clear();
            return m;
        }()))
        return;
    AnnounceDataChange(DataKind::Employees, code);
    // If the employee just disabled is no longer listed, Reopen falls back to the last row.
    Reopen(QStringLiteral("Personnel_id"), code);
}

void TF_Set_Personnel::AddContextActions(QMenu* menu)
{
    // The list's own menu: add, modify, delete, export and print under their menu captions, the
    // commission and the disabled mark (the column chooser follows).
    menu->clear();
    menu->addAction(QStringLiteral("添加员工"), this, [this] { AddClick(); });
    menu->addAction(QStringLiteral("修改员工"), this, [this] { ModifyClick(); });
    menu->addAction(QStringLiteral("删除员工"), this, [this] { DeleteClick(); });
    menu->addAction(QStringLiteral("导    出"), this, [this] { ExportClick(); });
    menu->addAction(QStringLiteral("打    印"), this, [this] { PrintClick(); });
    menu->addAction(QStringLiteral("提成设置"), this, [this] { CommissionClick(); });
    QAction* stop = menu->addAction(QStringLiteral("是否禁用"), this, [this] { ToggleStopped(); });
    stop->setCheckable(true);
    // CurrentValue is called only to move Query to the selected row; its result is dropped. The
    // Empty() test short-circuits, so no field is read without a record. setChecked does not emit
    // triggered, so showing the mark does not start ToggleStopped.
    stop->setChecked(!Empty() && [this] {
        CurrentValue(QStringLiteral("Personnel_id"));
        return Query.FieldByName(QStringLiteral("Personnel_Stop")).AsBoolean();
    }());
}

// Warehouses -------------------------------------------------------------------------------------

TF_Set_WareHouse::TF_Set_WareHouse(QWidget* parent)
    : StaffList(QStringLiteral("F_Set_WareHouse"), QStringLiteral("仓库设置"), parent)
{
    // The only label column: "记录数：" with the count beside it.
    Grid->AddColumn(QStringLiteral("W_Name"), QStringLiteral("仓库名称"), 200).FooterCount(QStringLiteral("记录数："));
    Options o = ListOptions();
    o.toolbar = {
        {"ToolButton1", u"添加仓库", Qt::Key_F2, [this] { AddClick(); }},
        {"ToolButton2", u"修改仓库", Qt::Key_F3, [this] { ModifyClick(); }},
        {"ToolButton3", u"删除仓库", Qt::Key_F4, [this] { DeleteClick(); }},
        {"ToolButton4", u"退出", Qt::Key_Escape, [this] { CloseList(); }},
    };
    o.status = QStringLiteral("  F2-添加仓库 F3-修改仓库 F4-删除仓库 Esc-退出");
    // With rows filtered out, a visible row's position can differ from its record number, which is
    // why CurrentValue works from the grid's source row.
    o.filterRow = true;
    Build(o);
    connect(Grid, &DataGrid::rowActivated, this, [this] { ModifyClick(); });
    RunQuery();
}

void TF_Set_WareHouse::PrepareQuery(TMyADOQuery& q)
{
    q.SQL.Add(WarehouseStore::ListSQL());
}

void TF_Set_WareHouse::AddClick()
{
    Edit<TF_Set_Ware_Add>(QStringLiteral("W_Name"), false);
}

void TF_Set_WareHouse::ModifyClick()
{
    Edit<TF_Set_Ware_Add>(QStringLiteral("W_Name"), true);
}

void TF_Set_WareHouse::DeleteClick()
{
    const QString name = CurrentValue(QStringLiteral("W_Name"));
    DeleteCurrent([&] { return WarehouseStore::DeleteRefusal(name); }, QStringLiteral("是否要删除该仓库吗?"),
                  [&] { return WarehouseStore::Delete(name); }, DataKind::Warehouses);
}

// Reloads the data module's warehouse data once on closing, whether or not something was changed,
// and before the base class finishes the close. DM may be null, in which case the reload is
// skipped.
void TF_Set_WareHouse::FormClose()
{
    if (DM) DM->LoadUserWare();
    StaffList::FormClose();
}

// Settlement accounts ----------------------------------------------------------------------------

TF_Set_Settlement::TF_Set_Settlement(QWidget* parent)
    : StaffList(QStringLiteral("F_Set_Settlement"), QStringLiteral("付款方式(现金银行)设置"), parent)
{
    // The only label column: "记录数：" with the count beside it.
    Grid->AddColumn(QStringLiteral("Settlement"), QStringLiteral("付款方式"), 180).FooterCount(QStringLiteral("记录数："));
    Grid->AddColumn(QStringLiteral("S_Money"), QStringLiteral("期初金额"), 110, ColumnKind::Money).FooterSum();
    Options o = ListOptions();
    o.toolbar = {
        {"ToolButton1", u"添加", Qt::Key_F2, [this] { AddClick(); }},
        {"ToolButton2", u"修改", Qt::Key_F3, [this] { ModifyClick(); }},
        {"ToolButton3", u"删除", Qt::Key_F4, [this] { DeleteClick(); }},
        {"ToolButton4", u"退出", Qt::Key_Escape, [this] { CloseList(); }},
    };
    o.status = QStringLiteral("  F2-添加 F3-修改 F4-删除 Esc-退出");
    Build(o);
    connect(Grid, &DataGrid::rowActivated, this, [this] { ModifyClick(); });
    RunQuery();
}

void TF_Set_Settlement::PrepareQuery(TMyADOQuery& q)
{
    q.SQL.Add(SettlementStore::ListSQL());
}

void TF_Set_Settlement::AddClick()
{
    Edit<TF_Set_SettlementAdd>(QStringLiteral("Settlement"), false, true);
}

void TF_Set_Settlement::ModifyClick()
{
    Edit<TF_Set_SettlementAdd>(QStringLiteral("Settlement"), true);
}

void TF_Set_Settlement::DeleteClick()
{
    const QString name = CurrentValue(QStringLiteral("Settlement"));
    // Announced as DataKind::Money, and only when the removal went through without a late refusal.
    DeleteCurrent([&] { return SettlementStore::DeleteRefusal(name); }, QStringLiteral("是否要删除该付款方式吗?"),
                  [&] { return SettlementStore::Delete(name); }, DataKind::Money);
}

// Branches ---------------------------------------------------------------------------------------

TF_Chain::TF_Chain(QWidget* parent) : StaffList(QStringLiteral("F_Chain"), QStringLiteral("分店设置"), parent)
{
    Grid->AddColumn(QStringLiteral("Chain_ID"), QStringLiteral("分店编号"), 80).FooterText(QStringLiteral("记录数："));
    Grid->AddColumn(QStringLiteral("Chain_Name"), QStringLiteral("分店名称"), 140).FooterCount();
    Grid->AddColumn(QStringLiteral("Chain_Tel"), QStringLiteral("联系电话"), 110);
    Grid->AddColumn(QStringLiteral("Chain_Address"), QStringLiteral("联系地址"), 180);
    Grid->AddColumn(QStringLiteral("Chain_Stop"), QStringLiteral("是否停用"), 70, ColumnKind::Check);
    Grid->AddColumn(QStringLiteral("Chain_bz"), QStringLiteral("备注"), 160);
    Options o = ListOptions();
    o.toolbar = {
        {"ToolButton1", u"添加分店", Qt::Key_F2, [this] { AddClick(); }},
        {"ToolButton2", u"修改分店", Qt::Key_F3, [this] { ModifyClick(); }},
        {"ToolButton3", u"删除分店", Qt::Key_F4, [this] { DeleteClick(); }},
        {"ToolButton4", u"导出分店", Qt::Key_F5, [this] { ExportClick(); }},
        {"ToolButton5", u"打印", Qt::Key_F6, [this] { PrintClick(); }},
        {"ToolButton6", u"退出", Qt::Key_Escape, [this] { CloseList(); }},
    };
    o.status = QStringLiteral("  F2-添加分店 F3-修改分店 F4-删除分店 F5-导出分店 F6-打印 Esc-退出");
    Build(o);
    CheckBox1 = CriteriaCheck(this, CriteriaBar, QStringLiteral("显示禁用分店"));
    connect(Grid, &DataGrid::rowActivated, this, [this] { ModifyClick(); });
    RunQuery();
}

void TF_Chain::PrepareQuery(TMyADOQuery& q)
{
    // As in the employee list, a missing check box counts as unchecked, so stopped branches are
    // then not asked for.
    q.SQL.Add(BranchStore::ListSQL(CheckBox1 && CheckBox1->isChecked()));
}

void TF_Chain::AddContextActions(QMenu* menu)
{
    // The list's own menu: add, modify, delete, then export and print under their menu captions
    // (the column chooser follows).
    menu->clear();
    // These entries call the same handlers as the toolbar buttons, so a change to a handler
    // affects both.
    menu->addAction(QStringLiteral("添加分店"), this, [this] { AddClick(); });
    menu->addAction(QStringLiteral("修改分店"), this, [this] { ModifyClick(); });
    menu->addAction(QStringLiteral("删除分店"), this, [this] { DeleteClick(); });
    menu->addAction(QStringLiteral("导    出"), this, [this] { ExportClick(); });
    menu->addAction(QStringLiteral("打    印"), this, [this] { PrintClick(); });
}

void TF_Chain::AddClick()
{
    Edit<TF_ChainAdd>(QStringLiteral("Chain_ID"), false, true);
}

void TF_Chain::ModifyClick()
{
    Edit<TF_ChainAdd>(QStringLiteral("Chain_ID"), true);
}

void TF_Chain::DeleteClick()
{
    const QString code = CurrentValue(QStringLiteral("Chain_ID"));
    // No data kind is passed here, unlike the other three lists; the announce parameter keeps its
    // default.
    DeleteCurrent([&] { return BranchStore::DeleteRefusal(code); }, QStringLiteral("是否要删除该分店信息吗?"),
                  [&] { return BranchStore::Delete(code); });
}
