/*
 * Turns the flat rows of a query into nested items and reads codes back out of them. The rows are
 * grouped by trimmed parent code in one pass, then a recursive walk starts at the wanted code and
 * finds the children of each item by its own code, so a child row may come before its parent's. A
 * row whose parent is never reached is not shown. The descendant lists are built from the data
 * stored in the items, without the query.
 */
#include "core/dm/CategoryTree.h"

#include "core/db/TMyADOQuery.h"

#include <QHash>
#include <QIcon>
#include <QSet>
#include <QStandardItemModel>
#include <QVector>

namespace CategoryTree {

QHash<QString, QVector<Row>> RowsByParent(const TMyADOQuery& q)
{
    QHash<QString, QVector<Row>> out;
    const int id = q.FieldIndex("ID");
    const int father = q.FieldIndex("Father_Num");
    const int child = q.FieldIndex("Child_Num");
    const int name = q.FieldIndex("NoteName");
    const int folder = q.FieldIndex("Folder");
    const int fileType = q.FieldIndex("FileType");
    // Without both hierarchy columns there is no tree, so the caller gets no groups. The other
    // columns may be missing: cell then yields an invalid QVariant, which reads as 0, false or
    // empty text.
    if (father < 0 || child < 0) return out;
    auto cell = [&q](int raw, int col) { return col < 0 ? QVariant() : q.RawValue(raw, col); };
    for (int i = 0; i < q.VisibleRowCount(); ++i) {
        const int raw = q.VisibleToRaw(i);
        Row r;
        r.data.ID = cell(raw, id).toInt();
        r.data.Child_Num = cell(raw, child).toString().trimmed();
        r.data.NoteName = cell(raw, name).toString().trimmed();
        const QVariant f = cell(raw, folder);
        // Text goes through a number because QVariant's own toBool takes a text such as "00" for
        // true; here it gives 0 and so false.
        r.data.Folder = f.typeId() == QMetaType::QString ? f.toString().trimmed().toInt() != 0 : f.toBool();
        r.data.FileType = cell(raw, fileType).toInt();
        r.father = cell(raw, father).toString().trimmed();
        out[r.father].append(r);
    }
    return out;
}

namespace {

void AddModelLevel(const QHash<QString, QVector<Row>>& rows, const QString& code, QStandardItem* parent,
                   QStandardItemModel* model, QSet<QString>& path, const QIcon& icon)
{
    const auto it = rows.constFind(code);
    if (it == rows.constEnd()) return;
    for (const Row& r : *it) {
        // A row that names itself as parent, or a loop such as 5 under 7 under 5, would otherwise
        // recurse without end.
        if (path.contains(r.data.Child_Num)) continue;
        auto* item = new QStandardItem(icon, r.data.NoteName);
        item->setEditable(false);
        item->setData(QVariant::fromValue(r.data), CategoryNodeRole);
        if (parent)
            parent->appendRow(item);
        else
            model->appendRow(item);
        path.insert(r.data.Child_Num);
        AddModelLevel(rows, r.data.Child_Num, item, model, path, icon);
        // path holds only the ancestors of the current level, so the code is released again and
        // may still appear in another branch.
        path.remove(r.data.Child_Num);
    }
}

} // namespace

QString Quoted(const QString& code)
{
    // Doubling the quote keeps it inside the SQL literal: O'1 becomes ,'O''1'.
    QString c = code;
    c.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral(",'") + c + QLatin1Char('\'');
}

TTree_NodeDate FromVariant(const QVariant& v)
{
    return v.canConvert<TTree_NodeDate>() ? v.value<TTree_NodeDate>() : TTree_NodeDate{};
}

TTree_NodeDate NodeData(const QModelIndex& index)
{
    return index.isValid() ? FromVariant(index.siblingAtColumn(0).data(CategoryNodeRole)) : TTree_NodeDate{};
}

TTree_NodeDate NodeData(const QStandardItem* item)
{
    return item ? FromVariant(item->data(CategoryNodeRole)) : TTree_NodeDate{};
}

void LoadTreeLevel(const QString& parentCode, QStandardItem* parent, const TMyADOQuery& q, QStandardItemModel* model,
                   const QIcon& icon)
{
    if (!model) return;
    const auto rows = RowsByParent(q);
    QSet<QString> path{parentCode.trimmed()};
    // The items above the insertion point count as ancestors too, so a subtree loaded into an
    // existing tree cannot repeat one of them.
    for (const QStandardItem* p = parent; p; p = p->parent())
        path.insert(NodeData(p).Child_Num);
    AddModelLevel(rows, parentCode.trimmed(), parent, model, path, icon);
}

QString DescendantCodes(const QModelIndex& index)
{
    if (!index.isValid()) return {};
    // Children hang below the item in column 0; an index from another column would find none.
    const QModelIndex node = index.siblingAtColumn(0);
    const QAbstractItemModel* model = node.model();
    QString out;
    for (int i = 0; i < model->rowCount(node); ++i) {
        const QModelIndex child = model->index(i, 0, node);
        out += Quoted(NodeData(child).Child_Num);
        out += DescendantCodes(child);
    }
    return out;
}

QString DescendantCodes(const QStandardItem* item)
{
    if (!item) return {};
    QString out;
    for (int i = 0; i < item->rowCount(); ++i) {
        const QStandardItem* child = item->child(i);
        // A node with the children A and B, where A has the child A1, gives ,'A','A1','B'.
        out += Quoted(NodeData(child).Child_Num);
        out += DescendantCodes(child);
    }
    return out;
}

} // namespace CategoryTree
