/*
 * Pairs each row statement with the matching change of the item model. The statement runs first
 * and reports failure by an exception or false, so the items are touched only after it worked.
 * Adding and renaming turn EDatabaseError into false, while deleting lets it through. Copying a
 * tree and searching it by code work on the items alone.
 */
#include "core/dm/CategoryTreeNodes.h"

#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"

#include <QStandardItemModel>

namespace CategoryTree {

namespace {

QStandardItem* CopyItem(const QStandardItem* from)
{
    // An item belongs to one model, so a copy needs new items. Only column 0 is walked, and of the
    // stored data only CategoryNodeRole is carried over.
    auto* item = new QStandardItem(from->icon(), from->text());
    item->setEditable(from->isEditable());
    item->setData(from->data(CategoryNodeRole), CategoryNodeRole);
    for (int i = 0; i < from->rowCount(); ++i)
        item->appendRow(CopyItem(from->child(i)));
    return item;
}

QStandardItem* FindBelow(QStandardItem* item, const QString& code)
{
    if (NodeData(item).Child_Num == code) return item;
    for (int i = 0; i < item->rowCount(); ++i)
        if (QStandardItem* hit = FindBelow(item->child(i), code)) return hit;
    return nullptr;
}

} // namespace

QStandardItem* MakeNodeItem(const TTree_NodeDate& data, const QStandardItemModel* model)
{
    auto* item = new QStandardItem(data.NoteName);
    if (model && model->rowCount() > 0) item->setIcon(model->item(0)->icon());
    item->setEditable(false);
    item->setData(QVariant::fromValue(data), CategoryNodeRole);
    return item;
}

bool AddRootTreeNode(const QString& table, QStandardItemModel* model, QStandardItem** node)
{
    if (!model) return false;
    try {
        // InsertTreeRow runs before the item is created, so when it throws there is no item to
        // clean up.
        QStandardItem* item = MakeNodeItem(InsertTreeRow(table, RootCode), model);
        model->appendRow(item);
        // Written on success only. The model owns the item, so the caller must not delete it.
        if (node) *node = item;
        return true;
    } catch (const EDatabaseError&) {
        return false;
    }
}

bool AddChildTreeNode(const QString& table, const QString& parentCode, QStandardItem* parent, QStandardItem** node)
{
    if (!parent) return false;
    try {
        // A parent that is in no model passes null here, and the new node simply gets no icon.
        QStandardItem* item = MakeNodeItem(InsertTreeRow(table, parentCode), parent->model());
        parent->appendRow(item);
        if (node) *node = item;
        return true;
    } catch (const EDatabaseError&) {
        return false;
    }
}

void DeleteTreeChildren(const QString& table, const QStandardItem* node)
{
    if (!node) return;
    for (int i = 0; i < node->rowCount(); ++i) {
        const QStandardItem* child = node->child(i);
        // Going down before deleting the child's own row means that an error halfway leaves no row
        // whose parent row this walk has already deleted.
        DeleteTreeChildren(table, child);
        DeleteTreeRow(table, NodeData(child).ID);
    }
}

void DeleteTreeNode(const QString& table, QStandardItem* node)
{
    if (!node) return;
    InTransaction([&] {
        DeleteTreeChildren(table, node);
        DeleteTreeRow(table, NodeData(node).ID);
    });
    // Reached only when the transaction did not throw. For a top-level node the parent index is
    // invalid, which removeRow takes as the top level. The item is destroyed here, so node must
    // not be used afterwards.
    if (QStandardItemModel* model = node->model()) model->removeRow(node->row(), node->index().parent());
}

bool RenameTreeNode(QStandardItem* node, const QString& newName, const QString& table)
{
    if (!node) return false;
    TTree_NodeDate data = NodeData(node);
    if (!RenameTreeRow(table, data.ID, newName)) return false;
    // Trimmed as RowsByParent does, so the node data matches what a reload would give.
    data.NoteName = newName.trimmed();
    node->setData(QVariant::fromValue(data), CategoryNodeRole);
    node->setText(newName);
    return true;
}

void CopyTree(const QStandardItemModel* from, QStandardItemModel* to)
{
    // Copying a model onto itself must stop here, because the next step empties the target and
    // would destroy the source. A null source leaves the target empty.
    if (!to || from == to) return;
    to->removeRows(0, to->rowCount());
    if (!from) return;
    for (int i = 0; i < from->rowCount(); ++i)
        to->appendRow(CopyItem(from->item(i)));
}

QStandardItem* FindNode(const QStandardItemModel* model, const QString& code)
{
    if (!model) return nullptr;
    for (int i = 0; i < model->rowCount(); ++i)
        if (QStandardItem* hit = FindBelow(model->item(i), code)) return hit;
    return nullptr;
}

} // namespace CategoryTree
