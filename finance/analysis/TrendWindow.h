#pragma once
// "价格走势图" (TF_p_jjfx_tb): the modal trend chart of the analysis reports. The caller makes it,
// sets its title, adds the points in order, shows it modally and frees it; Esc closes it.
//
//     TF_p_jjfx_tb trend(this);
//     trend.SetTitle("阿莫西林 进价走势");
//     for (...) trend.AddPoint(label, value, colour);  // the line is red, each point in its colour,
//                                                     // each value written beside it
//     trend.exec();

#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>

class QBarCategoryAxis;
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

namespace analysis {

class TF_p_jjfx_tb : public QDialog {
    Q_OBJECT
public:
    explicit TF_p_jjfx_tb(QWidget* parent = nullptr);

    void SetTitle(const QString& title);
    // A point at the end of the line: its label on the axis, its value, its colour (none: the line's).
    void AddPoint(const QString& label, double value, const QColor& color = QColor());

    QChart* Chart3 = nullptr;
    QLineSeries* BarSeries2 = nullptr;
    int PointCount() const;
    QStringList Labels() const;

private:
    QChartView* m_view = nullptr;
    QBarCategoryAxis* m_axisX = nullptr;
    QValueAxis* m_axisY = nullptr;
    double m_lo = 0, m_hi = 0;
};

} // namespace analysis
