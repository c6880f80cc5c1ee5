// The shop run: a seeded random sequence of postings and reversals, with every ledger invariant
// checked after every step, and the costs of the rows each step wrote (the money ledger). A failure names the seed, the step and the first differing key; the run
// of one seed is replayed with SHOPRUN_SEED=<seed> (and SHOPRUN_STEPS=<steps>) on the test
// ShopRun.Replay, which is also what `make soak` runs; SHOPRUN_VERBOSE=1 prints every step, and
// SHOPRUN_DUMP=<goods> that goods' ledger rows (with their takes) when the books disagree.

#include "core/dm/Globals.h"
#include "tests/app/shoprun/Shop.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/LedgerInvariants.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <iostream>

namespace {

class ShopRun : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ResetSessionState();
    }
    void TearDown() override
    {
        ResetSessionState();
        DbTest::TearDown();
    }

    // Runs `steps` steps of seed `seed`; stops at the first step after which the books disagree.
    void Run(quint64 seed, int steps)
    {
        shoprun::Shop shop(seed);
        shop.SetUp();
        ASSERT_EQ(yytest::CheckLedger(db()).toStdString(), "");
        int refused = 0, undone = 0;
        const bool verbose = !qgetenv("SHOPRUN_VERBOSE").isEmpty();
        for (int step = 1; step <= steps; ++step) {
            const yytest::LedgerSnapshot before = yytest::TakeLedgerSnapshot(db());
            const qint64 since = yytest::LastMovementId(db());
            const shoprun::StepResult r = shop.Step();
            const QString where = QStringLiteral("seed %1 step %2: %3").arg(seed).arg(step).arg(r.description);
            if (verbose) std::cout << where.toStdString() << (r.refused ? " -- refused: " + r.message.toStdString() : "") << std::endl;
            ASSERT_FALSE(RmoHelper->InTransaction()) << where.toStdString() << ": " << r.message.toStdString();
            if (r.refused || r.undone) {
                ++(r.refused ? refused : undone);
                const yytest::LedgerSnapshot after = yytest::TakeLedgerSnapshot(db());
                ASSERT_EQ(after.DifferenceFrom(before).toStdString(), "")
                    << where.toStdString() << (r.refused ? " (refused: " + r.message.toStdString() + ")" : " (undone)");
            }
            ASSERT_TRUE(r.message.isEmpty() || r.refused) << where.toStdString() << ": " << r.message.toStdString();
            const QString report = yytest::CheckLedger(db());
            if (!report.isEmpty() && !qgetenv("SHOPRUN_DUMP").isEmpty()) {
                QSqlQuery d(db());
                d.exec(QStringLiteral("select m.Auto_ID, m.id, m.Zt, m.W_Name, m.Sl, m.Unit_SL, m.T_SL, m.Lot_SL, m.KC_sl,"
                                      " (select string_agg(t.Lot_ID || ':' || t.SL, ',') from Lot_Taken t where t.Auto_ID = m.Auto_ID)"
                                      " from StockChange m where m.P_ID = '%1' order by m.Auto_ID").arg(qEnvironmentVariable("SHOPRUN_DUMP")));
                while (d.next()) {
                    QStringList f;
                    for (int i = 0; i < 10; ++i) f << d.value(i).toString();
                    std::cout << f.join(QLatin1Char(' ')).toStdString() << std::endl;
                }
            }
            ASSERT_EQ(report.toStdString(), "") << where.toStdString();
            // The money ledger: what the step moved out of the stock costs what left it.
            ASSERT_EQ(yytest::CheckCosts(db(), since).toStdString(), "") << where.toStdString();
        }
        std::cout << "seed " << seed << ", " << steps << " steps: " << shop.Tally().toStdString() << std::endl;
        RecordProperty("refused", refused);
        RecordProperty("undone", undone);
    }
};

class ShopRunSeeds : public ShopRun, public ::testing::WithParamInterface<quint64> {};

TEST_P(ShopRunSeeds, BooksAgreeAfterEveryStep)
{
    Run(GetParam(), 400);
}

INSTANTIATE_TEST_SUITE_P(Fixed, ShopRunSeeds, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

// SHOPRUN_SEED=<seed> [SHOPRUN_STEPS=<steps>, default 1000] [SHOPRUN_SEEDS=<n>, default 1]: the seed
// (and the n - 1 seeds after it, each in a fresh account set), as long as asked.
TEST_F(ShopRun, Replay)
{
    const QByteArray seed = qgetenv("SHOPRUN_SEED");
    if (seed.isEmpty()) GTEST_SKIP() << "set SHOPRUN_SEED to replay a seed";
    const QByteArray steps = qgetenv("SHOPRUN_STEPS");
    const int seeds = qMax(1, qEnvironmentVariableIntValue("SHOPRUN_SEEDS"));
    for (int i = 0; i < seeds && !HasFatalFailure(); ++i) {
        if (i > 0) {
            DbTest::TearDown();
            DbTest::SetUp();
            ResetSessionState();
        }
        Run(seed.toULongLong() + quint64(i), steps.isEmpty() ? 1000 : steps.toInt());
    }
}

} // namespace
