// The goods record: its rules, the editor's checks, saving with opening stock, the proposed code.

#include "tests/masterdata/GoodsFixture.h"

#include "core/db/TRmoHelper.h"

namespace goodstest {

using namespace Goods;
using yytest::GoodsTest;

// A month counts as 30 days and a year as 365, so 6 months are 180 days. Loading divides by the
// unit and drops the rest: 400 / 365 gives 1 year, while 45 days stay 45.
TEST(GoodsRules, ShelfLifeIsStoredInDaysAndLoadsBackInItsUnit)
{
    GoodsRecord g;
    g.SetShelfLife(6, ShelfMonths);
    EXPECT_EQ(g.P_Useful_Life, 180);
    EXPECT_EQ(g.P_Useful_Life_zt, 2);
    EXPECT_EQ(g.P_Useful_Life_bz, QStringLiteral("6月"));
    EXPECT_EQ(ShelfLifeNumber(g.P_Useful_Life, g.P_Useful_Life_zt), 6);

    g.SetShelfLife(1, ShelfYears);
    EXPECT_EQ(g.P_Useful_Life, 365);
    EXPECT_EQ(ShelfLifeNumber(365, ShelfYears), 1);
    EXPECT_EQ(ShelfLifeNumber(400, ShelfYears), 1);
    EXPECT_EQ(ShelfLifeNumber(45, ShelfDays), 45);

    // Without a unit the number is thrown away: 12 is stored as 0 days with the text 无.
    g.SetShelfLife(12, ShelfNone);
    EXPECT_EQ(g.P_Useful_Life, 0);
    EXPECT_EQ(g.P_Useful_Life_zt, 0);
    EXPECT_EQ(g.P_Useful_Life_bz, QStringLiteral("无"));
}

TEST(GoodsRules, UnitRelationText)
{
    EXPECT_EQ(UnitRelationText(QStringLiteral("盒"), QStringLiteral("把"), 10), QStringLiteral("1盒=10把"));
    // The text needs both units and a relation other than 0; if one is lacking it is empty, not a
    // half-finished equation.
    EXPECT_EQ(UnitRelationText(QStringLiteral("盒"), QString(), 10), QString());
    EXPECT_EQ(UnitRelationText(QStringLiteral("盒"), QStringLiteral("把"), 0), QString());
    // An empty relation counts as 1, and blanks around a number are ignored.
    EXPECT_EQ(UnitRelationValue(QString()), 1);
    EXPECT_EQ(UnitRelationValue(QStringLiteral(" 12 ")), 12);
}

class GoodsChecks : public GoodsTest {
protected:
    // An input that passes all checks. Each case below starts from a fresh copy and spoils one
    // thing, so the field reported can only come from that change.
    GoodsInput valid() const
    {
        GoodsInput in;
        in.code = QStringLiteral("00009");
        in.name = QStringLiteral("感冒灵");
        in.categoryCode = QStringLiteral("00000001");
        in.openingShown = true;
        in.warehouse = QStringLiteral("总仓");
        return in;
    }
};

TEST_F(GoodsChecks, EachCheckStopsOnItsField)
{
    // The stored barcode has no blanks while one case gives it with blanks around it, so the
    // comparison has to trim.
    addGoods(QStringLiteral("00001"), QStringLiteral("旧药"), QStringLiteral("690123"));
    struct Case {
        const char* what;
        std::function<void(GoodsInput&)> change;
        GoodsField field;
        QString message;
    };
    // A case names the change, the field where the check must stop and the message.
    // GoodsField::None stands for an input that passes, and its message is empty.
    const QList<Case> cases = {
        {"valid", [](GoodsInput&) {}, GoodsField::None, {}},
        {"blank code", [](GoodsInput& i) { i.code = QStringLiteral("  "); }, GoodsField::Code,
         QStringLiteral("药品编码不能为空，请重新输入！")},
        {"blank name", [](GoodsInput& i) { i.name = QStringLiteral(" "); }, GoodsField::Name,
         QStringLiteral("药品名称不能为空，请重新输入！")},
        {"no category", [](GoodsInput& i) { i.categoryCode.clear(); }, GoodsField::Category,
         QStringLiteral("药品类别不能为空，请重新输入！")},
        {"barcode of another goods, declined", [](GoodsInput& i) { i.barcode = QStringLiteral(" 690123 "); },
         GoodsField::Barcode, {}},
        {"own barcode when editing",
         [](GoodsInput& i) {
             i.barcode = QStringLiteral("690123");
             // With editedCode set the goods is being edited, and the barcode found in the table
             // is its own, so no question may be asked.
             i.code = i.editedCode = QStringLiteral("00001");
         },
         GoodsField::None, {}},
        {"opening stock without warehouse",
         [](GoodsInput& i) {
             i.openingQuantity = Currency::FromInt(5);
             i.warehouse.clear();
         },
         GoodsField::Warehouse, QStringLiteral("请选择期初建账的药品存放的仓库！")},
        {"no warehouse but no quantity", [](GoodsInput& i) { i.warehouse.clear(); }, GoodsField::None, {}},
        {"no warehouse, group hidden",
         [](GoodsInput& i) {
             // The same quantity and missing warehouse as in the case before last are accepted
             // here, because the opening stock group is not shown and its values do not count.
             i.openingShown = false;
             i.openingQuantity = Currency::FromInt(5);
             i.warehouse.clear();
         },
         GoodsField::None, {}},
        {"aux unit with relation 0",
         [](GoodsInput& i) {
             i.auxUnit = QStringLiteral("片");
             i.unitRelation = QStringLiteral("0");
         },
         GoodsField::UnitRelation, QStringLiteral("辅助单位的单位关系不能为0！")},
        {"aux unit with empty relation (counts as 1)", [](GoodsInput& i) { i.auxUnit = QStringLiteral("片"); },
         GoodsField::None, {}},
        {"relation 0 without aux unit", [](GoodsInput& i) { i.unitRelation = QStringLiteral("0"); },
         GoodsField::None, {}},
        {"shelf life 0", [](GoodsInput& i) { i.shelfLifeNumber = 0; }, GoodsField::ShelfLifeNumber,
         QStringLiteral("保质期不能为0！")},
        {"shelf life 0 without unit",
         [](GoodsInput& i) {
             i.shelfLifeNumber = 0;
             // ShelfNone makes the number meaningless, so the 0 refused in the case above passes.
             i.shelfLifeUnit = ShelfNone;
         },
         GoodsField::None, {}},
    };
    for (const Case& c : cases) {
        GoodsInput in = valid();
        c.change(in);
        int asked = 0;
        // The callback stands for the question about a duplicate barcode and answers No. The check
        // then stops on the barcode with no message of its own, since the user has already been
        // asked.
        const CheckResult r = CheckGoods(in, [&] {
            ++asked;
            return false;
        });
        EXPECT_EQ(r.field, c.field) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        // The question comes up once for the barcode of another goods and in no other case, not
        // even for the goods' own barcode.
        EXPECT_EQ(asked, c.field == GoodsField::Barcode ? 1 : 0) << c.what;
    }

    GoodsInput dup = valid();
    dup.barcode = QStringLiteral("690123");
    EXPECT_TRUE(CheckGoods(dup, [] { return true; }).ok()) << "Yes keeps the duplicate barcode";
}

// Saves records directly, without the editor, and reads the tables back. The two builders give a
// goods and a lot that belong together; each test changes only what it is about.
class GoodsSave : public GoodsTest {
protected:
    GoodsRecord goods(const QString& code = QStringLiteral("00009")) const
    {
        GoodsRecord g;
        g.P_ID = code;
        g.P_Name = QStringLiteral("感冒灵");
        g.P_Specifications = QStringLiteral("00000001");
        g.P_Unit = QStringLiteral("盒");
        g.P_Tm = QStringLiteral("6901");
        g.P_RetailPrice = Currency::FromString(QStringLiteral("12.5"));
        g.SetShelfLife(6, ShelfMonths);
        return g;
    }
    // The quantity is the only thing the tests vary; cost, warehouse, dates and batch are fixed so
    // that the rows can be compared with literals.
    OpeningLot lot(const QString& qty) const
    {
        OpeningLot l;
        l.quantity = Currency::FromString(qty);
        l.cost = Currency::FromString(QStringLiteral("2.5"));
        l.warehouse = QStringLiteral("总仓");
        l.expiry = QStringLiteral("2027-06-01");
        l.productionDate = QStringLiteral("2026-12-14");
        l.batch = QStringLiteral("202612");
        return l;
    }
};

TEST_F(GoodsSave, OpeningStockOfANewGoods)
{
    // The arguments are the record, whether it is new, the opening lot and whether the commission
    // goes to the whole category.
    ASSERT_EQ(SaveGoods(goods(), true, lot(QStringLiteral("5")), false), SaveOutcome::Saved);
    auto stock = open(QStringLiteral("select W_Name, P_ID, Part_SL, Part_CB, Begin_SL, Part_Costing from Stock"));
    ASSERT_EQ(stock->RecordCount(), 1);
    EXPECT_EQ(stock->FieldByName("W_Name").AsString(), QStringLiteral("总仓"));
    EXPECT_EQ(stock->FieldByName("P_ID").AsString(), QStringLiteral("00009"));
    EXPECT_EQ(stock->FieldByName("Part_SL").AsCurrency(), Currency::FromInt(5));
    EXPECT_EQ(stock->FieldByName("Part_CB").AsCurrency(), Currency::FromString(QStringLiteral("2.5")));
    // The opening quantity is kept beside the current one; for a new goods both are the 5 of the
    // lot.
    EXPECT_EQ(stock->FieldByName("Begin_SL").AsCurrency(), Currency::FromInt(5));
    EXPECT_EQ(stock->FieldByName("Part_Costing").AsString(), QStringLiteral("1"));

    auto ch = open(QStringLiteral("select * from StockChange"));
    ASSERT_EQ(ch->RecordCount(), 1);
    EXPECT_EQ(ch->FieldByName("Zt").AsInteger(), 1);
    EXPECT_EQ(ch->FieldByName("Ztsm").AsString(), QStringLiteral("期初建账"));
    // An opening entry is in the goods' own unit, so all four quantity columns hold the same 5.
    // The cost likewise fills both price columns below.
    for (const char* f : {"sl", "KC_sl", "T_SL", "Unit_SL"})
        EXPECT_EQ(ch->FieldByName(f).AsCurrency(), Currency::FromInt(5)) << f;
    for (const char* f : {"Dj", "cb"})
        EXPECT_EQ(ch->FieldByName(f).AsCurrency(), Currency::FromString(QStringLiteral("2.5"))) << f;
    EXPECT_EQ(ch->FieldByName("U_Name").AsString(), QStringLiteral("admin"));
    // The movement keeps its own copy of the unit and barcode as they were when it was written.
    EXPECT_EQ(ch->FieldByName("T_P_Unit").AsString(), QStringLiteral("盒"));
    EXPECT_EQ(ch->FieldByName("T_P_Tm").AsString(), QStringLiteral("6901"));
    EXPECT_EQ(ch->FieldByName("Useful_Life").AsString(), QStringLiteral("2027-06-01"));
    EXPECT_EQ(ch->FieldByName("ph").AsString(), QStringLiteral("202612"));
    EXPECT_EQ(ch->FieldByName("SC_Date").AsString(), QStringLiteral("2026-12-14"));
    EXPECT_EQ(ch->FieldByName("id").AsString().size(), 14);

    auto g = LoadGoods(QStringLiteral("00009"));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->P_Useful_Life, 180);
    EXPECT_EQ(g->P_Useful_Life_zt, 2);
    EXPECT_EQ(g->P_Useful_Life_bz, QStringLiteral("6月"));
    EXPECT_EQ(g->P_RetailPrice, Currency::FromString(QStringLiteral("12.5")));
    // The opening cost of 2.5 is not a purchase and must not show up here. A null would read as 0
    // too, so the check covers both an empty and a zero price.
    EXPECT_EQ(scalar(QStringLiteral("select Lately_PurchasePrice from PartBasic")).toDouble(), 0.0);
}

TEST_F(GoodsSave, NoOpeningRowsForQuantityZeroOrGoodsWithoutStock)
{
    // A quantity of 0 adds the goods without any stock rows, although a lot is given.
    ASSERT_EQ(SaveGoods(goods(QStringLiteral("00010")), true, lot(QStringLiteral("0")), false), SaveOutcome::Saved);
    GoodsRecord service = goods(QStringLiteral("00011"));
    // Kc_SP = 1 marks goods without stock, so the quantity of 5 in the lot is ignored.
    service.Kc_SP = 1;
    ASSERT_EQ(SaveGoods(service, true, lot(QStringLiteral("5")), false), SaveOutcome::Saved);
    GoodsRecord noBatch = goods(QStringLiteral("00012"));
    // Without batches the lot is still stocked, here with half a unit, but its batch text is left
    // out of the movement.
    noBatch.PH_YN = false;
    ASSERT_EQ(SaveGoods(noBatch, true, lot(QStringLiteral("0.5")), false), SaveOutcome::Saved);

    EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("true")), 3);
    // Only 00012 may have rows, as the other two goods were saved without opening stock.
    EXPECT_EQ(count(QStringLiteral("Stock"), QStringLiteral("P_ID<>'00012'")), 0);
    EXPECT_EQ(count(QStringLiteral("StockChange"), QStringLiteral("P_ID<>'00012'")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select ph || '/' || SC_Date from StockChange where P_ID='00012'")).toString(),
              QStringLiteral("/2026-12-14")) << "the batch only for batch goods; the production date as given";
}

TEST_F(GoodsSave, ATakenCodeOrAFailureWritesNothing)
{
    addGoods(QStringLiteral("00009"), QStringLiteral("旧药"));
    // A taken code is reported by the return value and not by an exception, and the row of the
    // other goods keeps its old name.
    EXPECT_EQ(SaveGoods(goods(), true, lot(QStringLiteral("5")), false), SaveOutcome::DuplicateCode);
    EXPECT_EQ(scalar(QStringLiteral("select P_Name from PartBasic")).toString(), QStringLiteral("旧药"));
    EXPECT_EQ(count(QStringLiteral("Stock"), QStringLiteral("true")), 0);

    // The opening lot fails (a warehouse name longer than the column): the goods row goes too.
    OpeningLot bad = lot(QStringLiteral("5"));
    // The goods row is written without trouble and the error comes only with the lot, which shows
    // that both belong to one transaction.
    bad.warehouse = QString(300, QLatin1Char('W'));
    EXPECT_THROW(SaveGoods(goods(QStringLiteral("00010")), true, bad, false), EDatabaseError);
    EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("P_ID='00010'")), 0);
    // The transaction has to be ended on the way out of the exception, or the next save on this
    // connection would run inside it.
    EXPECT_FALSE(RmoHelper->InTransaction());
}

TEST_F(GoodsSave, EditingUpdatesTheRowAndCanSetTheCategoryCommission)
{
    addGoods(QStringLiteral("00001"), QStringLiteral("同类"), {}, QStringLiteral("00000001"));
    addGoods(QStringLiteral("00002"), QStringLiteral("别类"), {}, QStringLiteral("00000002"));
    exec(QStringLiteral("update PartBasic set Lately_PurchasePrice=3"));
    addGoods(QStringLiteral("00009"), QStringLiteral("旧名"));
    // The record saved below does not set this price, so 3.0000 afterwards shows that editing
    // leaves the column alone.
    exec(QStringLiteral("update PartBasic set Lately_PurchasePrice=3"));

    GoodsRecord g = goods();
    g.tc = CommissionOfAmount;
    // Five decimals are given on purpose: four are kept, and 1.23456 becomes 1.2346.
    g.Tc_Money = Currency::FromString(QStringLiteral("1.23456"));
    // false edits the existing row. The lot is passed all the same to show that it is ignored, and
    // the last argument spreads the commission over the category.
    ASSERT_EQ(SaveGoods(g, false, lot(QStringLiteral("5")), true), SaveOutcome::Saved);
    EXPECT_EQ(scalar(QStringLiteral("select P_Name from PartBasic where P_ID='00009'")).toString(),
              QStringLiteral("感冒灵"));
    EXPECT_EQ(scalar(QStringLiteral("select Lately_PurchasePrice::text from PartBasic where P_ID='00009'")).toString(),
              QStringLiteral("3.0000"));
    EXPECT_EQ(count(QStringLiteral("Stock"), QStringLiteral("true")), 0) << "editing writes no stock";
    // The two rows are 00009 itself and 00001, which shares its category 00000001. 00002 is in
    // another category and stays without a commission.
    EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("tc=2 and Tc_Money=1.2346")), 2);
    EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("P_ID='00002' and coalesce(tc,0)=0")), 1);
}

TEST_F(GoodsSave, PickListsTakeNewValuesOnly)
{
    exec(QStringLiteral("insert into P_Unit values('盒')"));
    GoodsRecord g = goods();
    g.P_A_Unit = QStringLiteral("片");
    g.P_Type = QStringLiteral("10粒");
    UpdateBasic(g);
    // The second call finds its own values from the first and must not add them again.
    UpdateBasic(g);
    // One row each for 盒, which was there before, and 片, which is new: 2 in all.
    EXPECT_EQ(count(QStringLiteral("P_Unit"), QStringLiteral("P_Unit in ('盒','片')")), 2);
    EXPECT_EQ(count(QStringLiteral("P_Type"), QStringLiteral("P_Type='10粒'")), 1);
}

class NextCode : public GoodsTest {};

TEST_F(NextCode, LargestNumberPlusOneWithFiveDigits)
{
    // With no goods in the table counting starts at 1.
    EXPECT_EQ(NextGoodsCode(), QStringLiteral("00001"));
    addGoods(QStringLiteral("00001"));
    addGoods(QStringLiteral("00017"));
    EXPECT_EQ(NextGoodsCode(), QStringLiteral("00018"));
    // Thirteen digits are more than a 32-bit number can hold, so the code must be counted in a
    // wider type. It is also longer than five digits and gets no padding.
    addGoods(QStringLiteral("1234567890123"));
    EXPECT_EQ(NextGoodsCode(), QStringLiteral("1234567890124"));
    // With the setting off the proposal is empty, however many goods there are.
    AutoGoodsCode = 0;
    EXPECT_EQ(NextGoodsCode(), QString());
}

TEST_F(NextCode, ACodeThatIsNoNumberGivesNoProposalAndBreaksNoTransaction)
{
    addGoods(QStringLiteral("00017"));
    addGoods(QStringLiteral("A01"));
    // The transaction is the point of the test. In PostgreSQL a failed statement makes the
    // following ones in the same transaction fail too, so an error while turning A01 into a number
    // would spoil the insert below.
    RmoHelper->BeginTrans();
    // One code that is no number is enough to give up the proposal, even though 00017 alone would
    // lead to 00018.
    EXPECT_EQ(NextGoodsCode(), QString());
    addGoods(QStringLiteral("00018"));
    RmoHelper->CommitTrans();
    // The row is there after the commit, so asking for the code left the transaction usable.
    EXPECT_EQ(count(QStringLiteral("PartBasic"), QStringLiteral("P_ID='00018'")), 1);
}

} // namespace goodstest
