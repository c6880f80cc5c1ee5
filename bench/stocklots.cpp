// Lot consumption against a plain update of the same rows.
//   one line across 1,000 open lots: ConsumeFifo, the plain update, and the lot-by-lot
//   read-then-update loop (one read and one write per lot);
//   a posting of 1,000 lines, each taking 2 units across two lots of its goods: ConsumeFifo per line,
//   the plain update of the two rows per line, and all of them in one statement.
// Both sides run their statements through the query class, which keeps a statement prepared per
// connection and text: each run again costs one round trip on either side.
// Every iteration runs in a transaction that is rolled back, so each one starts from the same lots.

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

void BM_OneLineAcross1000Lots_ConsumeFifo(benchmark::State& state)
{
    vacuum();
    StockLots lots(benchDb());
    for (auto _ : state) {
        Rollback tx;
        const LotConsumption r = lots.ConsumeFifo("BIG", kWarehouse, Currency::FromInt(1000), 0, false);
        if (r.taken != Currency::FromInt(1000)) state.SkipWithError("wrong quantity taken");
        benchmark::DoNotOptimize(r.cost);
    }
}

void BM_OneLineAcross1000Lots_PlainUpdate(benchmark::State& state)
{
    vacuum();
    for (auto _ : state) {
        Rollback tx;
        TMyADOQuery q(benchDb());
        q.SQL.Add(QStringLiteral("update StockChange set T_SL = 0 where P_ID = :p and W_Name = :w and T_SL > 0"
                                 " and Zt in (%1)")
                      .arg(LotMovementKindsSql()));
        q.Param("p", QStringLiteral("BIG"));
        q.Param("w", kWarehouse);
        if (q.ExecSQL() != 1000) state.SkipWithError("wrong row count");
    }
}

// One lot per step: read the first open lot, write it, go again.
void BM_OneLineAcross1000Lots_LotByLot(benchmark::State& state)
{
    vacuum();
    for (auto _ : state) {
        Rollback tx;
        Currency left = Currency::FromInt(1000), cost;
        TMyADOQuery q(benchDb()), u(benchDb());
        while (left > Currency()) {
            q.Close();
            q.SQL.Clear();
            q.SQL.Add(QStringLiteral("select Dj, T_SL, Auto_ID from StockChange where T_SL > 0 and Zt in (%1)"
                                     " and P_ID = :p and W_Name = :w order by Auto_ID limit 1 for update")
                          .arg(LotMovementKindsSql()));
            q.Param("p", QStringLiteral("BIG"));
            q.Param("w", kWarehouse);
            q.Open();
            if (q.IsEmpty()) break;
            const Currency t = q.FieldByName("T_SL").AsCurrency();
            const Currency take = t < left ? t : left;
            u.Close();
            u.SQL.Clear();
            u.SQL.Add("update StockChange set T_SL = T_SL - :q where Auto_ID = :id");
            u.Param("q", take);
            u.Param("id", q.FieldByName("Auto_ID").AsInteger());
            u.ExecSQL();
            cost += StockLots::CostOf(take, q.FieldByName("Dj").AsCurrency(), 0);
            left -= take;
        }
        benchmark::DoNotOptimize(cost);
    }
}

QString lineGoods(int i)
{
    return QStringLiteral("L%1").arg(i + 1, 4, 10, QLatin1Char('0'));
}

void BM_Post1000Lines_ConsumeFifo(benchmark::State& state)
{
    vacuum();
    StockLots lots(benchDb());
    for (auto _ : state) {
        Rollback tx;
        Currency cost;
        for (int i = 0; i < kLines; ++i)
            cost += lots.ConsumeFifo(lineGoods(i), kWarehouse, Currency::FromInt(2), 0, false).cost;
        if (cost != Currency::FromInt(5 * kLines)) state.SkipWithError("wrong cost");
    }
}

void BM_Post1000Lines_PlainUpdate(benchmark::State& state)
{
    vacuum();
    // The two oldest lots of every line's goods: the rows the consumption writes.
    std::vector<std::pair<int, int>> rows;
    {
        TMyADOQuery q(benchDb());
        q.SQL.Add("select P_ID, min(Auto_ID) as a, (array_agg(Auto_ID order by Auto_ID))[2] as b"
                  "  from StockChange where Zt = 2 and P_ID like 'L%' group by P_ID order by P_ID");
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            rows.emplace_back(q.FieldByName("a").AsInteger(), q.FieldByName("b").AsInteger());
    }
    for (auto _ : state) {
        Rollback tx;
        TMyADOQuery u(benchDb());
        for (const auto& [a, b] : rows) {
            u.Close();
            u.SQL.Clear();
            u.SQL.Add("update StockChange set T_SL = T_SL - 1 where Auto_ID in (:a, :b)");
            u.Param("a", a);
            u.Param("b", b);
            u.ExecSQL();
        }
    }
}

// The same two rows per line, all 1,000 lines in one statement: the floor a posting can reach.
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

BENCHMARK(BM_OneLineAcross1000Lots_ConsumeFifo)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_OneLineAcross1000Lots_PlainUpdate)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_OneLineAcross1000Lots_LotByLot)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Post1000Lines_ConsumeFifo)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Post1000Lines_PlainUpdate)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Post1000Lines_OneStatement)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace

