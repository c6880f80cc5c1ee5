#include "platform/widgets/GridHeaderView.h"
#include "platform/widgets/GridModel.h"

#include <QPainter>
#include <QStyleOptionHeader>

GridHeaderView::GridHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

QString GridHeaderView::group(int logical) const
{
    return model() ? model()->headerData(logical, Qt::Horizontal, GroupCaptionRole).toString() : QString();
}

bool GridHeaderView::HasGroups() const
{
    if (!model()) return false;
    for (int i = 0; i < count(); ++i)
        if (!group(i).isEmpty()) return true;
    return false;
}

int GridHeaderView::singleHeight() const
{
    return QHeaderView::sizeHint().height();
}

QSize GridHeaderView::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    if (HasGroups()) s.setHeight(singleHeight() * 2);
    return s;
}

void GridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logical) const
{
    const QString grp = group(logical);
    if (grp.isEmpty()) {
        QHeaderView::paintSection(painter, rect, logical);
        return;
    }
    // Lower half: this column's own title (with the sort marker).
    const int upper = rect.height() / 2;
    QRect lower = rect;
    lower.setTop(rect.top() + upper);
    painter->save();
    painter->setClipRect(lower);
    QHeaderView::paintSection(painter, lower, logical);
    painter->restore();

    // Upper half: the group title across the run of shown columns sharing it.
    const Band b = bandOf(logical);
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = b.goesOn ? b.cell : b.titleRect.isEmpty() ? b.rect : b.titleRect;
    opt.section = logical;
    // The one cell of a band that goes on is drawn whole by both headers, each in its own part.
    opt.text = b.goesOn || !b.titleRect.isEmpty() ? grp : QString();
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle;
    opt.sortIndicator = QStyleOptionHeader::None;
    painter->save();
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), upper));
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}

GridHeaderView::Band GridHeaderView::bandOf(int logical) const
{
    Band b;
    b.title = group(logical);
    if (b.title.isEmpty()) return b;
    // The run goes on over columns the operator hid: a hidden column does not cut its band in two.
    const int visual = visualIndex(logical);
    int first = visual, last = visual;
    for (int v = visual - 1; v >= 0; --v) {
        const int l = logicalIndex(v);
        if (isSectionHidden(l)) continue;
        if (group(l) != b.title) break;
        first = v;
    }
    for (int v = visual + 1; v < count(); ++v) {
        const int l = logicalIndex(v);
        if (isSectionHidden(l)) continue;
        if (group(l) != b.title) break;
        last = v;
    }
    for (int v = first; v <= last; ++v)
        if (!isSectionHidden(logicalIndex(v))) b.columns << logicalIndex(v);
    const int left = sectionViewportPosition(logicalIndex(first));
    const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    b.rect = QRect(left, 0, right - left, HasGroups() ? height() / 2 : 0);
    if (m_continuation) {
        // The fixed part of a band that goes on in the grid's own header: that header's one cell.
        for (const Band& other : m_continuation->Bands())
            if (other.goesOn && other.columns.contains(b.columns.last())) {
                b.goesOn = true;
                b.cell = other.cell;
                b.titleRect = other.titleRect.isEmpty() ? other.cell : QRect();
                return b;
            }
    }
    // The fixed columns lie at the start of the columns, unscrolled: a band that begins among them
    // and ends beside them is one cell from its fixed part to the end of its part in sight (the
    // fixed part alone when the rest is scrolled away under the fixed columns' header).
    const int start = sectionPosition(logicalIndex(first));
    const int end = sectionPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    if (m_covered > 0 && start < m_covered && end > m_covered) {
        b.goesOn = true;
        const int to = std::max(m_covered, std::min(right, viewport()->width()));
        b.cell = QRect(start, 0, to - start, b.rect.height());
        if (b.cell.left() + b.cell.width() / 2 >= m_covered) b.titleRect = b.cell;
        return b;
    }
    // The title stands once, over the part of the band in sight: right of the fixed columns' header
    // that lies over this one, or, for the band's part under that header, there where the part in
    // this header is too narrow for it.
    const int textWidth = fontMetrics().horizontalAdvance(b.title) + 8;
    const int from = std::max(left, m_covered);
    const int to = std::min(right, viewport()->width());
    if (to - from > 0 && (m_covered <= left || to - from >= textWidth))
        b.titleRect = QRect(from, 0, to - from, b.rect.height());
    return b;
}

QList<GridHeaderView::Band> GridHeaderView::Bands() const
{
    QList<Band> out;
    for (int v = 0; v < count(); ++v) {
        const int l = logicalIndex(v);
        if (isSectionHidden(l) || group(l).isEmpty()) continue;
        if (!out.isEmpty() && out.last().columns.contains(l)) continue;
        out << bandOf(l);
    }
    return out;
}
