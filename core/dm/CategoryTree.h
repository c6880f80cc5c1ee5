#pragma once
// Category trees (goods categories in Part_Class, customer types in Customer_Type) built into a
// QStandardItemModel (a QTreeWidget is filled by appkit/CategoryTreeView.h). Every node carries its row as a
// TTree_NodeDate in the item data role CategoryNodeRole of column 0; the node's text is the
// name. The hierarchy lives in Father_Num alone: a top-level node has Father_Num "0", a child
// has its parent's Child_Num.

#include <QHash>
#include <QIcon>
#include <QMetaType>
#include <QModelIndex>
#include <QString>
#include <QVector>

class QStandardItem;
class QStandardItemModel;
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
TTree_NodeDate NodeData(const QStandardItem* item);
// The node data kept in an item's data (an empty node for anything else).
TTree_NodeDate FromVariant(const QVariant& value);

// Adds the whole subtree below parentCode from the rows of the query (columns ID, Father_Num,
// Child_Num, NoteName, Folder, FileType; siblings in the order of the rows) under parent, or
// at the top when parent is null. The query's current row is left where it was. A node whose
// code is the code of one of its ancestors (the parent code included) is left out.
// Every node gets the icon.
void LoadTreeLevel(const QString& parentCode, QStandardItem* parent, const TMyADOQuery& rows,
                   QStandardItemModel* model, const QIcon& icon = {});

// ",'code'" for every descendant of the node (not the node itself), depth first in child
// order; empty for a node without children or for no node.
QString DescendantCodes(const QModelIndex& index);
QString DescendantCodes(const QStandardItem* item);

// For the tree builders: a row of the query and its parent code; the rows grouped by parent code
// in the order of the query; ",'code'" with the code quoted for SQL text.
struct Row {
    TTree_NodeDate data;
    QString father;
};
QHash<QString, QVector<Row>> RowsByParent(const TMyADOQuery& rows);
QString Quoted(const QString& code);

} // namespace CategoryTree
