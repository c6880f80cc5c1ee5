#pragma once
// The analysis frame's own work on a page: the whole "查询" in the shown window (statement, reading,
// fold and copy, px sort, model, footers, detail, chart when shown, first paint) against the
// statement alone, both timed on every iteration. Counters (medians): rows shown, run_ms and
// statement_ms, frame_ms = run - statement, and paint_ms, the part of the run after the rows were
// shown (footers, first paint).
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
// opens them), both timed on every iteration. Counters (medians): rows of `grid`, run_ms,
// statement_ms and the difference under `overhead`.
template <typename Run, typename Statements>
void WindowOverhead(benchmark::State& state, QWidget& w, Run run, Statements statements, const DataGrid* grid,
                    const char* overhead = "frame_ms")
{
    w.resize(1200, 800);
    w.show();
    QApplication::processEvents();
    std::vector<double> runs, alone;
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
        state.SetIterationTime(s + r);
    }
    std::sort(runs.begin(), runs.end());
    std::sort(alone.begin(), alone.end());
    const double r = runs[runs.size() / 2], s = alone[alone.size() / 2];
    state.counters["rows"] = grid->RowCount();
    state.counters["run_ms"] = r * 1000;
    state.counters["statement_ms"] = s * 1000;
    state.counters[overhead] = (r - s) * 1000;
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
    std::vector<double> runs, statements, paints;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        {
            TMyADOQuery q;
            p.build(w.CurrentFilters(), q);
            q.Open();
        }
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
        state.SetIterationTime(s + r);
    }
    auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double run = median(runs), statement = median(statements);
    state.counters["rows"] = w.PageGrid(page)->RowCount();
    state.counters["run_ms"] = run * 1000;
    state.counters["statement_ms"] = statement * 1000;
    state.counters["frame_ms"] = (run - statement) * 1000;
    state.counters["paint_ms"] = median(paints) * 1000;
    ReportScale(state);
}

} // namespace yybench
