#pragma once
// Postings in a row: each run of `post` is timed, and the mean of the first and of the last `window`
// runs are reported, so a posting that slows down as the ledger grows shows as last_over_first > 1.
// For the table `make bench` prints: the median milliseconds of the first and of the last window
// (first_median_ms, last_median_ms) and the scale of the data it ran on.

#include "bench/common/PairedTiming.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

template <typename PostOne>
void RunPostingSeries(benchmark::State& state, int count, int window, const std::string& unit, PostOne post)
{
    double first = 0, last = 0, total = 0;
    std::vector<double> firstEach, lastEach;
    for (auto _ : state) {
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
    state.counters["first" + std::to_string(window) + "_ms_per_" + unit] = first / window;
    state.counters["last" + std::to_string(window) + "_ms_per_" + unit] = last / window;
    state.counters["last_over_first"] = first > 0 ? last / first : 0;
    state.counters["first_median_ms"] = yybench::Median(firstEach);
    state.counters["last_median_ms"] = yybench::Median(lastEach);
    yybench::ReportScale(state);
}
