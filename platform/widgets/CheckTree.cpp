/*
 * Fills a QTreeWidget with groups and their items, each with a check box. Qt's auto-tristate flag
 * on the groups links the two levels, so the code sets ticks on either level and does no
 * bookkeeping of its own.
 */
#include "platform/widgets/CheckTree.h"

CheckTree::CheckTree(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
}

QTreeWidgetItem* CheckTree::AddGroup(const QString& caption, const QVariant& data)
{
    auto* item = new QTreeWidgetItem(this, QStringList{caption});
    // ItemIsAutoTristate passes a group's tick down to its items and works out the group's state
    // from theirs. Without it SetAllChecked would tick the group nodes alone.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    item->setData(0, Qt::UserRole, data);
    // A check box is drawn only once a state has been set.
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

// The item joins the tree through group, which must not be null. Added to a fully ticked group, it
// turns the group partly ticked, as it starts unticked.
QTreeWidgetItem* CheckTree::AddItem(QTreeWidgetItem* group, const QString& caption, const QVariant& data)
{
    auto* item = new QTreeWidgetItem(group, QStringList{caption});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren);
    item->setData(0, Qt::UserRole, data);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

QTreeWidgetItem* CheckTree::FindGroup(const QString& caption) const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->text(0) == caption) return topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem* CheckTree::FindItem(QTreeWidgetItem* group, const QString& caption) const
{
    // Allows the result of FindGroup to be passed straight in, found or not.
    if (!group) return nullptr;
    for (int i = 0; i < group->childCount(); ++i)
        if (group->child(i)->text(0) == caption) return group->child(i);
    return nullptr;
}

Qt::CheckState CheckTree::State(const QTreeWidgetItem* item)
{
    return item ? item->checkState(0) : Qt::Unchecked;
}

void CheckTree::SetChecked(QTreeWidgetItem* item, bool checked)
{
    if (item) item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

QVector<bool> CheckTree::ItemStates(const QTreeWidgetItem* group)
{
    QVector<bool> states;
    if (!group) return states;
    states.reserve(group->childCount());
    for (int i = 0; i < group->childCount(); ++i)
        states.append(group->child(i)->checkState(0) == Qt::Checked);
    return states;
}

// States go by position, so a saved list fits only while the items keep their order. {true} on
// three items ticks the first and unticks the others; surplus entries are ignored.
void CheckTree::SetItemStates(QTreeWidgetItem* group, const QVector<bool>& states)
{
    if (!group) return;
    for (int i = 0; i < group->childCount(); ++i)
        group->child(i)->setCheckState(0, i < states.size() && states[i] ? Qt::Checked : Qt::Unchecked);
}

void CheckTree::SetAllChecked(bool checked)
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        SetChecked(topLevelItem(i), checked);
}
