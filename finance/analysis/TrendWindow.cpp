/*
 * Draws one line of labelled values in a dialog of fixed size. The constructor wires the series to
 * a category axis and a value axis; AddPoint then extends the series and the categories together,
 * so that point n stands over category n, and widens the value range as it goes.
 */
#include "finance/analysis/TrendWindow.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

namespace analysis {

TF_p_jjfx_tb::TF_p_jjfx_tb(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_p_jjfx_tb"));
    setWindowTitle(QStringLiteral("价格走势图"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(935, 537);
    Chart3 = new QChart;
    Chart3->legend()->hide();
    BarSeries2 = new QLineSeries;
    BarSeries2->setObjectName(QStringLiteral("BarSeries2"));
    BarSeries2->setColor(Qt::red);
    BarSeries2->setPointsVisible(false);
    BarSeries2->setPointLabelsVisible(true);
    BarSeries2->setPointLabelsFormat(QStringLiteral("@yPoint"));
    Chart3->addSeries(BarSeries2);
    m_axisX = new QBarCategoryAxis;
    m_axisY = new QValueAxis;
    Chart3->addAxis(m_axisX, Qt::AlignBottom);
    Chart3->addAxis(m_axisY, Qt::AlignLeft);
    // A series can be attached to an axis once both belong to the chart, hence after addSeries and
    // addAxis.
    BarSeries2->attachAxis(m_axisX);
    BarSeries2->attachAxis(m_axisY);
    m_view = new QChartView(Chart3, this);
    m_view->setObjectName(QStringLiteral("Chart3"));
    m_view->setRenderHint(QPainter::Antialiasing);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_view);
}

void TF_p_jjfx_tb::SetTitle(const QString& title)
{
    Chart3->setTitle(title);
}

void TF_p_jjfx_tb::AddPoint(const QString& label, double value, const QColor& color)
{
    const int n = BarSeries2->count();
    QString text = label;
    // The category axis keeps one entry per text: equal labels stay apart.
    while (m_axisX->categories().contains(text)) text += QChar(0x200B);
    m_axisX->append(text);
    BarSeries2->append(n, value);
    if (color.isValid()) BarSeries2->setPointConfiguration(n, QXYSeries::PointConfiguration::Color, color);
    // The first point replaces the initial zeros, which would otherwise count as values.
    if (n == 0) m_lo = m_hi = value;
    m_lo = std::min(m_lo, value);
    m_hi = std::max(m_hi, value);
    // Leaves a tenth of the spread free: 10 and 20 give a pad of 1 and the range 0 to 21. With
    // equal values the pad comes from the value itself, or is 1 for zero, so the range never
    // collapses.
    const double pad = m_hi > m_lo ? (m_hi - m_lo) / 10 : (m_hi == 0 ? 1 : std::abs(m_hi) / 10);
    m_axisY->setRange(std::min(0.0, m_lo - pad), m_hi + pad);
}

int TF_p_jjfx_tb::PointCount() const
{
    return BarSeries2->count();
}

// A repeated label comes back with the invisible characters AddPoint appended to it.
QStringList TF_p_jjfx_tb::Labels() const
{
    return m_axisX->categories();
}

} // namespace analysis
