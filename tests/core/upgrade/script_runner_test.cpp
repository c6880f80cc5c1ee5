// The script runner: batches separated by "GO" lines, the text after the last one, failures.

#include "core/db/ScriptRunner.h"
#include "tests/harness/DbTest.h"

#include <QSqlQuery>

using namespace yytest;

// Needs no database: the splitter takes text and returns a list. The expected batches show its
// rules: a batch ends in "\n" even where the script's last line has none, and "\r\n" comes out as
// "\n".
TEST(ScriptBatches, SplitOnLinesHoldingOnlyGo)
{
    struct Case {
        const char* what;
        const char* script;
        QStringList batches;
    };
    const Case cases[] = {
        {"text after the last GO is a batch", "select 1\nGO\nselect 2", {"select 1\n", "select 2\n"}},
        {"lower case between blanks", "select 1\n  go \nselect 2\nGO\n", {"select 1\n", "select 2\n"}},
        {"GO followed by a semicolon is text", "select 1\nGO;\nselect 2\n", {"select 1\nGO;\nselect 2\n"}},
        {"GO inside a line is text", "select 'GO'\nGO\n", {"select 'GO'\n"}},
        {"Windows line ends", "select 1\r\nGo\r\nselect 2\r\n", {"select 1\n", "select 2\n"}},
        {"comment-only and empty batches are dropped", "-- header\n\nGO\nGO\nselect 1\nGO\n  -- end\n", {"select 1\n"}},
        {"semicolons stay inside their batch",
         "create function f() returns int language plpgsql as $$\nbegin\n  return 1;\nend;\n$$\nGO\n",
         {"create function f() returns int language plpgsql as $$\nbegin\n  return 1;\nend;\n$$\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares whole lists, so the number of batches, their order and their line ends must all
        // match.
        EXPECT_EQ(SplitScriptBatches(QString::fromUtf8(c.script)), c.batches);
    }
}

class ScriptRunner : public DbTest {};

// The splitting alone; it shares the suite, and so the fixture, of the runs below.
TEST_F(ScriptRunner, SplitsOnGoLines)
{
    // The padded "  go  " ends batch 0. "GO;" is plain text, so batch 1 runs from "select 1;"
    // through "select 2", and "select 3" is left as batch 2.
    const QString script = "create function f() returns int as $$ begin return 1; end; $$ language plpgsql;\n"
                           "  go  \n"
                           "select 1;\nGO;\nselect 2\nGO\n\nselect 3";
    const QStringList batches = SplitScriptBatches(script);
    // Must be an ASSERT, because the lines below index up to batches[2].
    ASSERT_EQ(batches.size(), 3);
    EXPECT_TRUE(batches[1].contains("GO;"));   // "GO;" does not end a batch
    EXPECT_TRUE(batches[2].contains("select 3"));  // text after the last GO runs
}

TEST_F(ScriptRunner, RunsEveryBatchIncludingTheTextAfterTheLastGo)
{
    // The function body holds semicolons, so it has to reach the server as one batch. probe_add(1)
    // then inserts 1 and 2, and the unterminated last batch adds 10.
    const QString script =
        QStringLiteral("create table probe (n int)\nGO\n"
                       "create function probe_add(v int) returns void language plpgsql as $$\nbegin\n"
                       "  insert into probe values (v);\n  insert into probe values (v + 1);\nend;\n$$\ngo\n"
                       "select probe_add(1)\nGO\n"
                       "insert into probe values (10)");
    QStringList errors;
    EXPECT_TRUE(RunScriptMemo(db(), script, &errors)) << qPrintable(errors.join('\n'));
    // Losing the text after the last GO would give "1,2" here. The order by inside string_agg
    // keeps the result independent of row order.
    EXPECT_EQ(scalar("select string_agg(n::text, ',' order by n) from probe").toString(), QStringLiteral("1,2,10"));
}

TEST_F(ScriptRunner, AFailedBatchIsReportedAndTheOthersStillRun)
{
    QStringList errors;
    EXPECT_FALSE(RunScriptMemo(db(),
                               QStringLiteral("create table probe (n int)\nGO\nselect * from no_such_table\nGO\n"
                                              "insert into probe values (1)\nGO\n"),
                               &errors));
    ASSERT_EQ(errors.size(), 1);
    // Batch numbers in messages count from 1: the create is batch 1, the failing select batch 2.
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("batch 2: "))) << qPrintable(errors[0]);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("no_such_table"))) << qPrintable(errors[0]);
    // The one row comes from batch 3, which proves that the run went on past the failure.
    EXPECT_EQ(scalar("select count(*) from probe").toInt(), 1);
}

TEST_F(ScriptRunner, InsideATransactionTheRunStopsAtTheFailure)
{
    // Created before the transaction opens, so the rollback leaves the table in place for the
    // final count.
    exec("create table probe (n int)");
    ASSERT_TRUE(db().transaction());
    QStringList errors;
    EXPECT_FALSE(RunScriptMemo(db(),
                               QStringLiteral("insert into probe values (1)\nGO\nselect 1/0\nGO\n"
                                              "insert into probe values (2)\nGO\ninsert into probe values (3)\n"),
                               &errors));
    // PostgreSQL refuses further queries in a failed transaction until it is rolled back, so this
    // must come before scalar().
    db().rollback();
    // Had the run gone on, batches 3 and 4 would have failed too in the aborted transaction and
    // added their own errors.
    ASSERT_EQ(errors.size(), 1) << qPrintable(errors.join('\n'));
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("batch 2: "))) << qPrintable(errors[0]);
    // Batch 1 did insert its row, but the rollback undid it.
    EXPECT_EQ(scalar("select count(*) from probe").toInt(), 0);
}
