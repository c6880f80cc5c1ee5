// The repair benchmarks.
//
// RunRepairPosting: a 20-line repair order (15 parts, 5 service items) posted through the repair
// posting against the bare statements the same order needs (the staged lines read with their goods
// and service items; per part: the stock row read and updated, the movement row; per service: the
// movement row, for the parts costed first in, first out (half of them, in lots at four costs) the
// oldest open lot taken; what the lots gave, those parts' stock cost set from their lots; then the header, the money received, the pending order closed, the staged lines
// deleted), each in its own transaction, on an empty account set. The bare leaves out the cost of
// sales summed from the rows (it writes the figure it knows), the customer's balance (nothing is owed)
// and the shortage check before the posting. Reported: milliseconds per order of both ways and
// ours_over_bare (the target is at most 2).
//
// RepairQueries*: the four pages of the repair query window (repair/RepairQueries.h) on the analysis
// generator's ledger (bench/common/LedgerScale.h) with 100,000 posted repair orders on top (two part
// lines and one service line each, over 2025 and 2026, every 10th one still owing): each page's
// statement over 本年 (the 365 days up to 2026-12-31) as the window binds it, against the same
// statement typed by hand with its values in the text, timed in pairs (ratio ours / bare, target at
// most 1.5); the owing orders and a number typed alone as the narrow cases of the order page.
// RepairQueryWindow*: the window's own work on the largest results: opening it to its first paint,
// and a page's "查询" with the grid painted, less its statements, clocked within it (window_ms;
// target under 1 s).

#include "bench/common/BenchKit.h"
#include "bench/common/FrameOverhead.h"
#include "bench/common/LedgerScale.h"
#include "bench/common/PairedTiming.h"
#include "bench/common/ShopScale.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/docs/QuotationList.h"
#include "core/dm/Globals.h"
#include "repair/RepairOrder.h"
#include "repair/RepairPosting.h"
#include "repair/RepairQueries.h"
#include "repair/TF_wx_cx.h"
#include "platform/widgets/DataGrid.h"

#include <QApplication>
#include <algorithm>
#include <vector>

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
                          " select 'PB' || lpad(g::text, 2, '0'), '配件' || g, '个',"
                          "        case when g % 2 = 0 then '先进先出法' else '加权平均法' end, 12, 0"
                          " from generate_series(1, %1) g on conflict do nothing")
               .arg(kParts));
    // The parts costed first in, first out hold their stock in 50 lots at four costs.
    q.exec(QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, Date_Time, ph)"
                          " select 'RKPB', 2, '商品进货', 'PB' || lpad(g::text, 2, '0'), '总仓', 2.5 + n % 4 * 0.25,"
                          "        2.5 + n % 4 * 0.25, 2000000, 2000000, 2000000, '2026-01-01 08:00:00', 'PH' || n"
                          "   from generate_series(2, %1, 2) g, generate_series(1, 50) n")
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
    // What was staged, with the goods' and service items' columns the rows need: any posting reads it.
    TMyADOQuery lines;
    lines.SQL.Add(QStringLiteral("select t.Auto_ID, t.P_ID, t.sl, t.dj, t.ze, t.Personnel_Name, t.wx_zt, g.P_Costing,"
                                 " g.Kc_SP, r.R_FetchMoney from T_Table t left join PartBasic g on g.P_ID = t.P_ID"
                                 " left join RepairBasic r on r.R_ID = t.P_ID where t.id = :id order by t.Auto_ID"));
    lines.Param(QStringLiteral("id"), id);
    lines.Open();
    RmoHelper->BeginTrans();
    yybench::LotRecord taken;
    QStringList fifo;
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
                                  " 'KB01', '现金', '李娜', 0) returning Auto_ID"));
        mv.Param(QStringLiteral("id"), id).Param(QStringLiteral("p"), p).Param(QStringLiteral("w"), kW);
        mv.Param(QStringLiteral("t"), at);
        // Parts costed first in, first out (the even ones): the oldest open lot gives the unit.
        const int lot = l % 2 == 0 ? yybench::TakeOldestLot(p, kW) : 0;
        mv.Open();
        if (l % 2 == 0) {
            taken.Add(mv.FieldByName("Auto_ID").AsInteger(), lot, QStringLiteral("1"));
            fifo << p;
        }
    }
    taken.Write();
    yybench::SettleBare(fifo, kW);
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
    std::vector<double> oursEach, bareEach;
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
                oursEach.push_back(oursMs);
                bareEach.push_back(bareMs);
            }
        }
        state.SetIterationTime((ours + bare) / 1000.0);
    }
    state.counters["ours_ms_per_order"] = ours / kOrders;
    state.counters["bare_ms_per_order"] = bare / kOrders;
    state.counters["ours_over_bare"] = bare > 0 ? ours / bare : 0;
    yybench::ReportMedians(state, std::move(oursEach), std::move(bareEach));
    state.SetLabel("20-line repair order (15 parts, 5 services): RepairPosting against the bare statements");
    close(b);
}

// ---- The repair queries.

const int kRepairOrders = 100000;
const QDate kQueryFrom = QDate(2026, 12, 31).addDays(-365), kQueryTo(2026, 12, 31);

// 100,000 repair orders over 2025 and 2026 on the ledger's customers, goods and employees: part lines
// of two goods, one service line of one of 200 service items with a mechanic of five, the header's
// amounts from them; every 10th order owes 50.00.
QString RepairOrdersScript(const yybench::LedgerScale& s)
{
    return QStringLiteral(R"SQL(
set local synchronous_commit = off
GO
alter table PJ_CK disable trigger user
GO
insert into RepairBasic (R_ID, R_Name, R_NameShort, Man_Haur, R_Expense, R_FetchMoney)
select 'R' || lpad(g::text, 3, '0'), '维修项目' || g, 'wxxm' || g, 1 + g % 3, 30 + g % 20, 5 + g % 4
  from generate_series(1, 200) g
GO
update PersonnelBasic set Personnel_Repair = case when Personnel_id in ('E1', 'E2', 'E3', 'E4', 'E5') then 1 else 0 end
GO
create temporary table wx_gen on commit drop as
select n, 'WX' || to_char(d, 'YYYYMMDDHH24') || '-' || lpad(n::text, 6, '0') as id,
       to_char(d, 'YYYY-MM-DD HH24:MI:SS') as t,
       lpad((1 + (n::bigint * 7919) % %1)::text, 6, '0') as p1,
       lpad((1 + (n::bigint * 104729 + 13) % %1)::text, 6, '0') as p2,
       20 + n % 30 as dj1, 1 + n % 3 as sl1, 10 + n % 15 as dj2, 5 + n % 10 as cb,
       'R' || lpad((1 + n % 200)::text, 3, '0') as r, 1 + n % 3 as hours, 30 + n % 20 as fee, 5 + n % 4 as tc
  from generate_series(1, %2) n,
       lateral (select timestamp '2025-01-01 08:00' + (n::bigint * 730 * 86400 / %2) * interval '1 second' as d) x
GO
-- The lines of an order together, as its posting writes them.
insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Sl, Cb, Unit_SL, KC_sl, T_SL, Date_Time, U_Name, DW_ID, DW_Name,
                         Personnel_Name, Settlement, Chain_ID, wx_zt, ze, tc, Personnel_Name_wx, Lot_SL)
select g.id, 6, l.sm, l.p, '仓库' || (1 + g.n % %3), l.dj, l.sl, l.cb, l.unit, 0, l.unit, g.t, 'op1', 'K' || (1 + g.n % %4),
       '客户' || (1 + g.n % %4), '员工' || (1 + g.n % 10), '现金', '', l.kind, l.ze, l.tc, l.mech, l.lot
  from wx_gen g
  cross join lateral (values
      (1, '维修销售', g.p1, g.dj1, g.sl1, g.cb, g.sl1, 0, null::numeric, null::numeric, null::varchar, null::numeric),
      (2, '维修销售', g.p2, g.dj2, 1, g.cb, 1, 0, null, null, null, null),
      (3, '维修项目', g.r, g.fee / g.hours, g.hours, 0, null, 1, g.fee, g.tc, '员工' || (1 + g.n % 5), 0))
       as l(o, sm, p, dj, sl, cb, unit, kind, ze, tc, mech, lot)
 order by g.n, l.o
GO
insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, YS_je, SS_je, YH_je, SS, YH, XS_CB, Personnel_Name,
                   Settlement, U_Name, dj_zt, Chain_ID, CarNO, CType, Linkman, Tel, JC_Date_Time, pj_je, wx_je, Other_je,
                   HK_Date_Time)
select id, t, 'K' || (1 + n % %4), '客户' || (1 + n % %4), '仓库' || (1 + n % %3), 'FP' || n,
       dj1 * sl1 + dj2 + fee,
       dj1 * sl1 + dj2 + fee - case when n % 10 = 0 then 50 else 0 end, 0,
       dj1 * sl1 + dj2 + fee - case when n % 10 = 0 then 50 else 0 end, 0,
       cb * (sl1 + 1), '员工' || (1 + n % 10), '现金', 'op1', 4, '',
       '浙' || chr(65 + n % 20) || lpad((n % 99991)::text, 5, '0'),
       (array['大众朗逸', '丰田卡罗拉', '大众帕萨特', '本田雅阁', '本田思域', '别克英朗'])[1 + n % 6],
       '联系人' || n % 500, '138' || lpad(n::text, 8, '0'), left(t, 10), dj1 * sl1 + dj2, fee, 0,
       case when n % 10 = 0 then left(t, 10) else '' end
  from wx_gen
GO
alter table PJ_CK enable trigger user
GO
)SQL")
        .arg(s.goods)
        .arg(kRepairOrders)
        .arg(s.warehouses)
        .arg(s.customers);
}

QSqlDatabase repairLedger()
{
    static QSqlDatabase db = [] {
        if (QSqlDatabase::contains(kMainConnection)) {
            QSqlDatabase::database(kMainConnection, false).close();
            QSqlDatabase::removeDatabase(kMainConnection);
        }
        const yybench::LedgerScale s = yybench::LedgerScaleFromEnvironment();
        const QString name = QStringLiteral("yy_repairq2_v%1_g%2_r%3_o%4").arg(SchemaVersion).arg(s.goods).arg(s.rows)
                                 .arg(kRepairOrders);
        QSqlDatabase d = yybench::OpenScriptTemplate(kMainConnection, name,
                                                     yybench::LedgerScaleScript(s) + RepairOrdersScript(s));
        // As a shop's database is kept: vacuumed and analysed.
        QSqlQuery(d).exec(QStringLiteral("vacuum analyze"));
        CurrentUserName = QStringLiteral("admin");
        return d;
    }();
    return db;
}

int openRows(TMyADOQuery& q)
{
    try {
        q.Open();
    } catch (const EDatabaseError& e) {
        std::fprintf(stderr, "repair queries: %s\n", qPrintable(e.Message()));
        std::abort();
    }
    return q.RecordCount();
}

int openBareRows(const QString& sql)
{
    TMyADOQuery q;
    q.SQL.Add(sql);
    return openRows(q);
}

QString day(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// One page's statement as the window binds it against the same typed by hand.
template <class Prepare>
void PageAgainstBare(benchmark::State& state, Prepare prepare, const QString& bare)
{
    repairLedger();
    int rows = 0;
    RunPaired(
        state, [](int) {},
        [&](int) {
            TMyADOQuery q;
            prepare(q);
            rows = openRows(q);
        },
        [&](int) { openBareRows(bare); });
    state.counters["rows"] = rows;
}

void RepairQueriesOrders(benchmark::State& state)
{
    repair::OrderFilter f;
    f.from = kQueryFrom;
    f.to = kQueryTo;
    PageAgainstBare(state, [&](TMyADOQuery& q) { repair::PrepareOrders(q, f); },
                    QStringLiteral("select id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, CType, CarNO, pj_je, wx_je,"
                                   " Other_je, YS_je, SS_je, YH_je, YS_je - SS_je - YH_je as qk, HK_Date_Time,"
                                   " Personnel_Name, Settlement, bz, Dj_zt, YS_je - XS_CB - YH_je as lr, XS_CB"
                                   " from PJ_CK where Dj_zt = 4 and Date_Time >= '%1' and Date_Time < '%2'"
                                   " order by Date_Time desc, id desc")
                        .arg(day(kQueryFrom), day(kQueryTo.addDays(1))));
}

void RepairQueriesOwingOrders(benchmark::State& state)
{
    repair::OrderFilter f;
    f.owingOnly = true;
    PageAgainstBare(state, [&](TMyADOQuery& q) { repair::PrepareOrders(q, f); },
                    QStringLiteral("select id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, CType, CarNO, pj_je, wx_je,"
                                   " Other_je, YS_je, SS_je, YH_je, YS_je - SS_je - YH_je as qk, HK_Date_Time,"
                                   " Personnel_Name, Settlement, bz, Dj_zt, YS_je - XS_CB - YH_je as lr, XS_CB"
                                   " from PJ_CK where Dj_zt = 4 and YS_je - SS_je - YH_je <> 0"
                                   " order by Date_Time desc, id desc"));
}

void RepairQueriesNumberAlone(benchmark::State& state)
{
    repair::OrderFilter f;
    f.from = kQueryFrom;
    f.to = kQueryTo;
    f.number = QStringLiteral("-0777");
    PageAgainstBare(state, [&](TMyADOQuery& q) { repair::PrepareOrders(q, f); },
                    QStringLiteral("select id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, CType, CarNO, pj_je, wx_je,"
                                   " Other_je, YS_je, SS_je, YH_je, YS_je - SS_je - YH_je as qk, HK_Date_Time,"
                                   " Personnel_Name, Settlement, bz, Dj_zt, YS_je - XS_CB - YH_je as lr, XS_CB"
                                   " from PJ_CK where Dj_zt = 4 and (InvoiceNO ilike '%-0777%' or id ilike '%-0777%')"
                                   " and Date_Time >= '%1' and Date_Time < '%2' order by Date_Time desc, id desc")
                        .arg(day(kQueryFrom), day(kQueryTo.addDays(1))));
}

void RepairQueriesServices(benchmark::State& state)
{
    repair::ServiceLineFilter f;
    f.from = kQueryFrom;
    f.to = kQueryTo;
    PageAgainstBare(state, [&](TMyADOQuery& q) { repair::PrepareServiceLines(q, f); },
                    QStringLiteral("select s.id, s.Zt, s.P_ID, s.Dj, s.Sl, s.ze, s.Date_Time, s.U_Name, s.W_Name, s.DW_ID,"
                                   " s.DW_Name, s.Personnel_Name, s.Personnel_Name_wx, s.Settlement, s.wx_zt, h.CarNO,"
                                   " h.CType, r.R_Name from StockChange s join RepairBasic r on r.R_ID = s.P_ID"
                                   " join PJ_CK h on h.id = s.id where s.Zt = 6 and s.wx_zt = 1"
                                   " and s.Date_Time >= '%1' and s.Date_Time < '%2' order by s.Date_Time desc, s.Auto_ID desc")
                        .arg(day(kQueryFrom), day(kQueryTo.addDays(1))));
}

void RepairQueriesParts(benchmark::State& state)
{
    repair::PartLineFilter f;
    f.from = kQueryFrom;
    f.to = kQueryTo;
    PageAgainstBare(state, [&](TMyADOQuery& q) { repair::PrepareParts(q, f); },
                    QStringLiteral("select s.id, s.Zt, s.Ztsm, s.P_ID, p.P_Name, p.P_Unit, h.CarNO, h.CType, s.Dj, s.Sl, s.Cb,"
                                   " round(s.Dj * s.Sl, 2) as zje, round((s.Dj - s.Cb) * s.Sl, 2) as lr, s.Date_Time,"
                                   " s.U_Name, s.W_Name, s.DW_Name, s.Personnel_Name"
                                   " from StockChange s join PartBasic p on p.P_ID = s.P_ID join PJ_CK h on h.id = s.id"
                                   " where s.Zt = 6 and s.wx_zt = 0 and s.Date_Time >= '%1' and s.Date_Time < '%2'"
                                   " order by s.Date_Time desc, s.Auto_ID desc")
                        .arg(day(kQueryFrom), day(kQueryTo.addDays(1))));
}

void RepairQueriesStaff(benchmark::State& state)
{
    repair::StaffFilter f;
    f.from = kQueryFrom;
    f.to = kQueryTo;
    PageAgainstBare(state, [&](TMyADOQuery& q) { repair::PrepareStaff(q, f); },
                    QStringLiteral("select Personnel_Name_wx, count(*) as cs, sum(Sl) as zsl, sum(ze) as zje, sum(tc) as tcje"
                                   " from StockChange where Zt = 6 and wx_zt = 1 and Date_Time >= '%1' and Date_Time < '%2'"
                                   " group by Personnel_Name_wx order by 1")
                        .arg(day(kQueryFrom), day(kQueryTo.addDays(1))));
}

// The window opened to its first paint (its lists filled, the order page run for today), less the
// statements it runs, clocked within the opening.
void RepairQueryWindowOpen(benchmark::State& state)
{
    repairLedger();
    yybench::ActionTimes times;
    for (auto _ : state) {
        const yybench::ActionTime a = yybench::TimeAction([] {
            TF_wx_cx w;
            w.resize(1200, 800);
            w.show();
            w.repaint();
            QApplication::processEvents();
        });
        times.Add(a);
        state.SetIterationTime(a.whole / 1e9);
    }
    times.Report(state, "open_ms", "statements_ms", "window_ms");
}

// A page's "查询" over the year, the grid painted, less its statements, clocked within the run.
void PageWindowOverhead(benchmark::State& state, int page)
{
    repairLedger();
    TF_wx_cx w;
    w.resize(1200, 800);
    w.show();
    QApplication::processEvents();
    w.SetPageDates(page, kQueryFrom, kQueryTo);
    w.ShowPage(page);
    yybench::WindowOverhead(state, w, [&] { w.RunPage(page); }, w.Page(page).grid, "window_ms");
}

void RepairQueryWindowOrdersYear(benchmark::State& state)
{
    PageWindowOverhead(state, TF_wx_cx::Orders);
}

void RepairQueryWindowPartsYear(benchmark::State& state)
{
    PageWindowOverhead(state, TF_wx_cx::Parts);
}

} // namespace

BENCHMARK(RunRepairPosting)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RepairQueriesOrders)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RepairQueriesOwingOrders)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RepairQueriesNumberAlone)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RepairQueriesServices)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RepairQueriesParts)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RepairQueriesStaff)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RepairQueryWindowOpen)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RepairQueryWindowOrdersYear)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RepairQueryWindowPartsYear)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// RunQuotationQuery: the quotation query of one year ("本年", today − 365 days) over 100,000 quotations
// of two years (two part rows and one service row each, 300,000 rows), through the window's
// statement (PrepareQuotationList, opened by the query class) against the bare statement typed by
// hand (distinct over the part rows, values written into the text), both read into the query class as
// the repair query pages' cases are. Reported: milliseconds of each and the ratio (the target is at most 1.5).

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
            // Read as the repair query pages' bare statements are: into the query class, which keeps
            // the rows for a grid as the window's statement does.
            TMyADOQuery q;
            q.SQL.Add(bareSql);
            q.Open();
            bareRows = q.RecordCount();
        });
    if (oursRows != bareRows) std::fprintf(stderr, "quotations: %d rows ours, %d bare\n", oursRows, bareRows);
    state.counters["quotations_listed"] = oursRows;
    state.SetLabel("quotation query of a year over 100,000 quotations: the window's statement against the bare one");
    close(b);
}

} // namespace

BENCHMARK(RunQuotationQuery)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
