// Schema versions and the upgrade steps: the login's loop, failures, the maintenance run and
// the renumbering of operator codes.

#include "core/auth/RightsCatalogue.h"
#include "core/db/ScriptRunner.h"
#include "core/upgrade/SchemaUpgrade.h"
#include "appkit/upgrade/TF_SET_UpdateDB.h"
#include "tests/core/schema/SchemaCatalog.h"
#include "tests/core/schema/ScratchDatabase.h"
#include "tests/harness/DbTest.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace yytest;

namespace {

// Reads one value: the first column of the first row. A failing query and an empty result both
// record a test failure and give an invalid QVariant. ADD_FAILURE does not stop the test, so the
// caller goes on with what that converts to, 0 for toInt().
QVariant Scalar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        ADD_FAILURE() << qPrintable(sql) << ": " << qPrintable(q.lastError().text());
        return QVariant();
    }
    return q.value(0);
}

// A failing statement marks the test as failed but does not end it, so checks further down may
// fail as a consequence. Look at the first message in the output, which carries the SQL text and
// the database's error.
void Exec(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) ADD_FAILURE() << qPrintable(sql) << ": " << qPrintable(q.lastError().text());
}

// The order by matters: the result is compared as a list with Range(), which ascends. A query that
// fails gives an empty list.
QList<int> Versions(QSqlDatabase db)
{
    QList<int> v;
    QSqlQuery q(db);
    q.exec(QStringLiteral("select D_VER from Data_ver order by D_VER"));
    while (q.next())
        v << q.value(0).toInt();
    return v;
}

// Both ends are included, so Range(12, 14) is 12, 13, 14. When from is greater than to, the list
// is empty.
QList<int> Range(int from, int to)
{
    QList<int> r;
    for (int i = from; i <= to; ++i)
        r << i;
    return r;
}

// ASSERT_TRUE can only be used in a function returning void, and on failure it leaves this helper,
// not the test that called it.
void LoadBase(QSqlDatabase db)
{
    QStringList errors;
    ASSERT_TRUE(RunScriptMemo(db, BaseTemplateScript(), &errors)) << qPrintable(errors.join('\n'));
}

} // namespace

// Adds nothing to DbTest; it gives these tests their suite name and db(). They start from a schema
// at SchemaVersion, while the UpgradeFromBase tests load the base template, which stands at
// version 11, into a scratch database of their own.
class Upgrade : public DbTest {};

TEST_F(Upgrade, AnAccountSetAtTheCurrentVersionRunsNoStep)
{
    const QList<int> before = Versions(db());
    const LoginUpgradeResult r = RunLoginUpgrade(db());
    EXPECT_TRUE(r.ok) << qPrintable(r.error);
    EXPECT_TRUE(r.stepsRun.isEmpty());
    EXPECT_EQ(r.fromVersion, SchemaVersion);
    EXPECT_EQ(r.toVersion, SchemaVersion);
    EXPECT_EQ(Versions(db()), before);
}

TEST_F(Upgrade, AnAccountSetAt40RunsTheStepsFrom41OverItsExistingSchema)
{
    // Only the version rows go; the tables keep their later columns. The login therefore takes the
    // account set for version 40 and repeats the later steps over a schema that already has what
    // they add.
    Exec(db(), QStringLiteral("delete from Data_ver where D_VER > 40"));
    // 55 is a marker: a step that wrote the column's first value again would replace it, and the
    // last check would show that.
    Exec(db(), QStringLiteral("update Users set yhje = 55"));
    const LoginUpgradeResult r = RunLoginUpgrade(db());
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    EXPECT_EQ(r.stepsRun, Range(41, SchemaVersion));
    // The rows 11 to 40 were left in place and the run adds the others back, one for each step.
    EXPECT_EQ(Versions(db()), Range(11, SchemaVersion));
    // The columns exist already, so their first values are not written again.
    EXPECT_EQ(Scalar(db(), QStringLiteral("select yhje::int from Users")).toInt(), 55);
}

// The full path from the base template. The base records version 11 itself, so the first step to
// run is 12 and the number of steps is SchemaVersion - 11.
TEST(UpgradeFromBase, AnAccountSetAt11RunsEveryStepAndRecordsEach)
{
    ScratchDatabase scratch(QStringLiteral("upgrade_from11"));
    LoadBase(scratch.db());
    const LoginUpgradeResult r = RunLoginUpgrade(scratch.db());
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    EXPECT_EQ(r.fromVersion, 11);
    EXPECT_EQ(r.toVersion, SchemaVersion);
    EXPECT_EQ(r.stepsRun, Range(12, SchemaVersion));
    EXPECT_EQ(r.stepsRun.size(), SchemaVersion - 11);
    EXPECT_EQ(Versions(scratch.db()), Range(11, SchemaVersion));
    // CompareColumns returns one text per difference from the expected columns, so an empty list
    // means the upgraded base has the same columns as the catalogue for this version.
    const QStringList problems = CompareColumns(scratch.db(), SchemaVersion);
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join('\n'));
    // Each of these tables must end with exactly one row; a step that inserted its row twice, or
    // not at all, would show here.
    for (const char* table : {"tmc", "SMS_SYS", "Member_JF"})
        EXPECT_EQ(Scalar(scratch.db(), QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(), 1)
            << table;
}

// The rows go in before the upgrade, while the tables still have their base columns. The inserts
// can therefore name base columns only, and what the steps add later must be filled in for rows
// that already exist.
TEST(UpgradeFromBase, StepsGiveExistingRowsTheirFirstValues)
{
    ScratchDatabase scratch(QStringLiteral("upgrade_first_values"));
    QSqlDatabase db = scratch.db();
    LoadBase(db);
    Exec(db, QStringLiteral("insert into CustomerBasic (C_ID, C_Name) values ('C1', '客户')"));
    Exec(db, QStringLiteral("insert into ProvideBasic (Provide_id, Provide_Name) values ('G1', '供应商')"));
    Exec(db, QStringLiteral("insert into Member_Type (M_T_Name, Dzl, M_T_Jf) values ('金卡', 0.9, 1)"));
    // The two shelf lives take different branches: 0 must become flag 0 with the text 无, and 30
    // must become flag 1 with the text 30天.
    Exec(db,
         QStringLiteral(
             "insert into PartBasic (P_ID, P_Name, P_Useful_Life) values ('P0', '无期限', 0), ('P30', '有期限', 30)"));
    Exec(db, QStringLiteral("insert into Member (M_ID, M_Name) values ('M1', '有消费'), ('M2', '无消费')"));
    // Only the first two rows may count for M1, and the later of them, 2024-03-01, is the expected
    // date. The CK document of April and the LS document of May with Zt 2 are newer, so a step
    // that ignored the prefix or the kind would pick one of them. M2 has no document and must stay
    // null.
    Exec(db, QStringLiteral("insert into StockChange (id, Zt, DW_ID, Date_Time) values"
                            " ('LS20240105010001', 4, 'M1', '2024-01-05 10:00:00'),"
                            " ('LS20240301010001', 5, 'M1', '2024-03-01 09:00:00'),"
                            " ('CK20240401010001', 4, 'M1', '2024-04-01 09:00:00'),"
                            " ('LS20240501010001', 2, 'M1', '2024-05-01 09:00:00')"));
    Exec(db, QStringLiteral("insert into Settlement (Settlement, S_Money) values ('现金', 100)"));
    Exec(db, QStringLiteral("insert into Often (Form, Sender, Caption, zt) values ('F1', 'B1', '快捷', 1)"));

    const LoginUpgradeResult r = RunLoginUpgrade(db);
    ASSERT_TRUE(r.ok) << qPrintable(r.error);

    struct Case {
        const char* query;
        const char* expected;
    };
    // Several columns are joined into one text with ||, which gives null as soon as one part is
    // null. A single column left without its first value therefore fails the whole comparison. The
    // ::int casts keep stored decimals out of the text.
    const Case cases[] = {
        {"select xszk::int || '/' || mr || '/' || mrsj from CustomerBasic", "1/0/0"},
        {"select mr from ProvideBasic", "0"},
        {"select sx::int || '/' || xx::int || '/' || sjbz from Member_Type", "0/0/无"},
        {"select P_Useful_Life_zt || '/' || P_Useful_Life_bz || '/' || TM_sl || '/' || Kc_SP || '/' || P_jf || '/' || "
         "P_jf_zt"
         " from PartBasic where P_ID = 'P0'",
         "0/无/0/0/0/0"},
        {"select P_Useful_Life_zt || '/' || P_Useful_Life_bz from PartBasic where P_ID = 'P30'", "1/30天"},
        // The latest counter sale or return of the member; other documents and kinds do not count.
        {"select End_Rq from Member where M_ID = 'M1'", "2024-03-01 09:00:00"},
        {"select coalesce(End_Rq, '<null>') from Member where M_ID = 'M2'", "<null>"},
        {"select SrSMS_ZT || '/' || zdsj from Member where M_ID = 'M2'", "/0"},
        {"select dqje::int from Settlement", "0"},
        {"select jf from Part_Class", "0"},
        {"select count(*) from Often", "0"}, // step 12 empties the shortcuts once
    };
    for (const Case& c : cases) {
        // Adds the query to each failure message, since the cases share one assertion.
        SCOPED_TRACE(c.query);
        EXPECT_EQ(Scalar(db, QString::fromUtf8(c.query)).toString(), QString::fromUtf8(c.expected));
    }
}

TEST(UpgradeFromBase, AFailingStepIsNotRecordedAndRunsAgainNextTime)
{
    ScratchDatabase scratch(QStringLiteral("upgrade_failing"));
    QSqlDatabase db = scratch.db();
    LoadBase(db);
    // The trigger below fires for each row, so without at least one customer the update in step 15
    // would touch nothing and the step would succeed.
    Exec(db, QStringLiteral("insert into CustomerBasic (C_ID, C_Name) values ('C1', '客户')"));
    // Step 15 sets the new discount rate on every customer; make that update fail.
    Exec(db, QStringLiteral("create function refuse() returns trigger language plpgsql as"
                            " $$ begin raise exception 'customers are locked'; end $$"));
    Exec(db, QStringLiteral(
                 "create trigger refuse_update before update on CustomerBasic for each row execute function refuse()"));

    // The login's loop stops at the first failure: steps 12 to 14 are done and recorded, 15 fails,
    // and nothing after it is tried. toVersion is then the last step that succeeded, 14.
    const LoginUpgradeResult first = RunLoginUpgrade(db);
    EXPECT_FALSE(first.ok);
    EXPECT_EQ(first.stepsRun, Range(12, 14));
    EXPECT_EQ(first.toVersion, 14);
    // The error must name the step and also pass on the database's own text, here the message
    // raised by the trigger.
    EXPECT_TRUE(first.error.contains(QStringLiteral("第15步"))) << qPrintable(first.error);
    EXPECT_TRUE(first.error.contains(QStringLiteral("customers are locked"))) << qPrintable(first.error);
    EXPECT_EQ(Versions(db), Range(11, 14));
    // Nothing of the failed step stays: its column is gone with it.
    EXPECT_EQ(Scalar(db, QStringLiteral("select count(*) from information_schema.columns"
                                        " where table_name = 'customerbasic' and column_name = 'xszk'"))
                  .toInt(),
              0);

    Exec(db, QStringLiteral("drop trigger refuse_update on CustomerBasic"));
    // The same call again, with no repair in between apart from the dropped trigger. The highest
    // recorded version is 14, so the run resumes at 15 and does not repeat 12 to 14.
    const LoginUpgradeResult second = RunLoginUpgrade(db);
    ASSERT_TRUE(second.ok) << qPrintable(second.error);
    EXPECT_EQ(second.stepsRun, Range(15, SchemaVersion));
    EXPECT_EQ(Versions(db), Range(11, SchemaVersion));
    EXPECT_EQ(Scalar(db, QStringLiteral("select xszk::int from CustomerBasic")).toInt(), 1);
}

TEST_F(Upgrade, Step41GivesLongOperatorCodesTwoDigitsAndNeverACodeTwice)
{
    struct Case {
        const char* what;
        QStringList before; // codes in row order
        QStringList after;
    };
    // These cases follow one rule: codes of one or two characters stay, and a longer one takes its
    // row number, moving up while that code is held. In {"02", "abcd", "03"} the long code is in
    // row 2; 02 and 03 are held, so it becomes 04. The free 01 is not used, because the search
    // starts at the row number and not at 1. "0003" becomes 01 from its row, not from its digits.
    const Case cases[] = {
        {"long codes take the row counter", {"abcdef", "02", "abc"}, {"01", "02", "03"}},
        {"a held code is skipped", {"abc", "01"}, {"02", "01"}},
        {"a held code later in the rows is skipped", {"02", "abcd", "03"}, {"02", "04", "03"}},
        {"two long codes", {"abc", "abd"}, {"01", "02"}},
        {"a code renumbered earlier is not given twice", {"03", "01", "xyz", "02"}, {"03", "01", "04", "02"}},
        {"short codes stay", {"01", "7", "02"}, {"01", "7", "02"}},
        {"four digits", {"0003"}, {"01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Codes left over from the previous case would count as held and shift the expected
        // numbers.
        Exec(db(), QStringLiteral("delete from Users"));
        for (int i = 0; i < c.before.size(); ++i) {
            QSqlQuery q(db());
            q.prepare(QStringLiteral("insert into Users (id, U_Name) values (:v0, :v1)"));
            q.bindValue(QStringLiteral(":v0"), c.before[i]);
            // The step rewrites id, so the name op0, op1 and so on is what identifies a row
            // afterwards.
            q.bindValue(QStringLiteral(":v1"), QStringLiteral("op%1").arg(i));
            ASSERT_TRUE(q.exec()) << qPrintable(q.lastError().text());
        }
        UpgradeRun run;
        run.db = db();
        // Calls the step directly, without the login's loop, so the recorded versions play no part
        // and the step can be repeated for each case.
        ASSERT_TRUE(UpgradeDatabaseStep(41, run)) << qPrintable(run.errors.join('\n'));
        QStringList after;
        for (int i = 0; i < c.before.size(); ++i)
            after << Scalar(db(), QStringLiteral("select id from Users where U_Name = 'op%1'").arg(i)).toString();
        EXPECT_EQ(after, c.after);
        // As many different codes as rows: no two operators have ended up with the same code.
        EXPECT_EQ(Scalar(db(), QStringLiteral("select count(distinct id) from Users")).toInt(), c.before.size());
    }
}

TEST_F(Upgrade, Step41WithEveryTwoDigitCodeHeldLeavesTheLongCodeAlone)
{
    Exec(db(), QStringLiteral("delete from Users"));
    // generate_series gives 0 to 99 and lpad fills to two characters, so 7 becomes 07 and the
    // codes 00 to 99 are taken. For the long code there is nothing left to find; the search has to
    // end, and the step must still report success.
    Exec(db(),
         QStringLiteral(
             "insert into Users (id, U_Name) select lpad(g::text, 2, '0'), 'op' || g from generate_series(0, 99) g"));
    Exec(db(), QStringLiteral("insert into Users (id, U_Name) values ('abcdef', 'last')"));
    UpgradeRun run;
    run.db = db();
    ASSERT_TRUE(UpgradeDatabaseStep(41, run)) << qPrintable(run.errors.join('\n'));
    EXPECT_EQ(Scalar(db(), QStringLiteral("select id from Users where U_Name = 'last'")).toString(),
              QStringLiteral("abcdef"));
}

// The repair screens' own rights start as the positions that guarded the same screens: no operator
// gains or loses a repair screen by the upgrade, and deleting a quotation starts denied.
TEST_F(Upgrade, Step69GivesTheRepairRightsOfTheScreensTheyGuardedBefore)
{
    struct Case {
        const char* what;
        QVariant kcBefore;    // U_Kc (null: none saved)
        QVariant setupBefore; // U_Setup
        const char* kcAfter;
        const char* setupAfter;
    };
    // In the extended U_Kc strings, positions 19 to 24 repeat positions 1 to 6 and position 25 is
    // 0. With 1, 2, 5 and 6 denied the added part is 0011000. In U_Setup the new position 22
    // repeats position 8. The short "10" is first filled with 1 to 18 characters, then gets
    // 1011110; "1111111" ends just before position 8, so 22 is allowed. The last case would come
    // out differently if the step derived the added positions again.
    const Case cases[] = {
        {"allowed everything", QString(18, QLatin1Char('1')), QString(21, QLatin1Char('1')),
         "1111111111111111111111110", "1111111111111111111111"},
        {"denied 1, 2, 5 and 6", QStringLiteral("001100111111111111"), QStringLiteral("111111101111111111111"),
         "0011001111111111110011000", "1111111011111111111110"},
        {"denied 3 and 4 only", QStringLiteral("110011111111111111"), QStringLiteral("111111111111111111111"),
         "1100111111111111111100110", "1111111111111111111111"},
        {"a short string: what is missing allows", QStringLiteral("10"), QStringLiteral("1111111"),
         "1011111111111111111011110", "1111111111111111111111"},
        {"nothing saved: left as it is", QVariant(), QVariant(), nullptr, nullptr},
        {"a string of today's length stays", QStringLiteral("0000000000000000001111111"),
         QStringLiteral("0000000000000000000001"), "0000000000000000001111111", "0000000000000000000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec(db(), QStringLiteral("delete from Users"));
        QSqlQuery q(db());
        q.prepare(QStringLiteral("insert into Users (id, U_Name, U_Kc, U_Setup) values ('02', 'op', :v0, :v1)"));
        // An invalid QVariant is stored as SQL null. The queries below turn null into '-', so that
        // "left as it is" can be told from an empty string.
        q.bindValue(QStringLiteral(":v0"), c.kcBefore);
        q.bindValue(QStringLiteral(":v1"), c.setupBefore);
        ASSERT_TRUE(q.exec()) << qPrintable(q.lastError().text());
        for (int run = 0; run < 2; ++run) { // a second run changes nothing
            // After the first pass the strings have their full length, so the second pass must
            // leave them as they are.
            UpgradeRun r;
            r.db = db();
            ASSERT_TRUE(UpgradeDatabaseStep(69, r)) << qPrintable(r.errors.join('\n'));
            EXPECT_EQ(Scalar(db(), QStringLiteral("select coalesce(U_Kc, '-') from Users")).toString(),
                      c.kcAfter ? QString::fromLatin1(c.kcAfter) : QStringLiteral("-"));
            EXPECT_EQ(Scalar(db(), QStringLiteral("select coalesce(U_Setup, '-') from Users")).toString(),
                      c.setupAfter ? QString::fromLatin1(c.setupAfter) : QStringLiteral("-"));
        }
    }
    // A new operator starts with every right denied, the repair rights among them.
    EXPECT_EQ(DeniedRightsString(RightGroup::Kc), QString(25, QLatin1Char('0')));
    EXPECT_EQ(DeniedRightsString(RightGroup::Setup), QString(22, QLatin1Char('0')));
    // Positions count from 1: the one added to Setup is 22, the last character of a 22-character
    // string. Moving a position would make saved strings grant a different right.
    EXPECT_EQ(Right::Kc_RepairOrder.position, 20);
    EXPECT_EQ(Right::Setup_ServiceItems.position, 22);
}

TEST_F(Upgrade, ProceduresAndTriggersOfEveryStepAreInstalled)
{
    // The procedures that come with the base tables, beside those the steps install.
    const QStringList baseNames{"p_Insert_Table", "p_Delete_T_Table", "p_S_Table",       "p_SelectSP",
                                "p_LoginClear",   "p_exesql",         "p_S_Stock",       "p_Insert_Stock",
                                "p_Update_Stock", "p_S_StockKbSL",    "p_PurchasePrice", "p_S_KHSP",
                                "p_S_GHSSP",      "p_S_SelectGhs",    "p_S_KcMx",        "p_SelectCFsp",
                                "p_SelectCFsp1",  "p_OpenCfKb",       "p_SaveCfKb",      "p_POSMemberSp"};
    // The list joins three sources. Carried names are compared without regard to case, so a
    // procedure spelled differently in two sources is checked once.
    QStringList expected = AllStepProcedureNames() + baseNames;
    for (const QString& carried : CarriedProcedureNames())
        if (!expected.contains(carried, Qt::CaseInsensitive)) expected << carried;

    QStringList missingFiles;
    QStringList notInstalled;
    for (const QString& name : expected) {
        // A name without a script cannot have been installed from one, so it is noted for the skip
        // message and not counted as a failure.
        if (ProcedureScript(name).isEmpty()) {
            missingFiles << name;
            continue;
        }
        // A name may belong to a function or to a trigger, so both catalogues are counted and
        // either one is enough. The names are lowered because PostgreSQL stores unquoted names
        // that way; internal triggers, such as those behind foreign keys, are left out.
        const int found =
            Scalar(db(), QStringLiteral(
                             "select (select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace"
                             "         where n.nspname = current_schema() and p.proname = lower('%1'))"
                             "     + (select count(*) from pg_trigger where not tgisinternal and tgname = lower('%1'))")
                             .arg(name))
                .toInt();
        if (found == 0) notInstalled << name;
    }
    // This check comes before the skip because GTEST_SKIP leaves the test. As a non-fatal check it
    // lets the skip message follow, and the test still counts as failed.
    EXPECT_TRUE(notInstalled.isEmpty()) << "carried but not installed: " << qPrintable(notInstalled.join(", "));
    if (!missingFiles.isEmpty()) GTEST_SKIP() << "no script yet for: " << qPrintable(missingFiles.join(", "));
}

namespace {

// F_S_XS is also the beginning of f_s_xs_th, so a removal that matched only the start of a section
// name would take the wrong one as well. The first section holds non-ASCII text, which must
// survive the rewriting of the file.
QString WriteGridIni(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("Grid.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("[F_S_XS]\r\nDBGridEh1=宽度 80\r\n[f_s_xs_th]\r\nDBGridEh1=1\r\nDBGridEh2=2\r\n[F_KcPd]\r\nDBGridEh1=3\r\n"
            "[F_P_Purchase]\r\nDBGridEh1=4\r\n");
    return path;
}

QString ReadFile(const QString& path)
{
    // Opened without the Text flag, so the \r\n line ends arrive unchanged and are part of the
    // comparison.
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Many values here differ from the first values the steps give, such as xszk 0.95 where a step
// writes 1, or htxsw 3 where it writes 2. A step that wrote its first values again would change
// the data snapshot.
void FillBusinessData(QSqlDatabase db)
{
    Exec(
        db,
        QStringLiteral(
            "insert into CustomerBasic (C_ID, C_Name, xszk, mr, mrsj, C_Money) values ('C1', '客户', 0.95, 1, 2, 40)"));
    Exec(db, QStringLiteral("insert into Member_Type (M_T_Name, Dzl, M_T_Jf, sx, xx, sjbz) values ('金卡', 0.9, 1, "
                            "5000, 1000, '1000-5000')"));
    Exec(db, QStringLiteral("update Sys_Setup set SMS_TX = 0, htxsw = 3, IC = 1, IC_LX = 2, IC_DK = 3, IC_MM = 'k', "
                            "set_xscb = 1, Tm_lx = 1"));
    Exec(db, QStringLiteral("update Users set yhje = 20, id = '01'"));
    Exec(db, QStringLiteral("insert into Users (id, U_Name) values ('02', '李四')"));
    Exec(db, QStringLiteral("update SMS_SYS set SMS_Name = 'acc', hysr = 1"));
    Exec(db, QStringLiteral("update tmc set tm_ms = 1, tm_bs = '28'"));
    // Step 12 empties this table in a login upgrade; in the maintenance run these two rows have to
    // stay.
    Exec(db,
         QStringLiteral("insert into Often (Form, Sender, Caption, zt) values ('TF_S_XS', 'Button1', '销售开单', 1),"
                        " ('TF_S_XS', 'Button1', '销售开单', 2)"));
    // With a life of 30, the step's own values would be flag 1 and 30天. The row holds 0 and 自定
    // instead, so computing them again would show.
    Exec(db,
         QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Useful_Life, P_Useful_Life_zt, P_Useful_Life_bz, Kc_SP)"
                        " values ('P1', '药', 30, 0, '自定', 1)"));
    // End_Rq is older than the counter sale inserted next, dated 2024-01-05; a step that worked
    // out the latest sale again would move it.
    Exec(db, QStringLiteral(
                 "insert into Member (M_ID, M_Name, End_Rq, zdsj) values ('M1', '会员', '2023-01-01 00:00:00', 1)"));
    Exec(db, QStringLiteral("insert into StockChange (id, Zt, DW_ID, Date_Time) values ('LS20240105010001', 4, 'M1', "
                            "'2024-01-05 10:00:00')"));
    Exec(db, QStringLiteral("insert into Settlement (Settlement, S_Money, dqje) values ('现金', 100, 250)"));
    Exec(db, QStringLiteral("insert into khxsje (C_id, P_id, je, dzl) values ('C1', 'P1', 9.5, 1)"));
}

} // namespace

TEST_F(Upgrade, TheMaintenanceDialogChangesNoDataAndKeepsTheShortcuts)
{
    FillBusinessData(db());
    const QStringList before = DataSnapshot(db());
    QTemporaryDir home;
    const QString gridIni = WriteGridIni(home);

    TF_SET_UpdateDB dialog;
    // Must be set before the click, because the run removes sections from this file.
    dialog.setGridIniPath(gridIni);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("升级数据库"));
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("Button1"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("开始升级数据库"));
    {
        MsgBoxScript script;
        // The answer is queued before the click because the message box opens while the click is
        // being handled.
        script.answer(QMessageBox::Ok);
        QTest::mouseClick(button, Qt::LeftButton);
        // An ASSERT and not an EXPECT, since the lines after it read element 0.
        ASSERT_EQ(script.shown().size(), 1);
        EXPECT_EQ(script.shown()[0].caption, QStringLiteral("系统信息"));
        EXPECT_EQ(script.shown()[0].text, QStringLiteral("升级数据库完成！"));
        EXPECT_EQ(script.shown()[0].icon, QMessageBox::Information);
    }
    const QStringList after = DataSnapshot(db());
    EXPECT_EQ(after, before);
    // The saved layouts of the two windows whose grids the steps changed are gone; the others stay.
    EXPECT_EQ(ReadFile(gridIni), QStringLiteral("[F_S_XS]\r\nDBGridEh1=宽度 80\r\n[F_P_Purchase]\r\nDBGridEh1=4\r\n"));
    // Repeating the steps must neither add nor remove version rows.
    EXPECT_EQ(Versions(db()), Range(11, SchemaVersion));
}

TEST_F(Upgrade, TheMaintenanceRunRepairsAMissingColumnAndReinstallsProcedures)
{
    // The version rows stay at SchemaVersion, so a login upgrade would see nothing to do. The
    // maintenance run goes through the steps regardless of the recorded version, which is how the
    // missing column and table come back.
    Exec(db(), QStringLiteral("alter table Sys_Setup drop column htxsw"));
    Exec(db(), QStringLiteral("drop table cxfamx"));
    const QStringList carried = CarriedProcedureNames();
    // A procedure that a step installs and one that comes with the base tables, when carried.
    QStringList dropped;
    for (const QString& name : {QStringLiteral("p_Getid"), QStringLiteral("p_exesql")}) {
        if (!carried.contains(name, Qt::CaseInsensitive)) continue;
        QSqlQuery q(db());
        // A function can exist with several argument lists, and drop function needs the list to
        // tell them apart. The cast through regprocedure gives the name together with its argument
        // types; cascade also drops what depends on it, such as triggers.
        q.exec(
            QStringLiteral("select p.oid::regprocedure::text from pg_proc p where p.proname = lower('%1')").arg(name));
        while (q.next())
            Exec(db(), QStringLiteral("drop function %1 cascade").arg(q.value(0).toString()));
        dropped << name;
    }

    const MaintenanceResult r = RunMaintenanceUpgrade(db());
    ASSERT_TRUE(r.ok) << qPrintable(r.errors.join('\n'));
    // The column returns with its first value, 2, and not merely as an empty column.
    EXPECT_EQ(Scalar(db(), QStringLiteral("select htxsw from Sys_Setup")).toInt(), 2);
    EXPECT_TRUE(CompareColumns(db(), SchemaVersion).isEmpty());
    // Exactly one: the procedure is back, and without a second overload beside it.
    for (const QString& name : dropped)
        EXPECT_EQ(
            Scalar(db(), QStringLiteral("select count(*) from pg_proc where proname = lower('%1')").arg(name)).toInt(),
            1)
            << qPrintable(name);
}

// Unlike the login's loop, which stops at the first failure, the maintenance run goes on. One
// column is removed for step 52 and one for step 53, and the trigger on Sys_Setup makes 52 fail,
// so the two outcomes can be told apart.
TEST_F(Upgrade, TheMaintenanceDialogReportsAFailingStepAndRunsTheOthers)
{
    Exec(db(), QStringLiteral("alter table Sys_Setup drop column htxsw"));
    Exec(db(), QStringLiteral("alter table StockPD drop column t_id"));
    Exec(db(), QStringLiteral("create function refuse() returns trigger language plpgsql as"
                              " $$ begin raise exception '设置已被锁定'; end $$"));
    Exec(db(), QStringLiteral(
                   "create trigger refuse_update before update on Sys_Setup for each row execute function refuse()"));

    TF_SET_UpdateDB dialog;
    MsgBoxScript script;
    script.answer(QMessageBox::Ok);
    // Calls the handler directly; the dialog does not have to be shown for it.
    dialog.Button1Click();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(script.shown()[0].text.contains(QStringLiteral("第52步"))) << qPrintable(script.shown()[0].text);
    EXPECT_FALSE(script.shown()[0].text.contains(QStringLiteral("第53步")));
    // Step 52 rolled back as a whole; step 53 still ran.
    EXPECT_EQ(Scalar(db(), QStringLiteral("select count(*) from information_schema.columns"
                                          " where table_name = 'sys_setup' and column_name = 'htxsw'"))
                  .toInt(),
              0);
    EXPECT_EQ(Scalar(db(), QStringLiteral("select count(*) from information_schema.columns"
                                          " where table_name = 'stockpd' and column_name = 't_id'"))
                  .toInt(),
              1);
}

TEST_F(Upgrade, EscClosesTheMaintenanceDialogWithoutRunningAnything)
{
    // The dropped column serves as a probe: a maintenance run would put it back, so its absence at
    // the end shows that no step ran.
    Exec(db(), QStringLiteral("alter table Sys_Setup drop column htxsw"));
    TF_SET_UpdateDB dialog;
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("提示：在程序的使用当中如果遇到缺少某个字段，")));
    // The dialog has to be visible first, otherwise the isVisible() check after Esc would pass
    // without the key doing anything.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Scalar(db(), QStringLiteral("select count(*) from information_schema.columns"
                                          " where table_name = 'sys_setup' and column_name = 'htxsw'"))
                  .toInt(),
              0);
}
