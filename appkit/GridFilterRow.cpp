#include "appkit/GridFilterRow.h"

#include "core/db/TMyADOQuery.h"
#include "platform/widgets/DataGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <optional>

GridFilterRow::GridFilterRow(DataGrid* grid, std::function<TMyADOQuery*()> rows, std::function<void()> reload,
                             QWidget* parent)
    : QWidget(parent), m_grid(grid), m_rows(std::move(rows)), m_reload(std::move(reload))
{
    setObjectName(QStringLiteral("FilterRow"));
    // As wide as the grid lets it be: edits of columns beyond the grid's width are cut off.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    for (int c = 0; c < grid->ColumnCount(); ++c) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Filter_") + grid->Column(c).fieldName);
        edit->setClearButtonEnabled(true);
        m_edits << edit;
        connect(edit, &QLineEdit::textChanged, this, [this] { Apply(); });
    }
    setFixedHeight(m_edits.isEmpty() ? 0 : m_edits.first()->sizeHint().height());
    QHeaderView* header = grid->View()->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, [this] { arrange(); });
    connect(header, &QHeaderView::sectionMoved, this, [this] { arrange(); });
    connect(header, &QHeaderView::geometriesChanged, this, [this] { arrange(); });
    connect(grid->View()->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { arrange(); });
}

QLineEdit* GridFilterRow::EditOf(const QString& fieldName) const
{
    const int c = m_grid->ColumnOfField(fieldName);
    return c >= 0 && c < m_edits.size() ? m_edits[c] : nullptr;
}

void GridFilterRow::Apply()
{
    TMyADOQuery* rows = m_rows ? m_rows() : nullptr;
    if (!rows || !rows->Active()) return;
    QList<QPair<int, QString>> terms;
    for (int c = 0; c < m_edits.size(); ++c) {
        const QString text = m_edits[c]->text().trimmed();
        const int at = rows->FieldIndex(m_grid->Column(c).fieldName);
        if (!text.isEmpty() && at >= 0) terms.append({at, text});
    }
    if (terms.isEmpty() && !rows->Filtered()) return;
    if (terms.isEmpty()) {
        rows->SetFiltered(false);
    } else {
        rows->SetFilter([terms](const TMyADOQuery& q) {
            for (const auto& [at, text] : terms) {
                const QString raw = q.Fields(at).AsString();
                if (raw.contains(text, Qt::CaseInsensitive)) continue;
                // A figure also as shown (two decimals).
                const std::optional<Currency> figure = Currency::Parse(raw);
                if (figure && figure->ToString(2).contains(text)) continue;
                return false;
            }
            return true;
        });
        rows->SetFiltered(true);
    }
    if (m_reload) m_reload();
}

void GridFilterRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void GridFilterRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    arrange();
}

void GridFilterRow::arrange()
{
    QTableView* view = m_grid->View();
    const QHeaderView* header = view->horizontalHeader();
    const int origin = view->viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
    // The leading columns that stay in place, as the grid keeps them.
    int frozenLeft = 0;
    int frozenSeen = 0;
    QList<QLineEdit*> fixed;
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (c < 0 || c >= m_edits.size()) continue;
        QLineEdit* edit = m_edits[c];
        if (header->isSectionHidden(c) || !m_grid->IsColumnVisible(c)) {
            edit->hide();
            continue;
        }
        const int width = header->sectionSize(c);
        int x;
        if (frozenSeen < m_grid->FrozenColumns()) {
            x = frozenLeft;
            frozenLeft += width;
            ++frozenSeen;
            fixed << edit;
        } else {
            x = header->sectionViewportPosition(c);
        }
        edit->setGeometry(origin + x, 0, width, height());
        // A scrolled column whose whole width lies under the fixed ones is not shown.
        edit->setVisible(fixed.contains(edit) || x + width > frozenLeft);
    }
    for (QLineEdit* edit : fixed) edit->raise();
}
