// The stock cost of goods costed first in, first out: Settle sets it from the lots of the goods and
// warehouses it is given, by the same rule as the worth every window reads (LotWorthSql), and leaves
// every other stock row as it was.

#include "core/stock/FifoCost.h"
#include "tests/core/stock/LotFixture.h"
#include "tests/harness/CostingMethods.h"

#include <map>

using yytest::kAverage;

namespace {

const QString kMain = QStringLiteral("总仓");
const QString kShop = QStringLiteral("门店");

class FifoCostTest : public stocktest::LotTest {
protected:
    void stock(const QString& pId, const QString& wName, const char* qty, const char* cost)
    {
        exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:v0, :v1, cast(:v2 as numeric), cast(:v3 as numeric))",
             {wName, pId, QString::fromLatin1(qty), QString::fromLatin1(cost)});
    }

    QString cost(const QString& pId, const QString& wName)
    {
        return scalar("select cast(Part_CB as varchar) from Stock where P_ID = :v0 and W_Name = :v1", {pId, wName})
            .toString();
    }

    // Every stock row's cost, "P_ID|W_Name" -> Part_CB.
    std::map<QString, QString> costs()
    {
        std::map<QString, QString> all;
        auto q = open("select P_ID || '|' || W_Name as k, cast(Part_CB as varchar) as c from Stock");
        for (q->First(); !q->Eof(); q->Next()) all[q->FieldByName("k").AsString()] = q->FieldByName("c").AsString();
        return all;
    }

    // The cost the rule gives a stock row from the whole lot ledger (LotWorthSql); empty where the
    // lots hold nothing and the cost is kept.
    QString ruleCost(const QString& pId, const QString& wName)
    {
        return scalar(QStringLiteral("select cast(round(l.w / l.q, 4) as varchar) from (%1) l"
                                     " where l.P_ID = :v0 and l.W_Name = :v1 and l.q > 0")
                          .arg(fifocost::LotWorthSql()),
                      {pId, wName})
            .toString();
    }
};

TEST_F(FifoCostTest, SettlesThePairsAskedByTheRuleAndNoOther)
{
    // A: lots at three costs in two warehouses, a lot owed, a row of another kind and a row written
    // off (wx_zt = 1) that are no lots; B: a first-in-first-out goods whose cost is stale and not
    // asked; W: weighted average, asked; E: asked, lots that owe more than they hold (kept); S: split
    // into pieces (a row in the piece unit is priced per piece).
    goods("A");
    goods("B");
    goods("E");
    goods("W", kAverage);
    exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Costing)"
         " values ('S', '拆零', '盒', '片', 10, :v0)",
         {kCostingFifo});

    lot("A", kMain, "5.00", "3");
    lot("A", kMain, "6.10", "4");
    lot("A", kMain, "7.3333", "2", QString(), 8); // a transfer's lot, costed at Cb
    lot("A", kMain, "9.00", "-1", QString(), 5);  // owed by a sales return in the lot kinds
    lot("A", kShop, "4.25", "7");
    const int writtenOff = lot("A", kShop, "100.00", "5");
    exec("update StockChange set wx_zt = 1 where Auto_ID = :v0", {writtenOff});
    moveOut("CK-1", 4, "A", kShop, "2"); // a sale line: holds T_SL but is no lot
    lot("B", kMain, "8.00", "10");
    lot("W", kMain, "3.00", "10");
    lot("E", kMain, "2.00", "1");
    lot("E", kMain, "3.00", "-4", QString(), 5);
    lot("S", kMain, "12.00", "3");
    exec("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, T_P_Unit)"
         " values ('RK-2', 2, 'S', :v0, 1.30, 1.30, 7, 7, 7, '片')",
         {kMain});

    stock("A", kMain, "8", "1.0000");
    stock("A", kShop, "7", "1.0000");
    stock("B", kMain, "10", "1.2345"); // stale on purpose
    stock("W", kMain, "10", "3.5000");
    stock("E", kMain, "0", "2.5000");
    stock("S", kMain, "3.7", "1.0000");

    std::map<QString, QString> expected = costs();
    for (const auto& [p, w] : {std::pair{"A", kMain}, {"A", kShop}, {"S", kMain}}) {
        const QString rule = ruleCost(QString::fromLatin1(p), w);
        ASSERT_FALSE(rule.isEmpty()) << p;
        expected[QString::fromLatin1(p) + QLatin1Char('|') + w] = rule;
    }
    // The rule itself, worked by hand: (15 + 24.4 + 14.6666 - 9) / 8 and 29.75 / 7; the lots in
    // pieces at the price per box the lots are taken at (StockLots::LotPriceSql).
    EXPECT_EQ(expected[QStringLiteral("A|总仓")], QStringLiteral("5.6333"));
    EXPECT_EQ(expected[QStringLiteral("A|门店")], QStringLiteral("4.2500"));
    EXPECT_EQ(expected[QStringLiteral("S|总仓")],
              scalar(QStringLiteral("select cast(round(sum(T_SL * %1) / sum(T_SL), 4) as varchar) from StockChange"
                                    " where P_ID = 'S' and T_SL <> 0")
                         .arg(StockLots::LotPriceSql()))
                  .toString());

    fifocost::Settle({QStringLiteral("A|总仓"), QStringLiteral("A|门店"), QStringLiteral("W|总仓"),
                      QStringLiteral("E|总仓"), QStringLiteral("S|总仓"), QStringLiteral("A|总仓"),
                      QStringLiteral("X|总仓")});

    EXPECT_EQ(costs(), expected);
    EXPECT_EQ(cost("B", kMain), QStringLiteral("1.2345")); // stale, as nobody asked for it
    EXPECT_EQ(cost("W", kMain), QStringLiteral("3.5000")); // weighted average keeps its average
    EXPECT_EQ(cost("E", kMain), QStringLiteral("2.5000")); // lots that owe: the cost is kept

    // Asked alone, B settles too; nothing asked, nothing changes.
    fifocost::Settle({QStringLiteral("B|总仓")});
    EXPECT_EQ(cost("B", kMain), QStringLiteral("8.0000"));
    const auto before = costs();
    fifocost::Settle({});
    EXPECT_EQ(costs(), before);
}

} // namespace
