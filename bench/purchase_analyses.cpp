// The purchase and stock analyses on the analyses' ledger (bench/common/LedgerScale.h: 100,000 goods,
// 1,000,000 movement rows of every kind over 2025 and 2026, 50 suppliers, stock in 20 warehouses,
// here with 30,000 supplier-side and 200,000 customer-side document headers; the stock distribution
// over the scope of all 20 warehouses): every page statement as the report builds it, against a bare statement typed by hand doing the same aggregation the plain way,
// timed in pairs (ratio ours / bare), and the frame's own work on the largest results (the whole
// "查询" less the statement: reading, copying, model, chart, first paint).

#include "bench/common/FrameOverhead.h"
#include "bench/common/StatementPair.h"
#include "bench/common/LedgerScale.h"
#include "bench/common/PairedTiming.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/Globals.h"
#include "finance/analysis/PurchaseReports.h"
#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <algorithm>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {

using namespace analysis;

QStringList warehouses()
{
    QStringList w;
    for (int i = 1; i <= 20; ++i)
        w << QStringLiteral("仓库%1").arg(i);
    return w;
}

QSqlDatabase ledger()
{
    static QSqlDatabase db = [] {
        yybench::LedgerScale scale = yybench::LedgerScaleFromEnvironment();
        scale.purchaseDocuments = 30000;
        scale.salesDocuments = 200000;
        QSqlDatabase d = yybench::OpenLedgerTemplate(kMainConnection, scale);
        CurrentUserName = QStringLiteral("admin");
        UserWareList = warehouses();
        return d;
    }();
    return db;
}

Filters filters(const QDate& from, const QDate& to)
{
    Filters f;
    f.from = from;
    f.to = to;
    f.warehouses = warehouses();
    return f;
}

void PageAgainstBare(benchmark::State& state, const AnalysisDescriptor& d, int page, const Filters& f, const QString& bare)
{
    ledger();
    yybench::PageAgainstBare(state, d.pages[size_t(page)], f, bare);
}

// Purchases per supplier and goods of a month, the goods' sales of the month and their stock.
const char* kBareSupplierGoods =
    "select p.DW_Name, p.P_ID, b.P_Name, b.P_Unit, b.P_Type, p.jhsl, p.jhzje, x.xssl, x.xszje, x.xscb,"
    "       x.xszje - x.xscb, k.kcsl, k.kczje, p.DW_ID"
    "  from (select DW_ID, DW_Name, P_ID, sum(coalesce(Unit_SL, Sl)) as jhsl, sum(Dj * coalesce(dzl, 1) * Sl) as jhzje"
    "          from StockChange where Zt in (2, 3) and Date_Time >= '2026-03-01' and Date_Time < '2026-04-01'"
    "         group by DW_ID, DW_Name, P_ID) p"
    "  join PartBasic b on b.P_ID = p.P_ID"
    "  left join (select P_ID, sum(coalesce(Unit_SL, Sl)) as xssl, sum(Dj * coalesce(dzl, 1) * Sl) as xszje,"
    "                    sum(Cb * Sl) as xscb"
    "               from StockChange where Zt in (4, 5) and Date_Time >= '2026-03-01' and Date_Time < '2026-04-01'"
    "              group by P_ID) x on x.P_ID = p.P_ID"
    "  left join (select P_ID, sum(Part_SL) as kcsl, sum(Part_SL * Part_CB) as kczje from Stock group by P_ID) k"
    "         on k.P_ID = p.P_ID";

const char* kBareSupplierEvents =
    "select id, Dj_zt, case Dj_zt when 1 then '采购进货' when 2 then '采购退货' when 3 then '我方付款' else '' end,"
    "       Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, YF_je, SF_je, YH_je, yfk_je,"
    "       YF_je - SF_je - YH_je - yfk_je as qk, Personnel_Name, Settlement, bz, sm"
    "  from PJ_RK where Date_Time >= '2026-01-01' and Date_Time < '2027-01-01' order by Date_Time desc";

const char* kBareCustomerEvents =
    "select id, dj_zt, case dj_zt when 1 then '销售出库' when 2 then '销售退货' when 3 then '客户付款' else '' end,"
    "       Date_Time, C_id, C_Name, W_Name, InvoiceNO, YS_je, SS_je, YH_je, yfk_je,"
    "       YS_je - SS_je - YH_je - yfk_je as qk, Personnel_Name, Settlement, bz, sm"
    "  from PJ_CK where Date_Time >= '2026-01-01' and Date_Time < '2027-01-01' order by Date_Time desc";

const char* kBarePrices =
    "select c.id, c.Zt, c.Ztsm, c.P_ID, b.P_Name, c.T_P_Unit, c.Dj, c.Sl, c.Dj * coalesce(c.dzl, 1) * c.Sl as zje,"
    "       c.Date_Time, c.U_Name, c.W_Name, c.DW_Name, c.Dj * coalesce(c.dzl, 1) * c.Sl / nullif(c.Unit_SL, 0),"
    "       c.T_P_Tm, b.P_Address, c.Personnel_Name, b.P_Tm, b.P_Unit, b.P_Type, b.P_Brand, b.P_RetailPrice,"
    "       b.P_Member_Price"
    "  from StockChange c join PartBasic b on b.P_ID = c.P_ID"
    " where c.Zt = 2 and c.Date_Time >= '2026-03-01' and c.Date_Time < '2026-04-01' order by c.Date_Time";

// The goods x month pivot of 2026's purchase-side lines the plain way. sameCells: every month a
// number (0 where nothing moved) rounded as the screen shows it, in goods order, as the report's
// statement returns it; otherwise the empty months left NULL (fewer cells to send).
QString bareMonths(bool sameCells)
{
    QStringList cols;
    for (int m = 1; m <= 12; ++m) {
        const QString in = QStringLiteral("filter (where substr(Date_Time, 6, 2) = '%1')").arg(m, 2, 10, QLatin1Char('0'));
        if (sameCells)
            cols << QStringLiteral("coalesce(sum(coalesce(Unit_SL, Sl)) %1, 0)").arg(in)
                 << QStringLiteral("coalesce(round(sum(Dj * coalesce(dzl, 1) * Sl) %1, 4), 0)").arg(in);
        else
            cols << QStringLiteral("sum(coalesce(Unit_SL, Sl)) %1").arg(in) << QStringLiteral("sum(Dj * coalesce(dzl, 1) * Sl) %1").arg(in);
    }
    return QStringLiteral("select c.P_ID, b.P_Name, b.P_Unit, b.P_Type, sum(coalesce(Unit_SL, Sl)),"
                          " %2, %1"
                          "  from StockChange c join PartBasic b on b.P_ID = c.P_ID"
                          " where c.Zt in (1, 2, 3) and c.Date_Time >= '2026' and c.Date_Time < '2027'"
                          " group by c.P_ID, b.P_Name, b.P_Unit, b.P_Type%3")
        .arg(cols.join(QStringLiteral(", ")),
             sameCells ? QStringLiteral("round(sum(Dj * coalesce(dzl, 1) * Sl), 4)") : QStringLiteral("sum(Dj * coalesce(dzl, 1) * Sl)"),
             sameCells ? QStringLiteral(" order by c.P_ID") : QString());
}

const char* kBareWarehouses =
    "select s.W_Name, sum(s.Part_SL), sum(s.Part_SL * s.Part_CB), sum(s.Part_SL * b.P_RetailPrice)"
    "  from Stock s join PartBasic b on b.P_ID = s.P_ID group by s.W_Name";

// Every goods with its stock in each of the 20 warehouses the plain way. sameCells: the report's
// five figures per warehouse (quantity, cost price, cost value, retail price where it holds stock,
// retail value) and the three totals, every one a number (0 where the goods has no stock there)
// rounded as the screen shows it, with the goods' type and category, as the report's statement
// returns them; otherwise four figures per warehouse and two totals, left NULL where the goods has
// no stock there (a third of the cells to send).
QString bareDistribution(bool sameCells)
{
    QStringList cols;
    for (const QString& w : warehouses()) {
        const QString in = QStringLiteral("filter (where s.W_Name = '%1')").arg(w);
        if (sameCells)
            cols << QStringLiteral("coalesce(sum(s.Part_SL) %1, 0), coalesce(max(s.Part_CB) %1, 0),"
                                   " coalesce(round(sum(s.Part_SL * s.Part_CB) %1, 4), 0),"
                                   " case when count(s.P_ID) %1 > 0 then coalesce(b.P_RetailPrice, 0) else 0 end,"
                                   " coalesce(round(sum(s.Part_SL * b.P_RetailPrice) %1, 4), 0)")
                        .arg(in);
        else
            cols << QStringLiteral("sum(s.Part_SL) %1, max(s.Part_CB) %1, sum(s.Part_SL * s.Part_CB) %1,"
                                   " sum(s.Part_SL * b.P_RetailPrice) %1")
                        .arg(in);
    }
    if (sameCells)
        return QStringLiteral("select b.P_ID, b.P_Name, b.P_Unit, b.P_Type, c.NoteName, b.P_NameShort, %1,"
                              " coalesce(sum(s.Part_SL), 0), coalesce(round(sum(s.Part_SL * s.Part_CB), 4), 0),"
                              " coalesce(round(sum(s.Part_SL * b.P_RetailPrice), 4), 0), b.P_RetailPrice"
                              "  from PartBasic b left join Part_Class c on c.Child_Num = b.P_Specifications"
                              "  left join Stock s on s.P_ID = b.P_ID"
                              " group by b.P_ID, c.NoteName order by b.P_ID")
            .arg(cols.join(QStringLiteral(", ")));
    return QStringLiteral("select b.P_ID, b.P_Name, b.P_Unit, %1, sum(s.Part_SL), sum(s.Part_SL * s.Part_CB)"
                          "  from PartBasic b left join Stock s on s.P_ID = b.P_ID"
                          " group by b.P_ID, b.P_Name, b.P_Unit order by b.P_ID")
        .arg(cols.join(QStringLiteral(", ")));
}

const QDate kMarchFrom(2026, 3, 1), kMarchTo(2026, 3, 31);
const QDate kYearFrom(2026, 1, 1), kYearTo(2026, 12, 31);

void BM_SupplierGoodsSales(benchmark::State& state)
{
    PageAgainstBare(state, SupplierGoodsSalesReport(), 0, filters(kMarchFrom, kMarchTo), QString::fromLatin1(kBareSupplierGoods));
}
void BM_SupplierEvents(benchmark::State& state)
{
    PageAgainstBare(state, SupplierEventsReport(), 0, filters(kYearFrom, kYearTo), QString::fromLatin1(kBareSupplierEvents));
}
void BM_CustomerEvents(benchmark::State& state)
{
    PageAgainstBare(state, CustomerEventsReport(), 0, filters(kYearFrom, kYearTo), QString::fromLatin1(kBareCustomerEvents));
}
void BM_PurchasePrices(benchmark::State& state)
{
    PageAgainstBare(state, PurchasePriceReport(), 0, filters(kMarchFrom, kMarchTo), QString::fromLatin1(kBarePrices));
}
void BM_PurchaseMonths(benchmark::State& state)
{
    PageAgainstBare(state, PurchaseMonthReport(), 0, filters(kYearFrom, kYearTo), bareMonths(true));
}
void BM_PurchaseMonthsAgainstNullCells(benchmark::State& state)
{
    PageAgainstBare(state, PurchaseMonthReport(), 0, filters(kYearFrom, kYearTo), bareMonths(false));
}
void BM_StockByWarehouse(benchmark::State& state)
{
    PageAgainstBare(state, StockDistributionReport(), 0, filters(kYearFrom, kYearTo), QString::fromUtf8(kBareWarehouses));
}
void BM_StockDistribution20Warehouses(benchmark::State& state)
{
    PageAgainstBare(state, StockDistributionReport(), 1, filters(kYearFrom, kYearTo), bareDistribution(true));
}
void BM_StockDistribution20WarehousesAgainstNullCells(benchmark::State& state)
{
    PageAgainstBare(state, StockDistributionReport(), 1, filters(kYearFrom, kYearTo), bareDistribution(false));
}

// The whole "查询" in the window against the statement alone.
void FrameOverhead(benchmark::State& state, AnalysisDescriptor (*make)(), int page)
{
    ledger();
    yybench::FrameOverhead(state, make(), page, [](AnalysisFrame& w) { w.SetDates(kYearFrom, kYearTo); });
}

void BM_FrameMonthsOfTheYear(benchmark::State& state)
{
    FrameOverhead(state, PurchaseMonthReport, 0);
}
void BM_FrameDistributionAllGoods(benchmark::State& state)
{
    FrameOverhead(state, StockDistributionReport, 1);
}

} // namespace

BENCHMARK(BM_SupplierGoodsSales)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SupplierEvents)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(BM_CustomerEvents)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PurchasePrices)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PurchaseMonths)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PurchaseMonthsAgainstNullCells)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StockByWarehouse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StockDistribution20Warehouses)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StockDistribution20WarehousesAgainstNullCells)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FrameMonthsOfTheYear)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FrameDistributionAllGoods)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
