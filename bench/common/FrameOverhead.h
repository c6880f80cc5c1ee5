#pragma once
// The analysis frame's own work on a page: the whole "查询" in the shown window (statement, reading,
// fold and copy, px sort, model, footers, detail, chart when shown, first paint) against the
// statement alone, both timed on every iteration, after one run of both that is not timed (the first
// run of a page fills the server's cache and the grid's memory for both). Counters (medians): rows
// shown, run_ms and statement_ms, frame_ms = the median of each iteration's run - statement (the two
// taken one after the other, so a stretch of load on the shared machine falls on both), and paint_ms,
// the part of the run after the rows were shown (footers, first paint).
//
//     void BM_FrameX(benchmark::State& state)
//     {
//         ledger();                                   // the bench's own database
//         yybench::FrameOverhead(state, analysis::SomeReport(), 0, [](analysis::AnalysisFrame& w) {
//             w.SetDates(from, to);                   // the criteria of the run
//         });
//     }

#include "bench/common/PairedTiming.h"
#include "core/db/TMyADOQuery.h"
#include "finance/analysis/AnalysisFrame.h"
#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <functional>
#include <vector>

namespace yybench {

// A window's own work on one run: the whole run in the shown window (`run`: statement, reading,
// model, footers, first paint) against its statements alone (`statements`, opened as the window
// opens them), both timed on every iteration after one untimed run of both. Counters (medians): rows
// of `grid`, run_ms, statement_ms and, under `overhead`, the median of each iteration's difference.
template <typename Run, typename Statements>
void WindowOverhead(benchmark::State& state, QWidget& w, Run run, Statements statements, const DataGrid* grid,
                    const char* overhead = "frame_ms")
{
    w.resize(1200, 800);
    w.show();
    QApplication::processEvents();
    statements();
    run();
    w.repaint();
    QApplication::processEvents();
    std::vector<double> runs, alone, differences;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        statements();
        const double s = t.nsecsElapsed() / 1e9;
        t.restart();
        run();
        w.repaint();
        QApplication::processEvents();
        const double r = t.nsecsElapsed() / 1e9;
        alone.push_back(s);
        runs.push_back(r);
        differences.push_back(r - s);
        state.SetIterationTime(s + r);
    }
    state.counters["rows"] = grid->RowCount();
    state.counters["run_ms"] = Median(runs) * 1000;
    state.counters["statement_ms"] = Median(alone) * 1000;
    state.counters[overhead] = Median(differences) * 1000;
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
    const analysis::AnalysisPage& p = w.Descriptor().pages[size_t(page)];
    auto statementAlone = [&] {
        TMyADOQuery q;
        p.build(w.CurrentFilters(), q);
        q.Open();
    };
    statementAlone();
    w.RunPage(page);
    w.repaint();
    QApplication::processEvents();
    std::vector<double> runs, statements, paints, differences;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        statementAlone();
        const double s = t.nsecsElapsed() / 1e9;
        t.restart();
        w.RunPage(page);
        const double shown = t.nsecsElapsed() / 1e9;
        w.repaint();
        QApplication::processEvents();
        const double r = t.nsecsElapsed() / 1e9;
        statements.push_back(s);
        runs.push_back(r);
        paints.push_back(r - shown);
        differences.push_back(r - s);
        state.SetIterationTime(s + r);
    }
    state.counters["rows"] = w.PageGrid(page)->RowCount();
    state.counters["run_ms"] = Median(runs) * 1000;
    state.counters["statement_ms"] = Median(statements) * 1000;
    state.counters["frame_ms"] = Median(differences) * 1000;
    state.counters["paint_ms"] = Median(paints) * 1000;
    ReportScale(state);
}

} // namespace yybench
