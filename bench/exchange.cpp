// A sales exchange of 10 lines taken back and 10 lines given out at shop scale (1,000,000 movement
// rows, 30,000 receipts and 200,000 sales over two years, 10,000 goods):
//   - posted by the exchange posting (lines read with their goods, the goods taken back into stock as
//     new lots, the goods given out taken from stock, each row through p_Insert_StockSP with the
//     customer's price, header through p_SaveCK with the balance, the money row and the cost), against
//     the bare statements it needs (the same stock reads and writes, movement inserts, price memory,
//     the oldest open lot taken for goods costed first in, first out (half of either kind) with what
//     it gave kept and their stock cost set from their lots, header, money row, cost and staged
//     lines, typed by hand with the values known); reported:
//     milliseconds per exchange of each and their ratio;
//   - 1,000 exchanges in a row, each numbered, staged and posted: milliseconds per exchange over the
//     first 100 and the last 100, and their ratio (flat means an exchange costs the same however many
//     came before).
// The shop-scale set is generated once per cluster (set YY_TEST_CLUSTER to keep the cluster between runs).

#include "bench/common/BenchKit.h"
#include "bench/common/PostingSeries.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentNumbers.h"
#include "core/docs/Documents.h"
#include "sales/exchange/ExchangePosting.h"
#include "tests/harness/TestCluster.h"

#include <QDateTime>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

const int kLines = 10; // of each kind
const int kExchanges = 1000;
const int kWindow = 100;
const QString kWarehouse = QStringLiteral("总仓");
const yybench::ShopScale kScale{10000, 1000, 30000, 200000, 50000};

// The full set as the main connection, with 10 goods taken back ("E") and 10 given out ("F") of our
// own in stock, and a customer.
QSqlDatabase shop()
{
    static QSqlDatabase db = [] {
        QSqlDatabase d = yybench::OpenShopTemplateWith(kScale, {
            QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Costing, PH_YN, Kc_SP, tc, Tc_Money)"
                           " select k || lpad(g::text, 2, '0'), '换货药' || k || g, '盒',"
                           "        case when g % 2 = 0 then '先进先出法' else '加权平均法' end, 0, 0, 2, 5"
                           "   from generate_series(1, 10) g, (values ('E'), ('F')) v(k)"),
            // The goods costed first in, first out hold their stock in 50 lots at four costs.
            QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, Date_Time, ph)"
                           " select 'RKHH', 2, '商品进货', k || lpad(g::text, 2, '0'), '总仓', 2.5 + n % 4 * 0.25,"
                           "        2.5 + n % 4 * 0.25, 2000, 2000, 2000, '2026-01-01 08:00:00', 'PH' || n"
                           "   from generate_series(2, 10, 2) g, (values ('E'), ('F')) v(k), generate_series(1, 50) n"),
            QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB)"
                           " select '总仓', k || lpad(g::text, 2, '0'), 100000, 3"
                           "   from generate_series(1, 10) g, (values ('E'), ('F')) v(k)"),
            QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Money) values ('HK1', '换货客户', 0)")
        });
        return d;
    }();
    return db;
}

// 10 lines of 1 box taken back at 6, 10 lines of 1 box given out at 8.
void stageExchange(const QString& id)
{
    for (int i = 0; i < kLines; ++i) {
        docs::DocLine l;
        l.P_ID = yybench::GoodsCode("E", i);
        l.sl = Currency::FromInt(-1);
        l.dj = Currency::FromInt(6);
        l.T_P_Unit = QStringLiteral("盒");
        docs::StageLine(id, CurrentUserName, l);
    }
    yybench::StageLines(id, "F", kLines, 1, 8);
}

void postOurs(const QString& id)
{
    exchange::ExchangeSheet h;
    h.id = id;
    h.date = QDate(2026, 12, 14);
    h.customerId = QStringLiteral("HK1");
    h.customerName = QStringLiteral("换货客户");
    h.returnWarehouse = kWarehouse;
    h.outWarehouse = kWarehouse;
    h.employee = QStringLiteral("李娜");
    h.settlement = QStringLiteral("现金");
    h.returnedTotal = Currency::FromInt(6 * kLines);
    h.givenTotal = Currency::FromInt(8 * kLines);
    h.due = h.received = Currency::FromInt(2 * kLines);
    const docs::PostingOutcome out = exchange::ExchangePosting(h, {}, {}).Post();
    yybench::RequirePosted(out, "exchange");
}

using yybench::Exec;

// The same exchange as bare statements, the values known to the caller.
void postBare(const QString& id)
{
    const QString now = QStringLiteral("2026-12-14 10:00:00");
    RmoHelper->BeginTrans();
    yybench::LotRecord taken;
    QStringList fifo;
    for (int back = 1; back >= 0; --back) {
        for (int i = 0; i < kLines; ++i) {
            const QString p = yybench::GoodsCode(back ? "E" : "F", i);
            // Goods costed first in, first out (the even ones): the goods given out come from the
            // oldest open lot, the goods taken back make a lot of their own.
            const bool firstInFirstOut = i % 2 == 1;
            if (firstInFirstOut) fifo << p;
            TMyADOQuery s;
            s.SQL.Add(QStringLiteral("select Part_SL, Part_CB from Stock where P_ID = :p and W_Name = :w for update"));
            s.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kWarehouse);
            Exec(s, true);
            TMyADOQuery u;
            u.SQL.Add(QStringLiteral("update Stock set Part_SL = Part_SL + cast(:q as numeric) where W_Name = :w and P_ID = :p"));
            u.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kWarehouse).Param(QStringLiteral("q"), back ? 1 : -1);
            Exec(u);
            TMyADOQuery m;
            m.SQL.Add(QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, Dj, Sl, Cb, Date_Time, U_Name, W_Name,"
                                     " DW_Name, bz, Settlement, DW_ID, Personnel_Name, KC_sl, InvoiceNO, T_P_Unit, T_P_Tm,"
                                     " Useful_Life, T_SL, Unit_SL, Chain_ID, tcje, dzl, SC_Date, ph)"
                                     " values (:id, :zt, :ztsm, :p, :dj, :sl, 3, :t, 'admin', :w, '换货客户', '', '现金',"
                                     " 'HK1', '李娜', 0, '', '盒', '', '', 1, :sl, '', 0.3, 1, '', '') returning Auto_ID"));
            m.Param(QStringLiteral("id"), id).Param(QStringLiteral("p"), p).Param(QStringLiteral("t"), now);
            m.Param(QStringLiteral("w"), kWarehouse).Param(QStringLiteral("zt"), back ? 5 : 4);
            m.Param(QStringLiteral("ztsm"), back ? QStringLiteral("销售换货退回") : QStringLiteral("销售换货换出"));
            m.Param(QStringLiteral("dj"), back ? 6 : 8).Param(QStringLiteral("sl"), back ? -1 : 1);
            const int lot = firstInFirstOut && !back ? yybench::TakeOldestLot(p, kWarehouse) : 0;
            Exec(m, true);
            if (!back) taken.Add(m.FieldByName("Auto_ID").AsInteger(), lot, QStringLiteral("1"));
            TMyADOQuery k;
            k.SQL.Add(QStringLiteral("insert into %1 (C_id, P_id, je, dzl) values ('HK1', :p, :dj, 1)"
                                     " on conflict (C_id, P_id) do update set je = excluded.je, dzl = excluded.dzl")
                          .arg(back ? QStringLiteral("khxsthje") : QStringLiteral("khxsje")));
            k.Param(QStringLiteral("p"), p).Param(QStringLiteral("dj"), back ? 6 : 8);
            Exec(k);
        }
    }
    taken.Write();
    yybench::SettleBare(fifo, kWarehouse);
    TMyADOQuery h;
    h.SQL.Add(QStringLiteral("insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, YS_je, SS_je, YH_je,"
                             " Personnel_Name, bz, dj_zt, Settlement, SS, sm, HK_Date_Time, YH, FK_xj, U_Name, XS_CB,"
                             " Chain_ID, FK_czk, FK_xyk, FK_djq, yfk_je)"
                             " values (:id, :t, 'HK1', '换货客户', :w, '', 20, 20, 0, '李娜', '', 1, '现金', 20, '',"
                             " '', 0, 20, 'admin', 0, '', 0, 0, 0, 0)"));
    h.Param(QStringLiteral("id"), id).Param(QStringLiteral("t"), now).Param(QStringLiteral("w"), kWarehouse);
    Exec(h);
    TMyADOQuery f;
    f.SQL.Add(QStringLiteral("insert into KhFk (Fk_ID, FkTo_ID, Date_Time, Fk_je, Settlement, zt, C_id, C_Name, Yh_je,"
                             " Personnel_Name) values (:id, :id, :t, 20, '现金', 1, 'HK1', '换货客户', 0, '李娜')"));
    f.Param(QStringLiteral("id"), id).Param(QStringLiteral("t"), now);
    Exec(f);
    TMyADOQuery c;
    c.SQL.Add(QStringLiteral("update PJ_CK set XS_CB = (select coalesce(sum(round(Cb * Sl, 4)), 0) from StockChange"
                             " where id = :id) where id = :id"));
    c.Param(QStringLiteral("id"), id);
    Exec(c);
    TMyADOQuery d;
    d.SQL.Add(QStringLiteral("delete from T_Table where id = :id"));
    d.Param(QStringLiteral("id"), id);
    Exec(d);
    RmoHelper->CommitTrans();
}

// One exchange of 10 + 10 lines, ours against the bare statements, in pairs; the lines are staged
// before the clock runs.
void RunExchange(benchmark::State& state)
{
    shop();
    // The set is the template itself, kept between runs: the numbers carry the run's start so that a
    // second run does not meet the first one's documents.
    const QString prefix = QStringLiteral("HHB") + QString::number(QDateTime::currentSecsSinceEpoch(), 36);
    yybench::RunPairedDocuments(state, prefix, stageExchange, postOurs, postBare);
    state.SetLabel("exchange posting against bare statements, 10 lines taken back and 10 given out");
}

// 1,000 exchanges in a row: number, 20 staged lines, posting.
void RunExchangeSeries(benchmark::State& state)
{
    shop();
    RunPostingSeries(state, kExchanges, kWindow, "exchange", [] {
        const QString id = NextDocumentNumber(DocumentSeries::Exchange, QDate(2026, 12, 14));
        stageExchange(id);
        postOurs(id);
    });
    state.SetLabel("1,000 exchanges of 10 + 10 lines: number, staging, posting");
}

} // namespace

BENCHMARK(RunExchange)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunExchangeSeries)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
