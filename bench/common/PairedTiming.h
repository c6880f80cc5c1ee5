#pragma once
// Ours against the bare statements, timed in pairs: every iteration runs both, in turn first, so a
// busy machine slows both alike and their ratio stays meaningful where separate runs would not.
// Reported: milliseconds of each (mean), the ratio of the means and the median of the per-pair
// ratios (the steadier figure on a loaded machine).

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

// `ours(i)` and `bare(i)` each do one complete unit of work (their set-up outside the clock is done
// by `prepare(i)`, which runs before both).
template <typename Prepare, typename Ours, typename Bare>
void RunPaired(benchmark::State& state, Prepare prepare, Ours ours, Bare bare)
{
    double oursTotal = 0, bareTotal = 0;
    std::vector<double> ratios;
    int i = 0;
    for (auto _ : state) {
        prepare(i);
        double o = 0, b = 0;
        auto timed = [](auto&& f, int n) {
            QElapsedTimer t;
            t.start();
            f(n);
            return t.nsecsElapsed() / 1e6;
        };
        if (i % 2 == 0) {
            o = timed(ours, i);
            b = timed(bare, i);
        } else {
            b = timed(bare, i);
            o = timed(ours, i);
        }
        oursTotal += o;
        bareTotal += b;
        if (b > 0) ratios.push_back(o / b);
        state.SetIterationTime((o + b) / 1000.0);
        ++i;
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ours_ms"] = i ? oursTotal / i : 0;
    state.counters["bare_ms"] = i ? bareTotal / i : 0;
    state.counters["ratio"] = bareTotal > 0 ? oursTotal / bareTotal : 0;
    state.counters["median_ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
}
