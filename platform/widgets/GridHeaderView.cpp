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
    const int visual = visualIndex(logical);
    int first = visual, last = visual;
    while (first > 0) {
        const int l = logicalIndex(first - 1);
        if (isSectionHidden(l) || group(l) != grp) break;
        --first;
    }
    while (last < count() - 1) {
        const int l = logicalIndex(last + 1);
        if (isSectionHidden(l) || group(l) != grp) break;
        ++last;
    }
    const int left = sectionViewportPosition(logicalIndex(first));
    const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    const QRect band(left, rect.top(), right - left, upper);

    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = band;
    opt.section = logical;
    opt.text = grp;
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle;
    opt.sortIndicator = QStyleOptionHeader::None;
    painter->save();
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), upper));
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}
