// Lot consumption, give-back and the balance routines against a real account set.

#include "core/stock/LotsAhead.h"
#include "tests/core/stock/LotFixture.h"
#include "tests/harness/CostingMethods.h"

#include <QThread>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using stocktest::C;

namespace {

// Stock is kept apart per goods and warehouse. Most lots in these tests stand here; those put in
// W2 should stay untouched by a posting made here, which the tests show by reading their quantity
// again afterwards.
const QString kLotsWarehouse = QStringLiteral("总仓");
const QString W2 = QStringLiteral("门店");
using yytest::kAverage;

// One lot to insert before a case runs. A case's lots go in by list order, so the first one is the
// oldest and the last one the newest. That order decides what first in, first out takes and where
// a quantity beyond the lots lands.
struct LotDef {
    // Name of the lot inside its case; the row number is known only after the insert, so act and
    // tslAfter refer to the lot by this key.
    std::string key;
    QString pId;
    QString wName;
    const char* dj;
    const char* qty;
    // Batch number; {} leaves it a null text, which makes a lot without a batch.
    QString ph;
};

// What a case's act gets to work with: the routines under test and the row number of each lot by
// its key. It holds only a reference, so the StockLots must outlive it.
struct Ctx {
    StockLots& lots;
    std::map<std::string, int> id;
};

// One row of the case table: the lots to set up, the call to make, and what must be true
// afterwards. An act without a useful return value gives back an empty Currency and leaves result
// empty, so that only the lot quantities are checked.
struct LotCase {
    const char* name;
    std::vector<LotDef> lots;
    std::function<Currency(Ctx&)> act;
    // Stays empty when act returns nothing of interest or is expected to throw; the runner then
    // skips the comparison.
    std::optional<Currency> result;           // what act returns
    std::map<std::string, Currency> tslAfter; // remaining lot quantities afterwards
    bool shortage = false;                    // act raises EStockShortage
};

// Base for the lot tests. It puts two goods on file with different costing: P1 is taken first in,
// first out, while P2 is weighted average with batches and is mostly taken through a chosen lot.
// Tests that need other goods add them under their own numbers.
class StockLotsTest : public stocktest::LotTest {
protected:
    void SetUp() override
    {
        LotTest::SetUp();
        goods("P1");                 // first in, first out
        goods("P2", kAverage, true); // batches, weighted average
        // Opening balance for the idle account case of the table: 1000 plus the amount 60 gives
        // the expected 1060.
        exec("insert into Settlement (Settlement, S_Money) values ('现金', 1000)");
    }
};

// Runs the table below, each row on its own lots in a transaction that is rolled back, so a row
// can be added, removed or moved without changing the others.
TEST_F(StockLotsTest, CasesOfTheLotRoutines)
{
    // Traced by hand: 8 across 5 at 2 and 10 at 3 is 5 × 2 + 3 × 3 = 19. With 20 allowed, the 5
    // beyond the 15 held are costed at 3 and charged to b, so 10 + 45 = 55 and b ends at -5. With
    // unit factor 10 the price 50 counts as 5, so 3 cost 15, and the 99 passed along does not
    // enter the result. UpdataStockPH is expected to return 0, so its cases are judged by the
    // lots.
    const std::vector<LotCase> cases = {
        {"two lots consumed across",
         {{"a", "P1", kLotsWarehouse, "2", "5", {}}, {"b", "P1", kLotsWarehouse, "3", "10", {}}},
         [](Ctx& c) { return c.lots.ConsumeFifo("P1", kLotsWarehouse, C("8"), 0, false).cost; },
         C("19"),
         {{"a", C("0")}, {"b", C("7")}}},
        {"beyond all lots with negative stock allowed: the rest at the last cost, on the newest lot",
         {{"a", "P1", kLotsWarehouse, "2", "5", {}}, {"b", "P1", kLotsWarehouse, "3", "10", {}}},
         [](Ctx& c) { return c.lots.ConsumeFifo("P1", kLotsWarehouse, C("20"), 0, true).cost; },
         C("55"),
         {{"a", C("0")}, {"b", C("-5")}}},
        {"beyond all lots with negative stock refused: nothing changes",
         {{"a", "P1", kLotsWarehouse, "2", "5", {}}, {"b", "P1", kLotsWarehouse, "3", "10", {}}},
         [](Ctx& c) { return c.lots.ConsumeFifo("P1", kLotsWarehouse, C("20"), 0, false).cost; },
         std::nullopt,
         {{"a", C("5")}, {"b", C("10")}},
         true},
        {"unit factor divides the lot price",
         {{"a", "P1", kLotsWarehouse, "50", "100", {}}},
         [](Ctx& c) { return c.lots.UpdataStock("P1", kLotsWarehouse, 3.0, C("99"), 10, false); },
         C("15"),
         {{"a", C("97")}}},
        {"lots of another goods or warehouse are not touched",
         {{"a", "P1", W2, "2", "5", {}}, {"b", "P2", kLotsWarehouse, "2", "5", {}}, {"c", "P1", kLotsWarehouse, "4", "5", {}}},
         [](Ctx& c) { return c.lots.ConsumeFifo("P1", kLotsWarehouse, C("3"), 0, false).cost; },
         C("12"),
         {{"a", C("5")}, {"b", C("5")}, {"c", C("2")}}},
        {"batch without a sibling: the chosen lot goes below zero",
         {{"a", "P2", kLotsWarehouse, "1", "2", "B1"}},
         [](Ctx& c) { return c.lots.UpdataStockPH("P2", kLotsWarehouse, 5.0, C("1"), 0, c.id["a"], "B1", true); },
         C("0"),
         {{"a", C("-3")}}},
        {"batch without a sibling, negative stock refused",
         {{"a", "P2", kLotsWarehouse, "1", "2", "B1"}},
         [](Ctx& c) { return c.lots.UpdataStockPH("P2", kLotsWarehouse, 5.0, C("1"), 0, c.id["a"], "B1", false); },
         std::nullopt,
         {{"a", C("2")}},
         true},
        {"batch with a sibling: the chosen lot, then the sibling",
         {{"a", "P2", kLotsWarehouse, "1", "2", "B1"},
          {"b", "P2", kLotsWarehouse, "1", "10", "B1"},
          {"c", "P2", kLotsWarehouse, "1", "10", "B2"},
          {"d", "P2", W2, "1", "10", "B1"}},
         [](Ctx& c) { return c.lots.UpdataStockPH("P2", kLotsWarehouse, 5.0, C("1"), 0, c.id["a"], "B1", true); },
         C("0"),
         {{"a", C("0")}, {"b", C("7")}, {"c", C("10")}, {"d", C("10")}}},
        {"batch cost of the lots taken",
         {{"a", "P2", kLotsWarehouse, "4", "2", "B1"}, {"b", "P2", kLotsWarehouse, "6", "10", "B1"}},
         [](Ctx& c) { return c.lots.ConsumeFromLot("P2", kLotsWarehouse, C("5"), 0, c.id["a"], "B1", false).cost; },
         C("26"),
         {{"a", C("0")}, {"b", C("7")}}},
        {"no batch number passed as a null text (a NULL ph read back): the lots without one",
         {{"a", "P2", kLotsWarehouse, "1", "2", {}}, {"b", "P2", kLotsWarehouse, "3", "5", {}}, {"c", "P2", kLotsWarehouse, "9", "5", "B1"}},
         [](Ctx& c) { return c.lots.ConsumeFromLot("P2", kLotsWarehouse, C("4"), 0, c.id["a"], QString(), false).cost; },
         C("8"),
         {{"a", C("0")}, {"b", C("3")}, {"c", C("5")}}},
        {"no batch number passed as an empty text",
         {{"a", "P2", kLotsWarehouse, "1", "2", {}}, {"b", "P2", kLotsWarehouse, "3", "5", {}}},
         [](Ctx& c) { return c.lots.ConsumeFromLot("P2", kLotsWarehouse, C("4"), 0, c.id["a"], QStringLiteral(""), true).cost; },
         C("8"),
         {{"a", C("0")}, {"b", C("3")}}},
        {"give-back without a batch number, first in first out",
         {{"a", "P1", kLotsWarehouse, "2", "5", {}}, {"b", "P1", kLotsWarehouse, "3", "10", {}}},
         [](Ctx& c) {
             // Takes 5 from a and 3 from b, but records nothing against the sale row CK-9. The
             // give-back therefore has just that row's quantity of 8 to go by, which is exactly
             // the room the two lots have.
             c.lots.ConsumeFifo("P1", kLotsWarehouse, C("8"), 0, false);
             // Refills both lots to their own quantity: 5 go to a and 3 to b.
             c.lots.UpateStockChange("CK-9");
             return Currency();
         },
         std::nullopt,
         {{"a", C("5")}, {"b", C("10")}}},
        {"give-back without a batch number, goods that take nothing from lots",
         {{"a", "P2", kLotsWarehouse, "2", "10", {}}},
         [](Ctx& c) {
             c.lots.ConsumeFromLot("P2", kLotsWarehouse, C("4"), 0, c.id["a"], "", false); // room from another posting
             // CK-9 is a line of weighted average goods without a batch and without recorded
             // takes, so it counts as no row to give back. The lot stays at 6 although it has room
             // for 4 more.
             return Currency::FromInt(c.lots.GiveBack("CK-9").rows);
         },
         C("0"),
         {{"a", C("6")}}},
        {"idle account: opening balance plus the amount",
         {},
         [](Ctx& c) { return c.lots.Getdqje("现金", C("60")); },
         C("1060"),
         {}},
    };

    for (const LotCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case works on lots of its own: without the rollback at the end, the open P1 lots of
        // earlier cases would be older than the new ones and be taken first.
        RmoHelper->BeginTrans();
        StockLots lots;
        Ctx ctx{lots, {}};
        for (const LotDef& l : k.lots)
            ctx.id[l.key] = lot(l.pId, l.wName, l.dj, l.qty, l.ph);
        // The sale line that the give-back cases reverse.
        moveOut("CK-9", 4, k.lots.empty() ? "P1" : k.lots.front().pId, kLotsWarehouse, "8");
        // The quantities are read below in the same transaction even after a refusal. That works
        // only because the shortage leaves the transaction usable; a failed statement would make
        // PostgreSQL reject the reads that follow.
        if (k.shortage) {
            EXPECT_THROW(k.act(ctx), EStockShortage);
        } else {
            const Currency got = k.act(ctx);
            // Compared as text, so a mismatch is printed as a readable amount.
            if (k.result) {
                EXPECT_EQ(got.ToString(), k.result->ToString());
            }
        }
        // Keys here must be among the case's lot keys: operator[] would quietly add a misspelled
        // one with row number 0, and the quantity of no real lot would be compared.
        for (const auto& [key, want] : k.tslAfter)
            EXPECT_EQ(tsl(ctx.id[key]).ToString(), want.ToString()) << key;
        RmoHelper->RollbackTrans();
    }
}

// The age of a lot is its Auto_ID, not its place in the table. Lots a, b and c cost 1, 2 and 3, so
// a wrong order shows in the cost as well as in the quantities left.
TEST_F(StockLotsTest, OldestMovementFirstWhateverTheStorageOrder)
{
    const int a = lot("P1", kLotsWarehouse, "1", "5");
    const int b = lot("P1", kLotsWarehouse, "2", "5");
    const int c = lot("P1", kLotsWarehouse, "3", "5");
    // Rewriting the oldest lot moves its row version behind the others in the table.
    exec("update StockChange set bz = 'x' where Auto_ID = :v0", {a});
    // With index and bitmap scans off the planner turns to reading the table itself, where the
    // rewritten lot now comes last. An index could otherwise hand the rows over by number and hide
    // a missing sort. Taking 7 in storage order would empty b first and cost 5 × 2 + 2 × 3 = 16
    // instead of 9.
    exec("set enable_indexscan = off");
    exec("set enable_bitmapscan = off");
    StockLots lots;
    const LotConsumption r = lots.ConsumeFifo("P1", kLotsWarehouse, C("7"), 0, false);
    EXPECT_EQ(r.cost.ToString(), C("9").ToString()); // 5 × 1 + 2 × 2
    EXPECT_EQ(tsl(a), C("0"));
    EXPECT_EQ(tsl(b), C("3"));
    EXPECT_EQ(tsl(c), C("5"));
}

// Takes 4 of a batch whose chosen lot has nothing to give. An open sibling is used first and the
// chosen lot carries what is left: at -3 with a sibling of 1, the sibling gives 1 and the chosen
// lot is charged 3, ending at -6. When negative stock is refused, the batch as a whole must cover
// the 4: -3 and 10 make 7, which is enough, while -3 and 1 are not, and nothing changes.
TEST_F(StockLotsTest, ChosenLotAtOrBelowZeroTerminates)
{
    struct Case {
        const char* name;
        const char* chosenLeft; // T_SL of the chosen lot before
        const char* sibling;    // open sibling of the same batch, or nullptr
        bool allow;
        const char* chosenAfter;
        const char* siblingAfter;
        bool shortage;
    };
    const Case cases[] = {
        {"below zero, no sibling, allowed", "-3", nullptr, true, "-7", nullptr, false},
        {"below zero, no sibling, refused", "-3", nullptr, false, "-3", nullptr, true},
        {"at zero, no sibling, allowed", "0", nullptr, true, "-4", nullptr, false},
        {"below zero, sibling covers it", "-3", "10", false, "-3", "6", false},
        {"at zero, sibling covers it", "0", "10", false, "0", "6", false},
        {"below zero, sibling too small, allowed", "-3", "1", true, "-6", "0", false},
        {"below zero, sibling too small, refused", "-3", "1", false, "-3", "1", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RmoHelper->BeginTrans();
        const int chosen = lot("P2", kLotsWarehouse, "2", "5", "B7");
        // Received as 5 and then set directly to the wanted rest, so a lot at or below zero needs
        // no earlier sale to bring it there.
        exec("update StockChange set T_SL = cast(:v0 as numeric) where Auto_ID = :v1",
             {QString::fromLatin1(k.chosenLeft), chosen});
        // Inserted after the chosen lot, hence the newer of the two; 0 means the case has no
        // sibling, and its check below is skipped.
        const int sibling = k.sibling ? lot("P2", kLotsWarehouse, "2", k.sibling, "B7") : 0;
        StockLots lots;
        if (k.shortage)
            EXPECT_THROW(lots.ConsumeFromLot("P2", kLotsWarehouse, C("4"), 0, chosen, "B7", k.allow), EStockShortage);
        else
            lots.ConsumeFromLot("P2", kLotsWarehouse, C("4"), 0, chosen, "B7", k.allow);
        EXPECT_EQ(tsl(chosen).ToString(), C(k.chosenAfter).ToString());
        if (sibling) {
            EXPECT_EQ(tsl(sibling).ToString(), C(k.siblingAfter).ToString());
        }
        RmoHelper->RollbackTrans();
    }
}

// A chosen row number counts only if it is a lot of these goods in this warehouse. Otherwise the
// quantity comes from the batch's lots here, as if no lot had been chosen. The three calls try a
// lot elsewhere, a sale row and a number that does not exist.
TEST_F(StockLotsTest, ChosenLotThatIsNotALotOfTheGoodsHereIsIgnored)
{
    const int elsewhere = lot("P2", W2, "2", "10", "B1"); // same batch, other warehouse
    const int sibling = lot("P2", kLotsWarehouse, "3", "10", "B1");
    // Same goods, warehouse and batch as the sibling, and it carries a T_SL of 5 too. Just its
    // kind, 4, tells it apart from a lot, so taking from it by number alone would alter a sale row
    // unnoticed.
    const int saleRow = moveOut("CK-1", 4, "P2", kLotsWarehouse, "5", "B1");
    StockLots lots;
    LotConsumption r = lots.ConsumeFromLot("P2", kLotsWarehouse, C("4"), 0, elsewhere, "B1", false);
    EXPECT_EQ(tsl(elsewhere), C("10"));
    EXPECT_EQ(tsl(sibling), C("6"));
    // The 4 come from the sibling at its price of 3; the lot chosen in the other warehouse, at 2,
    // would have made it 8.
    EXPECT_EQ(r.cost, C("12"));
    lots.ConsumeFromLot("P2", kLotsWarehouse, C("1"), 0, saleRow, "B1", false);
    EXPECT_EQ(tsl(saleRow), C("5"));
    EXPECT_EQ(tsl(sibling), C("5"));
    // A missing lot with negative stock allowed: the rest lands on the newest lot of the batch.
    r = lots.ConsumeFromLot("P2", kLotsWarehouse, C("7"), 0, 987654, "B1", true);
    // The sibling held 5 and is charged the whole 7. Of these 2 are beyond what it had, and they
    // cost the same 3 each: 7 × 3 = 21.
    EXPECT_EQ(tsl(sibling), C("-2"));
    EXPECT_EQ(r.beyond, C("2"));
    EXPECT_EQ(r.cost, C("21"));
}

// Shows which source the cost beyond the lots comes from. Each step adds a source that outranks
// the ones before it: the last purchase price 7, a lot in another warehouse at 6, the stock row's
// cost 5 here, and last a lot in this warehouse at 4, even an empty one. For 2 units that gives
// 14, 12, 10 and 8.
TEST_F(StockLotsTest, QuantityBeyondTheLotsIsCostedAtTheLastKnownCost)
{
    goods("P3");
    exec("update PartBasic set Lately_PurchasePrice = 7 where P_ID = 'P3'");
    StockLots lots;
    struct Step {
        const char* name;
        std::function<void()> arrange;
        const char* cost; // of 2 units, unit factor 0
        // The part that found no lot to be charged to. It is 2 while this warehouse has no lot,
        // and 0 once an emptied lot can go below zero for it.
        const char* unplaced;
    };
    const Step steps[] = {
        {"no lot and no stock row anywhere: the last purchase price", [] {}, "14", "2"},
        {"a lot in another warehouse", [&] { lot("P3", W2, "6", "1"); }, "12", "2"},
        {"a stock row in the warehouse",
         [&] { exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:v0, 'P3', 0, 5)", {kLotsWarehouse}); }, "10", "2"},
        {"an emptied lot in the warehouse takes the rest at its price",
         [&] {
             const int l = lot("P3", kLotsWarehouse, "4", "1");
             exec("update StockChange set T_SL = 0 where Auto_ID = :v0", {l});
         },
         "8", "0"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Runs before the transaction starts, so its rows stay for the steps that follow, while
        // the consumption itself is rolled back. The steps depend on this order: moved to the
        // front, the emptied lot would set the cost for the others as well.
        s.arrange();
        RmoHelper->BeginTrans();
        const LotConsumption r = lots.ConsumeFifo("P3", kLotsWarehouse, C("2"), 0, true);
        EXPECT_EQ(r.cost.ToString(), C(s.cost).ToString());
        EXPECT_EQ(r.unplaced.ToString(), C(s.unplaced).ToString());
        // Beyond counts what the lots did not hold, whether or not a lot was then charged for it,
        // so it is 2 in each step while unplaced differs.
        EXPECT_EQ(r.beyond, C("2"));
        RmoHelper->RollbackTrans();
    }
    // Part covered by a lot, the rest at the newest lot's price, with a unit factor.
    const int a = lot("P3", kLotsWarehouse, "30", "1");
    const LotConsumption r = lots.ConsumeFifo("P3", kLotsWarehouse, C("3"), 10, true);
    EXPECT_EQ(r.taken, C("1"));
    EXPECT_EQ(r.cost.ToString(), C("9").ToString()); // 3 × 30 ÷ 10
    // The new lot gives its 1 and is charged the other 2. The emptied lot left by the last step is
    // older and is not charged.
    EXPECT_EQ(tsl(a), C("-2"));
}

// Two wordings of the refusal: a first in, first out shortage names the goods by their name, one
// from a chosen lot names the batch. Quantities appear without trailing zeros, and Available gives
// the same figure as a number for callers that do not want to read the text.
TEST_F(StockLotsTest, ShortageSaysWhatTheLotsHold)
{
    goods("P9", kCostingFifo, false, "阿莫西林胶囊");
    lot("P9", kLotsWarehouse, "1", "1.5");
    StockLots lots;
    try {
        lots.ConsumeFifo("P9", kLotsWarehouse, C("4"), 0, false);
        FAIL() << "no shortage raised";
    } catch (const EStockShortage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("[阿莫西林胶囊]的库存数量小于出库数量\n库存数量：[1.5]；出库数量：[4]"));
        EXPECT_EQ(e.Available(), C("1.5"));
    }
    const int b = lot("P2", kLotsWarehouse, "1", "2", "B3");
    try {
        lots.ConsumeFromLot("P2", kLotsWarehouse, C("3"), 0, b, "B3", false);
        FAIL() << "no shortage raised";
    } catch (const EStockShortage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("药品批号[B3]的库存数量小于出库数量\n库存数量：[2]；出库数量：[3]"));
    }
}

// None of these takes is recorded against CK-5, so the give-back has to work from the document's
// rows. Three of them count: 12 of batch B1, 3 without a batch for first in, first out goods, and
// the purchase return of 4, together 19. Lots in the other warehouse, of the other batch or
// already full must stay as they are.
TEST_F(StockLotsTest, GiveBackOnlyToTheDocumentsOwnWarehouseAndWhatWasTaken)
{
    goods("P4", kCostingFifo, true);
    goods("P5", kAverage);
    // The two B1 lots here have room for 5 and 10 when the give-back runs. That is exactly the 12
    // and the 3 of the P4 lines, so both must end full.
    const int batchOld = lot("P4", kLotsWarehouse, "1", "10", "B1");
    const int batchNew = lot("P4", kLotsWarehouse, "1", "10", "B1");
    const int otherBatch = lot("P4", kLotsWarehouse, "1", "10", "B2");
    const int noBatch = lot("P4", kLotsWarehouse, "1", "10");
    const int w2Batch = lot("P4", W2, "1", "10", "B1"); // the newest lot of the batch, elsewhere
    const int p1 = lot("P1", kLotsWarehouse, "1", "10");
    StockLots lots;
    lots.ConsumeFifo("P4", W2, C("4"), 0, false);                     // w2Batch 6: room, but elsewhere
    lots.ConsumeFromLot("P4", kLotsWarehouse, C("12"), 0, batchNew, "B1", false); // batchNew 0, batchOld 8
    lots.ConsumeFifo("P4", kLotsWarehouse, C("3"), 0, false);                     // batchOld 5
    lots.ConsumeFifo("P1", kLotsWarehouse, C("4"), 0, false);                     // p1 6
    // A sale of 12 from batch B1 and 3 without batch, a purchase return of 4, an exchange that
    // also took goods back (an inbound row: gives nothing), a line of goods no longer on file.
    moveOut("CK-5", 4, "P4", kLotsWarehouse, "12", "B1");
    moveOut("CK-5", 4, "P4", kLotsWarehouse, "3");
    // A purchase return stands with a negative quantity, yet it took goods out: its 4 go back to
    // the lot like those of a sale, bringing P1 from 6 to 10.
    moveOut("CK-5", 3, "P1", kLotsWarehouse, "-4");
    lot("P4", kLotsWarehouse, "1", "2", "B1", 5, "CK-5");
    // P6 is never put on file, so its costing is unknown and the line must be passed over rather
    // than make the whole give-back fail.
    moveOut("CK-5", 4, "P6", kLotsWarehouse, "9");
    moveOut("CK-5", 4, "P5", kLotsWarehouse, "9"); // weighted average, no batch
    const LotGiveBack g = lots.GiveBack("CK-5");
    EXPECT_EQ(g.rows, 3);
    EXPECT_EQ(g.givenBack, C("19"));
    EXPECT_EQ(g.notPlaced, C("0"));
    // Still 6, although it has room for 4 and is the newest B1 lot: the document moved goods in
    // the other warehouse.
    EXPECT_EQ(tsl(w2Batch), C("6"));
    EXPECT_EQ(tsl(batchOld), C("10"));
    EXPECT_EQ(tsl(batchNew), C("10"));
    EXPECT_EQ(tsl(otherBatch), C("10"));
    EXPECT_EQ(tsl(noBatch), C("10"));
    EXPECT_EQ(tsl(p1), C("10"));
}

// On hand is the sum of the lots, with those below zero counted against the open ones. Looking at
// open lots alone would let a sale through that leaves the stock below zero although negative
// stock is refused.
TEST_F(StockLotsTest, RefusalCountsWhatLotsOweBelowZero)
{
    goods("P7", kAverage, true);
    StockLots lots;
    // First in, first out: a lot driven to -5 by a sale allowed below zero; then 10 arrive.
    const int a = lot("P1", kLotsWarehouse, "1", "5");
    lots.ConsumeFifo("P1", kLotsWarehouse, C("10"), 0, true);
    const int b = lot("P1", kLotsWarehouse, "2", "10");
    ASSERT_EQ(tsl(a), C("-5"));
    try {
        lots.ConsumeFifo("P1", kLotsWarehouse, C("8"), 0, false);
        ADD_FAILURE() << "8 taken while 5 are on hand";
    } catch (const EStockShortage& e) {
        // b alone holds 10 and could cover the 8, but a owes 5, so 5 is what is on hand and what
        // the refusal reports.
        EXPECT_EQ(e.Available(), C("5"));
        EXPECT_EQ(e.Requested(), C("8"));
    }
    EXPECT_EQ(tsl(b), C("10"));
    // Exactly what is on hand may still be taken. The 5 come from b at 2 each, while a keeps its
    // debt of 5, so the two now add up to nothing.
    EXPECT_EQ(lots.ConsumeFifo("P1", kLotsWarehouse, C("5"), 0, false).cost, C("10"));
    EXPECT_EQ(tsl(b), C("5"));

    // Within a batch: the chosen lot owes 3, a second lot of the batch holds 4, another batch 50.
    const int c = lot("P7", kLotsWarehouse, "1", "2", "B1");
    lots.ConsumeFromLot("P7", kLotsWarehouse, C("5"), 0, c, "B1", true);
    const int d = lot("P7", kLotsWarehouse, "1", "4", "B1");
    const int e = lot("P7", kLotsWarehouse, "1", "50", "B2");
    ASSERT_EQ(tsl(c), C("-3"));
    // Batch B1 has -3 and 4, so 1 on hand. Taking 2 is refused even though the chosen lot d holds
    // 4, and the 50 of batch B2 do not help.
    EXPECT_THROW(lots.ConsumeFromLot("P7", kLotsWarehouse, C("2"), 0, d, "B1", false), EStockShortage);
    EXPECT_THROW(lots.ConsumeFromLot("P7", kLotsWarehouse, C("2"), 0, c, "B1", false), EStockShortage);
    EXPECT_EQ(tsl(d), C("4"));
    // The last 1 that B1 has on hand. Afterwards d holds 3 against the 3 that c owes.
    lots.ConsumeFromLot("P7", kLotsWarehouse, C("1"), 0, d, "B1", false);
    EXPECT_EQ(tsl(d), C("3"));
    EXPECT_EQ(tsl(e), C("50"));
}

// What RecordTaken stored for a row decides what GiveBack returns, also when that is nothing. A
// sale recorded with 0 placed differs from a sale without any record, whose own quantity would be
// offered to the lots.
TEST_F(StockLotsTest, GiveBackReturnsWhatTheSaleRecordedAsTaken)
{
    StockLots lots;
    // A sale of 3 before any lot arrived: nothing placed on lots.
    const LotConsumption first = lots.ConsumeFifo("P1", kLotsWarehouse, C("3"), 0, true);
    EXPECT_EQ(first.unplaced, C("3"));
    EXPECT_EQ(first.Placed(), C("0"));
    // Recorded although nothing was placed: the stored 0 is what later keeps the un-posting from
    // putting 3 on a lot that arrived after the sale.
    lots.RecordTaken(moveOut("CK-1", 4, "P1", kLotsWarehouse, "3"), first);
    // Then 10 arrive and a second sale takes 4 of them.
    const int a = lot("P1", kLotsWarehouse, "1", "10");
    // C++ leaves open which of the two arguments is evaluated first, so the sale row may be
    // inserted before or after the lots are taken from. Either order works because a row of kind 4
    // is not a lot.
    lots.RecordTaken(moveOut("CK-2", 4, "P1", kLotsWarehouse, "4"), lots.ConsumeFifo("P1", kLotsWarehouse, C("4"), 0, false));
    // Un-posting the first sale puts nothing on the lot: it took nothing from it.
    LotGiveBack g = lots.GiveBack("CK-1");
    EXPECT_EQ(g.givenBack, C("0"));
    // Nothing is left over either, since a recorded 0 asks for no place at all.
    EXPECT_EQ(g.notPlaced, C("0"));
    EXPECT_EQ(tsl(a), C("6"));
    // A sale that went 2 below zero gives back the 6 it took and the 2 it was charged.
    const LotConsumption third = lots.ConsumeFifo("P1", kLotsWarehouse, C("8"), 0, true);
    // Placed covers the 6 the lot had and the 2 it was charged below zero, so giving it back in
    // full brings the lot from -2 to 6 again.
    EXPECT_EQ(third.Placed(), C("8"));
    lots.RecordTaken(moveOut("CK-3", 4, "P1", kLotsWarehouse, "8"), third);
    ASSERT_EQ(tsl(a), C("-2"));
    g = lots.GiveBack("CK-3");
    EXPECT_EQ(g.givenBack, C("8"));
    EXPECT_EQ(tsl(a), C("6"));
    // Goods costed otherwise, taken without a batch number: given back to the lots without one.
    goods("P8", kAverage, true);
    const int b = lot("P8", kLotsWarehouse, "1", "5");
    const int c = lot("P8", kLotsWarehouse, "1", "5", "B1");
    lots.RecordTaken(moveOut("CK-4", 4, "P8", kLotsWarehouse, "4"), lots.ConsumeFromLot("P8", kLotsWarehouse, C("4"), 0, b, QString(), false));
    // Leaves room for 1 in the B1 lot, so a give-back that ignored the missing batch number could
    // be seen there.
    lots.ConsumeFromLot("P8", kLotsWarehouse, C("1"), 0, c, "B1", false);
    ASSERT_EQ(tsl(b), C("1"));
    EXPECT_EQ(lots.GiveBack("CK-4").givenBack, C("4"));
    EXPECT_EQ(tsl(b), C("5"));
    EXPECT_EQ(tsl(c), C("4"));
}

// For rows without recorded takes the room in a lot, its own quantity less what it holds, limits
// what it gets back. The part that finds no room is reported as notPlaced and not forced onto a
// lot.
TEST_F(StockLotsTest, GiveBackNeverFillsALotBeyondItsOwnQuantity)
{
    const int a = lot("P1", kLotsWarehouse, "1", "5");
    moveOut("CK-6", 4, "P1", kLotsWarehouse, "3"); // a sale that took nothing (say, posted before the lot)
    StockLots lots;
    const LotGiveBack g = lots.GiveBack("CK-6");
    EXPECT_EQ(g.givenBack, C("0"));
    // The lot is full at 5, so there is no room for any of the 3.
    EXPECT_EQ(g.notPlaced, C("3"));
    EXPECT_EQ(tsl(a), C("5"));
    // A lot below zero (negative stock) gets back to its quantity at most.
    lots.ConsumeFifo("P1", kLotsWarehouse, C("7"), 0, true); // a: -2
    moveOut("CK-7", 4, "P1", kLotsWarehouse, "7");
    EXPECT_EQ(tsl(a), C("-2"));
    // From -2 up to its own quantity of 5 there is room for exactly the 7 of the sale.
    EXPECT_EQ(lots.GiveBack("CK-7").givenBack, C("7"));
    EXPECT_EQ(tsl(a), C("5"));
}

// With recorded takes each lot gets back its own share, whatever room other lots have by then. The
// three parts cover a sale over two lots, a chosen lot that is not the newest, and a charge below
// zero.
TEST_F(StockLotsTest, GiveBackRestoresEachLotExactlyWhatItGave)
{
    StockLots lots;
    // First in, first out over two lots, then a later sale: the first sale gives back 5 to the
    // older lot and 3 to the newer, though the newer one has room for all 8.
    const int a = lot("P1", kLotsWarehouse, "1", "5");
    const int b = lot("P1", kLotsWarehouse, "2", "10");
    lots.RecordTaken(moveOut("CK-1", 4, "P1", kLotsWarehouse, "8"), lots.ConsumeFifo("P1", kLotsWarehouse, C("8"), 0, false));
    lots.RecordTaken(moveOut("CK-2", 4, "P1", kLotsWarehouse, "4"), lots.ConsumeFifo("P1", kLotsWarehouse, C("4"), 0, false));
    ASSERT_EQ(tsl(a), C("0"));
    ASSERT_EQ(tsl(b), C("3"));
    LotGiveBack g = lots.GiveBack("CK-1");
    // Counts the document's lines, not the lots: one line, though two lots got something back.
    EXPECT_EQ(g.rows, 1);
    EXPECT_EQ(g.givenBack, C("8"));
    EXPECT_EQ(tsl(a), C("5"));
    EXPECT_EQ(tsl(b), C("6"));

    // A chosen lot that is not the newest of its batch (shelf-life goods without batch numbers).
    goods("P4", kAverage);
    const int older = lot("P4", kLotsWarehouse, "1", "10");
    const int newer = lot("P4", kLotsWarehouse, "1", "10");
    lots.ConsumeFromLot("P4", kLotsWarehouse, C("5"), 0, newer, QString(), false); // another posting: room in newer
    lots.RecordTaken(moveOut("CK-3", 4, "P4", kLotsWarehouse, "3"), lots.ConsumeFromLot("P4", kLotsWarehouse, C("3"), 0, older, QString(), false));
    g = lots.GiveBack("CK-3");
    EXPECT_EQ(g.givenBack, C("3"));
    EXPECT_EQ(tsl(older), C("10"));
    // The 5 taken by the other posting stay taken. Giving back to the newest lot with room would
    // have left 8 here and 7 in the older one.
    EXPECT_EQ(tsl(newer), C("5"));

    // Charged below zero with negative stock allowed: the lot gets back what it was charged.
    lots.RecordTaken(moveOut("CK-4", 4, "P1", kLotsWarehouse, "13"), lots.ConsumeFifo("P1", kLotsWarehouse, C("13"), 0, true));
    ASSERT_EQ(tsl(a), C("0"));
    ASSERT_EQ(tsl(b), C("-2"));
    g = lots.GiveBack("CK-4");
    EXPECT_EQ(g.givenBack, C("13"));
    EXPECT_EQ(g.notPlaced, C("0"));
    EXPECT_EQ(tsl(a), C("5"));
    EXPECT_EQ(tsl(b), C("6"));
}

// Storing the takes of a whole sheet in one call must leave the same rows as one call per line,
// because GiveBack reads them line by line.
TEST_F(StockLotsTest, TakesRecordedTogetherGiveBackAsWhenRecordedOneByOne)
{
    // A sheet of three lines whose takes are recorded in one go at its end: one line over two
    // lots, one of goods without any lot (nothing placed), one from the newer lot again.
    goods("P3");
    StockLots lots;
    const int a = lot("P1", kLotsWarehouse, "1", "5");
    const int b = lot("P1", kLotsWarehouse, "2", "10");
    const LotConsumption overTwo = lots.ConsumeFifo("P1", kLotsWarehouse, C("8"), 0, false);
    const LotConsumption none = lots.ConsumeFifo("P3", kLotsWarehouse, C("3"), 0, true);
    const LotConsumption fromNewer = lots.ConsumeFifo("P1", kLotsWarehouse, C("2"), 0, false);
    const int r1 = moveOut("DB-1", 7, "P1", kLotsWarehouse, "8");
    const int r2 = moveOut("DB-1", 7, "P3", kLotsWarehouse, "3");
    const int r3 = moveOut("DB-1", 7, "P1", kLotsWarehouse, "2");
    lots.RecordTaken({{r1, overTwo}, {r2, none}, {r3, fromNewer}});
    lots.RecordTaken(std::vector<std::pair<int, LotConsumption>>{}); // an empty sheet records nothing
    // Reads back what was stored for a row: the total in Lot_SL and then each lot with its amount
    // from Lot_Taken. concat_ws leaves out a null, so a row without lot entries gives the bare
    // total with no bar after it.
    const QString kept = QStringLiteral("select concat_ws('|', Lot_SL, (select string_agg(concat(l.Lot_ID, ':', l.SL),"
                                        " ',' order by l.Lot_ID) from Lot_Taken l where l.Auto_ID = s.Auto_ID))"
                                        " from StockChange s where s.Auto_ID = :v0");
    EXPECT_EQ(scalar(kept, {r1}).toString(), QStringLiteral("8.0000|%1:5.0000,%2:3.0000").arg(a).arg(b));
    // The line that found no lot still gets its total of 0, which marks it as recorded and keeps
    // GiveBack from using the line's quantity.
    EXPECT_EQ(scalar(kept, {r2}).toString(), QStringLiteral("0.0000"));
    EXPECT_EQ(scalar(kept, {r3}).toString(), QStringLiteral("2.0000|%1:2.0000").arg(b));
    ASSERT_EQ(tsl(a), C("0"));
    ASSERT_EQ(tsl(b), C("5"));
    const LotGiveBack g = lots.GiveBack("DB-1");
    // 8 from the first line, nothing from the second and 2 from the third; both lots are full
    // again.
    EXPECT_EQ(g.givenBack, C("10"));
    EXPECT_EQ(tsl(a), C("5"));
    EXPECT_EQ(tsl(b), C("10"));
}

// Needs taken all at once take from the lots exactly what they take one after the other: the same
// lots, in the same amounts, for each need, leaving the same rests; goods and warehouses whose
// lots cannot cover their needs (negative stock refused, or lots owing below zero) and goods
// counted in split-off units go need by need, a shortage refused as ConsumeFifo refuses it.
TEST_F(StockLotsTest, NeedsTakenTogetherTakeWhatTheyTakeOneAfterTheOther)
{
    goods("P3");
    goods("P4");
    exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Costing)"
         " values ('PS', '拆零药', '盒', '片', 10, :v0)",
         {kCostingFifo});
    // Many small lots of uneven size, 38.75 together, so that needs begin and end in the middle of
    // lots. The second need of 0.5 here, for example, falls inside the lot of 4 that the need of 5
    // has already opened.
    for (const char* q : {"3", "4", "2.5", "6", "1", "7", "2", "5", "3", "4", "1.25"}) lot("P1", kLotsWarehouse, "2", q);
    lot("P1", W2, "3", "5");
    lot("P1", W2, "3", "1");
    lot("P3", kLotsWarehouse, "1", "4");
    // Set to -2 beside an open lot of 4, which leaves 2 on hand for P3. Needs of 1 and 1 just fit,
    // and a need of 3 is short although the open lot alone would cover it.
    const int owing = lot("P3", kLotsWarehouse, "1", "3");
    exec("update StockChange set T_SL = -2 where Auto_ID = :v0", {owing});
    lot("P4", kLotsWarehouse, "1", "2");
    lot("PS", kLotsWarehouse, "1", "1.5");
    lot("PS", kLotsWarehouse, "1", "2");
    using Needs = std::vector<FifoNeed>;
    // The needs for W2 add up to 6, exactly its lots of 5 and 1, and they are mixed with those for
    // the other warehouse. The takes must still come back in the order of the needs.
    const Needs p1 = {{"P1", kLotsWarehouse, C("5")}, {"P1", W2, C("2")}, {"P1", kLotsWarehouse, C("0.5")}, {"P1", kLotsWarehouse, C("12")},
                      {"P1", W2, C("4")}, {"P1", kLotsWarehouse, C("10.75")}};
    struct Case {
        const char* name;
        Needs needs;
        bool negative;
        bool shortage;
    };
    const Case cases[] = {
        {"lots cover every need, across many lots", p1, false, false},
        {"lots just cover P3 with what they owe", {{"P3", kLotsWarehouse, C("1")}, {"P1", kLotsWarehouse, C("3")}, {"P3", kLotsWarehouse, C("1")}}, false, false},
        {"P3 short by what its lots owe, refused", {{"P1", kLotsWarehouse, C("3")}, {"P3", kLotsWarehouse, C("3")}}, false, true},
        {"P3 short by what its lots owe, allowed", {{"P1", kLotsWarehouse, C("3")}, {"P3", kLotsWarehouse, C("3")}, {"P3", kLotsWarehouse, C("1")}}, true, false},
        {"P4 beyond its lots, allowed", {{"P4", kLotsWarehouse, C("1.5")}, {"P4", kLotsWarehouse, C("1")}, {"P1", W2, C("1")}}, true, false},
        {"goods without lots and split-off goods", {{"P2", kLotsWarehouse, C("1")}, {"PS", kLotsWarehouse, C("0.3")}, {"PS", kLotsWarehouse, C("2")}, {"P1", kLotsWarehouse, C("1")}}, true, false},
    };
    // Every row's T_SL in one text, sorted by number, so that one comparison also notices a change
    // to a lot that no need should have touched.
    const QString rests = QStringLiteral("select string_agg(concat(Auto_ID, ':', T_SL), ',' order by Auto_ID) from StockChange");
    // Writes the takes as text, the needs parted by bars and the lots within a need by commas. The
    // order of the needs and of the lots within each one is therefore compared too.
    auto describe = [](const std::vector<std::vector<LotTake>>& takes) {
        QStringList out;
        for (const auto& need : takes) {
            QStringList one;
            for (const LotTake& t : need) one << QStringLiteral("%1:%2").arg(t.lotId).arg(t.quantity.ToSqlText());
            out << one.join(QLatin1Char(','));
        }
        return out.join(QLatin1Char('|'));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString alone, aloneRests, together, togetherRests;
        bool aloneShort = false, togetherShort = false;
        // Both runs start from the same lots with the same row numbers, because each is rolled
        // back; the texts can be compared directly.
        ASSERT_TRUE(db().transaction());
        try {
            StockLots lots;
            std::vector<std::vector<LotTake>> takes;
            for (const FifoNeed& n : c.needs)
                takes.push_back(lots.ConsumeFifo(n.pId, n.wName, n.quantity, 0, c.negative).lots);
            alone = describe(takes);
            aloneRests = scalar(rests).toString();
        } catch (const EStockShortage&) {
            // The texts are filled in at the end of the run, so after a refusal they stay empty.
            // For a case that expects a shortage the comparisons below then compare two empty
            // texts, and the two flags carry the check.
            aloneShort = true;
        }
        ASSERT_TRUE(db().rollback());
        ASSERT_TRUE(db().transaction());
        try {
            StockLots lots;
            together = describe(TakeFifoForAll(lots, c.needs, c.negative));
            togetherRests = scalar(rests).toString();
        } catch (const EStockShortage&) {
            togetherShort = true;
        }
        ASSERT_TRUE(db().rollback());
        EXPECT_EQ(aloneShort, c.shortage);
        EXPECT_EQ(togetherShort, c.shortage);
        EXPECT_EQ(together, alone);
        EXPECT_EQ(togetherRests, aloneRests);
        // A case that expects no shortage must have produced a text, so that its comparison is not
        // one of two empty texts.
        if (!c.shortage) {
            EXPECT_FALSE(alone.isEmpty());
        }
    }
}

// A row may count in boxes (Sl, with Dj per box) while its lot is held in base units (Unit_SL and
// T_SL). Taking, giving back and the last known cost must work per base unit, or a box price would
// be charged for each piece.
TEST_F(StockLotsTest, QuantitiesAreBaseUnitsAndLotPricesPerBaseUnit)
{
    StockLots lots;
    // A lot received as 2 boxes of 10 at 50 a box: 20 pieces at 5.
    const int box = scalar("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL)"
                           " values ('RK-2', 2, 'P1', :v0, 50, 2, 20, 20) returning Auto_ID",
                           {kLotsWarehouse})
                        .toInt();
    // 2 boxes at 50 are 100 for 20 pieces, 5 each, so 3 cost 15. Multiplying by Dj as it stands
    // would give 150.
    EXPECT_EQ(lots.ConsumeFifo("P1", kLotsWarehouse, C("3"), 0, false).cost, C("15"));
    EXPECT_EQ(lots.ConsumeFromLot("P1", kLotsWarehouse, C("1"), 0, box, QString(), false).cost, C("5"));
    ASSERT_EQ(tsl(box), C("16"));
    // A sale line of 1 box recorded before lots were recorded per lot or in total: it gives back
    // its base quantity (10 pieces), not its line quantity.
    exec("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL)"
         " values ('CK-8', 4, 'P1', :v0, 60, 1, 10, 1)",
         {kLotsWarehouse});
    // Leaves room for 14, more than the 10 pieces of the sale, so the limit of the lot's own
    // quantity does not hide how much is given back.
    exec("update StockChange set T_SL = 6 where Auto_ID = :v0", {box});
    const LotGiveBack g = lots.GiveBack("CK-8");
    EXPECT_EQ(g.givenBack, C("10"));
    EXPECT_EQ(tsl(box), C("16"));
    // The last known cost of goods whose newest lot is in boxes is per piece too.
    exec("update StockChange set T_SL = 0 where Auto_ID = :v0", {box});
    // The lot is empty, so both pieces are beyond it and are costed at 5 each; the box price would
    // have made it 100.
    EXPECT_EQ(lots.ConsumeFifo("P1", kLotsWarehouse, C("2"), 0, true).cost, C("10"));
}

// Quantity × price is divided by the factor and only then rounded to four decimals: 2 × 10 ÷ 3 is
// 6.6667, where rounding the price to 3.3333 first would give 6.6666. Factor 0 means no division,
// and a negative factor turns the sign. The last case needs a wider intermediate than 64 bits,
// though its result fits.
TEST_F(StockLotsTest, CostIsRoundedOnceHalfAwayFromZero)
{
    struct Case {
        const char* qty;
        const char* price;
        int factor;
        const char* cost;
    };
    const Case cases[] = {
        {"3", "50", 10, "15"},
        {"1", "0.0001", 2, "0.0001"}, // 0.00005 rounds away from zero
        {"1", "-0.0001", 2, "-0.0001"},
        {"0.3333", "0.3333", 0, "0.1111"}, // 0.11108889
        {"2", "10", 3, "6.6667"},
        {"2", "10", -4, "-5"},
        {"1000000", "99999.9999", 7, "14285714271.4286"}, // product beyond 64 bits of 1/10^8
    };
    for (const Case& k : cases)
        EXPECT_EQ(StockLots::CostOf(C(k.qty), C(k.price), k.factor).ToString(), C(k.cost).ToString())
            << k.qty << " x " << k.price << " / " << k.factor;
}

// The second posting must block on the lots the first one has changed and then work with the
// committed rest. Had it used the 6 it could see before, it would have taken all 4 from a at a
// cost of 4.
TEST_F(StockLotsTest, ConcurrentPostingsOfTheSameGoodsTakeTurns)
{
    const int a = lot("P1", kLotsWarehouse, "1", "6");
    const int b = lot("P1", kLotsWarehouse, "2", "6");
    RmoHelper->BeginTrans();
    StockLots lots;
    lots.ConsumeFifo("P1", kLotsWarehouse, C("5"), 0, false); // a: 1, locked until commit

    // A second posting on its own connection in a worker thread: it must wait for the first one
    // and then see a: 1, not the 6 it held before.
    const QString name = dbName();
    // Read by this thread while the worker is still running, hence atomic. The plain failure and
    // cost are read after wait(), when the worker has finished writing them.
    std::atomic<bool> done{false};
    QString failure;
    Currency cost;
    QThread* worker = QThread::create([&] {
        {
            // Opened inside the worker because Qt allows a connection to be used only in the
            // thread that created it.
            QSqlDatabase other = yytest::TestCluster::Instance().Connect(QStringLiteral("lots_worker"), name);
            TMyADOQuery begin(other);
            // An explicit transaction, so that the take and its commit are one posting as in the
            // first connection.
            begin.SQL.Add("begin");
            try {
                begin.ExecSQL();
                StockLots second(other);
                cost = second.ConsumeFifo("P1", kLotsWarehouse, C("4"), 0, false).cost;
                TMyADOQuery commit(other);
                commit.SQL.Add("commit");
                commit.ExecSQL();
            } catch (const EDatabaseError& e) {
                failure = e.Message();
            }
            other.close();
        }
        // Comes after the inner block, since Qt wants the QSqlDatabase and the queries on it gone
        // before the connection is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("lots_worker"));
        done = true;
    });
    worker->start();
    // Waits until one session is seen waiting for a lock, which does not depend on guessed
    // sleeping times. Use EXPECT here, not ASSERT: returning early would skip the commit and the
    // wait below and leave the worker running on variables that no longer exist.
    EXPECT_TRUE(yytest::TestCluster::WaitForLockWaiters(db(), name, 1)) << "the second posting did not wait for the lots";
    EXPECT_FALSE(done.load()) << "the second posting did not wait for the lots";
    // Releases the locks; from here on the worker can go ahead and sees a at 1.
    RmoHelper->CommitTrans();
    worker->wait();
    // QThread::create hands the thread to the caller, who must delete it, and only once it has
    // finished.
    delete worker;
    EXPECT_TRUE(failure.isEmpty()) << qPrintable(failure);
    EXPECT_EQ(cost.ToString(), C("7").ToString()); // 1 × 1 + 3 × 2
    EXPECT_EQ(tsl(a), C("0"));
    EXPECT_EQ(tsl(b), C("3"));
}

// A closed connection takes its prepared statements with it on the server, while the StockLots
// object lives on. It has to notice that and go on, without taking a quantity twice or losing one.
TEST_F(StockLotsTest, AnInstanceKeptAcrossAReconnectRecovers)
{
    const int a = lot("P1", kLotsWarehouse, "1", "10");
    StockLots lots;
    lots.ConsumeFifo("P1", kLotsWarehouse, C("1"), 0, false);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // A copy of QSqlDatabase refers to the same connection, so closing it here closes the one
        // that lots works on.
        QSqlDatabase d = db();
        d.close();
        ASSERT_TRUE(d.open());
        // Inside a transaction the first statement after a reconnect may fail (the caller rolls
        // back and can save again); it never writes a wrong quantity.
        RmoHelper->BeginTrans();
        // Either outcome is accepted, as the rollback undoes the take if it succeeded.
        try {
            lots.ConsumeFifo("P1", kLotsWarehouse, C("1"), 0, false);
        } catch (const EDatabaseError&) {
        }
        RmoHelper->RollbackTrans();
        // Outside a transaction the take must succeed at once, whatever happened in the attempt
        // before it.
        EXPECT_NO_THROW(lots.ConsumeFifo("P1", kLotsWarehouse, C("1"), 0, false));
        d.close();
        ASSERT_TRUE(d.open());
        // The first statement right after a reconnect, this time without a transaction around it:
        // here the routine has to recover by itself.
        EXPECT_NO_THROW(lots.ConsumeFifo("P1", kLotsWarehouse, C("1"), 0, false));
    }
    // 10 less the 1 at the start and 2 kept takes in each of the 4 rounds. The takes that were
    // rolled back do not count.
    EXPECT_EQ(tsl(a), C("1"));
}

using BalanceTest = stocktest::LotTest;

// The balance is the account's opening money with each kind of movement added or subtracted, and
// the amount passed in on top. The 999 booked on 现金 must not show in the balance of 银行.
TEST_F(BalanceTest, GetdqjeIsTheBalanceOfTheTriggersPlusTheAmount)
{
    exec("insert into Settlement (Settlement, S_Money) values ('银行', 1000), ('现金', 50)");
    exec("insert into PJ_RK (id, Settlement, SF) values ('RK1', '银行', 300), ('RK2', '现金', 999)");
    exec("insert into PJ_CK (id, Settlement, SS) values ('CK1', '银行', 60)");
    exec("insert into Xj_Yh_jl (mc, je) values ('银行', 25.5)");
    // The sign depends on zt: the row with 0 lowers the balance by 10, the one with 1 raises it by
    // 4.
    exec("insert into Fy_Sr_jl (Settlement, je, zt) values ('银行', 10, 0), ('银行', 4, 1)");
    exec("insert into M_Money (Settlement, M_M_Money) values ('银行', 100)");
    StockLots lots;
    // 1000 - 300 + 60 + 25.5 - 10 + 4 + 100
    EXPECT_EQ(lots.Getdqje("银行", Currency()).ToString(), C("879.5").ToString());
    EXPECT_EQ(lots.Getdqje("银行", C("0.25")).ToString(), C("879.75").ToString());
    // The database function must agree with the routine, so a change to the formula has to be made
    // on both sides.
    EXPECT_EQ(Currency::FromVariant(scalar("select je from p_Getdqje('银行')")).ToString(), C("879.5").ToString());
    // The stamp the trigger wrote on the document equals the routine's balance at that moment.
    exec("insert into PJ_CK (id, Settlement, SS) values ('CK2', '银行', 20)");
    // Read after the insert, so the new document's 20 are already part of both figures: 879.5 + 20
    // = 899.5.
    EXPECT_EQ(Currency::FromVariant(scalar("select dqje from PJ_CK where id = 'CK2'")).ToString(),
              lots.Getdqje("银行", Currency()).ToString());
    // An account that is not on file has a balance of 0, so just the amount comes back and no
    // error is raised.
    EXPECT_EQ(lots.Getdqje("没有的账户", C("3")).ToString(), C("3").ToString());
    // A name that looks like SQL is only a name.
    EXPECT_EQ(lots.Getdqje("x' or '1'='1", Currency()).ToString(), C("0").ToString());
}

// The stored price is returned as it stands, without applying dzl 0.9 to it. A null price and a
// missing row both read as 0, so a caller cannot tell the two apart.
TEST_F(BalanceTest, LastSalePriceOfTheCustomerAndGoods)
{
    exec("insert into khxsje (C_id, P_id, je, dzl) values ('C1', 'P1', 12.3456, 0.9), ('C1', 'P2', null, 1)");
    StockLots lots;
    EXPECT_EQ(lots.Get_khxsje("C1", "P1").ToString(), "12.3456");
    EXPECT_EQ(lots.Get_khxsje("C1", "P2").ToString(), C("0").ToString());
    EXPECT_EQ(lots.Get_khxsje("C2", "P1").ToString(), C("0").ToString());
}

} // namespace
