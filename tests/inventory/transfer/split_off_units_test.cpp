// Stock sheets of goods in their split-off unit (1盒=12片): transfers, losses and overflows of one
// 片 at a time, and red reversals of them, keep both warehouses on whole pieces, and what is left,
// lost piece by piece, ends at exactly 0 in the stock row, the lots and the last KC_sl.

#include "core/docs/RedReversal.h"
#include "inventory/LossPosting.h"
#include "inventory/OverflowPosting.h"
#include "inventory/TransferPosting.h"
#include "tests/inventory/StockSheetFixture.h"

#include <gtest/gtest.h>

using namespace inventory;

namespace {

using namespace stocksheettest;

const QString kSource = QStringLiteral("总仓");
const QString kTarget = QStringLiteral("门店");

// The parameter is the name of the scenario, and the test body picks its steps by that text.
class SplitOffSheets : public StockSheetTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The id handed to the base plays no part here, since stageOne makes a fresh one for each
    // sheet.
    SplitOffSheets() : StockSheetTest(QStringLiteral("unused")) {}

    void SetUp() override
    {
        StockSheetTest::SetUp();
        // Twelve to the 盒 does not divide evenly: one 片 is 0.0833 盒 at four decimals, and twelve
        // of those add up to only 0.9996.
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Costing, PH_YN)"
             " values ('G', '药品G', '盒', '片', 12, '先进先出法', 0)");
    }
    // Stages a one-line sheet of 1 片 at 0.5, which is 6 per 盒, and returns its id for posting and
    // for a later reversal.
    QString stageOne(const char* prefix)
    {
        // One counter serves all prefixes, so ids stay distinct within a test, such as DB1 and
        // then BS2.
        const QString id = QString::fromLatin1(prefix) + QString::number(++m_n);
        docs::DocLine l;
        l.P_ID = QStringLiteral("G");
        l.sl = C("1");
        l.dj = C("0.5");
        l.T_P_Unit = QStringLiteral("片");
        docs::StageLine(id, CurrentUserName, l);
        return id;
    }
    QString transfer(const QString& from = kSource, const QString& to = kTarget)
    {
        const QString id = stageOne("DB");
        TransferPosting p({id, QDate(2026, 12, 14), from, to, QStringLiteral("李四")});
        const docs::PostingOutcome o = p.Post();
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(o.Ok()) << o.message.toStdString();
        return id;
    }
    QString lose(const QString& w = kSource)
    {
        const QString id = stageOne("BS");
        LossPosting p({id, QDate(2026, 12, 14), w, QStringLiteral("李四")});
        const docs::PostingOutcome o = p.Post();
        EXPECT_TRUE(o.Ok()) << o.message.toStdString();
        return id;
    }
    QString overflow(const QString& w = kSource)
    {
        const QString id = stageOne("BY");
        OverflowPosting p({id, QDate(2026, 12, 14), w, QStringLiteral("李四")});
        const docs::PostingOutcome o = p.Post();
        EXPECT_TRUE(o.Ok()) << o.message.toStdString();
        return id;
    }
    // The balance on the newest ledger row of the warehouse. It needs no filter on goods because
    // the sheets here move only G.
    Currency lastKcSl(const QString& w)
    {
        return money("select KC_sl from StockChange where W_Name = :v0 order by Auto_ID desc limit 1", {w});
    }
    // The 盒 quantity for n whole 片, rounded once from the total: 5 gives 0.4167, 7 gives 0.5833
    // and 12 gives exactly 1.
    static Currency pieces(int n) { return (Currency::FromInt(n) / Currency::FromInt(12)).Rounded(4); }
    // Loses what `w` holds piece by piece and expects nothing left there.
    void loseTheRest(const QString& w, int n)
    {
        SCOPED_TRACE(w.toStdString());
        // Checked before any loss, so a drift left by the scenario shows apart from one made by
        // the losses below.
        EXPECT_EQ(partSl("G", w), pieces(n));
        for (int i = 0; i < n; ++i)
            lose(w);
        // Subtracting a rounded 0.0833 each time would leave 0.0004 of a full 盒 here.
        EXPECT_EQ(partSl("G", w), C("0"));
        EXPECT_EQ(openLots("G", w), C("0"));
        EXPECT_EQ(lastKcSl(w), C("0"));
    }

    int m_n = 0;
};

TEST_P(SplitOffSheets, WholePiecesThroughEverySheetAndReversal)
{
    const std::string name = GetParam();
    int source = 0, target = 0; // pieces left in each warehouse after the steps
    if (name == "Losses") {
        // stock takes quantity then cost, while lot takes cost then quantity: both say 1 盒 at 6.
        stock("G", kSource, "1", "6");
        lot("G", kSource, "6", "1");
        source = 12;
    } else if (name == "Transfers") {
        stock("G", kSource, "1", "6");
        lot("G", kSource, "6", "1");
        for (int i = 0; i < 12; ++i) transfer();
        EXPECT_EQ(partSl("G", kSource), C("0"));
        EXPECT_EQ(lastKcSl(kSource), C("0"));
        EXPECT_EQ(partSl("G", kTarget), C("1"));
        EXPECT_EQ(lastKcSl(kTarget), C("1"));
        for (int i = 0; i < 5; ++i) transfer(kTarget, kSource);
        source = 5;
        target = 7;
    } else if (name == "Overflows") {
        // Starts with no stock or lot set up, so the overflows alone must build up the full 盒.
        for (int i = 0; i < 12; ++i) overflow();
        EXPECT_EQ(partSl("G", kSource), C("1"));
        EXPECT_EQ(lastKcSl(kSource), C("1"));
        source = 12;
    } else if (name == "RedReversedSheets") {
        stock("G", kSource, "1", "6");
        lot("G", kSource, "6", "1");
        QStringList losses, transfers, overflows;
        for (int i = 0; i < 5; ++i) losses << lose();
        for (int i = 0; i < 3; ++i) transfers << transfer();
        for (int i = 0; i < 2; ++i) overflows << overflow();
        // The second argument goes with the kind of sheet: 9 for losses, 7 for transfers, 10 for
        // overflows. Apart from the last overflow, the sheets reversed have later ones posted
        // after them.
        docs::RedReversal(losses[0], 9).Run({});
        docs::RedReversal(losses[3], 9).Run({});
        docs::RedReversal(transfers[1], 7).Run({});
        docs::RedReversal(overflows[1], 10).Run({});
        // Five lost, three moved out and two found leave 6; undoing two losses, one transfer and
        // one overflow gives 8. The target keeps 3 - 1 = 2.
        source = 12 - 5 - 3 + 2 + 2 + 1 - 1;
        target = 2;
    }
    loseTheRest(kSource, source);
    // Skipped at 0, where the scenario never touched the target and it has no ledger row to read.
    if (target) loseTheRest(kTarget, target);
}

// Each name must match a branch in the test body, and it also becomes the test's suffix, so it
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, SplitOffSheets,
                         ::testing::Values("Losses", "Transfers", "Overflows", "RedReversedSheets"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

} // namespace
