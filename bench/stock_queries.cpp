// The transfer query over a year, the expiry query and the stock alarm at shop scale (100,000
// goods, 1,000,000 movement rows over two years, of which 150,000 purchase rows carry an expiry
// date and 10,000 are open lots; one goods in ten has a lower limit above its stock):
//   - the transfer query (StockDocumentLists) for the year to 2026-12-14, against the bare
//     statement typed by hand (same rows, values written into the text, run by QSqlQuery);
//   - the expiry query (ExpiringLots, 60 days ahead) against its bare statement;
//   - the stock alarm over every goods (milliseconds only).
// Reported: milliseconds of each and the ratios; the target is a ratio of at most 1.5.
// Beside them, the movement summary p_S_Stock3 over all goods for one month (June 2025, long ago,
// and June 2026, the half year before today), paired with the bare one pass over that month's own
// movements: the same sums per kind, joined to the goods and their present stock, one row per goods
// as the summary has, in the summary's columns (zeros where nothing moved, amounts rounded). The
// bare statement leaves out the closing and opening stock at the month's ends (it shows the present
// stock in their place), which is the part ours has to work out; target ratio 1.5.
// The shop-scale set is generated once per cluster (set YY_TEST_CLUSTER to keep the cluster between runs);
// YY_BENCH_GOODS and YY_BENCH_SALES set a smaller set.

#include "bench/common/PairedTiming.h"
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

// The bare one pass over the movements of [from, next): per goods the quantity and amount of each
// kind, the sale cost and the totals, beside the goods and their present stock.
QString BareMonthSummary(const QString& from, const QString& next)
{
    QString kinds, columns;
    for (int zt = 1; zt <= 14; ++zt) {
        kinds += QStringLiteral(" sum(q) filter (where Zt = %1) as s%1, sum(a) filter (where Zt = %1) as a%1,").arg(zt);
        columns += QStringLiteral(" coalesce(s%1, 0), round(coalesce(a%1, 0), 4),").arg(zt);
        if (zt == 4) columns += QStringLiteral(" round(coalesce(xscb, 0), 4),");
    }
    return QStringLiteral(
               "with mv as (select P_ID, Zt,"
               "   case when Zt in (4, 6) then coalesce(Unit_SL, Sl, 0) else abs(coalesce(Unit_SL, Sl, 0)) end as q,"
               "   case when Zt in (4, 6) then coalesce(Dj, 0) * coalesce(Sl, 0) * coalesce(dzl, 1)"
               "        when Zt = 5 then coalesce(Dj, 0) * abs(coalesce(Sl, 0)) * coalesce(dzl, 1)"
               "        else coalesce(Dj, 0) * abs(coalesce(Sl, 0)) end as a,"
               "   coalesce(Cb, 0) * coalesce(Sl, 0) as cost"
               "   from StockChange where Date_Time >= '%1' and Date_Time < '%2' and coalesce(wx_zt, 0) <> 1),"
               " sums as (select P_ID as pid,%3"
               "   sum(cost) filter (where Zt = 4) as xscb,"
               "   sum(q) filter (where Zt in (1, 2, 5, 8, 10, 12, 13)) as rkzsl, sum(a) filter (where Zt in (1, 2, 5, 8, 10, 12, 13)) as rkzje,"
               "   sum(q) filter (where Zt in (3, 4, 6, 7, 9, 11, 14)) as ckzsl, sum(a) filter (where Zt in (3, 4, 6, 7, 9, 11, 14)) as ckzje"
               "   from mv group by P_ID),"
               " cur as (select P_ID, sum(coalesce(Part_SL, 0)) as qty, sum(coalesce(Part_SL, 0) * coalesce(Part_CB, 0)) as val"
               "   from Stock group by P_ID)"
               " select g.P_ID, g.P_Name, g.P_Unit, g.P_Type, g.P_Brand,"
               "   coalesce(cur.qty, 0), round(coalesce(cur.val, 0), 4),%4"
               "   coalesce(rkzsl, 0), round(coalesce(rkzje, 0), 4), coalesce(ckzsl, 0), round(coalesce(ckzje, 0), 4),"
               "   coalesce(cur.qty, 0), round(coalesce(cur.val, 0), 4)"
               " from PartBasic g left join sums on sums.pid = g.P_ID left join cur on cur.P_ID = g.P_ID"
               " where coalesce(g.P_ID, '') <> '' and (cur.P_ID is not null or sums.pid is not null)"
               " order by g.P_ID")
        .arg(from, next, kinds, columns);
}

void RunMonthSummary(benchmark::State& state, const QString& month)
{
    QSqlDatabase db = shop();
    const QDate first = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    const QString rq1 = first.toString(QStringLiteral("yyyy-MM-dd"));
    const QString rq2 = first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString next = first.addMonths(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString bareSql = BareMonthSummary(rq1, next);
    int ours = 0, plain = 0;
    RunPaired(
        state, [](int) {},
        [&](int) {
            TMyADOQuery q(db);
            q.SQL.Add(QStringLiteral("select * from p_S_Stock3(:v0, :v1, :v2, :v3, :v4, :v5)"));
            q.Param(QStringLiteral("v0"), QString()).Param(QStringLiteral("v1"), QString());
            q.Param(QStringLiteral("v2"), rq1).Param(QStringLiteral("v3"), rq2);
            q.Param(QStringLiteral("v4"), QString()).Param(QStringLiteral("v5"), QString());
            q.Open();
            ours = q.RecordCount();
        },
        [&](int) {
            TMyADOQuery q(db);
            q.SQL.Add(bareSql);
            q.Open();
            plain = q.RecordCount();
        });
    state.counters["rows"] = ours;
    state.counters["bare_rows"] = plain;
    state.SetLabel(QStringLiteral("movement summary %1, all goods; full set").arg(month).toStdString());
}

void MonthSummaryLongAgo(benchmark::State& state) { RunMonthSummary(state, QStringLiteral("2025-06")); }
void MonthSummaryHalfYear(benchmark::State& state) { RunMonthSummary(state, QStringLiteral("2026-06")); }

} // namespace

BENCHMARK(MonthSummaryLongAgo)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MonthSummaryHalfYear)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunStockQueries)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
