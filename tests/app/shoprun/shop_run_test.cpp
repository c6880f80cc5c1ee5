// The shop run: a seeded random sequence of postings and reversals, with every ledger invariant
// checked after every step, and the costs of the rows each step wrote (the money ledger). A failure names the seed, the step and the first differing key; the run
// of one seed is replayed with SHOPRUN_SEED=<seed> (and SHOPRUN_STEPS=<steps>) on the test
// ShopRun.Replay, which is also what `make soak` runs; SHOPRUN_VERBOSE=1 prints every step,
// SHOPRUN_DUMP=<goods> that goods' ledger rows (with their takes) when the books disagree, and
// SHOPRUN_KEEP_GOING=1 runs on past the money ledger's and the windows' breaks, printing the first
// of each kind (=all: every one).

#include "core/Kinds.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "tests/app/shoprun/Shop.h"
#include "tests/app/shoprun/WindowWorths.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/LedgerInvariants.h"
#include "tests/harness/PostingProcess.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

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
        // The checks' statements are prepared once for the run.
        yytest::LedgerChecks checks(db());
        ASSERT_EQ(checks.Ledger().toStdString(), "");
        yytest::MoneyLedger money(db());
        shoprun::WindowWorths windowWorths;
        int refused = 0, undone = 0;
        const bool verbose = !qgetenv("SHOPRUN_VERBOSE").isEmpty();
        // SHOPRUN_KEEP_GOING=1: the money ledger and the windows do not stop the run; the first
        // break of each kind is printed with its step.
        const bool keepGoing = !qgetenv("SHOPRUN_KEEP_GOING").isEmpty();
        // SHOPRUN_KEEP_GOING=all: every break, not only the first of its kind.
        const bool everyBreak = qgetenv("SHOPRUN_KEEP_GOING") == "all";
        QSet<QString> seen;
        // The figures after a step that was refused or undone, which nothing but reads followed:
        // the figures before the next step.
        std::optional<yytest::LedgerSnapshot> taken;
        for (int step = 1; step <= steps; ++step) {
            const yytest::LedgerSnapshot before = taken ? *std::move(taken) : checks.Snapshot();
            taken.reset();
            const qint64 since = checks.LastMovementId();
            const shoprun::StepResult r = shop.Step();
            const QString where = QStringLiteral("seed %1 step %2: %3").arg(seed).arg(step).arg(r.description);
            if (verbose) std::cout << where.toStdString() << (r.refused ? " -- refused: " + r.message.toStdString() : "") << std::endl;
            ASSERT_FALSE(RmoHelper->InTransaction()) << where.toStdString() << ": " << r.message.toStdString();
            if (r.refused || r.undone) {
                ++(r.refused ? refused : undone);
                yytest::LedgerSnapshot after = checks.Snapshot();
                ASSERT_EQ(after.DifferenceFrom(before).toStdString(), "")
                    << where.toStdString() << (r.refused ? " (refused: " + r.message.toStdString() + ")" : " (undone)");
                taken = std::move(after);
            }
            ASSERT_TRUE(r.message.isEmpty() || r.refused) << where.toStdString() << ": " << r.message.toStdString();
            const QString report = checks.Ledger();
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
            // The money ledger: what the step moved out of the stock costs what left it; the worth
            // of the stock moved by what came in less what went out, and by the named terms of the
            // postings' own rules; and every window shows that worth: the lots' (or quantity x
            // average).
            // A cost set by hand or a lot repair moves worth by no row: the money ledger has no term
            // for it at those goods and warehouses (the windows' checks say whether it moved the
            // worth as it should).
            QString moved = money.Step(r.undone);
            if (!r.revalued.isEmpty()) {
                QStringList kept;
                for (const QString& line : moved.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                    if (!r.revalued.contains(line.section(QLatin1String(" broken at "), 1).section(QLatin1String(": "), 0, 0)))
                        kept << line;
                moved = kept.join(QLatin1Char('\n'));
            }
            QString windows = windowWorths.Breaks(&r);
            if (!r.finding.isEmpty()) windows = windows.isEmpty() ? r.finding : r.finding + QLatin1Char('\n') + windows;
            const QString costs = checks.Costs(since);
            if (keepGoing) {
                const QStringList lines = QStringList{costs, moved, windows}.join(QLatin1Char('\n')).split(QLatin1Char('\n'));
                for (const QString& line : lines) {
                    const QString kind = line.contains(QLatin1String(" broken at "))
                                             ? line.section(QLatin1String(" broken at "), 0, 0)
                                             : line.section(QLatin1Char('@'), 0, 0).section(QLatin1String(" of "), 0, 0);
                    if (line.isEmpty() || (seen.contains(kind) && !everyBreak)) continue;
                    seen.insert(kind);
                    std::cout << where.toStdString() << "\n  " << line.toStdString() << std::endl;
                }
                continue;
            }
            ASSERT_EQ(costs.toStdString(), "") << where.toStdString();
            ASSERT_EQ(moved.toStdString(), "") << where.toStdString();
            ASSERT_EQ(windows.toStdString(), "") << where.toStdString();
        }
        if (keepGoing) {
            EXPECT_TRUE(seen.isEmpty()) << "the money ledger or the windows broke";
        }
        std::cout << "seed " << seed << ", " << steps << " steps: " << shop.Tally().toStdString() << std::endl;
        std::cout << "seed " << seed << " money: " << money.Totals().Text().toStdString() << std::endl;
        std::cout << "seed " << seed << " " << windowWorths.Reach().toStdString() << std::endl;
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

// What a client's step may not end in, whatever the other clients do: an error that is no refusal,
// a refusal that is no message of the program's own (a deadlock or a serialization failure the
// program did not retry, a server text), or a transaction left open. "" when it ended well.
QString ClientStepFault(const shoprun::StepResult& r)
{
    if (RmoHelper->InTransaction()) return QStringLiteral("a transaction left open");
    if (!r.message.isEmpty() && !r.refused) return r.message;
    if (!r.refused || r.message.isEmpty()) return QString();
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    const bool server = r.message.contains(QLatin1String("deadlock")) || r.message.contains(QLatin1String("40P01")) ||
                        r.message.contains(QLatin1String("40001")) || r.message.contains(QLatin1String("ERROR"));
    if (server || !r.message.contains(chinese)) return QStringLiteral("refused in the server's words: ") + r.message;
    return QString();
}

// Stock rows and lots below zero: with negative stock refused at every step, there may be none.
QString BelowZero(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("select 'stock|' || P_ID || '|' || W_Name || ': ' || Part_SL from Stock where Part_SL < 0"
                          " union all select 'lot|' || Auto_ID || '|' || P_ID || '|' || W_Name || ': ' || T_SL"
                          "  from StockChange where T_SL < 0 and Zt in (%1) limit 5")
               .arg(LotMovementKindsSql()));
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out.join(QStringLiteral("; "));
}

// SHOPRUN_CLIENTS=<n> [SHOPRUN_SEED=<seed>, default 1] [SHOPRUN_STEPS=<steps per client>, default 1000]
// [SHOPRUN_ROUND=<steps per client and round>, default 50]: n clients of one shop, each a process and
// session of its own, post sales, returns, exchanges, transfers, losses and stocktakes and un-post
// and delete their documents at the same time, negative stock refused throughout; after every round
// (all clients idle) every ledger invariant holds and no stock row or lot is below zero.
TEST_F(ShopRun, Concurrent)
{
    const int clients = qEnvironmentVariableIntValue("SHOPRUN_CLIENTS");
    if (clients < 1) GTEST_SKIP() << "set SHOPRUN_CLIENTS to run clients side by side";
    const QByteArray seedText = qgetenv("SHOPRUN_SEED");
    const quint64 seed = seedText.isEmpty() ? 1 : seedText.toULongLong();
    const int steps = qEnvironmentVariableIsSet("SHOPRUN_STEPS") ? qEnvironmentVariableIntValue("SHOPRUN_STEPS") : 1000;
    const int round = qMax(1, qEnvironmentVariableIsSet("SHOPRUN_ROUND") ? qEnvironmentVariableIntValue("SHOPRUN_ROUND") : 50);

    // The shop, stocked up by a few receipts before the counters open.
    shoprun::Shop shop(seed);
    shop.SetUp();
    for (int i = 0; i < 12; ++i) {
        const shoprun::StepResult r = shop.StepOf(QStringLiteral("receipt"));
        ASSERT_FALSE(r.refused) << r.description.toStdString() << ": " << r.message.toStdString();
    }
    ASSERT_EQ(yytest::CheckLedger(db()).toStdString(), "");

    // Each client's shop lives in its own process from the fork on; a run of the body is one round.
    std::vector<std::unique_ptr<yytest::PostingProcess>> procs;
    for (int c = 1; c <= clients; ++c) {
        auto client = std::make_shared<shoprun::Shop>(seed * 1000 + quint64(c));
        auto posted = std::make_shared<int>(0);
        auto joined = std::make_shared<bool>(false);
        procs.push_back(std::make_unique<yytest::PostingProcess>(
            dbName(),
            [client, posted, joined, c, round](QString* message) {
                if (!*joined) client->JoinAsClient(c);
                *joined = true;
                int refused = 0;
                for (int i = 0; i < round; ++i) {
                    const shoprun::StepResult r = client->Step();
                    const QString fault = ClientStepFault(r);
                    if (!fault.isEmpty()) {
                        *message = QStringLiteral("client %1: %2: %3").arg(c).arg(r.description, fault);
                        return 1;
                    }
                    if (r.refused) ++refused; else ++*posted;
                }
                *message = QStringLiteral("%1 %2").arg(*posted).arg(refused);
                return 0;
            },
            true));
        ASSERT_GT(procs.back()->ServerPid(), 0);
    }

    std::vector<int> posted(clients, 0), refused(clients, 0);
    shoprun::WindowWorths windowWorths;
    for (int done = 0; done < steps && !HasFailure(); done += round) {
        for (auto& p : procs) p->Go();
        for (int c = 0; c < clients; ++c) {
            QString message;
            const int result = procs[c]->Result(&message);
            ASSERT_EQ(result, 0) << "round at step " << done << ": " << message.toStdString();
            posted[c] = message.section(QLatin1Char(' '), 0, 0).toInt();
            refused[c] += message.section(QLatin1Char(' '), 1, 1).toInt();
        }
        const QString where = QStringLiteral("seed %1, %2 clients, after step %3").arg(seed).arg(clients).arg(done + round);
        ASSERT_EQ(yytest::CheckLedger(db()).toStdString(), "") << where.toStdString();
        ASSERT_EQ(BelowZero(db()).toStdString(), "") << where.toStdString();
        ASSERT_EQ(windowWorths.Breaks().toStdString(), "") << where.toStdString();
    }
    for (auto& p : procs) p->Wait();
    for (int c = 0; c < clients; ++c)
        std::cout << "client " << c + 1 << ": " << posted[c] << " posted, " << refused[c] << " refused" << std::endl;
}

} // namespace
