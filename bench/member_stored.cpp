// Member stored value and points.
//   TopUp/1 and TopUp/0: one top-up (StoredValue::Post: the guarded relative update of the card, the
//     account's kept balance read under its lock, the journal row) against its bare statements typed
//     by hand (the plain relative update, the balance read, the insert). 1,000 top-ups each after 100
//     not timed (bench/common/PostingSeries.h); the counters give the median ms of one top-up over the
//     first and the last hundred, so a cost that grows with the journal shows.
//   TopUpOnLongLedger: the same top-up with 100,000 journal rows on the account, and the account's
//     proof f_dqje (which sums the account's rows) beside it.
//   PointsJournal: the points journal of one month over 100,000 counter sales that earned or
//     spent points (Points::JournalSQL read into memory) against the bare union of the three sources,
//     timed in pairs.

#include "bench/common/BenchKit.h"
#include "bench/common/PostingSeries.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "members/points/Points.h"
#include "members/stored/StoredValue.h"
#include "tests/harness/TestCluster.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QVector>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

QSqlDatabase shop()
{
    static QSqlDatabase db = yybench::OpenEmptyWith({
        QStringLiteral("insert into Settlement (Settlement, S_Money) values ('现金', 0), ('银行', 0)"),
        QStringLiteral("insert into Member (M_ID, M_Name, M_NameShort, M_Type, M_Integral, M_Money, M_Consume, M_State)"
                       " select lpad(g::text, 5, '0'), '会员' || g, 'HY' || g, '普通会员', 0, 0, 0, 0"
                       "   from generate_series(1, 2000) g"),
        // The counter's sales with points: 100,000 over three years.
        QStringLiteral("insert into PJ_CK (id, Date_Time, C_id, jf, XF_JF, U_Name, SS, Settlement)"
                       " select 'LS' || g, to_char(timestamp '2024-01-01' + (g * interval '15 minutes'),"
                       "   'YYYY-MM-DD HH24:MI:SS'), lpad((g % 2000 + 1)::text, 5, '0'),"
                       "   case when g % 3 = 0 then 0 else g % 50 end, case when g % 3 = 0 then 10 else 0 end,"
                       "   'pos', 0, '银行'"
                       "   from generate_series(1, 100000) g")
    });
    return db;
}

StoredValue::TopUpInput input(int serial, const QString& account)
{
    StoredValue::TopUpInput in;
    in.memberId = QStringLiteral("%1").arg(serial % 2000 + 1, 5, 10, QLatin1Char('0'));
    in.memberName = QStringLiteral("会员");
    in.paid = Currency::FromInt(100);
    in.bonus = Currency::FromInt(10);
    in.account = account;
    return in;
}

void topUpBare(int serial, const QString& account)
{
    const QString id = QStringLiteral("%1").arg(serial % 2000 + 1, 5, 10, QLatin1Char('0'));
    RmoHelper->BeginTrans();
    TMyADOQuery u;
    u.SQL.Add(QStringLiteral("update Member set M_Money = M_Money + 110 where M_ID = :id"));
    u.Param(QStringLiteral("id"), id);
    u.ExecSQL();
    TMyADOQuery b;
    b.SQL.Add(QStringLiteral("select je from p_Getdqje(cast(:a as varchar))"));
    b.Param(QStringLiteral("a"), account);
    b.Open();
    const Currency balance = b.Fields(0).AsCurrency() + Currency::FromInt(100);
    TMyADOQuery i;
    i.SQL.Add(QStringLiteral("insert into M_Money (M_ID, M_DataTime, M_M_Money, M_Yh_Money, U_Name, M_M_bz, Settlement,"
                             " Chain_ID, dqje) values (:id, '2026-12-14 10:00:00', 100, 10, 'admin', '', :a, '', :d)"));
    i.Param(QStringLiteral("id"), id).Param(QStringLiteral("a"), account).Param(QStringLiteral("d"), balance);
    i.ExecSQL();
    RmoHelper->CommitTrans();
}

void TopUp(benchmark::State& state)
{
    shop();
    const bool ours = state.range(0) == 1;
    const QString account = QStringLiteral("现金");
    static int serial = 0;
    RunPostingSeries(state, 1000, 100, "topup", [&] {
        if (ours)
            StoredValue::Post(input(++serial, account));
        else
            topUpBare(++serial, account);
    });
    state.SetLabel(ours ? "top-up, 1000" : "bare statements, 1000");
}

void TopUpOnLongLedger(benchmark::State& state)
{
    QSqlQuery q(shop());
    static bool filled = [&] {
        q.exec(QStringLiteral("insert into M_Money (M_ID, M_DataTime, M_M_Money, M_Yh_Money, U_Name, Settlement, dqje)"
                              " select lpad((g % 2000 + 1)::text, 5, '0'), '2025-01-01 08:00:00', 1, 0, 'admin', '银行', 0"
                              "   from generate_series(1, 100000) g"));
        q.exec(QStringLiteral("analyze M_Money"));
        return true;
    }();
    Q_UNUSED(filled);
    static int serial = 100000;
    double proof = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        StoredValue::Post(input(++serial, QStringLiteral("银行")));
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        QElapsedTimer p;
        p.start();
        QSqlQuery s(shop());
        s.exec(QStringLiteral("select f_dqje('银行')"));
        s.next();
        proof = p.nsecsElapsed() / 1e6;
    }
    state.counters["ms_f_dqje"] = proof;
    state.SetLabel("top-up with 100000 journal rows on the account");
}

const QString kFrom = QStringLiteral("2025-03-01 00:00:00");
const QString kTo = QStringLiteral("2025-04-01 00:00:00");

// Both ways in pairs (RunPaired); rows: what the journal gives.
void PointsJournal(benchmark::State& state)
{
    shop();
    int rows = 0;
    RunPaired(
        state, [](int) {},
        [&](int) {
            TMyADOQuery q;
            q.SQL.Add(Points::JournalSQL(false));
            q.Param(QStringLiteral("d1"), kFrom).Param(QStringLiteral("d2"), kTo);
            q.Open();
            rows = q.RecordCount();
        },
        [&](int) {
            // As the dataset does: exact numbers, and the rows kept.
            QSqlQuery q(shop());
            q.setNumericalPrecisionPolicy(QSql::HighPrecision);
            q.prepare(QStringLiteral(
                "select c.C_id, m.M_Name, c.Date_Time, c.jf, c.U_Name, '销售积分' from PJ_CK c join Member m on m.M_ID = c.C_id"
                " where c.jf <> 0 and c.Date_Time >= :a and c.Date_Time < :b"
                " union all select c.C_id, m.M_Name, c.Date_Time, -c.XF_JF, c.U_Name, '积分消费扣除' from PJ_CK c join Member m"
                " on m.M_ID = c.C_id where c.XF_JF <> 0 and c.Date_Time >= :a2 and c.Date_Time < :b2"
                " union all select j.M_id, m.M_Name, j.Date_Time, j.Integral, j.U_Name, j.Integral_bz from M_Integral j join Member m"
                " on m.M_ID = j.M_id where j.Date_Time >= :a3 and j.Date_Time < :b3"));
            for (const char* a : {":a", ":a2", ":a3"}) q.bindValue(QLatin1String(a), kFrom);
            for (const char* b : {":b", ":b2", ":b3"}) q.bindValue(QLatin1String(b), kTo);
            q.exec();
            QVector<QVariant> kept;
            int bareRows = 0;
            while (q.next()) {
                for (int c = 0; c < 6; ++c) kept.append(q.value(c));
                ++bareRows;
            }
            benchmark::DoNotOptimize(kept.size());
            benchmark::DoNotOptimize(bareRows);
        });
    state.counters["rows"] = rows;
    state.SetLabel("points journal against a bare union, one month of 100000 sales");
}

} // namespace

BENCHMARK(TopUp)->Arg(1)->Arg(0)->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TopUpOnLongLedger)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PointsJournal)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);
