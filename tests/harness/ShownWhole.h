#pragma once
// What a list shows is shown whole: every entry of an item view (a list, a table, a tree; the opened
// list of a drop-down) in sight and uncut, with no column behind a sideways scroll. Answers one line
// per fault, naming the view by `what`.

#include <QAbstractItemView>
#include <QApplication>
#include <QWindow>
#include <QComboBox>
#include <QListView>
#include <QScrollBar>
#include <QStyle>
#include <QStringList>
#include <QTableView>
#include <QTreeView>

namespace yytest {

// The title the window manager shows for a window: its caption, then the application's display
// name when the program set one (Qt's own rule for the title of a platform window).
inline QString ShownTitle(const QWidget* w)
{
    QString title = w->windowHandle() ? w->windowHandle()->title() : w->windowTitle();
    const QString display = QGuiApplication::applicationDisplayName();
    if (display != QCoreApplication::applicationName() && !title.endsWith(display))
        title += (title.isEmpty() ? QString() : QStringLiteral(" \u2014 ")) + display;
    return title;
}

// Every entry of an item view in sight and whole, with no sideways scroll (`what` names the view).
inline QStringList CutItems(QAbstractItemView* v, const QString& what, int rowsLooked = 60)
{
    QStringList out;
    QAbstractItemModel* m = v->model();
    if (!m) return out;
    v->doItemsLayout();
    if (v->horizontalScrollBar()->maximum() > 0)
        out << QStringLiteral("%1: %2 px of its columns behind a sideways scroll").arg(what).arg(v->horizontalScrollBar()->maximum());
    const int width = v->viewport()->width();
    const int margins = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
    QList<int> columns;
    if (auto* t = qobject_cast<QTreeView*>(v)) {
        for (int c = 0; c < m->columnCount(); ++c)
            if (!t->isColumnHidden(c)) columns << c;
    } else if (auto* t = qobject_cast<QTableView*>(v)) {
        for (int c = 0; c < m->columnCount(); ++c)
            if (!t->isColumnHidden(c)) columns << c;
    } else if (auto* l = qobject_cast<QListView*>(v)) {
        columns << l->modelColumn();
    }
    for (int c : columns) {
        for (int r = 0; r < std::min(m->rowCount(v->rootIndex()), rowsLooked); ++r) {
            const QModelIndex i = m->index(r, c, v->rootIndex());
            const QString text = i.data().toString();
            if (text.isEmpty()) continue;
            const QRect rect = v->visualRect(i);
            // The text with the margins of an item.
            const int need = v->fontMetrics().horizontalAdvance(text) + margins +
                             (i.data(Qt::DecorationRole).isNull() ? 0 : v->iconSize().width() + 4);
            if (rect.width() < need || rect.left() < 0 || rect.left() + need > width) {
                // What of the text's own width is in sight (its cell may be narrower, or begin or
                // end out of the view).
                const int from = std::max(rect.left(), 0);
                const int to = std::min({rect.left() + need, rect.right() + 1, width});
                out << QStringLiteral("%1: column %2 shows %3 of the %4 px of \"%5\"%6")
                           .arg(what)
                           .arg(c)
                           .arg(std::max(0, to - from))
                           .arg(need)
                           .arg(text)
                           .arg(rect.left() < 0 ? QStringLiteral(", its beginning out of sight") : QString());
                break;
            }
        }
    }
    return out;
}

// The list of the drop-down, opened as the operator opens it, then closed.
inline QStringList CutOpenedList(QComboBox* box, const QString& what)
{
    QStringList out;
    box->showPopup();
    QApplication::processEvents();
    if (box->view()->isVisible()) out = CutItems(box->view(), what);
    box->hidePopup();
    return out;
}

} // namespace yytest
