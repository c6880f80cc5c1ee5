/*
 * Keeps a category tree and its table in step while the operator adds, renames or deletes nodes. A
 * new node is opened for in-place editing at once, so naming it takes the same path as Rename. The
 * end of an edit arrives as the model's itemChanged signal, and ItemChanged then writes the name.
 * m_busy masks the signals that this class's own changes to an item raise.
 */
#include "masterdata/goods/CategoryEditing.h"

#include "core/db/TMyADOQuery.h"
#include "core/dm/CategoryTreeNodes.h"
#include "platform/MsgBox.h"

#include <QStandardItemModel>
#include <QTreeView>

namespace {

void Failure(const QString& text, QWidget* parent)
{
    MsgBox::Error(text, QStringLiteral("信息提示"), parent);
}

} // namespace

CategoryEditing::CategoryEditing(QTreeView* view, QStandardItemModel* model, const QString& table, QObject* parent)
    : QObject(parent), m_view(view), m_model(model), m_table(table)
{
    connect(m_model, &QStandardItemModel::itemChanged, this, &CategoryEditing::ItemChanged);
}

QStandardItem* CategoryEditing::Current() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? m_model->itemFromIndex(i.siblingAtColumn(0)) : nullptr;
}

void CategoryEditing::StartEditing(QStandardItem* item)
{
    m_view->setCurrentIndex(item->index());
    m_view->scrollTo(item->index());
    // setEditable itself raises itemChanged. Without m_busy, ItemChanged would take that for a
    // finished edit and clear the flag before the editor opens.
    m_busy = true;
    item->setEditable(true);
    m_busy = false;
    m_view->edit(item->index());
}

void CategoryEditing::AddRoot()
{
    QStandardItem* node = nullptr;
    if (!CategoryTree::AddRootTreeNode(m_table, m_model, &node)) {
        Failure(QStringLiteral("添加类型失败!"), m_view);
        return;
    }
    // Listeners of Changed have to leave the node in the model, because StartEditing uses the
    // pointer next.
    Q_EMIT Changed();
    StartEditing(node);
}

void CategoryEditing::AddChild()
{
    if (m_model->rowCount() == 0) {
        Failure(QStringLiteral("请先添加根类型!"), m_view);
        return;
    }
    QStandardItem* parent = Current();
    if (!parent) return;
    QStandardItem* node = nullptr;
    if (!CategoryTree::AddChildTreeNode(m_table, CategoryTree::NodeData(parent).Child_Num, parent, &node)) {
        Failure(QStringLiteral("添加类型失败!"), m_view);
        return;
    }
    m_view->expand(parent->index());
    Q_EMIT Changed();
    StartEditing(node);
}

void CategoryEditing::Rename()
{
    QStandardItem* item = Current();
    if (!item || CategoryTree::NodeData(item).Child_Num == CategoryTree::FirstNodeCode) return;
    StartEditing(item);
}

void CategoryEditing::ItemChanged(QStandardItem* item)
{
    // Only a change to an editable item counts as a finished edit. Clearing the flag below raises
    // the signal again, which m_busy stops from re-entering.
    if (m_busy || !item->isEditable()) return;
    m_busy = true;
    item->setEditable(false);
    const TTree_NodeDate data = CategoryTree::NodeData(item);
    const QString typed = item->text();
    if (typed != data.NoteName) {
        // If "A" was retyped as "B", the item goes back to "A" first, so a failed write leaves the
        // tree showing the stored name.
        item->setText(data.NoteName); // renamed below only when the row was
        if (CategoryTree::RenameTreeNode(item, typed, m_table))
            Q_EMIT Changed();
        else
            Failure(QStringLiteral("修改类型失败!"), m_view);
    }
    m_busy = false;
}

void CategoryEditing::Delete()
{
    QStandardItem* item = Current();
    if (!item) return;
    if (!MsgBox::YesNo(QStringLiteral("是否要删除该类型?"), QStringLiteral("系统提示"), m_view)) return;
    if (item->rowCount() > 0) {
        MsgBox::Info(QStringLiteral("该类型下有子类型不能删除!"), QStringLiteral("信息提示"), m_view);
        return;
    }
    const TTree_NodeDate data = CategoryTree::NodeData(item);
    if (RefuseFirstNodeDelete && data.Child_Num == CategoryTree::FirstNodeCode) {
        MsgBox::Info(QStringLiteral("该类型不能删除!"), QStringLiteral("信息提示"), m_view);
        return;
    }
    // The count and the delete share one try block, so a database error in either is shown to the
    // operator and leaves m_busy cleared for later edits.
    try {
        if (CategoryTree::UsageCount(m_table, data.Child_Num) > 0) {
            MsgBox::Info(QStringLiteral("该类型下有商品，不能删除！"), QStringLiteral("系统信息"), m_view);
            return;
        }
        m_busy = true;
        CategoryTree::DeleteTreeNode(m_table, item);
        m_busy = false;
    } catch (const EDatabaseError& e) {
        m_busy = false;
        MsgBox::Error(e.Message(), QStringLiteral("系统信息"), m_view);
        return;
    }
    Q_EMIT Changed();
}
