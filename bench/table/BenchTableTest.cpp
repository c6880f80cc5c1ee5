// The table `make bench` ends with, from a small set of results.
#include "BenchTable.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace benchtable;

namespace {

// Two programs' output as Google Benchmark writes it: paired runs, a series, a search in
// microseconds, a failed run and an aggregate that must be ignored.
const char* kSale = R"({
  "context": {"date": "today"},
  "benchmarks": [
    {"name": "RunPosting/1/iterations:400/manual_time", "run_type": "iteration", "real_time": 5.0,
     "time_unit": "ms", "ours_median_ms": 3.0, "bare_median_ms": 2.0,
     "scale_goods": 100000, "scale_sales": 200000, "scale_movements": 1000000},
    {"name": "RunPosting/0/iterations:400/manual_time", "run_type": "iteration", "real_time": 5.0,
     "time_unit": "ms", "ours_median_ms": 5.0, "bare_median_ms": 2.0,
     "scale_goods": 0, "scale_sales": 0, "scale_movements": 0},
    {"name": "RunPosting/0/iterations:400/manual_time_mean", "run_type": "aggregate", "real_time": 5.0,
     "time_unit": "ms", "ours_median_ms": 1.0, "bare_median_ms": 2.0},
    {"name": "RunSeries/iterations:1/manual_time", "run_type": "iteration", "real_time": 900,
     "time_unit": "ms", "first_median_ms": 2.0, "last_median_ms": 2.6, "pages_last_over_first": 1.004},
    {"name": "RunBroken/iterations:1", "run_type": "iteration", "error_occurred": true,
     "error_message": "a run failed"},
    {"name": "RunImport/iterations:3/manual_time", "run_type": "iteration", "real_time": 3.1,
     "time_unit": "s", "ours_s": 3.0, "bare_s": 2.0}
  ]
})";

// Times in microseconds and no median counters: 42000 has to come out as 42 ms, and the second
// benchmark serves as the "@" bare side of the first.
const char* kSearch = R"({"benchmarks": [
    {"name": "BM_Search/min_time:2.000/real_time", "run_type": "iteration", "real_time": 42000,
     "time_unit": "us"},
    {"name": "BM_SearchBare/min_time:2.000/real_time", "run_type": "iteration", "real_time": 30000,
     "time_unit": "us"}]})";

// Puts the parsed outputs under the program names the targets use. There is no "stock" entry,
// which is what makes the RunStock target a program that did not report.
QMap<QString, QVector<Result>> Results()
{
    QMap<QString, QVector<Result>> m;
    QString error;
    m.insert(QStringLiteral("sale"), ReadResults(kSale, &error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    m.insert(QStringLiteral("search"), ReadResults(kSearch, &error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return m;
}

const char* kTargets = "# program\tname\tkind\ttarget\toperation\n"
                       "sale\tRunPosting/*\tratio\t2\tsale posting\n"
                       "sale\tRunSeries\tseries\t1.2\t1,000 sales in a row\n"
                       "sale\tRunBroken\tms\t10\tbroken\n"
                       "search\tBM_Search\tms\t50\tsearch, first page\t-\t-\t100k goods\n"
                       "search\tBM_Search\tratio\t1.5\tsearch against bare (not paired)\treal_time\t@BM_SearchBare\n"
                       "sale\tRunImport\tratio\t1.2\timport in seconds\tours_s\tbare_s\n"
                       "sale\tRunSeries\tinfo\t-\tthe whole row of sales\n"
                       "sale\tRunGone\tratio\t2\tnever run\n"
                       "stock\tRunStock\tratio\t2\tprogram that did not run\n";

// No figure (NaN) is written as -1 in the expected rows.
bool Same(double actual, double expected)
{
    // NaN is not equal even to itself, so it needs isnan. The small tolerance absorbs rounding in
    // quotients such as 2.6 / 2.0.
    return expected == -1 ? std::isnan(actual) : std::abs(actual - expected) < 1e-9;
}

} // namespace

// Runs the whole path from text to table. Rows come in the order of the targets, and within a
// pattern in the order of the program's output, so the checks below can go by index.
TEST(BenchTable, EveryTargetBecomesARowWithItsOutcome)
{
    QStringList errors;
    const QVector<Target> targets = ReadTargets(QString::fromUtf8(kTargets), &errors);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QVector<Row> rows = Join(targets, Results());

    // The value is the quotient for ratio and series rows, and the time itself for ms and info
    // rows.
    struct Expected {
        const char* name;
        double ours, bare, value;
        Outcome outcome;
        const char* scale;
    };
    // RunPosting/0 must come from its iteration run: 5.0 / 2.0 is 2.5 and fails, while the
    // aggregate's 1.0 / 2.0 would have passed. RunImport's counters are in seconds, so 3.0 becomes
    // 3000 ms.
    const Expected expected[] = {
        {"RunPosting/1", 3.0, 2.0, 1.5, Outcome::Pass, "100k goods, 200k sales, 1M movements"},
        {"RunPosting/0", 5.0, 2.0, 2.5, Outcome::Fail, "empty set"},
        {"RunSeries", 2.6, 2.0, 1.3, Outcome::Fail, ""},
        {"RunBroken", -1, -1, -1, Outcome::Missing, ""},
        {"BM_Search", 42.0, -1, 42.0, Outcome::Pass, "100k goods"},
        {"BM_Search", 42.0, 30.0, 1.4, Outcome::Pass, ""},
        {"RunImport", 3000.0, 2000.0, 1.5, Outcome::Fail, ""},
        {"RunSeries", 900.0, -1, 900.0, Outcome::Info, ""},
        {"RunGone", -1, -1, -1, Outcome::Missing, ""},
        {"RunStock", -1, -1, -1, Outcome::Missing, ""},
    };
    // Fatal on purpose of the loop below, which indexes both lists by the same number.
    ASSERT_EQ(rows.size(), int(std::size(expected)));
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(rows[i].name, QString::fromLatin1(expected[i].name));
        EXPECT_TRUE(Same(rows[i].ours, expected[i].ours)) << rows[i].ours;
        EXPECT_TRUE(Same(rows[i].bare, expected[i].bare)) << rows[i].bare;
        EXPECT_TRUE(Same(rows[i].value, expected[i].value)) << rows[i].value;
        EXPECT_EQ(rows[i].outcome, expected[i].outcome);
        EXPECT_EQ(rows[i].scale, QString::fromUtf8(expected[i].scale));
    }
    // Row 3 is RunBroken; its reason must carry the benchmark's own error message.
    EXPECT_TRUE(rows[3].why.contains(QStringLiteral("a run failed")));
    // A series' pages per run, last window over first, beside its times; only on the series row.
    EXPECT_TRUE(Same(rows[2].pages, 1.004)) << rows[2].pages;
    // Row 7 is the same benchmark as row 2, but asked for as info, so the page figure in its
    // result must not be taken over.
    EXPECT_TRUE(Same(rows[7].pages, -1)) << rows[7].pages;

    // Checks the text only in parts, so column widths can change freely. The page figure 1.004 is
    // printed with two decimals, as 1.00.
    const QString table = Format(rows);
    EXPECT_TRUE(table.contains(QStringLiteral("sale/RunPosting/0")));
    EXPECT_TRUE(table.contains(QStringLiteral("series <= 1.2")));
    EXPECT_TRUE(table.contains(QStringLiteral("| FAIL (pages 1.00) ")));
    EXPECT_EQ(table.count(QStringLiteral("(pages ")), 1);
    // Passing are RunPosting/1 and both BM_Search rows; failing are RunPosting/0, the RunSeries
    // target and RunImport; missing are RunBroken, RunGone and RunStock.
    EXPECT_TRUE(table.contains(QStringLiteral("10 rows: 3 pass, 3 fail, 3 missing, 1 without a target")));
}

// The first three lines each break one rule: an unknown kind, a target that is no number, and four
// fields where five are needed. The good line comes last, to show that reading goes on after
// errors.
TEST(BenchTable, UnreadableTargetLinesAreNamedAndSkipped)
{
    QStringList errors;
    const auto targets = ReadTargets(QStringLiteral("sale\tRunX\tfast\t2\tx\n"
                                                    "sale\tRunY\tratio\tlots\ty\n"
                                                    "sale\tRunZ\tratio\t2\n"
                                                    "sale\tRunOk\tratio\t2\tok\n"),
                                     &errors);
    // Stops the test here if the count is off, since the next line reads the first element.
    ASSERT_EQ(targets.size(), 1);
    EXPECT_EQ(targets[0].name, QStringLiteral("RunOk"));
    ASSERT_EQ(errors.size(), 3);
    // Line numbers start at 1, not 0.
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("line 1:")));
}

// Covers the two halves of matching a target to a result: the name is first stripped of settings,
// then compared with the pattern.
TEST(BenchTable, NamesLoseTheirSettingsAndStarsMatchAnyText)
{
    EXPECT_EQ(BareName(QStringLiteral("RunView/1/2/0/iterations:3/manual_time")), QStringLiteral("RunView/1/2/0"));
    EXPECT_EQ(BareName(QStringLiteral("BM_X/min_time:2.000/real_time")), QStringLiteral("BM_X"));
    EXPECT_TRUE(NameMatches(QStringLiteral("RunView/*/*/0"), QStringLiteral("RunView/1/2/0")));
    // A star stays within one part: "bare/3" is two parts, so a single star can't cover it.
    EXPECT_FALSE(NameMatches(QStringLiteral("Search/Sale/*"), QStringLiteral("Search/Sale/bare/3")));
    EXPECT_TRUE(NameMatches(QStringLiteral("Run.X"), QStringLiteral("Run.X")));
    // The dot must be taken literally; unescaped it would match the "a".
    EXPECT_FALSE(NameMatches(QStringLiteral("Run.X"), QStringLiteral("RunaX")));
    // The pattern has to cover the whole name, so a benchmark with arguments is not found by its
    // bare function name.
    EXPECT_FALSE(NameMatches(QStringLiteral("RunView"), QStringLiteral("RunView/1")));
}
