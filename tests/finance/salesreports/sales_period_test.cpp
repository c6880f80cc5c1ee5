/*
 * Checks the daily and monthly sales reports from database rows through to grid, detail and chart.
 * The tests insert stock lines, document money or both, open a report window, set its dates and
 * run the query, then compare the summary rows with figures worked out by hand. The quantity,
 * sales, cost and profit columns come from the stock lines; the receivable, received and owed
 * columns come from the documents, so a test fills only the side it reads. Detail rows follow the
 * current summary row, and the chart is read after a query has filled the grid. The pure helpers
 * for period keys, menu ranges and label steps are also called directly, without a window.
 */
#include "appkit/WindowRegistry.h"
#include "finance/FinanceWindows.h"
#include "finance/analysis/Reports.h"
#include "tests/finance/analysis/AnalysisFixture.h"
#include "tests/harness/MsgBoxScript.h"
#include "tests/harness/Typing.h"

#include <QApplication>
#include <QFontMetrics>
#include <QAction>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QValueAxis>
#include <QImage>
#include <QLineSeries>
#include <QRadioButton>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

namespace analysistest {
namespace {

using namespace analysis;

// The two insert helpers write to separate tables and nothing ties them together: a document has
// money only if the test also calls paid() with the same number, and lines only if it calls
// sold().
class SalesPeriod : public AnalysisTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp only returns from that function; the macro makes it
        // stop here too, before the insert uses a database that may not be ready.
        ASSERT_NO_FATAL_FAILURE(AnalysisTest::SetUp());
        // A second user, so that the operator choice has someone to narrow to besides admin.
        exec("insert into Users (id, U_Name) values ('02', '张三')");
    }
    // A sales (4) or return (5) line at a price, rate and unit cost, posted by the operator.
    void sold(const char* doc, int zt, const char* sl, const char* dj, const char* dzl, const char* cb,
              const char* when, const char* op = "admin")
    {
        // The values are bound as price, rate, quantity, cost, while the parameters come as
        // quantity, price, rate, cost: keep the two orders apart when adding a column. The sign of
        // the quantity is the caller's, so a return passes a negative one.
        exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, dzl, Sl, Cb, Date_Time, DW_Name, U_Name)"
             " values (:v0, :v1, 'x', 'G1', '主仓', cast(:v2 as numeric), cast(:v3 as numeric),"
             " cast(:v4 as numeric), cast(:v5 as numeric), :v6, '散客', :v7)",
             {QString::fromUtf8(doc), zt, QString::fromUtf8(dj), QString::fromUtf8(dzl), QString::fromUtf8(sl),
              QString::fromUtf8(cb), QString::fromUtf8(when), QString::fromUtf8(op)});
    }
    // A sales document's money: receivable, received, discount, prepayment, cash.
    void paid(const char* doc, int kind, const char* ys, const char* ss, const char* yh, const char* yfk,
              const char* when, const char* op = "admin")
    {
        // :v3 is bound once and used twice, for SS_je and for FK_xj: whatever was received counts
        // as paid in cash, and the other means of payment stay 0.
        exec("insert into PJ_CK (id, dj_zt, YS_je, SS_je, YH_je, yfk_je, FK_xj, FK_czk, FK_xyk, FK_djq, FK_JF,"
             " Date_Time, U_Name) values (:v0, :v1, cast(:v2 as numeric), cast(:v3 as numeric),"
             " cast(:v4 as numeric), cast(:v5 as numeric), cast(:v3 as numeric), 0, 0, 0, 0, :v6, :v7)",
             {QString::fromUtf8(doc), kind, QString::fromUtf8(ys), QString::fromUtf8(ss), QString::fromUtf8(yh),
              QString::fromUtf8(yfk), QString::fromUtf8(when), QString::fromUtf8(op)});
    }
    // The pixels of the chart as drawn on screen that have (nearly) the colour c.
    static int pixelsOf(AnalysisFrame& w, const QColor& c)
    {
        // Without a chart view the count is 0, so the caller's "more than" check fails instead of
        // the test crashing.
        auto* view = w.findChild<QChartView*>();
        if (!view) return 0;
        // A set size keeps the pixel counts independent of how the window laid the chart out.
        view->resize(900, 500);
        const QImage image = view->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                // The differences of the three channels are added up, which lets slightly blended
                // edge pixels count: 7 off in each channel makes 21 and counts, 8 off in each
                // makes 24 and does not.
                if (std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) < 24)
                    ++count;
            }
        return count;
    }
    // Opens the daily or the monthly report, active and with its pending events handled, but with
    // no query run yet. The caller owns the window and must set the dates and run the query before
    // reading rows.
    std::unique_ptr<AnalysisFrame> window(bool monthly)
    {
        auto w = std::make_unique<AnalysisFrame>(SalesPeriodReport(monthly));
        w->show();
        QApplication::setActiveWindow(w.get());
        QApplication::processEvents();
        return w;
    }
    // Collects the message boxes of the whole test, so the count keeps growing when a test opens
    // several windows.
    yytest::MsgBoxScript boxes;
};

TEST_F(SalesPeriod, EveryDayHasARowAndBothSidesAreNetOfReturns)
{
    Nav::RegisterFinanceWindows();
    for (const char* name : {"F_s_xsrb", "F_s_xsyb"})
        ASSERT_NE(Nav::WindowRegistry::Instance().FindDocked(QString::fromLatin1(name)), nullptr) << name;

    // The sale comes to 10 × 12 × 0.9 = 108 at a cost of 80, the return to -2 × 12 × 0.9 = -21.60
    // at a cost of -16.
    sold("XS1", 4, "10", "12", "0.9", "8", "2026-05-02 10:00:00");
    sold("XT1", 5, "-2", "12", "0.9", "8", "2026-05-02 15:00:00");
    paid("XS1", 1, "108", "100", "3", "2", "2026-05-02 10:00:00");
    paid("XT1", 2, "-21.6", "-21.6", "0", "0", "2026-05-02 15:00:00");
    // Neither a purchase line nor another document kind counts.
    sold("RK1", 2, "50", "1", "1", "1", "2026-05-02 09:00:00");
    // If this document were counted, the receivable of 2 May would be 586.40 instead of 86.40.
    paid("QC1", 3, "500", "0", "0", "0", "2026-05-02 09:00:00");
    auto w = window(false);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("销售日报"));
    // Opening the window must not query by itself; the click below is the first run.
    EXPECT_EQ(w->RunsOfPage(0), 0);
    w->SetDates(QDate(2026, 5, 1), QDate(2026, 5, 3));
    yytest::click(w.get(), "BitBtn1");
    TMyADOQuery& rows = w->PageRows(0);
    EXPECT_EQ(column(rows, "rq"), QStringList({"2026-05-01", "2026-05-02", "2026-05-03"}));
    // A day without sales or documents shows zeros on both sides, not blanks.
    EXPECT_EQ(value(rows, "rq", "2026-05-01", "xsje"), QStringLiteral("0.00"));
    EXPECT_EQ(value(rows, "rq", "2026-05-03", "ysje"), QStringLiteral("0.00"));
    EXPECT_EQ(value(rows, "rq", "2026-05-02", "xssl"), QStringLiteral("8.00"));
    // 108 - 21.60 = 86.40; with the net cost of 8 × 8 = 64 this leaves the profit of 22.40 checked
    // below.
    EXPECT_EQ(value(rows, "rq", "2026-05-02", "xsje"), QStringLiteral("86.40"));
    EXPECT_EQ(value(rows, "rq", "2026-05-02", "xscb"), QStringLiteral("64.00"));
    EXPECT_EQ(value(rows, "rq", "2026-05-02", "xslr"), QStringLiteral("22.40"));
    EXPECT_EQ(value(rows, "rq", "2026-05-02", "ysje"), QStringLiteral("86.40"));
    EXPECT_EQ(value(rows, "rq", "2026-05-02", "ssje"), QStringLiteral("78.40"));
    // Still owed is the receivable less what was received, the discount and the prepayment: 86.40
    // - 78.40 - 3 - 2 = 3.
    EXPECT_EQ(value(rows, "rq", "2026-05-02", "qkje"), QStringLiteral("3.00"));
    EXPECT_EQ(value(rows, "rq", "2026-05-02", "yfkje"), QStringLiteral("2.00"));
    EXPECT_EQ(value(rows, "rq", "2026-05-02", "xj"), QStringLiteral("78.40"));
    DataGrid* g = w->PageGrid(0);
    EXPECT_EQ(g->FooterText(0), QStringLiteral("记录数：3")) << "the label and the row count under 日期";
    EXPECT_EQ(footer(g, "xsje"), QStringLiteral("86.40"));
    // The line detail keeps its number and date in place when it scrolls sideways.
    ASSERT_NE(w->DetailGrid(0), nullptr);
    EXPECT_EQ(w->DetailGrid(0)->FrozenColumns(), 2);
    // The chart: one point per day in the grid's order, each value written beside its point, and
    // the line drawn in the points' colours (the markers are hidden).
    w->ShowCharts(true);
    QChart* chart = w->Chart(0);
    ASSERT_NE(chart, nullptr);
    ASSERT_FALSE(chart->series().isEmpty());
    auto* line = qobject_cast<QLineSeries*>(chart->series().first());
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->count(), 3);
    // x is the row's index counted from 0, not a date, so 1 is 2 May; y is that day's sales
    // amount.
    EXPECT_EQ(line->at(1), QPointF(1, 86.4));
    EXPECT_TRUE(line->pointLabelsVisible());
    EXPECT_FALSE(line->pointsVisible());
    EXPECT_EQ(line->pointLabelsFormat(), QStringLiteral("@yPoint"));
    QApplication::processEvents();
    // Each stretch takes the colour of the point it leads to. No stretch leads to point 0, so
    // three points show only colours 1 and 2.
    for (int colour : {1, 2})
        EXPECT_GT(pixelsOf(*w, ChartPointColor(colour)), 20) << "the stretch to point " << colour << " is drawn in its colour";
}

TEST_F(SalesPeriod, OperatorNarrowsTheSummaryButNotTheDetail)
{
    sold("XS1", 4, "1", "10", "1", "5", "2026-05-02 10:00:00", "admin");
    sold("XS2", 4, "2", "10", "1", "5", "2026-05-02 11:00:00", "张三");
    paid("XS1", 1, "10", "10", "0", "0", "2026-05-02 10:00:00", "admin");
    paid("XS2", 1, "20", "20", "0", "0", "2026-05-02 11:00:00", "张三");
    auto w = window(false);
    auto* ops = yytest::child<QComboBox>(w.get(), "OperatorBox");
    // The entry for all operators, admin and 张三 at the least.
    ASSERT_GE(ops->count(), 3);
    EXPECT_EQ(ops->itemText(0), QStringLiteral("所有操作员"));
    // The dates go in before the operator is chosen, because that choice runs the query with
    // whatever dates are set. The single run counted below also shows that setting dates does not
    // query.
    w->SetDates(QDate(2026, 5, 2), QDate(2026, 5, 2));
    choose(ops, QStringLiteral("张三")); // a change runs the query
    TMyADOQuery& rows = w->PageRows(0);
    EXPECT_EQ(w->RunsOfPage(0), 1);
    // Only XS2 is summed; with both operators the quantity would be 3.00 and the amount received
    // 30.00.
    EXPECT_EQ(value(rows, "rq", "2026-05-02", "xssl"), QStringLiteral("2.00"));
    EXPECT_EQ(value(rows, "rq", "2026-05-02", "ssje"), QStringLiteral("20.00"));
    w->PageGrid(0)->SetCurrentSourceRow(0);
    QApplication::processEvents();
    EXPECT_EQ(w->DetailKey(0), QStringLiteral("2026-05-02"));
    ASSERT_NE(w->DetailRows(0), nullptr);
    // XS1 was posted by admin and is missing from the sums above, yet the day's detail still lists
    // it.
    EXPECT_EQ(column(*w->DetailRows(0), "id"), QStringList({"XS1", "XS2"}));
}

TEST_F(SalesPeriod, MonthsAreTheCalendarMonthsThePeriodTouches)
{
    struct Case {
        QDate from, to;
        QStringList keys;
    };
    // The first case catches stepping by whole months from the start date: 31 January leads to 28
    // February and then 28 March, which is past 1 March, and March would be lost.
    const Case cases[] = {
        {{2026, 1, 31}, {2026, 3, 1}, {"2026-01", "2026-02", "2026-03"}},
        {{2025, 12, 15}, {2026, 1, 2}, {"2025-12", "2026-01"}},
        {{2026, 5, 1}, {2026, 5, 31}, {"2026-05"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SalesPeriodKeys(c.from, c.to, true), c.keys) << c.from.toString().toStdString();

    // January's sales show although the period starts on its last day.
    sold("XS1", 4, "3", "10", "1", "5", "2026-01-31 10:00:00");
    sold("XS2", 4, "1", "10", "1", "5", "2026-03-01 10:00:00");
    auto w = window(true);
    w->SetDates(QDate(2026, 1, 31), QDate(2026, 3, 1));
    ASSERT_TRUE(w->RunQuery());
    TMyADOQuery& rows = w->PageRows(0);
    EXPECT_EQ(column(rows, "rq"), QStringList({"2026-01", "2026-02", "2026-03"}));
    EXPECT_EQ(value(rows, "rq", "2026-01", "xsje"), QStringLiteral("30.00"));
    EXPECT_EQ(value(rows, "rq", "2026-03", "xsje"), QStringLiteral("10.00"));
    // The first row is January, so its detail must hold XS1 and leave out the March sale.
    w->PageGrid(0)->SetCurrentSourceRow(0);
    QApplication::processEvents();
    EXPECT_EQ(column(*w->DetailRows(0), "id"), QStringList({"XS1"}));

    // The period menu of months: 本月, 上月, 本年, 所有; each sets both dates and runs the query.
    const QDate endOfMarch(2026, 3, 31);
    // 本月 gives the day itself twice, not the first and last of the month; that is enough because a
    // month row covers its whole month.
    EXPECT_EQ(MonthlyPeriodRange(0, endOfMarch), qMakePair(endOfMarch, endOfMarch));
    // February has no 31st, so the day falls back to the month's last, the 28th in 2026.
    EXPECT_EQ(MonthlyPeriodRange(1, endOfMarch), qMakePair(QDate(2026, 2, 28), QDate(2026, 2, 28)));
    EXPECT_EQ(MonthlyPeriodRange(2, endOfMarch), qMakePair(QDate(2026, 1, 1), endOfMarch));
    EXPECT_EQ(MonthlyPeriodRange(3, endOfMarch), qMakePair(QDate(2000, 1, 1), endOfMarch));
    auto* menu = w->findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->menu();
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    for (QAction* a : menu->actions()) captions << a->text();
    EXPECT_EQ(captions, QStringList({"本月", "上月", "本年", "所有"}));
    menu->actions()[3]->trigger();
    EXPECT_EQ(w->DateFrom(), QDate(2000, 1, 1));
    // One run from the direct call above and one from the menu entry.
    EXPECT_EQ(w->RunsOfPage(0), 2);
    // The menu works from today's date, so the expected number of rows is computed: it grows by
    // one each month, and would be 26 × 12 + 3 = 315 in March 2026.
    EXPECT_EQ(w->PageRows(0).RecordCount(), SalesPeriodKeys(QDate(2000, 1, 1), QDate::currentDate(), true).size());
}

// "本月" on the 20th sets both dates to that day: the month row still sums the whole month, both
// sides, and the row's lines add up to it.
TEST_F(SalesPeriod, AMonthRowSumsItsWholeMonthAndItsLinesAddUpToIt)
{
    sold("XS1", 4, "2", "10", "1", "6", "2026-05-03 10:00:00");
    sold("XS2", 4, "1", "30", "1", "20", "2026-05-20 09:00:00");
    sold("XS3", 4, "5", "10", "1", "6", "2026-06-01 09:00:00"); // the next month stays out
    paid("XS1", 1, "20", "20", "0", "0", "2026-05-03 10:00:00");
    paid("XS2", 1, "30", "10", "0", "0", "2026-05-20 09:00:00");
    auto w = window(true);
    // The period is the 20th alone, so XS1 of the 3rd gets into the row only if the query widens
    // the period to the full month.
    w->SetDates(QDate(2026, 5, 20), QDate(2026, 5, 20));
    ASSERT_TRUE(w->RunQuery());
    TMyADOQuery& rows = w->PageRows(0);
    EXPECT_EQ(column(rows, "rq"), QStringList({"2026-05"}));
    EXPECT_EQ(value(rows, "rq", "2026-05", "xssl"), QStringLiteral("3.00"));
    EXPECT_EQ(value(rows, "rq", "2026-05", "xsje"), QStringLiteral("50.00"));
    // 2 × 6 + 1 × 20 = 32; the June line would have added 30.
    EXPECT_EQ(value(rows, "rq", "2026-05", "xscb"), QStringLiteral("32.00"));
    EXPECT_EQ(value(rows, "rq", "2026-05", "ysje"), QStringLiteral("50.00"));
    // XS1 is paid in full and XS2 has 10 of its 30 paid, which leaves 20.
    EXPECT_EQ(value(rows, "rq", "2026-05", "qkje"), QStringLiteral("20.00"));
    w->PageGrid(0)->SetCurrentSourceRow(0);
    QApplication::processEvents();
    ASSERT_NE(w->DetailRows(0), nullptr);
    TMyADOQuery& lines = *w->DetailRows(0);
    EXPECT_EQ(column(lines, "id"), QStringList({"XS1", "XS2"}));
    // Summed as Currency and compared as text with two decimals, the form the grid's values are
    // read in: 20 + 30 must give "50.00".
    Currency quantity, amount;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        quantity += lines.FieldByName("sl").AsCurrency();
        amount += lines.FieldByName("zje").AsCurrency();
    }
    EXPECT_EQ(quantity.ToString(2), value(rows, "rq", "2026-05", "xssl"));
    EXPECT_EQ(amount.ToString(2), value(rows, "rq", "2026-05", "xsje"));
}

// A chart of 150 days has 150 points, the most recent day's last; only the axis labels thin out.
TEST_F(SalesPeriod, TheChartHasAPointForEveryRowAndThinsOnlyItsLabels)
{
    // Both ends count, so 149 days after 1 January makes 150 days, ending on 30 May.
    const QDate first(2026, 1, 1), last = first.addDays(149);
    sold("XS1", 4, "1", "10", "1", "5", "2026-01-01 10:00:00");
    // The last day sells 70, more than any day between, so a chart that dropped its newest point
    // would be noticed.
    sold("XS2", 4, "7", "10", "1", "5", (last.toString(QStringLiteral("yyyy-MM-dd")) + " 10:00:00").toUtf8().constData());
    // The days between: 10, 20 or 30 each, so that the line goes up and down.
    exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, dzl, Sl, Cb, Date_Time, DW_Name, U_Name)"
         " select 'XD' || g, 4, 'x', 'G1', '主仓', 10, 1, g % 3 + 1, 5,"
         " to_char(date '2026-01-01' + g, 'YYYY-MM-DD') || ' 10:00:00', '散客', 'admin' from generate_series(1, 148) g");
    auto w = window(false);
    w->SetDates(first, last);
    ASSERT_TRUE(w->RunQuery());
    ASSERT_EQ(w->PageRows(0).RecordCount(), 150);
    w->ShowCharts(true);
    QChart* chart = w->Chart(0);
    ASSERT_NE(chart, nullptr);
    auto* line = qobject_cast<QLineSeries*>(chart->series().first());
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->count(), 150);
    EXPECT_FALSE(line->pointLabelsVisible()) << "more points than labels: the values stay in the grid";
    EXPECT_EQ(line->at(0).y(), 10.0);
    // The last index is 149, and 7 × 10 = 70.
    EXPECT_EQ(line->at(149), QPointF(149, 70.0)) << "the most recent day is drawn";
    // Each point in the next chart colour: the colours repeat every nine points.
    for (int i : {0, 1, 8, 9, 149})
        EXPECT_EQ(line->pointConfiguration(i).value(QXYSeries::PointConfiguration::Color).value<QColor>(),
                  ChartPointColor(i % 9))
            << i;
    // Were all the colours alike, the checks on them would prove nothing.
    EXPECT_NE(ChartPointColor(0), ChartPointColor(1));
    // ... and drawn: every one of the nine colours is on the screen.
    QApplication::processEvents();
    // The limit is lower than in the three-day test because the stretches are much shorter: 149 of
    // them share at most 900 pixels, about 6 across for each.
    for (int colour = 0; colour < 9; ++colour)
        EXPECT_GT(pixelsOf(*w, ChartPointColor(colour)), 5) << colour;
    auto* axis = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_LE(axis->count(), kChartLabels);
    EXPECT_EQ(axis->categoriesLabels().value(0), QStringLiteral("2026-01-01"));
    EXPECT_EQ(ChartLabelStep(kChartLabels), 1);
    // Every fourth of 150 points, counted from the first, makes 38 labels.
    EXPECT_EQ(ChartLabelStep(150), 4);
    // By profit: the same 150 points.
    ASSERT_NE(w->findChild<QRadioButton*>(QStringLiteral("ValueRadio1_2")), nullptr);
    w->findChild<QRadioButton*>(QStringLiteral("ValueRadio1_2"))->click();
    // The series is fetched again because the switch may have replaced it, which would leave the
    // old pointer dangling.
    line = qobject_cast<QLineSeries*>(chart->series().first());
    ASSERT_EQ(line->count(), 150);
    // The last day's profit: 70 less a cost of 7 × 5.
    EXPECT_EQ(line->at(149).y(), 35.0);
}

// A month of days at the program's width: each day's label under the chart is written whole,
// side by side where they fit, else turned upright.
TEST_F(SalesPeriod, TheDaysUnderTheChartAreWrittenWhole)
{
    sold("XS1", 4, "1", "10", "1", "5", "2026-01-01 10:00:00");
    auto w = window(false);
    w->resize(1280, 700);
    w->SetDates(QDate(2026, 1, 1), QDate(2026, 1, 31));
    ASSERT_TRUE(w->RunQuery());
    w->ShowCharts(true);
    QApplication::processEvents();
    QChart* chart = w->Chart(0);
    ASSERT_NE(chart, nullptr);
    QAbstractAxis* axis = chart->axes(Qt::Horizontal).value(0);
    ASSERT_NE(axis, nullptr);
    const int labels = 31;
    // The width one day has for its label, read after the events are handled so that the chart is
    // laid out. A plot 1240 pixels wide, for example, would give each of the 31 days 40 pixels.
    const qreal slot = chart->plotArea().width() / labels;
    const int needed = QFontMetrics(axis->labelsFont()).horizontalAdvance(QStringLiteral("2026-01-01"));
    EXPECT_TRUE(axis->labelsAngle() != 0 || slot >= needed) << slot << " px for " << needed;
}

// A few days: every value written beside its point, the highest one too, which the value axis
// leaves room for above it.
TEST_F(SalesPeriod, TheChartLeavesRoomForTheValueOfItsHighestPoint)
{
    sold("XS1", 4, "10", "12", "0.9", "8", "2026-03-03 10:00:00");
    auto w = window(false);
    // The sale is on the last of the three days, so the highest point is at index 2, with 10 × 12
    // × 0.9 = 108.
    w->SetDates(QDate(2026, 3, 1), QDate(2026, 3, 3));
    ASSERT_TRUE(w->RunQuery());
    w->ShowCharts(true);
    QChart* chart = w->Chart(0);
    ASSERT_NE(chart, nullptr);
    auto* line = qobject_cast<QLineSeries*>(chart->series().first());
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->pointLabelsVisible());
    auto* axis = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(line->at(2).y(), 108.0);
    EXPECT_GT(axis->max(), 108.0) << "the value 108 is written above its point, inside the chart";
    // Room is added at the top only: the two days without sales sit on the zero line.
    EXPECT_EQ(axis->min(), 0.0);
}

TEST_F(SalesPeriod, AReversedPeriodIsRefusedAndTheRowsStay)
{
    for (bool monthly : {false, true}) {
        auto w = window(monthly);
        w->SetDates(QDate(2026, 5, 1), QDate(2026, 5, 2));
        ASSERT_TRUE(w->RunQuery());
        // Two rows in the daily report, one in the monthly; the refused query must leave them as
        // they are.
        const int shownRows = w->PageRows(0).RecordCount();
        // Both dates in May, the second on an earlier day: refused in the monthly report too.
        w->SetDates(QDate(2026, 5, 20), QDate(2026, 5, 10));
        // The answer has to be waiting before the query runs, because the box comes up inside that
        // call.
        boxes.answer(QMessageBox::Ok);
        EXPECT_FALSE(w->RunQuery());
        // The script is shared by both passes of the loop, so the monthly pass sees the daily
        // pass's box as well.
        ASSERT_EQ(boxes.shown().size(), monthly ? 2u : 1u);
        EXPECT_EQ(boxes.shown().back().text, QStringLiteral("开始日期不能大于截止日期！"));
        EXPECT_EQ(boxes.shown().back().caption, QStringLiteral("系统信息"));
        EXPECT_EQ(w->PageRows(0).RecordCount(), shownRows);
        // A refused query does not count as a run.
        EXPECT_EQ(w->RunsOfPage(0), 1);
    }
}

} // namespace
} // namespace analysistest
