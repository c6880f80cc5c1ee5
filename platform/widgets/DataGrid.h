#pragma once
// The data grid of every list and document window.
//
// Declaring a grid (columns are bound to field names of the model; the model is usually a
// TDataSetModel over the window's query, any QAbstractItemModel works):
//
//     auto* grid = new DataGrid(this);
//     grid->setObjectName("DBGridEh1");                       // also its key prefix in "Grid.ini"
//     grid->AddColumn("P_ID", "药品编码", 90).FooterText("记录数：");
//     grid->AddColumn("P_Name", "药品名称", 160).FooterCount();
//     grid->AddColumn("sl", "数量", 60, ColumnKind::Number).Editable().FooterSum();
//     grid->AddColumn("zje", "总金额", 80, ColumnKind::Money).FooterSum();
//     grid->AddColumn("kcsl", "库存|数量", 60, ColumnKind::Number);   // two-level title
//     grid->SetFrozenColumns(2);                              // the first two columns stay put
//     grid->SetDataModel(model);
//     grid->SetEditHandler([&](const DataGrid::Edit& e) {
//         ... write e.value for e.sourceRow ...; query.Open(); model->Reload(); return true; });
//
// Keys: arrows, Page Up/Down, Home/End (first/last row in a list, first/last column in a grid
// with editable columns; with Ctrl always first/last row), Enter (next editable cell in a grid
// with editable columns, else rowActivated), typing (or a double click) starts an edit in an
// editable column, Esc cancels an edit, space toggles an editable check box, Tab walks the
// cells of a grid with editable columns. Function keys, and Esc outside an edit, go on to
// the window.
//
// Widths: a column widens (never narrows) to show its figures, dates, footer and names (texts no
// wider than a name of fifteen characters, BoxSample::Name) whole; longer texts share the room the
// grid leaves beside its columns.

#include "platform/widgets/GridColumn.h"
#include "platform/widgets/GridModel.h"

#include <QFrame>
#include <QHash>
#include <QStringList>
#include <QTableView>
#include <functional>
#include <utility>

class IniFile;
class GridFooter;
class GridHeaderView;
class GridView;
class QScrollBar;

class DataGrid : public QFrame {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // Chained settings of a column just added.
    class ColumnRef {
    public:
        ColumnRef(DataGrid* grid, int column) : m_grid(grid), m_column(column) {}
        ColumnRef& Kind(ColumnKind k);
        ColumnRef& Decimals(int d);
        ColumnRef& Align(Qt::Alignment a);
        ColumnRef& Hidden(bool hidden = true);
        ColumnRef& Editable(bool editable = true);
        ColumnRef& Sortable(bool sortable);
        ColumnRef& FooterText(const QString& text);
        ColumnRef& FooterCount(const QString& label = QString()); // "记录数：" + the count
        ColumnRef& FooterSum();
        ColumnRef& Color(const QColor& background);
        ColumnRef& FontColor(const QColor& text);
        ColumnRef& Format(std::function<QString(const QVariant&)> formatter);
        ColumnRef& Button(std::function<void()> onClick); // "…" on the current cell (GridColumn::button)
        int Index() const { return m_column; }

    private:
        ColumnRef& changed();
        GridColumn& col();
        DataGrid* m_grid;
        int m_column;
    };

    ColumnRef AddColumn(const QString& fieldName, const QString& caption, int width = 80,
                        ColumnKind kind = ColumnKind::Text);
    void SetColumns(const std::vector<GridColumn>& columns);
    void ClearColumns();
    void RemoveColumn(const QString& fieldName); // callers that drop a column before showing

    // The model shown (not owned). Without declared columns every field is shown.
    void SetDataModel(QAbstractItemModel* model);
    QAbstractItemModel* DataModel() const;
    GridModel* Model() const { return m_model; }
    QTableView* View() const; // the table itself (selection, current index, viewport)

    int ColumnCount() const;
    const GridColumn& Column(int column) const;
    int ColumnOfField(const QString& fieldName) const;
    // Columns in the order shown (column numbers as declared), hidden ones included.
    QList<int> ColumnOrder() const;
    QList<int> VisibleColumns() const; // the shown ones, in the order shown
    bool IsColumnVisible(int column) const;
    void SetColumnVisible(int column, bool visible);
    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int width);
    void MoveColumn(int column, int toPosition); // position in the shown order (hidden ones counted)

    // Colours of single cells or rows, by the data model's row (see GridModel::SetCellColor);
    // a data model that gives its own Qt::ForegroundRole / Qt::BackgroundRole is drawn in them.
    void SetCellColor(GridModel::CellColor color) { m_model->SetCellColor(std::move(color)); }

    int RowCount() const;
    // The row under the cursor, as a row of the data model (-1 when none).
    int CurrentSourceRow() const;
    int CurrentColumn() const;
    void SetCurrentSourceRow(int sourceRow, int column = -1);
    QString CellText(int row, int column) const;   // display text, by shown row
    QVariant CellValue(int row, int column) const; // exact value, by shown row

    // In a dialog: `other`, a grid that takes this shown grid's room when another tab page is
    // turned to, is fitted as it would be there (its text columns take the room, the dialog as far
    // as the screen lets it grow) and the dialog widens now for its columns, so that turning the
    // page does not. Nothing outside a dialog or while this grid is not shown.
    void WidenDialogFor(DataGrid* other);

    // Footer (shown when any column has one).
    QVariant FooterValue(int column) const { return m_model->FooterValue(column); }
    QVariant FooterValue(const QString& fieldName) const { return FooterValue(ColumnOfField(fieldName)); }
    QString FooterText(int column) const { return m_model->FooterDisplayText(column); }
    // The count and sum footers in column order: item 0 is the first of them, and so on.
    QVariant SumListValue(int item) const;
    bool FooterVisible() const;

    // Editing: the handler gets every accepted edit of an editable column; it writes and
    // re-opens the data (the cursor stays on the same row and column). Returning false keeps
    // the old value. Without a handler editable columns refuse edits.
    struct Edit {
        int sourceRow;
        int column;
        QString fieldName;
        QVariant value;    // QString, qlonglong (Integer), double (Number), Currency (Money), bool (Check)
        QVariant oldValue; // the exact value before
    };
    using EditHandler = std::function<bool(const Edit&)>;
    void SetEditHandler(EditHandler handler) { m_editHandler = std::move(handler); }
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_model->ReadOnly(); }
    bool HasEditableColumns() const;
    void EditCurrentCell();
    // The button of the current cell's column (Ctrl+Enter, a click on it); false when it has none.
    bool ClickCellButton();
    // Where the button of a cell is drawn, in the view's viewport (empty: the column has none).
    QRect CellButtonRect(int row, int column) const;

    // Whole rows are selected unless there are editable columns (then single cells).
    void SetRowSelect(bool rowSelect);
    bool RowSelect() const;
    void SetFrozenColumns(int count);
    int FrozenColumns() const { return m_frozenCount; }

    // Sorting by a click on a title (on by default; a column can refuse it).
    void SetSortable(bool sortable) { m_sortable = sortable; }
    void SortByColumn(int column, Qt::SortOrder order);
    int SortColumn() const { return m_model->SortColumn(); }

    // Layout in an INI file: section = the window's name, keys prefixed by this grid's name:
    //     DBGridEh1.Order=P_ID,P_Name,...      the fields in the order shown
    //     DBGridEh1.P_ID.Width=90
    //     DBGridEh1.P_ID.Visible=1
    //     DBGridEh1.Sort=P_Name,asc            the sort marker (written, not restored)
    bool SaveLayout(IniFile& ini, const QString& section) const;
    void RestoreLayout(const IniFile& ini, const QString& section);
    QString LayoutKeyPrefix() const;
    // Back to the declared widths, order and visibility.
    void ResetLayout();

    // The layout of columns by key (field name, "#2" for a field's second column): their shown
    // order, widths and visibility.
    struct ColumnLayout {
        QStringList order; // keys, lower case
        QHash<QString, std::pair<int, bool>> columns; // key -> width, visible
    };

protected:
    void showEvent(QShowEvent* event) override;

Q_SIGNALS:
    void rowActivated(int sourceRow); // Enter in a list, double click on a read-only cell
    void currentSourceRowChanged(int sourceRow);
    void cellEdited(int sourceRow, const QString& fieldName, const QVariant& value);

private:
    friend class GridFooter;
    friend class GridView;
    friend class GridDelegate;
    void applyColumnDefaults();
    void updateSelectionMode();
    void updateFooter();
    bool fitWhole(int column); // true when the column widened
    void widenLater(int column, int width); // once the painting is done
    void fitFigures();
    void widenDialog();
    void widenDialogFor(int hidden, int viewport); // columns of `hidden` pixels past a viewport
    void syncScrollBar();
    bool onEdit(int sourceRow, int column, const QVariant& value);
    void moveToNextCell();
    void afterEditorEnter();
    QString columnKey(int column) const;
    ColumnLayout currentLayout() const;
    void applyLayout(const ColumnLayout& layout);

    GridModel* m_model;
    GridView* m_view;
    GridFooter* m_footer;
    QScrollBar* m_hbar;
    QWidget* m_corner;
    int m_frozenCount = 0;
    bool m_rowSelectSet = false;
    bool m_rowSelect = true;
    bool m_sortable = true;
    EditHandler m_editHandler;
    // Cursor kept across a re-read of the data.
    int m_keptRow = -1;
    int m_keptColumn = -1;
    int m_keptScroll = 0;
    QHash<int, int> m_lastWidth; // widths of columns while shown
    QHash<int, int> m_widthsWanted; // widths figures and names painted cut call for
    // A grid whose columns are made anew (ClearColumns, then the columns again: a report whose
    // columns follow its query) gives them back the layout they had, and the one the file held
    // for columns it did not have when it was restored.
    ColumnLayout m_restored; // the file's layout, for columns made after the restore
    ColumnLayout m_cleared;  // the columns ClearColumns took, until control returns to the event loop
};

// Every DataGrid of a window: layouts saved to / restored from the file ("Grid.ini") under
// the window's object name.
bool SaveGridLayouts(QWidget* form, const QString& iniFileName);
void RestoreGridLayouts(QWidget* form, const QString& iniFileName);
