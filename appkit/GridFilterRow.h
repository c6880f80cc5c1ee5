#pragma once
// The filter row above a grid: one edit per column ("Filter_" + field), as wide as its column.
// The rows shown are those whose every filled column contains its text (without regard to case;
// figures also as shown with two decimals). It narrows the rows held, without a query; Apply()
// again after every new result keeps the narrowing.
//
//     auto* filters = new GridFilterRow(grid, [this] { return &Query; }, [this] { Model->Reload(); });
//     layout->addWidget(filters);          // above the grid
//     ... after each run: filters->Apply();

#include <QWidget>
#include <functional>

class DataGrid;
class QLineEdit;
class TMyADOQuery;

class GridFilterRow : public QWidget {
    Q_OBJECT
public:
    // rows: the rows the grid shows now (may be null); reload: shows them again after a change.
    GridFilterRow(DataGrid* grid, std::function<TMyADOQuery*()> rows, std::function<void()> reload,
                  QWidget* parent = nullptr);

    QList<QLineEdit*> Edits() const;
    void Apply();

private:
    DataGrid* m_grid;
    std::function<TMyADOQuery*()> m_rows;
    std::function<void()> m_reload;
    QList<QPair<QString, QLineEdit*>> m_filters;
};
