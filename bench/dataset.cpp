// Opening a 100,000-row, 10-column result into a dataset and reading every
// field by name, beside the same read done with a bare QSqlQuery that keeps the rows too.

#include "core/db/TMyADOQuery.h"
#include "tests/harness/TestCluster.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVector>
#include <benchmark/benchmark.h>

namespace {

const char* kSelect = "select * from bench_rows";

QSqlDatabase benchDb()
{
    static QSqlDatabase db = [] {
        auto& cluster = yytest::TestCluster::Instance();
        const QString name = cluster.CreateDatabase();
        QSqlDatabase d = cluster.Connect(kMainConnection, name);
        QSqlQuery q(d);
        q.exec("create table bench_rows as select g as id, 'code' || g as code, '名称' || g as name, "
               "(g % 97)::numeric(19,4) + 0.1234 as price, (g % 13)::double precision as qty, "
               "'2024-01-01 10:00:00'::text as date_time, g % 7 as kind, (g % 2 = 0) as flag, "
               "'仓库' as w_name, 'remark ' || g as remark from generate_series(1, 100000) g");
        return d;
    }();
    return db;
}

void BM_BareQSqlQuery(benchmark::State& state)
{
    QSqlDatabase db = benchDb();
    for (auto _ : state) {
        QSqlQuery q(db);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        q.exec(kSelect);
        // Kept as the dataset keeps them, so that both pay for holding the rows.
        const int cols = q.record().count();
        QVector<QVariant> rows;
        if (q.size() > 0) rows.reserve(qsizetype(q.size()) * cols);
        while (q.next())
            for (int c = 0; c < cols; ++c) rows.append(q.value(c));
        benchmark::DoNotOptimize(rows.size());
    }
}

void BM_DataSetOpenAndFieldByName(benchmark::State& state)
{
    benchDb();
    const char* fields[] = {"id", "code", "name", "price", "qty", "date_time", "kind", "flag", "w_name", "remark"};
    for (auto _ : state) {
        TMyADOQuery q;
        q.SQL.Add(kSelect);
        q.Open();
        int64_t n = 0;
        for (q.First(); !q.Eof(); q.Next())
            for (const char* f : fields) n += q.FieldByName(QLatin1String(f)).IsNull() ? 0 : 1;
        benchmark::DoNotOptimize(n);
    }
}

void BM_DataSetOpenOnly(benchmark::State& state)
{
    benchDb();
    for (auto _ : state) {
        TMyADOQuery q;
        q.SQL.Add(kSelect);
        q.Open();
        benchmark::DoNotOptimize(q.RecordCount());
    }
}

BENCHMARK(BM_DataSetOpenOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareQSqlQuery)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DataSetOpenAndFieldByName)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

