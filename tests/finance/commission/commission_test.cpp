// The commission of each employee: every mode, the tier a sales amount falls in, namesakes, stopped
// employees, the period and the employee filter, and the commission lines of one employee.

#include "core/db/TMyADOQuery.h"
#include "finance/commission/Commission.h"
#include "tests/finance/commission/CommissionFixture.h"

using namespace commissiontest;
using namespace finance;

namespace {

// Called with no arguments it gives the one-day period of kDay, the day the fixture's helpers
// write on. The fields not set here keep their defaults, which these tests rely on: stopped
// employees left out, mode 1's remark filled in, no employee chosen.
CommissionFilter period(const QDate& from = kDay, const QDate& to = kDay)
{
    CommissionFilter f;
    f.from = from;
    f.to = to;
    return f;
}

// The result points into the list passed in, so the list must outlive it. Null means that no row
// has this id. Only the test of all modes checks for null before it dereferences.
const CommissionRow* find(const QList<CommissionRow>& rows, const QString& id)
{
    for (const CommissionRow& r : rows)
        if (r.id == id) return &r;
    return nullptr;
}

} // namespace

TEST_F(CommissionTest, EveryModeGivesItsAmountTextAndRemark)
{
    everyMode();
    struct Case {
        const char* id;
        bool known;
        const char* text;
        const char* amount;
        const char* remark;
    } cases[] = {
        {"001", true, "不提成", "0", ""},
        {"002", true, "按商品销售提成", "14.25", "双击查看提成明细"},
        {"003", true, "按销售额分等级百分比提成", "17", "百分之二"},
        {"004", true, "按销售利润百分比提成", "38.75", "按销售利润的12.5%提成"},
        {"005", true, "按销售额分等级固定金额提成", "30", "固定三十"},
        {"006", false, "", "0", ""},
    };
    // Expected amounts from S = 850 and P = 310: mode 2 pays 2% of 850 = 17, mode 3 pays 12.5% of
    // 310 = 38.75, mode 4 pays the tier's value 30 as it stands, and mode 1 sums the employee's
    // lines to 14.25.
    const QList<CommissionRow> rows = ComputeCommissions(period());
    ASSERT_EQ(rows.size(), 6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const CommissionRow* r = find(rows, QString::fromLatin1(c.id));
        ASSERT_NE(r, nullptr);
        // Sales and profit do not depend on the mode: employee 006, whose mode 7 is unknown, gets
        // the same two figures and only lacks a mode text and an amount.
        EXPECT_EQ(r->sales, C("850"));
        EXPECT_EQ(r->profit, C("310"));
        EXPECT_EQ(r->modeKnown, c.known);
        EXPECT_EQ(r->modeText, QString::fromUtf8(c.text));
        EXPECT_EQ(r->amount, C(c.amount));
        EXPECT_EQ(r->remark, QString::fromUtf8(c.remark));
    }
    // The analysis's commission tab leaves mode 1's remark empty.
    CommissionFilter f = period();
    f.lineRemark = false;
    // The temporary list lives until the end of this full expression, so the pointer from find is
    // still valid when its remark is read.
    EXPECT_EQ(find(ComputeCommissions(f), QStringLiteral("002"))->remark, QString());
}

TEST_F(CommissionTest, TierMatchingAtBoundsAndOutsideEveryTier)
{
    // Tiers 0..1000 (1%), 1000..5000 (2%), 5000..9000 (3%), and -100..0 paying 8 on mode 4.
    struct Case {
        const char* what;
        int mode;
        const char* receivable; // one sale of this amount, no discount; "" for none
        const char* amount;
        const char* remark;
    } cases[] = {
        {"shared boundary takes the upper tier", 2, "1000", "20", "二级"},
        {"inside the first tier", 2, "999.99", "9.9999", "一级"},
        {"the top end still matches", 2, "9000", "270", "三级"},
        {"above every tier", 2, "9000.01", "0", "销售金额不在提成等级中"},
        {"a negative amount below every tier", 2, "-150", "0", "销售金额不在提成等级中"},
        {"no sales fall in a tier from zero or less", 4, "", "8", "保底"},
        {"negative sales in the tier below zero", 4, "-100", "8", "保底"},
    };
    // The cases reuse employee 001, so the employee, tiers and documents of the case before must
    // go first. Left in place, they would add a second row or change the sales amount.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("delete from PersonnelBasic");
        exec("delete from Personnel_Tc");
        exec("delete from PJ_CK");
        employee("001", "甲", c.mode);
        // With mode 2 the tier's value is a percentage: 1000 lies in both 0..1000 and 1000..5000
        // and pays 2% = 20, not 1% = 10. 999.99 pays 1% = 9.9999, which needs all four decimals of
        // the amount.
        if (c.mode == 2) {
            tier("001", "甲", "0", "1000", "1", "一级");
            tier("001", "甲", "1000", "5000", "2", "二级");
            tier("001", "甲", "5000", "9000", "3", "三级");
        } else {
            // Zero sales match here because 0 is this tier's upper end and the next tier starts
            // only at 0.01. If that one started at 0, the shared boundary would go to it and pay
            // 9.
            tier("001", "甲", "-100", "0", "8", "保底");
            tier("001", "甲", "0.01", "100", "9", "一级");
        }
        // An empty receivable writes no document at all. The employee must still be listed, with
        // sales of 0 that then go through the tier matching.
        if (*c.receivable) document("甲", 1, c.receivable, "0", "0");
        const QList<CommissionRow> rows = ComputeCommissions(period());
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].amount, C(c.amount));
        EXPECT_EQ(rows[0].remark, QString::fromUtf8(c.remark));
    }
}

TEST_F(CommissionTest, ProfitModeWithALossPaysNegative)
{
    // Profit is 100 - 150 = -50, and 10% of it is -5: a loss is carried into the commission, not
    // cut off at 0.
    employee("001", "甲", 3, "10");
    document("甲", 1, "100", "0", "150");
    const QList<CommissionRow> rows = ComputeCommissions(period());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].profit, C("-50"));
    EXPECT_EQ(rows[0].amount, C("-5"));
    EXPECT_EQ(rows[0].remark, QStringLiteral("按销售利润的10%提成"));
}

TEST_F(CommissionTest, NamesakesShareDocumentsButKeepTheirOwnTiers)
{
    // Documents hold only the employee's name, so the one sale of 2000 counts in full for both
    // ids. Tiers are matched by id as well, so 001 pays 1% = 20 and 002 pays 5% = 100.
    employee("001", "王芳", 2);
    employee("002", "王芳", 2);
    tier("001", "王芳", "0", "10000", "1", "一号");
    tier("002", "王芳", "0", "10000", "5", "二号");
    document("王芳", 1, "2000", "0", "0");
    CommissionFilter f = period();
    f.employee = QStringLiteral("王芳");
    // The filter is by name, so one choice returns both namesakes. The checks below go by position
    // and expect 001 before 002.
    const QList<CommissionRow> rows = ComputeCommissions(f);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].sales, C("2000"));
    EXPECT_EQ(rows[1].sales, C("2000"));
    EXPECT_EQ(rows[0].amount, C("20"));
    EXPECT_EQ(rows[0].remark, QStringLiteral("一号"));
    EXPECT_EQ(rows[1].amount, C("100"));
    EXPECT_EQ(rows[1].remark, QStringLiteral("二号"));
}

TEST_F(CommissionTest, PeriodEmployeeAndStoppedFilters)
{
    employee("001", "甲", 0);
    employee("002", "乙", 0);
    employee("003", "停", 0, "0", 1);
    // Each amount is double the one before, so a wrong sum tells which document slipped in. For
    // kDay and the day after, 20 + 40 = 60 is expected: the first day counts from 00:00:00 and the
    // last through 23:59:59.
    document("甲", 1, "10", "0", "0", kDay.addDays(-1), "23:59:59");
    document("甲", 1, "20", "0", "0", kDay, "00:00:00");
    document("甲", 1, "40", "0", "0", kDay.addDays(1), "23:59:59");
    document("甲", 1, "80", "0", "0", kDay.addDays(2), "00:00:00");
    document("甲", 3, "160", "0", "0"); // not a sale nor a sales return
    document("乙", 1, "5", "0", "0");
    document("停", 1, "7", "0", "0");

    const QList<CommissionRow> active = ComputeCommissions(period(kDay, kDay.addDays(1)));
    ASSERT_EQ(active.size(), 2);
    EXPECT_EQ(find(active, QStringLiteral("001"))->sales, C("60"));
    EXPECT_EQ(find(active, QStringLiteral("002"))->sales, C("5"));

    CommissionFilter all = period();
    // The flag adds stopped employees to the active ones. It does not list them alone, hence three
    // rows.
    all.withStopped = true;
    const QList<CommissionRow> every = ComputeCommissions(all);
    ASSERT_EQ(every.size(), 3);
    EXPECT_EQ(find(every, QStringLiteral("003"))->sales, C("7"));

    CommissionFilter one = period();
    one.employee = QStringLiteral("乙");
    const QList<CommissionRow> rows = ComputeCommissions(one);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].name, QStringLiteral("乙"));
    // A name with a quote is a value, not statement text.
    one.employee = QStringLiteral("x' or '1'='1");
    EXPECT_TRUE(ComputeCommissions(one).isEmpty());
}

TEST_F(CommissionTest, LinesOfOneEmployeeCountTheDiscountRate)
{
    goods("G1", "阿莫西林");
    employee("001", "甲", 1);
    // The amount of a line is price x discount rate x quantity: 10 x 0.8 x 3 = 24, and the return
    // gives 10 x 0.8 x -1 = -8, together 16. The commissions 1.5 and -0.5 sum to 1. The other
    // employee's line and the next day's line would each add 9 to the commission.
    line("甲", 4, "G1", "10", "0.8", "3", "1.5");
    line("甲", 5, "G1", "10", "0.8", "-1", "-0.5");
    line("乙", 4, "G1", "10", "1", "1", "9");
    line("甲", 4, "G1", "10", "1", "1", "9", kDay.addDays(1));
    TMyADOQuery q;
    BuildCommissionLines(q, QStringLiteral("甲"), kDay, kDay);
    // BuildCommissionLines only prepares the query for the employee and period. The caller opens
    // it.
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    Currency zje, tcje;
    for (q.First(); !q.Eof(); q.Next()) {
        EXPECT_EQ(q.FieldByName("P_Name").AsString(), QStringLiteral("阿莫西林"));
        EXPECT_EQ(q.FieldByName("P_Unit").AsString(), QStringLiteral("盒"));
        zje += q.FieldByName("zje").AsCurrency();
        tcje += q.FieldByName("tcje").AsCurrency();
    }
    EXPECT_EQ(zje, C("16"));
    EXPECT_EQ(tcje, C("1"));
}
