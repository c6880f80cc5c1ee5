/*
 * Fills category trees from flat query rows, grouped by parent code and then nested by recursion.
 * LoadTree runs the query on the data module's shared ADOQuery and hands the rows to the
 * LoadTreeLevel that suits the view: one for QTreeWidget items, one for a standard item model.
 * Each widget node stores its row data under CategoryNodeRole, from which NodeData and
 * DescendantCodes read it back.
 */
#include "appkit/CategoryTreeView.h"

#include "core/db/TMyADOQuery.h"
#include "core/dm/TDM.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QSet>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeWidget>

namespace CategoryTree {

namespace {

// The path set holds the codes from the root down to the current node and stops endless recursion.
// With A under B and B under A, B is added below A, but A is skipped below B. Removing the code
// afterwards lets it appear again in another branch.
void AddWidgetLevel(const QHash<QString, QVector<Row>>& rows, const QString& code, QTreeWidgetItem* parent,
                    QTreeWidget* tree, QSet<QString>& path)
{
    const auto it = rows.constFind(code);
    if (it == rows.constEnd()) return;
    for (const Row& r : *it) {
        if (path.contains(r.data.Child_Num)) continue;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, r.data.NoteName);
        item->setIcon(0, NodeIcon());
        item->setData(0, CategoryNodeRole, QVariant::fromValue(r.data));
        path.insert(r.data.Child_Num);
        AddWidgetLevel(rows, r.data.Child_Num, item, tree, path);
        path.remove(r.data.Child_Num);
    }
}

} // namespace

QIcon NodeIcon()
{
    // Tested before the static is initialised, so that a call without a QApplication does not
    // cache an empty icon for good.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
    static const QIcon icon = [] {
        QStyle* style = QApplication::style();
        QIcon i = style->standardIcon(QStyle::SP_DirClosedIcon);
        const QIcon open = style->standardIcon(QStyle::SP_DirOpenIcon);
        for (const QSize& s : open.availableSizes())
            i.addPixmap(open.pixmap(s), QIcon::Selected);
        return i;
    }();
    return icon;
}

TTree_NodeDate NodeData(const QTreeWidgetItem* item)
{
    return item ? FromVariant(item->data(0, CategoryNodeRole)) : TTree_NodeDate{};
}

void LoadTreeLevel(const QString& parentCode, QTreeWidgetItem* parent, const TMyADOQuery& q, QTreeWidget* tree)
{
    if (!tree) return;
    const bool updates = tree->updatesEnabled();
    tree->setUpdatesEnabled(false);
    const auto rows = RowsByParent(q);
    // Seeded with the parent code and the codes of its ancestors, so that a level loaded below an
    // existing node cannot repeat a node above it.
    QSet<QString> path{parentCode.trimmed()};
    for (const QTreeWidgetItem* p = parent; p; p = p->parent())
        path.insert(NodeData(p).Child_Num);
    AddWidgetLevel(rows, parentCode.trimmed(), parent, tree, path);
    tree->setUpdatesEnabled(updates);
}

QString DescendantCodes(const QTreeWidgetItem* item)
{
    if (!item) return {};
    QString out;
    for (int i = 0; i < item->childCount(); ++i) {
        const QTreeWidgetItem* child = item->child(i);
        out += Quoted(NodeData(child).Child_Num);
        out += DescendantCodes(child);
    }
    return out;
}

} // namespace CategoryTree

void LoadTree(QTreeView* tree, const QString& sql)
{
    if (!tree || !DM) return;
    auto* widget = qobject_cast<QTreeWidget*>(tree);
    QStandardItemModel* model = nullptr;
    if (widget) {
        widget->clear();
    } else {
        QAbstractItemModel* m = tree->model();
        // Rows are removed and added in the source model; a proxy only mirrors it.
        if (auto* proxy = qobject_cast<QAbstractProxyModel*>(m)) m = proxy->sourceModel();
        model = qobject_cast<QStandardItemModel*>(m);
        if (!model) {
            model = new QStandardItemModel(tree);
            tree->setModel(model);
        }
        model->removeRows(0, model->rowCount());
    }

    // This query is shared: whatever it had open is closed here, and it stays open on the tree's
    // rows afterwards.
    TMyADOQuery& q = DM->ADOQuery;
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(sql);
    q.Open();

    if (widget) {
        CategoryTree::LoadTreeLevel(CategoryTree::RootCode, static_cast<QTreeWidgetItem*>(nullptr), q, widget);
        if (widget->topLevelItemCount() > 0) widget->expandItem(widget->topLevelItem(0));
    } else {
        CategoryTree::LoadTreeLevel(CategoryTree::RootCode, static_cast<QStandardItem*>(nullptr), q, model,
                                    CategoryTree::NodeIcon());
        if (model->rowCount() > 0) {
            QModelIndex first = model->index(0, 0);
            // The view only knows indexes of its own model, so a source index is mapped through
            // the proxy first.
            if (auto* proxy = qobject_cast<QAbstractProxyModel*>(tree->model())) first = proxy->mapFromSource(first);
            tree->expand(first);
        }
    }
}
