#pragma once
// Column titles of a DataGrid. A title "库存|数量" is drawn on two levels: the upper part
// spans the neighbouring columns (in their shown order) that share it, once over them all (a
// hidden column between them does not part them).

#include <QHeaderView>

class GridHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeaderView(QWidget* parent = nullptr);

    bool HasGroups() const;
    QSize sizeHint() const override;

    // A run of shown columns under one upper title, as drawn: the logical columns in shown order,
    // the band's place in the viewport and where its title is centred (empty: no title drawn).
    // A band over the fixed columns that goes on beside them is one cell on screen (`goesOn`): both
    // headers draw `cell`, from the fixed columns' part to the end of the part in sight beside them,
    // with the title centred over it; the header where its centre lies reports it as titleRect.
    struct Band {
        QString title;
        QList<int> columns;
        QRect rect;
        QRect titleRect;
        bool goesOn = false;
        QRect cell;
    };
    QList<Band> Bands() const;
    // The left `width` pixels of the viewport lie under the header of the grid's fixed columns.
    void SetCovered(int width) { m_covered = width; }
    int Covered() const { return m_covered; }
    // This header is the one of the fixed columns, laid over `main`, where their bands go on.
    void SetContinuation(const GridHeaderView* main) { m_continuation = main; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QString group(int logical) const;
    int singleHeight() const;
    Band bandOf(int logical) const;

    int m_covered = 0;
    const GridHeaderView* m_continuation = nullptr;
};
