/*
 * Shows the customer list beside an editable tree of customer types. A search and a choice in the
 * tree both end in Requery; m_byType remembers which of them came last, and PrepareQuery builds
 * the filter from the search text or from the type codes accordingly. Adding and renaming a type
 * go through m_typeEditing, whose Changed signal refreshes the list, while the checks before a
 * deletion are made here. Type changes are announced as DataKind::CustomerTypes.
 */
#include "masterdata/partners/TF_Set_Customer.h"

#include "appkit/CategoryTreeView.h"
#include "appkit/GridFilterRow.h"
#include "core/dm/CategoryTreeNodes.h"
#include "masterdata/goods/CategoryEditing.h"
#include "masterdata/partners/PartyStore.h"
#include "masterdata/partners/TF_InputCustomer.h"
#include "masterdata/partners/TF_Set_CustomerAdd.h"
#include "platform/MsgBox.h"
#include "platform/widgets/DataGrid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

TF_Set_Customer::TF_Set_Customer(QWidget* parent)
    : PartyList({"F_Set_Customer", u"客户信息", u"客户编号或名称：", u"显示禁用客户", u"客户信息表",
                 u"是否要删除该客户信息吗?", u"客户", "C_ID", DataKind::Customers,
                 [](QWidget* p) -> PartyEditor* { return new TF_Set_CustomerAdd(p); }, &CustomerStore::DeleteRefusal,
                 &CustomerStore::Delete, true},
                parent)
{
    // The footer label "记录数：" sits under this column and the count itself under the next one, so
    // the two columns have to stay side by side.
    Grid->AddColumn(QStringLiteral("C_ID"), QStringLiteral("客户编号"), 90).FooterText(QStringLiteral("记录数："));
    Grid->AddColumn(QStringLiteral("C_Name"), QStringLiteral("客户名称"), 180).FooterCount();
    Grid->AddColumn(QStringLiteral("NoteName"), QStringLiteral("客户类型"), 90);
    Grid->AddColumn(QStringLiteral("C_Linkman"), QStringLiteral("联系人"), 80);
    // Three decimals, as in the customer editor: a rate of 0.95 reads 0.950.
    Grid->AddColumn(QStringLiteral("xszk"), QStringLiteral("销售折扣"), 70, ColumnKind::Money).Decimals(3);
    Grid->AddColumn(QStringLiteral("C_Tel"), QStringLiteral("联系电话"), 100);
    Grid->AddColumn(QStringLiteral("C_Personnel_Name"), QStringLiteral("业务员"), 80);
    Grid->AddColumn(QStringLiteral("C_Address"), QStringLiteral("联系地址"), 160);
    Grid->AddColumn(QStringLiteral("mrsjbz"), QStringLiteral("默认售价"), 80);
    Grid->AddColumn(QStringLiteral("mr"), QStringLiteral("默认客户"), 60, ColumnKind::Check);
    Grid->AddColumn(QStringLiteral("C_Stop"), QStringLiteral("是否禁用"), 60, ColumnKind::Check);
    Grid->AddColumn(QStringLiteral("C_BZ"), QStringLiteral("备注"), 120);
    BuildList({{"ToolButton7", u"导入", {}, [this] { ImportClick(); }}});

    // The type tree left of the grid, with its buttons and menu.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setMaximumWidth(220);
    TreeView1 = new QTreeView(panel);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_types = new QStandardItemModel(TreeView1);
    TreeView1->setModel(m_types);
    LoadTree(TreeView1, CategoryTree::LoadSql(CategoryTree::CustomerTypeTable));
    m_typeEditing = new CategoryEditing(TreeView1, m_types, CategoryTree::CustomerTypeTable, this);
    // The rows show the type's name in NoteName, so after a rename they would keep the old name
    // without the Requery.
    connect(m_typeEditing, &CategoryEditing::Changed, this, [this] {
        AnnounceDataChange(DataKind::CustomerTypes);
        Requery(CurrentCode()); // the type names shown
    });
    // setModel gives the view a new selection model, so this connection has to come after it. The
    // tree is also loaded by now, so filling it cannot start a query through TreeView1Change.
    connect(TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this, &TF_Set_Customer::TreeView1Change);

    auto button = [panel](const char* name, const QString& text) {
        auto* b = new QPushButton(text, panel);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    TypeAdd = button("TypeAdd", QStringLiteral("增加"));
    TypeRename = button("TypeRename", QStringLiteral("修改"));
    TypeDelete = button("TypeDelete", QStringLiteral("删除"));
    connect(TypeAdd, &QPushButton::clicked, this, &TF_Set_Customer::AddTypeClick);
    connect(TypeRename, &QPushButton::clicked, this, &TF_Set_Customer::RenameTypeClick);
    connect(TypeDelete, &QPushButton::clicked, this, &TF_Set_Customer::DeleteTypeClick);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("TypeMenu"));
        menu.addAction(QStringLiteral("增加子类型"), this, &TF_Set_Customer::AddTypeClick);
        menu.addAction(QStringLiteral("修改类型"), this, &TF_Set_Customer::RenameTypeClick);
        menu.addAction(QStringLiteral("删除类型"), this, &TF_Set_Customer::DeleteTypeClick);
        // A scroll area reports pos in the coordinates of its viewport, so the viewport does the
        // mapping; the view itself would be off by its frame. exec returns once the menu is
        // closed, which is why the menu can live on the stack.
        menu.exec(TreeView1->viewport()->mapToGlobal(pos));
    });
    auto* typeButtons = new QHBoxLayout;
    for (QPushButton* b : {TypeAdd, TypeRename, TypeDelete})
        typeButtons->addWidget(b);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(TreeView1, 1);
    panelLayout->addLayout(typeButtons);

    // The filter row stays above the grid, beside the tree.
    const int gridAt = MainLayout->indexOf(FilterRow);
    // gridAt is read before this, because indexOf gives -1 once the filter row is out of the
    // layout. removeWidget does not delete the widgets; they go into gridBox, and the new body
    // takes the filter row's old place, so whatever stands above and below keeps its position.
    MainLayout->removeWidget(FilterRow);
    MainLayout->removeWidget(Grid);
    auto* gridBox = new QVBoxLayout;
    gridBox->addWidget(FilterRow);
    gridBox->addWidget(Grid, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(panel);
    body->addLayout(gridBox, 1);
    MainLayout->insertLayout(gridAt, body, 1);

    // The first fill comes last, as PrepareQuery reads Edit1, CheckBox1 and m_byType. It goes by
    // the text, since m_byType starts as false. A virtual call made in PartyList's own constructor
    // would not reach the PrepareQuery of this class.
    Requery();
}

void TF_Set_Customer::SearchClick()
{
    // Cleared before the query; otherwise the type still selected in the tree would decide the
    // filter and the typed text would be ignored.
    m_byType = false;
    Requery();
}

void TF_Set_Customer::TreeView1Change()
{
    // The current index becomes invalid when the tree loses its current node; the list then stays
    // as it is, because there is no type to filter by.
    if (!TreeView1->currentIndex().isValid()) return;
    m_byType = true;
    Requery();
}

// Fills either types or text, never both: with "abc" in the box and a type chosen last, the type's
// customers are listed and "abc" has no effect. The box for disabled customers counts in both
// cases.
void TF_Set_Customer::PrepareQuery(TMyADOQuery& q)
{
    CustomerFilter f;
    if (m_byType)
        f.types = CustomerTypeCodes(TreeView1->currentIndex());
    else
        f.text = Edit1->text();
    f.withStopped = CheckBox1->isChecked();
    PrepareCustomerList(q, f);
}

bool TF_Set_Customer::FormKeyDown(QObject* sender, QKeyEvent* event)
{
    auto* w = qobject_cast<QWidget*>(sender);
    // The in-place editor of a node is a child of the tree's viewport. Returning false leaves Esc
    // to that editor, which drops the edit; PartyList::FormKeyDown does not see the key.
    // isAncestorOf is false for the viewport itself, so Esc takes the usual path when no editor is
    // open.
    if (event->key() == Qt::Key_Escape && w && TreeView1->viewport()->isAncestorOf(w)) return false;
    return PartyList::FormKeyDown(sender, event);
}

void TF_Set_Customer::ImportClick()
{
    TF_InputCustomer dialog(this);
    dialog.exec();
}

void TF_Set_Customer::AddTypeClick()
{
    m_typeEditing->AddChild();
}

void TF_Set_Customer::RenameTypeClick()
{
    m_typeEditing->Rename();
}

// Asks first and checks afterwards: a node with children, the top node and a type in use are each
// refused with a message, in that order. The two checks on the node itself need no database, so
// they stand before the usage count.
void TF_Set_Customer::DeleteTypeClick()
{
    QStandardItem* item = m_typeEditing->Current();
    if (!item) return;
    if (!MsgBox::YesNo(QStringLiteral("是否要删除该类型?"), QStringLiteral("系统提示"), this)) return;
    if (item->rowCount() > 0) {
        MsgBox::Info(QStringLiteral("该类型下有子类型不能删除!"), QStringLiteral("信息提示"), this);
        return;
    }
    const QString code = CategoryTree::NodeData(item).Child_Num;
    // The top node is recognised by its code, so renaming it does not make it deletable.
    if (code == CategoryTree::FirstNodeCode) {
        MsgBox::Info(QStringLiteral("该类型不能删除!"), QStringLiteral("信息提示"), this);
        return;
    }
    try {
        // Count and deletion share one try block: when either throws, the error is shown and the
        // return skips the announcement below.
        if (CategoryTree::UsageCount(CategoryTree::CustomerTypeTable, code) > 0) {
            MsgBox::Info(QStringLiteral("该类型下有客户，不能删除！"), QStringLiteral("系统信息"), this);
            return;
        }
        CategoryTree::DeleteTreeNode(CategoryTree::CustomerTypeTable, item);
    } catch (const EDatabaseError& e) {
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), this);
        return;
    }
    AnnounceDataChange(DataKind::CustomerTypes);
}
