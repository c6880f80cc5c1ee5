// Statements with parameters kept per connection and text, and the paged mode of the query class
// with the grid model that fetches more as the view scrolls.

#include "core/db/DataSetModel.h"
#include "core/db/KeptStatements.h"
#include "core/db/TMyADOQuery.h"
#include "core/docs/DocumentNumbers.h"
#include "tests/harness/DbTest.h"

#include <QApplication>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

class Kept : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        exec("create table rows_t (n integer primary key, name text, price numeric(19,4), qty double precision,"
             " ok boolean, at timestamp, raw bytea)");
        exec("insert into rows_t select g, '名' || g, g * 1.25, g / 4.0, g % 2 = 0,"
             " '2024-01-05 10:00:00'::timestamp + g * interval '1 minute', 'x'::bytea from generate_series(1, 1000) g");
    }
    int serverStatements(const char* prefix)
    {
        return scalar("select count(*)::int from pg_prepared_statements where name like :v0",
                      {QVariant(QString::fromLatin1(prefix) + QLatin1Char(0x25))})
            .toInt();
    }
};

TEST_F(Kept, AStatementRunAgainWithOtherValuesIsPreparedOnce)
{
    const int before = KeptStatementCount(db());
    for (int i = 1; i <= 5; ++i) {
        TMyADOQuery q;
        q.SQL.Add("select n, name, price, qty, ok, at, raw from rows_t where n = :n");
        q.Param("n", i * 10);
        q.Open();
        ASSERT_EQ(q.RecordCount(), 1);
        EXPECT_EQ(q.FieldByName("n").AsInteger(), i * 10);
        EXPECT_EQ(q.FieldByName("name").AsString(), QStringLiteral("名%1").arg(i * 10));
        EXPECT_EQ(q.FieldByName("price").Value().toString(), QStringLiteral("%1").arg(i * 12.5, 0, 'f', 4));
        EXPECT_DOUBLE_EQ(q.FieldByName("qty").AsFloat(), i * 10 / 4.0);
        EXPECT_EQ(q.FieldByName("ok").AsBoolean(), true);
        EXPECT_EQ(q.FieldByName("at").AsDateTime().toString("yyyy-MM-dd HH:mm"),
                  QStringLiteral("2024-01-05 10:%1").arg(i * 10, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(q.FieldByName("raw").AsBytes(), QByteArray("x"));
    }
    EXPECT_EQ(KeptStatementCount(db()), before + 1);
    // The query class leaves no statement of its own behind on the server.
    EXPECT_EQ(serverStatements("qpsqlpstmt"), 0);
    EXPECT_EQ(serverStatements("yy_kept_"), KeptStatementCount(db()));

    TMyADOQuery u;
    u.SQL.Add("update rows_t set name = :v0 where n <= :v1");
    u.Param("v0", QVariant()).Param("v1", 3);
    EXPECT_EQ(u.ExecSQL(), 3);
    EXPECT_EQ(scalar("select count(*)::int from rows_t where name is null").toInt(), 3);
}

TEST_F(Kept, ErrorsReadAsBeforeAndAFailedTransactionLeavesTheStatementUsable)
{
    auto run = [&](int n) {
        TMyADOQuery q;
        q.SQL.Add("insert into rows_t (n, name) values (:v0, :v1)");
        q.Param("v0", n).Param("v1", QStringLiteral("x"));
        q.ExecSQL();
    };
    RmoHelper->BeginTrans();
    run(5001);
    try {
        run(5001);
        FAIL() << "a second row with the same key was taken";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("rows_t_pkey"))) << qPrintable(e.Message());
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("(23505)"))) << qPrintable(e.Message());
    }
    EXPECT_THROW(run(5002), EDatabaseError); // the transaction has failed
    RmoHelper->RollbackTrans();
    run(5003);
    EXPECT_EQ(scalar("select string_agg(n::text, ',') from rows_t where n > 5000").toString(), "5003");
}

TEST_F(Kept, RowsAreReadAsTheyComeAndAStatementFailingHalfWayKeepsTheRowsHeldBefore)
{
    exec("update rows_t set price = null, name = null where n % 100 = 0");
    TMyADOQuery q;
    q.SQL.Add("select n, name, price, qty, 1000 / (n - :v1) as r from rows_t where n >= :v0 order by n");
    auto open = [&](int from, int pole) {
        q.Param("v0", from).Param("v1", pole);
        q.Open();
    };
    open(1, 0);
    ASSERT_EQ(q.RecordCount(), 1000);
    q.Last();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 1000);
    EXPECT_TRUE(q.FieldByName("price").IsNull());
    EXPECT_TRUE(q.FieldByName("name").IsNull());
    q.SetRecNo(999);
    EXPECT_EQ(q.FieldByName("price").Value().toString(), QStringLiteral("1248.7500"));
    EXPECT_EQ(q.FieldByName("name").AsString(), QStringLiteral("名999"));

    // Division by zero at n = 1000, after the server has sent the rows before it.
    try {
        open(1, 1000);
        FAIL() << "the failing statement opened";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("(22012)"))) << qPrintable(e.Message());
    }
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.RecordCount(), 1000);
    EXPECT_EQ(q.FieldCount(), 5);

    // The connection and the kept statement go on as before.
    open(991, -1);
    ASSERT_EQ(q.RecordCount(), 10);
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 991);
    EXPECT_EQ(q.FieldByName("r").AsInteger(), 1);
    EXPECT_EQ(scalar("select count(*)::int from rows_t where n > :v0", {995}).toInt(), 5);
}

// Texts and numbers repeated row after row, and near misses of them (same length, a prefix, empty
// against NULL, another character of the same byte length), read with a bound value equal the
// query class's own read of the same rows, cell by cell, with their types and NULLs.
TEST_F(Kept, RepeatedAndNearlyRepeatedValuesReadAsTheQueryClassReadsThem)
{
    exec("create table runs_t (n integer primary key, t text, v numeric(19,4), f double precision)");
    exec("insert into runs_t values"
         " (1, '盒', 0, 1.5), (2, '盒', 0, 1.5), (3, '瓶', 0.0001, 1.5), (4, '瓶', 0.0001, null),"
         " (5, '', 10, 2), (6, null, null, 2), (7, '', 10.0000, 2), (8, 'ab', 1, 2), (9, 'abc', 1.5, 2),"
         " (10, 'ab', -1, 2), (11, 'ab', 1, 2), (12, 'aé', 1, 2), (13, 'ab', 1, 2), (14, null, 1, 2),"
         " (15, 'ab', 100000.0001, 2), (16, 'ab', 100000.0002, 2)");
    const QString text = QStringLiteral("select n, t, v, f, v * 2 as w, t || 'x' as u from runs_t where n >= %1 order by n");
    TMyADOQuery ours;
    ours.SQL.Add(text.arg(QStringLiteral(":v0")));
    ours.Param("v0", 1);
    ours.Open();
    QSqlQuery bare(db());
    bare.setForwardOnly(true);
    bare.setNumericalPrecisionPolicy(QSql::HighPrecision);
    ASSERT_TRUE(bare.exec(text.arg(1)));
    int rows = 0;
    for (ours.First(); !ours.Eof(); ours.Next()) {
        ASSERT_TRUE(bare.next());
        ++rows;
        for (int c = 0; c < ours.FieldCount(); ++c) {
            const QVariant a = ours.Fields(c).Value(), b = bare.value(c);
            EXPECT_EQ(a.isNull(), b.isNull()) << "row " << rows << " column " << c;
            if (b.isNull()) continue; // a NULL number: the query class types it as a double
            EXPECT_EQ(a.typeId(), b.typeId()) << "row " << rows << " column " << c;
            EXPECT_EQ(a.toString(), b.toString()) << "row " << rows << " column " << c;
        }
    }
    EXPECT_FALSE(bare.next());
    EXPECT_EQ(rows, 16);
}

TEST_F(Kept, ASessionOpenedAgainAndAChangedSchemaPrepareAgain)
{
    exec("create function shape_f(a int) returns table (x int) language sql as 'select a'");
    auto call = [&] {
        TMyADOQuery q;
        q.SQL.Add("select * from shape_f(:v0)");
        q.Param("v0", 7);
        q.Open();
        return q.FieldCount();
    };
    EXPECT_EQ(call(), 1);
    // The function now gives two columns: the kept statement is prepared again.
    exec("drop function shape_f(int)");
    exec("create function shape_f(a int) returns table (x int, y int) language sql as 'select a, a'");
    EXPECT_EQ(call(), 2);
    // Inside a transaction the change fails that statement once; the next use prepares again.
    exec("drop function shape_f(int)");
    exec("create function shape_f(a int) returns table (x int) language sql as 'select a'");
    RmoHelper->BeginTrans();
    EXPECT_THROW(call(), EDatabaseError);
    RmoHelper->RollbackTrans();
    EXPECT_EQ(call(), 1);

    // The connection closed and opened again: a new session, nothing of the old one is used.
    QSqlDatabase d = db();
    d.close();
    ASSERT_TRUE(d.open());
    EXPECT_EQ(KeptStatementCount(d), 0);
    EXPECT_EQ(call(), 1);
    EXPECT_EQ(KeptStatementCount(d), 1);
}

// A statement run often would be switched by the server to one plan for all values, made without
// them (a year's report on a plan guessed for a handful of rows). A grouping statement (a report) is
// therefore run on its own each time, planned for its values, and leaves no statement behind;
// the others stay kept.
TEST_F(Kept, AGroupingStatementIsPlannedForItsValuesEachRun)
{
    const int before = KeptStatementCount(db());
    for (int i = 1; i <= 8; ++i) {
        TMyADOQuery q;
        q.SQL.Add("select ok, count(*) as c, sum(price) as s from rows_t where n >= :a and n <= :b\n"
                  " GROUP BY ok order by ok");
        q.Param("a", i).Param("b", 1000);
        q.Open();
        ASSERT_EQ(q.RecordCount(), 2);
        int odd = 0;
        for (int n = i; n <= 1000; ++n) odd += n % 2;
        EXPECT_EQ(q.FieldByName("ok").AsBoolean(), false);
        EXPECT_EQ(q.FieldByName("c").AsInteger(), odd);
        q.Last();
        EXPECT_EQ(q.FieldByName("c").AsInteger(), 1001 - i - odd);
    }
    EXPECT_EQ(KeptStatementCount(db()), before);
    EXPECT_EQ(scalar("select count(*)::int from pg_prepared_statements where statement ilike '%group by ok%'").toInt(), 0);

    // Errors read as from a kept statement, and the connection goes on.
    TMyADOQuery bad;
    bad.SQL.Add("select n, count(*) from rows_t where n > :a group by name");
    bad.Param("a", 1);
    EXPECT_THROW(bad.Open(), EDatabaseError);
    TMyADOQuery kept;
    kept.SQL.Add("select count(*) as c from rows_t where n > :a");
    kept.Param("a", 990);
    kept.Open();
    EXPECT_EQ(kept.FieldByName("c").AsInteger(), 10);
    EXPECT_EQ(KeptStatementCount(db()), before + 1);
}

// Every document's lines are staged and deleted again when it is posted, so between two vacuums of
// the staging table the lines of every document posted since are still in it. A plan kept from a
// moment the table was one page would read all of them (a whole-table scan) to find one document's
// lines; statements on the staging table, the client's and the routines', are planned for the
// document's number each time and read its lines through the index on the number.
TEST_F(Kept, StagedLinesAreReadThroughTheIndexHoweverManyDeletedLinesTheTableHolds)
{
    const int before = KeptStatementCount(db());
    auto stage = [&](const QString& id) {
        exec("insert into T_Table (id, P_ID, sl, dj) select :v0, 'P' || g, g, 2 from generate_series(1, 20) g",
             {id});
    };
    // The statements a posting runs on its lines: read, change, delete (in SQL and through the routine).
    auto read = [](const QString& id) {
        TMyADOQuery q;
        q.SQL.Add("select t.P_ID, t.sl from T_Table t where t.id = :id order by t.Auto_ID");
        q.Param("id", id);
        q.Open();
        return q.RecordCount();
    };
    auto change = [](const QString& id) {
        TMyADOQuery q;
        q.SQL.Add("update T_Table set dzl = 1 where id = :id");
        q.Param("id", id);
        return q.ExecSQL();
    };
    auto remove = [](const QString& id) {
        TMyADOQuery q;
        q.SQL.Add("delete from T_Table where id = :id");
        q.Param("id", id);
        return q.ExecSQL();
    };
    auto removeByRoutine = [](const QString& id) {
        TMyADOQuery q;
        q.SQL.Add("select * from p_Delete_T_Table(:id)");
        q.Param("id", id);
        q.ExecSQL();
    };
    // A small table, vacuumed: the moment a plan for every value would scan it whole.
    stage(QStringLiteral("D0"));
    exec("vacuum analyze T_Table");
    for (int i = 1; i <= 8; ++i) {
        const QString id = QStringLiteral("S%1").arg(i);
        stage(id);
        EXPECT_EQ(read(id), 20);
        EXPECT_EQ(change(id), 20);
        EXPECT_EQ(remove(id), 20);
        stage(id);
        removeByRoutine(id);
    }
    // A thousand documents of 20 lines staged and posted since.
    exec("insert into T_Table (id, P_ID, sl) select 'X' || (g / 20), 'P', 1 from generate_series(0, 19999) g");
    exec("delete from T_Table where id like 'X%'");
    stage(QStringLiteral("D1"));
    stage(QStringLiteral("D2"));

    // The server's counts of this session's scans (not reported on before the transaction ends).
    auto scans = [&](const char* kind) {
        return scalar(QStringLiteral("select %1 from pg_stat_xact_user_tables where relname = 't_table'")
                          .arg(QLatin1String(kind)))
            .toInt();
    };
    ASSERT_TRUE(db().transaction());
    const int wholeBefore = scans("seq_scan"), indexBefore = scans("idx_scan");
    EXPECT_EQ(read(QStringLiteral("D1")), 20);
    EXPECT_EQ(change(QStringLiteral("D1")), 20);
    EXPECT_EQ(remove(QStringLiteral("D1")), 20);
    removeByRoutine(QStringLiteral("D2"));
    EXPECT_EQ(scans("seq_scan") - wholeBefore, 0);
    EXPECT_EQ(scans("idx_scan") - indexBefore, 4);
    ASSERT_TRUE(db().commit());
    EXPECT_EQ(scalar("select count(*)::int from T_Table where id in ('D1', 'D2')").toInt(), 0);
    EXPECT_EQ(scalar("select count(*)::int from T_Table where id = 'D0'").toInt(), 20);

    // None of them is kept on the server; the call of the routine is (it plans its own statement).
    EXPECT_EQ(KeptStatementCount(db()), before + 1);
    EXPECT_EQ(scalar("select count(*)::int from pg_prepared_statements where statement ilike '%t_table%'"
                     " and statement not ilike '%p_Delete_T_Table%'")
                  .toInt(),
              0);
}

// The count sheets keep the lines of every stocktaking posted (a shop's first ones go into an empty
// table), and a stocktaking looks its sheet up by number: whether it was posted already, its saved
// lines to delete, and the numbers of its loss and overflow sheets. A plan kept from the moment the
// table was one page would read every sheet posted since; planned for the sheet's number each time,
// each of them reads through the index on it.
TEST_F(Kept, CountSheetsAreLookedUpThroughTheIndexHoweverManySheetsWerePosted)
{
    const int before = KeptStatementCount(db());
    auto save = [&](const QString& id, int posted) {
        exec("insert into StockPD (PD_ID, W_Name, P_ID, PDZT) select :v0, '盘点仓', 'P' || g, :v1"
             " from generate_series(1, 10) g",
             {id, posted});
    };
    auto postedAlready = [](const QString& id) {
        TMyADOQuery q;
        q.SQL.Add("select 1 from StockPD where PD_ID = :id and PDZT <> 0 limit 1");
        q.Param("id", id);
        q.Open();
        return !q.IsEmpty();
    };
    auto dropSaved = [](const QString& id) {
        TMyADOQuery q;
        q.SQL.Add("delete from StockPD where PD_ID = :id and PDZT = 0");
        q.Param("id", id);
        return q.ExecSQL();
    };
    // An empty table, vacuumed: the moment a plan for every value would scan it whole.
    exec("vacuum analyze StockPD");
    for (int i = 1; i <= 8; ++i) {
        const QString id = QStringLiteral("S%1").arg(i);
        save(id, 0);
        EXPECT_FALSE(postedAlready(id));
        EXPECT_EQ(dropSaved(id), 10);
        save(id, 1);
        EXPECT_TRUE(postedAlready(id));
        StampDocumentNumber(QStringLiteral("BS"));
    }
    // A thousand sheets of 10 lines posted since.
    exec("insert into StockPD (PD_ID, W_Name, P_ID, PDZT) select 'X' || (g / 10), '盘点仓', 'P', 1"
         " from generate_series(0, 9999) g");
    save(QStringLiteral("D1"), 0);

    auto scans = [&](const char* kind) {
        return scalar(QStringLiteral("select %1 from pg_stat_xact_user_tables where relname = 'stockpd'")
                          .arg(QLatin1String(kind)))
            .toInt();
    };
    ASSERT_TRUE(db().transaction());
    const int wholeBefore = scans("seq_scan"), indexBefore = scans("idx_scan");
    EXPECT_FALSE(postedAlready(QStringLiteral("D1")));
    const QString number = StampDocumentNumber(QStringLiteral("BS"));
    EXPECT_EQ(dropSaved(QStringLiteral("D1")), 10);
    EXPECT_EQ(scans("seq_scan") - wholeBefore, 0);
    EXPECT_EQ(scans("idx_scan") - indexBefore, 3);
    ASSERT_TRUE(db().commit());
    EXPECT_TRUE(number.startsWith(QLatin1String("BS")));
    EXPECT_EQ(scalar("select count(*)::int from StockPD where PD_ID = 'D1'").toInt(), 0);
    EXPECT_EQ(scalar("select count(*)::int from StockPD where PDZT = 1").toInt(), 10080);
    EXPECT_EQ(KeptStatementCount(db()), before);
}

TEST_F(Kept, PagedOpenReadsAPageAndFetchesTheRestInOrder)
{
    TMyADOQuery q;
    q.PageSize = 100;
    q.SQL.Add("select n, name from rows_t where n > :v0 order by n desc");
    q.Param("v0", 50);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 100);
    EXPECT_TRUE(q.CanFetchMore());
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 1000);
    q.Param("v0", 900); // later values do not change the list being read
    int fetched = 0;
    while (q.CanFetchMore()) fetched += q.FetchMore();
    EXPECT_EQ(fetched, 850);
    EXPECT_EQ(q.RecordCount(), 950);
    q.Last();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 51);
    EXPECT_EQ(q.FetchMore(), 0);

    // A list exactly one page long has nothing more; an empty one opens empty.
    TMyADOQuery exact;
    exact.PageSize = 10;
    exact.SQL.Add("select n from rows_t where n <= :v0");
    exact.Param("v0", 10);
    exact.Open();
    EXPECT_EQ(exact.RecordCount(), 10);
    EXPECT_FALSE(exact.CanFetchMore());
    exact.Param("v0", 0);
    exact.Open();
    EXPECT_TRUE(exact.IsEmpty());
    EXPECT_FALSE(exact.CanFetchMore());
}

TEST_F(Kept, GridFetchesMoreWhenScrolledToTheEnd)
{
    TMyADOQuery q;
    q.PageSize = 200;
    q.SQL.Add("select n, name from rows_t order by n");
    q.Open();
    TDataSetModel model(&q);
    QTableView view;
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 200);
    EXPECT_TRUE(model.canFetchMore({}));
    view.scrollToBottom();
    QApplication::processEvents();
    EXPECT_GE(model.rowCount(), 400);
    while (model.canFetchMore({})) {
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.data(model.index(999, 0)).toInt(), 1000);
    EXPECT_TRUE(model.FetchError().isEmpty());
}

} // namespace
