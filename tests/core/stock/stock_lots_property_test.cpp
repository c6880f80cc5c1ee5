// Random receipts, sales, returns and un-postings (fixed seed) against the lot routines, with the
// arguments the postings pass (a batch read from a row without one is a null text); after them,
// for every goods and warehouse, the lots hold exactly what was received minus what the live sales
// placed on lots (a sale that found no lot placed nothing, and its un-posting gives nothing back),
// no lot holds more than its own quantity, and no lot is below zero unless negative stock was
// allowed. Every single consumption is also checked against the lots it changed: oldest first, and
// its cost is what it took times the prices of the lots it took from; a sale made with negative
// stock refused never leaves less than nothing on hand, also after earlier sales that were allowed
// to go below zero.

#include "core/Kinds.h"
#include "tests/core/stock/LotFixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

enum class Kind { Fifo, FifoWithBatches, BatchOnly, NoLots };

struct Goods {
    QString id;
    Kind kind;
};

const Goods kGoods[] = {
    {QStringLiteral("G1"), Kind::Fifo},
    {QStringLiteral("G2"), Kind::FifoWithBatches},
    {QStringLiteral("G3"), Kind::BatchOnly},
    {QStringLiteral("G4"), Kind::NoLots},
};
const QString kWarehouses[] = {QStringLiteral("总仓"), QStringLiteral("门店")};
// Batch goods get some lots without a batch number (stored as NULL).
const QString kBatches[] = {QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3"), QString()};

enum class Negative { Refused, Allowed, Mixed };

struct LotRow {
    int id;
    Currency tsl;
    Currency dj;
    Currency cap;
    QString ph;
};

struct Sale {
    QString id;
    QString key;
    Currency placed; // what the sale took from lots (charged below zero included)
    bool unplaced;   // part of it found no lot
};

struct Return {
    QString id;
    QString key;
    int lotId;
    Currency qty;
};

class LotProperty : public stocktest::LotTest, public ::testing::WithParamInterface<Negative> {
protected:
    void TearDown() override
    {
        m_lotsOf.reset();
        LotTest::TearDown();
    }

    std::vector<LotRow> lotsOf(const QString& g, const QString& w)
    {
        std::vector<LotRow> out;
        // Asked before and after every sale: prepared once per test. A lot's price: what it was
        // received at, for goods back from a customer (kind 5) their cost.
        if (!m_lotsOf) {
            m_lotsOf = std::make_unique<QSqlQuery>(db());
            m_lotsOf->setForwardOnly(true);
            m_lotsOf->setNumericalPrecisionPolicy(QSql::HighPrecision); // numeric as its text, exactly
            const bool prepared =
                m_lotsOf->prepare(QStringLiteral("select Auto_ID, T_SL, case when Zt = 5 then Cb else Dj end as Dj,"
                                                 "       abs(Unit_SL) as cap, ph"
                                                 "  from StockChange where P_ID = :g and W_Name = :w and Zt in (%1)"
                                                 " order by Auto_ID")
                                      .arg(LotMovementKindsSql()));
            EXPECT_TRUE(prepared) << qPrintable(m_lotsOf->lastError().text());
        }
        QSqlQuery& q = *m_lotsOf;
        q.bindValue(QStringLiteral(":g"), g);
        q.bindValue(QStringLiteral(":w"), w);
        if (!q.exec()) {
            ADD_FAILURE() << "lots of " << qPrintable(g) << "|" << qPrintable(w) << ": " << qPrintable(q.lastError().text());
            return out;
        }
        // A null batch reads as a null text, as the postings read it.
        while (q.next())
            out.push_back({q.value(0).toInt(), Currency::FromVariant(q.value(1)), Currency::FromVariant(q.value(2)),
                           Currency::FromVariant(q.value(3)), q.value(4).isNull() ? QString() : q.value(4).toString()});
        return out;
    }

    std::unique_ptr<QSqlQuery> m_lotsOf;

    // The lots changed by one consumption: only taken from (or charged below zero), oldest open
    // lots first, and the cost is the sum of what each gave times its price.
    void checkConsumption(const std::vector<LotRow>& before, const std::vector<LotRow>& after, const LotConsumption& r,
                          bool fifo, const QString& where)
    {
        ASSERT_EQ(before.size(), after.size()) << qPrintable(where);
        Currency took, cost;
        int lastChanged = -1;
        for (size_t i = 0; i < before.size(); ++i) {
            const Currency d = before[i].tsl - after[i].tsl;
            ASSERT_GE(d, Currency()) << qPrintable(where) << " lot " << before[i].id << " grew";
            if (d.IsZero()) continue;
            took += d;
            cost += StockLots::CostOf(d, before[i].dj, 0);
            lastChanged = int(i);
        }
        EXPECT_EQ(took, r.Placed()) << qPrintable(where);
        if (!before.empty()) {
            EXPECT_EQ(cost, r.cost) << qPrintable(where);
            EXPECT_TRUE(r.unplaced.IsZero()) << qPrintable(where);
        }
        if (fifo) {
            for (int i = 0; i < lastChanged; ++i)
                EXPECT_LE(after[i].tsl, Currency()) << qPrintable(where) << " skipped an older open lot";
        }
    }
};

TEST_P(LotProperty, LotsHoldWhatWasReceivedMinusWhatLiveSalesTook)
{
    const Negative mode = GetParam();
    std::mt19937 rng(mode == Negative::Allowed ? 20240611u : mode == Negative::Refused ? 19970301u : 1u);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto qty = [&] { return Currency::FromUnits(5000 * (1 + pick(30))); };      // 0.5 .. 15
    auto price = [&] { return Currency::FromUnits(100 * (100 + pick(9900))); }; // 1.00 .. 99.99

    for (const Goods& g : kGoods) {
        const bool batches = g.kind == Kind::FifoWithBatches || g.kind == Kind::BatchOnly;
        const bool fifo = g.kind == Kind::Fifo || g.kind == Kind::FifoWithBatches;
        goods(g.id, fifo ? kCostingFifo : QStringLiteral("加权平均法"), batches);
    }

    std::map<QString, Currency> received, consumed;
    std::vector<Sale> sales;
    std::vector<Return> returns;
    int bundleRow = 0;
    int shortages = 0, unposted = 0, negatives = 0, unplacedSales = 0, unpostedUnplaced = 0, refusedAfterNegative = 0;
    StockLots lots;
    const int kOps = 3000;

    for (int op = 0; op < kOps; ++op) {
        const Goods& g = kGoods[pick(4)];
        const QString w = kWarehouses[pick(2)];
        const QString key = g.id + QLatin1Char('|') + w;
        const bool batches = g.kind == Kind::FifoWithBatches || g.kind == Kind::BatchOnly;
        const QString where = QStringLiteral("op %1 %2").arg(op).arg(key);
        const int roll = pick(100);

        if (roll < 28) { // receipt: a purchase, an opening stock, a transfer in, an overflow or a split in
            const int kinds[] = {2, 2, 2, 1, 8, 10, 12};
            const Currency q = qty();
            lot(g.id, w, qPrintable(price().ToSqlText()), qPrintable(q.ToSqlText()),
                batches ? kBatches[pick(4)] : QString(), kinds[pick(7)], QStringLiteral("RK-%1").arg(op));
            received[key] += q;
        } else if (roll < 31) { // a bundle arriving: inbound, but not a lot
            bundleRow = scalar("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL)"
                               " values ('KB-1', 13, :v0, :v1, 1, 50, 50, 50) returning Auto_ID",
                               {g.id, w})
                            .toInt();
        } else if (roll < 40) { // sales return: the goods come back as a new lot
            const Currency q = qty();
            const QString id = QStringLiteral("XT-%1").arg(op);
            // Sold (and returned) at Dj, costed at Cb.
            const int lotId = scalar("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, ph)"
                                     " values (:v0, 5, :v1, :v2, cast(:v3 as numeric), cast(:v6 as numeric),"
                                     "         -cast(:v4 as numeric), -cast(:v4 as numeric), cast(:v4 as numeric), :v5)"
                                     " returning Auto_ID",
                                     {id, g.id, w, price().ToSqlText(), q.ToSqlText(),
                                      batches ? QVariant(kBatches[pick(4)]) : QVariant(), price().ToSqlText()})
                                  .toInt();
            received[key] += q;
            returns.push_back({id, key, lotId, q});
        } else if (roll < 80) { // sale
            const std::vector<LotRow> before = lotsOf(g.id, w);
            const bool allowNegative = mode == Negative::Allowed || (mode == Negative::Mixed && pick(2) == 0);
            const Currency q = qty();
            const QString id = QStringLiteral("CK-%1").arg(op);
            const bool byLot = g.kind == Kind::BatchOnly || (g.kind == Kind::FifoWithBatches && pick(2) == 0);
            const LotRow chosen = before.empty() ? LotRow{} : before[size_t(pick(int(before.size())))];
            // On hand where the sale takes from: the goods' lots here, or the chosen lot's batch.
            auto onHand = [&](const std::vector<LotRow>& ls) {
                Currency sum;
                for (const LotRow& l : ls)
                    if (!byLot || l.ph == chosen.ph) sum += l.tsl; // a null and an empty text are equal
                return sum;
            };
            // What the open lots there held before: enough for the sale, were nothing owed below zero.
            Currency heldBefore;
            for (const LotRow& l : before)
                if ((!byLot || l.ph == chosen.ph) && l.tsl > Currency()) heldBefore += l.tsl;
            LotConsumption r;
            try {
                InTransaction([&] {
                    if (g.kind == Kind::NoLots) {
                        // goods of other costing methods without a chosen lot take nothing from lots
                    } else if (byLot) {
                        r = lots.ConsumeFromLot(g.id, w, q, 0, chosen.id, chosen.ph, allowNegative);
                    } else {
                        r = lots.ConsumeFifo(g.id, w, q, 0, allowNegative);
                    }
                    lots.RecordTaken(moveOut(id, 4, g.id, w, qPrintable(q.ToSqlText()), byLot ? chosen.ph : QString()),
                                     r);
                });
            } catch (const EStockShortage& e) {
                EXPECT_FALSE(allowNegative) << qPrintable(where);
                EXPECT_LT(e.Available(), q) << qPrintable(where);
                EXPECT_EQ(e.Available(), onHand(before)) << qPrintable(where);
                if (heldBefore >= q) ++refusedAfterNegative; // refused only because lots owe below zero
                // Nothing of the refused sale is left behind.
                const std::vector<LotRow> after = lotsOf(g.id, w);
                for (size_t i = 0; i < before.size(); ++i)
                    ASSERT_EQ(after[i].tsl, before[i].tsl) << qPrintable(where);
                ++shortages;
                continue;
            }
            if (g.kind != Kind::NoLots) {
                const std::vector<LotRow> after = lotsOf(g.id, w);
                checkConsumption(before, after, r, !byLot, where);
                EXPECT_EQ(r.taken + r.beyond, q) << qPrintable(where);
                if (!r.beyond.IsZero()) ++negatives;
                if (!r.unplaced.IsZero()) ++unplacedSales;
                if (!allowNegative) {
                    EXPECT_GE(onHand(after), Currency()) << qPrintable(where) << " refused stock went below zero";
                }
            }
            consumed[key] += r.Placed();
            sales.push_back({id, key, r.Placed(), !r.unplaced.IsZero()});
        } else if (roll < 95) { // un-post a sale: its quantities go back to the lots, its rows go
            if (sales.empty()) continue;
            const size_t i = size_t(pick(int(sales.size())));
            const Sale s = sales[i];
            LotGiveBack gb;
            InTransaction([&] {
                gb = lots.GiveBack(s.id);
                exec("delete from StockChange where id = :v0", {s.id});
            });
            EXPECT_EQ(gb.givenBack, s.placed) << qPrintable(where) << " " << qPrintable(s.id);
            EXPECT_TRUE(gb.notPlaced.IsZero()) << qPrintable(where) << " " << qPrintable(s.id);
            if (s.unplaced) ++unpostedUnplaced;
            consumed[s.key] -= s.placed;
            sales.erase(sales.begin() + std::ptrdiff_t(i));
            ++unposted;
        } else { // un-post a return whose lot is untouched
            if (returns.empty()) continue;
            const size_t i = size_t(pick(int(returns.size())));
            const Return rt = returns[i];
            if (tsl(rt.lotId) != rt.qty) continue;
            exec("delete from StockChange where id = :v0", {rt.id});
            received[rt.key] -= rt.qty;
            returns.erase(returns.begin() + std::ptrdiff_t(i));
        }
    }

    for (const Goods& g : kGoods)
        for (const QString& w : kWarehouses) {
            const QString key = g.id + QLatin1Char('|') + w;
            Currency sum;
            for (const LotRow& l : lotsOf(g.id, w)) {
                sum += l.tsl;
                EXPECT_LE(l.tsl, l.cap) << qPrintable(key) << " lot " << l.id << " holds more than it received";
                if (mode == Negative::Refused) {
                    EXPECT_GE(l.tsl, Currency()) << qPrintable(key) << " lot " << l.id;
                }
            }
            EXPECT_EQ(sum.ToString(), (received[key] - consumed[key]).ToString()) << qPrintable(key);
            if (g.kind == Kind::NoLots) {
                EXPECT_EQ(sum.ToString(), received[key].ToString()) << qPrintable(key);
            }
        }
    EXPECT_EQ(scalar("select count(*) from StockChange where Zt = 13 and T_SL <> 50").toInt(), 0);
    EXPECT_NE(bundleRow, 0);
    // The run exercised what it is meant to.
    EXPECT_GT(unposted, 100);
    if (mode != Negative::Refused) {
        EXPECT_GT(negatives, 10);
        EXPECT_GT(unplacedSales, 0);
        EXPECT_GT(unpostedUnplaced, 0);
    }
    if (mode != Negative::Allowed) {
        EXPECT_GT(shortages, 10);
    }
    if (mode == Negative::Mixed) {
        EXPECT_GT(refusedAfterNegative, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(NegativeStock, LotProperty,
                         ::testing::Values(Negative::Refused, Negative::Allowed, Negative::Mixed),
                         [](const ::testing::TestParamInfo<Negative>& i) {
                             return i.param == Negative::Refused   ? "Refused"
                                    : i.param == Negative::Allowed ? "Allowed"
                                                                   : "Mixed";
                         });

} // namespace
