// Opening 100,000 rows x 10 columns through the remote data client over loopback, beside the same
// read done locally on the same SQLite file. The result crosses in one packed stream. The whole trip
// includes the server's side, which is another program's; the program's own side is timed apart.

#include "core/db/TMyADOQuery.h"
#include "core/db/remote/RemoteProtocol.h"
#include "core/db/remote/TRmoClient.h"
#include "tests/harness/RemoteDataServer.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdlib>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const QString kSelect = QStringLiteral("select * from bench_rows");

struct Setup {
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<yytest::RemoteDataServer> server;
    std::unique_ptr<TRmoClient> client;

    Setup()
    {
        file = dir.filePath(QStringLiteral("bench.db"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_local"));
            db.setDatabaseName(file);
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral(
                "create table bench_rows as with recursive g(n) as (select 1 union all select n + 1 from g "
                "where n < 100000) select n as id, 'code' || n as code, '名称' || n as name, "
                "printf('%.4f', (n % 97) + 0.1234) as price, cast(n % 13 as real) as qty, "
                "'2024-01-01 10:00:00' as date_time, n % 7 as kind, n % 2 as flag, '仓库' as w_name, "
                "'remark ' || n as remark from g"));
        }
        server = std::make_unique<yytest::RemoteDataServer>(file);
        server->Start();
        client = std::make_unique<TRmoClient>(QStringLiteral("127.0.0.1"), server->port());
        client->RmoConnect(QStringLiteral("127.0.0.1"), -1);
    }
};

// Kept to the end of the process: the client's thread outlives the benchmark run. Its folder with
// the database file goes when the process ends.
Setup& setup()
{
    static Setup* s = [] {
        auto* made = new Setup;
        std::atexit([] { setup().dir.remove(); });
        return made;
    }();
    return *s;
}

void BM_LocalOpen(benchmark::State& state)
{
    setup();
    for (auto _ : state) {
        TMyADOQuery q(QSqlDatabase::database(QStringLiteral("bench_local")));
        q.SQL.Add(kSelect);
        q.Open();
        if (q.RecordCount() != 100000) state.SkipWithError("wrong row count");
    }
}

void BM_RemoteOpen(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        TMyADOQuery q(QSqlDatabase{});
        s.client->RmoOpen(q, kSelect);
        if (q.RecordCount() != 100000 || q.FieldCount() != 10) state.SkipWithError("wrong result");
    }
}

// The program's side of the same open: the server answers from the reply it packed the first time,
// so what is timed is the request, the reply crossing loopback, unpacked, decoded and opened as a
// dataset. The server's own work (the read and the packing, by the other program of the remote
// mode) is BM_RemoteOpen less this, and its stages are below.
void BM_RemoteOpenClient(benchmark::State& state)
{
    Setup& s = setup();
    s.server->SetKeepReplies(true);
    {
        TMyADOQuery first(QSqlDatabase{});
        s.client->RmoOpen(first, kSelect);
    }
    for (auto _ : state) {
        TMyADOQuery q(QSqlDatabase{});
        s.client->RmoOpen(q, kSelect);
        if (q.RecordCount() != 100000 || q.FieldCount() != 10) state.SkipWithError("wrong result");
    }
    s.server->SetKeepReplies(false);
}

// The stages of the remote open, one by one: the recordset encoded, packed, unpacked, decoded.
RemoteProtocol::Recordset& sample()
{
    static RemoteProtocol::Recordset rs = [] {
        Setup& s = setup();
        return s.client->RmoOpen(kSelect);
    }();
    return rs;
}

void BM_Encode(benchmark::State& state)
{
    const auto& rs = sample();
    for (auto _ : state) benchmark::DoNotOptimize(RemoteProtocol::EncodeRecordset(rs).size());
}

void BM_Pack(benchmark::State& state)
{
    const QByteArray enc = RemoteProtocol::EncodeRecordset(sample());
    for (auto _ : state) benchmark::DoNotOptimize(RemoteProtocol::Pack(enc).size());
    state.counters["bytes"] = double(enc.size());
    state.counters["packed"] = double(RemoteProtocol::Pack(enc).size());
}

void BM_Unpack(benchmark::State& state)
{
    const QByteArray packed = RemoteProtocol::Pack(RemoteProtocol::EncodeRecordset(sample()));
    for (auto _ : state) {
        QByteArray data;
        RemoteProtocol::Unpack(packed, &data);
        benchmark::DoNotOptimize(data.size());
    }
}

void BM_UnpackDecode(benchmark::State& state)
{
    const QByteArray packed = RemoteProtocol::Pack(RemoteProtocol::EncodeRecordset(sample()));
    for (auto _ : state) {
        QByteArray data;
        RemoteProtocol::Unpack(packed, &data);
        RemoteProtocol::Recordset rs;
        RemoteProtocol::DecodeRecordset(data, &rs);
        benchmark::DoNotOptimize(rs.rows);
    }
}

BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Unpack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocalOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RemoteOpen)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RemoteOpenClient)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace
