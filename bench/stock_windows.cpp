// The stock windows at shop scale (100,000 goods, half of them costed first in, first out with open
// lots at several costs in 总仓 and, every fourth goods, in 门店; 1,000,000 movement rows over 2025
// and 2026): each window's statement as the window builds it (core/stock/StockViews.h) against a
// bare statement typed by hand that gives the same figures the plain way (the stock rows, and for
// goods costed first in, first out their open lots' worth grouped per goods and warehouse), timed in
// pairs, in turn first; reported: milliseconds per run of each and the ratio ours / bare.
//   StockList           库存情况, every warehouse, every goods
//   Distribution        库存分布情况, 总仓 and 门店
//   Lots                批次查询 of the goods costed first in, first out with the most lots
//   GoodsDistribution   药品分布 of that goods
// (进销存变动情况 of half a year is bench_stockmovement's RunSummary.)
// The set is generated once per cluster (YY_TEST_CLUSTER keeps it); YY_BENCH_GOODS and YY_BENCH_SALES
// make it smaller.

#include "bench/common/PairedTiming.h"
#include "bench/common/ShopScale.h"
#include "core/db/TMyADOQuery.h"
#include "core/stock/StockViews.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

const QStringList kWares{QStringLiteral("总仓"), QStringLiteral("门店")};

QSqlDatabase shop()
{
    static QSqlDatabase db = [] {
        QSqlDatabase d = yybench::OpenShopCopy(kMainConnection, yybench::ScaleFromEnvironment());
        yybench::PostAsAdministrator(d);
        QSqlQuery q(d);
        q.exec(QStringLiteral("analyze"));
        return d;
    }();
    return db;
}

// The goods costed first in, first out with the most lots, in both warehouses.
QString busiestGoods()
{
    static const QString id = [] {
        QSqlQuery q(shop());
        q.exec(QStringLiteral("select c.P_ID from StockChange c join PartBasic b on b.P_ID = c.P_ID"
                              " where b.P_Costing = '先进先出法' and c.Zt in (1, 2, 5, 8, 10, 12)"
                              "   and exists (select 1 from Stock s where s.P_ID = c.P_ID and s.W_Name = '门店')"
                              " group by c.P_ID order by count(*) desc, c.P_ID limit 1"));
        return q.next() ? q.value(0).toString() : QString();
    }();
    return id;
}

// The open lots' worth of the goods costed first in, first out, per goods and warehouse, the plain
// way: each lot at its price per base unit (Dj, Cb for a return's or a transfer's lot; times the
// pieces per box for a row in the goods' split-off unit, else over the units per line) from the goods
// joined once (no lot of the benchmark's set owes or is written off).
const char* kBareLots =
    "select c.P_ID, c.W_Name, sum(c.T_SL) as q,"
    "       sum(c.T_SL * case when coalesce(f.Unit_Connec, 0) > 0 and trim(coalesce(c.T_P_Unit, '')) <> ''"
    "                          and trim(c.T_P_Unit) <> trim(coalesce(f.P_Unit, ''))"
    "                          and trim(c.T_P_Unit) = trim(coalesce(f.P_A_Unit, ''))"
    "                         then round(case when c.Zt in (5, 8) then c.Cb else c.Dj end * f.Unit_Connec, 4)"
    "                         when coalesce(c.Unit_SL, 0) = 0 or coalesce(c.Sl, 0) = 0 or abs(c.Sl) = abs(c.Unit_SL)"
    "                         then case when c.Zt in (5, 8) then c.Cb else c.Dj end"
    "                         else round(case when c.Zt in (5, 8) then c.Cb else c.Dj end * abs(c.Sl) / abs(c.Unit_SL), 4)"
    "                    end) as w"
    "  from StockChange c join PartBasic f on f.P_ID = c.P_ID and f.P_Costing = '先进先出法'"
    " where c.T_SL > 0 and c.Zt in (1, 2, 5, 8, 10, 12)%1 group by c.P_ID, c.W_Name";

const char* kBareWorth = "case when lw.P_ID is null then s.Part_SL * s.Part_CB else lw.w + (s.Part_SL - lw.q) * s.Part_CB end";

template <typename Ours>
void Against(benchmark::State& state, Ours prepareOurs, const QString& bare, const QString& goods = QString())
{
    shop();
    int rows = 0;
    RunPaired(
        state, [](int) {},
        [&](int) {
            TMyADOQuery q;
            prepareOurs(q);
            q.Open();
            rows = q.RecordCount();
        },
        [&](int) {
            TMyADOQuery q;
            q.SQL.Add(bare);
            if (!goods.isEmpty()) q.Param(QStringLiteral("g"), goods);
            q.Open();
            benchmark::DoNotOptimize(q.RecordCount());
        });
    state.counters["rows"] = rows;
}

void StockList(benchmark::State& state)
{
    const QString bare =
        QStringLiteral("select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, c.NoteName, b.P_Address, sum(s.Part_SL) as zsl,"
                       " round(sum(%1), 4) as zje, b.P_RetailPrice"
                       " from Stock s join PartBasic b on b.P_ID = s.P_ID join Part_Class c on c.Child_Num = b.P_Specifications"
                       " left join (%2) lw on lw.P_ID = s.P_ID and lw.W_Name = s.W_Name"
                       " group by b.P_ID, c.NoteName order by b.P_ID")
            .arg(QLatin1String(kBareWorth), QString::fromUtf8(kBareLots).arg(QString()));
    Against(state, [](TMyADOQuery& q) { StockViews::PrepareStockList(q, false, {}, QString(), {}); }, bare);
    state.SetLabel("库存情况: PrepareStockList against a bare statement, every warehouse");
}

void Distribution(benchmark::State& state)
{
    QStringList cols;
    for (int n = 1; n <= kWares.size(); ++n) {
        const QString in = QStringLiteral("filter (where s.W_Name = '%1')").arg(kWares[n - 1]);
        cols << QStringLiteral("sum(s.Part_SL) %1 as sl%2, max(s.Part_CB) %1 as cb%2, sum(%3) %1 as zj%2")
                    .arg(in)
                    .arg(n)
                    .arg(QLatin1String(kBareWorth));
    }
    const QString bare =
        QStringLiteral("select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, c.NoteName, b.P_NameShort, %1,"
                       " sum(s.Part_SL) as sl, sum(%2) as cbzj, b.P_RetailPrice"
                       " from PartBasic b left join Part_Class c on c.Child_Num = b.P_Specifications"
                       " left join Stock s on s.P_ID = b.P_ID and s.W_Name in ('总仓', '门店')"
                       " left join (%3) lw on lw.P_ID = s.P_ID and lw.W_Name = s.W_Name"
                       " group by b.P_ID, c.NoteName order by b.P_ID")
            .arg(cols.join(QStringLiteral(", ")), QLatin1String(kBareWorth),
                 QString::fromUtf8(kBareLots).arg(QString()));
    Against(state, [](TMyADOQuery& q) { StockViews::PrepareDistribution(q, kWares, QString()); }, bare);
    state.SetLabel("库存分布情况: PrepareDistribution against a bare statement, 2 warehouses");
}

void Lots(benchmark::State& state)
{
    const QString goods = busiestGoods();
    Against(
        state, [&](TMyADOQuery& q) { StockViews::PrepareLots(q, goods, {}); },
        QStringLiteral("select id, Date_Time, T_P_Unit, T_P_Tm, Dj, Cb, dzl, Sl, W_Name, Useful_Life, Zt, T_SL, ph"
                       " from StockChange where P_ID = :g and Zt in (1, 2, 5, 8, 10, 12) order by Date_Time, Auto_ID"),
        goods);
    state.SetLabel("批次查询: PrepareLots against a bare select, one goods");
}

void GoodsDistribution(benchmark::State& state)
{
    const QString goods = busiestGoods();
    Against(
        state, [&](TMyADOQuery& q) { StockViews::PrepareGoodsDistribution(q, goods, kWares); },
        QStringLiteral("select s.W_Name, s.Part_SL, s.Part_CB, round(%1, 4) as zje from Stock s"
                       " left join (%2) lw on lw.P_ID = s.P_ID and lw.W_Name = s.W_Name"
                       " where s.P_ID = :g order by s.W_Name")
            .arg(QLatin1String(kBareWorth), QString::fromUtf8(kBareLots).arg(QStringLiteral(" and c.P_ID = :g"))),
        goods);
    state.SetLabel("药品分布: PrepareGoodsDistribution against a bare statement, one goods");
}

} // namespace

BENCHMARK(StockList)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Distribution)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Lots)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(GoodsDistribution)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);
