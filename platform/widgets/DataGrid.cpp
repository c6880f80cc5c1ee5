/*
 * Shows a table whose leading columns can stay in place while the rest scroll sideways, with a
 * footer row beneath and cells edited in place. GridModel holds the column declarations and rows;
 * a main view paints them, and a second view laid over its left edge paints the leading columns,
 * sharing its model, selection and delegate. The main view's header is the master for width, order
 * and visibility: changes there are copied to the overlay and the footer, and changes made on the
 * overlay's header are sent back to it. An edit goes from the delegate through the model to
 * onEdit, whose handler accepts or refuses it. Changes of size are often left to a zero timer,
 * because they need a finished layout or must not happen while painting. Column layouts are keyed
 * by field name, so they survive columns being made anew and can be written to an ini file.
 */
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/BoxWidth.h"
#include "platform/widgets/DateField.h"
#include "platform/widgets/GridLayoutKeep.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "platform/TypedNumber.h"
#include "platform/widgets/GridHeaderView.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <cmath>

namespace {
// Declared ahead because the view's resizeEvent and the grid's constructor call these before their
// definitions, which need the whole DataGrid code.
bool fitTexts(DataGrid* g);
void heightenDialog(DataGrid* g);

// What a cell's text needs beside it: the view paints a cell one pixel narrower than its column
// where it draws the grid line, and the style keeps a margin on each side of the text.
int cellMargins(const QTableView* view)
{
    // With the grid line drawn and a focus margin of 2 pixels this gives 1 + 2 * (2 + 1) = 7.
    return (view->showGrid() ? 1 : 0) + 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
}

// The width a text takes as it is painted: a fraction of a pixel more than the room cuts it.
int textWidth(const QFontMetricsF& fm, const QString& text)
{
    // Rounded up, so a text 41.2 pixels wide asks for 42.
    return int(std::ceil(fm.horizontalAdvance(text)));
}

// The footer keeps this margin on each side of its text.
constexpr int kFooterMargin = 3;

// The width a cell's text needs to be read whole, or 0 for a text that may be cut where the grid has
// no room for it. Figures and dates are read whole or not at all; so is a name (a warehouse's, a
// goods', a partner's: a text no wider than a name of fifteen characters), which cut could be taken
// for another ("城东新区第一…", "城东新区第二…"). A longer text takes the room the grid leaves
// (fitTexts).
int wholeWidth(ColumnKind kind, const QString& text, const QFontMetricsF& fm, int margins)
{
    // 0 asks for nothing, so callers can take a plain maximum over many cells.
    if (kind == ColumnKind::Check || text.isEmpty()) return 0;
    const int need = textWidth(fm, text) + margins;
    if (kind != ColumnKind::Text) return need;
    // If the sample name is 90 pixels wide and the margins are 7, a text needing 97 returns 97,
    // while one needing 98 returns 0 and may be cut.
    return need <= textWidth(fm, BoxSample::Name()) + margins ? need : 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Cell editors: a line edit per cell; Enter commits and moves on to the next cell.

class GridDelegate : public QStyledItemDelegate {
public:
    // The grid is the parent and so outlives the delegate's use of m_grid. One delegate serves
    // both the main view and the frozen one, which is why the code below asks the grid's main view
    // for the current cell.
    explicit GridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // The validators only limit what can be typed. They let unfinished input such as "-" or "."
    // through, and a date column gets none, so ParseEdit in setModelData still decides whether the
    // text is a value.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        const GridColumn& c = m_grid->Column(index.column());
        edit->setAlignment(c.EffectiveAlignment());
        // Static, so the patterns are built once and not for each editor opened.
        static const QRegularExpression number(QStringLiteral("^[+-]?\\d*\\.?\\d*$"));
        static const QRegularExpression integer(QStringLiteral("^[+-]?\\d*$"));
        if (c.kind == ColumnKind::Number || c.kind == ColumnKind::Money)
            edit->setValidator(new QRegularExpressionValidator(number, edit));
        else if (c.kind == ColumnKind::Integer)
            edit->setValidator(new QRegularExpressionValidator(integer, edit));
        return edit;
    }

    // Loads the edit text and not the formatted display text; setModelData compares against the
    // same role to see whether anything changed.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* edit = dynamic_cast<QLineEdit*>(editor)) edit->setText(index.data(Qt::EditRole).toString());
    }

    // Runs on each commit. Unchanged text stops here, so merely passing through a cell calls no
    // edit handler; a text that does not parse leaves the model as it was and is reported later.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* edit = dynamic_cast<QLineEdit*>(editor);
        if (!edit || !index.isValid()) return;
        const QString text = edit->text();
        if (text == index.data(Qt::EditRole).toString()) return; // unchanged
        QVariant typed;
        if (!m_grid->Model()->ParseEdit(index.column(), text, &typed)) {
            // Told once the editor is closed: a box shown now would take the focus from the
            // editor, which commits again.
            if (!m_messagePending) {
                // Set before the timer is started, so a second commit of the same editor adds no
                // second message. The timer clears it just before the box opens, and the next
                // refusal is told again.
                m_messagePending = true;
                QPointer<DataGrid> grid(m_grid);
                // Chosen now, while the index is at hand; the timer runs later, when rows or
                // columns may have changed.
                const QString refusal = m_grid->Column(index.column()).kind == ColumnKind::Date ? DateField::InvalidMessage()
                                                                                                : TypedNumber::InvalidMessage();
                // The grid is the timer's context object, so the call is dropped if the grid is
                // destroyed first; the delegate is the grid's child and goes with it.
                QTimer::singleShot(0, m_grid, [this, grid, refusal] {
                    m_messagePending = false;
                    if (grid) MsgBox::Info(refusal, QStringLiteral("系统信息"), grid);
                });
            }
            return;
        }
        model->setData(index, typed, Qt::EditRole);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // A figure or a name in a row the grid did not look at when it fitted its columns widens its
        // column.
        const int need = wholeWidth(m_grid->Column(index.column()).kind, index.data(Qt::DisplayRole).toString(),
                                    QFontMetricsF(option.font), cellMargins(m_grid->View()));
        // The new width is only noted here. Resizing a section in the middle of painting would
        // start a new layout of the view being painted.
        if (need > m_grid->ColumnWidth(index.column())) m_grid->widenLater(index.column(), need);
        QStyledItemDelegate::paint(painter, option, index);
        // Only the current cell shows its button, drawn after the cell so that it lies over the
        // text. The comparison holds in the frozen view too, since both views use one model and
        // one selection.
        if (!hasButton(index) || index != m_grid->View()->currentIndex()) return;
        QStyleOptionButton b;
        b.rect = ButtonRect(option.rect);
        b.text = QStringLiteral("…");
        b.state = QStyle::State_Enabled | QStyle::State_Raised;
        QWidget* on = m_grid->View();
        on->style()->drawControl(QStyle::CE_PushButton, &b, painter, on);
    }

    // The button's place in a cell: its right end, as wide as it is high (at most half the cell).
    static QRect ButtonRect(const QRect& cell)
    {
        // A cell 100 wide and 22 high gets a button 22 wide over its pixels 78 to 99, as right()
        // is the last pixel inside. A cell only 30 wide gets one of 15, leaving half for the text.
        const int w = std::min(cell.height(), cell.width() / 2);
        return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
    }

    bool hasButton(const QModelIndex& index) const
    {
        // The range is checked first because Column() indexes the column list without a check of
        // its own.
        return index.isValid() && index.column() < m_grid->ColumnCount() && bool(m_grid->Column(index.column()).button);
    }

protected:
    // The button is painted and is no widget, so its clicks are recognised here by position. Press
    // and double click over it are consumed, which keeps them from opening an editor, and the
    // release runs the action once.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        const QEvent::Type t = event->type();
        if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick) &&
            hasButton(index) && index == m_grid->View()->currentIndex()) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (ButtonRect(option.rect).contains(mouse->position().toPoint())) {
                if (t == QEvent::MouseButtonRelease) m_grid->ClickCellButton();
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    // Handles Enter for an open editor by hand, because the grid has to move to the next cell
    // after the commit. Other keys, Tab and Escape among them, keep the behaviour of the base
    // class.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                key->modifiers().testFlag(Qt::ControlModifier) && hasButton(m_grid->View()->currentIndex())) {
                // The button of the cell being edited: the edit is dropped, the button runs.
                QPointer<DataGrid> grid(m_grid);
                // Closed without commitData, so the typed text never reaches the model. The guard
                // is needed because closing the editor runs other code before the button is
                // clicked.
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
                if (grid) grid->ClickCellButton();
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                QPointer<DataGrid> grid(m_grid);
                QPointer<QWidget> ed(editor);
                // The commit runs setModelData and through it possibly the grid's edit handler,
                // which may reload the rows or close the window. Editor and grid are therefore
                // both checked again before they are used. The step to the next cell follows even
                // when the text was refused.
                Q_EMIT commitData(editor);
                if (ed) Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                if (grid) grid->afterEditorEnter();
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    DataGrid* m_grid;
    // Mutable because setModelData is const in the base class.
    mutable bool m_messagePending = false;
};

// ---------------------------------------------------------------------------------------------
// The view over the leading (frozen) columns, laid over the main view's left edge.

class FrozenView : public QTableView {
public:
    // Takes no focus of its own: the main view keeps it, and this view passes on keys and lends
    // its editing state to it.
    explicit FrozenView(QTableView* main) : QTableView(main), m_main(main) {}
    // Makes the protected edit() reachable for GridView::edit, which sends edits of frozen columns
    // here.
    bool editCell(const QModelIndex& index, EditTrigger trigger, QEvent* event) { return edit(index, trigger, event); }

protected:
    void initViewItemOption(QStyleOptionViewItem* option) const override
    {
        // This view never has the focus itself, so without the flag its cells would be painted as
        // inactive while the main view beside it is painted as active.
        QTableView::initViewItemOption(option);
        if (m_main->hasFocus()) option->state |= QStyle::State_Active;
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // The focus policy is NoFocus, so a click would otherwise leave the focus where it was,
        // and the keys that follow would not reach the grid.
        m_main->setFocus(Qt::MouseFocusReason);
        QTableView::mousePressEvent(e);
    }
    // Keys go to the main view, so movement, Enter and the button shortcut have a single
    // implementation in GridView::keyPressEvent.
    void keyPressEvent(QKeyEvent* e) override { QCoreApplication::sendEvent(m_main, e); }

public:
    void finishEdit()
    {
        // setState is protected, so the view has to offer the reset itself; GridView::finishEdit
        // calls it after an edit.
        if (state() == EditingState) setState(NoState);
    }

private:
    QTableView* m_main;
};

// ---------------------------------------------------------------------------------------------

class GridView : public QTableView {
public:
    explicit GridView(DataGrid* grid) : QTableView(grid), m_grid(grid) {}

    // Null while no columns are frozen. It is a child of this view, and setupFrozen alone creates
    // and deletes it.
    FrozenView* frozen = nullptr;
    // True while updateFrozen writes to the frozen header. That header's signals are then echoes
    // of the main header's state and must not be written back to it.
    bool syncing = false;

    // Gives logical column numbers in the order shown, skipping hidden columns. With columns
    // standing as 3, 0, 2, column 0 hidden and a count of 2, the result is 3, 2. It is worked out
    // anew on each call, so moving or hiding a column changes the set at once.
    QList<int> frozenColumns() const
    {
        QList<int> out;
        if (!frozen) return out;
        const QHeaderView* h = horizontalHeader();
        for (int v = 0; v < h->count() && out.size() < m_grid->FrozenColumns(); ++v) {
            const int l = h->logicalIndex(v);
            if (!h->isSectionHidden(l)) out << l;
        }
        return out;
    }

    // Adds up the main view's widths, which are the leading ones, so the result is right even
    // before they have been copied to the overlay.
    int frozenWidth() const
    {
        int w = 0;
        for (int l : frozenColumns())
            w += columnWidth(l);
        return w;
    }

    bool isFrozen(int column) const { return frozenColumns().contains(column); }

    // After an edit whose data was re-read the editor is gone: the view is no longer editing.
    void finishEdit()
    {
        if (state() == EditingState) setState(NoState);
        // The editor of a frozen column belongs to the overlay, so the editing state may stand in
        // either view.
        if (frozen) frozen->finishEdit();
    }

    // Builds the overlay and its connections only the first time; later calls with another count
    // just go through updateFrozen, so no signal is connected twice. A count of 0 removes the
    // overlay and gives the covered width back to the main view.
    void setupFrozen(int count)
    {
        if (count <= 0) {
            delete frozen;
            frozen = nullptr;
            updateFrozenGeometry();
            return;
        }
        if (!frozen) {
            frozen = new FrozenView(this);
            frozen->setObjectName(QStringLiteral("frozenColumns"));
            auto* header = new GridHeaderView(frozen);
            frozen->setHorizontalHeader(header);
            // The overlay's header is tied to the main one and repainted as the main view scrolls
            // sideways, since the overlay itself does not scroll then.
            if (auto* main = qobject_cast<GridHeaderView*>(horizontalHeader())) {
                header->SetContinuation(main);
                QObject::connect(horizontalScrollBar(), &QScrollBar::valueChanged, header->viewport(),
                                 qOverload<>(&QWidget::update));
            }
            frozen->setModel(model());
            // Has to follow setModel, which gives a view a selection model of its own. With a
            // shared one, the current cell and the selection are the same in both views.
            frozen->setSelectionModel(selectionModel());
            frozen->setItemDelegate(itemDelegate());
            frozen->setFocusPolicy(Qt::NoFocus);
            frozen->verticalHeader()->hide();
            frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
            frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            frozen->setVerticalScrollMode(verticalScrollMode());
            frozen->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
            frozen->setFrameShape(QFrame::NoFrame);
            frozen->setSelectionBehavior(selectionBehavior());
            frozen->setSelectionMode(selectionMode());
            frozen->setEditTriggers(editTriggers());
            frozen->setShowGrid(showGrid());
            frozen->setWordWrap(false);
            header->setSectionsMovable(false);
            header->setSortIndicatorShown(true);
            header->setSortIndicator(horizontalHeader()->sortIndicatorSection(),
                                     horizontalHeader()->sortIndicatorOrder());
            // Connected in both directions so the rows stay level whichever view is scrolled. This
            // does not run in a circle, because a scroll bar sends no signal when set to the value
            // it has.
            QObject::connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen->verticalScrollBar(),
                             &QScrollBar::setValue);
            QObject::connect(frozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
                             &QScrollBar::setValue);
            // A column dragged wider in the overlay is resized in the main view, which then copies
            // the width back through updateFrozen. A size of 0 comes from hiding a section and is
            // no width.
            QObject::connect(header, &QHeaderView::sectionResized, this, [this](int l, int, int size) {
                if (!syncing && size > 0) setColumnWidth(l, size);
            });
            // Clicks on a frozen heading are handed to the main header, so the test for sortable
            // columns stays in one handler.
            QObject::connect(header, &QHeaderView::sortIndicatorChanged, this,
                             [this](int section, Qt::SortOrder order) {
                                 if (!syncing) horizontalHeader()->setSortIndicator(section, order);
                             });
            // Double clicks on frozen cells never reach the main view, so its rule is repeated
            // here: a cell that can't be edited activates the row.
            QObject::connect(frozen, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
                if (i.isValid() && !m_grid->Model()->IsEditable(i.column()))
                    Q_EMIT m_grid->rowActivated(m_grid->Model()->SourceRow(i.row()));
            });
        }
        updateFrozen();
    }

    // Copies the main view's state to the overlay: which columns show, their widths, their order
    // and the sort mark. Call it after a change to any of these; the flow is one way while syncing
    // is set.
    void updateFrozen()
    {
        if (!frozen) return;
        syncing = true;
        const QList<int> cols = frozenColumns();
        QHeaderView* fh = frozen->horizontalHeader();
        // The overlay has the whole model too, so columns that are not frozen must be hidden there
        // one by one.
        for (int c = 0; c < model()->columnCount(); ++c) {
            const bool in = cols.contains(c);
            frozen->setColumnHidden(c, !in);
            if (in) frozen->setColumnWidth(c, columnWidth(c));
        }
        for (int v = 0; v < cols.size(); ++v) {
            // Places are filled from the left, so a later move never disturbs one already settled.
            // From 0, 1, 2 to 2, 0: column 2 moves to place 0, giving 2, 0, 1, and column 0 then
            // stands right already.
            const int from = fh->visualIndex(cols[v]);
            if (from != v) fh->moveSection(from, v);
        }
        fh->setSortIndicator(horizontalHeader()->sortIndicatorSection(), horizontalHeader()->sortIndicatorOrder());
        syncing = false;
        updateFrozenGeometry();
    }

    // Lays the overlay over the main view and tells the main header how much of it is covered. It
    // sets no column widths, so it can run on each new layout of the view.
    void updateFrozenGeometry()
    {
        const int w = frozen ? frozenWidth() : 0;
        if (auto* h = qobject_cast<GridHeaderView*>(horizontalHeader())) h->SetCovered(std::max(w, 0));
        if (!frozen) return;
        if (w <= 0) {
            frozen->hide();
            return;
        }
        // The overlay starts above the viewport by the height of its own header, so that its first
        // row lies level with the main view's first row.
        const int headerHeight = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
        frozen->horizontalHeader()->setFixedHeight(headerHeight);
        frozen->horizontalHeader()->setVisible(headerHeight > 0);
        frozen->setGeometry(viewport()->x(), viewport()->y() - headerHeight, w, viewport()->height() + headerHeight);
        frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
        frozen->show();
        // Kept on top, as the overlay shares its parent with the main view's viewport and has to
        // hide the columns scrolled beneath it.
        frozen->raise();
    }

protected:
    // Qt calls this when section sizes or scroll ranges change, which makes it the one place where
    // overlay, outer scroll bar and footer follow the view.
    void updateGeometries() override
    {
        QTableView::updateGeometries();
        updateFrozenGeometry();
        m_grid->syncScrollBar();
        m_grid->updateFooter();
    }

    void resizeEvent(QResizeEvent* e) override
    {
        QTableView::resizeEvent(e);
        updateFrozenGeometry();
        // Room a wider view leaves goes to the texts cut (once the layout has settled).
        if (e->size().width() > e->oldSize().width()) QTimer::singleShot(0, m_grid, [g = QPointer<DataGrid>(m_grid)] {
            // The grid may be gone by the time the timer fires. The dialog is widened only if the
            // columns outgrew the viewport, and a view made narrower takes no width back from
            // them.
            if (g && fitTexts(g)) g->widenDialog();
        });
    }

    void scrollContentsBy(int dx, int dy) override
    {
        QTableView::scrollContentsBy(dx, dy);
        // The footer draws its cells at the header's scrolled positions, so only sideways movement
        // calls for a repaint.
        if (dx) m_grid->updateFooter();
    }

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        // In a list Home/End go to the first/last row.
        if ((action == MoveHome || action == MoveEnd) && m_grid->RowSelect()) modifiers |= Qt::ControlModifier;
        const QModelIndex current = QTableView::moveCursor(action, modifiers);
        // The base class knows nothing of the overlay and takes a cell beneath it to be in sight.
        keepOutOfFrozen(current);
        return current;
    }

public:
    using QTableView::edit;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override
    {
        if (!index.isValid()) return;
        if (frozen && isFrozen(index.column())) {
            // Only the rows move: a frozen column is always in sight.
            const int h = horizontalScrollBar()->value();
            // The base call would also scroll sideways to where the column lies in the main view,
            // hence the position saved before it and put back after it.
            QTableView::scrollTo(index, hint);
            horizontalScrollBar()->setValue(h);
            return;
        }
        QTableView::scrollTo(index, hint);
        keepOutOfFrozen(index);
    }

protected:
    // An editor opened in the main view for a frozen column would lie beneath the overlay, so the
    // overlay opens it. EditCurrentCell comes this way as well, because the one-argument edit()
    // calls this one.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        if (frozen && index.isValid() && isFrozen(index.column()) && frozen->isVisible())
            return frozen->editCell(index, trigger, event);
        return QTableView::edit(index, trigger, event);
    }

    // The keys below are taken only while no editor is open. Ctrl+Enter is tried first and falls
    // through to plain Enter when the current cell has no button, which is what the result of
    // ClickCellButton tells.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (state() != EditingState) {
            if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
                e->modifiers().testFlag(Qt::ControlModifier) && m_grid->ClickCellButton()) {
                e->accept();
                return;
            }
            // In a grid being edited Enter walks from cell to cell; in a list it activates the
            // current row.
            if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
                if (m_grid->HasEditableColumns() && !m_grid->IsReadOnly())
                    m_grid->moveToNextCell();
                else if (currentIndex().isValid())
                    Q_EMIT m_grid->rowActivated(m_grid->CurrentSourceRow());
                e->accept();
                return;
            }
            if (e->key() == Qt::Key_Escape || (e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F35)) {
                e->ignore(); // for the window
                return;
            }
        }
        QTableView::keyPressEvent(e);
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // An editable cell is left to the base class, which opens its editor. The signal carries
        // the row number of the source, since sorting makes the row in the view differ from it.
        const QModelIndex i = indexAt(e->position().toPoint());
        if (i.isValid() && !m_grid->Model()->IsEditable(i.column())) {
            Q_EMIT m_grid->rowActivated(m_grid->Model()->SourceRow(i.row()));
            e->accept();
            return;
        }
        QTableView::mouseDoubleClickEvent(e);
    }

private:
    // Scrolls back by as much as the overlay covers the cell. With 120 frozen pixels, a cell at 80
    // and the bar at 200, the bar goes to 200 + 80 - 120 = 160 and the cell moves to 120, just
    // beside the overlay.
    void keepOutOfFrozen(const QModelIndex& index)
    {
        if (!frozen || !index.isValid() || isFrozen(index.column())) return;
        const int fw = frozenWidth();
        const QRect r = visualRect(index);
        if (r.left() < fw) horizontalScrollBar()->setValue(horizontalScrollBar()->value() + r.left() - fw);
    }

    DataGrid* m_grid;
};

// ---------------------------------------------------------------------------------------------
// The footer row: one cell under each shown column, scrolled with the columns.

class GridFooter : public QWidget {
public:
    explicit GridFooter(DataGrid* grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(QStringLiteral("footer"));
        // paintEvent fills the whole widget itself, so Qt need not clear the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Follows the view's row height, so that has to be set before the constructor fixes the
    // footer's height from this hint.
    QSize sizeHint() const override { return QSize(100, m_grid->m_view->verticalHeader()->defaultSectionSize() + 2); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        GridView* view = m_grid->m_view;
        const QHeaderView* header = view->horizontalHeader();
        // The view and the footer start at the same left edge of the grid, so positions within the
        // view can be used here unchanged.
        const int left = view->viewport()->x();
        const int right = left + view->viewport()->width();
        const QColor line = palette().color(QPalette::Mid);
        // Paints one footer cell, background included. That lets a frozen cell painted later cover
        // a scrolled one beneath it.
        auto cell = [&](int logical, int x) {
            const int w = header->sectionSize(logical);
            const QRect r(x, 0, w, height());
            p.fillRect(r, palette().color(QPalette::Button));
            p.setPen(line);
            p.drawLine(r.topRight(), r.bottomRight());
            const QString text = m_grid->FooterText(logical);
            if (text.isEmpty()) return;
            const GridColumn& c = m_grid->Column(logical);
            const Qt::Alignment a = c.FooterAlignment();
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(r.adjusted(kFooterMargin, 0, -kFooterMargin, 0), int(a),
                       fontMetrics().elidedText(text, Qt::ElideRight, w - 2 * kFooterMargin));
        };
        // Keeps cells that are partly scrolled out from painting beside the viewport, for example
        // below the upright scroll bar.
        p.setClipRect(QRect(left, 0, right - left, height()));
        p.setPen(line);
        p.drawLine(0, 0, width(), 0);
        // Scrolled columns are painted first and skip the frozen ones, which follow below at fixed
        // places.
        const QList<int> frozen = view->frozenColumns();
        for (int v = 0; v < header->count(); ++v) {
            const int l = header->logicalIndex(v);
            if (header->isSectionHidden(l) || frozen.contains(l)) continue;
            const int x = left + header->sectionViewportPosition(l);
            if (x > right || x + header->sectionSize(l) < left) continue;
            cell(l, x);
        }
        int x = left;
        // Laid side by side from the left edge by their widths, without regard to the scroll
        // position, just as the overlay shows them.
        for (int l : frozen) {
            cell(l, x);
            x += header->sectionSize(l);
        }
        p.setPen(line);
        // Drawn a second time because the cells' backgrounds have painted over the first line.
        p.drawLine(left, 0, right, 0);
    }

private:
    DataGrid* m_grid;
};

// ---------------------------------------------------------------------------------------------

DataGrid::DataGrid(QWidget* parent)
    : QFrame(parent), m_model(new GridModel(this)), m_view(new GridView(this)), m_footer(new GridFooter(this)),
      m_hbar(new QScrollBar(Qt::Horizontal, this)), m_corner(new QWidget(this))
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    // Focus given to the grid as a whole goes to the main view, where the keys are handled.
    setFocusProxy(m_view);
    setFocusPolicy(Qt::StrongFocus);

    // Installed before any column can be frozen, since setupFrozen looks for a header of this type
    // to tie its own to.
    auto* header = new GridHeaderView(m_view);
    m_view->setHorizontalHeader(header);
    m_view->setObjectName(QStringLiteral("view"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new GridDelegate(this));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setWordWrap(false);
    m_view->setTabKeyNavigation(true);
    // The inner bar is never shown but still holds range and position; m_hbar, which stands below
    // the footer, shows them and drives it.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    QHeaderView* vh = m_view->verticalHeader();
    vh->hide();
    vh->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed for all rows: a font 14 pixels high gives rows of 22. The footer and heightenDialog
    // reckon with this height.
    vh->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    header->setSectionsMovable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // The same 8 is the least width that column settings and stored layouts are held to elsewhere
    // in this code.
    header->setMinimumSectionSize(8);
    header->setStretchLastSection(false);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 0, 0, 1, 2);
    layout->addWidget(m_footer, 1, 0, 1, 2);
    layout->addWidget(m_hbar, 2, 0);
    layout->addWidget(m_corner, 2, 1);
    // The sideways bar spans the columns it scrolls; the corner takes the width of the upright bar only.
    layout->setColumnStretch(0, 1);
    m_footer->setFixedHeight(m_footer->sizeHint().height());
    m_footer->hide();
    m_hbar->hide();
    m_corner->hide();

    // Sorting starts here whether it came from a click, from the frozen header or from
    // SortByColumn. Section -1 means no sorting and is allowed.
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this, header](int section, Qt::SortOrder order) {
        if (m_view->syncing) return;
        const bool allowed = section < 0 || (m_sortable && section < ColumnCount() && Column(section).sortable);
        if (!allowed) {
            // A refused click puts back the mark of the sorting still in force. Signals are
            // blocked so that this does not enter the handler again, and the header is therefore
            // repainted by hand.
            QSignalBlocker block(header);
            header->setSortIndicator(m_model->SortColumn(), m_model->SortOrder());
            header->viewport()->update();
            return;
        }
        m_model->sort(section, order);
        m_view->updateFrozen();
    });
    auto layoutChanged = [this] {
        m_view->updateFrozen();
        updateFooter();
    };
    connect(header, &QHeaderView::sectionResized, this, layoutChanged);
    connect(header, &QHeaderView::sectionResized, this, [this](int l, int, int size) {
        // Hiding a column reports size 0, which is skipped, so this holds the last width the
        // column was shown with. SetColumns and the saved layout use it for hidden columns.
        if (size > 0) m_lastWidth.insert(l, size);
    });
    connect(header, &QHeaderView::sectionMoved, this, layoutChanged);
    connect(m_model, &GridModel::footerChanged, this, &DataGrid::updateFooter);
    connect(m_model, &GridModel::footerChanged, this, &DataGrid::fitFigures);
    // The remembered widths go by column number and mean nothing once the columns are others. The
    // declared widths apply first; SetColumns puts the kept ones over them after the reset.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_lastWidth.clear();
        applyColumnDefaults();
        updateSelectionMode();
        fitFigures();
    });
    // Remembers the cursor by its place in the view, not by source row, since the rows read anew
    // may be others.
    connect(m_model, &GridModel::rowsAboutToBeReloaded, this, [this] {
        const QModelIndex cur = m_view->currentIndex();
        m_keptRow = cur.isValid() ? cur.row() : -1;
        m_keptColumn = cur.isValid() ? cur.column() : -1;
        m_keptScroll = m_view->verticalScrollBar()->value();
    });
    connect(m_model, &GridModel::rowsReloaded, this, [this] {
        const int rows = m_model->rowCount();
        if (rows > 0 && m_keptRow >= 0) {
            // If the cursor was in row 9 and only 5 rows came back, it goes to row 4, the last
            // one. Without a remembered row and without a current cell, the first shown column of
            // row 0 is taken instead.
            const int row = std::min(m_keptRow, rows - 1);
            const int col = m_keptColumn >= 0 ? m_keptColumn : 0;
            m_view->verticalScrollBar()->setValue(m_keptScroll);
            const auto flags = RowSelect() ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                           : QItemSelectionModel::ClearAndSelect;
            m_view->selectionModel()->setCurrentIndex(m_model->index(row, col), flags);
        } else if (rows > 0 && !m_view->currentIndex().isValid()) {
            const QList<int> vis = VisibleColumns();
            const int col = vis.isEmpty() ? 0 : vis.first();
            const auto flags = RowSelect() ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                           : QItemSelectionModel::ClearAndSelect;
            m_view->selectionModel()->setCurrentIndex(m_model->index(0, col), flags);
        }
        // Used up, so a later reload can't return to a place from before.
        m_keptRow = m_keptColumn = -1;
        updateFooter();
        fitFigures();
        widenDialog();
        heightenDialog(this);
    });
    // Connected after setModel, which is what creates the selection model. No current row is
    // reported as -1.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                Q_EMIT currentSourceRowChanged(current.isValid() ? m_model->SourceRow(current.row()) : -1);
            });
    connect(m_view->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &DataGrid::syncScrollBar);
    // The inner bar and the outer one follow each other; setting an equal value sends no signal,
    // so the pair comes to rest.
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_hbar, &QScrollBar::setValue);
    connect(m_hbar, &QScrollBar::valueChanged, m_view->horizontalScrollBar(), &QScrollBar::setValue);

    // Connects the model's edits to onEdit, whose result tells the model whether the value was
    // taken.
    m_model->SetEditCallback(
        [this](int sourceRow, int column, const QVariant& value) { return onEdit(sourceRow, column, value); });
}

DataGrid::~DataGrid() = default;

QTableView* DataGrid::View() const
{
    return m_view;
}

// Column settings ------------------------------------------------------------------------------

GridColumn& DataGrid::ColumnRef::col()
{
    // The column is looked up by its number on each call and no pointer to it is kept, because
    // adding columns replaces the model's list.
    return m_grid->m_model->ColumnRef(m_column);
}

// Setters that bear on width, visibility, selection mode or footer end here. The declared width
// and visibility are applied again, a width below 8 as 8, so a layout carried over from cleared
// columns has to go on after them.
DataGrid::ColumnRef& DataGrid::ColumnRef::changed()
{
    const GridColumn& c = col();
    m_grid->m_view->setColumnWidth(m_column, std::max(c.width, 8));
    m_grid->m_view->setColumnHidden(m_column, !c.visible);
    // Columns made anew keep the layout they had (ClearColumns).
    if (!m_grid->m_cleared.order.isEmpty()) m_grid->applyLayout(m_grid->m_cleared);
    m_grid->m_view->updateFrozen();
    m_grid->updateSelectionMode();
    m_grid->updateFooter();
    m_grid->m_view->viewport()->update();
    return *this;
}

DataGrid::ColumnRef& DataGrid::ColumnRef::Kind(ColumnKind k)
{
    col().kind = k;
    return changed();
}
DataGrid::ColumnRef& DataGrid::ColumnRef::Decimals(int d)
{
    col().decimals = d;
    return changed();
}
DataGrid::ColumnRef& DataGrid::ColumnRef::Align(Qt::Alignment a)
{
    col().alignment = a;
    return changed();
}
DataGrid::ColumnRef& DataGrid::ColumnRef::Hidden(bool hidden)
{
    col().visible = !hidden;
    return changed();
}
DataGrid::ColumnRef& DataGrid::ColumnRef::Editable(bool editable)
{
    col().editable = editable;
    return changed();
}
// The action bears on neither width, visibility, selection mode nor footer, so changed() and its
// new layout are left out.
DataGrid::ColumnRef& DataGrid::ColumnRef::Button(std::function<void()> onClick)
{
    col().button = std::move(onClick);
    return *this;
}
DataGrid::ColumnRef& DataGrid::ColumnRef::Sortable(bool sortable)
{
    col().sortable = sortable;
    return *this;
}
DataGrid::ColumnRef& DataGrid::ColumnRef::Color(const QColor& c)
{
    col().color = c;
    return *this;
}
DataGrid::ColumnRef& DataGrid::ColumnRef::FontColor(const QColor& c)
{
    col().fontColor = c;
    return *this;
}

DataGrid::ColumnRef& DataGrid::ColumnRef::FooterText(const QString& text)
{
    col().footer = FooterKind::Text;
    col().footerText = text;
    return changed();
}

// The label shares its field with FooterText, and a column has one footer kind, so the last footer
// setting made is the one shown.
DataGrid::ColumnRef& DataGrid::ColumnRef::FooterCount(const QString& label)
{
    col().footer = FooterKind::Count;
    col().footerText = label;
    return changed();
}

DataGrid::ColumnRef& DataGrid::ColumnRef::FooterSum()
{
    col().footer = FooterKind::Sum;
    return changed();
}

DataGrid::ColumnRef& DataGrid::ColumnRef::Format(std::function<QString(const QVariant&)> formatter)
{
    col().formatter = std::move(formatter);
    return *this;
}

// Builds a new list with the column at its end and hands it to SetColumns, so a chain of calls
// resets the model each time. References returned earlier stay right, because existing numbers do
// not shift.
DataGrid::ColumnRef DataGrid::AddColumn(const QString& fieldName, const QString& caption, int width, ColumnKind kind)
{
    std::vector<GridColumn> cols = m_model->Columns();
    GridColumn c;
    c.fieldName = fieldName;
    c.caption = caption;
    c.width = width;
    c.kind = kind;
    cols.push_back(c);
    SetColumns(cols);
    return ColumnRef(this, int(cols.size()) - 1);
}

// Works in three steps: note how the present columns stand, replace them in the model, which
// resets everything to the declarations, then put back what was noted for the columns that are
// still there.
void DataGrid::SetColumns(const std::vector<GridColumn>& columns)
{
    // Columns that stay keep their place, width and visibility (a layout restored from the
    // file survives a caller adding or removing a column); new ones come last as declared.
    struct Kept {
        int visual;
        int width;
        bool hidden;
    };
    // Keyed by field in lower case and not by number, since numbers shift when the caller adds or
    // drops a column. It has to be filled before the model lets the old columns go.
    QHash<QString, Kept> kept;
    const QHeaderView* h = m_view->horizontalHeader();
    for (int l = 0; l < ColumnCount(); ++l) {
        // A hidden section has size 0, so its width comes from m_lastWidth or, if it was never
        // shown, from the declaration.
        const bool hidden = m_view->isColumnHidden(l);
        kept.insert(columnKey(l).toLower(),
                    {h->visualIndex(l), hidden ? m_lastWidth.value(l, Column(l).width) : ColumnWidth(l), hidden});
    }
    m_model->SetColumns(columns); // resets: the declared widths and visibility apply
    // A column the caller dropped leaves the file's layout too: saving keeps only the columns the
    // grid has not made yet.
    if (!m_restored.order.isEmpty()) {
        QSet<QString> now;
        for (int l = 0; l < ColumnCount(); ++l)
            now.insert(columnKey(l).toLower());
        for (auto it = kept.cbegin(); it != kept.cend(); ++it)
            if (!now.contains(it.key())) {
                m_restored.order.removeAll(it.key());
                m_restored.columns.remove(it.key());
            }
    }
    if (!kept.isEmpty()) {
        // Sorting these pairs gives the new order. If A, B, C stood as C, A, B and D is added as
        // column 3, the pairs are (1, A), (2, B), (0, C) and (100003, D), which gives C, A, B, D.
        QList<std::pair<int, int>> order; // (old visual or a place after all of them, column)
        for (int l = 0; l < ColumnCount(); ++l) {
            auto it = kept.constFind(columnKey(l).toLower());
            if (it == kept.constEnd()) {
                order.append({100000 + l, l});
                continue;
            }
            order.append({it->visual, l});
            m_view->setColumnWidth(l, std::max(it->width, 8));
            m_view->setColumnHidden(l, it->hidden);
        }
        std::stable_sort(order.begin(), order.end());
        QHeaderView* header = m_view->horizontalHeader();
        for (int v = 0; v < order.size(); ++v) {
            // Asked anew for each place, because the moves before it shift the sections behind
            // them.
            const int from = header->visualIndex(order[v].second);
            if (from != v) header->moveSection(from, v);
        }
    }
    // Goes on last, so columns made again after ClearColumns take their earlier layout and not the
    // declared one.
    if (!m_cleared.order.isEmpty()) applyLayout(m_cleared);
    m_view->updateFrozen();
    updateSelectionMode();
    updateFooter();
}

namespace {
// `over` laid over `base`: its columns as it has them, and base's others each after the column it
// followed in base.
DataGrid::ColumnLayout merged(const DataGrid::ColumnLayout& base, const DataGrid::ColumnLayout& over)
{
    // With base a, b, c and over c, a the result is c, a, b: b follows a, its neighbour in base.
    // Where none of the earlier base columns is present, the column goes to the front.
    DataGrid::ColumnLayout out = over;
    for (int i = 0; i < base.order.size(); ++i) {
        const QString& key = base.order[i];
        // A column that over knows keeps over's width and visibility, and a key that base lists
        // without values has nothing to bring along.
        if (out.columns.contains(key) || !base.columns.contains(key)) continue;
        int at = 0;
        for (int j = i - 1; j >= 0; --j)
            if (const qsizetype k = out.order.indexOf(base.order[j]); k >= 0) {
                at = int(k) + 1;
                break;
            }
        out.order.insert(at, key);
        out.columns.insert(key, base.columns.value(key));
    }
    return out;
}
} // namespace

void DataGrid::ClearColumns()
{
    // A grid whose layout is kept makes its columns anew as they were; another from their
    // declarations.
    if (GridLayoutKept(this) && ColumnCount() > 0) {
        // The remembered layout lasts until control returns to the event loop, so it reaches only
        // columns made again straight away. The test lets several clears in one turn share a
        // single timer.
        if (m_cleared.order.isEmpty())
            QTimer::singleShot(0, this, [this] { m_cleared = {}; });
        // The layout on screen wins over an earlier cleared one, and that over the file's. It must
        // be read before SetColumns below drops the columns; the file's part is now contained in
        // it, so m_restored is emptied.
        m_cleared = merged(merged(m_restored, m_cleared), currentLayout());
        m_restored = {};
    }
    SetColumns({});
}

// Compares without regard to case and drops all columns showing the field. If none matches, the
// columns are not reset.
void DataGrid::RemoveColumn(const QString& fieldName)
{
    std::vector<GridColumn> cols = m_model->Columns();
    std::erase_if(cols, [&](const GridColumn& c) { return c.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0; });
    if (cols.size() != m_model->Columns().size()) SetColumns(cols);
}

// Applies declared widths, visibility and the model's sorting, but not the order: ResetLayout
// moves the columns itself before calling this.
void DataGrid::applyColumnDefaults()
{
    QHeaderView* h = m_view->horizontalHeader();
    const auto& cols = m_model->Columns();
    for (int i = 0; i < int(cols.size()); ++i) {
        m_view->setColumnWidth(i, std::max(cols[size_t(i)].width, 8));
        m_view->setColumnHidden(i, !cols[size_t(i)].visible);
    }
    h->setSortIndicator(m_model->SortColumn(), m_model->SortOrder());
    m_view->updateGeometry();
    m_view->updateFrozen();
}

void DataGrid::SetDataModel(QAbstractItemModel* model)
{
    m_model->SetSourceModel(model);
    m_view->updateFrozen();
    updateSelectionMode();
    updateFooter();
}

QAbstractItemModel* DataGrid::DataModel() const
{
    return m_model->SourceModel();
}

int DataGrid::ColumnCount() const
{
    return m_model->columnCount();
}

// Runs the button of the current cell. The result false lets the caller treat the key as an
// ordinary Enter.
bool DataGrid::ClickCellButton()
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || current.column() >= ColumnCount()) return false;
    // A copy, because the action may change the columns and with them the function that is just
    // running.
    const std::function<void()> button = Column(current.column()).button;
    if (!button) return false;
    button();
    return true;
}

// Gives an empty rectangle for a column without a button; otherwise it uses the same geometry as
// painting and clicking, in the main view's viewport coordinates.
QRect DataGrid::CellButtonRect(int row, int column) const
{
    if (column < 0 || column >= ColumnCount() || !Column(column).button) return {};
    return GridDelegate::ButtonRect(m_view->visualRect(m_model->index(row, column)));
}

// The number is not checked, so callers test it against ColumnCount() first. Do not hold the
// reference across a change of the columns.
const GridColumn& DataGrid::Column(int column) const
{
    return m_model->Columns()[size_t(column)];
}

int DataGrid::ColumnOfField(const QString& fieldName) const
{
    return m_model->ColumnOfField(fieldName);
}

// Logical numbers from left to right, hidden columns included, so an index into this list is a
// place MoveColumn understands.
QList<int> DataGrid::ColumnOrder() const
{
    QList<int> out;
    const QHeaderView* h = m_view->horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        out << h->logicalIndex(v);
    return out;
}

QList<int> DataGrid::VisibleColumns() const
{
    QList<int> out;
    for (int l : ColumnOrder())
        if (!m_view->isColumnHidden(l)) out << l;
    return out;
}

bool DataGrid::IsColumnVisible(int column) const
{
    return column >= 0 && column < ColumnCount() && !m_view->isColumnHidden(column);
}

void DataGrid::SetColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= ColumnCount()) return;
    m_view->setColumnHidden(column, !visible);
    // A column shown again may have no width to return to; the declared one is then used, at least
    // 8.
    if (visible && m_view->columnWidth(column) <= 0) m_view->setColumnWidth(column, std::max(Column(column).width, 8));
    m_view->updateFrozen();
    updateFooter();
    // While hidden the column was left out of fitFigures, so its figures and footer may have
    // outgrown it.
    if (visible && fitWhole(column)) widenDialog();
}

int DataGrid::ColumnWidth(int column) const
{
    return m_view->horizontalHeader()->sectionSize(column);
}

void DataGrid::SetColumnWidth(int column, int width)
{
    m_view->setColumnWidth(column, width);
}

// The position counts hidden columns too. Numbers out of range are ignored.
void DataGrid::MoveColumn(int column, int toPosition)
{
    QHeaderView* h = m_view->horizontalHeader();
    if (column < 0 || column >= h->count() || toPosition < 0 || toPosition >= h->count()) return;
    h->moveSection(h->visualIndex(column), toPosition);
}

// Rows -----------------------------------------------------------------------------------------

int DataGrid::RowCount() const
{
    return m_model->rowCount();
}

int DataGrid::CurrentSourceRow() const
{
    const QModelIndex i = m_view->currentIndex();
    // Turns the row of the view into that of the source, which differs once the rows are sorted;
    // -1 stands for no current cell.
    return i.isValid() ? m_model->SourceRow(i.row()) : -1;
}

int DataGrid::CurrentColumn() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.column() : -1;
}

// Does nothing if the source row is not shown. Without a column the cursor keeps its present one,
// or takes the first shown column, or 0 if none is shown.
void DataGrid::SetCurrentSourceRow(int sourceRow, int column)
{
    const int row = m_model->RowOfSource(sourceRow);
    if (row < 0) return;
    if (column < 0) column = CurrentColumn();
    if (column < 0) {
        const QList<int> vis = VisibleColumns();
        column = vis.isEmpty() ? 0 : vis.first();
    }
    const QModelIndex i = m_model->index(row, column);
    const auto flags = RowSelect() ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                   : QItemSelectionModel::ClearAndSelect;
    m_view->selectionModel()->setCurrentIndex(i, flags);
    m_view->scrollTo(i);
}

QString DataGrid::CellText(int row, int column) const
{
    return m_model->DisplayText(row, column);
}

QVariant DataGrid::CellValue(int row, int column) const
{
    return m_model->Value(row, column);
}

// Footer ---------------------------------------------------------------------------------------

bool DataGrid::FooterVisible() const
{
    for (const auto& c : m_model->Columns())
        if (c.footer != FooterKind::None) return true;
    return false;
}

// Counts only the columns with a count or a sum, in declared order and from 0. With footers sum,
// text, count, item 1 is the third column. An item past the last gives an invalid value.
QVariant DataGrid::SumListValue(int item) const
{
    int n = 0;
    for (int i = 0; i < ColumnCount(); ++i) {
        const FooterKind k = Column(i).footer;
        if (k != FooterKind::Count && k != FooterKind::Sum) continue;
        if (n++ == item) return FooterValue(i);
    }
    return {};
}

namespace {
// Room the columns leave unused beside them goes to the texts they cut, in the order shown (once
// the grid is shown at its width); in a dialog, so does the room the screen leaves beside the
// dialog (which then widens for them). True when the columns grew beyond the grid's width.
bool fitTexts(DataGrid* g, int viewportWidth)
{
    QTableView* view = g->View();
    // Below zero when the columns are already wider than the viewport.
    int spare = viewportWidth;
    for (int c : g->VisibleColumns())
        spare -= g->ColumnWidth(c);
    int room = std::max(spare, 0);
    // A viewport of 500 with 460 pixels of columns, in a dialog of 800 on a screen of 1920, gives
    // 40 + 1120 = 1160. With 560 pixels of columns it is 0 + 1120 - 60 = 1060, since the hidden 60
    // have first claim on the screen.
    if (auto* dialog = qobject_cast<QDialog*>(g->window()))
        room += std::max(0, dialog->screen()->availableGeometry().width() - dialog->frameGeometry().width() - std::max(-spare, 0));
    if (room <= 0) return false;
    const int margins = cellMargins(view);
    const QFontMetricsF cells(view->font());
    // Looking at 300 rows bounds the work for long lists.
    const int rows = std::min(g->RowCount(), 300);
    int used = 0;
    for (int c : g->VisibleColumns()) {
        if (g->Column(c).kind != ColumnKind::Text || used >= room) continue;
        int need = 0;
        for (int r = 0; r < rows; ++r)
            need = std::max(need, textWidth(cells, g->CellText(r, c)) + margins);
        // A column 150 wide that needs 200 gains 30 when only 30 are left. Shown order decides who
        // is served, so columns further right may get nothing.
        const int gain = std::min(need - g->ColumnWidth(c), room - used);
        if (gain <= 0) continue;
        g->SetColumnWidth(c, g->ColumnWidth(c) + gain);
        used += gain;
    }
    // With 40 spare, a use of 40 still fits the viewport, while 70 means that the dialog has to
    // grow by the rest.
    return used > std::max(spare, 0);
}

bool fitTexts(DataGrid* g)
{
    // Before the view is shown its viewport has no settled width, so there is nothing yet to share
    // out.
    return g->View()->isVisible() && fitTexts(g, g->View()->viewport()->width());
}

// A dialog's main list (its largest grid) has room for ten rows at least, as far as the screen lets
// the dialog grow.
void heightenDialog(DataGrid* g)
{
    auto* dialog = qobject_cast<QDialog*>(g->window());
    if (!dialog || !g->isVisible()) return;
    // Of several grids in a dialog only the largest may heighten it, or they would compete for the
    // same height.
    for (DataGrid* other : dialog->findChildren<DataGrid*>())
        if (other != g && other->isVisible() && other->width() * other->height() > g->width() * g->height()) return;
    QTableView* view = g->View();
    const int row = std::max(1, view->verticalHeader()->defaultSectionSize());
    // The list may take only its share of what the dialog gains: grown again until it has its rows.
    for (int tries = 0; tries < 4; ++tries) {
        // A viewport of 132 with rows of 22 has 6 whole rows, so the dialog is asked to grow by 4
        // * 22 = 88.
        const int rows = view->viewport()->height() / row;
        if (rows >= 10) return;
        const QRect screen = dialog->screen()->availableGeometry();
        const int frame = dialog->frameGeometry().height() - dialog->height();
        const int height = std::min(screen.height() - frame, dialog->height() + (10 - rows) * row);
        // The screen has no more to give, and further tries would change nothing.
        if (height <= dialog->height()) return;
        QRect geometry = dialog->geometry();
        geometry.setHeight(height);
        const int top = dialog->geometry().top() - dialog->frameGeometry().top();
        // Grows by equal parts up and down, so 88 more pixels move the top up by 44, then keeps
        // the whole frame on the screen. The height was capped to the screen above, so the lower
        // bound can't exceed the upper one, as std::clamp demands.
        geometry.moveTop(std::clamp(geometry.top() - (height - dialog->height()) / 2, screen.top() + top,
                                    screen.bottom() - (frame - top) - height + 1));
        dialog->setGeometry(geometry);
        // Lays the dialog out at once, so that the next try measures the viewport at its new
        // height.
        if (dialog->layout()) dialog->layout()->activate();
    }
}

} // namespace

bool DataGrid::fitWhole(int column)
{
    // Figures, dates and names are read whole (wholeWidth): their column is as wide as the widest of
    // them as the cells paint them (the rows looked at are the first few hundred; a wider one further
    // down widens its column when it is painted); a footer is shown whole under any column.
    const int rows = std::min(RowCount(), 300);
    const ColumnKind kind = Column(column).kind;
    const int margins = cellMargins(m_view);
    const QFontMetricsF cells(m_view->font());
    int need = 0;
    for (int r = 0; r < rows; ++r)
        need = std::max(need, wholeWidth(kind, CellText(r, column), cells, margins));
    if (FooterVisible()) {
        const QString text = FooterText(column);
        if (!text.isEmpty()) need = std::max(need, m_footer->fontMetrics().horizontalAdvance(text) + 2 * kFooterMargin);
    }
    // Columns are only ever widened here, so a width the user made larger stays.
    if (need <= ColumnWidth(column)) return false;
    SetColumnWidth(column, need);
    return true;
}

// Called while cells are painted. The requests are gathered and applied together once control is
// back in the event loop; the first one starts the timer, and those that follow find the map
// filled.
void DataGrid::widenLater(int column, int width)
{
    if (m_widthsWanted.isEmpty())
        QTimer::singleShot(0, this, [this] {
            bool widened = false;
            // Between painting and the timer a column may have been removed, hidden or widened, so
            // each request is checked again.
            for (auto it = m_widthsWanted.cbegin(); it != m_widthsWanted.cend(); ++it)
                if (it.key() < ColumnCount() && IsColumnVisible(it.key()) && it.value() > ColumnWidth(it.key())) {
                    SetColumnWidth(it.key(), it.value());
                    widened = true;
                }
            m_widthsWanted.clear();
            if (widened) widenDialog();
        });
    // Several cells of a column may ask in one painting; the widest counts.
    m_widthsWanted[column] = std::max(m_widthsWanted.value(column), width);
}

void DataGrid::fitFigures()
{
    bool widened = false;
    for (int c : VisibleColumns())
        if (fitWhole(c)) widened = true;
    // Comes after the figures and names have their widths, so that long texts share out only what
    // is really left.
    if (fitTexts(this)) widened = true;
    if (widened) widenDialog();
    // Rows that come later bring the upright scroll bar, which takes its width from the columns:
    // once the grid is laid out again, the dialog shows them as far as the screen has room.
    QTimer::singleShot(0, this, [this] { widenDialog(); });
}

void DataGrid::widenDialog()
{
    // The columns as they stand now (the scroll range follows them later).
    widenDialogFor(m_view->horizontalHeader()->length() - m_view->viewport()->width(), m_view->viewport()->width());
}

// Widens the dialog so that the other grid's columns would fit into this grid's place. The other
// grid need not be visible, since this one's viewport is measured instead.
void DataGrid::WidenDialogFor(DataGrid* other)
{
    if (!other || other == this || !qobject_cast<QDialog*>(window()) || !isVisible()) return;
    // Other's rows past this viewport's height bring an upright scroll bar this one may not have.
    int viewport = m_view->viewport()->width();
    const int rowsHeight = other->RowCount() * std::max(1, other->m_view->verticalHeader()->defaultSectionSize());
    if (rowsHeight > m_view->viewport()->height() && !m_view->verticalScrollBar()->isVisible())
        viewport -= m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    // Gives the viewport width explicitly, which passes by the test for visibility in the shorter
    // form.
    fitTexts(other, viewport);
    widenDialogFor(other->m_view->horizontalHeader()->length() - viewport, viewport);
}

void DataGrid::widenDialogFor(int hidden, int viewportWidth)
{
    // In a dialog, the columns are in sight as far as the screen has room.
    auto* dialog = qobject_cast<QDialog*>(window());
    if (!dialog || !isVisible()) return;
    if (hidden <= 0) return;
    const QRect screen = dialog->screen()->availableGeometry();
    // The grid takes its share of the width the dialog gains (its neighbours in a row take theirs);
    // the dialog's frame stays on the screen too.
    const int viewport = std::max(1, viewportWidth);
    // Assumes the grid keeps its share of the dialog. With 60 pixels hidden, a dialog of 800 and a
    // viewport of 400 the gain is 120, half of which reaches the grid. The division rounds up, and
    // 64 bits keep the product from overflowing.
    const int gain = int((qint64(hidden) * dialog->width() + viewport - 1) / viewport);
    const int margins = dialog->frameGeometry().width() - dialog->width();
    // At least the hidden width is asked for, and the frame's own margins are taken off the
    // screen's width.
    const int width = std::min(screen.width() - margins, dialog->width() + std::max(hidden, gain));
    if (width <= dialog->width()) return;
    QRect frame = dialog->geometry();
    frame.setWidth(width);
    const int left = dialog->geometry().left() - dialog->frameGeometry().left();
    // Grows evenly to both sides and then shifts the dialog so that its frame stays on the screen.
    frame.moveLeft(std::clamp(frame.left() - (width - dialog->width()) / 2, screen.left() + left,
                              screen.right() - (margins - left) - width + 1));
    dialog->setGeometry(frame);
}

void DataGrid::showEvent(QShowEvent* e)
{
    QFrame::showEvent(e);
    // Once the dialog around has laid itself out.
    QTimer::singleShot(0, this, [this] {
        // Widths come before the height: widening may remove the need to scroll sideways, and with
        // it a bar that takes height from the rows.
        fitTexts(this);
        widenDialog();
        heightenDialog(this);
    });
}

void DataGrid::updateFooter()
{
    const bool show = FooterVisible();
    // isHidden() tells the footer's own setting even while the whole grid is not yet on screen,
    // which isVisible() would not. Setting it only on a change avoids a needless new layout.
    if (m_footer->isHidden() == show) m_footer->setVisible(show);
    m_footer->update();
}

void DataGrid::syncScrollBar()
{
    QScrollBar* inner = m_view->horizontalScrollBar();
    // The range comes before the value, because a scroll bar forces a value into the range it has
    // at that moment.
    m_hbar->setRange(inner->minimum(), inner->maximum());
    m_hbar->setPageStep(inner->pageStep());
    m_hbar->setSingleStep(inner->singleStep());
    m_hbar->setValue(inner->value());
    const bool show = inner->maximum() > inner->minimum();
    m_hbar->setVisible(show);
    const bool vbar = m_view->verticalScrollBar()->isVisible();
    // Fills the place below the upright bar, so the sideways bar ends where the columns do.
    // Without an upright bar it has no width.
    m_corner->setFixedWidth(vbar ? m_view->verticalScrollBar()->width() : 0);
    m_corner->setVisible(show && vbar);
}

// Editing --------------------------------------------------------------------------------------

bool DataGrid::HasEditableColumns() const
{
    for (const auto& c : m_model->Columns())
        if (c.editable) return true;
    return false;
}

void DataGrid::SetReadOnly(bool readOnly)
{
    m_model->SetReadOnly(readOnly);
    updateSelectionMode();
}

// From here on the caller's choice stands, whatever the columns or the read-only state say.
void DataGrid::SetRowSelect(bool rowSelect)
{
    m_rowSelectSet = true;
    m_rowSelect = rowSelect;
    updateSelectionMode();
}

bool DataGrid::RowSelect() const
{
    // Unless the caller has chosen, a grid with an editable column that is not read-only selects
    // cells, and others select whole rows. Changes of either condition must therefore be followed
    // by updateSelectionMode.
    return m_rowSelectSet ? m_rowSelect : !(HasEditableColumns() && !IsReadOnly());
}

void DataGrid::updateSelectionMode()
{
    const auto behaviour = RowSelect() ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems;
    m_view->setSelectionBehavior(behaviour);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab walks the cells of a grid being edited; in a list it leaves the grid.
    m_view->setTabKeyNavigation(!RowSelect());
    if (m_view->frozen) m_view->frozen->setSelectionBehavior(behaviour);
}

void DataGrid::SetFrozenColumns(int count)
{
    // Stored before setupFrozen, which works out the frozen columns from it; a negative count is
    // taken as 0.
    m_frozenCount = std::max(0, count);
    m_view->setupFrozen(m_frozenCount);
    updateSelectionMode();
    updateFooter();
}

void DataGrid::EditCurrentCell()
{
    const QModelIndex i = m_view->currentIndex();
    if (i.isValid() && m_model->IsEditable(i.column())) m_view->edit(i);
}

// Asks the handler whether to take the value. Without a handler the edit is refused, and
// cellEdited is sent only after a yes.
bool DataGrid::onEdit(int sourceRow, int column, const QVariant& value)
{
    if (!m_editHandler) return false;
    Edit e{sourceRow, column, Column(column).fieldName, value, {}};
    const int row = m_model->RowOfSource(sourceRow);
    // Read before the handler runs, which may change the data or load it anew.
    e.oldValue = m_model->Value(row, column);
    // A copy, so the signal after the handler depends neither on the column list nor on the record
    // handed to the handler.
    const QString field = e.fieldName;
    // The handler may re-open the data: the grid keeps the cursor where it was.
    const bool ok = m_editHandler(e);
    if (ok) Q_EMIT cellEdited(sourceRow, field, value);
    return ok;
}

void DataGrid::moveToNextCell()
{
    const QModelIndex cur = m_view->currentIndex();
    if (!cur.isValid()) return;
    const QList<int> order = VisibleColumns();
    if (order.isEmpty()) return;
    const bool editableOnly = HasEditableColumns() && !IsReadOnly();
    auto wanted = [&](int col) { return !editableOnly || m_model->IsEditable(col); };
    int row = cur.row();
    // If the current column is hidden this is -1, and the search starts at the first shown column.
    int pos = int(order.indexOf(cur.column()));
    // Two rounds take in the rest of this row and the whole next one. Rows have the same columns,
    // so going further would find nothing new; the bound matters when the editable columns are all
    // hidden.
    for (int steps = 0; steps < order.size() * 2 + 1; ++steps) {
        ++pos;
        if (pos >= order.size()) {
            if (row + 1 >= m_model->rowCount()) return; // the last cell: stay
            ++row;
            pos = 0;
        }
        if (wanted(order[pos])) {
            const QModelIndex next = m_model->index(row, order[pos]);
            m_view->selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
            m_view->scrollTo(next);
            return;
        }
    }
}

void DataGrid::afterEditorEnter()
{
    // The commit may have replaced the rows and the editor with them, so the views are told that
    // editing is over before the cursor moves on.
    m_view->finishEdit();
    // Does not pull the focus back from another window, such as a message opened by the edit
    // handler, unless nothing has the focus.
    if (window()->isActiveWindow() || QApplication::focusWidget() == nullptr) m_view->setFocus();
    moveToNextCell();
}

void DataGrid::SortByColumn(int column, Qt::SortOrder order)
{
    // Goes through the header, so its handler refuses columns that are not sortable, just as for a
    // click.
    m_view->horizontalHeader()->setSortIndicator(column, order);
}

// Layout in "Grid.ini" ---------------------------------------------------------------------------

QString DataGrid::LayoutKeyPrefix() const
{
    // Grids without an object name share one prefix, so several grids in one form need names to
    // keep their keys apart.
    return objectName().isEmpty() ? QStringLiteral("Grid") : objectName();
}

QString DataGrid::columnKey(int column) const
{
    // A field shown twice gets its number of appearance after a '#'.
    const QString field = Column(column).fieldName;
    // Fields qty, price, Qty give the keys "qty", "price" and "Qty#2". The number follows the
    // declared order and not the shown one, so moving columns leaves the keys as they are.
    int seen = 0;
    for (int i = 0; i < column; ++i)
        if (Column(i).fieldName.compare(field, Qt::CaseInsensitive) == 0) ++seen;
    return seen ? QStringLiteral("%1#%2").arg(field).arg(seen + 1) : field;
}

bool DataGrid::SaveLayout(IniFile& ini, const QString& section) const
{
    const QString p = LayoutKeyPrefix() + QLatin1Char('.');
    // Gathers the deletions and writes below into one step that ends with Commit.
    IniFile::Batch batch(ini);
    // Keys of this grid from an earlier save go first, so that dropped columns leave nothing.
    for (const QString& key : ini.ReadSection(section))
        if (key.startsWith(p, Qt::CaseInsensitive)) ini.DeleteKey(section, key);
    // Columns the file had that the grid has not made yet (a report's columns follow its query)
    // keep what the file said, each after the column it followed.
    QHash<QString, QString> shown; // key in lower case -> as written
    for (int l = 0; l < ColumnCount(); ++l)
        shown.insert(columnKey(l).toLower(), columnKey(l));
    // The grid's own state goes over what the file said, so only columns not made yet come from
    // m_restored.
    const ColumnLayout all = merged(m_restored, currentLayout());
    QStringList order;
    for (const QString& key : all.order)
        order << shown.value(key, key);
    bool ok = ini.WriteString(section, p + QStringLiteral("Order"), order.join(QLatin1Char(',')));
    for (int l = 0; l < ColumnCount(); ++l) {
        const QString k = p + columnKey(l) + QLatin1Char('.');
        const bool visible = IsColumnVisible(l);
        // A hidden column keeps the width it had when shown.
        const int width = visible ? ColumnWidth(l) : m_lastWidth.value(l, Column(l).width);
        // The write stands before "&& ok", so one failure is remembered but does not keep the
        // following values from being written.
        ok = ini.WriteInteger(section, k + QStringLiteral("Width"), width) && ok;
        ok = ini.WriteBool(section, k + QStringLiteral("Visible"), visible) && ok;
    }
    for (auto it = all.columns.cbegin(); it != all.columns.cend(); ++it) {
        if (shown.contains(it.key())) continue;
        const QString k = p + it.key() + QLatin1Char('.');
        // RestoreLayout notes -1 for a width the file did not have; such a value is not written
        // back.
        if (it.value().first >= 8) ok = ini.WriteInteger(section, k + QStringLiteral("Width"), it.value().first) && ok;
        ok = ini.WriteBool(section, k + QStringLiteral("Visible"), it.value().second) && ok;
    }
    if (m_model->SortColumn() >= 0) {
        ok = ini.WriteString(
                 section, p + QStringLiteral("Sort"),
                 columnKey(m_model->SortColumn()) + QLatin1Char(',') +
                     (m_model->SortOrder() == Qt::AscendingOrder ? QStringLiteral("asc") : QStringLiteral("desc"))) &&
             ok;
    }
    // Commit is called even after a failed write, and both results have to be good.
    return batch.Commit() && ok;
}

DataGrid::ColumnLayout DataGrid::currentLayout() const
{
    ColumnLayout out;
    for (int l : ColumnOrder()) {
        // Lower case, because these keys are matched against keys read from the file.
        const QString key = columnKey(l).toLower();
        const bool visible = IsColumnVisible(l);
        out.order << key;
        out.columns.insert(key, {visible ? ColumnWidth(l) : m_lastWidth.value(l, Column(l).width), visible});
    }
    return out;
}

// Applies the order first, then widths and visibility. Columns the layout names but the grid lacks
// are skipped, and a layout with an empty order leaves the order as it is.
void DataGrid::applyLayout(const ColumnLayout& layout)
{
    QHash<QString, int> byKey;
    for (int l = 0; l < ColumnCount(); ++l)
        byKey.insert(columnKey(l).toLower(), l);
    if (!layout.order.isEmpty()) {
        QList<int> wanted;
        for (const QString& key : layout.order) {
            const int l = byKey.value(key, -1);
            if (l >= 0 && !wanted.contains(l)) wanted << l;
        }
        // A column the layout does not know stays after the column it follows now.
        const QList<int> now = ColumnOrder();
        // With the columns standing a, n, b and a layout b, a the result is b, a, n, as n follows
        // a. Going from the left makes sure that the column before has its place already.
        for (int i = 0; i < now.size(); ++i)
            if (!wanted.contains(now[i])) wanted.insert(i == 0 ? 0 : wanted.indexOf(now[i - 1]) + 1, now[i]);
        QHeaderView* h = m_view->horizontalHeader();
        for (int v = 0; v < wanted.size(); ++v) {
            const int from = h->visualIndex(wanted[v]);
            if (from != v) h->moveSection(from, v);
        }
    }
    for (auto it = layout.columns.cbegin(); it != layout.columns.cend(); ++it) {
        const int l = byKey.value(it.key(), -1);
        if (l < 0) continue;
        const int width = it.value().first;
        // A width outside 8 to 4000 leaves the present one, so a damaged entry can't make a column
        // vanish or fill the screen.
        if (width >= 8 && width <= 4000) m_view->setColumnWidth(l, width);
        m_view->setColumnHidden(l, !it.value().second);
    }
}

void DataGrid::RestoreLayout(const IniFile& ini, const QString& section)
{
    const QString p = LayoutKeyPrefix() + QLatin1Char('.');
    if (!ini.SectionExists(section)) return;
    QHash<QString, int> present;
    for (int l = 0; l < ColumnCount(); ++l)
        present.insert(columnKey(l).toLower(), l);
    // The file's layout: the order, and each column's width and visibility (a strange value leaves the
    // declared one).
    ColumnLayout file;
    // Empty entries and repeats are dropped; a missing Order leaves the list empty and the columns
    // in their present order.
    for (const QString& key : ini.ReadString(section, p + QStringLiteral("Order")).split(QLatin1Char(',')))
        if (const QString k = key.trimmed().toLower(); !k.isEmpty() && !file.order.contains(k)) file.order << k;
    // Takes in both the listed columns and those the grid has, so a column missing from Order
    // still gets its stored width and visibility.
    QSet<QString> keys(file.order.cbegin(), file.order.cend());
    for (auto it = present.cbegin(); it != present.cend(); ++it)
        keys.insert(it.key());
    // Kept for the columns the grid makes later (a report's columns follow its query).
    m_restored = {file.order, {}};
    for (const QString& k : keys) {
        const QString prefix = p + k + QLatin1Char('.');
        const int width = ini.ReadInteger(section, prefix + QStringLiteral("Width"), -1);
        // A missing value must be told from a stored false: it leaves the column as declared.
        const bool hasVisible = ini.ValueExists(section, prefix + QStringLiteral("Visible"));
        const bool visible = !hasVisible || ini.ReadBool(section, prefix + QStringLiteral("Visible"), true);
        // Only listed columns are remembered for later, because merged needs their place in the
        // order to put them back.
        if (file.order.contains(k)) m_restored.columns.insert(k, {width, visible});
        const int l = present.value(k, -1);
        if (l < 0) continue;
        if (width >= 8 && width <= 4000) m_view->setColumnWidth(l, width);
        if (hasVisible) m_view->setColumnHidden(l, !visible);
    }
    // Only the order is passed on; widths and visibility were set in the loop above.
    applyLayout(ColumnLayout{file.order, {}});
    m_view->updateFrozen();
    updateFooter();
    // A width saved while the figures were smaller does not cut them now.
    fitFigures();
}

void DataGrid::ResetLayout()
{
    // Both remembered layouts go as well, or the next save or column change would bring them back.
    m_restored = {};
    m_cleared = {};
    QHeaderView* h = m_view->horizontalHeader();
    for (int l = 0; l < ColumnCount(); ++l) {
        // Puts each column at the place of its number, which is the declared order.
        const int from = h->visualIndex(l);
        if (from != l) h->moveSection(from, l);
    }
    applyColumnDefaults();
    updateFooter();
    fitFigures();
}

namespace {
const char* const kLayoutNotKept = "yyGridLayoutNotKept";
} // namespace

void SetGridLayoutKept(DataGrid* grid, bool kept)
{
    // The property states the opposite, so a grid that was never asked has no property, reads as
    // false and counts as kept.
    if (grid) grid->setProperty(kLayoutNotKept, !kept);
}

bool GridLayoutKept(const DataGrid* grid)
{
    return grid && !grid->property(kLayoutNotKept).toBool();
}

// Writes the layouts of all kept grids at any depth below the form into one section named after
// the form. A null form gives false.
bool SaveGridLayouts(QWidget* form, const QString& iniFileName)
{
    if (!form) return false;
    IniFile ini(iniFileName);
    // One batch around all grids; Commit runs even if one grid failed, and the failure still shows
    // in the result.
    IniFile::Batch batch(ini);
    bool ok = true;
    for (DataGrid* g : form->findChildren<DataGrid*>())
        if (GridLayoutKept(g)) ok = g->SaveLayout(ini, form->objectName()) && ok;
    return batch.Commit() && ok;
}

// Reads from the same section name that SaveGridLayouts wrote, so the form's object name must not
// change between the two. Grids that are not kept stay as declared.
void RestoreGridLayouts(QWidget* form, const QString& iniFileName)
{
    if (!form) return;
    IniFile ini(iniFileName);
    for (DataGrid* g : form->findChildren<DataGrid*>())
        if (GridLayoutKept(g)) g->RestoreLayout(ini, form->objectName());
}
