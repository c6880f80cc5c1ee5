// Taking a 20-line purchase receipt back at shop scale (1,000,000 movement rows, 30,000 receipts and
// 200,000 sales over two years, 10,000 goods):
//   - un-posted by the reversal (header and rows locked, stock checked, lots test, balance with later
//     payments, pending sheet, stock and weighted-average cost, lots given back, source takes, rows
//     deleted, first-in-first-out cost settled, log row), against the bare statements an un-posting
//     needs (the same reads and writes typed by hand, the values known); half the goods are costed
//     first in, first out; reported: milliseconds per un-posting of each; their ratio is the figure
//     to watch (bench/targets.tsv);
//   - the four views of the purchase document query over the whole ledger, for one month, one year
//     and everything, with and without a search text and a category: milliseconds per statement.
// The receipt to take back is posted before the clock runs. The shop-scale set is generated once per
// cluster (set YY_TEST_CLUSTER to keep the cluster between runs).

#include "bench/common/BenchKit.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentReversal.h"
#include "core/docs/Documents.h"
#include "purchasing/PurchaseQueries.h"
#include "purchasing/ReceiptPosting.h"
#include "tests/harness/TestCluster.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

const int kLines = 20;
const QString kWarehouse = QStringLiteral("总仓");
const yybench::ShopScale kScale{10000, 1000, 30000, 200000, 50000};

QSqlDatabase shop()
{
    static QSqlDatabase db = [] {
        QSqlDatabase d = yybench::OpenShopTemplateWith(kScale, {
            QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Costing, PH_YN, Lately_PurchasePrice)"
                           " select 'R' || lpad(g::text, 2, '0'), '进货药' || g, '盒',"
                           "        case when g % 2 = 0 then '先进先出法' else '加权平均法' end, 0, 0"
                           "   from generate_series(1, 20) g on conflict do nothing"),
            QStringLiteral("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Money)"
                           " values ('BS1', '测试供货商', 0) on conflict do nothing")
        });
        PurchasePriceAlert = Currency();
        return d;
    }();
    return db;
}

void postReceipt(const QString& id)
{
    yybench::StageLines(id, "R", kLines, 10, 3);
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
    const docs::PostingOutcome out = purchasing::ReceiptPosting(h).Post();
    yybench::RequirePosted(out, "receipt");
}

using yybench::Run;

// The receipt's goods: R01 .. R20, the even ones costed first in, first out, the odd ones by
// weighted average (as shop() makes them).
const QStringList& fifoGoods()
{
    static const QStringList goods = [] {
        QStringList g;
        for (int i = 1; i < kLines; i += 2) g << yybench::GoodsCode("R", i);
        return g;
    }();
    return goods;
}

// The same un-posting as bare statements, knowing the document is a receipt paid at posting only,
// whose lines took from no lot. It does the work ours must: the stock read under its lock and
// checked against what goes, the lots checked unused, the weighted-average cost taken back, the
// lots removed with the rows (the monthly figures follow them) and the first-in-first-out cost
// settled from the lots left.
void unpostBare(const QString& id, const QString& sheet)
{
    RmoHelper->BeginTrans();
    Run(QStringLiteral("select YF_je, SF_je, YH_je, Provide_id from PJ_RK where id = :id for update"), {{"id", id}}, true);
    // The goods' stock rows are locked first, in goods order, as every posting takes them (a
    // reversal must: without it, it could deadlock with a posting of the same goods); what they
    // hold must cover what goes.
    {
        TMyADOQuery held;
        held.SQL.Add(QStringLiteral("select P_ID, Part_SL from Stock where (P_ID, W_Name) in"
                                    " (select P_ID, W_Name from StockChange where id = :id)"
                                    " order by P_ID, W_Name for update"));
        held.Param(QStringLiteral("id"), id);
        held.Open();
        for (held.First(); !held.Eof(); held.Next())
            if (held.FieldByName("Part_SL").AsCurrency() < Currency::FromInt(10))
                throw EDatabaseError(QStringLiteral("bare: stock below what goes"));
    }
    // The lots, locked: each must still hold what its line brought in.
    {
        TMyADOQuery lots;
        lots.SQL.Add(QStringLiteral("select Auto_ID, T_SL, Unit_SL from StockChange where id = :id for update"));
        lots.Param(QStringLiteral("id"), id);
        lots.Open();
        for (lots.First(); !lots.Eof(); lots.Next())
            if (lots.FieldByName("T_SL").AsCurrency() != lots.FieldByName("Unit_SL").AsCurrency())
                throw EDatabaseError(QStringLiteral("bare: a lot was used"));
    }
    Run(QStringLiteral("update ProvideBasic set Provide_Money = Provide_Money - 500 where Provide_id = 'BS1'"), {});
    Run(QStringLiteral("delete from GhsFk where Fk_ID = :id"), {{"id", id}});
    Run(QStringLiteral("insert into TempSheet (id, P_ID, sl, dj, W_Name, Provide_id, Zt, Provide_Name, Date_Time,"
                       " InvoiceNO, bz, SaveZT, Personnel_Name, T_P_Unit, T_P_Tm, Useful_Life, sc_date, dzl, Chain_ID,"
                       " JhRQ, YFJE, Settlement, ph, dj_bz)"
                       " select :s, P_ID, Sl, Dj, W_Name, DW_ID, 2, DW_Name, Date_Time, InvoiceNO, bz, 0,"
                       " Personnel_Name, T_P_Unit, T_P_Tm, Useful_Life, SC_Date, dzl, Chain_ID, '', 0, Settlement, ph,"
                       " :r from StockChange where id = :id"),
        {{"s", sheet}, {"r", QString(QStringLiteral("反结帐单据:") + id)}, {"id", id}});
    // The quantity back off the stock; the weighted-average goods' cost becomes what the worth
    // left gives a unit of the quantity left.
    Run(QStringLiteral("update Stock s set Part_SL = s.Part_SL - t.q,"
                       "  Part_CB = case when s.P_ID = any(cast(:fifo as varchar[])) or s.Part_SL - t.q <= 0 then s.Part_CB"
                       "                 else greatest(0, (s.Part_SL * s.Part_CB - t.w) / (s.Part_SL - t.q)) end"
                       "  from (select P_ID, W_Name, sum(Unit_SL) as q, sum(round(Sl * Dj * coalesce(dzl, 1), 2)) as w"
                       "          from StockChange where id = :id group by P_ID, W_Name) t"
                       " where s.P_ID = t.P_ID and s.W_Name = t.W_Name"),
        {{"fifo", SqlArrayOf(fifoGoods())}, {"id", id}});
    Run(QStringLiteral("delete from StockChange where id = :id"), {{"id", id}});
    Run(QStringLiteral("delete from PJ_RK where id = :id"), {{"id", id}});
    yybench::SettleBare(fifoGoods(), kWarehouse);
    Run(QStringLiteral("insert into UseLog (Date_Time, U_Name, Content) values ('2026-12-14 10:00:00', 'admin', :c)"),
        {{"c", QString(QStringLiteral("反结账：单号[") + id + QStringLiteral("],单据总额600元"))}});
    RmoHelper->CommitTrans();
}

// One 20-line receipt taken back, ours against the bare statements, in pairs; the receipts are
// posted before the clock runs.
void RunUnpost(benchmark::State& state)
{
    shop();
    yybench::RunPairedDocuments(
        state, QStringLiteral("RKU"), postReceipt,
        [](const QString& id) { docs::SupplierDocumentReversal().Unpost(id); },
        [](const QString& id) { unpostBare(id, QStringLiteral("T-") + id); });
    state.SetLabel("20-line receipt: reversal vs bare statements");
}

// One view of the query: args (view, period: 0 month, 1 year, 2 all; 1 = with search and category).
void RunView(benchmark::State& state)
{
    shop();
    purchasing::PurchaseQueryFilter f;
    f.to = QDate(2026, 12, 31);
    f.from = state.range(1) == 0 ? QDate(2026, 12, 1) : state.range(1) == 1 ? QDate(2026, 1, 1) : QDate(2000, 1, 1);
    if (state.range(2) == 1) {
        f.search = QStringLiteral("药");
        TMyADOQuery c;
        c.SQL.Add(QStringLiteral("select Child_Num from Part_Class where Father_Num <> '0' order by ID limit 5"));
        c.Open();
        for (c.First(); !c.Eof(); c.Next())
            f.types << c.FieldByName("Child_Num").AsString();
    }
    const auto view = static_cast<purchasing::PurchaseView>(state.range(0));
    int rows = 0;
    for (auto _ : state) {
        TMyADOQuery q;
        purchasing::PreparePurchaseView(view, f, q);
        QElapsedTimer t;
        t.start();
        q.Open();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        rows = q.RecordCount();
    }
    state.counters["rows"] = rows;
    static const char* names[] = {"documents", "summary", "lines", "categories"};
    static const char* periods[] = {"month", "year", "all"};
    state.SetLabel(std::string(names[state.range(0)]) + ", " + periods[state.range(1)] +
                   (state.range(2) ? ", search+category" : ""));
}

} // namespace

BENCHMARK(RunUnpost)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunView)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2}, {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
