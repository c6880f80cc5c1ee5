#pragma once
// The filter row of a list: one edit above each column of a grid ("Filter_" + the column's field),
// kept under its column while columns are resized, moved, hidden or scrolled sideways (the grid's
// fixed leading columns keep theirs). Typing narrows the rows loaded in the grid's query to those
// whose every filled-in column contains the typed text (without regard to case; a figure also as
// it is shown, with two decimals). Nothing is read again from the database.
//
//     auto* row = new GridFilterRow(grid, [&] { return &query; }, [&] { model->Reload(); }, parent);
//     layout->addWidget(row);     // above the grid
//     ...query.Open(); model->Reload(); row->Apply();   // a new load clears the query's filter
//
// The rows source may change between calls (a window that shows one of several result buffers).

#include <QList>
#include <QWidget>
#include <functional>

class DataGrid;
class QLineEdit;
class TMyADOQuery;

class GridFilterRow : public QWidget {
    Q_OBJECT
public:
    GridFilterRow(DataGrid* grid, std::function<TMyADOQuery*()> rows, std::function<void()> reload,
                  QWidget* parent = nullptr);

    // Narrows the rows by the edits' texts again (after a new load of the query).
    void Apply();
    QList<QLineEdit*> Edits() const { return m_edits; }
    QLineEdit* EditOf(const QString& fieldName) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void arrange();

    DataGrid* m_grid;
    std::function<TMyADOQuery*()> m_rows;
    std::function<void()> m_reload;
    QList<QLineEdit*> m_edits; // by declared column
};
