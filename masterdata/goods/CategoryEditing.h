#pragma once
// The category menu of the goods windows over a tree view of Part_Class: add a root or a child
// category, rename in place, delete. Nodes are added and renamed only after their rows were
// written; messages go through MsgBox.

#include <QObject>
#include <QString>

class QStandardItem;
class QStandardItemModel;
class QTreeView;

class CategoryEditing : public QObject {
    Q_OBJECT
public:
    // view shows model (a QStandardItemModel of category nodes) directly.
    CategoryEditing(QTreeView* view, QStandardItemModel* model, const QString& table, QObject* parent = nullptr);

    // The goods list refuses to delete the first node "所有类型"; the editor's panel does not.
    bool RefuseFirstNodeDelete = true;

    // "增加根类型"
    void AddRoot();
    // "增加子类型" / "增加": "请先添加根类型!" when the tree is empty.
    void AddChild();
    // "修改类型" / "修改": in-place editing of the selected node (never of "00000001").
    void Rename();
    // "删除类型" / "删除"
    void Delete();

    QStandardItem* Current() const;

Q_SIGNALS:
    // A node was added, renamed or deleted.
    void Changed();

private:
    void StartEditing(QStandardItem* item);
    void ItemChanged(QStandardItem* item);
    QTreeView* m_view;
    QStandardItemModel* m_model;
    QString m_table;
    bool m_busy = false;
};
