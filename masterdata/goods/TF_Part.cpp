/*
 * Shows the goods list beside a category tree, with a stock grid below that can be switched on,
 * and runs the commands on the current goods. A search or a click on a category sets m_categories
 * and m_text, which PrepareQuery hands to the list query; AfterQuery then filters the rows and
 * picks the current one. Commands that change goods read the list again and tell other windows
 * through announce, while m_ownChange keeps this window from reacting to its own news. The tree is
 * this window's own copy: the goods editor is given it and hands it back, and closing copies it to
 * the main window.
 */
#include "masterdata/goods/TF_Part.h"

#include "appkit/FormServices.h"
#include "appkit/GridFilterRow.h"
#include "appkit/WaitCursor.h"
#include "appkit/WindowRegistry.h"
#include "appkit/auth/CheckRight.h"
#include "core/db/DataSetModel.h"
#include "core/debuglog/DebugLog.h"
#include "core/dm/CategoryTreeNodes.h"
#include "masterdata/goods/CategoryEditing.h"
#include "masterdata/goods/GoodsList.h"
#include "masterdata/goods/GoodsRecord.h"
#include "masterdata/goods/TF_PartBasic.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <memory>

using namespace Goods;

namespace {

// These names decide both whether a button is enabled and which window is opened, so they must
// equal the names the windows are registered under.
const QString kBulkPrices = QStringLiteral("TF_SetPrice");
const QString kImport = QStringLiteral("TF_M_Input_new");

// Gives null for a null view, for a model of another class and for a proxy on top of another
// proxy, since one proxy level is unwrapped. Callers take null as "no cached tree".
QStandardItemModel* TreeModelOf(QTreeView* view)
{
    if (!view) return nullptr;
    QAbstractItemModel* m = view->model();
    if (auto* proxy = qobject_cast<QAbstractProxyModel*>(m)) m = proxy->sourceModel();
    return qobject_cast<QStandardItemModel*>(m);
}

// A modal window of another part, by name; Accepted when it closed with OK.
bool RunRegisteredDialog(const QString& className, QWidget* parent)
{
    // The result is false for an unknown name, for a window that is not a dialog and for a
    // cancelled one; the caller can't tell these apart.
    const Nav::RegisteredWindow* w = Nav::WindowRegistry::Instance().Find(className);
    if (!w) return false;
    // The form has a parent and an owning pointer. That works because a QObject leaves its
    // parent's child list when it is destroyed, so the parent doesn't delete it a second time.
    std::unique_ptr<QWidget> form(w->factory(parent));
    auto* dialog = qobject_cast<QDialog*>(form.get());
    return dialog && dialog->exec() == QDialog::Accepted;
}

} // namespace

// Builds the window without running a query. The toolbar, search field and criteria bar are
// touched only after Build, and both filter rows exist before the first query, because AfterQuery
// and ShowStock use them without a null check.
TF_Part::TF_Part(QWidget* parent) : ListWindow(QStringLiteral("F_Part"), QStringLiteral("药品信息"), parent)
{
    // The footer label stands under this column and its count under the next one, so the two
    // columns must stay side by side to read as one text.
    Grid->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"), 90).FooterText(QStringLiteral("记录数："));
    Grid->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 160).FooterCount();
    struct Col {
        const char* field;
        const char16_t* caption;
        int width;
        ColumnKind kind;
    };
    // The field names must be columns of the list query. "cx" is no GoodsRecord field, yet
    // EditGoods also reads it from the query to pass it to the editor.
    static const Col cols[] = {
        {"P_NameShort", u"名称简码", 80, ColumnKind::Text},
        {"P_Unit", u"单位", 50, ColumnKind::Text},
        {"cx", u"药品类型", 90, ColumnKind::Text},
        {"P_Type", u"规格", 80, ColumnKind::Text},
        {"P_Brand", u"剂型", 70, ColumnKind::Text},
        {"TY_Name", u"通用名", 120, ColumnKind::Text},
        {"P_StopUse", u"是否禁用", 60, ColumnKind::Check},
        {"P_Tm", u"条码", 110, ColumnKind::Text},
        {"P_A_Unit", u"拆零单位", 60, ColumnKind::Text},
        {"Unit_Connec_BZ", u"单位关系", 80, ColumnKind::Text},
        {"P_Tm1", u"拆零条码", 110, ColumnKind::Text},
        {"P_Costing", u"成本模式", 80, ColumnKind::Text},
        {"P_Useful_Life_bz", u"保质期", 60, ColumnKind::Text},
        {"P_PurchasePrice1", u"计划进价1", 70, ColumnKind::Money},
        {"P_PurchasePrice2", u"计划进价2", 70, ColumnKind::Money},
        {"P_PurchasePrice3", u"计划进价3", 70, ColumnKind::Money},
        {"P_TradePrice1", u"批发价格1", 70, ColumnKind::Money},
        {"P_TradePrice2", u"批发价格2", 70, ColumnKind::Money},
        {"P_TradePrice3", u"批发价格3", 70, ColumnKind::Money},
        {"P_RetailPrice", u"零售价格", 70, ColumnKind::Money},
        {"P_MinimumPrice", u"最低售价", 70, ColumnKind::Money},
        {"P_Member_Price", u"会员售价", 70, ColumnKind::Money},
        {"P_Pzyh", u"批准文号", 110, ColumnKind::Text},
        {"P_Address", u"生产厂商", 140, ColumnKind::Text},
        {"P_StockUp", u"库存上限", 60, ColumnKind::Integer},
        {"P_StockDown", u"库存下限", 60, ColumnKind::Integer},
        {"P_BZ", u"备注", 140, ColumnKind::Text},
    };
    for (const Col& c : cols)
        Grid->AddColumn(QLatin1String(c.field), QString::fromUtf16(c.caption), c.width, c.kind);

    Options o;
    o.dates = false;
    o.periodMenu = false;
    o.search = true;
    o.searchLabel = QStringLiteral("请输入药品编码或名称：");
    // Button() and the grid menu find the buttons by these names, so a renamed entry breaks the
    // lookups further down. The right at the end of an entry guards its command; hiding the tree
    // and leaving need none.
    o.toolbar = {
        {"ToolButton1", u"隐藏类型", Qt::Key_F2, [this] { ToggleTree(); }},
        {"ToolButton2", u"添加药品", Qt::Key_F3, [this] { AddGoods(); }, Right::Setup_GoodsAdd},
        {"ToolButton3", u"修改药品", Qt::Key_F4, [this] { EditGoods(); }, Right::Setup_GoodsEdit},
        {"ToolButton4", u"删除药品", Qt::Key_F5, [this] { DeleteGoods(); }, Right::Setup_GoodsDelete},
        {"ToolButton5", u"批量调价", Qt::Key_F6, [this] { BulkPrices(); }, Right::Setup_GoodsBulkPrice},
        {"ToolButton6", u"导出药品", Qt::Key_F7, [this] { ExportGoods(); }, Right::Setup_GoodsExportPrint},
        {"ToolButton7", u"导入药品", Qt::Key_F8, [this] { ImportGoods(); }, Right::Setup_GoodsExportPrint},
        {"ToolButton8", u"打印", Qt::Key_F9, [this] { PrintClick(); }, Right::Setup_GoodsExportPrint},
        {"ToolButton9", u"退出", Qt::Key_Escape, [this] { close(); }},
    };
    o.status = QStringLiteral("  F2-隐藏类型 F3-添加 F4-修改 F5-删除 F6-批量调价 F7-导出 F8-导入 F9-打印 Esc-退出");
    o.exportName = QStringLiteral("药品信息");
    o.printEmpty = true; // an empty list prints an empty grid; export does nothing
    Build(o);
    // Both commands open a window by its registered name, so without that window the button is
    // off. AddContextActions copies this state to the menu entries.
    Button("ToolButton5")->setEnabled(Nav::IsWindowRegistered(kBulkPrices));
    Button("ToolButton7")->setEnabled(Nav::IsWindowRegistered(kImport));

    // "查询" searches every category with the text as typed; a category lists without text.
    QueryButton->disconnect(this);
    // disconnect(this) removes all connections from the sender to this window, so both calls must
    // come before the two connects below, or they would remove those too. Without them a handler
    // connected earlier to this window would run beside Search.
    SearchEdit->disconnect(this);
    connect(QueryButton, &QPushButton::clicked, this, &TF_Part::Search);
    connect(SearchEdit, &QLineEdit::returnPressed, this, &TF_Part::Search);
    CheckBox1 = new QCheckBox(QStringLiteral("显示禁用药品"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Puts the box before the last item of the bar: with 4 items it goes in at index 3 and the
    // former last item moves to 4.
    CriteriaBar->insertWidget(CriteriaBar->count() - 1, CheckBox1);
    // clicked comes from the operator and not from setChecked, so setting the box in code starts
    // no query. Before the first query Reopen does nothing, and the list stays empty.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { Reopen(CurrentCode()); });

    // The category panel.
    Panel_Tree = new QWidget(this);
    Panel_Tree->setObjectName(QStringLiteral("Panel_Tree"));
    // The view and CategoryEditing both keep this model. Later loads replace its contents and not
    // the object, so their pointers stay valid.
    TreeModel = new QStandardItemModel(this);
    RzTreeView1 = new QTreeView(Panel_Tree);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    RzTreeView1->setModel(TreeModel);
    // Names change through CategoryEditing::Rename and not by typing into the tree.
    RzTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CategoryMenu = new CategoryEditing(RzTreeView1, TreeModel, CategoryTree::GoodsCategoryTable, this);
    connect(CategoryMenu, &CategoryEditing::Changed, this, [this] { announce(DataKind::GoodsCategories); });
    // Goods or categories changed elsewhere (a picker's goods editor, another list) show here.
    connect(&DataChanges::Instance(), &DataChanges::Changed, this, [this](DataKind kind, const QString&) {
        // m_ownChange is true while this window announces something and while its goods editor is
        // open. Those paths bring the list up to date themselves, so reacting here as well would
        // read it twice.
        if (!m_ownChange && (kind == DataKind::Goods || kind == DataKind::GoodsCategories)) otherChange(kind);
    });
    const ButtonRow treeButtons = BuildButtonRow(Panel_Tree, {
                                                                 {"Button2", u"增加", {}, [this] { CategoryMenu->AddChild(); }},
                                                                 {"Button3", u"修改", {}, [this] { CategoryMenu->Rename(); }},
                                                                 {"Button4", u"删除", {}, [this] { CategoryMenu->Delete(); }},
                                                             });
    auto* treeLayout = new QVBoxLayout(Panel_Tree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(RzTreeView1, 1);
    treeLayout->addLayout(treeButtons.layout);
    RzTreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RzTreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex at = RzTreeView1->indexAt(pos);
        // The menu entries are given no position, so the node under the pointer is made current
        // first. A click on empty space leaves the current node as it was.
        if (at.isValid()) RzTreeView1->setCurrentIndex(at);
        QMenu menu(this);
        menu.addAction(QStringLiteral("增加根类型"), CategoryMenu, &CategoryEditing::AddRoot);
        menu.addAction(QStringLiteral("增加子类型"), CategoryMenu, &CategoryEditing::AddChild);
        menu.addAction(QStringLiteral("修改类型"), CategoryMenu, &CategoryEditing::Rename);
        menu.addAction(QStringLiteral("删除类型"), CategoryMenu, &CategoryEditing::Delete);
        // The position of this signal counts from the viewport of a scroll area, so the viewport
        // does the mapping. exec returns after the menu has closed, which is why the menu can live
        // on the stack.
        menu.exec(RzTreeView1->viewport()->mapToGlobal(pos));
    });
    // Uses clicked and not a change of the current node, so the setCurrentIndex of the context
    // menu starts no query.
    connect(RzTreeView1, &QTreeView::clicked, this, &TF_Part::ChooseCategory);

    // The stock detail below the goods.
    DBGridEh2 = new DataGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编号"), 90);
    DBGridEh2->AddColumn(QStringLiteral("W_Name"), QStringLiteral("所在仓库"), 120);
    DBGridEh2->AddColumn(QStringLiteral("Part_SL"), QStringLiteral("库存数量"), 80, ColumnKind::Number);
    DBGridEh2->AddColumn(QStringLiteral("Part_CB"), QStringLiteral("成本价"), 80, ColumnKind::Money);
    DBGridEh2->AddColumn(QStringLiteral("Part_ZJE"), QStringLiteral("库存总价"), 90, ColumnKind::Money);
    DBGridEh2->SetReadOnly(true);
    // The model reads ADOSpmx through this pointer and doesn't follow it when the query is opened
    // again, so ShowStock calls Reload afterwards.
    DBGridEh2->SetDataModel(new TDataSetModel(&ADOSpmx, this));
    DBGridEh2->hide();
    // The stock detail follows the current goods (the list base has moved the query to it).
    connect(Grid, &DataGrid::currentSourceRowChanged, this, [this](int sourceRow) {
        // A row outside the open query, such as -1 for no row, is ignored, and a hidden stock grid
        // costs no query while the operator moves through the goods.
        if (sourceRow >= 0 && sourceRow < Query.RecordCount() && !DBGridEh2->isHidden()) ShowStock();
    });
    // Clicks the button instead of calling EditGoods, so opening a row needs the same right as the
    // toolbar.
    connect(Grid, &DataGrid::rowActivated, this, [this] { Button("ToolButton3")->click(); });
    connect(DBGridEh2, &DataGrid::rowActivated, this, [this] { Button("ToolButton3")->click(); });
    DBGridEh2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh2, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("设置显示列"), this, [this] { SeTtitle(DBGridEh2); });
        menu.exec(DBGridEh2->mapToGlobal(at));
    });

    // The grid's menu (the shared entries are replaced by the window's, each behind its right).
    N_Add = MenuAction("N_Add", QStringLiteral("添加药品"), "ToolButton2");
    N_Edit = MenuAction("N_Edit", QStringLiteral("修改药品"), "ToolButton3");
    N_Delete = MenuAction("N_Delete", QStringLiteral("删除药品"), "ToolButton4");
    N_ForceDelete = MenuAction("N_ForceDelete", QStringLiteral("强制删除"), nullptr);
    // There is no toolbar button for this command, so the right is checked here. ForceDelete
    // itself doesn't check it.
    connect(N_ForceDelete, &QAction::triggered, this, [this] {
        if (CheckRight(Right::Setup_GoodsDelete, this)) ForceDelete();
    });
    N_BulkPrice = MenuAction("N_BulkPrice", QStringLiteral("批量调价"), "ToolButton5");
    N_Export = MenuAction("N_Export", QStringLiteral("导出药品"), "ToolButton6");
    N_Import = MenuAction("N_Import", QStringLiteral("导入药品"), "ToolButton7");
    N_Print = MenuAction("N_Print", QStringLiteral("打    印"), "ToolButton8");
    N_StopUse = MenuAction("N_StopUse", QStringLiteral("禁用药品"), nullptr);
    // A checkable action flips its own mark on each click. AddContextActions sets the mark again
    // from the current row whenever it fills the menu.
    N_StopUse->setCheckable(true);
    connect(N_StopUse, &QAction::triggered, this, &TF_Part::ToggleStopUse);
    N_ShowStock = MenuAction("N_ShowStock", QStringLiteral("显示库存明细"), nullptr);
    N_ShowStock->setCheckable(true);
    connect(N_ShowStock, &QAction::triggered, this, &TF_Part::ToggleStock);

    // Tree | goods over stock detail, each grid under its filter row.
    const int gridAt = MainLayout->indexOf(Grid);
    // gridAt is read before the grid is removed, because afterwards the layout no longer finds it.
    // The splitter goes into that same place below.
    MainLayout->removeWidget(Grid);
    auto* lists = new QSplitter(Qt::Vertical, this);
    // Adding the grid to the layout makes the new box its parent. ToggleStock relies on this when
    // it hides the stock grid's parentWidget().
    const auto filtered = [lists](DataGrid* grid, GridFilterRow* row) {
        auto* box = new QWidget(lists);
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        row->setParent(box);
        l->addWidget(row);
        l->addWidget(grid, 1);
        lists->addWidget(box);
        return box;
    };
    FilterRow1 = new GridFilterRow(Grid, [this] { return &Query; }, [this] { ReloadGrid(); });
    FilterRow2 = new GridFilterRow(DBGridEh2, [this] { return &ADOSpmx; }, [this] {
        if (auto* model = qobject_cast<TDataSetModel*>(DBGridEh2->DataModel())) model->Reload();
    });
    filtered(Grid, FilterRow1);
    // The stock detail's box shows and hides with it (ToggleStock).
    filtered(DBGridEh2, FilterRow2)->hide();
    lists->setStretchFactor(0, 3);
    lists->setStretchFactor(1, 1);
    auto* split = new QSplitter(this);
    split->addWidget(Panel_Tree);
    split->addWidget(lists);
    // Extra width goes to the lists, while the category panel keeps a stretch factor of 0.
    split->setStretchFactor(1, 1);
    MainLayout->insertWidget(gridAt, split, 1);

    // The main window's cached tree, its first node expanded; the list stays empty.
    if (QWidget* main = FindFormWidget(QStringLiteral("Form1")))
        m_mainTree = main->findChild<QTreeView*>(QStringLiteral("RzTreeView1"));
    // Without a usable model in the main window the categories are read from the database. An
    // error there is shown, and the window still opens.
    if (QStandardItemModel* cached = TreeModelOf(m_mainTree)) {
        TakeTreeFrom(cached);
    } else {
        try {
            TMyADOQuery rows;
            rows.SQL.Add(CategoryTree::LoadSql(CategoryTree::GoodsCategoryTable));
            rows.Open();
            // With no parent item the first level goes straight into TreeModel; the cast gives the
            // null its type.
            CategoryTree::LoadTreeLevel(CategoryTree::RootCode, static_cast<QStandardItem*>(nullptr), rows, TreeModel);
        } catch (const EDatabaseError& e) {
            MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        }
        if (TreeModel->rowCount() > 0) RzTreeView1->expand(TreeModel->index(0, 0));
    }
}

TF_Part::~TF_Part() = default;

// Callers use the result without a null check, so the name must be one from the toolbar list.
QAbstractButton* TF_Part::Button(const char* name) const
{
    return Toolbar.Button(QLatin1String(name));
}

// With a button name the entry clicks that button; with nullptr the caller connects the command
// itself. The lambda keeps the bare pointer, so the name must be a string literal or live as long
// as the action.
QAction* TF_Part::MenuAction(const char* name, const QString& caption, const char* button)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    // The toolbar button runs the command with its right check.
    if (button) connect(action, &QAction::triggered, this, [this, button] { Button(button)->click(); });
    return action;
}

void TF_Part::AddContextActions(QMenu* menu)
{
    menu->clear();
    // The order of the tests matters: the field is read only once the query is known to be open
    // and to have a row. Otherwise the entry is unchecked.
    N_StopUse->setChecked(Query.Active() && !Query.IsEmpty() && Query.FieldByName("P_StopUse").AsInteger() != 0);
    N_ShowStock->setChecked(!DBGridEh2->isHidden());
    N_BulkPrice->setEnabled(Button("ToolButton5")->isEnabled());
    N_Import->setEnabled(Button("ToolButton7")->isEnabled());
    menu->addActions({N_Add, N_Edit, N_Delete, N_ForceDelete, N_BulkPrice, N_Export, N_Import, N_Print});
    menu->addSeparator();
    menu->addActions({N_StopUse, N_ShowStock});
}

void TF_Part::showEvent(QShowEvent* event)
{
    ListWindow::showEvent(event);
    SearchEdit->setFocus();
}

// Relies on the query standing on the grid's current row. The commands take an empty result as
// "nothing selected" and stop.
QString TF_Part::CurrentCode() const
{
    if (!Query.Active() || Query.IsEmpty()) return {};
    return Query.FieldByName("P_ID").AsString();
}

// The categories and the text come from the last search or category click, so Reopen repeats that
// choice even when the search field has been edited since. The check box is read afresh on each
// run.
void TF_Part::PrepareQuery(TMyADOQuery& query)
{
    PrepareGoodsList(query, CheckBox1->isChecked(), m_categories, m_text);
}

void TF_Part::AfterQuery()
{
    FilterRow1->Apply();
    // RecNo counts from 1 and the grid's source rows from 0, so record 1 is row 0. The filter is
    // applied first, so the row is picked from the filtered state.
    if (!Query.IsEmpty()) Grid->SetCurrentSourceRow(Query.RecNo() - 1);
    if (!DBGridEh2->isHidden()) ShowStock();
}

void TF_Part::Reopen(const QString& code)
{
    // Does nothing before the first query, so a change elsewhere doesn't fill a list that is still
    // empty. A failed query ends here too. When the code is empty or no longer in the result, the
    // row picked by AfterQuery stays.
    if (!HasRun() || !RunQuery()) return;
    // The grid counts the rows the filter row leaves.
    if (!code.isEmpty() && Query.Locate(QStringLiteral("P_ID"), code)) Grid->SetCurrentSourceRow(Query.RecNo() - 1);
}

void TF_Part::Search()
{
    m_categories.clear();
    m_text = SearchEdit->text();
    RunQuery();
}

void TF_Part::ChooseCategory(const QModelIndex& index)
{
    // A click may hit any column, but the node's data hangs on the item in column 0.
    QStandardItem* node = TreeModel->itemFromIndex(index.siblingAtColumn(0));
    if (!node) return;
    // The first node stands for all goods: it empties the search field and runs a search without
    // category or text.
    if (CategoryTree::NodeData(node).Child_Num == CategoryTree::FirstNodeCode) {
        SearchEdit->clear();
        Search();
        return;
    }
    // The codes come from the tree, never from typing.
    m_categories = CategoryList(node);
    // Only the stored text is cleared. The search field keeps what was typed, and the next Search
    // uses it again.
    m_text.clear();
    RunQuery();
}

void TF_Part::ToggleTree()
{
    // isHidden() tells the panel's own flag, whereas isVisible() would also be false while the
    // whole window isn't shown. The caption names what the next click will do.
    Panel_Tree->setHidden(!Panel_Tree->isHidden());
    Button("ToolButton1")->setText(Panel_Tree->isHidden() ? QStringLiteral("显示类型") : QStringLiteral("隐藏类型"));
}

void TF_Part::TakeTreeFrom(const QStandardItemModel* from)
{
    CategoryTree::CopyTree(from, TreeModel);
    if (TreeModel->rowCount() > 0) RzTreeView1->expand(TreeModel->index(0, 0));
}

void TF_Part::announce(DataKind kind, const QString& id)
{
    // The old value is restored instead of false, so a call made while the flag is already true
    // leaves it true for the outer operation. The flag helps only with handlers that run inside
    // AnnounceDataChange.
    const bool before = m_ownChange;
    m_ownChange = true;
    AnnounceDataChange(kind, id);
    m_ownChange = before;
}

// A change of goods reads the list again on the same row. A change of categories rebuilds the tree
// alone and leaves the listed goods as they are.
void TF_Part::otherChange(DataKind kind)
{
    if (kind == DataKind::Goods) {
        Reopen(CurrentCode());
        return;
    }
    try {
        TMyADOQuery rows;
        rows.SQL.Add(CategoryTree::LoadSql(CategoryTree::GoodsCategoryTable));
        rows.Open();
        // The old tree is cleared only after the query has opened, so a failed open keeps it on
        // screen. The failure goes to the log without a box, since the change came from elsewhere.
        TreeModel->clear();
        CategoryTree::LoadTreeLevel(CategoryTree::RootCode, static_cast<QStandardItem*>(nullptr), rows, TreeModel);
    } catch (const EDatabaseError& e) {
        DebugLog(QStringLiteral("读取分类失败：%1").arg(e.Message()));
        return;
    }
    if (TreeModel->rowCount() > 0) RzTreeView1->expand(TreeModel->index(0, 0));
}

void TF_Part::AddGoods()
{
    // The editor announces its saves; this list reads itself again below.
    const QScopedValueRollback<bool> own(m_ownChange, true);
    TF_PartBasic editor(this);
    editor.SetCategoryTree(TreeModel);
    // Lets the editor refresh this list while it is still open, keeping the current row.
    editor.AfterContinue = [this] { Reopen(CurrentCode()); };
    const int result = editor.exec();
    // Taken back before the result is looked at, so categories changed in the editor show here
    // even when it was cancelled.
    TakeTreeFrom(editor.CategoryModel());
    if (result != QDialog::Accepted) return;
    // The search again (every category, the text in the search field), on the new goods.
    m_categories.clear();
    // Reopen would repeat the last category, which the new goods may not belong to, so the search
    // field's text is applied over all categories. If that text doesn't match the new goods
    // either, Locate fails and the row from AfterQuery stays.
    m_text = SearchEdit->text();
    if (RunQuery() && Query.Locate(QStringLiteral("P_ID"), editor.LastCode()))
        Grid->SetCurrentSourceRow(Query.RecNo() - 1);
}

void TF_Part::EditGoods()
{
    const QString code = CurrentCode();
    if (code.isEmpty()) return;
    WaitCursor wait;
    std::optional<GoodsRecord> goods;
    try {
        // Loads the full row from the table instead of using the list's row, which may be out of
        // date.
        goods = LoadGoods(code);
    } catch (const EDatabaseError& e) {
        wait.Restore();
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    // The goods was deleted since the list was read; there is nothing to edit, and no message is
    // shown.
    if (!goods) return;
    const QScopedValueRollback<bool> own(m_ownChange, true);
    TF_PartBasic editor(this);
    editor.SetCategoryTree(TreeModel);
    editor.PrepareEdit(*goods, Query.FieldByName("cx").AsString());
    // The wait cursor must end before the modal editor opens, or it would stay for as long as the
    // editor is used. The error path above restores it before its box for the same reason.
    wait.Restore();
    const int result = editor.exec();
    TakeTreeFrom(editor.CategoryModel());
    if (result == QDialog::Accepted) Reopen(code);
}

// Shares its name with the function that deletes from the database. Inside the class the member
// hides that one, so the call below needs the Goods:: prefix.
void TF_Part::DeleteGoods()
{
    const QString code = CurrentCode();
    if (code.isEmpty()) return;
    const QString refused = QStringLiteral("该药品已经发生过业务，不能删除！");
    try {
        // This first check spares the operator a pointless question. The one that counts is made
        // inside the deletion's own transaction.
        if (HasBusiness(code)) {
            MsgBox::Info(refused, QStringLiteral("系统信息"), this);
            return;
        }
        if (!MsgBox::YesNo(QStringLiteral("是否要删除该药品信息?"), QStringLiteral("系统提示"), this)) return;
        // False: a posting came in between the question and the deletion.
        if (!Goods::DeleteGoods(code)) {
            MsgBox::Info(refused, QStringLiteral("系统信息"), this);
            return;
        }
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    // Called without a code, since the goods is gone and can't be found again.
    Reopen();
    announce(DataKind::Goods, code);
}

// Unlike DeleteGoods it makes no check for business: after the question the movements of the goods
// are deleted along with it. A new caller must check the right first, as the menu entry does.
void TF_Part::ForceDelete()
{
    const QString code = CurrentCode();
    if (code.isEmpty()) return;
    if (!MsgBox::YesNo(QStringLiteral("强制删除药品信息，可能会导致一些账务不准。是否要删除该药品信息？"),
                       QStringLiteral("系统提示"), this))
        return;
    WaitCursor wait;
    try {
        ForceDeleteGoods(code);
    } catch (const EDatabaseError& e) {
        wait.Restore();
        MsgBox::Error(e.Message(), QStringLiteral("删除失败"), this);
        return;
    }
    wait.Restore();
    Reopen();
    announce(DataKind::Goods, code);
}

void TF_Part::BulkPrices()
{
    if (CurrentCode().isEmpty()) return;
    if (!RunRegisteredDialog(kBulkPrices, this)) return;
    Reopen(CurrentCode());
    // No code is given, because the change isn't tied to one goods.
    announce(DataKind::Goods);
}

void TF_Part::ImportGoods()
{
    if (!Nav::IsWindowRegistered(kImport)) return;
    const QString code = CurrentCode();
    // The result is ignored: the list is read again and the change announced however the dialog
    // closed, so rows written before a cancel show as well.
    RunRegisteredDialog(kImport, this);
    Reopen(code);
    announce(DataKind::Goods);
}

void TF_Part::ExportGoods()
{
    if (CurrentCode().isEmpty()) return;
    ExportClick();
}

void TF_Part::ToggleStopUse()
{
    const QString code = CurrentCode();
    if (code.isEmpty()) return;
    try {
        // Passes the opposite of the present state: a flag of 0 gives true and disables the goods,
        // any other value gives false and enables it. If the new list leaves the goods out, Reopen
        // doesn't find it and another row becomes current.
        SetGoodsDisabled(code, Query.FieldByName("P_StopUse").AsInteger() == 0);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    Reopen(code);
    announce(DataKind::Goods, code);
}

void TF_Part::ToggleStock()
{
    DBGridEh2->setHidden(!DBGridEh2->isHidden());
    // The box is hidden so that the filter row goes with the grid. The grid's own flag is set as
    // well, because isHidden() ignores the parent, and the other methods ask the grid whether
    // stock has to be read.
    DBGridEh2->parentWidget()->setHidden(DBGridEh2->isHidden());
    N_ShowStock->setChecked(!DBGridEh2->isHidden());
    if (!DBGridEh2->isHidden()) ShowStock();
}

void TF_Part::ShowStock()
{
    try {
        OpenGoodsStock(ADOSpmx, CurrentCode());
        FilterRow2->Apply();
    } catch (const EDatabaseError& e) {
        // After an error the query is closed, so the stock of the goods shown before doesn't
        // remain under the new one. The Reload below runs in both cases and empties the grid here.
        ADOSpmx.Close();
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
    }
    if (auto* model = qobject_cast<TDataSetModel*>(DBGridEh2->DataModel())) model->Reload();
}

void TF_Part::FormClose()
{
    // Categories added or renamed here reach the main window's cached tree.
    if (QStandardItemModel* cached = TreeModelOf(m_mainTree)) CategoryTree::CopyTree(TreeModel, cached);
    // The stock query is separate from the list's own Query, so it is closed here before the base
    // class does its part.
    ADOSpmx.Close();
    ListWindow::FormClose();
}
