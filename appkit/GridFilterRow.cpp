/*
 * Narrows the rows a grid shows by the texts typed above its columns. The constructor makes one
 * edit per column and ties its changes to Apply, which asks the rows callback for the current
 * query, sets or clears a filter on it and calls the reload callback to show the result.
 */
#include "appkit/GridFilterRow.h"

#include "core/db/TMyADOQuery.h"
#include "platform/widgets/DataGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

GridFilterRow::GridFilterRow(DataGrid* grid, std::function<TMyADOQuery*()> rows, std::function<void()> reload,
                             QWidget* parent)
    : QWidget(parent ? parent : grid->parentWidget()), m_grid(grid), m_rows(std::move(rows)), m_reload(std::move(reload))
{
    // As wide as the grid lets it be: the edits of columns beyond the grid's width are cut off,
    // they never widen the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(grid->frameWidth(), 0, 0, 0);
    h->setSpacing(0);
    // The edits come from the columns present now, so the grid's columns must be added before this
    // object is built. An edit's position in m_filters equals its column index, which the resize
    // handler relies on.
    for (int c = 0; c < grid->ColumnCount(); ++c) {
        auto* edit = new QLineEdit(this);
        const QString field = grid->Column(c).fieldName;
        edit->setObjectName(QStringLiteral("Filter_") + field);
        edit->setFixedWidth(grid->ColumnWidth(c));
        edit->setClearButtonEnabled(true);
        h->addWidget(edit);
        m_filters.append({field, edit});
        connect(edit, &QLineEdit::textChanged, this, &GridFilterRow::Apply);
    }
    h->addStretch();
    // The edits follow the columns' widths.
    connect(grid->View()->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (column >= 0 && column < m_filters.size()) m_filters[column].second->setFixedWidth(width);
    });
}

QList<QLineEdit*> GridFilterRow::Edits() const
{
    QList<QLineEdit*> edits;
    for (const auto& f : m_filters) edits << f.second;
    return edits;
}

void GridFilterRow::Apply()
{
    TMyADOQuery* rows = m_rows ? m_rows() : nullptr;
    // Without edits or an open query nothing happens, not even a reload.
    if (m_filters.isEmpty() || !rows || !rows->Active()) return;
    QList<QPair<int, QString>> terms;
    for (const auto& [field, edit] : m_filters) {
        const QString text = edit->text().trimmed();
        const int at = rows->FieldIndex(field);
        // Blank texts, and fields whose index comes back negative, put no condition on the rows.
        if (!text.isEmpty() && at >= 0) terms.append({at, text});
    }
    if (terms.isEmpty()) {
        rows->SetFiltered(false);
    } else {
        // The terms are captured by copy, so the filter can still be called after Apply has
        // returned.
        rows->SetFilter([terms](const TMyADOQuery& q) {
            for (const auto& [at, text] : terms) {
                const TField f = q.Fields(at);
                const QString raw = f.AsString();
                if (raw.contains(text, Qt::CaseInsensitive)) continue;
                // A figure also as shown (two decimals).
                const std::optional<Currency> figure = Currency::Parse(raw);
                // Typed "12.50" does not occur in a raw "12.5", but it does in the two-decimal
                // form "12.50", so the row stays.
                if (figure && figure->ToString(2).contains(text)) continue;
                return false;
            }
            return true;
        });
        rows->SetFiltered(true);
    }
    if (m_reload) m_reload();
}
