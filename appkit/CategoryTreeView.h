#pragma once
// Category trees on screen: the QTreeWidget half of core/dm/CategoryTree.h, and the loader that
// fills a tree view from a query.

#include "core/dm/CategoryTree.h"

#include <QIcon>
#include <QString>

class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace CategoryTree {

// The folder icon of every node (none without a QApplication).
QIcon NodeIcon();

TTree_NodeDate NodeData(const QTreeWidgetItem* item);
// As the QStandardItemModel builder of core/dm/CategoryTree.h, into a QTreeWidget.
void LoadTreeLevel(const QString& parentCode, QTreeWidgetItem* parent, const TMyADOQuery& rows, QTreeWidget* tree);
QString DescendantCodes(const QTreeWidgetItem* item);

} // namespace CategoryTree

// Clears the tree (a QTreeWidget, or a QTreeView over a QStandardItemModel, directly or behind a
// proxy; a view with another model or none gets a new QStandardItemModel), opens the text on the
// data module's ADOQuery and builds the category tree from the top-level code "0"; the first node
// is expanded.
void LoadTree(QTreeView* tree, const QString& sql);

// ",'code'" for every descendant of the node, depth first (not the node itself); empty for a node
// without children or no node.
inline QString GetString(const QTreeWidgetItem* node)
{
    return CategoryTree::DescendantCodes(node);
}
