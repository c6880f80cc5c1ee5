#pragma once
// The one table `make bench` ends with: every row of the targets file joined with the results the
// benchmark programs wrote (Google Benchmark's JSON, one file per program, bench_<name>.json), as
// operation, ours (median), bare (median), ratio, target, pass/fail (a series with the pages the
// server read per run, last window over first) and the scale it ran on.
//
// The targets file has one row per line, fields separated by tabs ('#' starts a comment line):
//   program   the benchmark program without its "bench_" (sale, transfer, ...)
//   name      the benchmark's name without its settings ("RunSheet/1"); '*' matches any text within
//             one part between slashes, and every benchmark it matches makes a row of its own
//   kind      ratio   ours / bare ≤ target (both paired in one run)
//             series  the last operations of a long row / the first ones ≤ target
//             ms      ours ≤ target milliseconds
//             info    shown without a target (the target field is ignored)
//   target    the number
//   operation the operation in words
//   ours      (optional, "-" for the default) the counter holding ours in milliseconds (a name
//             ending in "_s" holds seconds); default ours_median_ms (ratio), last_median_ms
//             (series), the benchmark's own time (ms, info)
//   bare      (optional) the counter holding bare; default bare_median_ms (ratio),
//             first_median_ms (series); none for ms and info. "@Name" takes the own time of the
//             program's benchmark Name (not paired: the operation should say so)
//   scale     (optional) the data it ran on in words, for benchmarks that build sets of their own;
//             else the scale the benchmark reports (bench/common/PairedTiming.h, ReportScale)

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVector>
#include <limits>

namespace benchtable {

enum class Kind { Ratio, Series, Ms, Info };

struct Target {
    QString program;
    QString name;
    Kind kind = Kind::Ratio;
    double target = 0;
    QString operation;
    QString oursCounter;
    QString bareCounter;
    QString scale;
};

// The targets of the text; a line it cannot read goes to *errors (with its number) and is skipped.
QVector<Target> ReadTargets(const QString& text, QStringList* errors);

// One benchmark's results as the program wrote them.
struct Result {
    QString name;  // without settings: "RunSheet/1"
    QJsonObject fields;
    double load = -1; // the machine's load when its program started, -1 when unknown
};

// The benchmarks of one program's JSON output; a benchmark repeated keeps its first run.
QVector<Result> ReadResults(const QByteArray& json, QString* error);

// A benchmark's name without the settings Google Benchmark adds ("iterations:300", "manual_time", ...).
QString BareName(const QString& fullName);

// '*' matches any text within one part between slashes (also none); everything else matches itself.
bool NameMatches(const QString& pattern, const QString& name);

enum class Outcome { Pass, Fail, Missing, Info };

struct Row {
    QString program;
    QString name;
    QString operation;
    Kind kind = Kind::Ratio;
    // NaN where there is no figure.
    double ours = std::numeric_limits<double>::quiet_NaN();  // ms
    double bare = std::numeric_limits<double>::quiet_NaN();  // ms
    double value = std::numeric_limits<double>::quiet_NaN(); // the ratio (ratio, series) or ours (ms, info)
    double target = 0;
    // A series: the pages the server read per run in its last window over its first (the work,
    // which the machine's load does not change: beside a failing time it tells the machine from the
    // program); NaN when the benchmark did not report them.
    double pages = std::numeric_limits<double>::quiet_NaN();
    Outcome outcome = Outcome::Missing;
    QString why;   // for a missing row: what was missing
    QString scale; // the data it ran on
    double load = -1;
};

// The rows of the table: each target against the results by program (the map's key: "sale", ...).
QVector<Row> Join(const QVector<Target>& targets, const QMap<QString, QVector<Result>>& results);

// The table as text, with a closing line counting passing, failing and missing rows.
QString Format(const QVector<Row>& rows);

// "100k goods, 200k sales" and the like from a result's scale counters; empty when it has none.
QString ScaleOf(const QJsonObject& fields);

} // namespace benchtable
