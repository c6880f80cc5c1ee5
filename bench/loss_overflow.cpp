// Loss and overflow sheets of 20 lines at shop scale (100,000 goods, 1,000,000 movement rows, two
// years of documents):
//   - a loss posted by the loss posting (lines read with their goods, the shortage list, per line the
//     locked stock row and its two checks, the lots of first-in-first-out goods consumed and
//     recorded, one movement through p_Insert_StockSP, the staged lines deleted), and an overflow by
//     the overflow posting (the manual-cost look before the transaction, per line the locked stock
//     row, one lot row), each against the bare statements it needs (for a loss also what the lots gave,
//     kept for a reversal in one statement), typed by hand with the values
//     known, timed in pairs; reported: milliseconds per sheet of each and their ratio;
//   - 1,000 sheets in a row (loss and overflow in turn), each numbered, staged and posted:
//     milliseconds per sheet over the first 100 and the last 100, and their ratio (flat means a sheet
//     costs the same however many came before).
// The shop-scale set is generated once per cluster (set YY_TEST_CLUSTER to keep the cluster between
// runs); YY_BENCH_GOODS and YY_BENCH_SALES set a smaller set.

#include "bench/common/BenchKit.h"
#include "bench/common/PostingSeries.h"
#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/Documents.h"
#include "inventory/LossPosting.h"
#include "inventory/OverflowPosting.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

const int kLines = 20;
const int kSheets = 1000;
const int kWindow = 100;
const QString kWare = QStringLiteral("总仓");

// The full set as the main connection, with 20 goods of our own (half costed first in, first out,
// half by weighted average), 100,000 of each in the warehouse in 50 lots.
QSqlDatabase shop()
{
    static QSqlDatabase db = [] {
        const yybench::ShopScale scale = yybench::ScaleFromEnvironment();
        QSqlDatabase d = yybench::OpenShopCopyWith(scale, {
            QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Costing, PH_YN, Lately_PurchasePrice)"
                           " select 'L' || lpad(g::text, 2, '0'), '报损药' || g, '盒',"
                           "        case when g % 2 = 0 then '先进先出法' else '加权平均法' end, 0, 2"
                           "   from generate_series(1, 20) g"),
            QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB)"
                           " select '总仓', 'L' || lpad(g::text, 2, '0'), 100000, 2 from generate_series(1, 20) g"),
            QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL, Date_Time)"
                           " select 'LRK', 2, '商品进货', 'L' || lpad(g::text, 2, '0'), '总仓', 2, 2000, 2000, 2000,"
                           "        '2026-01-01 08:00:00'"
                           "   from generate_series(1, 20) g, generate_series(1, 50) n")
        });
        AllowNegativeStock = false;
        return d;
    }();
    return db;
}

void stageSheet(const QString& id)
{
    yybench::StageLines(id, "L", kLines, 1, 2);
}

void postOurs(const QString& id, bool loss)
{
    const QDate day(2026, 12, 14);
    const docs::PostingOutcome out =
        loss ? inventory::LossPosting({id, day, kWare, QStringLiteral("李娜")}).Post()
             : inventory::OverflowPosting({id, day, kWare, QStringLiteral("李娜")}).Post();
    yybench::RequirePosted(out, loss ? "loss" : "overflow");
}

using yybench::Exec;

using yybench::LotRecord;


// The same sheet as bare statements, the values known to the caller.
void postBare(const QString& id, bool loss)
{
    const QString now = QStringLiteral("2026-12-14 10:00:00");
    RmoHelper->BeginTrans();
    LotRecord taken;
    for (int i = 0; i < kLines; ++i) {
        const QString p = yybench::GoodsCode("L", i);
        TMyADOQuery s;
        s.SQL.Add(QStringLiteral("select Part_SL, Part_CB from Stock where P_ID = :p and W_Name = :w for update"));
        s.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kWare);
        Exec(s, true);
        TMyADOQuery u;
        u.SQL.Add(QStringLiteral("update Stock set Part_SL = Part_SL + :d where W_Name = :w and P_ID = :p"));
        u.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kWare).Param(QStringLiteral("d"), loss ? -1 : 1);
        Exec(u);
        int lot = 0;
        if (loss && i % 2 == 1) {
            TMyADOQuery l;
            l.SQL.Add(QStringLiteral("update StockChange set T_SL = T_SL - 1 where Auto_ID = (select Auto_ID from StockChange"
                                     " where P_ID = :p and W_Name = :w and T_SL > 0 and Zt in (1, 2, 5, 8, 10, 12)"
                                     " order by Auto_ID limit 1 for update) returning Auto_ID"));
            l.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kWare);
            Exec(l, true);
            lot = l.FieldByName("Auto_ID").AsInteger();
        }
        TMyADOQuery m;
        m.SQL.Add(QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, Dj, Sl, Cb, Date_Time, U_Name, W_Name,"
                                 " DW_Name, bz, Settlement, DW_ID, Personnel_Name, KC_sl, InvoiceNO, T_P_Unit, T_P_Tm,"
                                 " Useful_Life, T_SL, Unit_SL, Chain_ID, tcje, dzl, SC_Date, ph)"
                                 " values (:id, :zt, :ztsm, :p, 2, :sl, 2, :t, 'admin', :w, '', '', '', '', '李娜', 1, '',"
                                 " '盒', '', '', :tsl, :sl, '', 0, 1, '', '') returning Auto_ID"));
        m.Param(QStringLiteral("id"), id).Param(QStringLiteral("zt"), loss ? 9 : 10);
        m.Param(QStringLiteral("ztsm"), loss ? QStringLiteral("商品报损") : QStringLiteral("商品报溢"));
        m.Param(QStringLiteral("p"), p).Param(QStringLiteral("sl"), loss ? -1 : 1).Param(QStringLiteral("t"), now);
        m.Param(QStringLiteral("w"), kWare).Param(QStringLiteral("tsl"), loss ? 0 : 1);
        Exec(m, true);
        if (lot) taken.Add(m.FieldByName("Auto_ID").AsInteger(), lot, QStringLiteral("1"));
    }
    if (loss) taken.Write();
    TMyADOQuery d;
    d.SQL.Add(QStringLiteral("delete from T_Table where id = :id"));
    d.Param(QStringLiteral("id"), id);
    Exec(d);
    RmoHelper->CommitTrans();
}

// One 20-line sheet, ours against the bare statements, in pairs; range(0): 1 loss, 0 overflow.
// The lines are staged before the clock runs.
void RunSheet(benchmark::State& state)
{
    shop();
    const bool loss = state.range(0) == 1;
    yybench::RunPairedDocuments(
        state, QLatin1String(loss ? "BS" : "BY"), stageSheet, [&](const QString& id) { postOurs(id, loss); },
        [&](const QString& id) { postBare(id, loss); });
    state.SetLabel(QStringLiteral("%1, 20 lines: posting against bare statements").arg(loss ? "loss" : "overflow").toStdString());
}

// 1,000 sheets in a row, loss and overflow in turn: number, 20 staged lines, posting.
void RunSheetSeries(benchmark::State& state)
{
    shop();
    static int turn = 0;
    RunPostingSeries(state, kSheets, kWindow, "sheet", [] {
        const bool loss = ++turn % 2 == 1;
        const QDate day(2026, 12, 14);
        const QString id = loss ? inventory::NextLossNo(day) : inventory::NextOverflowNo(day);
        stageSheet(id);
        postOurs(id, loss);
    });
    state.SetLabel("1,000 loss and overflow sheets of 20 lines: number, staging, posting");
}

} // namespace

BENCHMARK(RunSheet)->Arg(1)->Arg(0)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunSheetSeries)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
