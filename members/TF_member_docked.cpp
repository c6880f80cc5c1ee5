/*
 * Builds the docked member windows for stored value, points, member types and the points scheme.
 * The first two put a member list and a journal on two tabs; their toolbar and grid menu lead to
 * the same handlers, which take the current member, test the right, run the dialog and requery the
 * list after a change. The type window feeds its grid from its own query through a model, and a
 * completed add, edit or delete ends in QueryTypes. The scheme window just hosts a ready page.
 */
#include "members/TF_member_docked.h"

#include "appkit/ButtonRow.h"
#include "appkit/FormServices.h"
#include "appkit/auth/CheckRight.h"
#include "core/db/DataSetModel.h"
#include "members/DialogParts.h"
#include "members/MemberPages.h"
#include "members/MemberTypeStore.h"
#include "members/TF_M_TypeBasic.h"
#include "members/points/PointsSchemePage.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridLayoutKeep.h"

#include <QAbstractButton>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Gives the owner a layout that the tab widget fills to the edges. A QWidget holds one layout
// only, so a window that calls this must not set another of its own.
QTabWidget* Pages(QWidget* owner)
{
    auto* pages = new QTabWidget(owner);
    pages->setObjectName(QStringLiteral("PageControl1"));
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
    return pages;
}

// The hints name keys the docked windows do not act on.
void Hint(MemberPickList* list, const char* name, Qt::Key key);

// Replaces the menu of both the grid and its inner view, since either can receive the right click.
// The disconnect drops all receivers of the request signal, whoever connected them; without it an
// earlier handler would still run beside the new one. For that reason it has to be called after
// the list has been constructed.
template <typename F>
void GridMenu(DataGrid* grid, QWidget* owner, F fill)
{
    for (QWidget* source : {static_cast<QWidget*>(grid), static_cast<QWidget*>(grid->View())}) {
        QObject::disconnect(source, &QWidget::customContextMenuRequested, nullptr, nullptr);
        QObject::connect(source, &QWidget::customContextMenuRequested, owner, [grid, source, owner, fill](const QPoint& pos) {
            // Qt reports the menu position of a scroll area in the coordinates of its viewport, so
            // the viewport has to map it for the view. Mapping with the view itself would shift
            // the menu by the size of the headers.
            QWidget* at = source == grid ? source : grid->View()->viewport();
            QMenu menu(owner);
            menu.setObjectName(QStringLiteral("GridMenu"));
            // The menu is filled anew for each request, and exec blocks until it closes, so the
            // stack object lives as long as it is needed.
            fill(&menu);
            menu.exec(at->mapToGlobal(pos));
        });
    }
}

} // namespace

// Derives from the list only to reach its Toolbar and look up a button by name. Hint casts to this
// class without a check, so a list given to Hint must have been created as this type, as both
// windows below do.
class MemberPickListAccess : public MemberPickList {
public:
    using MemberPickList::MemberPickList;
    QAbstractButton* Tool(const char* name) const { return Toolbar.Button(QLatin1String(name)); }
};

namespace {
void Hint(MemberPickList* list, const char* name, Qt::Key key)
{
    // A null button is passed over, so a name the toolbar doesn't know costs only the hint.
    if (auto* b = static_cast<MemberPickListAccess*>(list)->Tool(name)) b->setToolTip(ShortcutTip(key));
}
} // namespace

// ---- 会员储值管理
TF_member_hycz::TF_member_hycz(QWidget* parent) : TDockForm(QStringLiteral("F_member_hycz"), QStringLiteral("会员储值管理"), parent)
{
    // Comes first because the list and the journal are created with the tab widget as their
    // parent.
    PageControl1 = Pages(this);
    // Export and print go to this window's handlers, which test the right before they call the
    // list's own functions of the same name. Binding the list's functions here directly would skip
    // that test.
    Members = new MemberPickListAccess(QStringLiteral("MemberList"),
                                       {
                                           {"ToolButton1", u"导出", {}, [this] { ExportClick(); }},
                                           {"ToolButton2", u"打印", {}, [this] { PrintClick(); }},
                                           {"ToolButton3", u"退出", {}, [this] { close(); }},
                                           {"ToolButton4", u"会员储值", {}, [this] { TopUpClick(); }},
                                       },
                                       windowTitle(), PageControl1);
    Hint(Members, "ToolButton1", Qt::Key_F6);
    Hint(Members, "ToolButton2", Qt::Key_F8);
    // Activating a row does the same as the "会员储值" button, with the same test of the right inside.
    connect(Members->Grid, &DataGrid::rowActivated, this, &TF_member_hycz::TopUpClick);
    GridMenu(Members->Grid, this, [this](QMenu* m) { FillGridMenu(m); });
    PageControl1->addTab(Members, QStringLiteral("会员储值"));
    MemberJournal::Setup s;
    s.kind = MemberJournal::Kind::TopUp;
    s.periodInPrint = false;
    s.reprint = false;
    // The journal is only a tab page, so its close callback closes the whole docked window.
    s.close = [this] { close(); };
    Journal = new MemberJournal(s, PageControl1);
    // The journal prints under its window title, which differs from the text on its tab.
    Journal->setWindowTitle(QStringLiteral("会员储值记录"));
    PageControl1->addTab(Journal, QStringLiteral("会员储值查询"));
}

void TF_member_hycz::FillGridMenu(QMenu* menu)
{
    menu->addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(Members->Grid); });
    menu->addAction(QStringLiteral("会员储值"), this, [this] { TopUpClick(); });
    menu->addAction(QStringLiteral("导出"), this, [this] { ExportClick(); });
    menu->addAction(QStringLiteral("打印"), this, [this] { PrintClick(); });
}

void TF_member_hycz::TopUpClick()
{
    const QString id = Members->CurrentId();
    // Without a current member this ends before the right is tested, so an empty list leads to no
    // question about rights.
    if (id.isEmpty() || !CheckRight(Right::Member_StoredValue, this)) return;
    // A false result leaves the list alone. After a top-up the id goes along with the requery, so
    // that the list can return to that member.
    if (RunTopUp(this, id)) Members->Requery(id);
}

void TF_member_hycz::ExportClick()
{
    if (!CheckRight(Right::Member_ImportExportPrint, this)) return;
    // Nothing is queried on opening, so an export before the first search finds an inactive query
    // and does nothing. Active is tested first, so IsEmpty is asked of an open query only.
    if (Members->Query.Active() && !Members->Query.IsEmpty()) Members->ExportClick();
}

void TF_member_hycz::PrintClick()
{
    if (!CheckRight(Right::Member_ImportExportPrint, this)) return;
    Members->PrintClick();
}

// ---- 会员积分管理
TF_member_hyjf::TF_member_hyjf(QWidget* parent) : TDockForm(QStringLiteral("F_member_hyjf"), QStringLiteral("会员积分管理"), parent)
{
    PageControl1 = Pages(this);
    Members = new MemberPickListAccess(QStringLiteral("MemberList"),
                                       {
                                           {"ToolButton1", u"导出", {}, [this] { ExportClick(); }},
                                           {"ToolButton2", u"打印", {}, [this] { PrintClick(); }},
                                           {"ToolButton3", u"退出", {}, [this] { close(); }},
                                           {"ToolButton4", u"积分增加", {}, [this] { ChangeClick(true); }},
                                           {"ToolButton5", u"积分减少", {}, [this] { ChangeClick(false); }},
                                       },
                                       windowTitle(), PageControl1);
    Hint(Members, "ToolButton1", Qt::Key_F6);
    Hint(Members, "ToolButton2", Qt::Key_F8);
    // Row activation isn't connected in this window, unlike in the stored value one: a change
    // starts from a button or the menu, which name its direction.
    GridMenu(Members->Grid, this, [this](QMenu* m) { FillGridMenu(m); });
    PageControl1->addTab(Members, QStringLiteral("积分管理"));
    MemberJournal::Setup s;
    s.kind = MemberJournal::Kind::Points;
    s.periodInPrint = false;
    s.reprint = false;
    s.close = [this] { close(); };
    Journal = new MemberJournal(s, PageControl1);
    PageControl1->addTab(Journal, QStringLiteral("会员积分查询"));
}

void TF_member_hyjf::FillGridMenu(QMenu* menu)
{
    menu->addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(Members->Grid); });
    menu->addAction(QStringLiteral("积分增加"), this, [this] { ChangeClick(true); });
    menu->addAction(QStringLiteral("积分减少"), this, [this] { ChangeClick(false); });
    menu->addAction(QStringLiteral("导出"), this, [this] { ExportClick(); });
    menu->addAction(QStringLiteral("打印"), this, [this] { PrintClick(); });
}

// Serves both directions: one right covers increase and decrease, and the flag is only passed on
// to RunPointsChange.
void TF_member_hyjf::ChangeClick(bool increase)
{
    const QString id = Members->CurrentId();
    if (id.isEmpty() || !CheckRight(Right::Member_Points, this)) return;
    if (RunPointsChange(this, id, increase)) Members->Requery(id);
}

void TF_member_hyjf::ExportClick()
{
    if (!CheckRight(Right::Member_ImportExportPrint, this)) return;
    if (Members->Query.Active() && !Members->Query.IsEmpty()) Members->ExportClick();
}

void TF_member_hyjf::PrintClick()
{
    if (!CheckRight(Right::Member_ImportExportPrint, this)) return;
    Members->PrintClick();
}

// ---- 会员类型设置
TF_member_hylx::TF_member_hylx(QWidget* parent) : TDockForm(QStringLiteral("F_member_hylx"), QStringLiteral("会员类型设置"), parent)
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    ButtonRow row = BuildButtonRow(this,
                                   {
                                       {"ToolButton1", u"添加", {}, [this] { AddClick(); }},
                                       {"ToolButton2", u"修改", {}, [this] { EditClick(); }},
                                       {"ToolButton3", u"删除", {}, [this] { DeleteClick(); }},
                                       {"ToolButton4", u"退出", {}, [this] { close(); }},
                                   },
                                   ButtonStyle::Tool, bar);
    // Matched to the buttons by index, so the order must follow the row above. A fifth button
    // needs a fifth key here, or the loop reads past the end of the array.
    const Qt::Key keys[] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_Escape};
    for (int i = 0; i < row.buttons.size(); ++i) row.buttons[i]->setToolTip(ShortcutTip(keys[i]));
    TypeGrid = new DataGrid(this);
    TypeGrid->setObjectName(QStringLiteral("DBGridEh1"));
    TypeGrid->SetReadOnly(true);
    SetGridLayoutKept(TypeGrid, false); // this window keeps no layout
    AddMemberTypeColumns(TypeGrid);
    // The model is given the address of TypeQuery, so QueryTypes can reopen the same object and
    // needs only a Reload to show the result.
    m_model = new TDataSetModel(&TypeQuery, this);
    TypeGrid->SetDataModel(m_model);
    connect(TypeGrid, &DataGrid::rowActivated, this, &TF_member_hylx::EditClick);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(TypeGrid, 1);
    // Must stay behind the creation of the model, because QueryTypes ends by calling m_model,
    // which is null until then.
    QueryTypes();
}

void TF_member_hylx::QueryTypes()
{
    Tried(this, [&] {
        TypeQuery.Close();
        TypeQuery.SQL.Clear();
        // SQL collects lines, so without the Clear above a second call would append the statement
        // to the first one.
        TypeQuery.SQL.Add(MemberTypeStore::ListSQL());
        TypeQuery.Open();
        return true;
    });
    // Stands outside the guarded block and ignores its result, so the grid also follows a query
    // that was closed and could not be opened again.
    m_model->Reload();
}

// Gives -1 only when there are no rows to act on. With rows but no current one, a negative source
// row is raised to 0, so edit and delete then take the first type.
int TF_member_hylx::currentRow() const
{
    if (!TypeQuery.Active() || TypeQuery.IsEmpty()) return -1;
    return qMax(0, TypeGrid->CurrentSourceRow());
}

void TF_member_hylx::AddClick()
{
    TF_M_TypeBasic editor(this);
    if (editor.exec() == QDialog::Accepted) QueryTypes();
}

void TF_member_hylx::EditClick()
{
    const int row = currentRow();
    if (row < 0) return;
    // The grid's row counts the visible records; VisibleToRaw turns it into the raw index that
    // RawValue expects.
    const int id = TypeQuery.RawValue(TypeQuery.VisibleToRaw(row), TypeQuery.FieldIndex("id")).toInt();
    TF_M_TypeBasic editor(this);
    // The type is loaded before the dialog opens, so a failed load ends here and no empty editor
    // appears.
    if (!Tried(this, [&] { return editor.EditType(id); })) return;
    if (editor.exec() != QDialog::Accepted) return;
    QueryTypes();
    // The reload may lose the current row, so it is set again by the position taken before the
    // dialog.
    TypeGrid->SetCurrentSourceRow(row);
}

void TF_member_hylx::DeleteClick()
{
    const int row = currentRow();
    if (row < 0) return;
    const int id = TypeQuery.RawValue(TypeQuery.VisibleToRaw(row), TypeQuery.FieldIndex("id")).toInt();
    // AskAndDelete receives the check for a refusal, the question and the deletion as separate
    // parts, and only a true result leads to a requery. The lambdas hold id by reference, so they
    // may run only during this call.
    if (AskAndDelete(
            this, [&] { return MemberTypeStore::DeleteRefusal(id); }, QStringLiteral("是否要删除该会员类型?"),
            [&] { return MemberTypeStore::Delete(id); }))
        QueryTypes();
}

// Reloads the model after closing the query, so the grid doesn't go on showing rows of a query
// that is no longer open.
void TF_member_hylx::FormClose()
{
    TypeQuery.Close();
    m_model->Reload();
}

// ---- 积分方案设置
TF_member_jffa::TF_member_jffa(QWidget* parent) : TDockForm(QStringLiteral("F_member_jffa"), QStringLiteral("积分方案设置"), parent)
{
    Scheme = new PointsSchemePage(false, [this] { close(); }, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Scheme);
}
