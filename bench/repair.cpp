// The posting of a repair order (repair/RepairPosting) against the bare statements.
//
// RunRepairPosting: a 20-line repair order (15 parts, 5 service items) posted through the repair
// posting against the bare statements the same order needs (per part: the stock row read and
// updated, the movement row; per service: the movement row; then the header, the customer's
// balance, the money received, the pending order closed, the staged lines deleted), each in its own
// transaction, on an empty account set. Reported: milliseconds per order of both ways and
// ours_over_bare (the target is at most 2).

#include "bench/common/PairedTiming.h"
#include "bench/common/ShopScale.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/docs/QuotationList.h"
#include "core/dm/Globals.h"
#include "repair/RepairOrder.h"
#include "repair/RepairPosting.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

const int kParts = 15;
const int kServices = 5;
const QDate kDay(2026, 12, 14);
const QString kW = QStringLiteral("总仓");

struct Bench {
    QSqlDatabase db;
    std::unique_ptr<TRmoHelper> rmo;
};

Bench open()
{
    if (QSqlDatabase::contains(kMainConnection)) {
        QSqlDatabase::database(kMainConnection, false).close();
        QSqlDatabase::removeDatabase(kMainConnection);
    }
    Bench b;
    b.db = yybench::OpenEmptySet(kMainConnection);
    b.rmo = std::make_unique<TRmoHelper>(0);
    b.rmo->Connection = b.db;
    RmoHelper = b.rmo.get();
    CurrentUserName = QStringLiteral("admin");
    CurrentUserCode = QStringLiteral("01");
    QSqlQuery q(b.db);
    q.exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Costing, P_RetailPrice, Kc_SP)"
                          " select 'PB' || lpad(g::text, 2, '0'), '配件' || g, '个', '加权平均法', 12, 0"
                          " from generate_series(1, %1) g on conflict do nothing")
               .arg(kParts));
    q.exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB, Begin_SL)"
                          " select '总仓', 'PB' || lpad(g::text, 2, '0'), 100000000, 3, 0 from generate_series(1, %1) g"
                          " on conflict do nothing")
               .arg(kParts));
    q.exec(QStringLiteral("insert into RepairBasic (R_ID, R_Name, Man_Haur, R_Expense, R_FetchMoney)"
                          " select 'RB' || g, '项目' || g, 1, 30, 5 from generate_series(1, %1) g on conflict do nothing")
               .arg(kServices));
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

void stage(const QString& id)
{
    QSqlQuery q(QSqlDatabase::database(kMainConnection, false));
    q.exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, T_P_Unit, U_Name)"
                          " select '%1', 'PB' || lpad(g::text, 2, '0'), 1, 12, '个', 'admin' from generate_series(1, %2) g")
               .arg(id)
               .arg(kParts));
    q.exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, ze, Personnel_Name, wx_zt, U_Name)"
                          " select '%1', 'RB' || g, 1, 30, 30, '李师傅', 1, 'admin' from generate_series(1, %2) g")
               .arg(id)
               .arg(kServices));
}

repair::RepairOrderHeader headerFor(const QString& id)
{
    repair::RepairOrderHeader h;
    h.id = id;
    h.date = kDay;
    h.customerId = QStringLiteral("KB01");
    h.customerName = QStringLiteral("基准客户");
    h.warehouse = kW;
    h.employee = QStringLiteral("李娜");
    h.settlement = QStringLiteral("现金");
    h.pickUpDate = kDay;
    repair::RepairAmounts a;
    a.SetParts(Currency::FromInt(12 * kParts));
    a.SetLabour(Currency::FromInt(30 * kServices));
    h.amounts = a.Values();
    return h;
}

void postOurs(const QString& id)
{
    repair::RepairPosting p(headerFor(id), repair::RepairSettings{}, {});
    const docs::PostingOutcome o = p.Post();
    if (!o.Ok()) {
        std::fprintf(stderr, "repair: %s\n", qPrintable(o.message));
        std::abort();
    }
}

void run(TMyADOQuery& q)
{
    try {
        q.ExecSQL();
    } catch (const EDatabaseError& e) {
        std::fprintf(stderr, "repair (bare): %s\n", qPrintable(e.Message()));
        std::abort();
    }
}

void postBare(const QString& id, int n)
{
    const QString at = QStringLiteral("2026-12-14 10:%1:%2").arg(n / 60 % 60, 2, 10, QLatin1Char('0'))
                           .arg(n % 60, 2, 10, QLatin1Char('0'));
    RmoHelper->BeginTrans();
    for (int l = 1; l <= kParts; ++l) {
        const QString p = QStringLiteral("PB%1").arg(l, 2, 10, QLatin1Char('0'));
        TMyADOQuery read;
        read.SQL.Add(QStringLiteral("select Part_SL, Part_CB from Stock where P_ID = :p and W_Name = :w for update"));
        read.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kW);
        read.Open();
        TMyADOQuery upd;
        upd.SQL.Add(QStringLiteral("update Stock set Part_SL = Part_SL - 1 where P_ID = :p and W_Name = :w"));
        upd.Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kW);
        run(upd);
        TMyADOQuery mv;
        mv.SQL.Add(QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Cb, Unit_SL, KC_sl, T_SL,"
                                  " dzl, Date_Time, U_Name, DW_Name, DW_ID, Settlement, Personnel_Name, wx_zt)"
                                  " values (:id, 6, '维修销售', :p, :w, 12, 1, 3, 1, 0, 1, 1, :t, 'admin', '基准客户',"
                                  " 'KB01', '现金', '李娜', 0)"));
        mv.Param(QStringLiteral("id"), id).Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kW);
        mv.Param(QStringLiteral("t"), at);
        run(mv);
    }
    for (int l = 1; l <= kServices; ++l) {
        TMyADOQuery mv;
        mv.SQL.Add(QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Cb, KC_sl, Date_Time,"
                                  " U_Name, DW_Name, DW_ID, Settlement, Personnel_Name, wx_zt, ze, Personnel_Name_wx, tc)"
                                  " values (:id, 6, '维修项目', :p, :w, 30, 1, 0, 0, :t, 'admin', '基准客户', 'KB01',"
                                  " '现金', '李娜', 1, 30, '李师傅', 5)"));
        mv.Param(QStringLiteral("id"), id).Param(QStringLiteral("p"), QStringLiteral("RB%1").arg(l));
        mv.Param(QStringLiteral("w"), kW).Param(QStringLiteral("t"), at);
        run(mv);
    }
    TMyADOQuery head;
    head.SQL.Add(QStringLiteral("insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, YS_je, SS_je, YH_je, SS, YH,"
                                " XS_CB, Personnel_Name, Settlement, U_Name, dj_zt, Chain_ID, yfk_je, CarNO, Other_je,"
                                " JC_Date_Time, pj_je, wx_je)"
                                " values (:id, :t, 'KB01', '基准客户', :w, 330, 330, 0, 330, 0, 45, '李娜', '现金',"
                                " 'admin', 4, '', 0, '', 0, '2026-12-14', 180, 150)"));
    head.Param(QStringLiteral("id"), id).Param(QStringLiteral("t"), at).Param(QStringLiteral("w"), kW);
    run(head);
    TMyADOQuery money;
    money.SQL.Add(QStringLiteral("insert into KhFk (Fk_ID, FkTo_ID, Date_Time, Fk_je, Settlement, zt, C_id, C_Name,"
                                 " Yh_je, Personnel_Name) values (:id, :id, :t, 330, '现金', 1, 'KB01', '基准客户', 0,"
                                 " '李娜')"));
    money.Param(QStringLiteral("id"), id).Param(QStringLiteral("t"), at);
    run(money);
    TMyADOQuery pending;
    pending.SQL.Add(QStringLiteral("update TempSheet set SaveZT = 1 where id = :id and Zt = 6"));
    pending.Param(QStringLiteral("id"), id);
    run(pending);
    TMyADOQuery staged;
    staged.SQL.Add(QStringLiteral("delete from T_Table where id = :id"));
    staged.Param(QStringLiteral("id"), id);
    run(staged);
    RmoHelper->CommitTrans();
}

void RunRepairPosting(benchmark::State& state)
{
    Bench b = open();
    const int kOrders = 200;
    double ours = 0, bare = 0;
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < kOrders + 10; ++i) {
            const QString a = repair::NextRepairOrderNumber(kDay, QDateTime(kDay, QTime(10, 0)));
            stage(a);
            QElapsedTimer t;
            t.start();
            postOurs(a);
            const double oursMs = t.nsecsElapsed() / 1e6;
            const QString c = repair::NextRepairOrderNumber(kDay, QDateTime(kDay, QTime(10, 0)));
            stage(c);
            t.restart();
            postBare(c, ++n);
            const double bareMs = t.nsecsElapsed() / 1e6;
            if (i >= 10) {
                ours += oursMs;
                bare += bareMs;
            }
        }
        state.SetIterationTime((ours + bare) / 1000.0);
    }
    state.counters["ours_ms_per_order"] = ours / kOrders;
    state.counters["bare_ms_per_order"] = bare / kOrders;
    state.counters["ours_over_bare"] = bare > 0 ? ours / bare : 0;
    state.SetLabel("20-line repair order (15 parts, 5 services): RepairPosting against the bare statements");
    close(b);
}

} // namespace

BENCHMARK(RunRepairPosting)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// RunQuotationQuery: the quotation query of one year ("本年", today − 365 days) over 100,000 quotations
// of two years (two part rows and one service row each, 300,000 rows), through the window's
// statement (PrepareQuotationList, opened by the query class) against the bare statement typed by
// hand (distinct over the part rows, values written into the text, run by QSqlQuery, every column
// read). Reported: milliseconds of each and the ratio (the target is at most 1.5).

namespace {

void RunQuotationQuery(benchmark::State& state)
{
    Bench b = open();
    QSqlQuery gen(b.db);
    const bool ok = gen.exec(QStringLiteral(
        "insert into Quotations (id, Date_Time, C_ID, C_Name, C_Linkman, C_Tel, CarNO, C_Type, Fault, Other_je, bz,"
        " Personnel_Name, P_ID, P_Name, P_Unit, dj, sl, zje, Replace_ZT, P_bz, WX_ZT, PJ_je, WX_je)"
        " select 'GJ' || to_char(d, 'YYYYMMDD') || '10-' || lpad(g::text, 6, '0'),"
        " to_char(d, 'YYYY-MM-DD') || ' 10:' || lpad((g % 60)::text, 2, '0') || ':00',"
        " 'K' || (g % 2000), '客户' || (g % 2000), '联系人', '138' || g, '浙A' || (g % 5000), '车型', '异响', 10, '',"
        " '员工' || (g % 20), l.p, '配件', '个', 12, 1, 12, 0, '', l.k, 24, 30"
        " from generate_series(1, 100000) g"
        " cross join lateral (select date '2026-12-14' - (g % 730) as d) dd"
        " cross join (values ('PB01', 0, 1), ('PB02', 0, 2), ('RB1', 1, 3)) l(p, k, o)"
        " order by g, l.o"));
    if (!ok) {
        std::fprintf(stderr, "quotations: %s\n", qPrintable(gen.lastError().text()));
        std::abort();
    }
    gen.exec(QStringLiteral("analyze Quotations"));

    const QDate today = kDay;
    const QDate from = today.addDays(-365);
    QuotationListFilter f;
    f.from = from;
    f.to = today;
    int oursRows = 0, bareRows = 0;
    const QString bareSql =
        QStringLiteral("select distinct id, Date_Time, C_ID, C_Name, CarNO, C_Type, Fault, bz, Personnel_Name, PJ_je,"
                       " WX_je, Other_je, PJ_je + WX_je + Other_je as zje, C_Linkman, C_Tel from Quotations"
                       " where WX_ZT = 0 and substring(Date_Time, 1, 10) between '%1' and '%2'"
                       " order by Date_Time desc")
            .arg(from.toString(QStringLiteral("yyyy-MM-dd")), today.toString(QStringLiteral("yyyy-MM-dd")));
    RunPaired(
        state, [](int) {},
        [&](int) {
            TMyADOQuery q;
            PrepareQuotationList(q, f);
            q.Open();
            oursRows = q.RecordCount();
        },
        [&](int) {
            QSqlQuery q(b.db);
            q.setForwardOnly(true);
            if (!q.exec(bareSql)) {
                std::fprintf(stderr, "quotations (bare): %s\n", qPrintable(q.lastError().text()));
                std::abort();
            }
            int n = 0;
            while (q.next()) {
                for (int c = 0; c < 15; ++c)
                    benchmark::DoNotOptimize(q.value(c));
                ++n;
            }
            bareRows = n;
        });
    if (oursRows != bareRows) std::fprintf(stderr, "quotations: %d rows ours, %d bare\n", oursRows, bareRows);
    state.counters["quotations_listed"] = oursRows;
    state.SetLabel("quotation query of a year over 100,000 quotations: the window's statement against the bare one");
    close(b);
}

} // namespace

BENCHMARK(RunQuotationQuery)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
