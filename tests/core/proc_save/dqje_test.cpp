// The settlement-account balance: f_dqje / p_Getdqje, and the dqje stamped by the triggers on
// PJ_CK and PJ_RK.

#include "tests/core/proc_save/ProcSaveTest.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace proc_save {
namespace {

class Dqje : public ProcSaveTest {
protected:
    void SetUp() override
    {
        ProcSaveTest::SetUp();
        addCustomer("K001", "0");
        addSupplier("G001", "0");
        addAccount("现金", "1000");
        addAccount("银行", "5000");
    }
    std::string stamped(const char* table, const QString& id)
    {
        return money(QStringLiteral("select dqje from %1 where id = :v0").arg(QLatin1String(table)), {id});
    }
    std::string balance(const QString& account)
    {
        return money("select je from p_Getdqje(:v0)", {account});
    }
};

TEST_F(Dqje, SaleStampsTheAccountBalanceAfterIt)
{
    CkDoc sale;
    sale.YS_je = Amount("100");
    sale.Received(Amount("60"));
    postCK(sale);
    EXPECT_EQ(stamped("PJ_CK", sale.id), "1060.0000");
    EXPECT_EQ(balance("现金"), "1060.0000");
    EXPECT_EQ(balance("银行"), "5000.0000");
}

TEST_F(Dqje, LaterDocumentsLeaveEarlierStampsAlone)
{
    CkDoc sale;
    sale.YS_je = Amount("100");
    sale.Received(Amount("60"));
    postCK(sale);

    RkDoc receipt;
    receipt.YF_je = Amount("300");
    receipt.Paid(Amount("200"));
    postRK(receipt);
    EXPECT_EQ(stamped("PJ_RK", receipt.id), "860.0000");

    CkDoc sale2 = sale;
    sale2.id = "CK20240105AA-0002";
    sale2.Received(Amount("40"));
    postCK(sale2);
    EXPECT_EQ(stamped("PJ_CK", sale2.id), "900.0000");

    CkDoc toBank = sale;
    toBank.id = "CK20240105AA-0003";
    toBank.Settlement = "银行";
    toBank.Received(Amount("25.5"));
    postCK(toBank);
    EXPECT_EQ(stamped("PJ_CK", toBank.id), "5025.5000");

    EXPECT_EQ(stamped("PJ_CK", sale.id), "1060.0000");
    EXPECT_EQ(stamped("PJ_RK", receipt.id), "860.0000");
    EXPECT_EQ(stamped("PJ_CK", sale2.id), "900.0000");
}

// A customer receipt row written straight into PJ_CK is stamped the same way.
TEST_F(Dqje, ReceiptRowIsStampedByTheTrigger)
{
    exec("insert into PJ_CK (id, Date_Time, C_id, YS_je, SS_je, YH_je, SS, YH, dj_zt, Settlement) "
         "values ('SK20240105101010', '2024-01-05 10:10:10', 'K001', 0, 300, 0, 300, 0, 3, '银行')");
    EXPECT_EQ(stamped("PJ_CK", "SK20240105101010"), "5300.0000");
}

// Documents written straight into PJ_CK and PJ_RK, several in one statement among them: each row is
// stamped with the balance that holds it and every row written before it, a row without an account
// with 0, and the kept balance ends as the full sum.
struct StampCase {
    const char* name;
    const char* insert;
    const char* table;
    const char* stamps;   // id:dqje of every row, in the order of the ids
    const char* balance;  // balance of "现金" afterwards (opening 1000)
    friend void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }
};

const StampCase kStamps[] = {
    {"SalesInOneStatement",
     "insert into PJ_CK (id, Settlement, SS) values ('C1', '现金', 10), ('C2', '现金', 20.5), ('C3', '银行', 7),"
     " ('C4', '现金', -3)",
     "PJ_CK", "C1:1010.0000 C2:1030.5000 C3:5007.0000 C4:1027.5000", "1027.5000"},
    {"ReceiptsInOneStatement",
     "insert into PJ_RK (id, Settlement, SF) values ('R1', '现金', 100), ('R2', '现金', 0.25), ('R3', '银行', 7)",
     "PJ_RK", "R1:900.0000 R2:899.7500 R3:4993.0000", "899.7500"},
    {"FromASelect",
     "insert into PJ_CK (id, Settlement, SS) select 'C' || g, '现金', g from generate_series(1, 4) g",
     "PJ_CK", "C1:1001.0000 C2:1003.0000 C3:1006.0000 C4:1010.0000", "1010.0000"},
    {"WithoutAccountOrAmount",
     "insert into PJ_CK (id, Settlement, SS) values ('C1', null, 50), ('C2', '现金', null), ('C3', '新账户', 0)",
     "PJ_CK", "C1:0.0000 C2:1000.0000 C3:0.0000", "1000.0000"},
};

class DqjeStamp : public Dqje, public ::testing::WithParamInterface<StampCase> {};

TEST_P(DqjeStamp, EachRowHoldsTheBalanceAfterIt)
{
    exec(GetParam().insert);
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(id || ':' || dqje::text, ' ' order by id) from %1")
                         .arg(QLatin1String(GetParam().table)))
                  .toString()
                  .toStdString(),
              GetParam().stamps);
    EXPECT_EQ(balance("现金"), GetParam().balance);
    EXPECT_EQ(scalar("select count(*) from Settlement_Balance b where b.je <> f_dqje(b.Settlement)").toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, DqjeStamp, ::testing::ValuesIn(kStamps),
                         [](const ::testing::TestParamInfo<StampCase>& info) { return std::string(info.param.name); });

struct PartCase {
    const char* name;
    const char* insert;     // one row of the account "现金" (and one of another account that must not count)
    const char* balance;    // balance of "现金" afterwards (opening 1000)
    friend void PrintTo(const PartCase& c, std::ostream* os) { *os << c.name; }
};

const PartCase kParts[] = {
    {"PaidWithSupplierDocument",
     "insert into PJ_RK (id, Settlement, SF) values ('RK1', '现金', 200), ('RK2', '银行', 7)", "800.0000"},
    {"ReceivedWithCustomerDocument",
     "insert into PJ_CK (id, Settlement, SS) values ('CK1', '现金', 300), ('CK2', '银行', 7)", "1300.0000"},
    {"CashAndBankEntry",
     "insert into Xj_Yh_jl (mc, je) values ('现金', 50), ('现金', -20), ('银行', 7)", "1030.0000"},
    {"Expense",
     "insert into Fy_Sr_jl (Settlement, je, zt) values ('现金', 30, 0), ('银行', 7, 0)", "970.0000"},
    {"OtherIncome",
     "insert into Fy_Sr_jl (Settlement, je, zt) values ('现金', 20, 1), ('银行', 7, 1)", "1020.0000"},
    {"MemberTopUp",
     "insert into M_Money (M_ID, Settlement, M_M_Money, M_Yh_Money) values ('M1', '现金', 70, 30), ('M2', '银行', 7, 0)",
     "1070.0000"},
};

class DqjePart : public Dqje, public ::testing::WithParamInterface<PartCase> {};

TEST_P(DqjePart, CountsInTheBalance)
{
    exec(GetParam().insert);
    EXPECT_EQ(balance("现金"), GetParam().balance);
    EXPECT_EQ(money("select f_dqje(:v0)", {"现金"}), GetParam().balance);
}

INSTANTIATE_TEST_SUITE_P(Parts, DqjePart, ::testing::ValuesIn(kParts),
                         [](const ::testing::TestParamInfo<PartCase>& info) { return std::string(info.param.name); });

TEST_F(Dqje, AllPartsTogether)
{
    for (const PartCase& p : kParts) exec(p.insert);
    // 1000 - 200 + 300 + 30 - 30 + 20 + 70
    EXPECT_EQ(balance("现金"), "1190.0000");
}

TEST_F(Dqje, AccountWithoutMovementsHasItsOpeningAmount)
{
    EXPECT_EQ(balance("现金"), "1000.0000");
    EXPECT_EQ(balance("没有这个账户"), "0.0000");
    EXPECT_EQ(balance("现金 "), "0.0000");   // names compare exactly
}

TEST_F(Dqje, SettingSSOrSFRecomputesTheStamp)
{
    CkDoc sale;
    sale.YS_je = Amount("100");
    sale.Received(Amount("60"));
    postCK(sale);
    exec("insert into Xj_Yh_jl (mc, je) values ('现金', 5)");
    exec("update PJ_CK set SS = 80 where id = :v0", {sale.id});
    EXPECT_EQ(stamped("PJ_CK", sale.id), "1085.0000");
    exec("update PJ_CK set bz = 'x' where id = :v0", {sale.id});   // other columns do not touch the stamp
    exec("insert into Xj_Yh_jl (mc, je) values ('现金', 5)");
    exec("update PJ_CK set bz = 'y' where id = :v0", {sale.id});
    EXPECT_EQ(stamped("PJ_CK", sale.id), "1085.0000");

    RkDoc receipt;
    receipt.YF_je = Amount("300");
    receipt.Paid(Amount("200"));
    postRK(receipt);
    EXPECT_EQ(stamped("PJ_RK", receipt.id), "890.0000");
    exec("update PJ_RK set SF = 100 where id = :v0", {receipt.id});
    EXPECT_EQ(stamped("PJ_RK", receipt.id), "990.0000");
    exec("update PJ_RK set Sm = 'x' where id = :v0", {receipt.id});
    EXPECT_EQ(stamped("PJ_RK", receipt.id), "990.0000");
}

// Two postings into one account take their balances one after the other: the second waits for
// the first to commit and then counts it.
TEST_F(Dqje, PostingsIntoOneAccountAreSerialised)
{
    CkDoc first;
    first.YS_je = Amount("100");
    first.Received(Amount("60"));
    RmoHelper->BeginTrans();
    postCK(first);

    QSqlDatabase other = secondConnection();
    ASSERT_TRUE(other.isOpen());
    QSqlQuery q(other);
    ASSERT_TRUE(q.exec("set lock_timeout = '300ms'"));
    const QString call = QStringLiteral(
        "select * from p_SaveCK('%1','2024-01-05 11:00:00','K001','x','总仓','',10,10,0,'',"
        "'',1,'%2',10,'','',0,10,0,0,0,'admin',0,'','',0,'','')");
    EXPECT_FALSE(q.exec(call.arg("CK20240105BB-0001", "现金"))) << "the second posting did not wait";
    EXPECT_TRUE(q.exec(call.arg("CK20240105BB-0002", "银行"))) << qPrintable(q.lastError().text());

    RmoHelper->CommitTrans();
    ASSERT_TRUE(q.exec(call.arg("CK20240105BB-0001", "现金"))) << qPrintable(q.lastError().text());
    EXPECT_EQ(stamped("PJ_CK", first.id), "1060.0000");
    EXPECT_EQ(stamped("PJ_CK", "CK20240105BB-0001"), "1070.0000");
    EXPECT_EQ(stamped("PJ_CK", "CK20240105BB-0002"), "5010.0000");
}

// Every posting looks its header, its movement rows and its staged lines up by number (the cost of
// sales, the sale a return refers to, the lines it posts). Plans kept from a moment those tables
// were one page would read every row for each of those; the postings read the one document's rows
// through the index however many rows came after their plans were made.
TEST_F(Dqje, APostingFindsItsHeadersThroughTheIndexHoweverManyHeadersCameAfterItsPlans)
{
    auto sale = [](int n) {
        CkDoc d;
        d.id = QStringLiteral("CK20240105AA-%1").arg(n, 4, 10, QLatin1Char('0'));
        d.YS_je = Amount("10");
        d.Received(Amount("10"));
        return d;
    };
    auto receipt = [](int n) {
        RkDoc d;
        d.id = QStringLiteral("RK20240105AA-%1").arg(n, 4, 10, QLatin1Char('0'));
        d.YF_je = Amount("4");
        d.Paid(Amount("4"));
        return d;
    };
    // Tables of one page, vacuumed: the moment a plan for every number would scan them whole.
    postCK(sale(1));
    postRK(receipt(1));
    exec("insert into StockChange (id, Zt, P_ID, W_Name, Sl, Cb, Date_Time) values"
         " ('CK20240104AA-0001', 4, 'A', '总仓', 1, 1, '2024-01-04 09:00:00')");
    stage(QStringLiteral("CK20240104AA-0001"), "A", "1");
    exec("vacuum analyze PJ_CK");
    exec("vacuum analyze PJ_RK");
    exec("vacuum analyze StockChange");
    exec("vacuum analyze T_Table");
    for (int n = 2; n <= 9; ++n) {
        postCK(sale(n));
        postRK(receipt(n));
    }
    // Two years of headers written since.
    exec("insert into PJ_CK (id, Date_Time, C_id, dj_zt, Settlement, SS) select 'CK2023' || g,"
         " '2023-06-01 10:00:00', 'K001', 1, '银行', 1 from generate_series(1, 4000) g");
    exec("insert into PJ_RK (id, Date_Time, Provide_id, dj_zt, Settlement, SF) select 'RK2023' || g,"
         " '2023-06-01 09:00:00', 'G001', 1, '银行', 1 from generate_series(1, 4000) g");
    exec("insert into StockChange (id, Zt, P_ID, W_Name, Sl, Cb, Date_Time) select 'CK2023' || g, 4, 'A', '总仓',"
         " 1, 1, '2023-06-01 10:00:00' from generate_series(1, 4000) g");
    exec("insert into T_Table (id, P_ID, sl) select 'CK2023' || g, 'A', 1 from generate_series(1, 4000) g");
    exec("insert into StockChange (id, Zt, P_ID, W_Name, Sl, Cb, Date_Time) values"
         " ('CK20240105AA-0010', 4, 'A', '总仓', 2, 3.5, '2024-01-05 10:00:00')");

    auto scans = [&](const char* table, const char* kind) {
        return scalar(QStringLiteral("select coalesce(sum(%1), 0)::int from pg_stat_xact_user_tables where relname = :v0")
                          .arg(QLatin1String(kind)),
                      {QString::fromLatin1(table)})
            .toInt();
    };
    CkDoc back = sale(11);
    back.th_id = sale(1).id;
    back.dj_zt = 2;
    back.YS_je = Amount("0");
    back.Received(Amount("0"));
    RkDoc returned = receipt(11);
    returned.th_id = receipt(1).id;
    returned.dj_zt = 2;
    returned.YF_je = Amount("0");
    returned.Paid(Amount("0"));

    ASSERT_TRUE(db().transaction());
    const int ckWhole = scans("pj_ck", "seq_scan"), rkWhole = scans("pj_rk", "seq_scan");
    const int movesWhole = scans("stockchange", "seq_scan"), stagedWhole = scans("t_table", "seq_scan");
    const int ckIndex = scans("pj_ck", "idx_scan");
    postCK(sale(10));
    postCK(back);
    postRK(receipt(10));
    postRK(returned);
    EXPECT_EQ(scans("pj_ck", "seq_scan") - ckWhole, 0);
    EXPECT_EQ(scans("pj_rk", "seq_scan") - rkWhole, 0);
    EXPECT_EQ(scans("stockchange", "seq_scan") - movesWhole, 0);
    EXPECT_EQ(scans("t_table", "seq_scan") - stagedWhole, 0);
    EXPECT_GT(scans("pj_ck", "idx_scan") - ckIndex, 0);
    ASSERT_TRUE(db().commit());

    // What the postings wrote is as before: the stamps, the cost of sales, the marks on the originals.
    EXPECT_EQ(stamped("PJ_CK", sale(10).id), "1064.0000"); // 1000 + 9 sales of 10 - 9 receipts of 4 + 10
    EXPECT_EQ(stamped("PJ_RK", receipt(10).id), "1060.0000"); // and - 4
    EXPECT_EQ(money("select XS_CB from PJ_CK where id = :v0", {sale(10).id}), "7.0000");
    EXPECT_EQ(scalar("select th_zt from PJ_CK where id = :v0", {sale(1).id}).toInt(), 1);
    EXPECT_EQ(scalar("select th_zt from PJ_RK where id = :v0", {receipt(1).id}).toInt(), 1);
    EXPECT_EQ(scalar("select count(*)::int from Doc_SourceTaken where source_id in (:v0, :v1) and sl = 1",
                     {sale(1).id, receipt(1).id})
                  .toInt(),
              2);
    EXPECT_EQ(balance("银行"), "5000.0000");
}

} // namespace
} // namespace proc_save
