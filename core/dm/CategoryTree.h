#pragma once
// Category trees (goods categories in Part_Class, customer types in Customer_Type) shown in a
// QTreeWidget or in a QTreeView over a QStandardItemModel. Every node carries its row as a
// TTree_NodeDate in the item data role CategoryNodeRole of column 0; the node's text is the
// name. The hierarchy lives in Father_Num alone: a top-level node has Father_Num "0", a child
// has its parent's Child_Num.

#include <QMetaType>
#include <QModelIndex>
#include <QString>

class QStandardItem;
class QStandardItemModel;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TMyADOQuery;

struct TTree_NodeDate {
    int ID = 0;
    QString Child_Num; // the category code goods and customers store (trimmed)
    QString NoteName;  // the name shown (trimmed)
    bool Folder = false;
    int FileType = 0;
};
Q_DECLARE_METATYPE(TTree_NodeDate)

namespace CategoryTree {

// Item data role of the node data.
inline constexpr int CategoryNodeRole = Qt::UserRole;

// Parent code of the top-level nodes.
inline const QString RootCode = QStringLiteral("0");

// The node data of a tree item; nullopt-like empty data (ID 0, no code) for an item without.
TTree_NodeDate NodeData(const QModelIndex& index);
TTree_NodeDate NodeData(const QTreeWidgetItem* item);
TTree_NodeDate NodeData(const QStandardItem* item);

// Adds the whole subtree below parentCode from the rows of the query (columns ID, Father_Num,
// Child_Num, NoteName, Folder, FileType; siblings in the order of the rows) under parent, or
// at the top when parent is null. The query's current row is left where it was. A node whose
// code is the code of one of its ancestors (the parent code included) is left out.
void LoadTreeLevel(const QString& parentCode, QTreeWidgetItem* parent, const TMyADOQuery& rows, QTreeWidget* tree);
void LoadTreeLevel(const QString& parentCode, QStandardItem* parent, const TMyADOQuery& rows,
                   QStandardItemModel* model);

// ",'code'" for every descendant of the node (not the node itself), depth first in child
// order; empty for a node without children or for no node.
QString DescendantCodes(const QModelIndex& index);
QString DescendantCodes(const QTreeWidgetItem* item);
QString DescendantCodes(const QStandardItem* item);

} // namespace CategoryTree
