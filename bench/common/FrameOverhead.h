#pragma once
// A window's own work on an action: the whole action in the shown window (statements, reading, fold
// and copy, px sort, model, footers, detail, chart when shown, first paint) less the time spent in
// its statements, which the query class clocks as they run (core/db/StatementClock.h). The
// statements are timed inside the action, on the same clock, so the own work can never come out
// below zero, and it is the work of the same run, whatever the load does to the next one. Every
// figure is the median over the iterations, after one run that is not timed (the first run of a page
// fills the server's cache and the grid's memory). Counters: rows shown, run_ms, statement_ms (the
// statements within the run), frame_ms (each run less its own statements), and for an analysis
// page paint_ms, the part of the run after the rows were shown (footers, first paint).
//
//     void BM_FrameX(benchmark::State& state)
//     {
//         ledger();                                   // the bench's own database
//         yybench::FrameOverhead(state, analysis::SomeReport(), 0, [](analysis::AnalysisFrame& w) {
//             w.SetDates(from, to);                   // the criteria of the run
//         });
//     }

#include "bench/common/PairedTiming.h"
#include "core/db/StatementClock.h"
#include "finance/analysis/AnalysisFrame.h"
#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <functional>
#include <vector>

namespace yybench {

// One action timed whole, and the part of it its statements took (nanoseconds).
struct ActionTime {
    qint64 whole = 0;
    qint64 statements = 0;
    qint64 own() const { return whole - statements; }
};

template <typename Action>
ActionTime TimeAction(Action&& action)
{
    const qint64 before = StatementClock::Nanoseconds();
    QElapsedTimer t;
    t.start();
    action();
    ActionTime a;
    a.whole = t.nsecsElapsed();
    a.statements = StatementClock::Nanoseconds() - before;
    return a;
}

// The medians of timed actions as counters, in milliseconds: the whole (`whole`), its statements
// (`statements`) and its own work (`own`).
struct ActionTimes {
    std::vector<double> whole, statements, own;
    void Add(const ActionTime& a)
    {
        whole.push_back(a.whole / 1e6);
        statements.push_back(a.statements / 1e6);
        own.push_back(a.own() / 1e6);
    }
    void Report(benchmark::State& state, const char* wholeName, const char* statementsName, const char* ownName)
    {
        state.counters[wholeName] = Median(whole);
        state.counters[statementsName] = Median(statements);
        state.counters[ownName] = Median(own);
    }
};

// A window's own work on one run (`run`: statements, reading, model, footers, first paint), timed on
// every iteration after one untimed run. Counters (medians): rows of `grid`, run_ms, statement_ms
// and, under `overhead`, the run less its statements.
template <typename Run>
void WindowOverhead(benchmark::State& state, QWidget& w, Run run, const DataGrid* grid,
                    const char* overhead = "frame_ms")
{
    w.resize(1200, 800);
    w.show();
    QApplication::processEvents();
    auto shown = [&] {
        run();
        w.repaint();
        QApplication::processEvents();
    };
    shown();
    ActionTimes times;
    for (auto _ : state) {
        const ActionTime a = TimeAction(shown);
        times.Add(a);
        state.SetIterationTime(a.whole / 1e9);
    }
    state.counters["rows"] = grid->RowCount();
    times.Report(state, "run_ms", "statement_ms", overhead);
    ReportScale(state);
}

inline void FrameOverhead(benchmark::State& state, analysis::AnalysisDescriptor descriptor, int page,
                          const std::function<void(analysis::AnalysisFrame&)>& setUp)
{
    analysis::AnalysisFrame w(std::move(descriptor));
    w.resize(1200, 800);
    w.show();
    QApplication::processEvents();
    if (setUp) setUp(w);
    w.ShowPage(page);
    QApplication::processEvents();
    w.RunPage(page);
    w.repaint();
    QApplication::processEvents();
    ActionTimes times;
    std::vector<double> paints;
    for (auto _ : state) {
        qint64 paint = 0;
        const ActionTime a = TimeAction([&] {
            QElapsedTimer t;
            t.start();
            w.RunPage(page);
            const qint64 shown = t.nsecsElapsed();
            w.repaint();
            QApplication::processEvents();
            paint = t.nsecsElapsed() - shown;
        });
        times.Add(a);
        paints.push_back(paint / 1e6);
        state.SetIterationTime(a.whole / 1e9);
    }
    state.counters["rows"] = w.PageGrid(page)->RowCount();
    times.Report(state, "run_ms", "statement_ms", "frame_ms");
    state.counters["paint_ms"] = Median(paints);
    ReportScale(state);
}

} // namespace yybench
