// A stock transfer of 20 lines at shop scale (100,000 goods, 1,000,000 movement rows, two years of
// documents):
//   - posted by the transfer posting (lines read with their goods, the shortage list before and
//     again inside the transaction on the locked source rows, both stock rows locked and written,
//     the lots of first-in-first-out goods consumed and recorded, two movements per line through
//     p_Insert_StockSP, the staged lines deleted), against the bare statements it needs (the same
//     stock reads and writes, lot update, movement inserts, what the lots gave kept for a reversal in
//     one statement, and the delete, typed by hand with the
//     values known); reported: milliseconds per transfer of each and their ratio;
//   - 1,000 transfers in a row, each numbered, staged and posted: milliseconds per transfer over the
//     first 100 and the last 100, and their ratio (flat means a transfer costs the same however
//     many came before).
// The shop-scale set is generated once per cluster (set YY_TEST_CLUSTER to keep the cluster between runs);
// YY_BENCH_GOODS and YY_BENCH_SALES set a smaller set (a quick look at the ratio on a small disk).

#include "bench/common/BenchKit.h"
#include "bench/common/PostingSeries.h"
#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/Documents.h"
#include "inventory/TransferPosting.h"
#include "inventory/TransferRules.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

const int kLines = 20;
const int kTransfers = 1000;
const int kWindow = 100;
const QString kSource = QStringLiteral("总仓");
const QString kTarget = QStringLiteral("门店");

// The full set as the main connection, with 20 goods of our own (half costed first in, first out,
// half by weighted average), 100,000 of each in the source in 50 lots, and a stock row in the target
// for half of them.
QSqlDatabase shop()
{
    static QSqlDatabase db = [] {
        const yybench::ShopScale scale = yybench::ScaleFromEnvironment();
        QSqlDatabase d = yybench::OpenShopCopyWith(scale, {
            QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Costing, PH_YN, Lately_PurchasePrice)"
                           " select 'T' || lpad(g::text, 2, '0'), '调拨药' || g, '盒',"
                           "        case when g % 2 = 0 then '先进先出法' else '加权平均法' end, 0, 2"
                           "   from generate_series(1, 20) g"),
            QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB)"
                           " select '总仓', 'T' || lpad(g::text, 2, '0'), 100000, 2 from generate_series(1, 20) g"),
            QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB)"
                           " select '门店', 'T' || lpad(g::text, 2, '0'), 0, 2 from generate_series(1, 10) g"),
            QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL, Date_Time)"
                           " select 'TRK', 2, '商品进货', 'T' || lpad(g::text, 2, '0'), '总仓', 2, 2000, 2000, 2000,"
                           "        '2026-01-01 08:00:00'"
                           "   from generate_series(1, 20) g, generate_series(1, 50) n")
        });
        AllowNegativeStock = false;
        return d;
    }();
    return db;
}

void stageTransfer(const QString& id)
{
    yybench::StageLines(id, "T", kLines, 1, 2);
}

void postOurs(const QString& id)
{
    const docs::PostingOutcome out =
        inventory::TransferPosting({id, QDate(2026, 12, 14), kSource, kTarget, QStringLiteral("李娜")}).Post();
    yybench::RequirePosted(out, "transfer");
}

using yybench::Exec;

using yybench::LotRecord;


int move(const QString& id, int zt, const QString& p, const QString& w, const char* sl, const char* tsl,
          const QString& now)
{
    TMyADOQuery m;
    m.SQL.Add(QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, Dj, Sl, Cb, Date_Time, U_Name, W_Name,"
                             " DW_Name, bz, Settlement, DW_ID, Personnel_Name, KC_sl, InvoiceNO, T_P_Unit, T_P_Tm,"
                             " Useful_Life, T_SL, Unit_SL, Chain_ID, tcje, dzl, SC_Date, ph)"
                             " values (:id, :zt, '调拔', :p, 2, cast(:sl as numeric), 2, :t, 'admin', :w, '', '', '',"
                             " '', '李娜', 1, '', '盒', '', '', cast(:tsl as numeric), cast(:sl as numeric), '', 0, 1,"
                             " '', '') returning Auto_ID"));
    m.Param(QStringLiteral("id"), id).Param(QStringLiteral("zt"), zt).Param(QStringLiteral("p"), p);
    m.Param(QStringLiteral("sl"), QString::fromLatin1(sl)).Param(QStringLiteral("t"), now);
    m.Param(QStringLiteral("w"), w).Param(QStringLiteral("tsl"), QString::fromLatin1(tsl));
    Exec(m, true);
    return m.FieldByName("Auto_ID").AsInteger();
}

// The same transfer as bare statements, the values known to the caller.
void postBare(const QString& id)
{
    const QString now = QStringLiteral("2026-12-14 10:00:00");
    RmoHelper->BeginTrans();
    LotRecord taken;
    for (int i = 0; i < kLines; ++i) {
        const QString p = yybench::GoodsCode("T", i);
        for (const QString& w : {kSource, kTarget}) {
            TMyADOQuery s;
            s.SQL.Add(QStringLiteral("select Part_SL, Part_CB from Stock where P_ID = :p and W_Name = :w for update"));
            s.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), w);
            Exec(s, true);
            TMyADOQuery u;
            if (s.IsEmpty())
                u.SQL.Add(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:w, :p, 1, 2)"));
            else
                u.SQL.Add(QStringLiteral("update Stock set Part_SL = Part_SL + :d, Part_CB = 2 where W_Name = :w and P_ID = :p"));
            u.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), w);
            if (!s.IsEmpty()) u.Param(QStringLiteral("d"), w == kSource ? -1 : 1);
            Exec(u);
        }
        int lot = 0;
        if (i % 2 == 1) {
            // first in, first out: the oldest open lot gives 1
            TMyADOQuery l;
            l.SQL.Add(QStringLiteral("update StockChange set T_SL = T_SL - 1 where Auto_ID = (select Auto_ID from StockChange"
                                     " where P_ID = :p and W_Name = :w and T_SL > 0 and Zt in (1, 2, 5, 8, 10, 12)"
                                     " order by Auto_ID limit 1 for update) returning Auto_ID"));
            l.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kSource);
            Exec(l, true);
            lot = l.FieldByName("Auto_ID").AsInteger();
        }
        taken.Add(move(id, 7, p, kSource, "-1", "0", now), lot, QStringLiteral("1"));
        move(id, 8, p, kTarget, "1", "1", now);
    }
    taken.Write();
    TMyADOQuery d;
    d.SQL.Add(QStringLiteral("delete from T_Table where id = :id"));
    d.Param(QStringLiteral("id"), id);
    Exec(d);
    RmoHelper->CommitTrans();
}

// One 20-line transfer, ours against the bare statements, in pairs; the lines are staged before the clock
// runs.
void RunTransfer(benchmark::State& state)
{
    shop();
    yybench::RunPairedDocuments(state, QStringLiteral("DBB"), stageTransfer, postOurs, postBare);
    state.SetLabel("transfer posting against bare statements, 20 lines");
}

// 1,000 transfers in a row: number, 20 staged lines, posting.
void RunTransferSeries(benchmark::State& state)
{
    shop();
    RunPostingSeries(state, kTransfers, kWindow, "transfer", [] {
        const QString id = inventory::NextTransferNo(QDate(2026, 12, 14));
        stageTransfer(id);
        postOurs(id);
    });
    state.SetLabel("1,000 transfers of 20 lines: number, staging, posting");
}

} // namespace

BENCHMARK(RunTransfer)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunTransferSeries)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
