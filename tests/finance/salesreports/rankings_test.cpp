/*
 * Checks the sales ranking queries directly against the database, without a window. Each test
 * stores stock lines dated 2 May 2026, fills a RankingFilter for that day, lets one of the Prepare
 * functions set up a query from it, opens the query and compares the figures as text. The cases
 * cover goods, goods categories, customers, customer types and employees, with returns netted
 * against sales and with the filters that narrow each ranking.
 */
#include "finance/analysis/SalesRankings.h"
#include "tests/finance/analysis/AnalysisFixture.h"

#include <gtest/gtest.h>

namespace analysistest {
namespace {

using namespace analysis;

class SalesRanking : public AnalysisTest {
protected:
    // A failure in the base set-up ends this one too, so the inserts do not run on a half-prepared
    // database. The two customers have different types, which lets a type filter separate them.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AnalysisTest::SetUp());
        exec("insert into Customer_Type (Father_Num, Child_Num, NoteName) values ('0', 'T1', '批发'), ('0', 'T2', '零售')");
        exec("insert into CustomerBasic (C_ID, C_Name, C_NameShort, C_Tel, C_Type, C_Stop) values"
             " ('K1', '仁和诊所', 'rhzs', '13900000001', 'T1', 0), ('K2', '百姓药房', 'bxyf', '13900000002', 'T2', 0)");
        // The short name 'ww' is there for the employee search; the name itself does not contain
        // it.
        exec("insert into PersonnelBasic (Personnel_ID, Personnel_Name, Personnel_NameShort, Personnel_Stop)"
             " values ('002', '王五', 'ww', 0)");
    }
    // A sales (4) or return (5) line on 2 May.
    void sold(const char* doc, int zt, const char* goods, const char* sl, const char* dj, const char* cb,
              const char* customer = "K1", const char* employee = "李娜", const char* ware = "主仓")
    {
        // The rate is 1, so an amount is plainly quantity times price, and Cb is the cost of one
        // piece. An id without a customer row, such as M9, is stored as its own name through the
        // coalesce.
        exec("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, dzl, Sl, Cb, Date_Time, DW_ID, DW_Name,"
             " Personnel_Name, T_P_Unit, U_Name)"
             " values (:v0, :v1, 'x', :v2, :v3, cast(:v4 as numeric), 1, cast(:v5 as numeric),"
             " cast(:v6 as numeric), '2026-05-02 10:00:00', :v7,"
             " coalesce((select C_Name from CustomerBasic where C_ID = :v7), :v7), :v8, '盒', 'admin')",
             {QString::fromUtf8(doc), zt, QString::fromUtf8(goods), QString::fromUtf8(ware), QString::fromUtf8(dj),
              QString::fromUtf8(sl), QString::fromUtf8(cb), QString::fromUtf8(customer), QString::fromUtf8(employee)});
    }
    // Both ends are the same day, yet lines of 10:00 must be found, so the closing date has to
    // include its whole day. Each call returns a fresh filter, so a test can narrow its copy
    // without affecting the next query.
    RankingFilter may(QList<int> kinds = {4, 5})
    {
        RankingFilter f;
        f.from = f.to = QDate(2026, 5, 2);
        f.kinds = kinds;
        return f;
    }
    // Takes any of the Prepare functions. The caller owns the query, so the rows can still be read
    // after this returns.
    template <typename Prepare>
    void open(TMyADOQuery& q, Prepare prepare, const RankingFilter& f)
    {
        prepare(q, f);
        q.Open();
    }
};

// G1 nets to 8 pieces: amount 8 x 12 = 96, cost 8 x 8 = 64, profit 32, and a rate of 32 / 96 =
// 33.33 percent.
TEST_F(SalesRanking, GoodsFiguresAreNetOfReturnsAndReturnsAloneAreNegative)
{
    sold("XS1", 4, "G1", "10", "12", "8");
    sold("XT1", 5, "G1", "-2", "12", "8");
    sold("XS2", 4, "G2", "3", "5", "2");
    sold("XT2", 5, "G2", "-3", "5", "2");  // sold and fully returned
    sold("XS3", 4, "G3", "1", "9", "1");   // its category row is gone
    sold("XS4", 4, "G4", "1", "9", "1", "K1", "李娜", "分仓");

    TMyADOQuery all;
    open(all, PrepareGoodsRanking, may());
    EXPECT_EQ(value(all, "P_ID", "G1", "xssl"), QStringLiteral("8.00"));
    EXPECT_EQ(value(all, "P_ID", "G1", "xsje"), QStringLiteral("96.00"));
    EXPECT_EQ(value(all, "P_ID", "G1", "xscb"), QStringLiteral("64.00"));
    EXPECT_EQ(value(all, "P_ID", "G1", "lr"), QStringLiteral("32.00"));
    EXPECT_EQ(value(all, "P_ID", "G1", "ll"), QStringLiteral("33.33"));
    EXPECT_EQ(value(all, "P_ID", "G2", "xsje"), QStringLiteral("0.00"));
    EXPECT_EQ(value(all, "P_ID", "G2", "ll"), QStringLiteral("0.00")); // no division by a zero amount
    // Goods whose category row is missing drop out of the ranking altogether; "(none)" stands for
    // no such row, unlike the "0.00" of G2.
    EXPECT_EQ(value(all, "P_ID", "G3", "xsje"), QStringLiteral("(none)"));
    // Locate moves the query to the G1 row that FieldByName then reads, so a miss has to stop the
    // test here.
    ASSERT_TRUE(all.Locate(QStringLiteral("P_ID"), QStringLiteral("G1")));
    EXPECT_EQ(all.FieldByName("NoteName").AsString(), QStringLiteral("抗生素"));

    TMyADOQuery returns;
    // With returns alone nothing offsets the negative quantity: -2 x 12 = -24 in amount, -2 x 8 =
    // -16 in cost, and so -8 in profit.
    open(returns, PrepareGoodsRanking, may({5}));
    EXPECT_EQ(value(returns, "P_ID", "G1", "xssl"), QStringLiteral("-2.00"));
    EXPECT_EQ(value(returns, "P_ID", "G1", "xsje"), QStringLiteral("-24.00"));
    EXPECT_EQ(value(returns, "P_ID", "G1", "xscb"), QStringLiteral("-16.00"));
    EXPECT_EQ(value(returns, "P_ID", "G1", "lr"), QStringLiteral("-8.00"));

    TMyADOQuery types;
    open(types, PrepareGoodsCategoryRanking, may());
    EXPECT_EQ(value(types, "P_Specifications", "A1", "xsje"), QStringLiteral("96.00"));
    EXPECT_EQ(value(types, "P_Specifications", "Z", "xsje"), QStringLiteral("0.00"));
    EXPECT_EQ(value(types, "P_Specifications", "GONE", "xsje"), QStringLiteral("(none)"));

    // Warehouse, goods category (a quote in the code is a value), search text as typed.
    RankingFilter f = may();
    // XS4 is the one line sold from the branch, so only its goods remain.
    f.warehouse = kBranch;
    TMyADOQuery branch;
    open(branch, PrepareGoodsRanking, f);
    EXPECT_EQ(column(branch, "P_ID"), QStringList({"G4"}));
    f = may();
    // A quote pasted unescaped into the SQL text would end the literal early and break the query;
    // here it has to find G4.
    f.typeCodes = {QStringLiteral("Q'1")};
    TMyADOQuery quoted;
    open(quoted, PrepareGoodsRanking, f);
    EXPECT_EQ(column(quoted, "P_ID"), QStringList({"G4"}));
    f = may();
    f.search = QStringLiteral("板蓝");
    TMyADOQuery searched;
    open(searched, PrepareGoodsRanking, f);
    EXPECT_EQ(column(searched, "P_ID"), QStringList({"G2"}));
}

TEST_F(SalesRanking, CustomersAndTheirTypesLeaveOutLinesOfNoCustomer)
{
    sold("XS1", 4, "G1", "2", "10", "5", "K1");
    sold("XS2", 4, "G1", "3", "10", "5", "K2");
    sold("XS3", 4, "G1", "4", "10", "5", "M9"); // a member, no customer row
    TMyADOQuery q;
    open(q, PrepareCustomerRanking, may());
    QStringList ids = column(q, "DW_ID");
    // The order is not under test here, so the ids are sorted before comparing.
    ids.sort();
    EXPECT_EQ(ids, QStringList({"K1", "K2"}));
    EXPECT_EQ(value(q, "DW_ID", "K2", "xsje"), QStringLiteral("30.00"));

    RankingFilter f = may();
    f.typeCodes = {QStringLiteral("T1")};
    TMyADOQuery typed;
    open(typed, PrepareCustomerRanking, f);
    EXPECT_EQ(column(typed, "DW_ID"), QStringList({"K1"}));
    // The filter still carries type T1, which alone leaves the 2 x 10 = 20.00 of K1.
    f.search = QStringLiteral("1390000000"); // the search text does not narrow the type ranking
    TMyADOQuery types;
    open(types, PrepareCustomerCategoryRanking, f);
    EXPECT_EQ(column(types, "C_Type"), QStringList({"T1"}));
    EXPECT_EQ(value(types, "C_Type", "T1", "xsje"), QStringLiteral("20.00"));
    f = may();
    // This matches the short name of K2, not its full name.
    f.search = QStringLiteral("bxyf");
    TMyADOQuery searched;
    open(searched, PrepareCustomerRanking, f);
    EXPECT_EQ(column(searched, "DW_ID"), QStringList({"K2"}));
}

// The counter receipt is told apart by its document number, LS instead of XS. If its 9 pieces
// counted, 李娜 would have 11 and come first; without them she has 2 against 3.
TEST_F(SalesRanking, EmployeesLeaveOutCounterReceiptsAndComeLargestFirst)
{
    sold("XS1", 4, "G1", "2", "10", "5", "K1", "李娜");
    sold("XS2", 4, "G1", "3", "10", "5", "K1", "王五");
    sold("LS1", 4, "G1", "9", "10", "5", "K1", "李娜"); // counter receipt
    TMyADOQuery q;
    open(q, PrepareEmployeeRanking, may());
    // Compared unsorted, since the order itself is being checked.
    EXPECT_EQ(column(q, "Personnel_Name"), QStringList({"王五", "李娜"}));
    EXPECT_EQ(value(q, "Personnel_Name", "李娜", "xssl"), QStringLiteral("2.00"));
    // The goods ranking counts the counter receipt.
    TMyADOQuery goods;
    open(goods, PrepareGoodsRanking, may());
    // All three lines count here: 2 + 3 + 9 = 14.
    EXPECT_EQ(value(goods, "P_ID", "G1", "xssl"), QStringLiteral("14.00"));
    RankingFilter f = may();
    f.search = QStringLiteral("ww");
    TMyADOQuery searched;
    open(searched, PrepareEmployeeRanking, f);
    EXPECT_EQ(column(searched, "Personnel_Name"), QStringList({"王五"}));
}

} // namespace
} // namespace analysistest
