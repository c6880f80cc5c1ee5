// A purchase receipt of 20 lines at shop scale (1,000,000 movement rows, 30,000 receipts and 200,000
// sales over two years, 10,000 goods):
//   - posted by the receipt posting (lines read with their goods, stock row locked and written,
//     movement through p_Insert_StockSP, header through p_SaveRK, log row), against the bare
//     statements it needs (the same stock reads and writes, movement inserts, last-price updates,
//     header, balance, payment, staged lines and log row, typed by hand with the values known);
//     reported: milliseconds per receipt of each and their ratio;
//   - 1,000 receipts in a row, each numbered, staged and posted: milliseconds per receipt over the
//     first 100 and the last 100, and their ratio (flat means a receipt costs the same however many
//     came before).
// The shop-scale set is generated once per cluster (set YY_TEST_CLUSTER to keep the cluster between runs).

#include "bench/common/BenchKit.h"
#include "bench/common/PostingSeries.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentNumbers.h"
#include "core/docs/Documents.h"
#include "purchasing/ReceiptPosting.h"
#include "tests/harness/TestCluster.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

const int kLines = 20;
const int kReceipts = 1000;
const int kWindow = 100;
const QString kWarehouse = QStringLiteral("总仓");
// A million movement rows and two years of documents; fewer goods and members than a big shop,
// which a receipt does not read, so that the set fits on a small disk.
const yybench::ShopScale kScale{10000, 1000, 30000, 200000, 50000};

// The full set as the main connection, with 20 goods of our own (half costed first in, first out,
// half by weighted average; half with a stock row) and a supplier.
QSqlDatabase shop()
{
    static QSqlDatabase db = [] {
        QSqlDatabase d = yybench::OpenShopTemplateWith(kScale, {
            QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Costing, PH_YN, Lately_PurchasePrice)"
                           " select 'R' || lpad(g::text, 2, '0'), '进货药' || g, '盒',"
                           "        case when g % 2 = 0 then '先进先出法' else '加权平均法' end, 0, 0"
                           "   from generate_series(1, 20) g"),
            QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB)"
                           " select '总仓', 'R' || lpad(g::text, 2, '0'), 100, 2 from generate_series(1, 10) g"),
            QStringLiteral("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Money)"
                           " values ('BS1', '测试供货商', 0)")
        });
        PurchasePriceAlert = Currency();
        return d;
    }();
    return db;
}

void stageReceipt(const QString& id)
{
    yybench::StageLines(id, "R", kLines, 10, 3);
}

purchasing::ReceiptHeader header(const QString& id)
{
    purchasing::ReceiptHeader h;
    h.id = id;
    h.date = QDate(2026, 12, 14);
    h.SupplierId = QStringLiteral("BS1");
    h.SupplierName = QStringLiteral("测试供货商");
    h.W_Name = kWarehouse;
    h.Personnel_Name = QStringLiteral("李娜");
    h.Settlement = QStringLiteral("现金");
    h.due = Currency::FromInt(30 * kLines);
    h.paid = Currency::FromInt(100);
    return h;
}

void postOurs(const QString& id)
{
    const docs::PostingOutcome out = purchasing::ReceiptPosting(header(id)).Post();
    yybench::RequirePosted(out, "receipt");
}

using yybench::Exec;

// The same receipt as bare statements, the values known to the caller.
void postBare(const QString& id)
{
    const QString now = QStringLiteral("2026-12-14 10:00:00");
    RmoHelper->BeginTrans();
    for (int i = 0; i < kLines; ++i) {
        const QString p = yybench::GoodsCode("R", i);
        TMyADOQuery s;
        s.SQL.Add(QStringLiteral("select Part_SL, Part_CB from Stock where P_ID = :p and W_Name = :w for update"));
        s.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kWarehouse);
        Exec(s, true);
        TMyADOQuery u;
        if (s.IsEmpty())
            u.SQL.Add(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:w, :p, 10, 3)"));
        else
            u.SQL.Add(QStringLiteral("update Stock set Part_SL = Part_SL + 10, Part_CB = 3 where W_Name = :w and P_ID = :p"));
        u.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kWarehouse);
        Exec(u);
        TMyADOQuery m;
        m.SQL.Add(QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, Dj, Sl, Cb, Date_Time, U_Name, W_Name,"
                                 " DW_Name, bz, Settlement, DW_ID, Personnel_Name, KC_sl, InvoiceNO, T_P_Unit, T_P_Tm,"
                                 " Useful_Life, T_SL, Unit_SL, Chain_ID, tcje, dzl, SC_Date, ph)"
                                 " values (:id, 2, '商品进货', :p, 3, 10, 3, :t, 'admin', :w, '测试供货商', '', '现金',"
                                 " 'BS1', '李娜', 110, '', '盒', '', '', 10, 10, '', 0, 1, '', '')"));
        m.Param(QStringLiteral("id"), id).Param(QStringLiteral("p"), p).Param(QStringLiteral("t"), now);
        m.Param(QStringLiteral("w"), kWarehouse);
        Exec(m);
        TMyADOQuery l;
        l.SQL.Add(QStringLiteral("update PartBasic set Lately_PurchasePrice = 3 where P_ID = :p"));
        l.Param(QStringLiteral("p"), p);
        Exec(l);
    }
    TMyADOQuery h;
    h.SQL.Add(QStringLiteral("insert into PJ_RK (id, Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, YF_je, SF_je,"
                             " YH_je, Personnel_Name, bz, Dj_zt, Settlement, SF, Sm, YH, U_Name, Chain_ID, yfk_je)"
                             " values (:id, :t, 'BS1', '测试供货商', :w, '', 600, 100, 0, '李娜', '', 1, '现金', 100, '',"
                             " 0, 'admin', '', 0)"));
    h.Param(QStringLiteral("id"), id).Param(QStringLiteral("t"), now).Param(QStringLiteral("w"), kWarehouse);
    Exec(h);
    TMyADOQuery b;
    b.SQL.Add(QStringLiteral("update ProvideBasic set Provide_Money = Provide_Money + 500 where Provide_id = 'BS1'"));
    Exec(b);
    TMyADOQuery f;
    f.SQL.Add(QStringLiteral("insert into GhsFk (Fk_ID, FkTo_ID, Date_Time, Fk_je, Settlement, zt, Provide_id,"
                             " Provide_Name, Yh_je, Personnel_Name) values (:id, :id, :t, 100, '现金', 1, 'BS1',"
                             " '测试供货商', 0, '李娜')"));
    f.Param(QStringLiteral("id"), id).Param(QStringLiteral("t"), now);
    Exec(f);
    TMyADOQuery d;
    d.SQL.Add(QStringLiteral("delete from T_Table where id = :id"));
    d.Param(QStringLiteral("id"), id);
    Exec(d);
    TMyADOQuery g;
    g.SQL.Add(QStringLiteral("insert into UseLog (Date_Time, U_Name, Content) values (:t, 'admin', :c)"));
    g.Param(QStringLiteral("t"), now).Param(QStringLiteral("c"), QString(QStringLiteral("操作员:admin;商品入库;单据号:") + id));
    Exec(g);
    RmoHelper->CommitTrans();
}

// One 20-line receipt, ours against the bare statements, in pairs; the lines are staged before the clock
// runs.
void RunReceipt(benchmark::State& state)
{
    shop();
    yybench::RunPairedDocuments(state, QStringLiteral("RKB"), stageReceipt, postOurs, postBare);
    state.SetLabel("receipt posting against bare statements, 20 lines");
}

// 1,000 receipts in a row: number, 20 staged lines, posting.
void RunReceiptSeries(benchmark::State& state)
{
    shop();
    RunPostingSeries(state, kReceipts, kWindow, "receipt", [] {
        const QString id = NextDocumentNumber(DocumentSeries::Receipt, QDate(2026, 12, 14));
        stageReceipt(id);
        postOurs(id);
    });
    state.SetLabel("1,000 receipts of 20 lines: number, staging, posting");
}

} // namespace

BENCHMARK(RunReceipt)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunReceiptSeries)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
