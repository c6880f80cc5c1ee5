// Lots taken from and given back in the goods' split-off unit move by whole split-off units, and
// what a lot costs: goods back from a customer at the cost they left at, a lot received in the
// split-off unit at its price × the units to the box.

#include "LotFixture.h"

#include "core/stock/SplitUnits.h"

using namespace stocktest;

namespace {

const QString W1 = QStringLiteral("总仓");

class SplitOffLotsTest : public LotTest {
protected:
    // Goods of base unit 盒 with `per` 片 to the 盒.
    void splitGoods(const QString& pId, int per)
    {
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Costing, PH_YN)"
             " values (:v0, :v0, '盒', '片', :v1, '先进先出法', 0)",
             {pId, per});
    }
    // A sale row of `pieces` 片 taking from the lots as a posting does; returns the row.
    int sellPieces(StockLots& lots, const QString& doc, const QString& pId, int per, int pieces)
    {
        const LotConsumption c = lots.ConsumeFifo(pId, W1, Currency::FromInt(pieces), 0, false, per);
        const int row = scalar("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL, T_P_Unit)"
                               " values (:v0, 4, :v1, :v2, 1, :v3, cast(:v4 as numeric), cast(:v4 as numeric), '片')"
                               " returning Auto_ID",
                               {doc, pId, W1, pieces, c.taken.ToSqlText()})
                            .toInt();
        lots.RecordTaken(row, c);
        return row;
    }
};

// A stored quantity read as a count of split-off units and moved by a count: whole counts come back
// from the four decimals (also from a quantity that is the difference of two roundings, 0.0834 for
// one of twelve), a fractional count keeps its fraction, a remainder an older posting left stays
// what it is, and negative quantities move the same way.
TEST(SplitUnits, CountsAndTheGrid)
{
    const struct {
        const char* base;
        const char* delta; // split-off units
        int per;
        const char* count; // CountOf(base)
        const char* after; // OnGrid(base, delta)
    } cases[] = {
        {"1", "-1", 12, "12", "0.9167"},       {"0.9167", "-1", 12, "11", "0.8333"},
        {"0.0833", "-1", 12, "1", "0"},        {"0.0834", "-1", 12, "1", "0"},
        {"0.3333", "-1", 3, "1", "0"},         {"0.6667", "1", 3, "2", "1"},
        {"0", "-1", 12, "0", "-0.0833"},       {"-0.0833", "-1", 12, "-1", "-0.1667"},
        {"0.3", "-1", 12, "3.6", "0.2167"},    {"0.2167", "-0.6", 12, "2.6", "0.1667"},
        {"0.5", "-0.5", 3, "1.5", "0.3333"},   {"0.0004", "0", 12, "0.005", "0.0004"},
        {"1", "-1", 7, "7", "0.8571"},         {"0.8571", "-6", 7, "6", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " " + c.delta + " of " + std::to_string(c.per));
        EXPECT_EQ(splitunits::CountOf(C(c.base), c.per), C(c.count));
        EXPECT_EQ(splitunits::OnGrid(C(c.base), C(c.delta), c.per), C(c.after));
    }
}

// A box of twelve 片 taken one 片 at a time ends at exactly 0 and gives exactly the box (taken at
// a rounded 1/12 each it kept 0.0004); the same for three 片 to the box from a chosen lot.
TEST_F(SplitOffLotsTest, PieceByPieceEndsAtZero)
{
    splitGoods("P1", 12);
    const int box = lot("P1", W1, "6", "1");
    StockLots lots;
    Currency taken, cost;
    for (int i = 0; i < 12; ++i) {
        const LotConsumption c = lots.ConsumeFifo("P1", W1, C("1"), 0, false, 12);
        taken += c.taken;
        cost += c.cost;
    }
    EXPECT_EQ(tsl(box), C("0"));
    EXPECT_EQ(taken, C("1"));
    EXPECT_EQ(cost, C("6"));
    EXPECT_THROW(lots.ConsumeFifo("P1", W1, C("1"), 0, false, 12), EStockShortage);

    splitGoods("P3", 3);
    const int chosen = lot("P3", W1, "6", "1", QStringLiteral("B1"));
    for (int i = 0; i < 3; ++i)
        lots.ConsumeFromLot("P3", W1, C("1"), 0, chosen, QStringLiteral("B1"), false, 3);
    EXPECT_EQ(tsl(chosen), C("0"));
}

// A reversal gives a lot back its pieces, whatever was taken from it since: the lot holds whole
// pieces again (11 of 12 is 0.9167, where adding back a rounded take left 0.9166).
TEST_F(SplitOffLotsTest, GiveBackRestoresWholePieces)
{
    splitGoods("P1", 12);
    const int box = lot("P1", W1, "6", "1");
    StockLots lots;
    sellPieces(lots, "CK-1", "P1", 12, 1); // 0.9167
    sellPieces(lots, "CK-2", "P1", 12, 1); // 0.8333
    EXPECT_EQ(tsl(box), C("0.8333"));
    lots.GiveBack("CK-1");
    EXPECT_EQ(tsl(box), C("0.9167"));
    for (int i = 0; i < 11; ++i)
        sellPieces(lots, QStringLiteral("CK-%1").arg(i + 3), "P1", 12, 1);
    EXPECT_EQ(tsl(box), C("0"));
    // All back: the box is whole again, exactly its own quantity.
    for (int i = 0; i < 11; ++i)
        lots.GiveBack(QStringLiteral("CK-%1").arg(i + 3));
    lots.GiveBack("CK-2");
    EXPECT_EQ(tsl(box), C("1"));
}

// What a lot costs per box: goods back from a customer (kind 5) at their cost Cb, never at the
// selling price Dj; a lot received in 片 at its price per 片 × 12.
TEST_F(SplitOffLotsTest, LotPrices)
{
    splitGoods("P1", 12);
    exec("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, T_P_Unit) values"
         " ('XT-1', 5, 'P1', :v0, 12, 5, -1, -1, 1, '盒'),"
         " ('XT-2', 5, 'P1', :v0, 1.2, 0.4, -6, -0.5, 0.5, '片'),"
         " ('RK-1', 2, 'P1', :v0, 0.5, 0.5, 12, 1, 1, '片')",
         {W1});
    StockLots lots;
    EXPECT_EQ(lots.ConsumeFifo("P1", W1, C("1"), 0, false).cost, C("5"));
    EXPECT_EQ(lots.ConsumeFifo("P1", W1, C("6"), 0, false, 12).cost, C("2.4"));
    EXPECT_EQ(lots.ConsumeFifo("P1", W1, C("1"), 0, false).cost, C("6"));
}

} // namespace
