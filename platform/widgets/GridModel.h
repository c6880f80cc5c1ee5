#pragma once
// The item model between a DataGrid and the model it shows (the dataset model, or any
// QAbstractItemModel): run-time columns bound by field name, display formats, check boxes,
// local sorting, footer values, and edits handed to the grid's handler.

#include "platform/Currency.h"
#include "platform/widgets/GridColumn.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>
#include <vector>

enum GridRole {
    GroupCaptionRole = Qt::UserRole + 20, // headerData: upper caption of a two-level title
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    void SetSourceModel(QAbstractItemModel* source);
    QAbstractItemModel* SourceModel() const { return m_source; }

    // Columns. Changing them resets the model.
    void SetColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& Columns() const { return m_columns; }
    GridColumn& ColumnRef(int column) { return m_columns[size_t(column)]; }
    int ColumnOfField(const QString& fieldName) const; // -1 when no column shows it
    int SourceColumn(int column) const;                // -1 when the field is missing

    int SourceRow(int row) const; // -1 outside
    int RowOfSource(int sourceRow) const;

    // The field's value as the source holds it (exact text for numeric fields).
    QVariant Value(int row, int column) const;
    // The source's own data of a cell for a role (its colours, for one).
    QVariant SourceData(int row, int column, int role) const;

    // Colours of single cells or rows (role Qt::ForegroundRole or Qt::BackgroundRole; an invalid
    // colour leaves the cell to the column). The source model's own colours come first.
    using CellColor = std::function<QColor(int sourceRow, int column, int role)>;
    void SetCellColor(CellColor color) { m_cellColor = std::move(color); }
    QString DisplayText(int row, int column) const;
    bool IsNullValue(int row, int column) const;
    static bool ToBool(const QVariant& v);

    // Sorting on the rows held (a click on a title). column -1 restores the source order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }

    // Footer of a column: a count (qlonglong), a sum (Currency, or qlonglong for Integer
    // columns), the fixed text (QString), or nothing.
    QVariant FooterValue(int column) const;
    QString FooterDisplayText(int column) const;

    // Called for an accepted edit of an editable cell: source row, column, typed value
    // (QString, qlonglong, double, Currency, or bool for check boxes). Returns whether the
    // edit was taken.
    using EditCallback = std::function<bool(int sourceRow, int column, const QVariant& value)>;
    void SetEditCallback(EditCallback cb) { m_editCallback = std::move(cb); }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool ReadOnly() const { return m_readOnly; }
    bool IsEditable(int column) const;

    // The text an editor starts with, and the typed text turned into a value of the column's
    // kind (false when the text is not a valid value for it; a date cell takes a blank or a date
    // DateField reads, as "yyyy-MM-dd").
    QString EditText(int row, int column) const;
    bool ParseEdit(int column, const QString& text, QVariant* value) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void footerChanged();
    // Around a re-read of the source (its reset or a change in its rows).
    void rowsAboutToBeReloaded();
    void rowsReloaded();

private:
    void mapColumns();
    void applySort();
    void sourceAboutToReload();
    void sourceReloaded();
    void invalidateFooter();
    void computeFooter() const;

    QPointer<QAbstractItemModel> m_source;
    std::vector<QMetaObject::Connection> m_connections;
    std::vector<GridColumn> m_columns;
    std::vector<int> m_sourceColumn;
    std::vector<int> m_rows; // sorted order (source rows); empty: the source's order
    int m_rowCount = 0;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_reloading = false;
    bool m_readOnly = false;
    EditCallback m_editCallback;
    mutable bool m_footerValid = false;
    mutable std::vector<QVariant> m_footer;
    CellColor m_cellColor;
};
