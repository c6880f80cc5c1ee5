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

} // namespace yybench

template <typename PostOne>
void RunPostingSeries(benchmark::State& state, int count, int window, const std::string& unit, PostOne post,
                      int warmUp = yybench::kSeriesWarmUp,
                      QSqlDatabase db = QSqlDatabase::database(kMainConnection, false))
{
    double first = 0, last = 0, total = 0;
    std::vector<double> firstEach, lastEach, firstCpu, lastCpu;
    double pagesAt[4] = {-1, -1, -1, -1}; // at the start and end of the first window, and of the last
    QFile times(qEnvironmentVariable("YY_SERIES_TIMES"));
    const bool keepTimes = !times.fileName().isEmpty() && times.open(QIODevice::Append | QIODevice::Text);
    const int server = yybench::ServerPid(db);
    bool cpuKnown = yybench::ProcessCpuNs(server) >= 0;
    const yybench::QuietCheckpoints quiet(db);
    for (auto _ : state) {
        for (int n = 0; n < warmUp; ++n) post();
        for (int n = 0; n < count; ++n) {
            if (n == 0) pagesAt[0] = yybench::DatabasePages(db);
            if (n == count - window) pagesAt[2] = yybench::DatabasePages(db);
            const qint64 serverBefore = cpuKnown ? yybench::ProcessCpuNs(server) : 0;
            const qint64 clientBefore = yybench::ThreadCpuNs();
            QElapsedTimer t;
            t.start();
            post();
            const double ms = t.nsecsElapsed() / 1e6;
            const qint64 clientNs = yybench::ThreadCpuNs() - clientBefore;
            const qint64 serverAfter = cpuKnown ? yybench::ProcessCpuNs(server) : -1;
            if (serverAfter < 0) cpuKnown = false;
            const double cpuMs = (clientNs + (serverAfter - serverBefore)) / 1e6;
            total += ms;
            if (keepTimes)
                times.write(QStringLiteral("%1\t%2\t%3\t%4\n").arg(QString::fromStdString(unit)).arg(n)
                                .arg(ms, 0, 'f', 3).arg(cpuMs, 0, 'f', 3).toUtf8());
            if (n < window) {
                first += ms;
                firstEach.push_back(ms);
                firstCpu.push_back(cpuMs);
            }
            if (n >= count - window) {
                last += ms;
                lastEach.push_back(ms);
                lastCpu.push_back(cpuMs);
            }
            if (n == window - 1) pagesAt[1] = yybench::DatabasePages(db);
            if (n == count - 1) pagesAt[3] = yybench::DatabasePages(db);
        }
        state.SetIterationTime(total / 1000.0);
    }
    const double firstMedian = yybench::Median(firstEach);
    const double lastMedian = yybench::Median(lastEach);
    state.counters["first" + std::to_string(window) + "_ms_per_" + unit] = first / window;
    state.counters["last" + std::to_string(window) + "_ms_per_" + unit] = last / window;
    state.counters["last_over_first_mean"] = first > 0 ? last / first : 0;
    state.counters["first_median_ms"] = firstMedian;
    state.counters["last_median_ms"] = lastMedian;
    state.counters["last_over_first"] = firstMedian > 0 ? lastMedian / firstMedian : 0;
    const double firstP10 = yybench::Percentile(firstEach, 0.1);
    const double lastP10 = yybench::Percentile(lastEach, 0.1);
    state.counters["first_p10_ms"] = firstP10;
    state.counters["last_p10_ms"] = lastP10;
    state.counters["p10_last_over_first"] = firstP10 > 0 ? lastP10 / firstP10 : 0;
    state.counters["warm_up"] = warmUp;
    state.counters["quiet_checkpoints"] = quiet.Set() ? 1 : 0;
    if (cpuKnown) {
        const double firstCpuMedian = yybench::Median(firstCpu);
        const double lastCpuMedian = yybench::Median(lastCpu);
        state.counters["first_median_cpu_ms"] = firstCpuMedian;
        state.counters["last_median_cpu_ms"] = lastCpuMedian;
        state.counters["cpu_last_over_first"] = firstCpuMedian > 0 ? lastCpuMedian / firstCpuMedian : 0;
    }
    if (*std::min_element(std::begin(pagesAt), std::end(pagesAt)) >= 0) {
        const double firstPages = (pagesAt[1] - pagesAt[0]) / window;
        const double lastPages = (pagesAt[3] - pagesAt[2]) / window;
        state.counters["first_pages_per_" + unit] = firstPages;
        state.counters["last_pages_per_" + unit] = lastPages;
        state.counters["pages_last_over_first"] = firstPages > 0 ? lastPages / firstPages : 0;
    }
    yybench::ReportScale(state);
}
