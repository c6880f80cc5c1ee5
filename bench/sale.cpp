// The posting of a back-office sale (sales/sale/SalePosting) at shop scale.
//
// RunSalePosting: a 20-line sale (half its goods costed first in, first out, in lots at four costs)
// posted through the sale's posting against the bare statements the same sale needs (per line: the
// stock row read and updated, the oldest open lot taken for goods costed first in, first out, the
// movement row with the customer's last price of the goods; what the lots gave, the stock cost of
// those goods set from their lots; then the header with its balance triggers, the money received, the
// staged lines deleted, the log row), each in its own transaction, on the shop-scale set, timed in
// pairs. Reported: milliseconds per sale of both ways, their ratio and the median of the per-pair
// ratios (the target is at most 2).
//
// RunSalesInARow: 1,000 sales one after another on the shop-scale set (1,000,000 movement rows,
// 200,000 sales), each numbered, staged and posted as the window does. Reported: milliseconds per
// sale over the first 100 and the last 100 and their ratio last_over_first (the target is at most
// 1.2: a sale costs the same however many came before).
//
// The shop-scale set is generated once per cluster (set YY_TEST_CLUSTER to keep the cluster between
// runs).

#include "bench/common/BenchKit.h"
#include "bench/common/PairedTiming.h"
#include "bench/common/PostingSeries.h"
#include "bench/common/ShopScale.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/DocumentNumbers.h"
#include "core/docs/Documents.h"
#include "sales/sale/SalePosting.h"
#include "tests/harness/TestCluster.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

const int kLines = 20;
const QDate kDay(2026, 12, 14);
const QString kW = QStringLiteral("总仓");

enum class Set { Empty, Full };

struct Bench {
    QSqlDatabase db;
    std::unique_ptr<TRmoHelper> rmo;
};

// The main connection on a fresh set, with 20 goods in stock, a customer and the cash account.
Bench open(Set set)
{
    static int serial = 0;
    if (QSqlDatabase::contains(kMainConnection)) {
        QSqlDatabase::database(kMainConnection, false).close();
        QSqlDatabase::removeDatabase(kMainConnection);
    }
    Bench b;
    b.db = set == Set::Full ? yybench::OpenShopCopy(kMainConnection) : yybench::OpenEmptySet(kMainConnection);
    ++serial;
    b.rmo = std::make_unique<TRmoHelper>(0);
    b.rmo->Connection = b.db;
    RmoHelper = b.rmo.get();
    CurrentUserName = QStringLiteral("admin");
    CurrentUserCode = QStringLiteral("B%1").arg(serial);
    QSqlQuery q(b.db);
    q.exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Costing, P_RetailPrice, Kc_SP)"
                          " select 'SB' || lpad(g::text, 2, '0'), '基准药' || g, '盒',"
                          "        case when g % 2 = 0 then '先进先出法' else '加权平均法' end, 12, 0"
                          " from generate_series(1, %1) g on conflict do nothing")
               .arg(kLines));
    q.exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB, Begin_SL)"
                          " select '总仓', 'SB' || lpad(g::text, 2, '0'), 100000000, 3, 0 from generate_series(1, %1) g"
                          " on conflict do nothing")
               .arg(kLines));
    // The goods costed first in, first out hold their stock in 50 lots at four costs.
    q.exec(QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, Date_Time, ph)"
                          " select 'RKSB', 2, '商品进货', 'SB' || lpad(g::text, 2, '0'), '总仓', 2.5 + n % 4 * 0.25,"
                          "        2.5 + n % 4 * 0.25, 2000000, 2000000, 2000000, '2026-01-01 08:00:00', 'PH' || n"
                          "   from generate_series(2, %1, 2) g, generate_series(1, 50) n")
               .arg(kLines));
    q.exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Money) values ('KB01', '基准客户', 0)"
                          " on conflict do nothing"));
    q.exec(QStringLiteral("insert into Settlement (Settlement, S_Money) values ('现金', 0) on conflict do nothing"));
    q.exec(QStringLiteral("analyze"));
    return b;
}

void close(Bench& b)
{
    RmoHelper = nullptr;
    b.rmo.reset();
    b.db.close();
}

sale::SaleSheet sheetFor(const QString& id)
{
    sale::SaleSheet s;
    s.id = id;
    s.date = kDay;
    s.customerId = QStringLiteral("KB01");
    s.customerName = QStringLiteral("基准客户");
    s.warehouse = kW;
    s.employee = QStringLiteral("李娜");
    s.settlement = QStringLiteral("现金");
    s.due = s.received = Currency::FromInt(12 * kLines);
    return s;
}

// The sale's lines, as the window stages them.
void stage(const QString& id)
{
    for (int l = 1; l <= kLines; ++l) {
        docs::DocLine line;
        line.P_ID = QStringLiteral("SB%1").arg(l, 2, 10, QLatin1Char('0'));
        line.sl = Currency::FromInt(1);
        line.dj = Currency::FromInt(12);
        line.T_P_Unit = QStringLiteral("盒");
        docs::StageLine(id, CurrentUserName, line);
    }
}

void postOurs(const QString& id)
{
    sale::SalePosting p(sheetFor(id), sale::SaleSettings{}, {});
    const docs::PostingOutcome o = p.Post();
    if (!o.Ok()) {
        std::fprintf(stderr, "sale: %s\n", qPrintable(o.message));
        std::abort();
    }
}

void run(TMyADOQuery& q)
{
    try {
        q.ExecSQL();
    } catch (const EDatabaseError& e) {
        std::fprintf(stderr, "sale (bare): %s\n", qPrintable(e.Message()));
        std::abort();
    }
}

// The same sale's effect in plain statements.
void postBare(const QString& id, int n)
{
    const QString at = QStringLiteral("2026-12-14 10:%1:%2").arg(n / 60 % 60, 2, 10, QLatin1Char('0'))
                           .arg(n % 60, 2, 10, QLatin1Char('0'));
    RmoHelper->BeginTrans();
    yybench::LotRecord taken;
    QStringList fifo;
    for (int l = 1; l <= kLines; ++l) {
        const QString p = QStringLiteral("SB%1").arg(l, 2, 10, QLatin1Char('0'));
        TMyADOQuery read;
        read.SQL.Add(QStringLiteral("select Part_SL, Part_CB from Stock where P_ID = :p and W_Name = :w for update"));
        read.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kW);
        read.Open();
        TMyADOQuery upd;
        upd.SQL.Add(QStringLiteral("update Stock set Part_SL = Part_SL - 1 where P_ID = :p and W_Name = :w"));
        upd.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kW);
        run(upd);
        // The movement, and the customer's last price of the goods that a sale keeps, in one statement.
        TMyADOQuery mv;
        // Goods costed first in, first out: the oldest open lot gives the unit.
        const int lot = l % 2 == 0 ? yybench::TakeOldestLot(p, kW) : 0;
        mv.SQL.Add(QStringLiteral("with m as (insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Cb, Unit_SL,"
                                  " KC_sl, T_SL, dzl, Date_Time, U_Name, DW_Name, DW_ID, Settlement, Personnel_Name, tcje)"
                                  " values (:id, 4, '商品销售', :p, :w, 12, 1, 3, 1, 0, 1, 1, :t, 'admin', '基准客户',"
                                  " 'KB01', '现金', '李娜', 0) returning Auto_ID, P_ID),"
                                  " k as (insert into khxsje (C_id, P_id, je, dzl) select 'KB01', P_ID, 12, 1 from m"
                                  " on conflict (C_id, P_id) do update set je = excluded.je, dzl = excluded.dzl)"
                                  " select Auto_ID from m"));
        mv.Param(QStringLiteral("id"), id).Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kW);
        mv.Param(QStringLiteral("t"), at);
        mv.Open();
        if (l % 2 == 0) {
            taken.Add(mv.FieldByName("Auto_ID").AsInteger(), lot, QStringLiteral("1"));
            fifo << p;
        }
    }
    taken.Write();
    yybench::SettleBare(fifo, kW);
    TMyADOQuery head;
    head.SQL.Add(QStringLiteral("insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je, YH_je, SS, YH,"
                                " FK_xj, XS_CB, Personnel_Name, Settlement, U_Name, dj_zt, Chain_ID)"
                                " values (:id, :t, 'KB01', '基准客户', :w, 240, 240, 0, 240, 0, 240, 60, '李娜', '现金',"
                                " 'admin', 1, '')"));
    head.Param(QStringLiteral("id"), id).Param(QStringLiteral("t"), at).Param(QStringLiteral("w"), kW);
    run(head);
    TMyADOQuery money;
    money.SQL.Add(QStringLiteral("insert into KhFk (Fk_ID, FkTo_ID, Date_Time, Fk_je, Settlement, zt, C_id, C_Name,"
                                 " Yh_je, Personnel_Name) values (:id, :id, :t, 240, '现金', 1, 'KB01', '基准客户', 0,"
                                 " '李娜')"));
    money.Param(QStringLiteral("id"), id).Param(QStringLiteral("t"), at);
    run(money);
    TMyADOQuery staged;
    staged.SQL.Add(QStringLiteral("delete from T_Table where id = :id"));
    staged.Param(QStringLiteral("id"), id);
    run(staged);
    TMyADOQuery log;
    log.SQL.Add(QStringLiteral("insert into UseLog (Date_Time, U_Name, Content) values (:t, 'admin', :c)"));
    log.Param(QStringLiteral("t"), at).Param(QStringLiteral("c"), QString(QStringLiteral("操作员:admin;商品销售;单据号:") + id));
    run(log);
    RmoHelper->CommitTrans();
}

void RunSalePosting(benchmark::State& state)
{
    Bench b = open(Set::Full);
    for (int i = 0; i < 10; ++i) { // the first ones prepare the statements
        const QString a = DailyDocumentNumber(QStringLiteral("CK"), kDay, 4, CurrentUserName, CurrentUserCode);
        stage(a);
        postOurs(a);
        const QString c = DailyDocumentNumber(QStringLiteral("CK"), kDay, 4, CurrentUserName, CurrentUserCode);
        stage(c);
        postBare(c, i);
    }
    // Both sales numbered and staged outside the clock, then timed in pairs.
    QString oursId, bareId;
    int n = 10;
    RunPaired(
        state,
        [&](int) {
            oursId = DailyDocumentNumber(QStringLiteral("CK"), kDay, 4, CurrentUserName, CurrentUserCode);
            stage(oursId);
            bareId = DailyDocumentNumber(QStringLiteral("CK"), kDay, 4, CurrentUserName, CurrentUserCode);
            stage(bareId);
        },
        [&](int) { postOurs(oursId); }, [&](int) { postBare(bareId, ++n); });
    state.SetLabel("20-line sale: SalePosting against the bare statements, shop-scale set");
    close(b);
}

void RunSalesInARow(benchmark::State& state)
{
    Bench b = open(Set::Full);
    const int kSales = 1000, kWindow = 100;
    for (int i = 0; i < 10; ++i) { // warm-up
        const QString id = DailyDocumentNumber(QStringLiteral("CK"), kDay, 4, CurrentUserName, CurrentUserCode);
        stage(id);
        postOurs(id);
    }
    RunPostingSeries(state, kSales, kWindow, "sale", [] {
        const QString id = DailyDocumentNumber(QStringLiteral("CK"), kDay, 4, CurrentUserName, CurrentUserCode);
        stage(id);
        postOurs(id);
    });
    QSqlQuery rows(b.db);
    rows.exec(QStringLiteral("select count(*) from StockChange"));
    rows.next();
    state.counters["stockchange_rows"] = rows.value(0).toDouble();
    state.SetLabel("1,000 20-line sales in a row on the shop-scale set (number, staging, posting)");
    close(b);
}

} // namespace

BENCHMARK(RunSalePosting)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunSalesInARow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
