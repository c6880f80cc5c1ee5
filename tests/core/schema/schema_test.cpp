// The account-set schema: every table and column with its type and default, the keys the
// system relies on, the rows a new account set starts with, and account sets made from the
// template.

#include "core/Kinds.h"
#include "core/db/ScriptRunner.h"
#include "core/upgrade/AccountSetSchema.h"
#include "core/upgrade/SchemaUpgrade.h"
#include "tests/core/schema/SchemaCatalog.h"
#include "tests/core/schema/ScratchDatabase.h"
#include "tests/harness/DbTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <string>

using namespace yytest;

namespace {

// Runs a query and returns the first column of its first row. A failed statement or an empty
// result records a non-fatal failure with the SQL text and returns an invalid QVariant. The caller
// carries on with that value, which reads as 0 or as empty text, so a check that expects 0 can
// pass while the test still fails.
QVariant Scalar(QSqlDatabase db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) {
        ADD_FAILURE() << qPrintable(sql) << ": " << qPrintable(q.lastError().text());
        return QVariant();
    }
    return q.value(0);
}

// Reports a refused statement through its return value instead of failing the test, because some
// callers expect the refusal. The error text begins with the database's own code and a space, so a
// caller can test the code as a prefix. On success the error string is left as it was.
bool Exec(QSqlDatabase db, const QString& sql, QString* error = nullptr)
{
    QSqlQuery q(db);
    if (q.exec(sql)) return true;
    if (error) *error = q.lastError().nativeErrorCode() + QLatin1Char(' ') + q.lastError().text();
    return false;
}

} // namespace

// The tests need an account set that holds nothing but its starting rows. One test inserts into
// Users, for example, while another expects exactly one row there.
class AccountSet : public DbTest {};

TEST_F(AccountSet, EveryTableAndColumnHasItsTypeAndDefault)
{
    // Stops the test when the expected list is too short, so that a catalogue that failed to load
    // cannot pass as a schema without differences.
    ASSERT_GT(ExpectedColumns().size(), 600) << "columns.tsv was not read";
    const QStringList problems = CompareColumns(db(), SchemaVersion);
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join(QLatin1Char('\n')));
}

TEST_F(AccountSet, KeysRejectASecondRowWithTheSameKey)
{
    // Each insert is run twice, word for word, and what names the key in the failure trace.
    struct Case {
        const char* what;
        const char* insert;
    };
    // Where a table has two keys, the insert varies the one that is not under test by counting
    // rows. With one user present, the Users.U_Name case builds id x1 and then x2, so only the
    // repeated name can collide.
    const Case cases[] = {
        {"khxsje: one row per customer and goods",
         "insert into khxsje (C_id, P_id, je, dzl) values ('C1', 'P1', 10, 1)"},
        {"khxsthje: one row per customer and goods",
         "insert into khxsthje (C_id, P_id, je, dzl) values ('C1', 'P1', 10, 1)"},
        {"WareBasic.W_Name",
         "insert into WareBasic (id, W_Name) values ((select 'W' || count(*) from WareBasic), '主仓库')"},
        {"PartBasic.P_ID", "insert into PartBasic (P_ID, P_Name) values ('00001', '阿莫西林')"},
        {"CustomerBasic.C_ID", "insert into CustomerBasic (C_ID, C_Name) values ('00001', '张三')"},
        {"ProvideBasic.Provide_id", "insert into ProvideBasic (Provide_id, Provide_Name) values ('00001', '供应商')"},
        {"Settlement.Settlement", "insert into Settlement (Settlement, S_Money) values ('现金', 0)"},
        {"Users.U_Name", "insert into Users (id, U_Name) values ((select 'x' || count(*) from Users), '张三')"},
        {"Users.id", "insert into Users (id, U_Name) values ('07', (select 'u' || count(*) from Users))"},
        {"Member.M_ID", "insert into Member (M_ID, M_Name) values ('M001', '会员')"},
        {"PJ_CK.id", "insert into PJ_CK (id, dj_zt) values ('CK20240101010001', 1)"},
        {"PJ_RK.id", "insert into PJ_RK (id, Dj_zt) values ('RK20240101010001', 1)"},
        {"Stock: one row per warehouse and goods",
         "insert into Stock (W_Name, P_ID, Part_SL) values ('主仓库', '00001', 1)"},
        {"cxfa.id", "insert into cxfa (id, P_ID) values ('CX1', '00001')"},
        {"Part_Class.Child_Num",
         "insert into Part_Class (Father_Num, Child_Num, NoteName) values ('0', '00000002', '新类型')"},
        {"P_Unit", "insert into P_Unit (P_Unit) values ('盒')"},
    };
    // Each statement has to stand on its own here. Inside one open transaction without savepoints,
    // PostgreSQL would refuse everything after the first rejected insert, and the next case would
    // fail at its first run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        // The first run must succeed. That proves the row is acceptable in itself, so the refusal
        // of the second run can be put down to the repeated key.
        ASSERT_TRUE(Exec(db(), QString::fromUtf8(c.insert), &error)) << qPrintable(error);
        EXPECT_FALSE(Exec(db(), QString::fromUtf8(c.insert), &error));
        // 23505 is PostgreSQL's code for a unique violation. Without this check, a refusal for
        // another reason, such as a missing required value, would pass as a working key.
        EXPECT_TRUE(error.startsWith(QStringLiteral("23505"))) << qPrintable(error);
    }
    // The last-price tables keep the key names the counter program knows them by.
    EXPECT_EQ(
        Scalar(db(), QStringLiteral("select string_agg(conrelid::regclass || ':' || conname, ',' order by conname)"
                                    "  from pg_constraint where conname in ('event1_key', 'event3_key')"))
            .toString(),
        QStringLiteral("khxsthje:event1_key,khxsje:event3_key"));
}

TEST_F(AccountSet, StartsWithItsDefaultRowsExactlyOnce)
{
    struct Case {
        const char* query;
        const char* expected;
    };
    // Version 11 of the base tables, then one row per upgrade step.
    const std::string kVersion = std::to_string(SchemaVersion);
    // Counts both ends of the range from 11 to SchemaVersion: version 14 would mean 11, 12, 13 and
    // 14, which is 14 - 10 = 4 rows. Both strings must stay alive as long as the table below,
    // which keeps only their c_str() pointers.
    const std::string kSteps = std::to_string(SchemaVersion - 10);
    // How nulls behave matters in these queries. A null operand makes a whole || or + expression
    // null, so 0/99 also proves that both columns are filled. concat_ws skips nulls but keeps
    // empty strings, so the four slashes in a row in the Member_JF result need rq1, rq2 and rq3 to
    // be empty, not null.
    const Case cases[] = {
        {"select count(*) from tmc", "1"},
        {"select tm_ms || '/' || tm_bs from tmc", "0/99"},
        {"select count(*) from SMS_SYS", "1"},
        {"select Net + Auto_dl + hysr + hyjf + hyxf + dhjf + khxf from SMS_SYS", "0"},
        {"select count(*) from Member_JF", "1"},
        {"select concat_ws('/', jf_zt, jf_je::int, jf_jf::int, jf_Double, jf_Double_zt, rq1, rq2, rq3, jf_Double_sr,"
         " jf_Double_sl, jfxf::int, jf_tjsp) from Member_JF",
         "1/0/0/0/0////0/0/0/0"},
        {"select count(*) from Sys_Setup", "1"},
        {"select concat_ws('/', SMS_TX, POSws_zt, Tm_lx, IC, IC_LX, IC_DK, IC_MM, set_xscb, htxsw) from Sys_Setup",
         "1/0/0/0/0/0//0/2"},
        {"select count(*) from Company", "1"},
        {"select NoteName from Part_Class where Child_Num = '00000001'", "商品类别"},
        {"select NoteName from Customer_Type where Child_Num = '00000001'", "所有客户"},
        {"select ID || '/' || Father_Num from Part_Class", "1/0"},
        {"select id || '/' || U_Pass || '/' || U_Ht || '/' || yhje::int from Users where U_Name = 'admin'",
         "01//1/100"},
        {"select count(*) from Users", "1"},
        {"select Chain_Name from Chain where Chain_id = '01'", "总店"},
        {"select max(D_VER) from Data_ver", kVersion.c_str()},
        {"select count(*) from Data_ver", kSteps.c_str()},
        {"select count(distinct D_VER) from Data_ver", kSteps.c_str()},
        {"select count(*) from Often", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(Scalar(db(), QString::fromUtf8(c.query)).toString(), QString::fromUtf8(c.expected));
    }
}

TEST_F(AccountSet, NamesInEitherCaseAddressTheSameObject)
{
    // PostgreSQL folds unquoted names to lower case, so this works only while the schema's own
    // names are stored in lower case. A column created with a quoted mixed-case name would not be
    // found.
    ASSERT_TRUE(Exec(db(), QStringLiteral("insert into PJ_CK (ID, DJ_ZT, YS_JE) values ('CK1', 1, 12.5)")));
    EXPECT_EQ(Scalar(db(), QStringLiteral("select ys_je::text from pj_ck where Dj_zt = 1")).toString(),
              QStringLiteral("12.5000"));
}

TEST_F(AccountSet, MoneyKeepsFourDecimalsExactly)
{
    // In binary floating point 0.1 + 0.2 gives 0.30000000000000004. The sum and the cast to text
    // both happen in the database, so no conversion to double on the client can hide or cause a
    // difference.
    ASSERT_TRUE(Exec(db(), QStringLiteral("insert into PJ_CK (id, YS_je, SS_je) values ('CK1', 0.1, 0.2)")));
    EXPECT_EQ(Scalar(db(), QStringLiteral("select (YS_je + SS_je)::text from PJ_CK")).toString(),
              QStringLiteral("0.3000"));
    // This amount has 19 significant digits, more than a double can hold, so it comes back
    // unchanged only from an exact column with room for 15 digits before the point.
    QString error;
    EXPECT_TRUE(
        Exec(db(), QStringLiteral("insert into PJ_CK (id, YS_je) values ('CK2', 123456789012345.6789)"), &error))
        << qPrintable(error);
    EXPECT_EQ(Scalar(db(), QStringLiteral("select YS_je::text from PJ_CK where id = 'CK2'")).toString(),
              QStringLiteral("123456789012345.6789"));
}

TEST(AccountSetBase, BaseTablesAreTheStateBeforeTheStepsAtVersion11)
{
    ScratchDatabase scratch(QStringLiteral("schema_base"));
    QStringList errors;
    ASSERT_TRUE(RunScriptMemo(scratch.db(), BaseTemplateScript(), &errors)) << qPrintable(errors.join('\n'));
    // The 0 selects the expected columns of the base state. It is not the recorded version, which
    // the base script sets to 11.
    const QStringList problems = CompareColumns(scratch.db(), 0);
    EXPECT_TRUE(problems.isEmpty()) << qPrintable(problems.join(QLatin1Char('\n')));
    EXPECT_EQ(ReadSchemaVersion(scratch.db()), 11);
}

TEST(AccountSetBase, EachStepAddsItsOwnTablesAndColumns)
{
    ScratchDatabase scratch(QStringLiteral("schema_steps"));
    QStringList errors;
    ASSERT_TRUE(RunScriptMemo(scratch.db(), BaseTemplateScript(), &errors)) << qPrintable(errors.join('\n'));
    UpgradeRun run;
    run.db = scratch.db();
    // The steps build on one another in the same database, so they run in ascending order from 12,
    // the first after the base version 11. Comparing after each one ties a wrong column to the
    // step that caused it, and the assertions stop the loop there.
    for (int n = 12; n <= SchemaVersion; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(UpgradeDatabaseStep(n, run)) << qPrintable(run.errors.join('\n'));
        const QStringList problems = CompareColumns(scratch.db(), n);
        ASSERT_TRUE(problems.isEmpty()) << "after step " << n << ":\n" << qPrintable(problems.join(QLatin1Char('\n')));
    }
}

TEST(AccountSetTemplate, TwoAccountSetsFromTheTemplateAreIndependent)
{
    ScratchDatabase a(QStringLiteral("schema_set_a"));
    ScratchDatabase b(QStringLiteral("schema_set_b"));
    QString error;
    ASSERT_TRUE(BuildAccountSetSchema(a.db(), &error)) << qPrintable(error);
    // Both sets are built before either is changed, so a change that leaks from one to the other
    // would show up in the checks below.
    ASSERT_TRUE(BuildAccountSetSchema(b.db(), &error)) << qPrintable(error);
    EXPECT_EQ(ReadSchemaVersion(a.db()), SchemaVersion);
    EXPECT_EQ(ReadSchemaVersion(b.db()), SchemaVersion);
    EXPECT_TRUE(CompareColumns(b.db(), SchemaVersion).isEmpty());

    ASSERT_TRUE(Exec(a.db(), QStringLiteral("insert into PartBasic (P_ID, P_Name) values ('00001', '阿莫西林')")));
    ASSERT_TRUE(Exec(a.db(), QStringLiteral("update Sys_Setup set htxsw = 4")));
    // The same id goes in three times, which StockChange accepts: its rows are told apart by
    // Auto_ID.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Exec(a.db(), QStringLiteral("insert into StockChange (id, Zt) values ('RK1', 2)")));
    // Inserted after the three rows of the first set, so a counter shared by both would give this
    // row 4 instead of 1.
    ASSERT_TRUE(Exec(b.db(), QStringLiteral("insert into StockChange (id, Zt) values ('RK9', 2)")));

    EXPECT_EQ(Scalar(b.db(), QStringLiteral("select count(*) from PartBasic")).toInt(), 0);
    // The first set now holds 4, so the starting value 2 shows that the update stayed there.
    EXPECT_EQ(Scalar(b.db(), QStringLiteral("select htxsw from Sys_Setup")).toInt(), 2);
    // Identities are numbered per account set.
    EXPECT_EQ(Scalar(a.db(), QStringLiteral("select max(Auto_ID) from StockChange")).toInt(), 3);
    EXPECT_EQ(Scalar(b.db(), QStringLiteral("select Auto_ID from StockChange")).toInt(), 1);
}

// The movement kinds of the ledger: the text a posting stores beside each, its direction, and which
// inbound rows are lots that later sales consume. The stock reports' own reading of a kind
// (f_StockEffect) goes the same way as the program's.
struct MovementKindRow {
    int zt;
    const char* ztsm;
    // 1 for goods coming in and -1 for goods going out, so it can be multiplied by a quantity.
    int direction;
    // Cannot be derived from the direction: kind 13 comes in but is not a lot.
    bool lot;
};
// Shared by the test of the program's functions and the test of the SQL function, so the two
// cannot disagree on a listed kind without one of them failing.
const MovementKindRow kMovementKinds[] = {
    {1, "期初建账", 1, true},  {2, "商品进货", 1, true},  {3, "商品退货", -1, false}, {4, "商品销售", -1, false},
    {5, "销售退货", 1, true},  {6, "维修销售", -1, false}, {7, "调拔出库", -1, false}, {8, "调拔入库", 1, true},
    {9, "商品报损", -1, false}, {10, "商品报溢", 1, true}, {11, "拆分减少", -1, false}, {12, "拆分增加", 1, true},
    {13, "捆绑增加", 1, false}, {14, "捆绑减少", -1, false},
};

TEST(Kinds, EachMovementKindHasItsTextDirectionAndLotRole)
{
    for (const MovementKindRow& k : kMovementKinds) {
        SCOPED_TRACE(k.zt);
        const auto kind = static_cast<StockMovementKind>(k.zt);
        EXPECT_EQ(ZtsmText(kind), QString::fromUtf8(k.ztsm));
        EXPECT_EQ(MovementDirection(kind), k.direction);
        EXPECT_EQ(IsLotMovementKind(k.zt), k.lot);
    }
    // Compared as exact text, so order and spacing count. The list is written out apart from the
    // table above, and a change to a lot flag has to be made in both.
    EXPECT_EQ(LotMovementKindsSql(), QStringLiteral("1,2,5,8,10,12"));
    // The second texts of kinds 6, 9 and 10.
    EXPECT_EQ(Ztsm::RepairService, QStringLiteral("维修项目"));
    EXPECT_EQ(Ztsm::StocktakeLoss, QStringLiteral("盘点报损"));
    EXPECT_EQ(Ztsm::StocktakeOverflow, QStringLiteral("盘点报溢"));
}

TEST_F(AccountSet, TheStockReportsReadEachMovementKindInItsDirection)
{
    for (const MovementKindRow& k : kMovementKinds) {
        SCOPED_TRACE(k.zt);
        // A row of 3 units: in adds 3, out takes 3.
        EXPECT_EQ(scalar("select f_StockEffect(:v0, 3, 3)::int", {k.zt}).toInt(), 3 * k.direction);
    }
}

TEST_F(AccountSet, SwitchColumnsTakeAndCompareBooleans)
{
    // Switches are smallint 0/1; a check box's bool reaches them through the query class.
    exec("insert into PartBasic (P_ID, P_Name, P_StopUse, PH_YN) values (:v0, :v1, :v2, :v3)",
         {QStringLiteral("00001"), QStringLiteral("阿莫西林"), true, false});
    // The text form shows what was stored: the digits 1 and 0, not true and false.
    EXPECT_EQ(scalar("select P_StopUse || '/' || PH_YN from PartBasic").toString(), QStringLiteral("1/0"));
    // PostgreSQL has no comparison between smallint and boolean, so the query class has to pass
    // the bool in a form that the column accepts.
    EXPECT_EQ(scalar("select count(*) from PartBasic where P_StopUse = :v0", {true}).toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from PartBasic where PH_YN <> 0").toInt(), 0);
    auto q = open("select P_StopUse, PH_YN from PartBasic");
    // The two lookups spell their field names in different case, and both must find their column.
    EXPECT_TRUE(q->FieldByName("p_stopuse").AsBoolean());
    EXPECT_FALSE(q->FieldByName("PH_YN").AsBoolean());
    // A boolean column of a working table takes the same parameter.
    exec("create temporary table flags (on_off boolean)");
    // A temporary table exists only on the connection that created it, so these three statements
    // must share one. PostgreSQL does not turn an integer into a boolean by itself on insert, so
    // always passing a bool as an integer would satisfy the smallint columns and fail here.
    exec("insert into flags values (:v0)", {true});
    EXPECT_EQ(scalar("select count(*) from flags where on_off = :v0", {true}).toInt(), 1);
}
