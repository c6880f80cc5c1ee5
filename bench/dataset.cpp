// Opening a 100,000-row, 10-column result into a dataset and reading every field by name, against the
// same read done with a bare QSqlQuery that keeps the rows too, timed in pairs.

#include "bench/common/PairedTiming.h"
#include "core/db/TMyADOQuery.h"
#include "tests/harness/TestCluster.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <vector>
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

const char* kFields[] = {"id", "code", "name", "price", "qty", "date_time", "kind", "flag", "w_name", "remark"};

// The bare read a hand-written screen needs: the statement on a forward-only QSqlQuery (rows come
// as the server sends them, kept once), numbers as exact text as the dataset reads them, and every
// row kept in memory as the dataset keeps it. It leaves out what the dataset adds: the typed fields,
// the row cursor (First/Next/Eof) and finding a field by its name, which the bare read does once per
// statement instead of once per value.
std::vector<QVariant> bareRows(const QSqlDatabase& db, int* columns, QSqlRecord* record = nullptr)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.exec(QString::fromLatin1(kSelect));
    const int cols = q.record().count();
    std::vector<QVariant> rows;
    rows.reserve(size_t(100000) * size_t(cols));
    while (q.next())
        for (int c = 0; c < cols; ++c) rows.push_back(q.value(c));
    *columns = cols;
    if (record) *record = q.record();
    return rows;
}

// Opening the rows and reading every field of every row by its name, against the bare read that
// keeps the rows and reads every kept value once, in pairs.
void BM_OpenAndReadEveryField(benchmark::State& state)
{
    QSqlDatabase db = benchDb();
    RunPaired(
        state, [](int) {},
        [&](int) {
            TMyADOQuery q;
            q.SQL.Add(kSelect);
            q.Open();
            int64_t n = 0;
            for (q.First(); !q.Eof(); q.Next())
                for (const char* f : kFields) n += q.FieldByName(QLatin1String(f)).IsNull() ? 0 : 1;
            benchmark::DoNotOptimize(n);
        },
        [&](int) {
            int cols = 0;
            QSqlRecord names;
            const std::vector<QVariant> rows = bareRows(db, &cols, &names);
            std::vector<int> index;
            for (const char* f : kFields) index.push_back(names.indexOf(QLatin1String(f)));
            int64_t n = 0;
            for (size_t r = 0; r + size_t(cols) <= rows.size(); r += size_t(cols))
                for (int c : index) n += rows[r + size_t(c)].isNull() ? 0 : 1;
            benchmark::DoNotOptimize(n);
        });
}

// Opening alone against the bare read that keeps the rows, in pairs.
void BM_OpenOnly(benchmark::State& state)
{
    QSqlDatabase db = benchDb();
    RunPaired(
        state, [](int) {},
        [&](int) {
            TMyADOQuery q;
            q.SQL.Add(kSelect);
            q.Open();
            benchmark::DoNotOptimize(q.RecordCount());
        },
        [&](int) {
            int cols = 0;
            benchmark::DoNotOptimize(bareRows(db, &cols).size());
        });
}

BENCHMARK(BM_OpenOnly)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndReadEveryField)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
