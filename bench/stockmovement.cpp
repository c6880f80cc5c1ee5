// The stock movement summary and the goods movement detail at shop scale (20,000 goods, 1,000,000
// movement rows over 2025 and 2026):
//   - the summary of every goods for the first half of 2026 in all warehouses (the period's movements
//     by kind, everything after it rolled back from the present stock), filled by
//     StockMovementSummary, against a bare statement typed by hand that sums the same rows the plain
//     way (one group by over the ledger, the stock with the open lots' worth of the goods costed
//     first in, first out, and the goods), opened the same way;
//   - the detail of the goods with the most movements over the year 2026, through the detail's
//     statement, against the bare select of that goods' rows in time order.
// Both timed in pairs, in turn first; reported: milliseconds per run of each and the ratio ours / bare.
// The set is generated once per cluster (YY_TEST_CLUSTER keeps it); YY_BENCH_GOODS and YY_BENCH_SALES
// make it smaller.

#include "bench/common/PairedTiming.h"
#include "bench/common/ShopScale.h"
#include "core/db/TMyADOQuery.h"
#include "core/stock/GoodsMovement.h"
#include "core/stock/StockMovementSummary.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

QSqlDatabase shop()
{
    static QSqlDatabase db = [] {
        yybench::ShopScale s;
        s.goods = 20000;
        QSqlDatabase d = yybench::OpenShopCopy(kMainConnection, yybench::ScaleFromEnvironment(s));
        QSqlQuery q(d);
        q.exec(QStringLiteral("analyze"));
        return d;
    }();
    return db;
}

QString busiestGoods()
{
    static const QString id = [] {
        QSqlQuery q(shop());
        q.exec(QStringLiteral("select P_ID from StockChange where Date_Time >= '2026-01-01' group by P_ID"
                              " order by count(*) desc limit 1"));
        return q.next() ? q.value(0).toString() : QString();
    }();
    return id;
}

const char* kBareSummary =
    "select b.P_ID, b.P_Name, b.P_Unit, m.*, cur.qty, cur.val"
    "  from PartBasic b"
    "  left join (select P_ID as pid,"
    "         sum(coalesce(Unit_SL, Sl)) filter (where Date_Time < '2026-07-01' and Zt = 2) as cgsl,"
    "         sum(Sl * Dj) filter (where Date_Time < '2026-07-01' and Zt = 2) as cgje,"
    "         sum(abs(coalesce(Unit_SL, Sl))) filter (where Date_Time < '2026-07-01' and Zt = 5) as xtsl,"
    "         sum(abs(Sl) * Cb) filter (where Date_Time < '2026-07-01' and Zt = 5) as xtje,"
    "         sum(coalesce(Unit_SL, Sl)) filter (where Date_Time < '2026-07-01' and Zt = 10) as bysl,"
    "         sum(Sl * Cb) filter (where Date_Time < '2026-07-01' and Zt = 10) as byje,"
    "         sum(coalesce(Unit_SL, Sl)) filter (where Date_Time < '2026-07-01' and Zt = 8) as drsl,"
    "         sum(Sl * Dj) filter (where Date_Time < '2026-07-01' and Zt = 8) as drje,"
    "         sum(coalesce(Unit_SL, Sl)) filter (where Date_Time < '2026-07-01' and Zt = 12) as cfrksl,"
    "         sum(abs(Sl) * Dj) filter (where Date_Time < '2026-07-01' and Zt = 12) as cfrkje,"
    "         sum(coalesce(Unit_SL, Sl)) filter (where Date_Time < '2026-07-01' and Zt = 13) as kbrksl,"
    "         sum(abs(Sl) * Dj) filter (where Date_Time < '2026-07-01' and Zt = 13) as kbrkje,"
    "         sum(coalesce(Unit_SL, Sl)) filter (where Date_Time < '2026-07-01' and Zt in (4, 6)) as xssl,"
    "         sum(Sl * Cb) filter (where Date_Time < '2026-07-01' and Zt in (4, 6)) as xsje,"
    "         sum(abs(coalesce(Unit_SL, Sl))) filter (where Date_Time < '2026-07-01' and Zt = 3) as ctsl,"
    "         sum(abs(Sl) * Cb) filter (where Date_Time < '2026-07-01' and Zt = 3) as ctje,"
    "         sum(abs(coalesce(Unit_SL, Sl))) filter (where Date_Time < '2026-07-01' and Zt = 9) as bssl,"
    "         sum(abs(Sl) * Cb) filter (where Date_Time < '2026-07-01' and Zt = 9) as bsje,"
    "         sum(abs(coalesce(Unit_SL, Sl))) filter (where Date_Time < '2026-07-01' and Zt = 7) as dcsl,"
    "         sum(abs(Sl) * Dj) filter (where Date_Time < '2026-07-01' and Zt = 7) as dcje,"
    "         sum(abs(coalesce(Unit_SL, Sl))) filter (where Date_Time < '2026-07-01' and Zt = 11) as cfcksl,"
    "         sum(abs(Sl) * Dj) filter (where Date_Time < '2026-07-01' and Zt = 11) as cfckje,"
    "         sum(abs(coalesce(Unit_SL, Sl))) filter (where Date_Time < '2026-07-01' and Zt = 14) as kbcksl,"
    "         sum(abs(Sl) * Dj) filter (where Date_Time < '2026-07-01' and Zt = 14) as kbckje,"
    "         sum(abs(coalesce(Unit_SL, Sl))) filter (where Date_Time < '2026-07-01' and Zt = 1) as qcjzsl,"
    "         sum(abs(Sl) * Dj) filter (where Date_Time < '2026-07-01' and Zt = 1) as qcjzje,"
    "         sum(case when Zt in (1, 2, 5, 8, 10, 12, 13) then abs(coalesce(Unit_SL, Sl))"
    "                  when Zt in (4, 6) then -coalesce(Unit_SL, Sl) else -abs(coalesce(Unit_SL, Sl)) end)"
    "             filter (where Date_Time >= '2026-07-01') as net_after"
    "         from StockChange where Date_Time >= '2026-01-01' and coalesce(wx_zt, 0) <> 1 group by P_ID) m"
    "    on m.pid = b.P_ID"
    "  left join (select s.P_ID, sum(s.Part_SL) as qty,"
    "         sum(case when lw.P_ID is null then s.Part_SL * s.Part_CB else lw.w + (s.Part_SL - lw.q) * s.Part_CB end) as val"
    "         from Stock s left join (select c.P_ID, c.W_Name, sum(c.T_SL) as q,"
    "               sum(c.T_SL * case when c.Zt in (5, 8) then c.Cb else c.Dj end) as w"
    "               from StockChange c join PartBasic f on f.P_ID = c.P_ID and f.P_Costing = '先进先出法'"
    "              where c.T_SL > 0 and c.Zt in (1, 2, 5, 8, 10, 12) group by c.P_ID, c.W_Name) lw"
    "           on lw.P_ID = s.P_ID and lw.W_Name = s.W_Name group by s.P_ID) cur"
    "    on cur.P_ID = b.P_ID"
    " order by b.P_ID";

// Both ways in pairs (RunPaired); rows: what the summary gives.
void RunSummary(benchmark::State& state)
{
    shop();
    int rows = 0;
    RunPaired(
        state, [](int) {},
        [&](int) {
            TMyADOQuery q;
            StockMovementSummary(q, {QStringLiteral("2026-01-01"), QStringLiteral("2026-06-30"), QString(), QString(), {}});
            rows = q.RecordCount();
        },
        [](int) {
            TMyADOQuery q;
            q.SQL.Add(QString::fromUtf8(kBareSummary));
            q.Open();
            benchmark::DoNotOptimize(q.RecordCount());
        });
    state.counters["rows"] = rows;
    state.SetLabel("StockMovementSummary against a bare statement, half a year");
}

// Both ways in pairs (RunPaired); rows: what the detail gives.
void RunDetail(benchmark::State& state)
{
    shop();
    const QString goods = busiestGoods();
    int rows = 0;
    RunPaired(
        state, [](int) {},
        [&](int) {
            TMyADOQuery q;
            GoodsMovementFilter f;
            f.from = QDate(2026, 1, 1);
            f.to = QDate(2026, 12, 31);
            f.goodsId = goods;
            PrepareGoodsMovement(q, f);
            q.Open();
            rows = q.RecordCount();
        },
        [&](int) {
            TMyADOQuery q;
            q.SQL.Add(QStringLiteral("select c.*, b.P_Name from StockChange c join PartBasic b on b.P_ID = c.P_ID"
                                     " where c.P_ID = :g and c.Date_Time >= '2026-01-01' and c.Date_Time < '2027-01-01'"
                                     " order by c.Date_Time, c.Auto_ID"));
            q.Param(QStringLiteral("g"), goods);
            q.Open();
            benchmark::DoNotOptimize(q.RecordCount());
        });
    state.counters["rows"] = rows;
    state.SetLabel("goods movement detail against a bare select, one goods, a year");
}

} // namespace

BENCHMARK(RunSummary)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunDetail)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);
