/*
 * Sets up the customer variant of the party picker, whose list can be filled in two ways. A search
 * fills only the text of a CustomerFilter and a tree choice fills only its types, so the two never
 * narrow each other, though both end in PrepareCustomerList.
 */
#include "appkit/partners/TF_SelectKh.h"

#include "appkit/CategoryTreeView.h"
#include "core/dm/CategoryTreeRows.h"
#include "core/dm/PartyQueries.h"
#include "platform/widgets/DataGrid.h"

#include <QItemSelectionModel>
#include <QTreeView>

TF_SelectKh::TF_SelectKh(QWidget* parent)
    : PartyPicker({"F_SelectKh", u"选择客户", u"客户编号或名称：",
                   u"可以输入客户编号、名称或名称简拼查询。快捷键是：F2",
                   u"  F2-输入客户编号 F3-查询 F4-选中 F5-新增 F6-修改 Esc-退出", "TF_Set_CustomerAdd",
                   Right::Setup_Customers, "C_ID", true},
                  parent)
{
    DBGridEh1->AddColumn(QStringLiteral("C_ID"), QStringLiteral("客户编号"), 90).FooterText(QStringLiteral("记录数："));
    DBGridEh1->AddColumn(QStringLiteral("C_Name"), QStringLiteral("客户名称"), 180).FooterCount();
    DBGridEh1->AddColumn(QStringLiteral("NoteName"), QStringLiteral("客户类型"), 90);
    DBGridEh1->AddColumn(QStringLiteral("C_Linkman"), QStringLiteral("联系人"), 80);
    DBGridEh1->AddColumn(QStringLiteral("C_Tel"), QStringLiteral("联系电话"), 100);
    DBGridEh1->AddColumn(QStringLiteral("C_Personnel_Name"), QStringLiteral("业务员"), 80);
    DBGridEh1->AddColumn(QStringLiteral("C_Address"), QStringLiteral("联系地址"), 160);
    DBGridEh1->AddColumn(QStringLiteral("mrsjbz"), QStringLiteral("默认售价"), 80);
    DBGridEh1->AddColumn(QStringLiteral("C_BZ"), QStringLiteral("备注"), 120);

    TreeView1 = new QTreeView(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setMaximumWidth(180);
    LoadTree(TreeView1, CategoryTree::LoadSql(CategoryTree::CustomerTypeTable));
    // A view's selection model comes with its model, so this connection has to follow LoadTree; it
    // also keeps the loading itself from running a query.
    connect(TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this, &TF_SelectKh::TreeView1Change);
    FinishLayout(TreeView1);
}

void TF_SelectKh::PrepareSearch(TMyADOQuery& q, const QString& text)
{
    CustomerFilter f;
    f.text = text;
    PrepareCustomerList(q, f);
}

void TF_SelectKh::TreeView1Change()
{
    const QModelIndex node = TreeView1->currentIndex();
    // The current index is invalid when the tree has no current node; the list then stays as it
    // is.
    if (!node.isValid()) return;
    CustomerFilter f;
    f.types = CustomerTypeCodes(node);
    // The filter is captured by value because ShowList keeps the statement and runs it again after
    // an edit, when this function has long returned.
    ShowList([f](TMyADOQuery& q) { PrepareCustomerList(q, f); });
}
