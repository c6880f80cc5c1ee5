/*
 * Runs the query class against a PostgreSQL database and checks how it opens, moves, pages,
 * filters, locates, binds values and takes part in transactions. The Query tests begin with the
 * three goods rows put in by SetUp, so the counts they expect rest on A1, B2 and C3 with
 * quantities 10, 0 and 5. Statements pass through the fixture's exec, open and scalar or through a
 * TMyADOQuery built in the test, and the transaction tests read the table again after the commit
 * or rollback. The placeholder test at the end works on text alone and needs no database.
 */
#include "core/db/DataSetModel.h"
#include "core/dm/UseLog.h"
#include "tests/harness/DbTest.h"

#include <QItemSelectionModel>
#include <gtest/gtest.h>

namespace {

class Query : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The four decimals of price show in its text form: 8 becomes "8.0000", which the bound
        // value test relies on.
        exec("create table goods (code varchar(20) primary key, name text, qty double precision, price numeric(19,4))");
        // B2 has quantity 0 so that the condition qty > 0 leaves out exactly one row, in the
        // filter test and the update test.
        exec("insert into goods values ('A1','阿莫西林',10,12.5),('B2','维生素C',0,3.3),('C3','板蓝根',5,8)");
    }
};

TEST_F(Query, OpenReadsFieldsWithoutRegardToCase)
{
    TMyADOQuery q;
    q.Close();
    q.SQL.Clear();
    // PostgreSQL folds the unquoted alias to p_id, so the lookup of "P_ID" succeeds only because
    // case is ignored.
    q.SQL.Add("select code as P_ID, name, qty, price");
    q.SQL.Add("from goods order by code");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(q.FieldByName("P_ID").AsString(), "A1");
    EXPECT_EQ(q.FieldByName("p_id").AsString(), "A1");
    EXPECT_EQ(q.FieldByName("NAME").AsString(), QStringLiteral("阿莫西林"));
    EXPECT_EQ(q.FieldByName("Price").AsCurrency().ToString(2), "12.50");
    EXPECT_DOUBLE_EQ(q.FieldByName("qty").AsFloat(), 10.0);
    EXPECT_THROW(q.FieldByName("nope"), EDatabaseError);
}

TEST_F(Query, NavigatesLikeADataset)
{
    auto q = open("select code from goods order by code");
    EXPECT_TRUE(q->Bof());
    EXPECT_EQ(q->RecNo(), 1);
    QStringList seen;
    for (q->First(); !q->Eof(); q->Next()) seen << q->FieldByName("code").AsString();
    EXPECT_EQ(seen, QStringList({"A1", "B2", "C3"}));
    q->Last();
    EXPECT_EQ(q->FieldByName("code").AsString(), "C3");
    // Last stands on the final row and not behind it. The loop above ended because Next went past
    // C3, and only that step makes Eof true.
    EXPECT_FALSE(q->Eof());
    q->Prior();
    EXPECT_EQ(q->RecNo(), 2);
    // An empty result is at its start and its end at once, and its RecNo is 0 because real rows
    // count from 1.
    auto empty = open("select code from goods where false");
    EXPECT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->Bof());
    EXPECT_EQ(empty->RecNo(), 0);
}

// A result many times longer than the blocks its values are held in reads every value in its place,
// whichever way it was read: plain, with a value bound, grouped, a page at a time, or handed over
// whole; a filter and Locate see every row too.
TEST_F(Query, LongResultsHoldEveryValueInItsPlaceWhicheverWayTheyAreRead)
{
    // 23457 rows of three columns make 70371 values, which is four times 16384 with 4835 left
    // over.
    const int rows = 23457; // three columns: more than four blocks of values, the last one partly filled
    const QString plain = QStringLiteral("select g as n, 'c' || g as code, g * 2 as twice from generate_series(1, %1) g");
    struct Route {
        const char* name;
        QString text;
        int pageSize;
    };
    // The routes differ in how the rows arrive, not in what they hold. Grouping by n and code
    // leaves one row for each n, so the sum of twice is still 2 * n. Pages of 7001 rows carry
    // 21003 values, so page borders and multiples of 16384 fall in different places, and the last
    // page is short with 2454 rows.
    const Route routes[] = {
        {"plain", plain.arg(rows) + QStringLiteral(" order by g"), 0},
        {"bound", plain.arg(QStringLiteral(":v0")) + QStringLiteral(" order by g"), 0},
        {"grouped", QStringLiteral("select n, code, sum(twice) as twice from (%1) x group by n, code order by n")
                        .arg(plain.arg(QStringLiteral(":v0"))), 0},
        {"paged", plain.arg(QStringLiteral(":v0")) + QStringLiteral(" order by g"), 7001},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        TMyADOQuery q;
        q.PageSize = r.pageSize;
        q.SQL.Add(r.text);
        // The plain route has its row count written into the text, so there is no parameter to
        // fill.
        if (r.text.contains(QLatin1String(":v0"))) q.Param("v0", rows);
        q.Open();
        while (q.CanFetchMore()) q.FetchMore();
        ASSERT_EQ(q.RecordCount(), rows);
        qint64 sum = 0;
        // Bad rows are counted instead of checked one by one, so a misplaced block gives one
        // failure and not thousands.
        int wrong = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            const int n = q.FieldByName("n").AsInteger();
            // The rows are ordered by n from 1 upwards, so n must equal RecNo; a value shifted by
            // a single cell breaks at least one of the three comparisons.
            if (n != q.RecNo() || q.FieldByName("code").AsString() != QStringLiteral("c%1").arg(n) ||
                q.FieldByName("TWICE").AsInt64() != 2 * n)
                ++wrong;
            sum += n;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(sum, qint64(rows) * (rows + 1) / 2);
        // RawValue counts rows from 0. 16384 / 3 is 5461, and that row's three values have the
        // positions 16383, 16384 and 16385, so it lies across the 16384 mark; its n is 5462.
        EXPECT_EQ(q.RawValue(16384 / 3, 0).toInt(), 16384 / 3 + 1);
        q.Last();
        EXPECT_EQ(q.FieldByName("code").AsString(), QStringLiteral("c%1").arg(rows));
        ASSERT_TRUE(q.Locate("code", QStringLiteral("c20000")));
        EXPECT_EQ(q.RecNo(), 20000);
        // Of the 23457 rows only 5000, 10000, 15000 and 20000 divide evenly, as 25000 is past the
        // end.
        q.SetFilter([](const TMyADOQuery& d) { return d.FieldByName("n").AsInteger() % 5000 == 0; });
        q.SetFiltered(true);
        QStringList kept;
        for (q.First(); !q.Eof(); q.Next()) kept << q.FieldByName("code").AsString();
        EXPECT_EQ(kept, QStringList({"c5000", "c10000", "c15000", "c20000"}));
    }

    // Values handed over whole are read as given, and a later Open reads afresh.
    QVector<QVariant> cells;
    // The cells form one flat list, row after row in the order of the column names, so its length
    // must be the row count times three.
    for (int n = 1; n <= rows; ++n) cells << n << QStringLiteral("c%1").arg(n) << 2 * n;
    TMyADOQuery given;
    given.LoadResult({"n", "code", "twice"}, cells, rows);
    given.Last();
    EXPECT_EQ(given.FieldByName("twice").AsInteger(), 2 * rows);
    EXPECT_EQ(given.RawValue(20000, 1).toString(), QStringLiteral("c20001"));
    given.SQL.Add("select code from goods order by code");
    given.Open();
    ASSERT_EQ(given.RecordCount(), 3);
    given.Last();
    EXPECT_EQ(given.FieldByName("code").AsString(), "C3");
}

TEST_F(Query, BoundValuesAreStoredAsGiven)
{
    // The text holds a quote, a semicolon, a comment mark, a dollar quote and something that looks
    // like a parameter. It comes back unchanged only if it is never made part of the statement and
    // its ":v1" is not replaced in turn.
    const QString nasty = QStringLiteral("O'Brien\"; drop table goods; -- 药 :v1 $$");
    exec("insert into goods(code, name) values (:v0, :v1)", {"X9", nasty});
    EXPECT_EQ(scalar("select name from goods where code = :v0", {"X9"}).toString(), nasty);
    EXPECT_EQ(scalar("select count(*) from goods").toInt(), 4);
    // Named parameters, one used twice, and a cast beside them.
    TMyADOQuery q;
    // A1 matches by its code and C3 by its price text, which gives 2. The "::text" must not be
    // taken for a parameter called text.
    q.SQL.Add("select count(*)::int as n from goods where code = :c or name = :c or price::text = :p");
    q.Param("c", "A1").Param("p", "8.0000");
    q.Open();
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 2);
}

TEST_F(Query, ExecSQLReturnsRowsAffected)
{
    TMyADOQuery q;
    q.SQL.Add("update goods set qty = qty + 1 where qty > :v0");
    q.Param("v0", 0);
    // The quantities 10 and 5 are above 0 and that of B2 is not, so two rows change.
    EXPECT_EQ(q.ExecSQL(), 2);
    EXPECT_EQ(q.RowsAffected, 2);
    q.Close();
    q.SQL.Clear();
    q.SQL.Add("delete from goods where code = :v0");
    q.Param("v0", "none");
    EXPECT_EQ(q.ExecSQL(), 0);
}

TEST_F(Query, ClearingTheTextForgetsParametersAndCloseResets)
{
    TMyADOQuery q;
    q.SQL.Add("select * from goods where code = :v0");
    q.Param("v0", "A1");
    q.Open();
    EXPECT_TRUE(q.Active());
    q.Close();
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(q.RecordCount(), 0);
    // Were the old value kept, the second statement would quietly run with A1, since it uses the
    // same parameter name.
    q.SQL.Clear();
    EXPECT_EQ(q.Parameters.Count(), 0);
    q.SQL.Add("select * from goods where code = :v0");
    EXPECT_THROW(q.Open(), EDatabaseError);   // a parameter without a value is an error, not NULL
}

TEST_F(Query, OpenClearsAFilterLeftByAnEarlierUse)
{
    TMyADOQuery q;
    q.SQL.Add("select code, qty from goods order by code");
    q.Open();
    q.SetFilter([](const TMyADOQuery& d) { return d.FieldByName("qty").AsFloat() > 0; });
    q.SetFiltered(true);
    // Under a filter RecordCount counts the rows that pass, and Next steps from A1 straight to C3.
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("code").AsString(), "A1");
    q.Next();
    EXPECT_EQ(q.FieldByName("code").AsString(), "C3");
    q.Close();
    // Close keeps the statement text, so the same query can be opened again without adding it
    // anew.
    q.Open();
    EXPECT_FALSE(q.Filtered());
    EXPECT_EQ(q.RecordCount(), 3);
}

TEST_F(Query, LocateFindsRows)
{
    auto q = open("select code, name, price from goods order by code");
    EXPECT_TRUE(q->Locate("name", QStringLiteral("板蓝根")));
    EXPECT_EQ(q->FieldByName("code").AsString(), "C3");
    // Field names are split at the semicolon and paired with the values in order. The cursor
    // stands on C3 here, so the search must also reach rows before the current one.
    EXPECT_TRUE(q->Locate("code;price", {"A1", 12.5}));
    EXPECT_EQ(q->RecNo(), 1);
    // "b" finds "B2" only with both options together: one ignores the case, the other accepts the
    // beginning of a value.
    EXPECT_TRUE(q->Locate("code", "b", int(LocateOption::CaseInsensitive) | int(LocateOption::PartialKey)));
    EXPECT_EQ(q->FieldByName("code").AsString(), "B2");
    EXPECT_FALSE(q->Locate("code", "Z"));
}

TEST_F(Query, MasterFieldsFillMatchingParameters)
{
    // The master's code field replaces the A1 given by Param, so B2 is updated. newqty has no
    // field of that name in the master and keeps its 42, and the field other matches no parameter.
    // The master is declared first because detail holds a plain pointer to it.
    auto master = open("select 'B2'::text as code, 99 as other");
    TMyADOQuery detail;
    detail.DataSource = master.get();
    detail.SQL.Add("update goods set qty = :newqty where code = :code");
    detail.Param("newqty", 42).Param("code", "A1");
    EXPECT_EQ(detail.ExecSQL(), 1);
    EXPECT_EQ(scalar("select qty from goods where code = 'B2'").toDouble(), 42.0);
    EXPECT_EQ(scalar("select qty from goods where code = 'A1'").toDouble(), 10.0);
}

// The log row is written by the program's own log writer inside the save, so the rollback takes it
// with the save's other rows (a writer on a connection of its own would leave it behind).
TEST_F(Query, FailedSaveLeavesNothingIncludingItsLogRow)
{
    const QString logText = QStringLiteral("添加商品：N1");
    try {
        InTransaction([&] {
            TMyADOQuery q;
            q.SQL.Add("insert into goods(code, name) values (:v0, :v1)");
            q.Param("v0", "N1").Param("v1", "new");
            q.ExecSQL();
            WriteUseLog(logText);
            // Seeing the row here shows that the zero count after the rollback comes from the
            // rollback and not from a log that was never written.
            EXPECT_EQ(scalar("select count(*) from UseLog where Content = :v0", {logText}).toInt(), 1)
                << "the row is written before the failure";
            TMyADOQuery last;
            last.SQL.Add("insert into goods(code) values ('A1')");   // duplicate key
            last.ExecSQL();
        });
        FAIL() << "the save should have failed";
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(e.Message().isEmpty());
    }
    EXPECT_FALSE(RmoHelper->InTransaction());
    EXPECT_EQ(scalar("select count(*) from goods where code = 'N1'").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from UseLog where Content = :v0", {logText}).toInt(), 0);
    // The same save without the failing statement keeps both.
    InTransaction([&] {
        TMyADOQuery q;
        q.SQL.Add("insert into goods(code, name) values ('N2', 'new')");
        q.ExecSQL();
        WriteUseLog(QStringLiteral("保存商品：N2"));
    });
    EXPECT_EQ(scalar("select count(*) from UseLog where Content = '保存商品：N2'").toInt(), 1);
}

// A NUL character (pasted, or read from a file) never reaches the server: the save is refused
// with the program's message and rolls back.
TEST_F(Query, TextWithANulCharacterIsRefusedWithAMessage)
{
    try {
        InTransaction([&] {
            TMyADOQuery q;
            q.SQL.Add("insert into goods(code, name) values (:v0, :v1)");
            // This first row is valid, so its absence at the end shows that the refusal undoes the
            // whole save and not just the bad statement.
            q.Param("v0", "N2").Param("v1", "ok");
            q.ExecSQL();
            // Clearing the text also drops the parameters, so v0 and v1 both need values again.
            q.SQL.Clear();
            q.SQL.Add("insert into goods(code, name) values (:v0, :v1)");
            q.Param("v0", "N3").Param("v1", QString(QStringLiteral("阿莫") + QChar(0) + QStringLiteral("西林")));
            q.ExecSQL();
        });
        FAIL() << "the save should have failed";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8(TextWithNulMessage));
    }
    EXPECT_EQ(scalar("select count(*) from goods where code in ('N2', 'N3')").toInt(), 0);
}

TEST_F(Query, NestedTransactionsUseSavepoints)
{
    RmoHelper->BeginTrans();
    exec("insert into goods(code) values ('N1')");
    // BeginTrans returns the new depth, so the inner level is 2.
    EXPECT_EQ(RmoHelper->BeginTrans(), 2);
    TMyADOQuery bad;
    bad.SQL.Add("insert into goods(code) values ('A1')");
    EXPECT_THROW(bad.ExecSQL(), EDatabaseError);
    // After an error PostgreSQL refuses further statements until a rollback. This one goes back
    // only to the inner level, so N1 stays and the insert of N2 can run.
    RmoHelper->RollbackTrans();
    exec("insert into goods(code) values ('N2')");
    RmoHelper->CommitTrans();
    EXPECT_EQ(scalar("select count(*) from goods where code in ('N1','N2')").toInt(), 2);
}

TEST_F(Query, ModelFollowsTheDataset)
{
    auto q = open("select code, price from goods order by code");
    TDataSetModel model(q.get());
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, FieldNameRole).toString(), "price");
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), "C3");
    QItemSelectionModel sel(&model);
    // The selection must be followed before the current index changes, as that change is what
    // moves the dataset to B2, row 1 counted from 0.
    model.FollowSelection(&sel);
    sel.setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(q->FieldByName("code").AsString(), "B2");
}

TEST(Placeholders, SkipLiteralsCastsAndBodies)
{
    QStringList names;
    // Colons in literals, quoted names, casts, dollar bodies and comments are left alone. The line
    // comment ends at the line break, so the :p1 after it counts. names gets an entry for each use
    // in order, so p1 appears twice.
    const QString out = TranslatePlaceholders(
        "select ':x', \"a:b\", v::int, $$ :y $$, $t$ :z $t$ -- :c\n, :p1, /* :q */ :p2, :p1", &names);
    EXPECT_EQ(names, QStringList({"p1", "p2", "p1"}));
    EXPECT_TRUE(out.contains("v::int"));
    EXPECT_TRUE(out.contains("':x'"));
}

} // namespace
