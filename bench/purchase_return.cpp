// A purchase return of 20 lines at shop scale (1,000,000 movement rows, 30,000 receipts and 200,000
// sales over two years, 10,000 goods):
//   - posted by the return posting (lines read with their goods, stock row locked and written, lots
//     of first-in-first-out goods taken oldest first, movement through p_Insert_StockSP, header
//     through p_SaveRK, log row), against the bare statements it needs (the same stock reads and
//     writes, lot updates, movement inserts, what the lots gave kept for a reversal in one statement,
//     header, balance, staged lines and log row, typed by
//     hand with the values known); reported: milliseconds per return of each and their ratio;
//   - 1,000 returns in a row, each numbered, staged and posted: milliseconds per return over the
//     first 100 and the last 100, and their ratio (flat means a return costs the same however many
//     came before).
// The shop-scale set is generated once per cluster (set YY_TEST_CLUSTER to keep the cluster between runs).

#include "bench/common/BenchKit.h"
#include "bench/common/PostingSeries.h"
#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentNumbers.h"
#include "core/docs/Documents.h"
#include "purchasing/ReturnPosting.h"
#include "tests/harness/TestCluster.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

const int kLines = 20;
const int kReturns = 1000;
const int kWindow = 100;
const QString kWarehouse = QStringLiteral("总仓");
const yybench::ShopScale kScale{10000, 1000, 30000, 200000, 50000};

// A copy of the full set as the main connection (the template stays as generated, so the
// benchmark runs again on the same cluster), with 20 goods of our own in stock (the even ones costed first
// in, first out, with a lot each), and a supplier.
QSqlDatabase shop()
{
    static QSqlDatabase db = [] {
        QSqlDatabase d = yybench::OpenShopCopyWith(kScale, {
            QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Costing, PH_YN, Kc_SP, Lately_PurchasePrice)"
                           " select 'T' || lpad(g::text, 2, '0'), '退货药' || g, '盒',"
                           "        case when g % 2 = 0 then '先进先出法' else '加权平均法' end, 0, 0, 3"
                           "   from generate_series(1, 20) g"),
            QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB)"
                           " select '总仓', 'T' || lpad(g::text, 2, '0'), 1000000, 3 from generate_series(1, 20) g"),
            QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, Dj, Sl, Cb, Date_Time, W_Name, T_SL, Unit_SL, ph)"
                           " select 'RKT-' || g, 2, '商品进货', 'T' || lpad(g::text, 2, '0'), 3, 1000000, 3,"
                           "        '2025-01-01 08:00:00', '总仓', 1000000, 1000000, ''"
                           "   from generate_series(2, 20, 2) g"),
            QStringLiteral("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Money)"
                           " values ('TS1', '退货供货商', 0)")
        });
        return d;
    }();
    return db;
}

void stageReturn(const QString& id)
{
    yybench::StageLines(id, "T", kLines, 2, 3);
}

void postOurs(const QString& id)
{
    purchasing::ReturnHeader h;
    h.id = id;
    h.date = QDate(2026, 12, 14);
    h.SupplierId = QStringLiteral("TS1");
    h.SupplierName = QStringLiteral("退货供货商");
    h.W_Name = kWarehouse;
    h.Personnel_Name = QStringLiteral("李娜");
    h.Settlement = QStringLiteral("现金");
    h.total = Currency::FromInt(6 * kLines);
    purchasing::ReturnSettings s;
    const docs::PostingOutcome out = purchasing::ReturnPosting(h, s, {}).Post();
    yybench::RequirePosted(out, "return");
}

using yybench::Exec;

using yybench::LotRecord;


// The same return as bare statements, the values known to the caller.
void postBare(const QString& id)
{
    const QString now = QStringLiteral("2026-12-14 10:00:00");
    RmoHelper->BeginTrans();
    LotRecord taken;
    for (int i = 0; i < kLines; ++i) {
        const QString p = yybench::GoodsCode("T", i);
        TMyADOQuery s;
        s.SQL.Add(QStringLiteral("select Part_SL, Part_CB from Stock where P_ID = :p and W_Name = :w for update"));
        s.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kWarehouse);
        Exec(s, true);
        TMyADOQuery u;
        u.SQL.Add(QStringLiteral("update Stock set Part_SL = Part_SL - 2 where W_Name = :w and P_ID = :p"));
        u.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kWarehouse);
        Exec(u);
        int lot = 0;
        if (i % 2 == 1) {
            // The oldest open lot of the goods gives the quantity.
            TMyADOQuery l;
            l.SQL.Add(QStringLiteral("update StockChange set T_SL = T_SL - 2 where Auto_ID = (select Auto_ID from StockChange"
                                     " where P_ID = :p and W_Name = :w and T_SL > 0 and Zt in (1, 2, 5, 8, 10, 12)"
                                     " order by Auto_ID limit 1 for update) returning Auto_ID"));
            l.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kWarehouse);
            Exec(l, true);
            lot = l.FieldByName("Auto_ID").AsInteger();
        }
        TMyADOQuery m;
        m.SQL.Add(QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, Dj, Sl, Cb, Date_Time, U_Name, W_Name,"
                                 " DW_Name, bz, Settlement, DW_ID, Personnel_Name, KC_sl, InvoiceNO, T_P_Unit, T_P_Tm,"
                                 " Useful_Life, T_SL, Unit_SL, Chain_ID, tcje, dzl, SC_Date, ph)"
                                 " values (:id, 3, '商品退货', :p, 3, -2, 3, :t, 'admin', :w, '退货供货商', '', '现金',"
                                 " 'TS1', '李娜', 0, '', '盒', '', '', 2, -2, '', 0, 1, '', '') returning Auto_ID"));
        m.Param(QStringLiteral("id"), id).Param(QStringLiteral("p"), p).Param(QStringLiteral("t"), now);
        m.Param(QStringLiteral("w"), kWarehouse);
        Exec(m, true);
        taken.Add(m.FieldByName("Auto_ID").AsInteger(), lot, QStringLiteral("2"));
    }
    taken.Write();
    TMyADOQuery h;
    h.SQL.Add(QStringLiteral("insert into PJ_RK (id, Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, YF_je, SF_je,"
                             " YH_je, Personnel_Name, bz, Dj_zt, Settlement, SF, Sm, YH, U_Name, Chain_ID, yfk_je)"
                             " values (:id, :t, 'TS1', '退货供货商', :w, '', -120, 0, 0, '李娜', '', 2, '现金', 0, '',"
                             " 0, 'admin', '', 0)"));
    h.Param(QStringLiteral("id"), id).Param(QStringLiteral("t"), now).Param(QStringLiteral("w"), kWarehouse);
    Exec(h);
    TMyADOQuery b;
    b.SQL.Add(QStringLiteral("update ProvideBasic set Provide_Money = Provide_Money - 120 where Provide_id = 'TS1'"));
    Exec(b);
    TMyADOQuery d;
    d.SQL.Add(QStringLiteral("delete from T_Table where id = :id"));
    d.Param(QStringLiteral("id"), id);
    Exec(d);
    TMyADOQuery g;
    g.SQL.Add(QStringLiteral("insert into UseLog (Date_Time, U_Name, Content) values (:t, 'admin', :c)"));
    g.Param(QStringLiteral("t"), now).Param(QStringLiteral("c"), QString(QStringLiteral("操作员:admin;商品退货;单据号:") + id));
    Exec(g);
    RmoHelper->CommitTrans();
}

// One 20-line return, ours against the bare statements, in pairs; the lines are staged before the clock
// runs.
void RunReturn(benchmark::State& state)
{
    shop();
    yybench::RunPairedDocuments(state, QStringLiteral("CTB"), stageReturn, postOurs, postBare);
    state.SetLabel("purchase return posting against bare statements, 20 lines");
}

// 1,000 returns in a row: number, 20 staged lines, posting.
void RunReturnSeries(benchmark::State& state)
{
    shop();
    RunPostingSeries(state, kReturns, kWindow, "return", [] {
        const QString id = NextDocumentNumber(DocumentSeries::PurchaseReturn, QDate(2026, 12, 14));
        stageReturn(id);
        postOurs(id);
    });
    state.SetLabel("1,000 returns of 20 lines: number, staging, posting");
}

} // namespace

BENCHMARK(RunReturn)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunReturnSeries)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
