// The transfer query over a year, the expiry query and the stock alarm at shop scale (100,000
// goods, 1,000,000 movement rows over two years, of which 150,000 purchase rows carry an expiry
// date and 10,000 are open lots; one goods in ten has a lower limit above its stock):
//   - the transfer query (StockDocumentLists) for the year to 2026-12-14, against the bare
//     statement typed by hand (same rows, values written into the text, run by QSqlQuery);
//   - the expiry query (ExpiringLots, 60 days ahead) against its bare statement;
//   - the stock alarm over every goods (milliseconds only).
// Reported: milliseconds of each and the ratios; the target is a ratio of at most 1.5.
// The shop-scale set is generated once per cluster (set YY_TEST_CLUSTER to keep the cluster between runs);
// YY_BENCH_GOODS and YY_BENCH_SALES set a smaller set.

#include "bench/common/ShopScale.h"
#include "core/db/TMyADOQuery.h"
#include "core/stock/ExpiringLots.h"
#include "core/stock/StockAlarms.h"
#include "core/stock/StockDocumentLists.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

namespace {

const QDate kToday{2026, 12, 14};
const QStringList kWares{QStringLiteral("总仓"), QStringLiteral("门店")};

QSqlDatabase shop()
{
    static QSqlDatabase db = [] {
        QSqlDatabase d = yybench::OpenShopCopy(QStringLiteral("stockqueries"), yybench::ScaleFromEnvironment());
        QSqlQuery q(d);
        // Expiry dates on the purchase rows, spread over two years around today.
        q.exec(QStringLiteral("update StockChange set Useful_Life = to_char(date '2026-01-01' + Auto_ID % 730, 'YYYY-MM-DD'),"
                              " ph = 'P' || Auto_ID % 97 where Zt = 2"));
        // Lower limits on one goods in ten, so the alarm lists some.
        q.exec(QStringLiteral("update PartBasic set P_StockDown = 100000 where P_ID like '%7'"));
        q.exec(QStringLiteral("vacuum analyze StockChange"));
        q.exec(QStringLiteral("analyze"));
        return d;
    }();
    return db;
}

double timed(const std::function<int()>& run, int& rows)
{
    QElapsedTimer t;
    t.start();
    rows = run();
    return t.nsecsElapsed() / 1e6;
}

int bare(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "bare: %s\n", qPrintable(q.lastError().text()));
        return -1;
    }
    int n = 0;
    while (q.next()) {
        for (int c = 0; c < q.record().count(); ++c) (void)q.value(c);
        ++n;
    }
    return n;
}

void RunStockQueries(benchmark::State& state)
{
    QSqlDatabase db = shop();
    const QString first = kToday.addDays(-365).toString(QStringLiteral("yyyy-MM-dd"));
    const QString last = kToday.toString(QStringLiteral("yyyy-MM-dd"));
    const QString next = kToday.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString until = kToday.addDays(60).toString(QStringLiteral("yyyy-MM-dd"));
    const QString bareTransfers = QStringLiteral(
        "select id, Date_Time, Ztsm, W_Name, Personnel_Name, Zt, sum(abs(Unit_SL)), sum(abs(Sl) * Dj)"
        " from StockChange where Zt in (7, 8) and Date_Time >= '%1' and Date_Time < '%2'"
        " group by id, Ztsm, Date_Time, W_Name, Personnel_Name, Zt order by Date_Time, id")
                                      .arg(first, next);
    const QString bareExpiry = QStringLiteral(
        "select s.id, s.Date_Time, s.P_ID, g.P_Name, s.Unit_SL, s.W_Name, s.Useful_Life, s.Zt, s.T_SL, s.ph"
        " from StockChange s join PartBasic g on g.P_ID = s.P_ID"
        " where s.T_SL > 0 and s.Zt in (1, 2, 5, 8, 10, 12) and coalesce(s.Useful_Life, '') <> ''"
        " and s.Useful_Life > '%1' and s.Useful_Life <= '%2' order by s.Useful_Life")
                                   .arg(last, until);
    double ours[3] = {}, plain[2] = {};
    int rows[5] = {};
    int rounds = 0;
    for (auto _ : state) {
        QElapsedTimer all;
        all.start();
        ours[0] += timed([&] {
            TMyADOQuery q(db);
            StockDocumentLists::Filter f;
            f.kinds = StockDocumentLists::Kinds::Transfers;
            f.from = kToday.addDays(-365);
            f.to = kToday;
            f.warehouses = kWares;
            StockDocumentLists::Open(q, f);
            return q.RecordCount();
        }, rows[0]);
        plain[0] += timed([&] { return bare(db, bareTransfers); }, rows[1]);
        ours[1] += timed([&] {
            TMyADOQuery q(db);
            ExpiringLots::PrepareExpiring(q, kToday, 60, kWares, QString());
            q.Open();
            return q.RecordCount();
        }, rows[2]);
        plain[1] += timed([&] { return bare(db, bareExpiry); }, rows[3]);
        ours[2] += timed([&] {
            TMyADOQuery q(db);
            StockAlarms::Open(q, StockAlarms::Kind::All);
            return q.RecordCount();
        }, rows[4]);
        ++rounds;
        state.SetIterationTime(all.nsecsElapsed() / 1e9);
    }
    state.counters["transfers_ms"] = ours[0] / rounds;
    state.counters["transfers_bare_ms"] = plain[0] / rounds;
    state.counters["transfers_ratio"] = ours[0] / plain[0];
    state.counters["transfers_rows"] = rows[0];
    state.counters["expiry_ms"] = ours[1] / rounds;
    state.counters["expiry_bare_ms"] = plain[1] / rounds;
    state.counters["expiry_ratio"] = ours[1] / plain[1];
    state.counters["expiry_rows"] = rows[2];
    state.counters["alarm_ms"] = ours[2] / rounds;
    state.counters["alarm_rows"] = rows[4];
    if (rows[0] != rows[1] || rows[2] != rows[3])
        std::fprintf(stderr, "stock queries: row counts differ (%d/%d, %d/%d)\n", rows[0], rows[1], rows[2], rows[3]);
    state.SetLabel("transfer query (a year), expiry query (60 days), stock alarm; full set");
}

} // namespace

BENCHMARK(RunStockQueries)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
