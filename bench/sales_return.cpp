// A sales return of 20 lines at shop scale (1,000,000 movement rows, 30,000 receipts and 200,000
// sales over two years, 10,000 goods):
//   - posted by the sales return posting (lines read with their goods, stock row locked and raised,
//     a new lot per line through p_Insert_StockSP with the customer's return price, header through
//     p_SaveCK with the balance, the refund and the cost of the return), against the bare statements
//     it needs (the same stock reads and writes, movement inserts, price memory, header, balance,
//     refund, cost and staged lines, typed by hand with the values known); reported: milliseconds
//     per return of each and their ratio;
//   - 1,000 returns in a row, each numbered, staged and posted: milliseconds per return over the
//     first 100 and the last 100, and their ratio (flat means a return costs the same however many
//     came before).
// The shop-scale set is generated once per cluster (set YY_TEST_CLUSTER to keep the cluster between runs).

#include "bench/common/BenchKit.h"
#include "bench/common/PostingSeries.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentNumbers.h"
#include "core/docs/Documents.h"
#include "sales/salesreturn/SalesReturnPosting.h"
#include "tests/harness/TestCluster.h"

#include <QDateTime>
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

// The full set as the main connection, with 20 goods of our own in stock (the even ones costed first
// in, first out) and a customer.
QSqlDatabase shop()
{
    static QSqlDatabase db = [] {
        QSqlDatabase d = yybench::OpenShopTemplateWith(kScale, {
            QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Costing, PH_YN, Kc_SP, tc, Tc_Money)"
                           " select 'T' || lpad(g::text, 2, '0'), '退货药' || g, '盒',"
                           "        case when g % 2 = 0 then '先进先出法' else '加权平均法' end, 0, 0, 2, 5"
                           "   from generate_series(1, 20) g"),
            QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB)"
                           " select '总仓', 'T' || lpad(g::text, 2, '0'), 1000, 3 from generate_series(1, 20) g"),
            QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Money) values ('TK1', '退货客户', 0)")
        });
        return d;
    }();
    return db;
}

void stageReturn(const QString& id)
{
    yybench::StageLines(id, "T", kLines, 2, 6);
}

void postOurs(const QString& id)
{
    salesreturn::ReturnSheet h;
    h.id = id;
    h.date = QDate(2026, 12, 14);
    h.customerId = QStringLiteral("TK1");
    h.customerName = QStringLiteral("退货客户");
    h.warehouse = kWarehouse;
    h.employee = QStringLiteral("李娜");
    h.settlement = QStringLiteral("现金");
    h.due = h.refunded = Currency::FromInt(12 * kLines);
    const docs::PostingOutcome out = salesreturn::SalesReturnPosting(h).Post();
    yybench::RequirePosted(out, "return");
}

using yybench::Exec;

// The same return as bare statements, the values known to the caller.
void postBare(const QString& id)
{
    const QString now = QStringLiteral("2026-12-14 10:00:00");
    RmoHelper->BeginTrans();
    for (int i = 0; i < kLines; ++i) {
        const QString p = yybench::GoodsCode("T", i);
        TMyADOQuery s;
        s.SQL.Add(QStringLiteral("select Part_SL, Part_CB from Stock where P_ID = :p and W_Name = :w for update"));
        s.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kWarehouse);
        Exec(s, true);
        TMyADOQuery u;
        u.SQL.Add(QStringLiteral("update Stock set Part_SL = Part_SL + 2 where W_Name = :w and P_ID = :p"));
        u.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kWarehouse);
        Exec(u);
        TMyADOQuery m;
        m.SQL.Add(QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, Dj, Sl, Cb, Date_Time, U_Name, W_Name,"
                                 " DW_Name, bz, Settlement, DW_ID, Personnel_Name, KC_sl, InvoiceNO, T_P_Unit, T_P_Tm,"
                                 " Useful_Life, T_SL, Unit_SL, Chain_ID, tcje, dzl, SC_Date, ph)"
                                 " values (:id, 5, '销售退货', :p, 6, -2, 3, :t, 'admin', :w, '退货客户', '', '现金',"
                                 " 'TK1', '李娜', 0, '', '盒', '', '', 2, -2, '', -0.6, 1, '', '')"));
        m.Param(QStringLiteral("id"), id).Param(QStringLiteral("p"), p).Param(QStringLiteral("t"), now);
        m.Param(QStringLiteral("w"), kWarehouse);
        Exec(m);
        TMyADOQuery k;
        k.SQL.Add(QStringLiteral("insert into khxsthje (C_id, P_id, je, dzl) values ('TK1', :p, 6, 1)"
                                 " on conflict (C_id, P_id) do update set je = excluded.je, dzl = excluded.dzl"));
        k.Param(QStringLiteral("p"), p);
        Exec(k);
    }
    TMyADOQuery h;
    h.SQL.Add(QStringLiteral("insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, YS_je, SS_je, YH_je,"
                             " Personnel_Name, bz, dj_zt, Settlement, SS, sm, HK_Date_Time, YH, FK_xj, U_Name, XS_CB,"
                             " Chain_ID, FK_czk, FK_xyk, FK_djq, yfk_je)"
                             " values (:id, :t, 'TK1', '退货客户', :w, '', -240, -240, 0, '李娜', '', 2, '现金', -240, '',"
                             " '', 0, -240, 'admin', 0, '', 0, 0, 0, 0)"));
    h.Param(QStringLiteral("id"), id).Param(QStringLiteral("t"), now).Param(QStringLiteral("w"), kWarehouse);
    Exec(h);
    TMyADOQuery f;
    f.SQL.Add(QStringLiteral("insert into KhFk (Fk_ID, FkTo_ID, Date_Time, Fk_je, Settlement, zt, C_id, C_Name, Yh_je,"
                             " Personnel_Name) values (:id, :id, :t, -240, '现金', 2, 'TK1', '退货客户', 0, '李娜')"));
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

// One 20-line return, ours against the bare statements, in pairs; the lines are staged before the clock
// runs.
void RunReturn(benchmark::State& state)
{
    shop();
    // The set is the template itself, kept between runs: the numbers carry the run's start so that a
    // second run does not meet the first one's documents.
    const QString prefix = QStringLiteral("XTB") + QString::number(QDateTime::currentSecsSinceEpoch(), 36);
    yybench::RunPairedDocuments(state, prefix, stageReturn, postOurs, postBare);
    state.SetLabel("sales return posting against bare statements, 20 lines");
}

// 1,000 returns in a row: number, 20 staged lines, posting.
void RunReturnSeries(benchmark::State& state)
{
    shop();
    RunPostingSeries(state, kReturns, kWindow, "return", [] {
        const QString id = NextDocumentNumber(DocumentSeries::SalesReturn, QDate(2026, 12, 14));
        stageReturn(id);
        postOurs(id);
    });
    state.SetLabel("1,000 returns of 20 lines: number, staging, posting");
}

} // namespace

BENCHMARK(RunReturn)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunReturnSeries)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
