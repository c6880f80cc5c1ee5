#pragma once
// Editing a category tree shown over a QStandardItemModel (the main window's cached trees and
// the copies the windows make of them): a node is added to the model only after its row was
// inserted, renamed in the model only after the row was renamed, and removed by the caller after
// its rows were deleted.

#include "core/dm/CategoryTreeRows.h"

class QStandardItem;
class QStandardItemModel;

namespace CategoryTree {

// A node item for the data (text = name, not editable in place unless the window allows it).
// It takes the icon of the model's first node when there is one.
QStandardItem* MakeNodeItem(const TTree_NodeDate& data, const QStandardItemModel* model = nullptr);

// Inserts a top-level row and appends its node. False (nothing added) on any error; node gets
// the new item on success.
bool AddRootTreeNode(const QString& table, QStandardItemModel* model, QStandardItem** node = nullptr);
// Inserts a row under parentCode and appends its node under parent. False (nothing added) on any
// error.
bool AddChildTreeNode(const QString& table, const QString& parentCode, QStandardItem* parent,
                      QStandardItem** node = nullptr);
// Deletes the rows of all descendants of the node, deepest first; the node's own row and the
// items are left to the caller. Errors reach the caller.
void DeleteTreeChildren(const QString& table, const QStandardItem* node);
// Deletes the rows of the node and its descendants in one transaction and removes the node.
// Errors reach the caller; the rows and the node are as they were then.
void DeleteTreeNode(const QString& table, QStandardItem* node);
// Renames the node's row and, when that worked, the node. False on any error.
bool RenameTreeNode(QStandardItem* node, const QString& newName, const QString& table);

// Replaces the nodes of `to` by copies of those of `from` (texts, icons, node data).
void CopyTree(const QStandardItemModel* from, QStandardItemModel* to);
// The first node (depth first) whose code is `code`; null when there is none.
QStandardItem* FindNode(const QStandardItemModel* model, const QString& code);

} // namespace CategoryTree
