// Customer and supplier balances, allocation rows, cost of sales, returned marks and staged lines
// as p_SaveCK and p_SaveRK leave them.

#include "tests/core/proc_save/ProcSaveTest.h"

#include <gtest/gtest.h>

namespace proc_save {
namespace {

// One row of the table serves both sides: due and paid are receivable and received for a customer,
// payable and paid out for a supplier. Amounts are kept as text so that they reach Currency
// without passing through floating point.
struct BalanceCase {
    friend void PrintTo(const BalanceCase& c, std::ostream* os) { *os << c.name; }

    // Also the source of the test's name suffix, so names must still differ once other characters
    // have become underscores.
    const char* name;
    const char* due;        // YS_je / YF_je
    const char* paid;       // SS_je / SF_je
    const char* discount;   // YH_je
    const char* prepaid;    // YFK_JE
    int kind;               // dj_zt
    const char* start;      // balance before; nullptr = NULL
    // Start + due - paid - discount, written with the four decimals money() returns. "return
    // credited to the account" gives 25 - 100 + 40 = -35.0000. A null start counts as 0, so
    // "balance never set" gives 0 + 100 - 60 = 40.0000.
    const char* after;      // balance after
    // Follows the money paid, not the discount: "discount only" has a discount of 100 but nothing
    // paid, and expects no row.
    const char* allocated;  // Fk_je of the one allocation row; nullptr = no row
};

// Customer side: positive = the customer owes. A return passes its amounts negated.
// A prepayment lowered the balance when it was received (a balance of -100 is 100 paid in advance);
// settling a document from it uses it up, so the balance moves by due - received - discount.
const BalanceCase kCases[] = {
    {"credit sale", "100", "60", "0", "0", 1, "25", "65.0000", "60.0000"},
    {"settled wholly from prepayment", "100", "0", "0", "100", 1, "-100", "0.0000", nullptr},
    {"paid in full", "100", "100", "0", "0", 1, "25", "25.0000", "100.0000"},
    {"paid with a discount", "100", "50", "10", "0", 1, "25", "65.0000", "50.0000"},
    {"discount only", "100", "0", "100", "0", 1, "25", "25.0000", nullptr},
    {"part paid, part from prepayment", "100", "30", "0", "50", 1, "-50", "20.0000", "30.0000"},
    {"fractional amounts", "99.99", "33.33", "0.01", "0", 1, "0", "66.6500", "33.3300"},
    {"return refunded in full", "-100", "-100", "0", "0", 2, "25", "25.0000", "-100.0000"},
    {"return credited to the account", "-100", "-40", "0", "0", 2, "25", "-35.0000", "-40.0000"},
    {"balance never set", "100", "60", "0", "0", 1, nullptr, "40.0000", "60.0000"},
};

// Both TEST_P bodies run for each row of kCases, so a new row has to hold for customers and
// suppliers alike.
class SaveBalance : public ProcSaveTest, public ::testing::WithParamInterface<BalanceCase> {};

TEST_P(SaveBalance, CustomerBalanceAndReceivedMoney)
{
    const BalanceCase& c = GetParam();
    // K001 is the customer CkDoc names by default, so this is the balance the post must move. An
    // empty QVariant stores NULL, which is not the same start as "0".
    addCustomer("K001", c.start ? QVariant(c.start) : QVariant());
    // A bystander: its 7 would change if the balance update were not limited to the document's
    // customer.
    addCustomer("K002", "7");
    CkDoc d;
    d.YS_je = Amount(c.due);
    d.Received(Amount(c.paid));
    d.YH_je = d.YH = Amount(c.discount);
    d.YFK_JE = Amount(c.prepaid);
    d.dj_zt = c.kind;
    postCK(d);

    EXPECT_EQ(money("select C_Money from CustomerBasic where C_ID = 'K001'"), c.after);
    EXPECT_EQ(money("select C_Money from CustomerBasic where C_ID = 'K002'"), "7.0000");
    auto doc = open("select YS_je, SS_je, YH_je, yfk_je, dj_zt from PJ_CK where id = :v0", {d.id});
    // ASSERT rather than EXPECT, because the field reads below need a row to stand on.
    ASSERT_EQ(doc->RecordCount(), 1);
    EXPECT_EQ(doc->FieldByName("YS_je").AsCurrency(), Currency::FromString(c.due));
    EXPECT_EQ(doc->FieldByName("SS_je").AsCurrency(), Currency::FromString(c.paid));
    EXPECT_EQ(doc->FieldByName("yfk_je").AsCurrency(), Currency::FromString(c.prepaid));
    EXPECT_EQ(doc->FieldByName("dj_zt").AsInteger(), c.kind);

    // Read without a filter, so a row written under a wrong document or customer is counted too
    // and breaks the checks on the number of rows.
    auto fk = open("select Fk_ID, FkTo_ID, Fk_je, Yh_je, zt, C_id, Settlement from KhFk");
    if (!c.allocated) {
        EXPECT_EQ(fk->RecordCount(), 0);
        return;
    }
    ASSERT_EQ(fk->RecordCount(), 1);
    // Money taken with a document is allocated to that same document, so both ids are its own.
    EXPECT_EQ(fk->FieldByName("Fk_ID").AsString(), d.id);
    EXPECT_EQ(fk->FieldByName("FkTo_ID").AsString(), d.id);
    EXPECT_EQ(fk->FieldByName("Fk_je").AsCurrency().ToString(4).toStdString(), c.allocated);
    EXPECT_EQ(fk->FieldByName("Yh_je").AsCurrency(), Currency::FromString(c.discount));
    // The row carries the document's kind: 1 for the sales in the table, 2 for the returns, whose
    // Fk_je is negative.
    EXPECT_EQ(fk->FieldByName("zt").AsInteger(), c.kind);
    EXPECT_EQ(fk->FieldByName("C_id").AsString(), "K001");
    EXPECT_EQ(fk->FieldByName("Settlement").AsString(), d.Settlement);
}

// Supplier side: the same table read as payable, paid, discount and prepayment.
TEST_P(SaveBalance, SupplierBalanceAndPaidMoney)
{
    const BalanceCase& c = GetParam();
    // G001 is the default supplier of RkDoc; G002 is the bystander here.
    addSupplier("G001", c.start ? QVariant(c.start) : QVariant());
    addSupplier("G002", "7");
    RkDoc d;
    d.YF_je = Amount(c.due);
    d.Paid(Amount(c.paid));
    d.YH_je = d.YH = Amount(c.discount);
    d.YFK_JE = Amount(c.prepaid);
    d.dj_zt = c.kind;
    postRK(d);

    EXPECT_EQ(money("select Provide_Money from ProvideBasic where Provide_id = 'G001'"), c.after);
    EXPECT_EQ(money("select Provide_Money from ProvideBasic where Provide_id = 'G002'"), "7.0000");
    auto doc = open("select YF_je, SF_je, yfk_je, Dj_zt from PJ_RK where id = :v0", {d.id});
    ASSERT_EQ(doc->RecordCount(), 1);
    EXPECT_EQ(doc->FieldByName("YF_je").AsCurrency(), Currency::FromString(c.due));
    EXPECT_EQ(doc->FieldByName("yfk_je").AsCurrency(), Currency::FromString(c.prepaid));
    EXPECT_EQ(doc->FieldByName("Dj_zt").AsInteger(), c.kind);

    auto fk = open("select Fk_ID, FkTo_ID, Fk_je, Yh_je, zt, Provide_id from GhsFk");
    // Leaves before the field checks, which would have no row to read.
    if (!c.allocated) {
        EXPECT_EQ(fk->RecordCount(), 0);
        return;
    }
    ASSERT_EQ(fk->RecordCount(), 1);
    EXPECT_EQ(fk->FieldByName("Fk_ID").AsString(), d.id);
    EXPECT_EQ(fk->FieldByName("FkTo_ID").AsString(), d.id);
    EXPECT_EQ(fk->FieldByName("Fk_je").AsCurrency().ToString(4).toStdString(), c.allocated);
    EXPECT_EQ(fk->FieldByName("Yh_je").AsCurrency(), Currency::FromString(c.discount));
    EXPECT_EQ(fk->FieldByName("zt").AsInteger(), c.kind);
    EXPECT_EQ(fk->FieldByName("Provide_id").AsString(), "G001");
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveBalance, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BalanceCase>& info) {
                             // GoogleTest accepts letters, digits and underscores in a suffix, so
                             // "credit sale" becomes credit_sale. The cast to unsigned char is
                             // needed because isalnum is undefined for negative char values.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

using SaveCK = ProcSaveTest;
using SaveRK = ProcSaveTest;

TEST_F(SaveCK, CostOfSalesComesFromTheMovementRows)
{
    addCustomer("K001", "0");
    CkDoc d;
    d.id = "HH20240105AA-0001";   // an exchange: goods given (kind 4) and taken back (kind 5, negative)
    // A decoy: the saved cost must come from the movement rows and replace this figure.
    d.XS_CB = Amount("999");
    const char* rows = "insert into StockChange (id, Zt, P_ID, Sl, Cb, T_SL) values (:v0, :v1, :v2, :v3, :v4, 0)";
    // The movement rows go in before the post, since the cost is summed while the header is saved.
    exec(rows, {d.id, 4, "A", "3", "2.5"});
    exec(rows, {d.id, 4, "B", "1.5", "1.3333"});
    exec(rows, {d.id, 5, "C", "-2", "4"});
    // Belongs to another document; if the sum ignored the id, it would add 100 x 100 = 10000.
    exec(rows, {"CK20240105AA-0009", 4, "A", "100", "100"});
    postCK(d);
    // 3 x 2.5 + 1.5 x 1.3333 - 2 x 4 = 1.49995, kept with four decimals
    EXPECT_EQ(money("select XS_CB from PJ_CK where id = :v0", {d.id}), "1.5000");
}

TEST_F(SaveCK, ReturnMarksTheSaleItRefersTo)
{
    addCustomer("K001", "0");
    CkDoc sale;
    sale.YS_je = Amount("50");
    postCK(sale);
    // A copy that differs in nothing but its id, so marking by customer, date or amount instead of
    // by th_id would hit it as well.
    CkDoc other = sale;
    other.id = "CK20240105AA-0002";
    postCK(other);
    // Nothing is marked before the return, so a mark found later was set by posting it.
    EXPECT_EQ(scalar("select count(*) from PJ_CK where th_zt = 1").toInt(), 0);

    CkDoc ret;
    ret.id = "XT20240106AA-0001";
    ret.dj_zt = 2;
    ret.YS_je = Amount("-50");
    ret.th_id = sale.id;
    postCK(ret);
    EXPECT_EQ(scalar("select th_zt from PJ_CK where id = :v0", {sale.id}).toInt(), 1);
    // Unmarked may be stored as null or as 0; coalesce lets both pass.
    EXPECT_NE(scalar("select coalesce(th_zt, 0) from PJ_CK where id = :v0", {other.id}).toInt(), 1);
    // The return points at the sale but must not be marked as returned itself.
    EXPECT_NE(scalar("select coalesce(th_zt, 0) from PJ_CK where id = :v0", {ret.id}).toInt(), 1);
}

TEST_F(SaveRK, PurchaseReturnMarksTheReceiptItRefersTo)
{
    addSupplier("G001", "0");
    RkDoc receipt;
    receipt.YF_je = Amount("80");
    postRK(receipt);
    // Same payable and supplier as the first receipt, which leaves th_id as the one thing that
    // tells them apart.
    RkDoc other = receipt;
    other.id = "RK20240105AA-0002";
    postRK(other);

    RkDoc ret;
    ret.id = "CT20240106AA-0001";
    ret.dj_zt = 2;
    ret.YF_je = Amount("-80");
    // The receipt has to be posted before this document, or there would be no header to mark.
    ret.th_id = receipt.id;
    postRK(ret);
    EXPECT_EQ(scalar("select th_zt from PJ_RK where id = :v0", {receipt.id}).toInt(), 1);
    EXPECT_NE(scalar("select coalesce(th_zt, 0) from PJ_RK where id = :v0", {other.id}).toInt(), 1);
}

TEST_F(SaveCK, StagedLinesOfTheDocumentAreRemovedAndOthersKept)
{
    addCustomer("K001", "0");
    CkDoc d;
    // Two lines under one id, so that removing just the first would leave a count of 1.
    stage(d.id, "A", "1");
    stage(d.id, "B", "2");
    stage("CK20240105BB-0001", "A", "5");   // another operator's document in the making
    postCK(d);
    EXPECT_EQ(scalar("select count(*) from T_Table where id = :v0", {d.id}).toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from T_Table where id = 'CK20240105BB-0001'").toInt(), 1);
}

TEST_F(SaveRK, StagedLinesOfTheDocumentAreRemovedAndOthersKept)
{
    addSupplier("G001", "0");
    RkDoc d;
    stage(d.id, "A", "1");
    // Shares the goods "A" with the posted document, so a delete by goods rather than by id would
    // take it too.
    stage("RK20240105BB-0001", "A", "5");
    postRK(d);
    EXPECT_EQ(scalar("select count(*) from T_Table where id = :v0", {d.id}).toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from T_Table where id = 'RK20240105BB-0001'").toInt(), 1);
}

} // namespace
} // namespace proc_save
