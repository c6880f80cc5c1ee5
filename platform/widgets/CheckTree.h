#pragma once
// A tree of check boxes in two levels: group nodes and their items. A group node shows
// the state of its items (unticked, ticked, or partly ticked when only some are ticked);
// ticking or unticking a group ticks or unticks all its items. Mouse and keyboard (Space)
// work as in any item view.

#include <QTreeWidget>
#include <QVariant>
#include <QVector>

class CheckTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit CheckTree(QWidget* parent = nullptr);

    // Appends a group node (top level) or an item under a group. data is kept in Qt::UserRole.
    QTreeWidgetItem* AddGroup(const QString& caption, const QVariant& data = {});
    QTreeWidgetItem* AddItem(QTreeWidgetItem* group, const QString& caption, const QVariant& data = {});

    int GroupCount() const { return topLevelItemCount(); }
    QTreeWidgetItem* Group(int index) const { return topLevelItem(index); }
    // The first group node / item (depth first) with that caption; nullptr when none.
    QTreeWidgetItem* FindGroup(const QString& caption) const;
    QTreeWidgetItem* FindItem(QTreeWidgetItem* group, const QString& caption) const;

    static Qt::CheckState State(const QTreeWidgetItem* item);
    static bool IsChecked(const QTreeWidgetItem* item) { return State(item) == Qt::Checked; }
    // Ticks or unticks an item; for a group node, all its items.
    static void SetChecked(QTreeWidgetItem* item, bool checked);

    // The ticks of a group's items in order, and the reverse. Missing entries untick.
    static QVector<bool> ItemStates(const QTreeWidgetItem* group);
    static void SetItemStates(QTreeWidgetItem* group, const QVector<bool>& states);

    void SetAllChecked(bool checked);
};
