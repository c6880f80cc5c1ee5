// The sales reports at shop scale (bench/common/ShopScale.h: 100,000 goods, 200,000 sales
// documents with 800,000 sales lines among 1,000,000 movement rows over 2025 and 2026):
//   - the daily sales report over the year 2026 (one row per day, goods side from the ledger, money
//     side from the sales documents) and the monthly report over both years, as the window runs
//     them (statement, then the copy into the calendar rows), against the two bare statements typed
//     by hand that group the same rows the plain way (values written into the text, run by QSqlQuery);
//   - the business report's daily summary over the year 2026 (the set's member top-ups made up to
//     50,000 first) as the window runs it (statement, then every row read into its figures) against
//     the three bare group statements of its sources, and the window's own work on it (statement,
//     model, footers, first paint) less its statements, clocked within it.
// Reported per report: milliseconds of each (pairs timed in turn) and the ratio; the target is at
// most 1.5. YY_BENCH_GOODS and YY_BENCH_SALES set a smaller set.
//
// The monthly goods sales analysis and the goods sales ranking run on the generated ledger
// (bench/common/LedgerScale.h: 100,000 goods, 1,000,000 movement rows of every kind over 2025 and
// 2026; YY_BENCH_LEDGER_ROWS / YY_BENCH_GOODS make it smaller), opened as the program's own
// connection so that the windows query it too:
//   - the month pivot of 2026's sales and returns, and the goods ranking (and its category
//     ranking) of 2026, as the windows build them, against bare statements typed by hand grouping
//     the same rows the plain way (goods and month; goods; category), timed in pairs;
//   - the window's own work: the whole "查询" with reading, model and first paint, less its
//     statements, clocked within it (frame_ms), for the month analysis and for the rankings window's goods page
//     (which runs both goods rankings).

#include "bench/common/FrameOverhead.h"
#include "bench/common/LedgerScale.h"
#include "bench/common/PairedTiming.h"
#include "bench/common/ShopScale.h"
#include "bench/common/StatementPair.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "finance/analysis/MonthPivot.h"
#include "finance/analysis/MonthReports.h"
#include "finance/analysis/Reports.h"
#include "finance/analysis/SalesRankingWindow.h"
#include "finance/analysis/SalesRankings.h"
#include "finance/TF_yybb.h"
#include "finance/money/BusinessReport.h"
#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QDateEdit>
#include <QSqlError>
#include <algorithm>
#include <vector>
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

// ---- The monthly goods sales analysis and the sales rankings, on the generated ledger

void ledger()
{
    static const bool opened = [] {
        yybench::OpenLedgerTemplate(kMainConnection, yybench::LedgerScaleFromEnvironment());
        CurrentUserName = QStringLiteral("admin");
        UserWareList.clear();
        return true;
    }();
    (void)opened;
}

RankingFilter rankingYear()
{
    RankingFilter f;
    f.from = QDate(2026, 1, 1);
    f.to = QDate(2026, 12, 31);
    return f;
}

// The plain way: sales and returns of 2026 grouped by goods and month.
const char* kBareGoodsMonths =
    "select sc.P_ID, p.P_Name, p.P_Unit, p.P_Type, left(sc.Date_Time, 7) as rq, sum(sc.Sl) as sl,"
    "       sum(sc.Sl * sc.Dj * sc.dzl) as je"
    "  from StockChange sc join PartBasic p on p.P_ID = sc.P_ID"
    " where sc.Zt in (4, 5) and left(sc.Date_Time, 4) = '2026'"
    " group by sc.P_ID, p.P_Name, p.P_Unit, p.P_Type, left(sc.Date_Time, 7)";

// The same pivot typed by hand (one row per goods, a quantity and an amount column per month).
QString barePivot()
{
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("sum(sc.Sl) filter (where substr(sc.Date_Time, 6, 2) = '%1'),"
                                 " sum(sc.Sl * sc.Dj * sc.dzl) filter (where substr(sc.Date_Time, 6, 2) = '%1')")
                      .arg(m, 2, 10, QLatin1Char('0'));
    return QStringLiteral("select sc.P_ID, p.P_Name, p.P_Unit, p.P_Type, sum(sc.Sl), sum(sc.Sl * sc.Dj * sc.dzl), %1"
                          "  from StockChange sc join PartBasic p on p.P_ID = sc.P_ID"
                          " where sc.Zt in (4, 5) and left(sc.Date_Time, 4) = '2026'"
                          " group by sc.P_ID, p.P_Name, p.P_Unit, p.P_Type")
        .arg(months.join(QStringLiteral(", ")));
}

const char* kBareGoodsRanking =
    "select sc.P_ID, p.P_Name, sc.T_P_Unit, p.P_Type, pc.NoteName, sum(sc.Sl) as xssl,"
    "       sum(sc.Sl * sc.Dj * sc.dzl) as xsje, sum(sc.Cb * sc.Sl) as xscb,"
    "       sum((sc.Dj * sc.dzl - sc.Cb) * sc.Sl) as lr"
    "  from StockChange sc join PartBasic p on p.P_ID = sc.P_ID join Part_Class pc on pc.Child_Num = p.P_Specifications"
    " where sc.Zt in (4, 5) and left(sc.Date_Time, 10) between '2026-01-01' and '2026-12-31'"
    " group by sc.P_ID, p.P_Name, p.P_Type, pc.NoteName, sc.T_P_Unit";

const char* kBareCategoryRanking =
    "select p.P_Specifications, pc.NoteName, sum(sc.Sl) as xssl, sum(sc.Sl * sc.Dj * sc.dzl) as xsje,"
    "       sum(sc.Cb * sc.Sl) as xscb, sum((sc.Dj * sc.dzl - sc.Cb) * sc.Sl) as lr"
    "  from StockChange sc join PartBasic p on p.P_ID = sc.P_ID join Part_Class pc on pc.Child_Num = p.P_Specifications"
    " where sc.Zt in (4, 5) and left(sc.Date_Time, 10) between '2026-01-01' and '2026-12-31'"
    " group by p.P_Specifications, pc.NoteName";

// The month pivot of 2026's sales and returns as the window builds it, against a bare statement.
void GoodsMonthSalesAgainst(benchmark::State& state, const QString& bare)
{
    ledger();
    yybench::StatementAgainstBare(
        state,
        [](TMyADOQuery& q) {
            MonthPivotFilter f;
            f.kinds = {4, 5};
            f.year = 2026;
            PrepareMonthPivot(q, f);
        },
        bare);
}

void GoodsMonthSales(benchmark::State& state)
{
    GoodsMonthSalesAgainst(state, QString::fromLatin1(kBareGoodsMonths));
    state.SetLabel("monthly goods sales, 2026 (bare: one row per goods and month)");
}

void GoodsMonthSalesAgainstPivot(benchmark::State& state)
{
    GoodsMonthSalesAgainst(state, barePivot());
    state.SetLabel("monthly goods sales, 2026 (bare: the same pivot typed by hand)");
}

void GoodsRanking(benchmark::State& state)
{
    ledger();
    yybench::StatementAgainstBare(
        state, [](TMyADOQuery& q) { PrepareGoodsRanking(q, rankingYear()); }, QString::fromLatin1(kBareGoodsRanking));
    state.SetLabel("goods sales ranking, 2026");
}

void GoodsCategoryRanking(benchmark::State& state)
{
    ledger();
    yybench::StatementAgainstBare(
        state, [](TMyADOQuery& q) { PrepareGoodsCategoryRanking(q, rankingYear()); },
        QString::fromLatin1(kBareCategoryRanking));
    state.SetLabel("goods category sales ranking, 2026");
}

using yybench::WindowOverhead;

void GoodsMonthWindow(benchmark::State& state)
{
    ledger();
    // The window asks for this year; the ledger holds 2025 and 2026.
    AnalysisFrame w(SalesMonthReport());
    WindowOverhead(state, w, [&] { w.RunPage(0); }, w.PageGrid(0));
    state.SetLabel("monthly goods sales window, this year");
}

void RankingsWindowGoods(benchmark::State& state)
{
    ledger();
    TF_S_XSPH w;
    AnalysisFrame* goods = w.Frame(TF_S_XSPH::Goods);
    goods->SetDates(QDate(2026, 1, 1), QDate(2026, 12, 31));
    goods->ShowPage(1);
    WindowOverhead(state, w, [&] { goods->RunQuery(); }, goods->PageGrid(1));
    state.SetLabel("sales rankings window, goods page, 2026");
}

// The business report: the set's top-ups made up to 50,000 once; the window's queries go through the
// program's own connection, opened on the same database.
QSqlDatabase businessShop()
{
    static QSqlDatabase db = [] {
        QSqlDatabase d = shop();
        QSqlQuery q(d);
        q.exec(QStringLiteral(
            "insert into M_Money (M_ID, M_DataTime, M_M_Money, M_Yh_Money, U_Name, Settlement)"
            " select 'B' || g, to_char(timestamp '2025-01-01' + (g % 730) * interval '1 day'"
            "   + (g % 600) * interval '1 minute', 'YYYY-MM-DD HH24:MI:SS'), 50, 0, 'admin', '现金'"
            " from generate_series(1, 50000 - (select count(*) from M_Money)) g"));
        q.exec(QStringLiteral("analyze M_Money"));
        if (!QSqlDatabase::contains(kMainConnection)) {
            QSqlDatabase main = QSqlDatabase::cloneDatabase(d, kMainConnection);
            main.open();
        }
        return d;
    }();
    return db;
}

void RunBusinessReport(benchmark::State& state, bool window)
{
    QSqlDatabase db = businessShop();
    const QDate from(2026, 1, 1), to(2026, 12, 31);
    const finance::BusinessFilter filter{from, to, false, QString()};
    const auto ours = [&](QSqlDatabase on) {
        TMyADOQuery q(on);
        finance::BusinessReport::PrepareSummary(q, filter);
        q.Open();
        int n = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            (void)finance::BusinessRow::Read(q);
            ++n;
        }
        return n;
    };
    if (window) {
        // The whole "查询" in the window less its statements, clocked within it.
        TF_yybb w;
        w.DateFrom(TF_yybb::Daily)->setDate(from);
        w.DateTo(TF_yybb::Daily)->setDate(to);
        WindowOverhead(state, w, [&] { w.RunPage(TF_yybb::Daily); }, w.Grid(TF_yybb::Daily));
        return;
    }
    const QString a = from.toString(QStringLiteral("yyyy-MM-dd"));
    const QString b = to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    const QString stock = QStringLiteral(
        "select left(Date_Time, 10), sum(Dj * Sl) filter (where Zt in (1, 2, 3, 8, 10)),"
        " sum(Dj * dzl * abs(Sl)) filter (where Zt in (4, 7, 9)) + sum(Dj * Sl * dzl) filter (where Zt = 5),"
        " sum(Dj * Sl) filter (where Zt = 9), sum(Dj * Sl) filter (where Zt = 10) from StockChange"
        " where Date_Time >= '%1' and Date_Time < '%2' group by left(Date_Time, 10)")
                              .arg(a, b);
    const QString docs = QStringLiteral(
        "select left(Date_Time, 10), sum(YS_je - YH_je) filter (where dj_zt in (1, 2, 4)),"
        " sum(XS_CB) filter (where dj_zt in (1, 2, 4)),"
        " sum(YS_je - SS_je - YH_je - yfk_je) filter (where dj_zt in (1, 2, 4)),"
        " sum(YS_je - YH_je - XS_CB) filter (where dj_zt in (1, 2, 4)),"
        " sum(FK_xj), sum(FK_xyk), sum(FK_djq), sum(FK_JF), sum(FK_Ybk) from PJ_CK"
        " where Date_Time >= '%1' and Date_Time < '%2' group by left(Date_Time, 10)")
                             .arg(a, b);
    const QString topUps = QStringLiteral(
        "select left(M_DataTime, 10), sum(M_M_Money) from M_Money"
        " where M_DataTime >= '%1' and M_DataTime < '%2' group by left(M_DataTime, 10)")
                               .arg(a, b);
    int n = 0, plain = 0;
    RunPaired(
        state, [](int) {}, [&](int) { n = ours(db); },
        [&](int) { plain = bare(db, stock) + bare(db, docs) + bare(db, topUps); });
    state.counters["rows"] = n;
    state.counters["bare_rows"] = plain;
}

void BusinessReportDailyYear(benchmark::State& state)
{
    RunBusinessReport(state, false);
    state.SetLabel("business report by day, the year 2026");
}

void BusinessReportWindow(benchmark::State& state)
{
    RunBusinessReport(state, true);
    state.SetLabel("business report window: query to first paint less the statement");
}

} // namespace

BENCHMARK(BusinessReportDailyYear)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BusinessReportWindow)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DailyYear)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MonthlyTwoYears)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(GoodsMonthSales)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(GoodsMonthSalesAgainstPivot)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(GoodsRanking)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(GoodsCategoryRanking)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(GoodsMonthWindow)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RankingsWindowGoods)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
