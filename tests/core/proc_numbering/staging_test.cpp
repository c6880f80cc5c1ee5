// Staging of document lines: barcode lookup, staged lines, the pickers' basket.

#include "ProcFixture.h"

namespace numberingtest {
namespace {

// Seeds three goods whose barcodes cover the lookup cases: G1 has two, G2 has one, and G3's
// contains a quote. The barcode test counts exactly three rows in PartBasic at its end, so adding
// goods to this setup changes that expectation.
class Staging : public ProcTest {
protected:
    void SetUp() override
    {
        ProcTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, not this one. Without the
        // check, seeding would go on against a setup that has already failed.
        if (HasFatalFailure()) return;
        addGoods({QStringLiteral("G1"), QStringLiteral("阿莫西林"), QStringLiteral("6901"), QStringLiteral("6902")});
        addGoods({QStringLiteral("G2"), QStringLiteral("布洛芬"), QStringLiteral("6903")});
        addGoods({QStringLiteral("G3"), QStringLiteral("维生素C"), QStringLiteral("69'04")});
    }

    // One basket line as a picker writes it.
    void pick(const QString& doc, const QString& goods, const char* sl, const char* dj, const char* dzl,
              const QString& ph = QStringLiteral(""), int tId = 0)
    {
        // A null dzl pointer becomes an empty QVariant, so the column is stored as NULL rather
        // than as a rate of 0 or 1. T_P_Tm is written empty on purpose for the basket test, which
        // expects a barcode all the same. The literal name, remark and dates are compared again
        // after the move, so change them in both places.
        exec(QStringLiteral("insert into T_Table1 (id, P_ID, sl, dj, dzl, U_Name, bz, T_P_Unit, T_P_Tm, "
                            " Useful_Life, SC_Date, ph, t_id) "
                            "values (:v0, :v1, :v2, :v3, :v4, '张三', '备注', '盒', '', '2026-01-31', "
                            " '2024-01-01', :v5, :v6)"),
             {doc, goods, M(sl), M(dj), dzl ? M(dzl) : QVariant(), ph, tId});
    }
};

TEST_F(Staging, BarcodeFindsTheGoodsByEitherBarcode)
{
    struct Case {
        const char* barcode;
        const char* goods; // "" when nothing is found
    };
    // The lookup must match the whole barcode: 690 is the beginning of three seeded codes and
    // still finds nothing. The last two entries are SQL fragments that must be compared as plain
    // text, while 69'04 shows that a quote inside a real barcode still matches.
    const Case cases[] = {
        {"6901", "G1"},
        {"6902", "G1"},
        {"6903", "G2"},
        {"69'04", "G3"},
        {"690", ""},
        {"' or '1'='1", ""},
        {"6901'; delete from PartBasic; --", ""},
    };
    for (const Case& c : cases) {
        auto q = call(QStringLiteral("select * from p_S_SpTm(:v0)"), {QString::fromUtf8(c.barcode)});
        // An empty goods string starts with its terminator, so this test is false for the cases
        // that expect no row.
        if (*c.goods) {
            // Fatal, because the field reads below need a current row. The barcode is streamed so
            // that a failure names its case.
            ASSERT_EQ(q->RecordCount(), 1) << c.barcode;
            EXPECT_EQ(q->FieldByName("P_ID").AsString(), QString::fromUtf8(c.goods));
            // The seeds name no retail price, so 12.5 is the default that such goods get.
            EXPECT_EQ(q->FieldByName("P_RetailPrice").AsCurrency(), Currency::FromString(QStringLiteral("12.5")));
            EXPECT_EQ(q->FieldByName("Kc_SP").AsInteger(), 0);
            // These columns are checked for presence, not for value. Renaming or dropping one in
            // the result fails here under its own name.
            for (const char* f : {"Lately_PurchasePrice",
                                  "P_Unit",
                                  "P_A_Unit",
                                  "P_Tm",
                                  "P_Tm1",
                                  "Unit_Connec",
                                  "P_Useful_Life",
                                  "P_name",
                                  "P_Type",
                                  "P_Brand",
                                  "P_Address",
                                  "P_PurchasePrice1",
                                  "P_PurchasePrice2",
                                  "P_PurchasePrice3",
                                  "PH_YN",
                                  "P_TradePrice1",
                                  "P_TradePrice2",
                                  "P_TradePrice3",
                                  "P_MinimumPrice",
                                  "P_Member_Price",
                                  "P_A_RetailPrice",
                                  "P_A_Member_Price"})
                EXPECT_TRUE(q->HasField(QString::fromLatin1(f))) << f;
        } else {
            EXPECT_EQ(q->RecordCount(), 0) << c.barcode;
        }
    }
    // Still three goods, so the delete statement carried inside the last barcode was never
    // executed.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PartBasic")).toInt(), 3);
}

// G2 is staged before G1, so a result sorted by goods ID would fail the order checks. The test
// then covers a line without a discount rate and ends by clearing one document while another
// stays.
TEST_F(Staging, StagedLinesCarryEveryValueAndListInStagingOrder)
{
    // Uses the long form of the helper, with values that are easy to tell apart, so that the reads
    // below can trace each one back to its argument.
    stage(QStringLiteral("CK1"), QStringLiteral("G2"), "3", "2.345", QStringLiteral("张三"), "0.9",
          QStringLiteral("赠品"), QStringLiteral("B-01"), QStringLiteral("2024-01-02"), QStringLiteral("2026-01-01"),
          17);
    stage(QStringLiteral("CK1"), QStringLiteral("G1"), "1", "10", QStringLiteral("张三"));
    // The same goods under another document number. This line must stay out of the CK1 listing and
    // survive the deletion of CK1.
    stage(QStringLiteral("CK2"), QStringLiteral("G1"), "5", "10", QStringLiteral("李四"));

    auto q = call(QStringLiteral("select * from p_OpenSpxx(:v0)"), {QStringLiteral("CK1")});
    ASSERT_EQ(q->RecordCount(), 2);
    q->First();
    EXPECT_EQ(q->FieldByName("P_ID").AsString(), QStringLiteral("G2"));
    EXPECT_EQ(q->FieldByName("P_Name").AsString(), QStringLiteral("布洛芬"));
    EXPECT_EQ(q->FieldByName("sl").AsCurrency(), Currency::FromInt(3));
    EXPECT_EQ(q->FieldByName("dj").AsCurrency(), Currency::FromString(QStringLiteral("2.345")));
    EXPECT_EQ(q->FieldByName("dzl").AsCurrency(), Currency::FromString(QStringLiteral("0.9")));
    // 2.345 x 0.9 = 2.1105 and 2.345 x 3 x 0.9 = 6.3315, both shown with two decimals
    EXPECT_EQ(q->FieldByName("zhj").AsCurrency(), Currency::FromString(QStringLiteral("2.11")));
    // The amount covers the whole quantity, while zhj above is the discounted price of a single
    // unit.
    EXPECT_EQ(q->FieldByName("zje").AsCurrency(), Currency::FromString(QStringLiteral("6.33")));
    EXPECT_EQ(q->FieldByName("bz").AsString(), QStringLiteral("赠品"));
    EXPECT_EQ(q->FieldByName("ph").AsString(), QStringLiteral("B-01"));
    EXPECT_EQ(q->FieldByName("SC_Date").AsString(), QStringLiteral("2024-01-02"));
    EXPECT_EQ(q->FieldByName("Useful_Life").AsString(), QStringLiteral("2026-01-01"));
    EXPECT_EQ(q->FieldByName("t_id").AsInteger(), 17);
    EXPECT_EQ(q->FieldByName("T_P_Unit").AsString(), QStringLiteral("盒"));
    for (const char* f : {"Auto_ID",
                          "T_P_Tm",
                          "P_Type",
                          "P_Unit",
                          "P_Tm",
                          "P_Tm1",
                          "Tc",
                          "Tc_Money",
                          "P_RetailPrice",
                          "Part_SL",
                          "P_Specifications",
                          "P_Brand",
                          "P_Address",
                          "Lately_PurchasePrice",
                          "P_TradePrice1",
                          "P_TradePrice2",
                          "P_TradePrice3",
                          "Unit_Connec",
                          "P_A_Unit",
                          "Unit_Connec_BZ",
                          "P_PurchasePrice1",
                          "P_PurchasePrice2",
                          "P_PurchasePrice3",
                          "P_Costing",
                          "P_Useful_Life",
                          "P_Pzyh",
                          "PH_YN",
                          "TY_Name",
                          "Kc_SP",
                          "sptj",
                          "P_Member_Price",
                          "p_jf",
                          "p_jf_zt"})
        EXPECT_TRUE(q->HasField(QString::fromLatin1(f))) << f;
    q->Next();
    EXPECT_EQ(q->FieldByName("P_ID").AsString(), QStringLiteral("G1"));

    // a line added without a discount rate (the table has no default) is a line at full price
    exec(QStringLiteral("insert into T_Table (id, P_ID, sl, dj, U_Name) values ('CK1', 'G3', 2, 1.5, '张三')"));
    // The query has to run again, since the first result was read before G3 was inserted.
    auto full = call(QStringLiteral("select * from p_OpenSpxx(:v0)"), {QStringLiteral("CK1")});
    // Locate also moves to the G3 row, which the three reads below depend on, so a miss has to end
    // the test.
    ASSERT_TRUE(full->Locate(QStringLiteral("P_ID"), QStringLiteral("G3")));
    EXPECT_EQ(full->FieldByName("dzl").AsCurrency(), Currency::FromInt(1));
    EXPECT_EQ(full->FieldByName("zhj").AsCurrency(), Currency::FromString(QStringLiteral("1.5")));
    // With the absent rate counted as 1, the amount is 2 x 1.5 x 1 = 3. Counted as 0, the line
    // would be free of charge.
    EXPECT_EQ(full->FieldByName("zje").AsCurrency(), Currency::FromInt(3));

    // The deletion is run by selecting from the function, and it takes the document number as its
    // whole scope: CK1 ends up empty and the CK2 line remains.
    call(QStringLiteral("select * from p_Delete_T_Table(:v0)"), {QStringLiteral("CK1")});
    EXPECT_TRUE(stagedGoods(QStringLiteral("CK1")).isEmpty());
    EXPECT_EQ(stagedGoods(QStringLiteral("CK2")), QStringList{QStringLiteral("G1")});
}

TEST_F(Staging, BasketMovesIntoTheStagedLinesWithEverythingPicked)
{
    // A line staged before the basket is moved. It has to stay, and stay first, which shows that
    // the move appends instead of replacing.
    stage(QStringLiteral("RK1"), QStringLiteral("G3"), "1", "1");
    pick(QStringLiteral("RK1"), QStringLiteral("G2"), "2", "3.5", "0.8", QStringLiteral("P-7"), 42);
    pick(QStringLiteral("RK1"), QStringLiteral("G1"), "1", "4", nullptr); // the purchase picker sets no discount
    // Another document's basket, which must neither appear in the RK1 basket nor be moved or
    // emptied with it.
    pick(QStringLiteral("RK9"), QStringLiteral("G1"), "9", "9", "1");

    auto basket = call(QStringLiteral("select * from p_SelectSP(:v0)"), {QStringLiteral("RK1")});
    ASSERT_EQ(basket->RecordCount(), 2);
    basket->First();
    EXPECT_EQ(basket->FieldByName("P_ID").AsString(), QStringLiteral("G2"));
    // 2 x 3.5 x 0.8 = 5.6.
    EXPECT_EQ(basket->FieldByName("zje").AsCurrency(), Currency::FromString(QStringLiteral("5.6")));
    // The picked line holds an empty barcode, so 6903 can only come from the goods record of G2.
    EXPECT_EQ(basket->FieldByName("P_TM").AsString(), QStringLiteral("6903"));
    EXPECT_EQ(basket->FieldByName("ph").AsString(), QStringLiteral("P-7"));
    basket->Next();
    // The second row is G1, picked with a NULL discount: 1 x 4 at full price gives 4.
    EXPECT_EQ(basket->FieldByName("zje").AsCurrency(), Currency::FromInt(4));

    // The move fills T_Table and empties T_Table1. It runs inside a transaction, and the checks
    // below read both tables after that transaction has ended.
    InTransaction([&] { call(QStringLiteral("select * from p_S_Table(:v0)"), {QStringLiteral("RK1")}); });

    // The existing line comes first, then the basket lines in the order they were picked, not in
    // goods ID order.
    EXPECT_EQ(stagedGoods(QStringLiteral("RK1")),
              (QStringList{QStringLiteral("G3"), QStringLiteral("G2"), QStringLiteral("G1")}));
    auto moved = open(QStringLiteral("select * from T_Table where id = 'RK1' and P_ID = 'G2'"));
    ASSERT_EQ(moved->RecordCount(), 1);
    EXPECT_EQ(moved->FieldByName("sl").AsCurrency(), Currency::FromInt(2));
    EXPECT_EQ(moved->FieldByName("dj").AsCurrency(), Currency::FromString(QStringLiteral("3.5")));
    EXPECT_EQ(moved->FieldByName("dzl").AsCurrency(), Currency::FromString(QStringLiteral("0.8")));
    EXPECT_EQ(moved->FieldByName("ph").AsString(), QStringLiteral("P-7"));
    EXPECT_EQ(moved->FieldByName("SC_Date").AsString(), QStringLiteral("2024-01-01"));
    EXPECT_EQ(moved->FieldByName("Useful_Life").AsString(), QStringLiteral("2026-01-31"));
    EXPECT_EQ(moved->FieldByName("t_id").AsInteger(), 42);
    EXPECT_EQ(moved->FieldByName("bz").AsString(), QStringLiteral("备注"));
    EXPECT_EQ(moved->FieldByName("U_Name").AsString(), QStringLiteral("张三"));
    // a line picked without a discount is a line at full price
    EXPECT_EQ(scalar(QStringLiteral("select dzl from T_Table where id = 'RK1' and P_ID = 'G1'")).toString(),
              QStringLiteral("1.0000"));

    // The moved basket is gone, so moving RK1 again would not stage the same lines twice. The RK9
    // basket keeps its line.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table1 where id = 'RK1'")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table1 where id = 'RK9'")).toInt(), 1);
}

} // namespace
} // namespace numberingtest
