// A counter sale at shop scale: the number (p_Getid), three movement lines with their stock updates
// and the header through p_SaveCK with the balance triggers, each sale in its own transaction, on an
// empty account set and on one with two years of history (100,000 goods, 1,000,000 movements,
// 200,000 sales). Beside it the bare statements: the same header inserted plainly into a table
// without triggers, the same lines and updates, a number made up by the caller.
//
// RunSales: a row of 1,000 sales, as bench/common/PostingSeries.h reports it: the median milliseconds
// of one sale in the first 100 and in the last 100 (after 100 not timed), and their ratio (flat means
// a sale costs the same however many came before). The two windows are timed in turn on two copies
// of the set (RunInterleavedSeries), so that the load of the shared machine falls on both alike.
// RunSalesPaired: ours and the bare statements on two copies of the full set, a sale of each in
// turn (bench/common/PairedTiming.h), 1,000 pairs after 100 of each not timed.
//
// The shop-scale set is generated once per cluster (set YY_TEST_CLUSTER to keep the cluster between runs).

#include "bench/common/PairedTiming.h"
#include "bench/common/PostingSeries.h"
#include "bench/common/ShopScale.h"
#include "core/db/TMyADOQuery.h"
#include "tests/harness/TestCluster.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const int kSales = 1000;
const int kWindow = 100;
// Sales before the clock runs, so the first hundred do not pay for preparing the statements and
// reading a freshly copied set into the server's cache.
const int kWarmUp = yybench::kSeriesWarmUp;

enum class Set { Empty, Full };
enum class Way { Ours, Bare };

QSqlDatabase openSet(Set set, Way way)
{
    static int serial = 0;
    const QString name = QStringLiteral("shop_%1").arg(++serial);
    QSqlDatabase db = set == Set::Full ? yybench::OpenShopCopy(name) : yybench::OpenEmptySet(name);
    QSqlQuery q(db);
    // Three goods with stock, as a sale line needs them; the cash account the sale is paid into.
    q.exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Costing, P_RetailPrice)"
                          " values ('S01', '测试药一', '盒', '加权平均法', 12), ('S02', '测试药二', '盒', '加权平均法', 8),"
                          "        ('S03', '测试药三', '盒', '加权平均法', 5) on conflict do nothing"));
    q.exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB, Begin_SL)"
                          " select '总仓', p, 1000000, 3, 0 from unnest(array['S01','S02','S03']) p"
                          " on conflict do nothing"));
    q.exec(QStringLiteral("insert into Settlement (Settlement, S_Money) values ('现金', 0) on conflict do nothing"));
    if (way == Way::Bare) q.exec(QStringLiteral("alter table PJ_CK disable trigger user"));
    q.exec(QStringLiteral("analyze"));
    return db;
}

void check(TMyADOQuery& q, bool open)
{
    try {
        open ? q.Open() : void(q.ExecSQL());
    } catch (const EDatabaseError& e) {
        std::fprintf(stderr, "shop: %s\n", qPrintable(e.Message()));
        throw;
    }
}

// One counter sale: three lines of one unit each, paid in cash.
void postSale(QSqlDatabase& db, Way way, int n)
{
    static const char* const kGoods[] = {"S01", "S02", "S03"};
    static const int kPrice[] = {12, 8, 5};
    const QString now = QStringLiteral("2026-12-14 10:%1:%2").arg(n / 60 % 60, 2, 10, QLatin1Char('0'))
                            .arg(n % 60, 2, 10, QLatin1Char('0'));
    db.transaction();
    QString id;
    if (way == Way::Ours) {
        TMyADOQuery number(db);
        number.SQL.Add(QStringLiteral("select * from p_Getid(:rq, 4, :u, '', '')"));
        number.Param(QStringLiteral("rq"), QStringLiteral("2026-12-14"));
        number.Param(QStringLiteral("u"), QStringLiteral("admin"));
        check(number, true);
        id = QStringLiteral("CK20261214A1-%1").arg(number.Fields(0).AsString().toLongLong() + 1, 4, 10, QLatin1Char('0'));
    } else {
        id = QStringLiteral("CK20261214A1-%1").arg(n + 1, 4, 10, QLatin1Char('0'));
    }
    for (int l = 0; l < 3; ++l) {
        TMyADOQuery line(db);
        line.SQL.Add(QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Cb, Unit_SL, KC_sl,"
                                    " T_SL, dzl, Date_Time, U_Name, DW_Name, Settlement, Chain_ID, wx_zt)"
                                    " values (:id, 4, '销售出库', :p, '总仓', :dj, 1, 3, 1, 0, 0, 1, :t, 'admin',"
                                    " '零售客户', '现金', '', 0)"));
        line.Param(QStringLiteral("id"), id).Param(QStringLiteral("p"), QString::fromLatin1(kGoods[l]));
        line.Param(QStringLiteral("dj"), kPrice[l]).Param(QStringLiteral("t"), now);
        check(line, false);
        TMyADOQuery stock(db);
        stock.SQL.Add(QStringLiteral("update Stock set Part_SL = Part_SL - 1 where W_Name = '总仓' and P_ID = :p"));
        stock.Param(QStringLiteral("p"), QString::fromLatin1(kGoods[l]));
        check(stock, false);
    }
    TMyADOQuery head(db);
    if (way == Way::Ours) {
        head.SQL.Add(QStringLiteral("select * from p_SaveCK(:id, :t, '', '零售客户', '总仓', '', 25, 25, 0, '李娜', '', 1,"
                                    " '现金', 25, '', '', 0, 25, 0, 0, 0, 'admin', 9, '', '', 0, '', '')"));
    } else {
        head.SQL.Add(QStringLiteral("insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je, YH_je, SS, YH,"
                                    " FK_xj, XS_CB, Personnel_Name, Settlement, U_Name, dj_zt, th_zt, Chain_ID)"
                                    " values (:id, :t, '', '零售客户', '总仓', 25, 25, 0, 25, 0, 25, 9, '李娜', '现金',"
                                    " 'admin', 1, 0, '')"));
    }
    head.Param(QStringLiteral("id"), id).Param(QStringLiteral("t"), now);
    check(head, way == Way::Ours);
    db.commit();
}

void RunSales(benchmark::State& state)
{
    const Set set = Set(state.range(0));
    const Way way = Way(state.range(1));
    QSqlDatabase early = openSet(set, way);
    QSqlDatabase late = openSet(set, way);
    int earlyN = 0, lateN = 0;
    RunInterleavedSeries(
        state, kSales, kWindow, "sale", [&] { postSale(early, way, earlyN++); }, early,
        [&] { postSale(late, way, lateN++); }, late, kWarmUp);
    state.SetLabel(QStringLiteral("%1, %2").arg(set == Set::Full ? "full set" : "empty set",
                                               way == Way::Ours ? "p_Getid + lines + p_SaveCK" : "bare statements")
                       .toStdString());
}

void RunSalesPaired(benchmark::State& state)
{
    QSqlDatabase ours = openSet(Set::Full, Way::Ours);
    QSqlDatabase bare = openSet(Set::Full, Way::Bare);
    int oursN = 0, bareN = 0;
    for (int n = 0; n < kWarmUp; ++n) {
        postSale(ours, Way::Ours, oursN++);
        postSale(bare, Way::Bare, bareN++);
    }
    RunPaired(
        state, [](int) {}, [&](int) { postSale(ours, Way::Ours, oursN++); },
        [&](int) { postSale(bare, Way::Bare, bareN++); });
    state.SetLabel("full set, p_Getid + lines + p_SaveCK against the bare statements");
}

// The keystroke search and the first page a picker opens, on the full set.
void RunPickerOpen(benchmark::State& state)
{
    static QSqlDatabase db = openSet(Set::Full, Way::Ours);
    const bool firstPage = state.range(0) == 1;
    int rows = 0;
    for (auto _ : state) {
        TMyADOQuery q(db);
        q.SQL.Add(firstPage ? QStringLiteral("select * from p_SelectSpxx(0, '', '', 1) limit 101")
                            : QStringLiteral("select * from p_SelectSpxx(0, '', :v, 1)"));
        if (!firstPage) q.Param(QStringLiteral("v"), QStringLiteral("阿莫西林胶囊1"));
        check(q, true);
        rows = q.RecordCount();
    }
    state.counters["rows"] = rows;
    state.SetLabel(firstPage ? "picker open, first page" : "keystroke search \"阿莫西林胶囊1\"");
}

} // namespace

BENCHMARK(RunSales)
    ->ArgsProduct({{int(Set::Empty), int(Set::Full)}, {int(Way::Ours), int(Way::Bare)}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(RunSalesPaired)->Iterations(kSales)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunPickerOpen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
