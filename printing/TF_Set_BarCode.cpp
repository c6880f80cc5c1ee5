/*
 * Lists goods with their label counts, lets the operator change the counts and prints the labels.
 * The search text, the check box and m_categories form the filter that PrepareQuery passes to the
 * list query. Changes to counts go to the database first and the list is then queried again, so
 * the rows shown come from stored data. Printing walks the listed rows, fills the label buffer
 * from them and opens the preview. The category panel works on its own copy of the tree and
 * changes the filter only through TakeCategory.
 */
#include "printing/TF_Set_BarCode.h"

#include "appkit/FormServices.h"
#include "core/dm/CategoryTreeRows.h"
#include "core/dm/CategoryTreeNodes.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"
#include "printing/LabelPrint.h"
#include "printing/LabelSettings.h"
#include "printing/TF_TM_SL.h"
#include "printing/TF_TM_SetReport.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const QString kAllTypes = QStringLiteral("所有类型");

// Looks through one proxy, if the view has one, to reach the item model. A missing view or another
// kind of model gives null, which sends the constructor to the database instead.
QStandardItemModel* treeModelOf(QTreeView* view)
{
    if (!view) return nullptr;
    QAbstractItemModel* m = view->model();
    if (auto* proxy = qobject_cast<QAbstractProxyModel*>(m)) m = proxy->sourceModel();
    return qobject_cast<QStandardItemModel*>(m);
}

// The node's code and those of all its descendants.
void collectCodes(const QStandardItem* node, QStringList& codes)
{
    // Parents come before their children: a node A with children B and D, where B has a child C,
    // gives A, B, C, D. Codes are appended, so the caller must start with an empty list.
    codes.append(CategoryTree::NodeData(node).Child_Num);
    for (int i = 0; i < node->rowCount(); ++i)
        if (const QStandardItem* child = node->child(i)) collectCodes(child, codes);
}

} // namespace

TF_Set_BarCode::TF_Set_BarCode(QWidget* parent)
    : ListWindow(QStringLiteral("F_Set_BarCode"), QStringLiteral("条码打印"), parent)
{
    resize(900, 560);
    // The first argument is the field name in the query. SetCount and PrintLabels read several of
    // the same fields by name, so a renamed field must change there too.
    Grid->AddColumn(QStringLiteral("P_ID"), QStringLiteral("药品编码"), 90).FooterText(QStringLiteral("记录数："));
    Grid->AddColumn(QStringLiteral("P_Name"), QStringLiteral("药品名称"), 160).FooterCount();
    Grid->AddColumn(QStringLiteral("NoteName"), QStringLiteral("药品类型"), 90);
    Grid->AddColumn(QStringLiteral("P_RetailPrice"), QStringLiteral("零售价"), 70, ColumnKind::Money);
    Grid->AddColumn(QStringLiteral("P_Member_Price"), QStringLiteral("会员价"), 70, ColumnKind::Money);
    Grid->AddColumn(QStringLiteral("P_Tm"), QStringLiteral("条码"), 110);
    Grid->AddColumn(QStringLiteral("P_Unit"), QStringLiteral("单位"), 50);
    Grid->AddColumn(QStringLiteral("P_Brand"), QStringLiteral("剂型"), 70);
    Grid->AddColumn(QStringLiteral("P_Type"), QStringLiteral("规格"), 90);
    Grid->AddColumn(QStringLiteral("TM_SL"), QStringLiteral("打印数量"), 70, ColumnKind::Integer).FooterSum();

    // The two clear actions belong to the window and are shared by the toolbar's drop-down and the
    // context menu; the short-lived menus do not own them.
    N_ClearCurrent = new QAction(QStringLiteral("清除当前打印数量"), this);
    N_ClearCurrent->setObjectName(QStringLiteral("N_ClearCurrent"));
    connect(N_ClearCurrent, &QAction::triggered, this, &TF_Set_BarCode::ClearCurrent);
    N_ClearAll = new QAction(QStringLiteral("清除所有打印数量"), this);
    N_ClearAll->setObjectName(QStringLiteral("N_ClearAll"));
    connect(N_ClearAll, &QAction::triggered, this, &TF_Set_BarCode::ClearAll);

    Options o;
    o.dates = false;
    o.periodMenu = false;
    o.search = true;
    o.searchLabel = QStringLiteral("药品编码或名称：");
    o.toolbar = {
        {"ToolButton1", u"设置数量", {}, [this] { SetCount(); }},
        {"ToolButton2", u"清除数量", {}, [this] {
             QMenu menu(this);
             menu.addActions({N_ClearCurrent, N_ClearAll});
             auto* b = Toolbar.Button(QStringLiteral("ToolButton2"));
             // Opens just below the button, or at the mouse pointer if the button is not found.
             menu.exec(b ? b->mapToGlobal(QPoint(0, b->height())) : QCursor::pos());
         }},
        {"ToolButton3", u"条码设置", {}, [this] { LabelSettings(); }},
        {"ToolButton4", u"打印条码", {}, [this] { PrintLabels(); }},
        {"ToolButton5", u"退出", Qt::Key_Escape, [this] { close(); }},
    };
    o.status = QStringLiteral("  双击设置打印数量  Esc-退出");
    Build(o);

    // "药品类型：" before the search text; "只显示有数量的记录" after "查询".
    Edit_Type = new QLineEdit(kAllTypes, this);
    Edit_Type->setObjectName(QStringLiteral("Edit_Type"));
    Edit_Type->setReadOnly(true);
    SpeedButton_Type = new QPushButton(QStringLiteral("..."), this);
    SpeedButton_Type->setObjectName(QStringLiteral("SpeedButton_Type"));
    SpeedButton_Type->setAutoDefault(false);
    SpeedButton_Type->setFixedWidth(28);
    // Positions 0 to 2 put the category controls ahead of what the bar already holds.
    CriteriaBar->insertWidget(0, new QLabel(QStringLiteral("药品类型："), this));
    CriteriaBar->insertWidget(1, Edit_Type);
    CriteriaBar->insertWidget(2, SpeedButton_Type);
    CheckBox1 = new QCheckBox(QStringLiteral("只显示有数量的记录"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // The index is looked up after the three inserts above, which have moved the query button
    // along.
    CriteriaBar->insertWidget(CriteriaBar->indexOf(QueryButton) + 1, CheckBox1);
    connect(SpeedButton_Type, &QPushButton::clicked, this, &TF_Set_BarCode::ShowTree);
    // clicked fires for the operator's clicks but not for setChecked, so setting the box from code
    // does not start a query.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { RunQuery(); });
    connect(Grid, &DataGrid::rowActivated, this, &TF_Set_BarCode::SetCount);

    // The category panel (hidden until the button asks for it).
    Panel_Tree = new QWidget(this);
    Panel_Tree->setObjectName(QStringLiteral("Panel_Tree"));
    auto* tv = new QVBoxLayout(Panel_Tree);
    tv->setContentsMargins(0, 0, 0, 0);
    RzTreeView1 = new QTreeView(Panel_Tree);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    RzTreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeModel = new QStandardItemModel(this);
    RzTreeView1->setModel(TreeModel);
    tv->addWidget(RzTreeView1, 1);
    auto* tb = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("确定"), Panel_Tree);
    ok->setObjectName(QStringLiteral("Button_TreeOk"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), Panel_Tree);
    cancel->setObjectName(QStringLiteral("Button_TreeCancel"));
    for (auto* b : {ok, cancel}) {
        b->setAutoDefault(false);
        tb->addWidget(b);
    }
    tv->addLayout(tb);
    Panel_Tree->setFixedWidth(220);
    Panel_Tree->hide();
    connect(ok, &QPushButton::clicked, this, &TF_Set_BarCode::TakeCategory);
    connect(cancel, &QPushButton::clicked, this, &TF_Set_BarCode::HideTree);
    connect(RzTreeView1, &QTreeView::doubleClicked, this, &TF_Set_BarCode::TakeCategory);
    // The grid's place is noted before it is taken out, so that the row holding panel and grid
    // goes back to the same spot. The grid keeps its parent window meanwhile, since removeWidget
    // only detaches it from the layout.
    const int gridAt = MainLayout->indexOf(Grid);
    MainLayout->removeWidget(Grid);
    auto* split = new QHBoxLayout;
    split->addWidget(Panel_Tree);
    split->addWidget(Grid, 1);
    MainLayout->insertLayout(gridAt, split, 1);

    // The main window's cached tree; read from the table when there is none.
    QTreeView* mainTree = nullptr;
    if (QWidget* main = FindFormWidget(QStringLiteral("Form1")))
        mainTree = main->findChild<QTreeView*>(QStringLiteral("RzTreeView1"));
    if (const QStandardItemModel* cached = treeModelOf(mainTree)) {
        // A copy gives this screen its own items, which its view can use independently of the main
        // window's model.
        CategoryTree::CopyTree(cached, TreeModel);
    } else {
        try {
            TMyADOQuery rows;
            rows.SQL.Add(CategoryTree::LoadSql(CategoryTree::GoodsCategoryTable));
            rows.Open();
            CategoryTree::LoadTreeLevel(CategoryTree::RootCode, static_cast<QStandardItem*>(nullptr), rows, TreeModel);
        } catch (const EDatabaseError& e) {
            // A failed read is reported and the window still opens, with whatever part of the tree
            // was loaded.
            MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        }
    }
    // Opens the first top-level node only; deeper levels stay folded.
    if (TreeModel->rowCount() > 0) RzTreeView1->expand(TreeModel->index(0, 0));
}

TF_Set_BarCode::~TF_Set_BarCode() = default;

void TF_Set_BarCode::showEvent(QShowEvent* event)
{
    ListWindow::showEvent(event);
    SearchEdit->setFocus();
}

void TF_Set_BarCode::PrepareQuery(TMyADOQuery& query)
{
    // The filter is built anew from the controls for each query, so text typed since the last run
    // is included.
    Printing::LabelListFilter f;
    f.categories = m_categories;
    f.text = SearchEdit->text();
    f.onlyCounted = CheckBox1->isChecked();
    Printing::PrepareLabelList(query, f);
}

void TF_Set_BarCode::AddContextActions(QMenu* menu)
{
    // The screen's own entries only: the list base's 导出 and 打印 (the grid, not labels) would sit
    // beside 条码打印 here. The column chooser follows.
    menu->clear();
    menu->addAction(QStringLiteral("设置数量"), this, &TF_Set_BarCode::SetCount);
    menu->addActions({N_ClearCurrent, N_ClearAll});
    menu->addAction(QStringLiteral("条码设置"), this, &TF_Set_BarCode::LabelSettings);
    menu->addAction(QStringLiteral("条码打印"), this, &TF_Set_BarCode::PrintLabels);
}

QString TF_Set_BarCode::CurrentCode() const
{
    // An empty result means that there is no row to act on; the count and print commands use it as
    // their guard.
    if (!Query.Active() || Query.IsEmpty()) return {};
    return Query.FieldByName("P_ID").AsString();
}

void TF_Set_BarCode::Requery(const QString& code)
{
    if (!RunQuery()) return;
    // The new query loses the old position, so the row is found again by its code. If the goods no
    // longer match the filter, Locate fails and the grid is left as the query set it.
    if (!code.isEmpty() && Query.Locate(QStringLiteral("P_ID"), code)) Grid->SetCurrentSourceRow(Query.CurrentRawRow());
}

void TF_Set_BarCode::SetCount()
{
    const QString code = CurrentCode();
    if (code.isEmpty()) return;
    TF_TM_SL dialog(this);
    dialog.SetGoods(code, Query.FieldByName("P_Name").AsString(), Query.FieldByName("P_Unit").AsString(),
                    Query.FieldByName("P_Type").AsString(), Query.FieldByName("P_Brand").AsString(),
                    Query.FieldByName("TM_SL").AsInteger());
    // The dialog stores the count itself before it accepts, so all that remains here is to refresh
    // the list. The code was taken beforehand to find the row again.
    if (dialog.exec() != QDialog::Accepted) return;
    Requery(code);
}

void TF_Set_BarCode::ClearCurrent()
{
    const QString code = CurrentCode();
    if (code.isEmpty()) return;
    try {
        Printing::SetLabelCount(code, 0);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    Requery(code);
}

void TF_Set_BarCode::ClearAll()
{
    // The list serves only as a guard here: the call below receives neither codes nor a filter, so
    // it is not limited to the rows shown.
    if (CurrentCode().isEmpty()) return;
    try {
        Printing::ClearAllLabelCounts();
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    RunQuery();
}

void TF_Set_BarCode::LabelSettings()
{
    TF_TM_SetReport dialog(this);
    dialog.exec();
}

void TF_Set_BarCode::PrintLabels()
{
    if (CurrentCode().isEmpty()) return;
    QList<Printing::LabelGoods> goods;
    // A 64-bit sum, because the count dialog allows 999999 per goods: 3000 such goods make
    // 2999997000, more than a 32-bit int holds.
    qint64 labels = 0;
    // The loop moves the query's current record, which CurrentCode and SetCount depend on, so the
    // position is kept and restored before the question appears.
    const int here = Query.RecNo();
    for (Query.First(); !Query.Eof(); Query.Next()) {
        const int count = Query.FieldByName("TM_SL").AsInteger();
        labels += count;
        // Goods with a count of 0 are handed over too and are included in the number of goods
        // asked about: counts 3 and 0 give 2 goods and 3 labels.
        goods.append({Query.FieldByName("P_ID").AsString(), count, Query.FieldByName("NoteName").AsString()});
    }
    Query.SetRecNo(here);
    if (!MsgBox::YesNo(QStringLiteral("是否要打印条码？共%1个商品，%2个条码。").arg(goods.size()).arg(labels),
                       QStringLiteral("系统提示"), this))
        return;
    QString error;
    int n = 0;
    try {
        n = Printing::FillLabelBuffer(goods, &error);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    // Refusals arrive in two ways: a database failure as an exception, other reasons as a negative
    // result with the text in error. Neither reaches the preview.
    if (n < 0) {
        MsgBox::Warning(error, QStringLiteral("系统信息"), this);
        return;
    }
    // The namespace is needed, since the plain name would find this member function first.
    Printing::PrintLabels(n, ReportOutput::Mode::Preview, this);
}

void TF_Set_BarCode::ShowTree()
{
    Panel_Tree->show();
    RzTreeView1->setFocus();
}

void TF_Set_BarCode::HideTree()
{
    // Leaves m_categories and the shown category untouched, so cancelling keeps the current
    // filter.
    Panel_Tree->hide();
}

void TF_Set_BarCode::TakeCategory()
{
    const QStandardItem* node = TreeModel->itemFromIndex(RzTreeView1->currentIndex().siblingAtColumn(0));
    // Without a current node nothing changes and the panel stays open.
    if (!node) return;
    // Emptied before either branch: the first node leaves it empty, which stands for every
    // category, and for other nodes collectCodes appends to it.
    m_categories.clear();
    if (CategoryTree::NodeData(node).Child_Num == CategoryTree::FirstNodeCode) {
        Edit_Type->setText(kAllTypes);
    } else {
        // The codes come from the tree, never from typing.
        collectCodes(node, m_categories);
        Edit_Type->setText(node->text());
    }
    Panel_Tree->hide();
    RunQuery();
    SearchEdit->setFocus();
}
