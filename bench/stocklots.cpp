// Lot consumption (ConsumeFifo) against the bare statement a hand-written consumption needs, in pairs
// (bench/common/PairedTiming.h):
//   one line across 1,000 open lots;
//   a posting of 1,000 lines, each taking 2 units across two lots of its goods;
// and, for reference, the 2,000 lot rows of that posting written in one statement with their ids
// known beforehand (the floor).
// Both sides run their statements through the query class, which keeps a statement prepared per
// connection and text: each run again costs one round trip on either side, and both read the lots
// they took and keep them with the cost.
// Every run is in a transaction that is rolled back, so each one starts from the same lots.

#include "bench/common/PairedTiming.h"
#include "core/stock/StockLots.h"
#include "core/Kinds.h"
#include "tests/harness/TestCluster.h"

#include <QApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

const QString kWarehouse = QStringLiteral("总仓");
const int kLines = 1000;

QSqlDatabase benchDb()
{
    static QSqlDatabase db = [] {
        auto& cluster = yytest::TestCluster::Instance();
        const QString name = cluster.CreateDatabase();
        QSqlDatabase d = cluster.Connect(kMainConnection, name);
        QSqlQuery q(d);
        // BIG: 1,000 open lots of one unit. L0001..L1000: three open lots of one unit each.
        // Around them, 100,000 sale rows of the same goods, as a ledger in use has.
        q.exec("insert into PartBasic (P_ID, P_Name, P_Costing)"
               " select 'BIG', 'big', '先进先出法' union all"
               " select 'L' || lpad(g::text, 4, '0'), 'line ' || g, '先进先出法' from generate_series(1, 1000) g");
        q.exec("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL)"
               " select 'RK-' || g, 2, 'BIG', '总仓', 1 + g % 50, 1, 1, 1 from generate_series(1, 1000) g");
        q.exec("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL)"
               " select 'RK-' || g, 2, 'L' || lpad((g % 1000 + 1)::text, 4, '0'), '总仓', 2.5, 1, 1, 1"
               "   from generate_series(0, 2999) g");
        q.exec(
            "insert into StockChange (id, Zt, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL)"
            " select 'CK-' || g, 4, case when g % 2 = 0 then 'BIG' else 'L' || lpad((g % 1000 + 1)::text, 4, '0') end,"
            "        '总仓', 3, 1, 1, 1 from generate_series(1, 100000) g");
        q.exec("analyze StockChange");
        return d;
    }();
    return db;
}

void vacuum()
{
    QSqlQuery q(benchDb());
    q.exec("vacuum StockChange");
}

struct Rollback {
    Rollback() { benchDb().transaction(); }
    ~Rollback() { benchDb().rollback(); }
};

// The statement a hand-written consumption needs: lock the goods' open lots in order, take from each
// what the running total still needs, write it, and return each lot's id, price and take, which the
// caller reads and keeps (the lots touched and the cost), as ConsumeFifo does. It leaves out what
// ConsumeFifo adds: the lots owing below zero counted against the stock, the shortage refused with
// the quantity on hand, the few-lots-first attempt, and the price of returned lots taken from Cb.
const QString kBareFifo = QStringLiteral(
    "with open_lots as ("
    "  select Auto_ID, Dj, T_SL from StockChange"
    "   where P_ID = :p and W_Name = :w and T_SL > 0 and Zt in (%1) order by Auto_ID for update),"
    " running as ("
    "  select Auto_ID, Dj, T_SL, coalesce(sum(T_SL) over (order by Auto_ID rows between unbounded preceding"
    "                                                      and 1 preceding), 0) as before_qty from open_lots)"
    " update StockChange s set T_SL = s.T_SL - least(r.T_SL, cast(:need as numeric) - r.before_qty)"
    "   from running r where s.Auto_ID = r.Auto_ID and r.before_qty < cast(:need as numeric)"
    " returning r.Auto_ID, r.Dj, least(r.T_SL, cast(:need as numeric) - r.before_qty) as take");

LotConsumption bareFifo(const QString& goods, Currency need)
{
    TMyADOQuery q(benchDb());
    q.SQL.Add(kBareFifo.arg(LotMovementKindsSql()));
    q.Param("p", goods).Param("w", kWarehouse).Param("need", need);
    q.Open();
    LotConsumption r;
    for (q.First(); !q.Eof(); q.Next()) {
        const Currency take = q.FieldByName("take").AsCurrency();
        r.taken += take;
        r.cost += StockLots::CostOf(take, q.FieldByName("Dj").AsCurrency(), 0);
        r.lots.push_back({q.FieldByName("Auto_ID").AsInteger(), take});
    }
    return r;
}

// Ours and bare in pairs, each in a transaction of its own begun before and rolled back after its
// clock, so that every run starts from the same lots.
template <typename Ours, typename Bare>
void pairedOnSameLots(benchmark::State& state, Ours ours, Bare bare)
{
    vacuum();
    bool open = false;
    auto fresh = [&](int) {
        if (open) benchDb().rollback();
        open = benchDb().transaction();
    };
    RunPairedSides(state, fresh, ours, fresh, bare);
    if (open) benchDb().rollback();
}

void BM_OneLineAcross1000Lots(benchmark::State& state)
{
    StockLots lots(benchDb());
    const Currency need = Currency::FromInt(1000);
    pairedOnSameLots(
        state,
        [&](int) {
            if (lots.ConsumeFifo("BIG", kWarehouse, need, 0, false).taken != need) state.SkipWithError("ours: wrong quantity");
        },
        [&](int) {
            if (bareFifo(QStringLiteral("BIG"), need).taken != need) state.SkipWithError("bare: wrong quantity");
        });
}

QString lineGoods(int i)
{
    return QStringLiteral("L%1").arg(i + 1, 4, 10, QLatin1Char('0'));
}

// A posting of 1,000 lines, each taking 2 units across the two oldest lots of its goods.
void BM_Post1000Lines(benchmark::State& state)
{
    StockLots lots(benchDb());
    const Currency two = Currency::FromInt(2), expected = Currency::FromInt(5 * kLines);
    pairedOnSameLots(
        state,
        [&](int) {
            Currency cost;
            for (int i = 0; i < kLines; ++i) cost += lots.ConsumeFifo(lineGoods(i), kWarehouse, two, 0, false).cost;
            if (cost != expected) state.SkipWithError("ours: wrong cost");
        },
        [&](int) {
            Currency cost;
            for (int i = 0; i < kLines; ++i) cost += bareFifo(lineGoods(i), two).cost;
            if (cost != expected) state.SkipWithError("bare: wrong cost");
        });
}

// The same two rows per line, all 1,000 lines in one statement with the rows known beforehand: the
// floor a posting can reach (no lot is looked for, nothing is read back).
void BM_Post1000Lines_OneStatement(benchmark::State& state)
{
    vacuum();
    QStringList ids;
    {
        TMyADOQuery q(benchDb());
        q.SQL.Add("select Auto_ID from (select Auto_ID, row_number() over (partition by P_ID order by Auto_ID) as r"
                  "  from StockChange where Zt = 2 and P_ID like 'L%') x where r <= 2");
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) ids << q.FieldByName("Auto_ID").AsString();
    }
    const QString list = QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}');
    for (auto _ : state) {
        Rollback tx;
        TMyADOQuery u(benchDb());
        u.SQL.Add("update StockChange set T_SL = T_SL - 1 where Auto_ID = any(cast(:ids as integer[]))");
        u.Param("ids", list);
        if (u.ExecSQL() != 2 * kLines) state.SkipWithError("wrong row count");
    }
}

BENCHMARK(BM_OneLineAcross1000Lots)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Post1000Lines)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Post1000Lines_OneStatement)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

