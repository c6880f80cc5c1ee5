/*
 * Serves a dataset's rows to a view straight from the dataset, holding no copy of the values. View
 * rows are translated to raw rows on each read, and selection changes move the dataset's record.
 * Paging runs through canFetchMore and fetchMore, which share the stored error: once a page fails,
 * paging stops until Reload clears it.
 */
#include "core/db/DataSetModel.h"

TDataSetModel::TDataSetModel(TMyADOQuery* dataset, QObject* parent)
    : QAbstractTableModel(parent), m_ds(dataset)
{
}

void TDataSetModel::Reload()
{
    m_fetchError.clear();
    beginResetModel();
    endResetModel();
}

void TDataSetModel::FollowSelection(QItemSelectionModel* selection)
{
    // Without this, a selection followed earlier would go on moving the dataset's record too.
    if (m_selection) disconnect(m_selection, nullptr, this, nullptr);
    m_selection = selection;
    if (!selection) return;
    connect(selection, &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Record numbers start at 1, so view row 0 becomes record 1; an invalid index
                // leaves the record where it was.
                if (current.isValid()) m_ds->SetRecNo(current.row() + 1);
            });
}

int TDataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_ds->RecordCount();
}

int TDataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_ds->FieldCount();
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int raw = m_ds->VisibleToRaw(index.row());
    // A row that maps to no raw row yields an empty value instead of reading out of range.
    if (raw < 0) return {};
    const QVariant& v = m_ds->RawValue(raw, index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (v.isNull()) return QString();
        if (v.metaType().id() == QMetaType::Bool) return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
        return v;
    // Unlike the display text, this keeps nulls and booleans as they are.
    case ExactValueRole:
        return v;
    default:
        return {};
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) {
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    }
    if (role == Qt::DisplayRole || role == FieldNameRole) return m_ds->FieldName(section);
    return {};
}

bool TDataSetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_fetchError.isEmpty() && m_ds->CanFetchMore();
}

void TDataSetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    const int before = m_ds->RecordCount();
    try {
        m_ds->FetchMore();
    } catch (const EDatabaseError& e) {
        // Called from inside the view: the error may not travel further.
        m_fetchError = e.Message();
        return;
    }
    const int after = m_ds->RecordCount();
    if (after > before) {
        // With 50 rows before and 80 after, rows 50 to 79 are announced.
        beginInsertRows(QModelIndex(), before, after - 1);
        endInsertRows();
    }
}
