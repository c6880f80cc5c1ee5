// Opening the reminders window at shop scale (it opens at every start): the receivables due today,
// the stock alarms, the lots expiring within 30 days, the birthdays of the next 7 days and the
// customers' last sales, on an account set with two years of history (1,000,000 movement rows,
// 200,000 sales, 20,000 members, 100,000 goods). Reported: milliseconds for each query and for the
// five together; the window's own target is under one second.
//
// The shop-scale set is generated once per cluster (set YY_TEST_CLUSTER to keep the cluster between runs).

#include "bench/common/ShopScale.h"
#include "core/db/TMyADOQuery.h"
#include "core/stock/ExpiringLots.h"
#include "core/stock/StockAlarms.h"
#include "members/remind/ReminderQueries.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

namespace {

QSqlDatabase shop()
{
    static QSqlDatabase db = [] {
        QSqlDatabase d = yybench::OpenShopCopy(QStringLiteral("remind"));
        QSqlQuery(d).exec(QStringLiteral("analyze"));
        return d;
    }();
    return db;
}

void RunRemindOpen(benchmark::State& state)
{
    QSqlDatabase db = shop();
    const QDate today(2026, 12, 14);
    const std::function<void(TMyADOQuery&)> queries[] = {
        [&](TMyADOQuery& q) { Reminders::OpenReceivables(q, Reminders::DueMode::Today, 0, today); },
        [&](TMyADOQuery& q) { StockAlarms::Open(q, StockAlarms::Kind::All); },
        [&](TMyADOQuery& q) { ExpiringLots::OpenExpiring(q, today, 30); },
        [&](TMyADOQuery& q) { Reminders::OpenBirthdays(q, 7, today); },
        [&](TMyADOQuery& q) { Reminders::OpenCustomerSales(q, 30, std::nullopt, today); },
    };
    const char* const names[] = {"receivables_ms", "alarms_ms", "expiry_ms", "birthdays_ms", "customer_sales_ms"};
    double each[5] = {};
    double total = 0;
    int rounds = 0;
    for (auto _ : state) {
        QElapsedTimer all;
        all.start();
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            TMyADOQuery q(db);
            try {
                queries[i](q);
            } catch (const EDatabaseError& e) {
                std::fprintf(stderr, "remind: %s\n", qPrintable(e.Message()));
                throw;
            }
            each[i] += t.nsecsElapsed() / 1e6;
        }
        const double ms = all.nsecsElapsed() / 1e6;
        total += ms;
        ++rounds;
        state.SetIterationTime(ms / 1000.0);
    }
    for (int i = 0; i < 5; ++i) state.counters[names[i]] = each[i] / rounds;
    state.counters["open_ms"] = total / rounds;
    state.SetLabel("reminders window opening, five queries, full set");
}

} // namespace

BENCHMARK(RunRemindOpen)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
