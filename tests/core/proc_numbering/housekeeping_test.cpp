// Login clean-up, the one-login mark and the statement runner.

#include "ProcFixture.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

namespace numberingtest {
namespace {

class Housekeeping : public ProcTest {};

// Seeds rows for two operators, calls p_LoginClear once for 张三 with 2024-05-01 as the day, and
// then checks each seeded table for what had to go and what had to stay.
TEST_F(Housekeeping, LoginClearsTheOperatorsLeftoversAndExpiredMembers)
{
    stage(QStringLiteral("CK1"), QStringLiteral("G1"), "1", "1", QStringLiteral("张三"));
    stage(QStringLiteral("CK2"), QStringLiteral("G1"), "1", "1", QStringLiteral("李四"));
    exec(QStringLiteral("insert into T_Table1 (id, P_ID, sl, dj, U_Name) values "
                        "('CK1', 'G1', 1, 1, '张三'), ('CK2', 'G1', 1, 1, '李四')"));
    // PD1 and PD2, with an empty and a null Personnel_Name, are to go. PD3 names a person and PD4
    // belongs to the other operator, so both stay.
    exec(QStringLiteral("insert into StockPD (PD_ID, P_ID, U_Name, Personnel_Name) values "
                        "('PD1', 'G1', '张三', ''), ('PD2', 'G1', '张三', null), ('PD3', 'G1', '张三', '王五'),"
                        "('PD4', 'G1', '李四', '')"));
    // 25 rows with zt 2 go over the number that is kept: the check below expects the 20 latest,
    // recent 6 to recent 25. The three rows with zt 1 must all survive.
    for (int i = 1; i <= 25; ++i)
        exec(QStringLiteral("insert into Often (Form, Sender, Caption, zt) values ('F', 'S', :v0, 2)"),
             {QStringLiteral("recent %1").arg(i)});
    for (int i = 1; i <= 3; ++i)
        exec(QStringLiteral("insert into Often (Form, Sender, Caption, zt) values ('F', 'S', :v0, 1)"),
             {QStringLiteral("shortcut %1").arg(i)});

    struct Member {
        const char* id;
        QVariant endData;
        int stateBefore;
        int stateAfter; // 0 usable, 1 disabled
    };
    const Member members[] = {
        {"M1", QStringLiteral(""), 0, 0}, // never expires
        {"M2", QVariant(), 0, 0},
        {"M3", QStringLiteral("2024-05-01"), 0, 1}, // expires today
        {"M4", QStringLiteral("2024-04-30"), 0, 1},
        {"M5", QStringLiteral("2024-05-02"), 0, 0}, // still valid
        {"M6", QStringLiteral("2024-05-02"), 1, 1}, // disabled by hand stays disabled
        {"M7", QStringLiteral("2023-01-01"), 1, 1},
    };
    // :v0 stands twice in the statement, so one list entry fills both M_ID and M_Name.
    for (const Member& m : members)
        exec(QStringLiteral("insert into Member (M_ID, M_Name, M_State, End_Data) values (:v0, :v0, :v1, :v2)"),
             {QString::fromLatin1(m.id), m.stateBefore, m.endData});

    call(QStringLiteral("select * from p_LoginClear(:v0,:v1)"), {QStringLiteral("张三"), QStringLiteral("2024-05-01")});

    // string_agg joins the names of all rows left, so a bare 李四 shows both that the row of 张三 is
    // gone and that exactly one row remains.
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(U_Name, ',') from T_Table")).toString(), QStringLiteral("李四"));
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(U_Name, ',') from T_Table1")).toString(),
              QStringLiteral("李四"));
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(PD_ID, ',' order by PD_ID) from StockPD")).toString(),
              QStringLiteral("PD3,PD4"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Often where zt = 1")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(Caption, ',' order by id) from Often where zt = 2")).toString(),
              QStringList([] {
                  QStringList l;
                  for (int i = 6; i <= 25; ++i)
                      l << QStringLiteral("recent %1").arg(i);
                  return l;
              }())
                  .join(QLatin1Char(',')));
    for (const Member& m : members)
        EXPECT_EQ(
            scalar(QStringLiteral("select M_State from Member where M_ID = :v0"), {QString::fromLatin1(m.id)}).toInt(),
            m.stateAfter)
            << m.id;
}

// Follows one mark over three connections: first takes it, second is refused, a rollback changes
// nothing, closing first frees it, second takes it and unlocks it, and the fixture's own
// connection gets it last. The answer 0 means the mark was obtained, 1 that it was already taken.
TEST_F(Housekeeping, OneLoginMarkIsHeldByItsConnectionUntilItCloses)
{
    // Returns -1 when the call fails. That equals neither 0 nor 1, so the caller's check fails
    // too, and the polling loop further down stops instead of waiting out its time.
    auto lineData = [](QSqlDatabase c, const QString& name) {
        QSqlQuery q(c);
        q.prepare(QStringLiteral("select * from p_LineData(?)"));
        q.addBindValue(name);
        if (!q.exec() || !q.next()) {
            ADD_FAILURE() << qPrintable(q.lastError().text());
            return -1;
        }
        EXPECT_EQ(q.record().indexOf(QStringLiteral("linedata")), 0);
        return q.value(0).toInt();
    };
    const QString mark = QStringLiteral("mhyy张三");
    QSqlDatabase first = secondConnection(QStringLiteral("login_first"));
    QSqlDatabase second = secondConnection(QStringLiteral("login_second"));

    EXPECT_EQ(lineData(first, mark), 0);
    EXPECT_EQ(lineData(first, mark), 1); // asked again on the same connection: taken
    EXPECT_EQ(lineData(second, mark), 1);
    EXPECT_EQ(lineData(second, QStringLiteral("mhyy李四")), 0); // another operator is free

    // a rolled-back transaction does not give the mark up
    QSqlQuery(first).exec(QStringLiteral("begin"));
    EXPECT_EQ(lineData(first, mark), 1);
    QSqlQuery(first).exec(QStringLiteral("rollback"));
    EXPECT_EQ(lineData(second, mark), 1);

    // the program ends: its connection closes and the mark is free again
    first.close();
    int answer = 1;
    QElapsedTimer t;
    t.start();
    // The server may notice the closed connection a little later, so this asks again every 20 ms
    // for up to 5 seconds. The call that answers 0 has already taken the mark for second, which is
    // why the next call answers 1.
    while ((answer = lineData(second, mark)) == 1 && t.elapsed() < 5000)
        QThread::msleep(20);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(lineData(second, mark), 1);

    // logging out gives the mark up without closing the connection
    QSqlQuery unlock(second);
    // The key has to be the same hash of the same text, with seed 0, as the one locked, and the
    // call has to run on second, because a session can release just its own advisory locks. Such
    // locks stack, so a single unlock is enough only because the refused request before it added
    // no further hold.
    unlock.prepare(QStringLiteral("select pg_advisory_unlock(hashtextextended(?, 0))"));
    unlock.addBindValue(mark);
    ASSERT_TRUE(unlock.exec() && unlock.next());
    EXPECT_TRUE(unlock.value(0).toBool());
    EXPECT_EQ(lineData(db(), mark), 0);
}

// Runs p_exesql with a batch, a query, a long text and a failing statement. The table made by the
// first call is used by the later ones, so the order of the steps matters.
TEST_F(Housekeeping, StatementRunnerRunsProgramTextAndPassesErrorsOn)
{
    // a batch of several statements, as the per-operator scratch tables are rebuilt
    call(
        QStringLiteral("select * from p_exesql(:v0)"),
        {QStringLiteral("drop table if exists T_张三_jg; create table T_张三_jg (P_ID varchar(100), jg numeric(19,4)); "
                        "insert into T_张三_jg values ('G1', 1.5), ('G2', 2.25)")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_张三_jg")).toInt(), 2);

    // a query hands back its rows
    auto q = call(QStringLiteral("select * from p_exesql(:v0)"),
                  {QStringLiteral("select P_ID, jg from T_张三_jg order by P_ID")});
    ASSERT_EQ(q->RecordCount(), 2);
    q->First();
    // A row comes back as one JSON text in a single column. The key p_id is in lower case because
    // unquoted names are folded, jg stands first because jsonb keeps shorter keys before longer
    // ones, and numeric(19,4) shows four decimals.
    EXPECT_EQ(q->Fields(0).AsString(), QStringLiteral("{\"jg\": 1.5000, \"p_id\": \"G1\"}"));

    // a long statement
    QString longText = QStringLiteral("select 1 as n");
    int rows = 1;
    // rows starts at 1 for the opening select and grows by one with each appended union all, so it
    // ends as the row count the statement must return.
    for (; longText.size() < 8000; ++rows)
        longText += QStringLiteral(" union all select 1");
    auto many = call(QStringLiteral("select count(*) from p_exesql(:v0)"), {longText});
    EXPECT_EQ(many->Fields(0).AsInteger(), rows);

    // an error of the statement reaches the caller and the transaction rolls back as a whole
    const QString error =
        callError(QStringLiteral("select * from p_exesql(:v0)"), {QStringLiteral("update T_张三_jg set jg = jg / 0")});
    EXPECT_FALSE(error.isEmpty());
    // 1.5 + 2.25 = 3.75, so the failed division left both rows as they were.
    EXPECT_EQ(scalar(QStringLiteral("select sum(jg) from T_张三_jg")).toString(), QStringLiteral("3.7500"));
}

} // namespace
} // namespace numberingtest
