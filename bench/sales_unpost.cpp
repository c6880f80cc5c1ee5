// Taking a 20-line sale back at shop scale (1,000,000 movement rows, 30,000 purchases and 200,000
// sales over two years, 10,000 goods), and a customer receipt over 500 open sales:
//   - the sale un-posted by the reversal (header and rows locked, lots test, the balance with a later
//     receipt re-pointed, pending sheet, stock, lots given back, source takes, rows deleted, log row),
//     against the bare statements an un-posting needs (the same reads and writes typed by hand, the
//     values known); reported: milliseconds per un-posting of each and their ratio, the figure to
//     watch (≤ 2). The sales are posted (and a receipt allocated to each) before the clock runs;
//   - a receipt of the whole open amount over 500 open sales, every one ticked, saved by the receipt
//     save (each sale raised by its share in one checked update, one allocation row each, the receipt
//     document, its unallocated rest, the balance, the log row) against the bare updates and inserts.
// The shop-scale set is generated once per cluster (set YY_TEST_CLUSTER to keep it between runs).

#include "bench/common/BenchKit.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentReversal.h"
#include "core/docs/Documents.h"
#include "core/docs/PartyPayment.h"
#include "sales/sale/SalePosting.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const int kLines = 20;
const int kOpenSales = 500;
const QString kWarehouse = QStringLiteral("总仓");
const yybench::ShopScale kScale{10000, 1000, 30000, 200000, 50000};

QSqlDatabase shop()
{
    static QSqlDatabase db = [] {
        QSqlDatabase d = yybench::OpenShopTemplateWith(kScale, {
            // 20 goods, half first in first out, each with one large purchase lot and its stock.
            QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Costing, PH_YN, Kc_SP)"
                           " select 'SU' || lpad(g::text, 2, '0'), '销售药' || g, '盒',"
                           "        case when g % 2 = 0 then '先进先出法' else '加权平均法' end, 0, 0"
                           "   from generate_series(1, 20) g on conflict do nothing"),
            QStringLiteral("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, Date_Time)"
                           " select 'RKSU', 2, 'SU' || lpad(g::text, 2, '0'), '总仓', 3, 3, 1000000, 1000000, 1000000,"
                           "        '2025-01-01 08:00:00' from generate_series(1, 20) g"),
            QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB)"
                           " select '总仓', 'SU' || lpad(g::text, 2, '0'), 1000000, 3 from generate_series(1, 20) g"
                           " on conflict do nothing"),
            QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Money, C_Stop) values ('BK1', '测试客户', 0, 0),"
                           " ('BK2', '收款客户', 0, 0) on conflict do nothing"),
            QStringLiteral("insert into PJ_CK (id, Date_Time, C_id, C_Name, YS_je, SS_je, YH_je, yfk_je, FK_xj, Dj_zt)"
                           " select 'CKP' || lpad(g::text, 4, '0'), '2026-01-01 08:00:00', 'BK2', '收款客户', 100, 0, 0, 0,"
                           "        0, 1 from generate_series(1, 500) g on conflict do nothing")
        });
        return d;
    }();
    return db;
}

void postSale(const QString& id)
{
    yybench::StageLines(id, "SU", kLines, 2, 5);
    sale::SaleSheet s;
    s.id = id;
    s.date = QDate(2026, 12, 14);
    s.customerId = QStringLiteral("BK1");
    s.customerName = QStringLiteral("测试客户");
    s.warehouse = kWarehouse;
    s.employee = QStringLiteral("李娜");
    s.settlement = QStringLiteral("现金");
    s.due = Currency::FromInt(10 * kLines);
    s.received = Currency::FromInt(100);
    s.owed = s.due - s.received;
    s.userName = CurrentUserName;
    const docs::PostingOutcome out = sale::SalePosting(s, {}, [](const QString&) { return true; }).Post();
    yybench::RequirePosted(out, "sale");
    // A receipt paid 30 of it later.
    QSqlQuery q(shop());
    q.prepare(QStringLiteral("update PJ_CK set SS_je = SS_je + 30 where id = ?"));
    q.addBindValue(id);
    q.exec();
    q.prepare(QStringLiteral("insert into KhFk (Fk_ID, FkTo_ID, Date_Time, Fk_je, Yh_je, zt, C_id, C_Name)"
                             " values (?, ?, '2026-12-14 12:00:00', 30, 0, 3, 'BK1', '测试客户')"));
    q.addBindValue(QString(QStringLiteral("SK") + id));
    q.addBindValue(id);
    q.exec();
}

using yybench::Run;

// The same un-posting as bare statements, knowing the document is a sale with one later receipt
// and lots taken.
void unpostBare(const QString& id, const QString& sheet)
{
    RmoHelper->BeginTrans();
    Run(QStringLiteral("select YS_je, SS_je, YH_je, C_id from PJ_CK where id = :id for update"), {{"id", id}}, true);
    // The goods' stock rows are locked first, in goods order, as every posting takes them (a
    // reversal must: without it, it could deadlock with a posting of the same goods).
    Run(QStringLiteral("select 1 from Stock where (P_ID, W_Name) in (select P_ID, W_Name from StockChange where id = :id)"
                       " order by P_ID, W_Name for update"),
        {{"id", id}}, true);
    Run(QStringLiteral("select Auto_ID, T_SL, Unit_SL from StockChange where id = :id for update"), {{"id", id}}, true);
    Run(QStringLiteral("update CustomerBasic set C_Money = C_Money - 100 where C_ID = 'BK1'"), {});
    Run(QStringLiteral("update PJ_CK set SS_je = coalesce(SS_je, 0) + 30 where id = :s"),
        {{"s", QString(QStringLiteral("SK") + id)}});
    Run(QStringLiteral("update KhFk set FkTo_ID = :s where Fk_ID = :s and FkTo_ID = :id"),
        {{"s", QString(QStringLiteral("SK") + id)}, {"id", id}});
    Run(QStringLiteral("delete from KhFk where Fk_ID = :id"), {{"id", id}});
    Run(QStringLiteral("insert into TempSheet (id, P_ID, sl, dj, W_Name, Provide_id, Zt, Provide_Name, Date_Time,"
                       " InvoiceNO, bz, SaveZT, Personnel_Name, T_P_Unit, T_P_Tm, Useful_Life, sc_date, dzl, Chain_ID,"
                       " JhRQ, YFJE, Settlement, ph, dj_bz)"
                       " select :s, P_ID, Sl, Dj, W_Name, DW_ID, 4, DW_Name, Date_Time, InvoiceNO, bz, 0,"
                       " Personnel_Name, T_P_Unit, T_P_Tm, Useful_Life, SC_Date, dzl, Chain_ID, '', 0, Settlement, ph,"
                       " :r from StockChange where id = :id"),
        {{"s", sheet}, {"r", QString(QStringLiteral("反结帐单据:") + id)}, {"id", id}});
    Run(QStringLiteral("update Stock s set Part_SL = s.Part_SL + t.q from (select P_ID, W_Name, sum(Unit_SL) as q"
                       " from StockChange where id = :id group by P_ID, W_Name) t"
                       " where s.P_ID = t.P_ID and s.W_Name = t.W_Name"),
        {{"id", id}});
    Run(QStringLiteral("update StockChange l set T_SL = l.T_SL + t.q from (select k.Lot_ID, sum(k.SL) as q"
                       " from Lot_Taken k join StockChange c on c.Auto_ID = k.Auto_ID where c.id = :id"
                       " group by k.Lot_ID) t where l.Auto_ID = t.Lot_ID"),
        {{"id", id}});
    Run(QStringLiteral("delete from Lot_Taken where Auto_ID in (select Auto_ID from StockChange where id = :id)"),
        {{"id", id}});
    Run(QStringLiteral("delete from StockChange where id = :id"), {{"id", id}});
    Run(QStringLiteral("delete from PJ_CK where id = :id"), {{"id", id}});
    Run(QStringLiteral("insert into UseLog (Date_Time, U_Name, Content) values ('2026-12-14 10:00:00', 'admin', :c)"),
        {{"c", QString(QStringLiteral("反结账：单号[") + id + QStringLiteral("],单据总额200元"))}});
    RmoHelper->CommitTrans();
}

// Each iteration posts two sales and takes one back each way, in pairs (RunPaired), so that the load
// of a shared machine weighs on both alike.
void RunUnpost(benchmark::State& state)
{
    shop();
    yybench::RunPairedDocuments(
        state, QStringLiteral("CKU-"), postSale,
        [](const QString& id) { docs::CustomerDocumentReversal().Unpost(id); },
        [](const QString& id) { unpostBare(id, QStringLiteral("T-") + id); });
    state.SetLabel("20-line sale with a later receipt: reversal vs bare statements");
}

// ---- the receipt

void reopen()
{
    QSqlQuery q(shop());
    q.exec(QStringLiteral("update PJ_CK set SS_je = 0, YH_je = 0, FK_xj = 0 where C_id = 'BK2' and Dj_zt = 1"));
}

docs::PaymentHeader receiptHeader()
{
    docs::PaymentHeader h;
    h.PartyId = QStringLiteral("BK2");
    h.PartyName = QStringLiteral("收款客户");
    h.Settlement = QStringLiteral("现金");
    h.Personnel_Name = QStringLiteral("李娜");
    h.date = QDate(2026, 12, 14);
    return h;
}

docs::PaymentAllocation receiptSheet()
{
    docs::PaymentAllocation a;
    a.SetDocuments(docs::OpenDocuments(docs::PartySide::Customer(), QStringLiteral("BK2")));
    a.SetPayment(Currency::FromInt(100 * kOpenSales + 10));
    a.TickAll(true);
    return a;
}

void receiveBare(int serial)
{
    const QString id = QStringLiteral("SKB%1").arg(serial, 6, 10, QLatin1Char('0'));
    const QString now = QStringLiteral("2026-12-14 10:00:00");
    RmoHelper->BeginTrans();
    for (int i = 1; i <= kOpenSales; ++i) {
        const QString r = QStringLiteral("CKP%1").arg(i, 4, 10, QLatin1Char('0'));
        TMyADOQuery u;
        u.SQL.Add(QStringLiteral("update PJ_CK set SS_je = SS_je + 100, YH_je = YH_je + 0, FK_xj = FK_xj + 100 where id = :id"));
        u.Param(QStringLiteral("id"), r);
        u.ExecSQL();
        TMyADOQuery f;
        f.SQL.Add(QStringLiteral("insert into KhFk (Fk_ID, Date_Time, Fk_je, Settlement, FkTo_ID, zt, C_id, C_Name, Yh_je,"
                                 " Personnel_Name) values (:fk, :t, 100, '现金', :to, 3, 'BK2', '收款客户', 0, '李娜')"));
        f.Param(QStringLiteral("fk"), id).Param(QStringLiteral("t"), now).Param(QStringLiteral("to"), r);
        f.ExecSQL();
    }
    TMyADOQuery d;
    d.SQL.Add(QStringLiteral("insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, YS_je, SS_je, YH_je,"
                             " Personnel_Name, bz, Dj_zt, Settlement, SS, sm, YH, FK_xj, U_Name, yfk_je, Chain_ID)"
                             " values (:id, :t, 'BK2', '收款客户', '', '', 0, 10, 0, '李娜', '', 3, '现金', 50010, '', 0, 10,"
                             " 'admin', 0, '')"));
    d.Param(QStringLiteral("id"), id).Param(QStringLiteral("t"), now);
    d.ExecSQL();
    TMyADOQuery b;
    b.SQL.Add(QStringLiteral("update CustomerBasic set C_Money = C_Money - 50010 where C_ID = 'BK2'"));
    b.ExecSQL();
    TMyADOQuery f;
    f.SQL.Add(QStringLiteral("insert into KhFk (Fk_ID, Date_Time, Fk_je, Settlement, FkTo_ID, zt, C_id, C_Name, Yh_je,"
                             " Personnel_Name) values (:fk, :t, 10, '现金', :fk, 3, 'BK2', '收款客户', 0, '李娜')"));
    f.Param(QStringLiteral("fk"), id).Param(QStringLiteral("t"), now);
    f.ExecSQL();
    TMyADOQuery g;
    g.SQL.Add(QStringLiteral("insert into UseLog (Date_Time, U_Name, Content) values (:t, 'admin', '操作员:admin;销售收款')"));
    g.Param(QStringLiteral("t"), now);
    g.ExecSQL();
    RmoHelper->CommitTrans();
}

// Each iteration saves the receipt both ways, in pairs; the sales are opened again before each
// (and the sheet filled for ours), off the clock.
void RunReceipt(benchmark::State& state)
{
    shop();
    static int serial = 0;
    static int bareSerial = 0;
    docs::PaymentAllocation a;
    RunPairedSides(
        state,
        [&](int) {
            ++serial;
            reopen();
            a = receiptSheet();
        },
        [&](int) {
            docs::SavePayment(docs::PartySide::Customer(), receiptHeader(), a,
                              QDateTime(QDate(2026, 12, 14), QTime(8, 0)).addSecs(serial * 10));
        },
        [&](int) { reopen(); }, [&](int) { receiveBare(++bareSerial); });
    state.SetLabel("receipt over 500 open sales: receipt save vs bare updates");
}

} // namespace

BENCHMARK(RunUnpost)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunReceipt)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
