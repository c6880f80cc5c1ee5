#pragma once
// Postings in a row on a growing ledger: `warmUp` runs first, not timed (a freshly copied set is read
// from disk into the server's cache and the statements are prepared then, which would make the first
// runs slow and hide a cost that grows), then `count` runs, each timed on its own. The benchmarks'
// cluster keeps little WAL, so under a series it starts a checkpoint every few seconds, and after each
// one every page a posting touches first is written whole into the WAL: a window's times would depend
// on where it falls in that cycle, not on the ledger. For the series the server is given room for its
// WAL and starts from a checkpoint (before the warm-up); the settings are put back afterwards (see
// QuietCheckpoints; a server that does not allow it runs the series as it is). Reported for the
// first and the last `window` of the timed runs:
//   first_median_ms, last_median_ms   the median milliseconds of one run in each window, and
//   last_over_first                   their ratio: what the table compares with the target;
//   first<window>_ms_per_<unit>, last<window>_ms_per_<unit>, last_over_first_mean
//                                     the means, for comparison with the figures of earlier runs;
//   first_p10_ms, last_p10_ms, p10_last_over_first
//                                     the tenth percentile of the wall times of each window, and
//                                     their ratio: other processes only ever add to a run's time, so
//                                     the fast tenth is nearer what a run itself costs (on the shared
//                                     machine whole stretches of a hundred runs still ran up to twice
//                                     as long, in processor time too, with no trend over the series;
//                                     compare YY_SERIES_TIMES hundred by hundred before believing a
//                                     failing row);
//   first_median_cpu_ms, last_median_cpu_ms, cpu_last_over_first
//                                     the same for the processor time one run took in this thread
//                                     and in the server process of `db` (the connection the
//                                     postings run on): work, without the time spent waiting for a
//                                     processor, so that on a busy machine a cost that grows still
//                                     shows while the wall times follow the load;
//   first_pages_per_<unit>, last_pages_per_<unit>, pages_last_over_first
//                                     the pages of the database the server read or found in its
//                                     cache for one run of each window (the server's counts of the
//                                     database, handed in at each edge of a window): the work a run
//                                     asks of the server, whatever else the machine does. A plan that
//                                     scans the rows the series adds (a plan kept from a moment a
//                                     table was empty, a statement reading the day's documents or a
//                                     goods' lots) raises it with every run, while a busy machine
//                                     leaves it as it is. The times of a window taken twenty seconds
//                                     after the other move with the load in between (on the shared
//                                     machine the medians of one series fell from 24 to 14 ms as the
//                                     load fell, processor time with them, while in every series
//                                     measured the pages of a run stayed within 1% when nothing grew
//                                     and rose 1.6x with a plan that scanned the count sheets): a
//                                     failing time ratio whose pages stay flat is the machine, one
//                                     whose pages grow is the program. Other processes working in the
//                                     same database (an autovacuum) are counted too, which only adds;
// and the scale of the data it ran on. With YY_SERIES_TIMES set to a file name, every timed run's
// wall and processor milliseconds are appended to that file, one run a line (for a closer look).

#include "bench/common/PairedTiming.h"
#include "core/db/TMyADOQuery.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <numeric>
#include <ctime>
#include <string>
#include <vector>

namespace yybench {

// Runs before the clock of every series.
inline constexpr int kSeriesWarmUp = 100;

// Nanoseconds of processor time this thread has used.
inline qint64 ThreadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Nanoseconds of processor time the process pid (a server process on this machine) has used;
// -1 when it cannot be read.
inline qint64 ProcessCpuNs(int pid)
{
    if (pid <= 0) return -1;
    QFile f(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    bool ok = false;
    const qint64 ns = f.readAll().split(' ').value(0).toLongLong(&ok);
    return ok ? ns : -1;
}

// While it lives, the server of db starts no checkpoint for the amount of WAL written or the time
// passed (the series writes some hundred megabytes at most), beginning from a fresh checkpoint.
class QuietCheckpoints {
public:
    explicit QuietCheckpoints(QSqlDatabase db) : m_db(db)
    {
        QSqlQuery q(m_db);
        m_set = q.exec(QStringLiteral("alter system set max_wal_size = '8GB'")) &&
                q.exec(QStringLiteral("alter system set checkpoint_timeout = '1h'")) &&
                q.exec(QStringLiteral("select pg_reload_conf()"));
        q.exec(QStringLiteral("checkpoint"));
    }
    ~QuietCheckpoints()
    {
        if (!m_set) return;
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("alter system reset max_wal_size"));
        q.exec(QStringLiteral("alter system reset checkpoint_timeout"));
        q.exec(QStringLiteral("select pg_reload_conf()"));
        q.exec(QStringLiteral("checkpoint"));
    }
    bool Set() const { return m_set; }
    QuietCheckpoints(const QuietCheckpoints&) = delete;
    QuietCheckpoints& operator=(const QuietCheckpoints&) = delete;

private:
    QSqlDatabase m_db;
    bool m_set = false;
};

// The value below which the fraction p of v lies (linear between neighbours).
inline double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double k = (v.size() - 1) * p;
    const size_t f = size_t(k);
    const size_t c = std::min(f + 1, v.size() - 1);
    return v[f] + (v[c] - v[f]) * (k - f);
}

// Pages of db's database the server has read or found in its cache so far, counting every process
// working in it, with this session's own counts handed in first; -1 when the server cannot tell.
inline double DatabasePages(QSqlDatabase db)
{
    QSqlQuery q(db);
    // The counts of a session reach the shared ones when it goes idle, at most once a second unless
    // asked: this asks for the end of this statement.
    if (!q.exec(QStringLiteral("select pg_stat_force_next_flush()"))) return -1;
    if (!q.exec(QStringLiteral("select blks_hit + blks_read from pg_stat_database where datname = current_database()")) ||
        !q.next())
        return -1;
    return q.value(0).toDouble();
}

// The server process of db's session.
inline int ServerPid(QSqlDatabase db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("select pg_backend_pid()")) && q.next() ? q.value(0).toInt() : 0;
}

// The timed runs of the two windows of a series, and what is reported of them.
struct SeriesWindows {
    std::vector<double> firstEach, lastEach;  // wall milliseconds of each run
    std::vector<double> firstCpu, lastCpu;    // processor milliseconds of each run (client and server)
    bool cpuKnown = true;
    double firstPages = -1, lastPages = -1;   // database pages of the whole window; -1 when unknown
};

// The wall and processor milliseconds of one timed run.
struct RunTimes {
    double ms;
    double cpuMs;
};

// One timed run: post() on the connection whose server process is `server` (its times also written
// to `times`, when it is open, as run n of `unit`).
template <typename PostOne>
RunTimes TimedRun(PostOne& post, int server, bool& cpuKnown, QFile& times, const std::string& unit, int n)
{
    const qint64 serverBefore = cpuKnown ? ProcessCpuNs(server) : 0;
    const qint64 clientBefore = ThreadCpuNs();
    QElapsedTimer t;
    t.start();
    post();
    const double ms = t.nsecsElapsed() / 1e6;
    const qint64 clientNs = ThreadCpuNs() - clientBefore;
    const qint64 serverAfter = cpuKnown ? ProcessCpuNs(server) : -1;
    if (serverAfter < 0) cpuKnown = false;
    const double cpuMs = (clientNs + (serverAfter - serverBefore)) / 1e6;
    if (times.isOpen())
        times.write(QStringLiteral("%1\t%2\t%3\t%4\n").arg(QString::fromStdString(unit)).arg(n)
                        .arg(ms, 0, 'f', 3).arg(cpuMs, 0, 'f', 3).toUtf8());
    return {ms, cpuMs};
}

// Keeps a run's times in a window.
inline double Keep(RunTimes r, std::vector<double>& wall, std::vector<double>& cpu)
{
    wall.push_back(r.ms);
    cpu.push_back(r.cpuMs);
    return r.ms;
}

// The file every timed run is appended to when YY_SERIES_TIMES names one (closed otherwise).
inline void OpenSeriesTimes(QFile& times)
{
    times.setFileName(qEnvironmentVariable("YY_SERIES_TIMES"));
    if (!times.fileName().isEmpty()) times.open(QIODevice::Append | QIODevice::Text);
}

inline void ReportSeries(benchmark::State& state, int window, const std::string& unit, SeriesWindows w, int warmUp,
                         bool quietCheckpoints)
{
    auto sum = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    const double first = sum(w.firstEach), last = sum(w.lastEach);
    state.counters["first" + std::to_string(window) + "_ms_per_" + unit] = first / window;
    state.counters["last" + std::to_string(window) + "_ms_per_" + unit] = last / window;
    state.counters["last_over_first_mean"] = first > 0 ? last / first : 0;
    const double firstP10 = Percentile(w.firstEach, 0.1);
    const double lastP10 = Percentile(w.lastEach, 0.1);
    const double firstMedian = Median(w.firstEach);
    const double lastMedian = Median(w.lastEach);
    state.counters["first_median_ms"] = firstMedian;
    state.counters["last_median_ms"] = lastMedian;
    state.counters["last_over_first"] = firstMedian > 0 ? lastMedian / firstMedian : 0;
    state.counters["first_p10_ms"] = firstP10;
    state.counters["last_p10_ms"] = lastP10;
    state.counters["p10_last_over_first"] = firstP10 > 0 ? lastP10 / firstP10 : 0;
    state.counters["warm_up"] = warmUp;
    state.counters["quiet_checkpoints"] = quietCheckpoints ? 1 : 0;
    if (w.cpuKnown) {
        const double firstCpuMedian = Median(w.firstCpu);
        const double lastCpuMedian = Median(w.lastCpu);
        state.counters["first_median_cpu_ms"] = firstCpuMedian;
        state.counters["last_median_cpu_ms"] = lastCpuMedian;
        state.counters["cpu_last_over_first"] = firstCpuMedian > 0 ? lastCpuMedian / firstCpuMedian : 0;
    }
    if (w.firstPages >= 0 && w.lastPages >= 0) {
        const double firstPages = w.firstPages / window;
        const double lastPages = w.lastPages / window;
        state.counters["first_pages_per_" + unit] = firstPages;
        state.counters["last_pages_per_" + unit] = lastPages;
        state.counters["pages_last_over_first"] = firstPages > 0 ? lastPages / firstPages : 0;
    }
    ReportScale(state);
}

} // namespace yybench

template <typename PostOne>
void RunPostingSeries(benchmark::State& state, int count, int window, const std::string& unit, PostOne post,
                      int warmUp = yybench::kSeriesWarmUp,
                      QSqlDatabase db = QSqlDatabase::database(kMainConnection, false))
{
    yybench::SeriesWindows w;
    double pagesAt[4] = {-1, -1, -1, -1}; // at the start and end of the first window, and of the last
    QFile times;
    yybench::OpenSeriesTimes(times);
    const int server = yybench::ServerPid(db);
    w.cpuKnown = yybench::ProcessCpuNs(server) >= 0;
    const yybench::QuietCheckpoints quiet(db);
    for (auto _ : state) {
        double total = 0;
        for (int n = 0; n < warmUp; ++n) post();
        for (int n = 0; n < count; ++n) {
            if (n == 0) pagesAt[0] = yybench::DatabasePages(db);
            if (n == count - window) pagesAt[2] = yybench::DatabasePages(db);
            const yybench::RunTimes r = yybench::TimedRun(post, server, w.cpuKnown, times, unit, n);
            total += r.ms;
            if (n < window) yybench::Keep(r, w.firstEach, w.firstCpu);
            if (n >= count - window) yybench::Keep(r, w.lastEach, w.lastCpu);
            if (n == window - 1) pagesAt[1] = yybench::DatabasePages(db);
            if (n == count - 1) pagesAt[3] = yybench::DatabasePages(db);
        }
        state.SetIterationTime(total / 1000.0);
    }
    if (*std::min_element(std::begin(pagesAt), std::end(pagesAt)) >= 0) {
        w.firstPages = pagesAt[1] - pagesAt[0];
        w.lastPages = pagesAt[3] - pagesAt[2];
    }
    yybench::ReportSeries(state, window, unit, std::move(w), warmUp, quiet.Set());
}

// The same series with its two windows timed at the same moments: the ledger as it stands after the
// warm-up (`early`, on one copy of the set) and as it stands after `count - window` more postings
// (`late`, on another copy), posted in turn, each window's `window` runs alternating which goes
// first. A series on one copy times its first and its last window some seconds apart, and on a
// shared machine the load in between moves the times of small postings by more than the target's
// margin; here a change of load falls on both windows alike, so the ratio shows only what the
// longer ledger costs. The counters are those of RunPostingSeries, with `interleaved` 1.
template <typename PostEarly, typename PostLate>
void RunInterleavedSeries(benchmark::State& state, int count, int window, const std::string& unit,
                          PostEarly postEarly, QSqlDatabase early, PostLate postLate, QSqlDatabase late,
                          int warmUp = yybench::kSeriesWarmUp)
{
    yybench::SeriesWindows w;
    QFile times;
    yybench::OpenSeriesTimes(times);
    const int earlyServer = yybench::ServerPid(early);
    const int lateServer = yybench::ServerPid(late);
    w.cpuKnown = yybench::ProcessCpuNs(earlyServer) >= 0 && yybench::ProcessCpuNs(lateServer) >= 0;
    // One server holds both copies: quiet checkpoints for one are quiet for both.
    const yybench::QuietCheckpoints quiet(early);
    for (auto _ : state) {
        for (int n = 0; n < warmUp; ++n) {
            postEarly();
            postLate();
        }
        for (int n = 0; n < count - window; ++n) postLate();
        const double earlyPages = yybench::DatabasePages(early);
        const double latePages = yybench::DatabasePages(late);
        double total = 0;
        for (int n = 0; n < window; ++n) {
            auto runEarly = [&] {
                total += yybench::Keep(yybench::TimedRun(postEarly, earlyServer, w.cpuKnown, times, unit, n),
                                       w.firstEach, w.firstCpu);
            };
            auto runLate = [&] {
                total += yybench::Keep(
                    yybench::TimedRun(postLate, lateServer, w.cpuKnown, times, unit, count - window + n), w.lastEach,
                    w.lastCpu);
            };
            if (n % 2 == 0) {
                runEarly();
                runLate();
            } else {
                runLate();
                runEarly();
            }
        }
        const double earlyPagesAfter = yybench::DatabasePages(early);
        const double latePagesAfter = yybench::DatabasePages(late);
        if (earlyPages >= 0 && latePages >= 0 && earlyPagesAfter >= 0 && latePagesAfter >= 0) {
            w.firstPages = earlyPagesAfter - earlyPages;
            w.lastPages = latePagesAfter - latePages;
        }
        state.SetIterationTime(total / 1000.0);
    }
    state.counters["interleaved"] = 1;
    yybench::ReportSeries(state, window, unit, std::move(w), warmUp, quiet.Set());
}
