// The red reversal and the business history at shop scale (1,000,000 movement rows, 30,000
// purchases and 200,000 sales over two years, 10,000 goods):
//   - a 20-line sale (lots taken, a later receipt re-pointed) reversed red, against the bare
//     statements that reversal needs (the same reads and writes typed by hand, the values known);
//   - a 20-line purchase receipt whose lots a later sale partly used (the used part taken from the
//     goods' oldest lots and the sale's takes pointed there), against its bare statements;
//   - the business history of one month, both lists, against the bare union of the three selections
//     each list is made of.
// Reported: milliseconds of each and their ratio (≤ 2 for the reversals, ≤ 1.5 for the history).
// The documents are posted before the clock runs. The shop-scale set is generated once per cluster
// (set YY_TEST_CLUSTER to keep it between runs).

#include "bench/common/BenchKit.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/Documents.h"
#include "core/docs/RedReversal.h"
#include "core/stock/StockLots.h"
#include "finance/reversal/BusinessHistory.h"
#include "purchasing/ReceiptPosting.h"
#include "sales/sale/SalePosting.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

const int kLines = 20;
const QString kWarehouse = QStringLiteral("总仓");
const yybench::ShopScale kScale{10000, 1000, 30000, 200000, 50000};

QSqlDatabase shop()
{
    static QSqlDatabase db = [] {
        QSqlDatabase d = yybench::OpenShopTemplateWith(kScale, {
            // 20 goods first in, first out, each with one old lot and its stock.
            QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Costing, PH_YN, Kc_SP, Lately_PurchasePrice)"
                           " select 'HC' || lpad(g::text, 2, '0'), '红冲药' || g, '盒', '先进先出法', 0, 0, 3"
                           "   from generate_series(1, 20) g on conflict do nothing"),
            QStringLiteral("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, Date_Time)"
                           " select 'RKHC', 2, 'HC' || lpad(g::text, 2, '0'), '总仓', 3, 3, 1000000, 1000000, 1000000,"
                           "        '2025-01-01 08:00:00' from generate_series(1, 20) g"),
            QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB)"
                           " select '总仓', 'HC' || lpad(g::text, 2, '0'), 1000000, 3 from generate_series(1, 20) g"
                           " on conflict do nothing"),
            QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Money, C_Stop) values ('HK1', '红冲客户', 0, 0)"
                           " on conflict do nothing"),
            QStringLiteral("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Money) values ('HS1', '红冲供货商', 0)"
                           " on conflict do nothing")
        });
        PurchasePriceAlert = Currency();
        AllowNegativeStock = false;
        WarnStockShortage = false;
        return d;
    }();
    return db;
}

using yybench::Run;

void postSale(const QString& id, int quantity)
{
    yybench::StageLines(id, "HC", kLines, quantity, 5);
    sale::SaleSheet s;
    s.id = id;
    s.date = QDate(2026, 12, 14);
    s.customerId = QStringLiteral("HK1");
    s.customerName = QStringLiteral("红冲客户");
    s.warehouse = kWarehouse;
    s.employee = QStringLiteral("李娜");
    s.settlement = QStringLiteral("现金");
    s.due = Currency::FromInt(5 * quantity * kLines);
    s.received = Currency::FromInt(100);
    s.owed = s.due - s.received;
    s.userName = CurrentUserName;
    yybench::RequirePosted(sale::SalePosting(s, {}, [](const QString&) { return true; }).Post(), "sale");
}

// A sale paid 30 later by a receipt.
void readySale(const QString& id)
{
    postSale(id, 2);
    QSqlQuery q(shop());
    q.prepare(QStringLiteral("update PJ_CK set SS_je = SS_je + 30 where id = ?"));
    q.addBindValue(id);
    q.exec();
    q.prepare(QStringLiteral("insert into KhFk (Fk_ID, FkTo_ID, Date_Time, Fk_je, Yh_je, zt, C_id, C_Name)"
                             " values (?, ?, '2026-12-14 12:00:00', 30, 0, 3, 'HK1', '红冲客户')"));
    q.addBindValue(QString(QStringLiteral("SK") + id));
    q.addBindValue(id);
    q.exec();
}

void archive(const QString& id, const QString& header, const QString& party)
{
    Run(QStringLiteral("insert into Del_pj (id, Date_Time, W_Name, InvoiceNO, YH_je, Personnel_Name, bz, dj_zt, Settlement,"
                       " sm, YH, dw_id, dw_Name, YS_je, SS_je, SS, yfk_je, U_Name) select id, Date_Time, W_Name, InvoiceNO,"
                       " YH_je, Personnel_Name, bz, dj_zt, Settlement, sm, YH, %2 from %1 where id = :id")
            .arg(header, party),
        {{"id", id}});
    Run(QStringLiteral("insert into Del_StockChange (Auto_ID, id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Cb, Unit_SL, KC_sl, T_SL,"
                       " dzl, Date_Time, U_Name, DW_ID, DW_Name, Personnel_Name, Settlement, InvoiceNO, bz, T_P_Unit,"
                       " T_P_Tm, Useful_Life, SC_Date, ph, Lot_SL) select Auto_ID, id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Cb,"
                       " Unit_SL, KC_sl, T_SL, dzl, Date_Time, U_Name, DW_ID, DW_Name, Personnel_Name, Settlement,"
                       " InvoiceNO, bz, T_P_Unit, T_P_Tm, Useful_Life, SC_Date, ph, Lot_SL from StockChange where id = :id"),
        {{"id", id}});
}

// The sale's red reversal as bare statements, knowing it has one later receipt and took lots.
void saleBare(const QString& id)
{
    const QString sk = QStringLiteral("SK") + id;
    RmoHelper->BeginTrans();
    Run(QStringLiteral("select YS_je, SS_je, YH_je, C_id from PJ_CK where id = :id for update"), {{"id", id}}, true);
    // The goods' stock rows are locked first, in goods order, as every posting takes them (a
    // reversal must: without it, it could deadlock with a posting of the same goods).
    Run(QStringLiteral("select 1 from Stock where (P_ID, W_Name) in (select P_ID, W_Name from StockChange where id = :id)"
                       " order by P_ID, W_Name for update"),
        {{"id", id}}, true);
    Run(QStringLiteral("select Auto_ID, T_SL, Unit_SL from StockChange where id = :id for update"), {{"id", id}}, true);
    Run(QStringLiteral("update CustomerBasic set C_Money = C_Money - 100 where C_ID = 'HK1'"), {});
    Run(QStringLiteral("update PJ_CK set SS_je = coalesce(SS_je, 0) + 30 where id = :s"), {{"s", sk}});
    Run(QStringLiteral("update KhFk set FkTo_ID = :s where Fk_ID = :s and FkTo_ID = :id"), {{"s", sk}, {"id", id}});
    Run(QStringLiteral("delete from KhFk where Fk_ID = :id"), {{"id", id}});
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
    archive(id, QStringLiteral("PJ_CK"), QStringLiteral("C_id, C_Name, YS_je, SS_je, SS, yfk_je, U_Name"));
    Run(QStringLiteral("delete from StockChange where id = :id"), {{"id", id}});
    Run(QStringLiteral("delete from PJ_CK where id = :id"), {{"id", id}});
    RmoHelper->CommitTrans();
}

// A receipt of 20 lines of 10 of which a later sale took 4 of each goods (its rows and takes
// written as the sale posting writes them): reversing the receipt takes those 4 from the goods'
// oldest open lots.
void readyReceipt(const QString& id)
{
    yybench::StageLines(id, "HC", kLines, 10, 3);
    purchasing::ReceiptHeader h;
    h.id = id;
    h.date = QDate(2026, 12, 14);
    h.SupplierId = QStringLiteral("HS1");
    h.SupplierName = QStringLiteral("红冲供货商");
    h.W_Name = kWarehouse;
    h.Personnel_Name = QStringLiteral("李娜");
    h.Settlement = QStringLiteral("现金");
    h.due = Currency::FromInt(30 * kLines);
    h.paid = Currency::FromInt(100);
    yybench::RequirePosted(purchasing::ReceiptPosting(h).Post(), "receipt");
    const QString sale = id + QStringLiteral("-S");
    Run(QStringLiteral("update StockChange set T_SL = T_SL - 4 where id = :id"), {{"id", id}});
    Run(QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Unit_SL, Lot_SL, Date_Time)"
                       " select :s, 4, '商品销售', P_ID, W_Name, 5, 4, 4, 4, '2026-12-14 11:00:00' from StockChange"
                       " where id = :id"),
        {{"s", sale}, {"id", id}});
    Run(QStringLiteral("insert into Lot_Taken (Auto_ID, Lot_ID, SL) select s.Auto_ID, r.Auto_ID, 4 from StockChange s"
                       " join StockChange r on r.id = :id and r.P_ID = s.P_ID and r.W_Name = s.W_Name where s.id = :s"),
        {{"s", sale}, {"id", id}});
    Run(QStringLiteral("update Stock set Part_SL = Part_SL - 4 where P_ID like 'HC%' and W_Name = '总仓'"), {});
}

// The receipt's red reversal as bare statements, knowing each lot gave 4 to one sale row and the
// goods' old lots stand in.
void receiptBare(const QString& id)
{
    RmoHelper->BeginTrans();
    Run(QStringLiteral("select YF_je, SF_je, YH_je, Provide_id from PJ_RK where id = :id for update"), {{"id", id}}, true);
    Run(QStringLiteral("select Auto_ID, P_ID, W_Name, T_SL, Unit_SL from StockChange where id = :id order by Auto_ID"
                       " for update"),
        {{"id", id}}, true);
    Run(QStringLiteral("select s.P_ID from Stock s join StockChange c on c.P_ID = s.P_ID and c.W_Name = s.W_Name"
                       " where c.id = :id order by s.W_Name, s.P_ID for update of s"),
        {{"id", id}}, true);
    Run(QStringLiteral("update ProvideBasic set Provide_Money = Provide_Money - 500 where Provide_id = 'HS1'"), {});
    Run(QStringLiteral("delete from GhsFk where Fk_ID = :id"), {{"id", id}});
    Run(QStringLiteral("update Stock s set Part_SL = s.Part_SL - t.q from (select P_ID, W_Name, sum(Unit_SL) as q"
                       " from StockChange where id = :id group by P_ID, W_Name) t"
                       " where s.P_ID = t.P_ID and s.W_Name = t.W_Name"),
        {{"id", id}});
    archive(id, QStringLiteral("PJ_RK"), QStringLiteral("Provide_id, Provide_Name, YF_je, SF_je, SF, yfk_je, U_Name"));
    // The lots leave; each old lot gives the 4 used, and the takes follow.
    Run(QStringLiteral("create temp table if not exists hc_lots (old_id integer, new_id integer)"), {});
    Run(QStringLiteral("truncate hc_lots"), {});
    Run(QStringLiteral("insert into hc_lots select o.Auto_ID, n.Auto_ID from StockChange o join StockChange n"
                       " on n.P_ID = o.P_ID and n.W_Name = o.W_Name and n.id = 'RKHC' where o.id = :id"),
        {{"id", id}});
    Run(QStringLiteral("delete from StockChange where id = :id"), {{"id", id}});
    Run(QStringLiteral("delete from PJ_RK where id = :id"), {{"id", id}});
    Run(QStringLiteral("update StockChange s set T_SL = s.T_SL - 4 from hc_lots h where s.Auto_ID = h.new_id"), {});
    Run(QStringLiteral("update Lot_Taken k set Lot_ID = h.new_id from hc_lots h where k.Lot_ID = h.old_id"), {});
    RmoHelper->CommitTrans();
}

void RunSale(benchmark::State& state)
{
    shop();
    yybench::RunPairedDocuments(
        state, QStringLiteral("CKH-"), readySale, [](const QString& id) { docs::RedReversal(id, 4).Run(); },
        saleBare);
    state.SetLabel("20-line sale with a later receipt: red reversal vs bare statements");
}

void RunReceipt(benchmark::State& state)
{
    shop();
    yybench::RunPairedDocuments(
        state, QStringLiteral("RKH-"), readyReceipt, [](const QString& id) { docs::RedReversal(id, 2).Run(); },
        receiptBare);
    state.SetLabel("20-line receipt with lots partly used: red reversal vs bare statements");
}

// The history's three selections of one list as they stand, without the one-row-per-document marking.
void PrepareBareHistory(const finance::HistoryFilter& f, bool archive, TMyADOQuery& q)
{
    const QString rows = archive ? QStringLiteral("Del_StockChange") : QStringLiteral("StockChange");
    const QString cols = QStringLiteral("s.id, s.Zt, s.Ztsm, s.Date_Time, s.U_Name, s.W_Name, s.DW_Name,"
                                        " s.Personnel_Name, s.Settlement");
    auto side = [&](const QString& header, const char* due, const char* paid) {
        return QStringLiteral("select %1, h.%3 as ys, h.%4 as ss, h.YH_je, h.yfk_je, h.%3 - h.%4 - h.YH_je - h.yfk_je as qkje,"
                              " '' as bz from %5 s join %2 h on h.id = s.id"
                              " where s.Date_Time >= :d1 and s.Date_Time < :d2"
                              " group by %1, h.%3, h.%4, h.YH_je, h.yfk_je")
            .arg(cols, header, QLatin1String(due), QLatin1String(paid), rows);
    };
    QStringList parts;
    if (archive)
        parts << side(QStringLiteral("Del_pj"), "YS_je", "SS_je");
    else
        parts << side(QStringLiteral("PJ_CK"), "YS_je", "SS_je") << side(QStringLiteral("PJ_RK"), "YF_je", "SF_je");
    parts << QStringLiteral("select %1, sum(s.Dj * abs(s.Sl)), sum(s.Dj * abs(s.Sl)), 0, 0, 0, s.bz from %2 s"
                            " where s.Zt between 7 and 14 and s.Date_Time >= :d1 and s.Date_Time < :d2"
                            " group by %1, s.bz")
                 .arg(cols, rows);
    q.SQL.Add(parts.join(QStringLiteral(" union all ")));
    q.Param(QStringLiteral("d1"), f.from.toString(QStringLiteral("yyyy-MM-dd")));
    q.Param(QStringLiteral("d2"), f.to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
}

void RunHistory(benchmark::State& state)
{
    shop();
    finance::HistoryFilter f;
    f.from = QDate(2026, 11, 1);
    f.to = QDate(2026, 11, 30);
    RunPaired(
        state, [](int) {},
        [&](int) {
            for (const bool archive : {false, true}) {
                TMyADOQuery q;
                finance::PrepareHistory(f, archive, q);
                q.Open();
            }
        },
        [&](int) {
            for (const bool archive : {false, true}) {
                TMyADOQuery q;
                PrepareBareHistory(f, archive, q);
                q.Open();
            }
        });
    state.SetLabel("business history of one month, both lists: ours vs the bare union");
}

} // namespace

BENCHMARK(RunSale)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunReceipt)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunHistory)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
