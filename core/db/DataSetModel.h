#pragma once
// A read-only item model over a TMyADOQuery, for grids. Rows follow the
// dataset's filter; the current row of the dataset follows the view's selection.
// Over a paged dataset (TMyADOQuery::PageSize) the view asks for the next page when it is
// scrolled to the end of the rows read so far.

#include "core/db/TMyADOQuery.h"
#include "platform/DataRoles.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>

class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(TMyADOQuery* dataset, QObject* parent = nullptr);

    TMyADOQuery* DataSet() const { return m_ds; }
    // Call after the dataset was (re)opened or filtered.
    void Reload();
    // Keeps the dataset's current row in step with the selection model's current index.
    void FollowSelection(QItemSelectionModel* selection);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The message of a page that could not be read (the list then ends there); empty otherwise.
    const QString& FetchError() const { return m_fetchError; }

private:
    TMyADOQuery* m_ds;
    QPointer<QItemSelectionModel> m_selection;
    QString m_fetchError;
};
