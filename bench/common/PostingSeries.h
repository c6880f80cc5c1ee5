#pragma once
// Postings in a row on a growing ledger: `warmUp` runs first, not timed (a freshly copied set is read
// from disk into the server's cache and the statements are prepared then, which would make the first
// runs slow and hide a cost that grows), then `count` runs, each timed on its own. Reported for the
// first and the last `window` of the timed runs:
//   first_median_ms, last_median_ms   the median milliseconds of one run in each window, and
//   last_over_first                   their ratio: what the table compares with the target, so that a
//                                     posting that slows down as the ledger grows shows as > 1 while
//                                     a few runs slowed by a busy machine do not move it;
//   first<window>_ms_per_<unit>, last<window>_ms_per_<unit>, last_over_first_mean
//                                     the means, for comparison with the figures of earlier runs;
// and the scale of the data it ran on.

#include "bench/common/PairedTiming.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace yybench {

// Runs before the clock of every series.
inline constexpr int kSeriesWarmUp = 100;

} // namespace yybench

template <typename PostOne>
void RunPostingSeries(benchmark::State& state, int count, int window, const std::string& unit, PostOne post,
                      int warmUp = yybench::kSeriesWarmUp)
{
    double first = 0, last = 0, total = 0;
    std::vector<double> firstEach, lastEach;
    for (auto _ : state) {
        for (int n = 0; n < warmUp; ++n) post();
        for (int n = 0; n < count; ++n) {
            QElapsedTimer t;
            t.start();
            post();
            const double ms = t.nsecsElapsed() / 1e6;
            total += ms;
            if (n < window) {
                first += ms;
                firstEach.push_back(ms);
            }
            if (n >= count - window) {
                last += ms;
                lastEach.push_back(ms);
            }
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
    state.counters["warm_up"] = warmUp;
    yybench::ReportScale(state);
}
