// The commission screens on a ledger at shop scale with 200 employees (bench/common/LedgerScale.h:
// 1,000,000 movement rows over 2025 and 2026, 200,000 sales document headers, commission modes 0..4
// in turn with their tiers and line commissions), for the year 2026:
//   - "员工提成统计" (TF_ygtctj): the whole "查询" of the window (every active employee's S, P, mode,
//     tier and amount, the list with its total row, the model);
//   - "员工销售能力分析" (TF_s_ygxsfx): the whole run of its summary page (statement, fold by
//     employee, px sort, model) and of its commission page (every employee, stopped ones too);
// each against the bare grouped statements typed by hand that read the same figures the plain way,
// timed in pairs (ratio ours / bare; bench/common/PairedTiming.h).
// The set is generated once per cluster (YY_TEST_CLUSTER keeps it); YY_BENCH_LEDGER_ROWS and
// YY_BENCH_GOODS make it smaller.

#include "bench/common/LedgerScale.h"
#include "bench/common/PairedTiming.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "finance/analysis/EmployeeSales.h"
#include "finance/commission/CommissionWindows.h"
#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <QDateEdit>
#include <benchmark/benchmark.h>

namespace {

using namespace analysis;

yybench::LedgerScale scale()
{
    yybench::LedgerScale s;
    s.employees = 200;
    s.headers = 200000;
    return yybench::LedgerScaleFromEnvironment(s);
}

QSqlDatabase ledger()
{
    static QSqlDatabase db = [] {
        QSqlDatabase d = yybench::OpenLedgerTemplate(kMainConnection, scale());
        CurrentUserName = QStringLiteral("admin");
        return d;
    }();
    return db;
}

const QDate kFrom(2026, 1, 1), kTo(2026, 12, 31);

int openBare(const char* sql)
{
    TMyADOQuery q;
    q.SQL.Add(QString::fromUtf8(sql));
    q.Open();
    int n = 0;
    for (q.First(); !q.Eof(); q.Next()) ++n; // read every row, as the screens do
    return n;
}

// S and P by employee from the headers, L by employee from the lines: the commission's figures.
const char* kBareHeaders =
    "select Personnel_Name, sum(YS_je - YH_je), sum(YS_je - YH_je - XS_CB) from PJ_CK"
    " where dj_zt in (1, 2) and Date_Time >= '2026-01-01' and Date_Time < '2027-01-01' group by Personnel_Name";
const char* kBareLines =
    "select Personnel_Name, sum(tcje) from StockChange"
    " where Zt in (4, 5) and Date_Time >= '2026-01-01' and Date_Time < '2027-01-01' group by Personnel_Name";
// The sales and returns by employee and kind: the summary's figures.
const char* kBareSummary =
    "select s.Personnel_Name, s.Zt, sum(coalesce(s.Unit_SL, s.Sl)), sum(s.Dj * coalesce(s.dzl, 1) * s.Sl),"
    " sum(coalesce(s.Cb, 0) * s.Sl)"
    " from StockChange s join PartBasic p on p.P_ID = s.P_ID"
    " where s.Zt in (4, 5) and s.Date_Time >= '2026-01-01' and s.Date_Time < '2027-01-01'"
    " group by s.Personnel_Name, s.Zt";

void BM_CommissionList(benchmark::State& state)
{
    ledger();
    finance::TF_ygtctj w;
    w.resize(1000, 700);
    w.show();
    QApplication::processEvents();
    w.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->setDate(kFrom);
    w.findChild<QDateEdit*>(QStringLiteral("DateTimePicker2"))->setDate(kTo);
    int bare = 0;
    RunPaired(
        state, [](int) {}, [&](int) { w.RunQuery(); },
        [&](int) { bare = openBare(kBareHeaders) + openBare(kBareLines); });
    state.counters["rows"] = w.Grid->RowCount();
    state.counters["bare_rows"] = bare;
}

void FramePage(benchmark::State& state, EmployeeSalesPage page, const char* bare1, const char* bare2)
{
    ledger();
    AnalysisFrame w(EmployeeSalesReport());
    w.resize(1200, 800);
    w.show();
    QApplication::processEvents();
    w.SetDates(kFrom, kTo);
    const int p = int(page);
    w.ShowPage(p);
    int bare = 0;
    RunPaired(
        state, [](int) {}, [&](int) { w.RunPage(p); },
        [&](int) { bare = openBare(bare1) + (bare2 ? openBare(bare2) : 0); });
    state.counters["rows"] = w.PageGrid(p)->RowCount();
    state.counters["bare_rows"] = bare;
}

void BM_EmployeeSummary(benchmark::State& state)
{
    FramePage(state, EmployeeSalesPage::Summary, kBareSummary, nullptr);
}

void BM_EmployeeCommission(benchmark::State& state)
{
    FramePage(state, EmployeeSalesPage::Commission, kBareHeaders, kBareLines);
}

} // namespace

BENCHMARK(BM_CommissionList)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_EmployeeSummary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_EmployeeCommission)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
