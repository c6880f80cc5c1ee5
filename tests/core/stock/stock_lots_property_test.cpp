// Random receipts, sales, returns and un-postings (fixed seed) against the lot routines; after
// them, for every goods and warehouse, the lots hold exactly what was received minus what the
// live sales took, no lot holds more than its own quantity, and no lot is below zero unless
// negative stock was allowed. Every single consumption is also checked against the lots it
// changed: oldest first, and its cost is what it took times the prices of the lots it took from.

#include "core/Kinds.h"
#include "tests/core/stock/LotFixture.h"

#include <map>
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
const QString kBatches[] = {QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3")};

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
};

struct Return {
    QString id;
    QString key;
    int lotId;
    Currency qty;
};

class LotProperty : public stocktest::LotTest, public ::testing::WithParamInterface<bool> {
protected:
    std::vector<LotRow> lotsOf(const QString& g, const QString& w)
    {
        std::vector<LotRow> out;
        auto q = open(QStringLiteral("select Auto_ID, T_SL, Dj, abs(Unit_SL) as cap, coalesce(ph, '') as ph"
                                     "  from StockChange where P_ID = :v0 and W_Name = :v1 and Zt in (%1)"
                                     " order by Auto_ID")
                          .arg(LotMovementKindsSql()),
                      {g, w});
        for (q->First(); !q->Eof(); q->Next())
            out.push_back({q->FieldByName("Auto_ID").AsInteger(), q->FieldByName("T_SL").AsCurrency(),
                           q->FieldByName("Dj").AsCurrency(), q->FieldByName("cap").AsCurrency(),
                           q->FieldByName("ph").AsString()});
        return out;
    }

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
        EXPECT_EQ(took, r.taken + r.beyond) << qPrintable(where);
        EXPECT_EQ(cost, r.cost) << qPrintable(where);
        EXPECT_TRUE(r.unplaced.IsZero()) << qPrintable(where);
        if (fifo) {
            for (int i = 0; i < lastChanged; ++i)
                EXPECT_LE(after[i].tsl, Currency()) << qPrintable(where) << " skipped an older open lot";
        }
    }
};

TEST_P(LotProperty, LotsHoldWhatWasReceivedMinusWhatLiveSalesTook)
{
    const bool allowNegative = GetParam();
    std::mt19937 rng(allowNegative ? 20240611u : 19970301u);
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
    int shortages = 0, unposted = 0, negatives = 0;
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
                batches ? kBatches[pick(3)] : QString(), kinds[pick(7)], QStringLiteral("RK-%1").arg(op));
            received[key] += q;
        } else if (roll < 31) { // a bundle arriving: inbound, but not a lot
            bundleRow = scalar("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL)"
                               " values ('KB-1', 13, :v0, :v1, 1, 50, 50, 50) returning Auto_ID",
                               {g.id, w})
                            .toInt();
        } else if (roll < 40) { // sales return: the goods come back as a new lot
            const Currency q = qty();
            const QString id = QStringLiteral("XT-%1").arg(op);
            const int lotId = scalar("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Sl, Unit_SL, T_SL, ph)"
                                     " values (:v0, 5, :v1, :v2, cast(:v3 as numeric), -cast(:v4 as numeric),"
                                     "         -cast(:v4 as numeric), cast(:v4 as numeric), :v5) returning Auto_ID",
                                     {id, g.id, w, price().ToSqlText(), q.ToSqlText(),
                                      batches ? QVariant(kBatches[pick(3)]) : QVariant()})
                                  .toInt();
            received[key] += q;
            returns.push_back({id, key, lotId, q});
        } else if (roll < 80) { // sale
            const std::vector<LotRow> before = lotsOf(g.id, w);
            // The routines cannot record a quantity for goods with no lot at all in the warehouse;
            // the postings refuse such lines for the goods that consume lots.
            if (before.empty() && g.kind != Kind::NoLots) continue;
            const Currency q = qty();
            const QString id = QStringLiteral("CK-%1").arg(op);
            const bool byLot = g.kind == Kind::BatchOnly || (g.kind == Kind::FifoWithBatches && pick(2) == 0);
            const LotRow chosen = before.empty() ? LotRow{} : before[size_t(pick(int(before.size())))];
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
                    moveOut(id, 4, g.id, w, qPrintable(q.ToSqlText()), byLot ? chosen.ph : QString());
                });
            } catch (const EStockShortage& e) {
                EXPECT_FALSE(allowNegative) << qPrintable(where);
                EXPECT_LT(e.Available(), q) << qPrintable(where);
                // Nothing of the refused sale is left behind.
                const std::vector<LotRow> after = lotsOf(g.id, w);
                for (size_t i = 0; i < before.size(); ++i)
                    ASSERT_EQ(after[i].tsl, before[i].tsl) << qPrintable(where);
                ++shortages;
                continue;
            }
            if (g.kind != Kind::NoLots) {
                checkConsumption(before, lotsOf(g.id, w), r, !byLot, where);
                EXPECT_EQ(r.taken + r.beyond, q) << qPrintable(where);
                if (!r.beyond.IsZero()) ++negatives;
            }
            consumed[key] += r.taken + r.beyond;
            sales.push_back({id, key, r.taken + r.beyond});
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
                if (!allowNegative) {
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
    if (allowNegative) {
        EXPECT_GT(negatives, 10);
    } else {
        EXPECT_GT(shortages, 10);
    }
}

INSTANTIATE_TEST_SUITE_P(NegativeStock, LotProperty, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Allowed" : "Refused"; });

} // namespace
