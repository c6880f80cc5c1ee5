#include "core/dm/CategoryTree.h"

#include "core/db/TMyADOQuery.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QSet>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeWidget>
#include <QVector>

namespace CategoryTree {

namespace {

struct Row {
    TTree_NodeDate data;
    QString father;
};

// All rows of the query, grouped by parent code in the order of the rows.
QHash<QString, QVector<Row>> RowsByParent(const TMyADOQuery& q)
{
    QHash<QString, QVector<Row>> out;
    const int id = q.FieldIndex("ID");
    const int father = q.FieldIndex("Father_Num");
    const int child = q.FieldIndex("Child_Num");
    const int name = q.FieldIndex("NoteName");
    const int folder = q.FieldIndex("Folder");
    const int fileType = q.FieldIndex("FileType");
    if (father < 0 || child < 0) return out;
    auto cell = [&q](int raw, int col) { return col < 0 ? QVariant() : q.RawValue(raw, col); };
    for (int i = 0; i < q.VisibleRowCount(); ++i) {
        const int raw = q.VisibleToRaw(i);
        Row r;
        r.data.ID = cell(raw, id).toInt();
        r.data.Child_Num = cell(raw, child).toString().trimmed();
        r.data.NoteName = cell(raw, name).toString().trimmed();
        const QVariant f = cell(raw, folder);
        r.data.Folder = f.typeId() == QMetaType::QString ? f.toString().trimmed().toInt() != 0 : f.toBool();
        r.data.FileType = cell(raw, fileType).toInt();
        r.father = cell(raw, father).toString().trimmed();
        out[r.father].append(r);
    }
    return out;
}

QIcon NodeIcon()
{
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

void AddModelLevel(const QHash<QString, QVector<Row>>& rows, const QString& code, QStandardItem* parent,
                   QStandardItemModel* model, QSet<QString>& path)
{
    const auto it = rows.constFind(code);
    if (it == rows.constEnd()) return;
    for (const Row& r : *it) {
        if (path.contains(r.data.Child_Num)) continue;
        auto* item = new QStandardItem(NodeIcon(), r.data.NoteName);
        item->setEditable(false);
        item->setData(QVariant::fromValue(r.data), CategoryNodeRole);
        if (parent)
            parent->appendRow(item);
        else
            model->appendRow(item);
        path.insert(r.data.Child_Num);
        AddModelLevel(rows, r.data.Child_Num, item, model, path);
        path.remove(r.data.Child_Num);
    }
}

QString Quoted(const QString& code)
{
    QString c = code;
    c.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral(",'") + c + QLatin1Char('\'');
}

TTree_NodeDate FromVariant(const QVariant& v)
{
    return v.canConvert<TTree_NodeDate>() ? v.value<TTree_NodeDate>() : TTree_NodeDate{};
}

} // namespace

TTree_NodeDate NodeData(const QModelIndex& index)
{
    return index.isValid() ? FromVariant(index.siblingAtColumn(0).data(CategoryNodeRole)) : TTree_NodeDate{};
}

TTree_NodeDate NodeData(const QTreeWidgetItem* item)
{
    return item ? FromVariant(item->data(0, CategoryNodeRole)) : TTree_NodeDate{};
}

TTree_NodeDate NodeData(const QStandardItem* item)
{
    return item ? FromVariant(item->data(CategoryNodeRole)) : TTree_NodeDate{};
}

void LoadTreeLevel(const QString& parentCode, QTreeWidgetItem* parent, const TMyADOQuery& q, QTreeWidget* tree)
{
    if (!tree) return;
    const bool updates = tree->updatesEnabled();
    tree->setUpdatesEnabled(false);
    const auto rows = RowsByParent(q);
    QSet<QString> path{parentCode.trimmed()};
    for (const QTreeWidgetItem* p = parent; p; p = p->parent())
        path.insert(NodeData(p).Child_Num);
    AddWidgetLevel(rows, parentCode.trimmed(), parent, tree, path);
    tree->setUpdatesEnabled(updates);
}

void LoadTreeLevel(const QString& parentCode, QStandardItem* parent, const TMyADOQuery& q, QStandardItemModel* model)
{
    if (!model) return;
    const auto rows = RowsByParent(q);
    QSet<QString> path{parentCode.trimmed()};
    for (const QStandardItem* p = parent; p; p = p->parent())
        path.insert(NodeData(p).Child_Num);
    AddModelLevel(rows, parentCode.trimmed(), parent, model, path);
}

QString DescendantCodes(const QModelIndex& index)
{
    if (!index.isValid()) return {};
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

QString DescendantCodes(const QStandardItem* item)
{
    if (!item) return {};
    QString out;
    for (int i = 0; i < item->rowCount(); ++i) {
        const QStandardItem* child = item->child(i);
        out += Quoted(NodeData(child).Child_Num);
        out += DescendantCodes(child);
    }
    return out;
}

} // namespace CategoryTree
