#pragma once
// What an operator finds wrong in a window without reading its code, found by looking at the
// window's widgets as they stand on the screen:
//   DeadControls  a button, tool button, menu entry or action that does nothing when used: no
//                 slot takes its signal and it opens no menu (check boxes and radio buttons are
//                 read, not run, and are left out; so is a control that does nothing by design and
//                 says so with the property "noAction");
//   NarrowBoxes   an input box narrower than what it holds needs: a drop-down list narrower than
//                 its longest entry (up to eight characters) or than the text it shows, an edit
//                 narrower than its text, a date or number box narrower than its widest value;
//   CutPopups     a drop-down list whose opened list cuts an entry or a column of it, or hides one
//                 behind a sideways scroll;
//   CutFigures    a grid's footer cell or figure cell (money, number, date, document number) whose
//                 text is cut; in a dialog, a grid whose columns run out of sight where the screen
//                 has room for the dialog to show them;
//                 A column holding dates (with their times) is a figure column whatever its kind;
//                 a text cell no longer than a name of fifteen characters (BoxSample::Name) is read
//                 whole too; a longer one is cut when its grid leaves room unused beside its columns,
//                 or in a dialog the screen has room to widen for it;
//   GridFaults    a band title drawn more than once over its columns (or over two runs that only a
//                 hidden column parts), a sideways scroll bar that does not span the columns it
//                 scrolls, or that stops before the end of the last column where the window shows the
//                 grid, or whose handle End leaves mid-bar, a "记录数：" footer without the count;
//   OffScreen     a window larger than the screen, or a button of it out of the window;
//   ShortLists    a dialog whose list has room for fewer than ten rows where the screen has room for
//                 the dialog to show more.
// Each answers one line per finding, naming the control by its object name and caption.

#include "platform/widgets/BoxWidth.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/GridHeaderView.h"
#include "tests/harness/ShownWhole.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>
#include <QListView>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QWidgetAction>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <cmath>

namespace yytest {

// QObject::isSignalConnected is for an object's own use: reached through a derived class.
struct SignalPeek : QObject {
    static bool Taken(const QObject* o, const QMetaMethod& signal)
    {
        return (o->*(&SignalPeek::isSignalConnected))(signal);
    }
    // How many connections take the signal (given as SIGNAL(...)).
    static int Receivers(const QObject* o, const char* signal) { return (o->*(&SignalPeek::receivers))(signal); }
};

inline bool SignalTaken(const QObject* o, QMetaMethod signal)
{
    return o && SignalPeek::Taken(o, signal);
}

inline QString ControlName(const QObject* o, const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char('&'));
    return QStringLiteral("%1 \"%2\"").arg(o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className())
                                                                     : o->objectName(),
                                          t);
}

inline bool ActionTaken(const QAction* a)
{
    if (a->menu()) return true;
    // Every menu and menu bar that shows the action takes its `triggered` for itself.
    int shownIn = 0;
    for (const QObject* o : a->associatedObjects())
        if (o->inherits("QMenu") || o->inherits("QMenuBar")) ++shownIn;
    if (SignalPeek::Receivers(a, SIGNAL(triggered(bool))) > shownIn ||
        SignalTaken(a, QMetaMethod::fromSignal(&QAction::toggled)))
        return true;
    if (QActionGroup* g = a->actionGroup())
        return SignalTaken(g, QMetaMethod::fromSignal(&QActionGroup::triggered));
    return false;
}

inline QStringList DeadControls(QWidget* window)
{
    QStringList out;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) continue;
        if (b->property("noAction").toBool()) continue; // does nothing by design, marked so
        if (b->isCheckable() && b->group()) continue; // one of a choice, read where it is used
        if (auto* t = qobject_cast<QToolButton*>(b)) {
            if (t->menu()) continue;
            if (t->defaultAction() && ActionTaken(t->defaultAction())) continue;
        }
        if (auto* p = qobject_cast<QPushButton*>(b); p && p->menu()) continue;
        if (SignalTaken(b, QMetaMethod::fromSignal(&QAbstractButton::clicked)) ||
            SignalTaken(b, QMetaMethod::fromSignal(&QAbstractButton::pressed)) ||
            SignalTaken(b, QMetaMethod::fromSignal(&QAbstractButton::released)) ||
            SignalTaken(b, QMetaMethod::fromSignal(&QAbstractButton::toggled)))
            continue;
        if (auto* box = qobject_cast<QDialogButtonBox*>(b->parent());
            box && (SignalTaken(box, QMetaMethod::fromSignal(&QDialogButtonBox::accepted)) ||
                    SignalTaken(box, QMetaMethod::fromSignal(&QDialogButtonBox::rejected)) ||
                    SignalTaken(box, QMetaMethod::fromSignal(&QDialogButtonBox::clicked))))
            continue;
        out << QStringLiteral("button ") + ControlName(b, b->text());
    }
    for (QAction* a : window->findChildren<QAction*>()) {
        if (a->isSeparator() || qobject_cast<QWidgetAction*>(a)) continue;
        if (a->associatedObjects().isEmpty()) continue; // on no menu, bar or widget: never seen nor used
        if (a->property("noAction").toBool()) continue; // an entry that does nothing by design, marked so
        if (ActionTaken(a)) continue;
        // A tool button's own action: the button is what is checked.
        bool onButton = false;
        for (QObject* o : a->associatedObjects())
            if (auto* t = qobject_cast<QToolButton*>(o); t && t->defaultAction() == a &&
                                                          (SignalTaken(t, QMetaMethod::fromSignal(&QAbstractButton::clicked))))
                onButton = true;
        if (onButton) continue;
        out << QStringLiteral("action ") + ControlName(a, a->text());
    }
    return out;
}

// Inside a list, a spin box, a drop-down list or a calendar: part of that control, not a box of its own;
// so is every part of the system's standard file dialog.
inline bool PartOfAnotherControl(const QWidget* w, const QWidget* window)
{
    if (window->inherits("QFileDialog")) return true;
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QComboBox*>(p) || p->inherits("QCalendarWidget") || p->inherits("QFileDialog"))
            return true;
    return false;
}

// The width a drop-down list needs to show `textWidth` pixels of text.
inline int ComboWidthFor(const QComboBox* c, int textWidth)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    return c->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(textWidth, c->fontMetrics().height()), c).width();
}

inline QStringList NarrowBoxes(QWidget* window)
{
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || PartOfAnotherControl(w, window)) continue;
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            const QFontMetrics fm = c->fontMetrics();
            const int cap = fm.horizontalAdvance(QString(8, QChar(0x4E2D)));
            int text = 0;
            for (int i = 0; i < c->count(); ++i)
                text = std::max(text, std::min(cap, fm.horizontalAdvance(c->itemText(i))));
            // What it shows is shown whole, however long.
            text = std::max(text, fm.horizontalAdvance(c->currentText()));
            if (text == 0) continue;
            const int need = ComboWidthFor(c, text);
            if (c->width() + 2 < need) // a pixel or two of rounding
                out << QStringLiteral("drop-down %1: %2 px for %3 px").arg(ControlName(c, c->currentText())).arg(c->width()).arg(need);
        } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
            const int need = s->minimumSizeHint().width();
            if (s->width() < need)
                out << QStringLiteral("box %1: %2 px for %3 px").arg(ControlName(s, s->text())).arg(s->width()).arg(need);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal) continue;
            const QMargins m = e->textMargins();
            // The frame and Qt's own margin of a line edit (2 + 2 on each side); a text longer than
            // the widest an edit grows for it (half the screen) scrolls in the edit.
            const int need = std::min(e->fontMetrics().horizontalAdvance(e->text()) + m.left() + m.right() + (e->hasFrame() ? 8 : 4),
                                      EditWidthCap(e));
            if (e->width() < need)
                out << QStringLiteral("edit %1: %2 px for %3 px").arg(ControlName(e, e->text())).arg(e->width()).arg(need);
        }
    }
    return out;
}

inline QStringList CutPopups(QWidget* window)
{
    QStringList out;
    for (QComboBox* c : window->findChildren<QComboBox*>()) {
        if (!c->isVisibleTo(window) || !c->isEnabled() || c->count() == 0 || PartOfAnotherControl(c, window)) continue;
        out << CutOpenedList(c, QStringLiteral("the list of drop-down ") + ControlName(c, c->currentText()));
    }
    return out;
}

// A column whose cells hold dates, with or without their times ("2026-12-17 17:15:00").
inline bool HoldsDates(DataGrid* g, int column, int rowsLooked = 60)
{
    static const QRegularExpression date(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}(?:[ T]\d{2}:\d{2}(?::\d{2})?)?$)"));
    for (int r = 0; r < std::min(g->RowCount(), rowsLooked); ++r) {
        const QString t = g->CellText(r, column);
        if (!t.isEmpty()) return date.match(t).hasMatch();
    }
    return false;
}

// The width of the grid's shown columns.
inline int ColumnsWidth(DataGrid* g)
{
    int w = 0;
    for (int c : g->VisibleColumns())
        w += g->ColumnWidth(c);
    return w;
}

// `screenWidth`: the width of the screen the window stands on.
inline QStringList CutFigures(QWidget* window, int screenWidth = 0, int rowsLooked = 60)
{
    QStringList out;
    for (DataGrid* g : window->findChildren<DataGrid*>()) {
        if (!g->isVisibleTo(window)) continue;
        const QWidget* footer = g->findChild<QWidget*>(QStringLiteral("footer"));
        const QFontMetrics footerFont = footer ? footer->fontMetrics() : g->fontMetrics();
        const QFontMetricsF cellFont(g->View()->font());
        QTableView* view = g->View();
        // The room of a cell's text as the view paints it: the cell's own rect (a pixel narrower than
        // its column where the grid line is drawn) less the style's margin on each side of the text.
        const int textMargins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        const auto cellRoom = [&](int row, int column) {
            return view->visualRect(view->model()->index(row, column)).width() - textMargins;
        };
        // A fraction of a pixel over the room cuts the text.
        const auto cellNeed = [&](const QString& text) { return int(std::ceil(cellFont.horizontalAdvance(text))); };
        // A name (a warehouse's, a goods', a partner's) is read whole wherever it stands.
        const int nameNeed = cellNeed(BoxSample::Name());
        for (int c : g->VisibleColumns()) {
            const GridColumn& col = g->Column(c);
            const int footerRoom = g->ColumnWidth(c) - 6; // the text margins of a footer cell
            const QString caption = g->objectName() + QLatin1Char('.') + col.fieldName + QStringLiteral(" \"") +
                                    col.TitleCaption() + QLatin1Char('"');
            if (g->FooterVisible()) {
                const QString f = g->FooterText(c);
                if (!f.isEmpty() && footerFont.horizontalAdvance(f) > footerRoom)
                    out << QStringLiteral("footer %1: \"%2\" in %3 px").arg(caption, f).arg(footerRoom);
            }
            // Figures: amounts, quantities, dates, and the document numbers an operator reads off a list.
            if (col.kind != ColumnKind::Money && col.kind != ColumnKind::Number && col.kind != ColumnKind::Integer &&
                col.kind != ColumnKind::Date && col.TitleCaption() != QStringLiteral("单据号") &&
                !HoldsDates(g, c, rowsLooked)) {
                // Other text may be cut where the grid has no room for it: not where room is left
                // unused, nor in a dialog the screen has room to widen for it.
                const int spare = g->View()->viewport()->width() - ColumnsWidth(g);
                const int hidden = g->View()->horizontalScrollBar()->maximum();
                // A dialog of a fixed size (a single border) scrolls its columns instead of growing.
                auto* dialog = qobject_cast<QDialog*>(g->window());
                if (dialog && dialog->minimumWidth() == dialog->maximumWidth()) dialog = nullptr;
                for (int r = 0; r < std::min(g->RowCount(), rowsLooked); ++r) {
                    const QString t = g->CellText(r, c);
                    const int need = cellNeed(t);
                    const int room = cellRoom(r, c);
                    if (need <= room) continue;
                    if (need <= nameNeed) {
                        out << QStringLiteral("cell %1 row %2: \"%3\", no longer than a name, cut in %4 px")
                                   .arg(caption)
                                   .arg(r)
                                   .arg(t)
                                   .arg(room);
                        break;
                    }
                    if (spare > 0 && hidden == 0 && need - room <= spare) {
                        out << QStringLiteral("cell %1 row %2: \"%3\" cut in %4 px while its grid leaves %5 px unused")
                                   .arg(caption)
                                   .arg(r)
                                   .arg(t)
                                   .arg(room)
                                   .arg(spare);
                        break;
                    }
                    if (dialog && screenWidth > 0 && dialog->frameGeometry().width() + hidden + need - room <= screenWidth) {
                        out << QStringLiteral("cell %1 row %2: \"%3\" cut in %4 px in a dialog of %5 px on a screen of %6")
                                   .arg(caption)
                                   .arg(r)
                                   .arg(t)
                                   .arg(room)
                                   .arg(dialog->width())
                                   .arg(screenWidth);
                        break;
                    }
                }
                continue;
            }
            for (int r = 0; r < std::min(g->RowCount(), rowsLooked); ++r) {
                const QString t = g->CellText(r, c);
                if (cellNeed(t) > cellRoom(r, c)) {
                    out << QStringLiteral("cell %1 row %2: \"%3\" in %4 px").arg(caption).arg(r).arg(t).arg(cellRoom(r, c));
                    break;
                }
            }
        }
        // A dialog is as wide as its columns need while the screen has room for it (and its frame),
        // unless its size is fixed.
        auto* dialog = qobject_cast<QDialog*>(g->window());
        const int hidden = g->View()->horizontalScrollBar()->maximum();
        if (dialog && dialog->minimumWidth() != dialog->maximumWidth() && screenWidth > 0 && hidden > 0 && dialog->frameGeometry().width() + hidden <= screenWidth)
            out << QStringLiteral("grid %1: %2 px of its columns out of sight in a dialog of %3 px")
                       .arg(g->objectName())
                       .arg(hidden)
                       .arg(dialog->width());
    }
    return out;
}

// The part of a widget its window shows (every widget around it clips it: a window wider than the
// tab it stands in shows only its left part), in the widget's own coordinates.
inline QRect ShownPart(const QWidget* w)
{
    const QWidget* top = w->window();
    QRect shown(w->mapTo(top, QPoint(0, 0)), w->size());
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        shown &= QRect(p->mapTo(top, QPoint(0, 0)), p->size());
    shown &= top->rect();
    return shown.translated(-w->mapTo(top, QPoint(0, 0)));
}

// The titles a grid draws over its bands (its own header's and its fixed columns' header's), the
// sideways scroll bar under its columns, and its "记录数：" footer.
inline QStringList GridFaults(QWidget* window)
{
    QStringList out;
    for (DataGrid* g : window->findChildren<DataGrid*>()) {
        if (!g->isVisibleTo(window)) continue;
        QTableView* view = g->View();
        QStringList faults;
        // Bands: the title of one run of columns stands once in sight.
        struct Title {
            QString text;
            QList<int> columns;
        };
        QList<Title> titles;
        auto collect = [&](const QTableView* v, int coveredByOther) {
            auto* h = qobject_cast<const GridHeaderView*>(v->horizontalHeader());
            if (!h || !v->isVisibleTo(window) || h->isHidden()) return;
            const int covered = std::max(coveredByOther, h->Covered());
            for (const GridHeaderView::Band& b : h->Bands()) {
                if (b.titleRect.isEmpty()) continue;
                const int text = std::min(h->fontMetrics().horizontalAdvance(b.title), b.titleRect.width());
                const int left = b.titleRect.center().x() - text / 2;
                if (left + text <= covered || left >= v->viewport()->width()) continue; // out of sight
                titles << Title{b.title, b.columns};
            }
        };
        collect(view, 0);
        if (auto* frozen = view->findChild<QTableView*>(QStringLiteral("frozenColumns"))) collect(frozen, 0);
        // Two titles of one run: over a column they share, or over runs that meet in the shown order
        // (a column hidden between them does not part them).
        const QList<int> shownOrder = g->VisibleColumns();
        const auto meet = [&](const QList<int>& a, const QList<int>& b) {
            return !a.isEmpty() && !b.isEmpty() && shownOrder.indexOf(a.last()) + 1 == shownOrder.indexOf(b.first());
        };
        for (int i = 0; i < titles.size(); ++i)
            for (int j = i + 1; j < titles.size(); ++j) {
                if (titles[i].text != titles[j].text) continue;
                bool shared = meet(titles[i].columns, titles[j].columns) || meet(titles[j].columns, titles[i].columns);
                for (int c : titles[i].columns)
                    shared = shared || titles[j].columns.contains(c);
                if (shared)
                    out << QStringLiteral("grid %1: band \"%2\" titled twice over its columns").arg(g->objectName(), titles[i].text);
            }
        // The sideways scroll bar spans the columns it scrolls.
        const QRect vp(view->viewport()->mapTo(g, QPoint(0, 0)), view->viewport()->size());
        for (QScrollBar* b : g->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly)) {
            if (b->orientation() != Qt::Horizontal || !b->isVisibleTo(window)) continue;
            if (b->x() > vp.left() + 2 || b->width() < vp.width() - 2)
                out << QStringLiteral("grid %1: its sideways scroll bar spans %2 of the %3 px it scrolls")
                           .arg(g->objectName())
                           .arg(b->width())
                           .arg(vp.width());
        }
        // The bar the operator drags (the one under the grid, else the view's own) moved to its end shows
        // the end of the last column where the window shows the grid (a window wider than its tab
        // shows only part of it); End in a cell shows it too, with the handle at the end of the bar.
        QScrollBar* inner = view->horizontalScrollBar();
        QScrollBar* dragged = inner;
        for (QScrollBar* b : g->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
            if (b->orientation() == Qt::Horizontal && b != inner && b->isVisibleTo(window)) dragged = b;
        const QList<int> shown = g->VisibleColumns();
        if (!shown.isEmpty()) {
            const int was = dragged->value();
            const QModelIndex current = view->currentIndex();
            int last = shown.first();
            for (int c : shown)
                if (view->horizontalHeader()->visualIndex(c) > view->horizontalHeader()->visualIndex(last)) last = c;
            const int seen = std::min(view->viewport()->width(), ShownPart(view->viewport()).right() + 1);
            const auto outOfSight = [&] { return view->columnViewportPosition(last) + view->columnWidth(last) - seen; };
            dragged->setValue(dragged->maximum());
            if (const int hidden = outOfSight(); hidden > 1)
                faults << QStringLiteral("grid %1: its sideways bar at its end leaves %2 px of its last column \"%3\" out of sight")
                              .arg(g->objectName())
                              .arg(hidden)
                              .arg(g->Column(last).TitleCaption());
            if (g->RowCount() > 0) {
                // End from the first cell, as the operator presses it.
                dragged->setValue(0);
                view->setCurrentIndex(view->model()->index(current.isValid() ? current.row() : 0, shown.first()));
                QTest::keyClick(view, Qt::Key_End);
                if (const int hidden = outOfSight(); hidden > 1)
                    faults << QStringLiteral("grid %1: End leaves %2 px of its last column \"%3\" out of sight")
                                  .arg(g->objectName())
                                  .arg(hidden)
                                  .arg(g->Column(last).TitleCaption());
                else if (dragged->maximum() > 0 && dragged->value() != dragged->maximum())
                    faults << QStringLiteral("grid %1: End shows its last column \"%2\" with the handle of its sideways bar at %3 of %4")
                                  .arg(g->objectName(), g->Column(last).TitleCaption())
                                  .arg(dragged->value())
                                  .arg(dragged->maximum());
                if (current.isValid()) view->setCurrentIndex(current);
            }
            dragged->setValue(was);
        }
        for (QScrollBar* b : g->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
            if (b->orientation() == Qt::Horizontal && b != inner && b->maximum() != inner->maximum())
                out << QStringLiteral("grid %1: its sideways scroll bar goes to %2 of the %3 px its view scrolls")
                           .arg(g->objectName())
                           .arg(b->maximum())
                           .arg(inner->maximum());
        out << faults;
        // "记录数：" with its count.
        if (g->FooterVisible()) {
            bool label = false, count = false;
            for (int c : g->VisibleColumns()) {
                const QString f = g->FooterText(c);
                if (f.startsWith(QStringLiteral("记录数："))) {
                    label = true;
                    count = count || f.size() > 4;
                }
                count = count || g->Column(c).footer == FooterKind::Count;
            }
            if (label && !count) out << QStringLiteral("grid %1: \"记录数：\" without its count").arg(g->objectName());
        }
    }
    return out;
}

// The window on the screen it stands on: no larger than the screen, its buttons inside it.
inline QStringList OffScreen(QWidget* window, QSize screen)
{
    QStringList out;
    QWidget* top = window->window();
    // A dialog with its frame; the main window (sized to the screen by the test) by the least it
    // can be made.
    const QSize size = qobject_cast<QDialog*>(top) ? top->frameGeometry().size() : top->minimumSizeHint();
    if (size.width() > screen.width() || size.height() > screen.height())
        out << QStringLiteral("window %1 \"%2\": %3x%4 on a screen of %5x%6")
                   .arg(top->objectName(), top->windowTitle())
                   .arg(size.width())
                   .arg(size.height())
                   .arg(screen.width())
                   .arg(screen.height());
    const QRect inside = top->rect();
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(top) || b->text().isEmpty() || PartOfAnotherControl(b, top)) continue;
        const QRect r(b->mapTo(top, QPoint(0, 0)), b->size());
        if (!inside.contains(r))
            out << QStringLiteral("button %1 out of its window (%2,%3 %4x%5 in %6x%7)")
                       .arg(ControlName(b, b->text()))
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height())
                       .arg(inside.width())
                       .arg(inside.height());
    }
    return out;
}

// A dialog's main list (its largest grid) has room for ten rows at least where the screen lets the
// dialog grow that tall.
inline QStringList ShortLists(QWidget* window, QSize screen)
{
    QStringList out;
    // A work window shown in a frame of its own is a dialog too.
    auto* dialog = qobject_cast<QDialog*>(window->window());
    if (!dialog) return out;
    DataGrid* main = nullptr;
    for (DataGrid* g : window->findChildren<DataGrid*>())
        if (g->isVisibleTo(window) && (!main || g->width() * g->height() > main->width() * main->height())) main = g;
    if (!main) return out;
    const int row = std::max(1, main->View()->verticalHeader()->defaultSectionSize());
    const int rows = main->View()->viewport()->height() / row;
    if (rows >= 10) return out;
    if (dialog->frameGeometry().height() + (10 - rows) * row <= screen.height())
        out << QStringLiteral("grid %1: room for %2 rows in a dialog of %3x%4")
                   .arg(main->objectName())
                   .arg(rows)
                   .arg(dialog->width())
                   .arg(dialog->height());
    return out;
}

} // namespace yytest
