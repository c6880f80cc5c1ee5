#pragma once
// Column titles of a DataGrid. A title "库存|数量" is drawn on two levels: the upper part
// spans the neighbouring columns (in their shown order) that share it.

#include <QHeaderView>

class GridHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeaderView(QWidget* parent = nullptr);

    bool HasGroups() const;
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QString group(int logical) const;
    int singleHeight() const;
};
