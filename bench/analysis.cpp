// The analysis reports on a ledger at shop scale (bench/common/LedgerScale.h: 100,000 goods,
// 1,000,000 movement rows of every kind over 2025 and 2026, 20 warehouses):
//   - every page statement of the purchase summary (by goods, by type, by supplier; the year 2026)
//     and of the stock movement report (every goods, the first half of 2026), run as the frame
//     builds it, against a bare statement typed by hand that does the same aggregation the plain
//     way; timed in pairs (ratio ours / bare);
//   - the same for the sales analyses: the four pages of the sales summary (2026), the customer
//     tracking and ranking statements, the slow-selling goods over the whole history (movements
//     and stock in one union) and the goods sales tracking;
//   - the data layer's two routes on one statement: the stock movement with its values bound
//     against the same text with the values written in (only the reading differs);
//   - the frame's own work on the largest results: reading the rows, folding and copying them,
//     sorting, the model, the chart and the first paint of the window, i.e. the whole "查询" less
//     the statement itself (frame_ms = the run - its statement, clocked within the run).
// The set is generated once per cluster (YY_TEST_CLUSTER keeps it); YY_BENCH_LEDGER_ROWS and
// YY_BENCH_GOODS make it smaller.

#include "bench/common/FrameOverhead.h"
#include "bench/common/StatementPair.h"
#include "bench/common/LedgerScale.h"
#include "bench/common/PairedTiming.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "finance/analysis/CustomerAnalysis.h"
#include "finance/analysis/Reports.h"
#include "finance/analysis/SalesSummary.h"
#include "finance/analysis/SlowGoods.h"
#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using namespace analysis;

QSqlDatabase ledger()
{
    static QSqlDatabase db = [] {
        QSqlDatabase d = yybench::OpenLedgerTemplate(kMainConnection, yybench::LedgerScaleFromEnvironment());
        CurrentUserName = QStringLiteral("admin");
        return d;
    }();
    return db;
}

const QDate kYearFrom(2026, 1, 1), kYearTo(2026, 12, 31);
const QDate kHalfFrom(2026, 1, 1), kHalfTo(2026, 6, 30);

Filters purchaseFilters()
{
    Filters f;
    f.from = kYearFrom;
    f.to = kYearTo;
    f.kindCodes = {2, 3};
    return f;
}

const char* kBareGoods =
    "select sc.P_ID, sc.Zt, sum(coalesce(sc.Unit_SL, sc.Sl)) as sl, sum(sc.Dj * coalesce(sc.dzl, 1) * sc.Sl) as je,"
    "       p.P_Name, p.P_Unit, p.P_Type, c.NoteName"
    "  from StockChange sc join PartBasic p on p.P_ID = sc.P_ID"
    "  left join Part_Class c on c.Child_Num = p.P_Specifications"
    " where sc.Zt in (2, 3) and sc.Date_Time >= '2026-01-01' and sc.Date_Time < '2027-01-01'"
    " group by sc.P_ID, sc.Zt, p.P_Name, p.P_Unit, p.P_Type, c.NoteName";

const char* kBareTypes =
    "select c.Child_Num, c.NoteName, sc.Zt, sum(coalesce(sc.Unit_SL, sc.Sl)) as sl,"
    "       sum(sc.Dj * coalesce(sc.dzl, 1) * sc.Sl) as je"
    "  from StockChange sc join PartBasic p on p.P_ID = sc.P_ID"
    "  left join Part_Class c on c.Child_Num = p.P_Specifications"
    " where sc.Zt in (2, 3) and sc.Date_Time >= '2026-01-01' and sc.Date_Time < '2027-01-01'"
    " group by c.Child_Num, c.NoteName, sc.Zt";

const char* kBareSuppliers =
    "select sc.DW_ID, max(sc.DW_Name), sc.Zt, sum(coalesce(sc.Unit_SL, sc.Sl)) as sl,"
    "       sum(sc.Dj * coalesce(sc.dzl, 1) * sc.Sl) as je"
    "  from StockChange sc join PartBasic p on p.P_ID = sc.P_ID"
    " where sc.Zt in (2, 3) and sc.Date_Time >= '2026-01-01' and sc.Date_Time < '2027-01-01'"
    " group by sc.DW_ID, sc.Zt";

// The stock movement of every goods in the first half of 2026, the plain way: the period's rows
// summed by kind, the rows after it netted, the present stock and its average cost.
QString bareMovement()
{
    struct K {
        const char* name;
        const char* kinds;
        bool signedQty;
    };
    const K kinds[] = {{"cg", "2", false},  {"xt", "5", true},    {"by", "10", false}, {"dr", "8", false},
                       {"cfrk", "12", false}, {"kbrk", "13", false}, {"xs", "4, 6", true}, {"ct", "3", false},
                       {"bs", "9", false},  {"dc", "7", false},   {"cfck", "11", false}, {"kbck", "14", false},
                       {"qcjz", "1", false}};
    QStringList cols;
    for (const K& k : kinds) {
        const QString in = QStringLiteral("Date_Time < '2026-07-01' and Zt in (%1)").arg(QLatin1String(k.kinds));
        const QString qty = k.signedQty ? QStringLiteral("coalesce(Unit_SL, Sl)") : QStringLiteral("abs(coalesce(Unit_SL, Sl))");
        // Sales, repair parts and sales returns at their cost; the others at their price.
        const QString amt = QLatin1String(k.kinds) == QLatin1String("4, 6") ? QStringLiteral("Sl * coalesce(Cb, 0)")
                            : QLatin1String(k.kinds) == QLatin1String("5") ? QStringLiteral("abs(Sl) * coalesce(Cb, 0)")
                                                                           : QStringLiteral("abs(Sl) * Dj");
        cols << QStringLiteral("coalesce(sum(%1) filter (where %2), 0) as %3sl").arg(qty, in, QLatin1String(k.name))
             << QStringLiteral("coalesce(sum(%1) filter (where %2), 0) as %3je").arg(amt, in, QLatin1String(k.name));
    }
    cols << QStringLiteral(
        "sum(case when Zt in (1, 2, 5, 8, 10, 12, 13) then abs(coalesce(Unit_SL, Sl)) when Zt in (4, 6) then"
        " -coalesce(Unit_SL, Sl) else -abs(coalesce(Unit_SL, Sl)) end) filter (where Date_Time >= '2026-07-01') as net_after");
    // Every figure of every goods is a number (0 where nothing moved), as the report shows it.
    QStringList outer;
    for (const K& k : kinds)
        outer << QStringLiteral("coalesce(m.%1sl, 0), coalesce(m.%1je, 0)").arg(QLatin1String(k.name));
    return QStringLiteral("select b.P_ID, b.P_Name, b.P_Unit, %2, coalesce(m.net_after, 0), coalesce(s.qty, 0),"
                          " coalesce(s.val, 0) from PartBasic b"
                          " left join (select P_ID as pid, %1 from StockChange where Date_Time >= '2026-01-01'"
                          "            and coalesce(wx_zt, 0) = 0 group by P_ID) m on m.pid = b.P_ID"
                          " left join (select P_ID, sum(Part_SL) as qty, sum(Part_SL * Part_CB) as val from Stock"
                          "            group by P_ID) s on s.P_ID = b.P_ID order by b.P_ID")
        .arg(cols.join(QStringLiteral(", ")), outer.join(QStringLiteral(", ")));
}

void PageAgainstBare(benchmark::State& state, const AnalysisDescriptor& d, int page, const Filters& f, const QString& bare)
{
    ledger();
    yybench::PageAgainstBare(state, d.pages[size_t(page)], f, bare);
}

void BM_PurchaseByGoods(benchmark::State& state)
{
    PageAgainstBare(state, PurchaseSummary(), 0, purchaseFilters(), QString::fromLatin1(kBareGoods));
}
void BM_PurchaseByType(benchmark::State& state)
{
    PageAgainstBare(state, PurchaseSummary(), 1, purchaseFilters(), QString::fromLatin1(kBareTypes));
}
void BM_PurchaseBySupplier(benchmark::State& state)
{
    PageAgainstBare(state, PurchaseSummary(), 2, purchaseFilters(), QString::fromLatin1(kBareSuppliers));
}
void BM_StockMovement(benchmark::State& state)
{
    Filters f;
    f.from = kHalfFrom;
    f.to = kHalfTo;
    PageAgainstBare(state, StockMovementReport(), 0, f, bareMovement());
}

// The data layer's two routes on one statement: the stock movement of every goods with its values
// bound (ours: the route every query with parameters takes, values sent beside the text) against
// the same text with the values written in (the plain route), so only the reading differs.
QString withValuesWritten(TMyADOQuery& q)
{
    QVector<QVariant> values;
    QString text = q.StatementText(&values);
    QString out;
    int v = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('?') && v < values.size())
            out += QLatin1Char('\'') + values[v++].toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        else
            out += c;
    }
    return out;
}

void BM_ReadRoute(benchmark::State& state)
{
    ledger();
    Filters f;
    f.from = kHalfFrom;
    f.to = kHalfTo;
    // The report is kept for the whole run: its page's build lives in it.
    const auto report = StockMovementReport();
    const AnalysisPage& page = report.pages[0];
    TMyADOQuery probe;
    page.build(f, probe);
    yybench::PageAgainstBare(state, page, f, withValuesWritten(probe));
}

// ---- The sales analyses (the year 2026, sales 4 and their returns 5)

Filters salesFilters()
{
    Filters f;
    f.from = kYearFrom;
    f.to = kYearTo;
    f.kindCodes = {4, 5};
    return f;
}

// A statement built by a Prepare function against the bare one.
template <class Prepare>
void StatementAgainstBare(benchmark::State& state, Prepare prepare, const QString& bare)
{
    ledger();
    yybench::StatementAgainstBare(state, prepare, bare);
}

const char* kSalesPeriod = " s.Zt in (4, 5) and s.Date_Time >= '2026-01-01' and s.Date_Time < '2027-01-01'";
const char* kSalesSums = "sum(coalesce(s.Unit_SL, s.Sl)) as sl, sum(s.Dj * coalesce(s.dzl, 1) * s.Sl) as je,"
                         " sum(coalesce(s.Cb, 0) * s.Sl) as cb";

QString bareSales(const char* select, const char* joins, const char* groupBy)
{
    return QStringLiteral("select %1, s.Zt, %2 from StockChange s join PartBasic p on p.P_ID = s.P_ID%3"
                          " where%4 group by %5, s.Zt order by 1, s.Zt")
        .arg(QLatin1String(select), QLatin1String(kSalesSums), QLatin1String(joins), QLatin1String(kSalesPeriod),
             QLatin1String(groupBy));
}

void SalesPageBench(benchmark::State& state, SalesPage page, const QString& bare)
{
    const Filters f = salesFilters();
    StatementAgainstBare(state, [&](TMyADOQuery& q) { PrepareSalesGroups(q, page, f); }, bare);
}

void BM_SalesByGoods(benchmark::State& state)
{
    SalesPageBench(state, SalesPage::Goods,
              QStringLiteral("select g.*, p.P_Name, p.P_Unit, p.P_Type, c.NoteName from (%1) g"
                             " join PartBasic p on p.P_ID = g.P_ID left join Part_Class c on c.Child_Num = p.P_Specifications"
                             " order by g.P_ID, g.Zt")
                  .arg(bareSales("s.P_ID", "", "s.P_ID")));
}
void BM_SalesByType(benchmark::State& state)
{
    SalesPageBench(state, SalesPage::GoodsType,
              bareSales("coalesce(c.Child_Num, ''), max(c.NoteName)", " left join Part_Class c on c.Child_Num = p.P_Specifications",
                        "coalesce(c.Child_Num, '')"));
}
void BM_SalesByCustomer(benchmark::State& state)
{
    SalesPageBench(state, SalesPage::Customer, bareSales("coalesce(s.DW_ID, ''), max(s.DW_Name)", "", "coalesce(s.DW_ID, '')"));
}
void BM_SalesByEmployee(benchmark::State& state)
{
    SalesPageBench(state, SalesPage::Employee, bareSales("coalesce(s.Personnel_Name, '')", "", "coalesce(s.Personnel_Name, '')"));
}

// The customers with their last sale, what they bought and what they owe.
void BM_CustomerTracking(benchmark::State& state)
{
    StatementAgainstBare(
        state, [](TMyADOQuery& q) { CustomerTracking::Prepare(q); },
        QStringLiteral(
            "select c.C_ID, c.C_Name, t.NoteName, c.C_Linkman, c.C_Tel, c.C_Personnel_Name, l.xsrq, m.xsje, m.qkje, c.C_Address"
            " from CustomerBasic c left join Customer_Type t on t.Child_Num = c.C_Type"
            " left join (select DW_ID, max(Date_Time) as xsrq from StockChange where Zt = 4 and id not like 'LS%'"
            "            group by DW_ID) l on l.DW_ID = c.C_ID"
            " left join (select C_id, sum(YS_je) filter (where dj_zt in (1, 2, 4)) as xsje,"
            "                   sum(YS_je - SS_je - YH_je - yfk_je) as qkje from PJ_CK where bz <> 'POS销售' group by C_id) m"
            "        on m.C_id = c.C_ID order by c.C_ID"));
}

void RankingBench(benchmark::State& state, RankingPage page, const QString& bare)
{
    const Filters f = salesFilters();
    StatementAgainstBare(state, [&](TMyADOQuery& q) { PrepareRanking(q, page, f); }, bare);
}
void BM_RankingByCustomer(benchmark::State& state)
{
    RankingBench(state, RankingPage::Customers,
                bareSales("s.DW_ID, max(k.C_Name)", " join CustomerBasic k on k.C_ID = s.DW_ID", "s.DW_ID"));
}
void BM_RankingLines(benchmark::State& state)
{
    RankingBench(state, RankingPage::Lines,
                QStringLiteral("select s.id, s.Date_Time, s.DW_Name, s.W_Name, s.P_ID, p.P_Name, s.T_P_Unit, s.Dj, s.dzl, s.Sl,"
                               " s.Dj * coalesce(s.dzl, 1) * s.Sl, s.Dj * coalesce(s.dzl, 1) * s.Sl - coalesce(s.Cb, 0) * s.Sl, s.bz"
                               " from StockChange s join PartBasic p on p.P_ID = s.P_ID join CustomerBasic k on k.C_ID = s.DW_ID"
                               " where%1 and s.id not like 'LS%' order by s.Date_Time desc, s.Auto_ID desc")
                    .arg(QLatin1String(kSalesPeriod)));
}

// The slow-selling goods over the whole history: what came in, what was sold, what is in stock.
void BM_SlowGoods(benchmark::State& state)
{
    StatementAgainstBare(
        state, [](TMyADOQuery& q) { PrepareSlowGoods(q, QString(), QString()); },
        QStringLiteral(
            "select b.P_ID, b.P_Name, b.P_Unit, coalesce(m.jhsl, 0), coalesce(m.xssl, 0), coalesce(k.kcsl, 0),"
            " case when coalesce(m.jhsl, 0) = 0 then 0 else round(coalesce(m.xssl, 0) * 100 / m.jhsl, 2) end"
            " from PartBasic b"
            " left join (select P_ID, sum(coalesce(Unit_SL, Sl)) filter (where Zt <= 3) as jhsl,"
            "                   sum(coalesce(Unit_SL, Sl)) filter (where Zt > 3) as xssl"
            "              from StockChange where Zt between 1 and 5 group by P_ID) m on m.P_ID = b.P_ID"
            " left join (select P_ID, sum(Part_SL) as kcsl from Stock group by P_ID) k on k.P_ID = b.P_ID"
            " where m.P_ID is not null or k.P_ID is not null order by b.P_ID"));
}
// The goods in stock with their last purchase per supplier and their last sale.
void BM_GoodsSalesTracking(benchmark::State& state)
{
    StatementAgainstBare(
        state, [](TMyADOQuery& q) { PrepareSalesTracking(q, {false, 30}); },
        QStringLiteral(
            "select k.P_ID, p.P_Name, p.P_Unit, p.P_Type, k.kcsl, g.jhrq, l.xsrq, g.DW_Name, p.P_BZ"
            " from (select DW_Name, P_ID, max(Date_Time) as jhrq from StockChange where Zt = 2 group by P_ID, DW_Name) g"
            " join (select P_ID, sum(Part_SL) as kcsl from Stock group by P_ID) k on k.P_ID = g.P_ID"
            " join PartBasic p on p.P_ID = k.P_ID"
            " left join (select P_ID, max(Date_Time) as xsrq from StockChange where Zt = 4 group by P_ID) l on l.P_ID = g.P_ID"
            " where l.xsrq is null or l.xsrq::timestamp > g.jhrq::timestamp + interval '30 days'"
            " order by k.P_ID, g.DW_Name"));
}

// The whole "查询" in the window against the statement alone (bench/common/FrameOverhead.h).
void FrameOverhead(benchmark::State& state, AnalysisDescriptor (*make)(), int page, const QDate& from, const QDate& to,
                   bool charts)
{
    ledger();
    yybench::FrameOverhead(state, make(), page, [&](AnalysisFrame& w) {
        w.SetDates(from, to);
        if (charts) w.ShowCharts(true);
    });
}

void BM_FramePurchaseByGoodsTwoYears(benchmark::State& state)
{
    FrameOverhead(state, PurchaseSummary, 0, QDate(2025, 1, 1), QDate(2026, 12, 31), false);
}
void BM_FramePurchaseByGoodsTwoYearsChart(benchmark::State& state)
{
    FrameOverhead(state, PurchaseSummary, 0, QDate(2025, 1, 1), QDate(2026, 12, 31), true);
}
void BM_FrameStockMovementAllGoods(benchmark::State& state)
{
    FrameOverhead(state, StockMovementReport, 0, kHalfFrom, kHalfTo, false);
}
void BM_FrameSalesByGoods(benchmark::State& state)
{
    FrameOverhead(state, SalesSummary, 0, kYearFrom, kYearTo, false);
}
void BM_FrameSlowGoods(benchmark::State& state)
{
    FrameOverhead(state, SlowGoodsReport, 0, kYearFrom, kYearTo, false);
}

} // namespace

BENCHMARK(BM_PurchaseByGoods)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_PurchaseByType)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_PurchaseBySupplier)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_StockMovement)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_ReadRoute)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_FramePurchaseByGoodsTwoYears)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FramePurchaseByGoodsTwoYearsChart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FrameStockMovementAllGoods)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SalesByGoods)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_SalesByType)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_SalesByCustomer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_SalesByEmployee)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_CustomerTracking)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_RankingByCustomer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_RankingLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_SlowGoods)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_GoodsSalesTracking)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_FrameSalesByGoods)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FrameSlowGoods)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
