#pragma once
// A report's statement as the program builds and binds it against the bare statement typed by
// hand, timed in pairs (bench/common/PairedTiming.h) on the program's own connection; both read
// every row into the query as the screens do. Counters: rows and bare_rows.
//
//     ledger();                                                     // the bench's own database
//     yybench::StatementAgainstBare(state, [&](TMyADOQuery& q) { PrepareX(q, filter); }, kBareX);
//     yybench::PageAgainstBare(state, SomeReport().pages[0], filters, kBareX);

#include "bench/common/PairedTiming.h"
#include "core/db/TMyADOQuery.h"
#include "finance/analysis/AnalysisFrame.h"

#include <QString>
#include <benchmark/benchmark.h>

namespace yybench {

inline int OpenCounted(TMyADOQuery& q)
{
    q.Open();
    return q.RecordCount();
}

inline int OpenBare(const QString& sql)
{
    TMyADOQuery q;
    q.SQL.Add(sql);
    return OpenCounted(q);
}

template <class Prepare>
void StatementAgainstBare(benchmark::State& state, Prepare prepare, const QString& bare)
{
    int ours = 0, plain = 0;
    RunPaired(
        state, [](int) {},
        [&](int) {
            TMyADOQuery q;
            prepare(q);
            ours = OpenCounted(q);
        },
        [&](int) { plain = OpenBare(bare); });
    state.counters["rows"] = ours;
    state.counters["bare_rows"] = plain;
}

// An analysis page's statement for the filters.
inline void PageAgainstBare(benchmark::State& state, const analysis::AnalysisPage& page, const analysis::Filters& f,
                            const QString& bare)
{
    StatementAgainstBare(state, [&](TMyADOQuery& q) { page.build(f, q); }, bare);
}

} // namespace yybench
