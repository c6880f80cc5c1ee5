// A split into 20 results and a bundle of 20 components at shop scale (100,000 goods, 1,000,000
// movement rows, two years of documents):
//   - posted by the split and bundle postings (lines read with their goods, the checks before and,
//     for the bundle, the shortage list again inside the transaction on the locked rows, every stock
//     row locked and written, the lots of first-in-first-out goods consumed and recorded, one movement
//     per goods through p_Insert_StockSP), against the bare statements they need (the same stock reads
//     and writes, lot updates and movement inserts, and what the lots gave kept on the out-going rows
//     for a reversal as ours keeps it, typed by hand with the values known); reported:
//     milliseconds per posting of each and their ratio;
//   - 1,000 postings in a row (splits and bundles by turns), each numbered, staged and posted, its
//     staged lines then deleted: milliseconds per posting over the first 100 and the last 100, and
//     their ratio (flat means a posting costs the same however many came before).
// The shop-scale set is generated once per cluster (set YY_TEST_CLUSTER to keep the cluster between runs);
// YY_BENCH_GOODS and YY_BENCH_SALES set a smaller set (a quick look at the ratio on a small disk).

#include "bench/common/BenchKit.h"
#include "bench/common/PostingSeries.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/Documents.h"
#include "inventory/SplitBundlePosting.h"
#include "inventory/SplitBundleRules.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

const int kLines = 20;
const int kPostings = 1000;
const int kWindow = 100;
const QString kMain = QStringLiteral("总仓");
const QString kShop = QStringLiteral("门店");
const QDate kDay(2026, 12, 14);

// The full set as the main connection, with a source and a product (first in, first out) and 20 part
// goods (half first in, first out, half by weighted average): plenty of each in the main warehouse
// in 50 lots, and a stock row in the shop for all of them (no cost is asked).
QSqlDatabase shop()
{
    static QSqlDatabase db = [] {
        const yybench::ShopScale scale = yybench::ScaleFromEnvironment();
        QSqlDatabase d = yybench::OpenShopCopyWith(scale, {
            QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Costing, PH_YN, Lately_PurchasePrice,"
                           " P_RetailPrice)"
                           " select 'Q' || lpad(g::text, 2, '0'), '拆分件' || g, '盒',"
                           "        case when g % 2 = 0 then '先进先出法' else '加权平均法' end, 0, 2, 3"
                           "   from generate_series(1, 20) g"
                           " union all select 'QSRC', '整件', '箱', '先进先出法', 0, 40, 60"
                           " union all select 'QKIT', '套装', '套', '先进先出法', 0, 40, 60"),
            QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB)"
                           " select w, P_ID, 1000000, 2 from PartBasic, unnest(array['总仓', '门店']) w"
                           "  where P_ID like 'Q%'"),
            QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL, Date_Time)"
                           " select 'QRK', 2, '商品进货', P_ID, '总仓', 2, 20000, 20000, 20000, '2026-01-01 08:00:00'"
                           "   from PartBasic, generate_series(1, 50) n where P_ID like 'Q%'")
        });
        AllowNegativeStock = false;
        return d;
    }();
    return db;
}

void stage(const QString& id, bool split)
{
    for (int i = 0; i < kLines; ++i) {
        if (split) {
            inventory::StageSplitLine(id, CurrentUserName, yybench::GoodsCode("Q", i), Currency::FromInt(1));
        } else {
            inventory::ComponentPick p;
            p.P_ID = yybench::GoodsCode("Q", i);
            p.cost = Currency::FromInt(2);
            inventory::StageBundleLine(id, CurrentUserName, p, Currency::FromInt(1));
        }
    }
}

void postOurs(const QString& id, bool split)
{
    docs::PostingOutcome out;
    if (split)
        out = inventory::SplitPosting({id, kDay, kMain, kShop, QStringLiteral("QSRC"), 1, 0, QString(), QString()}).Post();
    else
        out = inventory::BundlePosting({id, kDay, kShop, kMain, QStringLiteral("QKIT"), 1}).Post();
    yybench::RequirePosted(out, split ? "split" : "bundle");
}

using yybench::Exec;

int move(const QString& id, int zt, const QString& p, const QString& w, const char* tsl, const QString& now)
{
    TMyADOQuery m;
    m.SQL.Add(QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, Dj, Sl, Cb, Date_Time, U_Name, W_Name,"
                             " DW_Name, bz, Settlement, DW_ID, Personnel_Name, KC_sl, InvoiceNO, T_P_Unit, T_P_Tm,"
                             " Useful_Life, T_SL, Unit_SL, Chain_ID, tcje, dzl, SC_Date, ph)"
                             " values (:id, :zt, '拆分', :p, 2, 1, 2, :t, 'admin', :w, '', '', '',"
                             " '', '', 1, '', '盒', '', '', cast(:tsl as numeric), 1, '', 0, 1,"
                             " '', '') returning Auto_ID"));
    m.Param(QStringLiteral("id"), id).Param(QStringLiteral("zt"), zt).Param(QStringLiteral("p"), p);
    m.Param(QStringLiteral("t"), now).Param(QStringLiteral("w"), w).Param(QStringLiteral("tsl"), QString::fromLatin1(tsl));
    Exec(m, true);
    return m.FieldByName("Auto_ID").AsInteger();
}

void stockBy(const QString& p, const QString& w, int d)
{
    TMyADOQuery s;
    s.SQL.Add(QStringLiteral("select Part_SL, Part_CB from Stock where P_ID = :p and W_Name = :w for update"));
    s.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), w);
    Exec(s, true);
    TMyADOQuery u;
    u.SQL.Add(QStringLiteral("update Stock set Part_SL = Part_SL + :d, Part_CB = 2 where W_Name = :w and P_ID = :p"));
    u.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), w).Param(QStringLiteral("d"), d);
    Exec(u);
}

// The lot that gave one piece.
int oldestLotGives(const QString& p)
{
    TMyADOQuery l;
    l.SQL.Add(QStringLiteral("update StockChange set T_SL = T_SL - 1 where Auto_ID = (select Auto_ID from StockChange"
                             " where P_ID = :p and W_Name = :w and T_SL > 0 and Zt in (1, 2, 5, 8, 10, 12)"
                             " order by Auto_ID limit 1 for update) returning Auto_ID"));
    l.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kMain);
    Exec(l, true);
    return l.FieldByName("Auto_ID").AsInteger();
}

// The same posting as bare statements, the values known to the caller. What the lots gave to the
// out-going rows of first-in-first-out goods is kept on them for a reversal, as ours keeps it (one
// statement for the posting).
void postBare(const QString& id, bool split)
{
    const QString now = QStringLiteral("2026-12-14 10:00:00");
    RmoHelper->BeginTrans();
    yybench::LotRecord taken;
    if (split) {
        stockBy(QStringLiteral("QSRC"), kMain, -1);
        const int lot = oldestLotGives(QStringLiteral("QSRC"));
        taken.Add(move(id, 11, QStringLiteral("QSRC"), kMain, "0", now), lot, QStringLiteral("1"));
    } else {
        stockBy(QStringLiteral("QKIT"), kShop, 1);
        move(id, 13, QStringLiteral("QKIT"), kShop, "0", now);
    }
    for (int i = 0; i < kLines; ++i) {
        const QString p = yybench::GoodsCode("Q", i);
        if (split) {
            stockBy(p, kShop, 1);
            move(id, 12, p, kShop, "1", now);
        } else {
            stockBy(p, kMain, -1);
            const int lot = i % 2 == 1 ? oldestLotGives(p) : 0;
            const int row = move(id, 14, p, kMain, "0", now);
            if (lot) taken.Add(row, lot, QStringLiteral("1"));
        }
    }
    taken.Write();
    RmoHelper->CommitTrans();
}

// One posting of 20 lines, ours against the bare statements, in pairs; the lines are staged before
// the clock runs and deleted after it stopped. range(0): 1 split, 0 bundle.
void RunPosting(benchmark::State& state)
{
    shop();
    const bool split = state.range(0) == 1;
    yybench::RunPairedDocuments(
        state, QLatin1String(split ? "CFB" : "KBB"), [&](const QString& id) { stage(id, split); },
        [&](const QString& id) { postOurs(id, split); }, [&](const QString& id) { postBare(id, split); },
        [](const QString& id) { docs::ClearStagedLines(id); });
    state.SetLabel(split ? "posting against bare statements, split into 20" : "posting against bare statements, bundle of 20");
}

// 1,000 postings in a row, splits and bundles by turns: number, 20 staged lines, posting, lines deleted.
void RunSeries(benchmark::State& state)
{
    shop();
    int n = 0;
    RunPostingSeries(state, kPostings, kWindow, "posting", [&n] {
        const bool split = (n++ % 2) == 0;
        const QString id = split ? inventory::NextSplitNo(kDay) : inventory::NextBundleNo(kDay);
        stage(id, split);
        postOurs(id, split);
        docs::ClearStagedLines(id);
    });
    state.SetLabel("1,000 splits and bundles of 20 lines: number, staging, posting");
}

} // namespace

BENCHMARK(RunPosting)->Arg(1)->Arg(0)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunSeries)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
