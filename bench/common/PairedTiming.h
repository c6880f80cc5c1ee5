#pragma once
// Ours against the bare statements, timed in pairs: every iteration runs both, in turn first, so a
// busy machine slows both alike and their ratio stays meaningful where separate runs would not.
// Reported: milliseconds of each (mean), the ratio of the means and the median of the per-pair
// ratios (the steadier figure on a loaded machine); for the table `make bench` prints, the median
// milliseconds of each (ours_median_ms, bare_median_ms) and the scale of the data it ran on.

#include "bench/common/ShopScale.h"

#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <utility>
#include <vector>

namespace yybench {

// The median of the values (0 when there are none); sorts them.
inline double Median(std::vector<double>& v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The scale of the data the benchmark opened last (scale_goods, and scale_sales or
// scale_movements; 0 for an empty set), when it opened one of the shared sets.
inline void ReportScale(benchmark::State& state)
{
    const OpenedScale& s = LastOpenedScale();
    if (!s.known) return;
    state.counters["scale_goods"] = s.goods;
    state.counters["scale_sales"] = s.sales;
    state.counters["scale_movements"] = s.movements;
}

// The counters the table reads: the median milliseconds of ours and of bare, and the scale.
inline void ReportMedians(benchmark::State& state, std::vector<double> ours, std::vector<double> bare)
{
    state.counters["ours_median_ms"] = Median(ours);
    state.counters["bare_median_ms"] = Median(bare);
    ReportScale(state);
}

} // namespace yybench

namespace yybench::detail {

template <typename Prepare, typename ReadyOurs, typename Ours, typename ReadyBare, typename Bare>
void PairLoop(benchmark::State& state, Prepare prepare, ReadyOurs readyOurs, Ours ours, ReadyBare readyBare, Bare bare)
{
    double oursTotal = 0, bareTotal = 0;
    std::vector<double> ratios, oursEach, bareEach;
    int i = 0;
    auto timed = [](auto&& ready, auto&& f, int n) {
        ready(n);
        QElapsedTimer t;
        t.start();
        f(n);
        return t.nsecsElapsed() / 1e6;
    };
    for (auto _ : state) {
        prepare(i);
        double o = 0, b = 0;
        if (i % 2 == 0) {
            o = timed(readyOurs, ours, i);
            b = timed(readyBare, bare, i);
        } else {
            b = timed(readyBare, bare, i);
            o = timed(readyOurs, ours, i);
        }
        oursTotal += o;
        bareTotal += b;
        oursEach.push_back(o);
        bareEach.push_back(b);
        if (b > 0) ratios.push_back(o / b);
        state.SetIterationTime((o + b) / 1000.0);
        ++i;
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ours_ms"] = i ? oursTotal / i : 0;
    state.counters["bare_ms"] = i ? bareTotal / i : 0;
    state.counters["ratio"] = bareTotal > 0 ? oursTotal / bareTotal : 0;
    state.counters["median_ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    yybench::ReportMedians(state, std::move(oursEach), std::move(bareEach));
}

} // namespace yybench::detail

// `ours(i)` and `bare(i)` each do one complete unit of work (their set-up outside the clock is done
// by `prepare(i)`, which runs before both).
template <typename Prepare, typename Ours, typename Bare>
void RunPaired(benchmark::State& state, Prepare prepare, Ours ours, Bare bare)
{
    auto none = [](int) {};
    yybench::detail::PairLoop(state, prepare, none, ours, none, bare);
}

// The same, where each side needs its own set-up right before it runs (both change the same rows,
// which are put back in between): `readyOurs(i)` before `ours(i)`, `readyBare(i)` before `bare(i)`,
// both outside the clock.
template <typename ReadyOurs, typename Ours, typename ReadyBare, typename Bare>
void RunPairedSides(benchmark::State& state, ReadyOurs readyOurs, Ours ours, ReadyBare readyBare, Bare bare)
{
    yybench::detail::PairLoop(state, [](int) {}, readyOurs, ours, readyBare, bare);
}

// Long runs timed by the benchmark itself in pairs (seconds of each in `bare` and `ours`, the same
// count): the counters give the fastest of each (`bareName`, ours_s), their ratio and the median of
// the per-pair ratios.
inline void BestOfPairs(benchmark::State& state, const char* bareName, const std::vector<double>& bare,
                        const std::vector<double>& ours)
{
    if (bare.empty() || bare.size() != ours.size()) return;
    std::vector<double> pairs;
    for (size_t i = 0; i < ours.size(); ++i)
        if (bare[i] > 0) pairs.push_back(ours[i] / bare[i]);
    std::sort(pairs.begin(), pairs.end());
    const double bestBare = *std::min_element(bare.begin(), bare.end());
    const double bestOurs = *std::min_element(ours.begin(), ours.end());
    state.counters[bareName] = bestBare;
    state.counters["ours_s"] = bestOurs;
    state.counters["ratio"] = bestBare > 0 ? bestOurs / bestBare : 0;
    state.counters["median_ratio"] = pairs.empty() ? 0 : pairs[pairs.size() / 2];
    std::vector<double> oursMs, bareMs;
    for (double s : ours) oursMs.push_back(s * 1000);
    for (double s : bare) bareMs.push_back(s * 1000);
    yybench::ReportMedians(state, std::move(oursMs), std::move(bareMs));
}
