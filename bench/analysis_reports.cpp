// The sales reports at shop scale (bench/common/ShopScale.h: 100,000 goods, 200,000 sales
// documents with 800,000 sales lines among 1,000,000 movement rows over 2025 and 2026):
//   - the daily sales report over the year 2026 (one row per day, goods side from the ledger, money
//     side from the sales documents) and the monthly report over both years, as the window runs
//     them (statement, then the copy into the calendar rows), against the two bare statements typed
//     by hand that group the same rows the plain way (values written into the text, run by QSqlQuery);
// Reported per report: milliseconds of each (pairs timed in turn) and the ratio; the target is at
// most 1.5. YY_BENCH_GOODS and YY_BENCH_SALES set a smaller set.

#include "bench/common/PairedTiming.h"
#include "bench/common/ShopScale.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "finance/analysis/Reports.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

using namespace analysis;

QSqlDatabase shop()
{
    static QSqlDatabase db = [] {
        QSqlDatabase d = yybench::OpenShopCopy(QStringLiteral("salesreports"), yybench::ScaleFromEnvironment());
        QSqlQuery q(d);
        q.exec(QStringLiteral("analyze"));
        CurrentUserName = QStringLiteral("admin");
        return d;
    }();
    return db;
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

void RunSalesPeriod(benchmark::State& state, bool monthly, QDate from, QDate to)
{
    QSqlDatabase db = shop();
    const int len = monthly ? 7 : 10;
    const QString a = from.toString(QStringLiteral("yyyy-MM-dd"));
    const QString b = to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString goods = QStringLiteral(
        "select left(Date_Time, %1), sum(Sl), sum(Dj * coalesce(dzl, 1) * Sl), sum(Cb * Sl) from StockChange"
        " where Zt in (4, 5) and Date_Time >= '%2' and Date_Time < '%3' group by left(Date_Time, %1)")
                              .arg(len).arg(a, b);
    const QString money = QStringLiteral(
        "select left(Date_Time, %1), sum(YS_je), sum(SS_je), sum(YH_je), sum(YS_je - SS_je - YH_je - yfk_je),"
        " sum(yfk_je), sum(FK_xj), sum(FK_czk), sum(FK_xyk), sum(FK_djq), sum(FK_JF) from PJ_CK"
        " where dj_zt in (1, 2) and Date_Time >= '%2' and Date_Time < '%3' group by left(Date_Time, %1)")
                              .arg(len).arg(a, b);
    int ours = 0, plain = 0;
    RunPaired(
        state, [](int) {},
        [&](int) {
            TMyADOQuery q(db);
            PrepareSalesPeriodSummary(q, from, to, monthly, QString());
            q.Open();
            ResultTable t({{QStringLiteral("rq"), FieldType::Text, 20}, {QStringLiteral("xssl"), FieldType::Float},
                           {QStringLiteral("xsje"), FieldType::Money},  {QStringLiteral("xscb"), FieldType::Money},
                           {QStringLiteral("xslr"), FieldType::Money},  {QStringLiteral("ysje"), FieldType::Money},
                           {QStringLiteral("ssje"), FieldType::Money},  {QStringLiteral("yhje"), FieldType::Money},
                           {QStringLiteral("qkje"), FieldType::Money},  {QStringLiteral("yfkje"), FieldType::Money},
                           {QStringLiteral("xj"), FieldType::Money},    {QStringLiteral("czk"), FieldType::Money},
                           {QStringLiteral("xyk"), FieldType::Money},   {QStringLiteral("djq"), FieldType::Money},
                           {QStringLiteral("jf"), FieldType::Money}},
                          QStringLiteral("rq"));
            CopySalesPeriodRows(q, t, from, to, monthly);
            ours = t.RowCount();
        },
        [&](int) { plain = bare(db, goods) + bare(db, money); });
    state.counters["rows"] = ours;
    state.counters["bare_rows"] = plain;
}

void DailyYear(benchmark::State& state)
{
    RunSalesPeriod(state, false, QDate(2026, 1, 1), QDate(2026, 12, 31));
    state.SetLabel("daily sales report, the year 2026");
}

void MonthlyTwoYears(benchmark::State& state)
{
    RunSalesPeriod(state, true, QDate(2025, 1, 1), QDate(2026, 12, 31));
    state.SetLabel("monthly sales report, 2025 and 2026");
}

} // namespace

BENCHMARK(DailyYear)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MonthlyTwoYears)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
