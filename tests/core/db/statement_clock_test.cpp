#include "core/db/StatementClock.h"
#include "tests/harness/DbTest.h"

#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using StatementClockTest = yytest::DbTest;

// What the clock took over `action`, and the whole time of the action (nanoseconds).
struct Taken {
    qint64 statements = 0;
    qint64 whole = 0;
};

Taken Take(const std::function<void()>& action)
{
    const qint64 before = StatementClock::Nanoseconds();
    QElapsedTimer t;
    t.start();
    action();
    Taken k;
    k.whole = t.nsecsElapsed();
    k.statements = StatementClock::Nanoseconds() - before;
    return k;
}

constexpr qint64 kSleep = 20 * 1000 * 1000; // each statement below keeps the server 20 ms at least

// Every way the query class runs a statement is clocked, whole and once (a page read inside an Open
// not twice), and never more than the time around it.
TEST_F(StatementClockTest, ClocksEveryStatementOnceAndNeverMoreThanTheActionAroundIt)
{
    exec("create table slow (n integer)");
    TMyADOQuery paged;
    struct Case {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"open", [] {
             TMyADOQuery q;
             q.SQL.Add("select pg_sleep(0.02)");
             q.Open();
         }},
        {"open with a value", [] {
             TMyADOQuery q;
             q.SQL.Add("select pg_sleep(:v)");
             q.Param(QStringLiteral("v"), 0.02);
             q.Open();
         }},
        {"exec", [] {
             TMyADOQuery q;
             q.SQL.Add("insert into slow select 1 from pg_sleep(0.02)");
             q.ExecSQL();
         }},
        {"first page", [&] {
             paged.PageSize = 1;
             paged.SQL.Add("select g, pg_sleep(0.01) from generate_series(1, 3) g");
             paged.Open();
         }},
        {"next page", [&] { ASSERT_EQ(paged.FetchMore(), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Taken k = Take(c.run);
        EXPECT_GE(k.statements, kSleep);
        EXPECT_LE(k.statements, k.whole);
    }
}

// Work between statements is not clocked; a statement that fails is, and leaves the clock counting
// the next one.
TEST_F(StatementClockTest, LeavesOutOwnWorkAndGoesOnAfterAFailure)
{
    auto q = open("select g from generate_series(1, 20000) g");
    const Taken reading = Take([&] {
        qint64 sum = 0;
        for (q->First(); !q->Eof(); q->Next()) sum += q->FieldByName("g").AsInteger();
        ASSERT_EQ(sum, qint64(20000) * 20001 / 2);
    });
    EXPECT_EQ(reading.statements, 0);

    const Taken failed = Take([] {
        TMyADOQuery bad;
        bad.SQL.Add("select pg_sleep(0.02), 1 / 0");
        EXPECT_THROW(bad.Open(), EDatabaseError);
    });
    EXPECT_GT(failed.statements, 0);
    EXPECT_LE(failed.statements, failed.whole);

    const Taken next = Take([] {
        TMyADOQuery q;
        q.SQL.Add("select pg_sleep(0.02)");
        q.Open();
    });
    EXPECT_GE(next.statements, kSleep);
}

} // namespace
