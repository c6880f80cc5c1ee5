// The money saves beside a large ledger: 1,000,000 customer-side documents (PJ_CK) paid into the
// two settlement accounts, with 200,000 movement rows, 20,000 cost changes and 20,000 expense and
// income entries for the business overview.
//   - an expense save (the entry with the account's balance, in one transaction) against its bare
//     statement (the same insert, balance typed by hand);
//   - a transfer save (the identifier stamped and checked, the two rows with their balances)
//     against its bare statements (the two inserts);
//   - the cumulative column of the business overview against the bare aggregates it is made of,
//     one statement per source.
// Each pair timed together, in turn first; reported: milliseconds per run of each and the ratio ours ÷ bare.

#include "bench/common/BenchKit.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "finance/money/BusinessOverview.h"
#include "finance/money/CashBank.h"
#include "finance/money/MoneyEntries.h"
#include "tests/harness/TestCluster.h"

#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

QSqlDatabase ledger()
{
    static QSqlDatabase db = yybench::OpenEmptyWith({
        QStringLiteral("insert into Settlement (Settlement, S_Money) values ('现金', 1000), ('银行', 5000)"),
        // Generated without the per-row triggers; the kept balances are set once afterwards.
        QStringLiteral("alter table PJ_CK disable trigger user"),
        QStringLiteral(
            "insert into PJ_CK (id, Date_Time, dj_zt, YS_je, SS_je, YH_je, XS_CB, SS, Settlement, Personnel_Name,"
            " U_Name, sm, bz, dqje)"
            " select 'CK' || lpad(g::text, 8, '0'),"
            "        to_char(date '2017-01-01' + (g % 3650), 'YYYY-MM-DD') || ' 10:00:00',"
            "        (array[1, 1, 1, 2, 3, 4])[1 + g % 6], 100 + g % 50, 100 + g % 50, g % 5, 60 + g % 30,"
            "        100 + g % 50, case when g % 2 = 0 then '现金' else '银行' end, '李娜', 'admin', '', '', 0"
            "   from generate_series(1, 1000000) g"),
        QStringLiteral("alter table PJ_CK enable trigger user"),
        QStringLiteral(
            "insert into StockChange (id, Zt, P_ID, W_Name, Dj, Sl, Cb, dzl, Date_Time, Personnel_Name, U_Name)"
            " select 'SC' || (g / 3), (array[2, 3, 4, 5, 9, 10])[1 + g % 6], 'P' || (g % 1000), '主仓',"
            "        5 + g % 7, case when g % 6 in (1, 2, 4) then -1 - g % 3 else 1 + g % 3 end, 4, 1,"
            "        to_char(date '2017-01-01' + (g % 3650), 'YYYY-MM-DD') || ' 11:00:00', '李娜', 'admin'"
            "   from generate_series(1, 200000) g"),
        QStringLiteral("insert into CB_Change (Date_Time, P_ID, Y_CB, H_CB, SL, U_Name, W_Name)"
                       " select to_char(date '2017-01-01' + (g % 3650), 'YYYY-MM-DD') || ' 12:00:00', 'P' || g,"
                       "        5 + g % 3, 5 + g % 4, 10, 'admin', '主仓' from generate_series(1, 20000) g"),
        QStringLiteral("alter table Fy_Sr_jl disable trigger user"),
        QStringLiteral("insert into Fy_Sr_jl (mc, je, rq, Personnel_Name, Settlement, bz, zt, U_Name, dqje)"
                       " select '房租', 10 + g % 20,"
                       "        to_char(date '2017-01-01' + (g % 3650), 'YYYY-MM-DD') || ' 13:00:00', '李娜',"
                       "        '现金', '', g % 2, 'admin', 0 from generate_series(1, 20000) g"),
        QStringLiteral("alter table Fy_Sr_jl enable trigger user"),
        QStringLiteral("select f_Settlement_Balance_Rebuild()")
    });
    return db;
}

QDateTime clock(int serial)
{
    return QDateTime(QDate(2026, 12, 14), QTime(8, 0)).addSecs(serial);
}

finance::MoneyEntry expense()
{
    finance::MoneyEntry e;
    e.item = QStringLiteral("房租");
    e.amount = Currency::FromInt(25);
    e.date = QDate(2026, 12, 14);
    e.handler = QStringLiteral("李娜");
    e.account = QStringLiteral("现金");
    return e;
}

void expenseBare(int serial)
{
    RmoHelper->BeginTrans();
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("insert into Fy_Sr_jl (mc, je, rq, Personnel_Name, Settlement, bz, zt, U_Name, dqje)"
                             " values ('房租', 25, :rq, '李娜', '现金', '', 0, 'admin', 0)"));
    q.Param(QStringLiteral("rq"), clock(serial).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    q.ExecSQL();
    RmoHelper->CommitTrans();
}

void transferBare(int serial)
{
    const QString t = QStringLiteral("ZB%1").arg(serial, 14, 10, QLatin1Char('0'));
    RmoHelper->BeginTrans();
    for (int side : {-1, 1}) {
        TMyADOQuery q;
        q.SQL.Add(QStringLiteral("insert into Xj_Yh_jl (mc, je, rq, Personnel_Name, bz, U_Name, sm, T_ID, dqje)"
                                 " values (:mc, :je, :rq, '李娜', '', 'admin', :sm, :t, 0)"));
        q.Param(QStringLiteral("mc"), side < 0 ? QStringLiteral("现金") : QStringLiteral("银行"))
            .Param(QStringLiteral("je"), side * 5)
            .Param(QStringLiteral("rq"), clock(serial).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            .Param(QStringLiteral("sm"), side < 0 ? QStringLiteral("转账出款") : QStringLiteral("转账入款"))
            .Param(QStringLiteral("t"), t);
        q.ExecSQL();
    }
    RmoHelper->CommitTrans();
}

void transferOurs(int serial)
{
    finance::Transfer t;
    t.from = QStringLiteral("现金");
    t.to = QStringLiteral("银行");
    t.amount = Currency::FromInt(5);
    t.handler = QStringLiteral("李娜");
    t.date = QDate(2026, 12, 14);
    finance::SaveTransfer(t, clock(serial));
}

// The bare aggregates of the cumulative column, one statement each.
void aggregatesBare()
{
    static const char* sums[] = {
        "select sum(coalesce(YS_je, 0) - coalesce(YH_je, 0)) from PJ_CK where dj_zt in (1, 2, 4)",
        "select sum(Dj * Sl) from StockChange where Zt = 10",
        "select sum((Y_CB - H_CB) * SL) from CB_Change where Y_CB > H_CB",
        "select sum((Dj - Cb) * abs(Sl)) from StockChange where Zt = 3",
        "select sum(je) from Fy_Sr_jl where zt = 1",
        "select sum(XS_CB) from PJ_CK where coalesce(dj_zt, 0) <> 3",
        "select sum(Dj * abs(Sl)) from StockChange where Zt = 9",
        "select sum((H_CB - Y_CB) * SL) from CB_Change where Y_CB < H_CB",
        "select sum(je) from Fy_Sr_jl where zt = 0",
    };
    for (const char* s : sums) {
        TMyADOQuery q;
        q.SQL.Add(QString::fromUtf8(s));
        q.Open();
    }
}

enum Case { Expense, Transfer, Cumulative };

// Ours and bare in pairs (RunPaired).
void RunMoney(benchmark::State& state)
{
    ledger();
    const Case c = Case(state.range(0));
    static int serial = 0;
    auto ours = [c](int) {
        ++serial;
        switch (c) {
        case Expense: finance::SaveEntry(finance::MoneyKind::Expense, expense(), clock(serial)); break;
        case Transfer: transferOurs(serial); break;
        case Cumulative: finance::OverviewAmounts(); break;
        }
    };
    auto bare = [c](int) {
        ++serial;
        switch (c) {
        case Expense: expenseBare(serial); break;
        case Transfer: transferBare(serial); break;
        case Cumulative: aggregatesBare(); break;
        }
    };
    RunPaired(state, [](int) {}, ours, bare);
    static const char* labels[] = {"expense save against a bare insert", "transfer save against bare inserts",
                                   "overview cumulative against bare aggregates"};
    state.SetLabel(labels[c]);
}

} // namespace

BENCHMARK(RunMoney)->Arg(Expense)->Arg(Transfer)->Iterations(600)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RunMoney)->Arg(Cumulative)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);
