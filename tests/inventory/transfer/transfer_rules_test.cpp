// The rules of a stock transfer without its window: numbering, the lines it refuses, the shortage
// list in base units and how each line takes from the source lots.

#include "core/dm/Globals.h"
#include "core/stock/StockLots.h"
#include "inventory/TransferRules.h"
#include "core/db/TRmoHelper.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Money.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace inventory;

namespace {

using yytest::C;

// Checks the transfer rules directly against a test database. The fixture's helpers insert goods,
// stock and sheet lines, TransferLines reads sheet DB1 back as posting lines, and those lines go
// on to the refusal and shortage checks. Numbering depends on the global operator name and code as
// well as the date, so the tests switch operators through those globals. The lot rule needs no
// rows and is tested on lines built in memory.
const QString kRulesSource = QStringLiteral("总仓");

class TransferRules : public yytest::DbTest {
protected:
    void SetUp() override
    {
        // The operator code set here becomes part of each number: DB, then 20261214, then 03, then
        // -0001.
        DbTest::SetUp();
        CurrentUserName = QStringLiteral("张三");
        CurrentUserCode = QStringLiteral("03");
    }
    // A goods of base unit 盒 with the split-off unit 把, 1盒 = unitConnec把.
    void goods(const QString& id, int unitConnec = 10)
    {
        // A unitConnec of 0 makes goods whose split-off unit cannot be converted, which the
        // refusal test needs.
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Costing)"
             " values (:v0, :v1, '盒', '把', :v2, '先进先出法')",
             {id, QString(QStringLiteral("药品") + id), unitConnec});
    }
    void stock(const QString& id, const char* sl)
    {
        // Quantities travel as text and are cast to numeric in SQL, so no binary floating-point
        // value comes between the test and the column.
        exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:v0, :v1, cast(:v2 as numeric), 1)",
             {kRulesSource, id, QString::fromLatin1(sl)});
    }
    void line(const QString& id, const char* sl, const QString& unit = QStringLiteral("盒"))
    {
        // Price 2 and t_id 0 are fixed: these lines have no lot chosen, and the base price checks
        // start from 2 per line unit.
        exec("insert into T_Table (id, P_ID, sl, dj, T_P_Unit, t_id, U_Name)"
             " values ('DB1', :v0, cast(:v1 as numeric), 2, :v2, 0, '张三')",
             {id, QString::fromLatin1(sl), unit});
    }
};

TEST_F(TransferRules, NumbersComeFromTheCounterAndGrowPast9999)
{
    const QDate day(2026, 12, 14);
    EXPECT_EQ(NextTransferNo(day), QStringLiteral("DB2026121403-0001"));
    EXPECT_EQ(NextTransferNo(day), QStringLiteral("DB2026121403-0002")); // a second window
    // Another day has its own sequence and starts again at 0001.
    EXPECT_EQ(NextTransferNo(day.addDays(1)), QStringLiteral("DB2026121503-0001"));
    CurrentUserName = QStringLiteral("李四");
    CurrentUserCode = QStringLiteral("04");
    EXPECT_EQ(NextTransferNo(day), QStringLiteral("DB2026121404-0001")); // the operator counts alone

    // The first number of a day starts after the transfers already posted that day.
    exec("insert into StockChange (id, Zt, P_ID, W_Name, Date_Time, U_Name)"
         " values ('DB2026121604-0041', 7, 'G1', '总仓', '2026-12-16 10:00:00', '李四')");
    // No number was drawn for this day before, so the start comes from the posted row: 0041 gives
    // 0042.
    EXPECT_EQ(NextTransferNo(day.addDays(2)), QStringLiteral("DB2026121604-0042"));

    // Past 9999 transfers of one operator on one day the sequence takes a fifth digit.
    exec("update Getid_Counter set seq = 9999 where rq = '2026-12-14' and zt = 7 and u_name = '李四'");
    EXPECT_EQ(NextTransferNo(day), QStringLiteral("DB2026121404-10000"));
    // The second call matters because as text "10000" sorts before "9999"; the sequence has to go
    // on counting by value.
    EXPECT_EQ(NextTransferNo(day), QStringLiteral("DB2026121404-10001"));
}

TEST_F(TransferRules, LinesThatWouldMoveNothingOrANegativeQuantityAreRefused)
{
    goods("G1");
    goods("G2", 0);
    struct Case {
        const char* name;
        const char* goods;
        const char* sl;
        const char* unit;
        const char* refusal; // a part of the message, or nullptr
    };
    const Case cases[] = {
        {"base unit", "G1", "3", "盒", nullptr},
        {"split-off unit with a factor", "G1", "5", "把", nullptr},
        {"base unit of goods without a factor", "G2", "3", "盒", nullptr},
        {"zero", "G1", "0", "盒", "调拨数量必须大于0"},
        {"negative", "G1", "-2", "把", "调拨数量必须大于0"},
        {"split-off unit of goods without a factor", "G2", "1", "把", "没有设置换算数量"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case must be alone on the sheet, or a line left from an earlier case could decide
        // the refusal.
        exec("delete from T_Table");
        line(k.goods, k.sl, QString::fromUtf8(k.unit));
        const QString refusal = TransferLineRefusal(TransferLines("DB1"));
        if (k.refusal) {
            // A refusal has to give the reason and also the code of the goods concerned.
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(k.refusal))) << qPrintable(refusal);
            EXPECT_TRUE(refusal.contains(QString::fromLatin1(k.goods))) << qPrintable(refusal);
        } else {
            EXPECT_TRUE(refusal.isEmpty()) << qPrintable(refusal);
        }
    }
    // A unit that is neither of the goods' units is no line of a posting.
    exec("delete from T_Table");
    line("G1", "1", QStringLiteral("箱"));
    // The unknown unit already fails while the lines are read, before any refusal text could be
    // asked for.
    EXPECT_THROW(TransferLines("DB1"), EDatabaseError);
}

TEST_F(TransferRules, ShortagesCountBaseUnitsAndGoodsWithoutAStockRow)
{
    for (const char* g : {"G1", "G2", "G3", "G4", "G5"})
        goods(QString::fromLatin1(g));
    stock("G1", "25");
    stock("G2", "5");
    stock("G4", "30");
    stock("G5", "15");
    line("G1", "200", QStringLiteral("把")); // 20 盒 <= 25, though 200 > 25
    line("G2", "3");                          // 3 + 3 = 6 > 5: two lines of one goods are summed
    line("G3", "1");                          // no stock row: short
    line("G2", "3");
    line("G4", "2");
    line("G5", "200", QStringLiteral("把")); // 20 盒 > 15
    const QList<docs::PostingLine> lines = TransferLines("DB1");
    ASSERT_EQ(lines.size(), 6);
    // 200把 at 10 per 盒 make 20盒. The price goes the other way, 2 per 把 becoming 20 per 盒, so the
    // amount stays 400. A line already in 盒 keeps its price of 2.
    EXPECT_EQ(lines[0].base.q, C("20"));
    EXPECT_EQ(TransferBasePrice(lines[0]), C("20"));
    EXPECT_EQ(TransferBasePrice(lines[1]), C("2"));

    const QList<TransferShortage> s = TransferShortages(lines, kRulesSource, false);
    // Six lines leave three entries: G1 (20 of 25) and G4 (2 of 30) are covered, and the two G2
    // lines merge into one.
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].P_ID, "G2");
    EXPECT_EQ(s[0].out, C("6"));
    EXPECT_EQ(s[1].P_ID, "G3");
    EXPECT_FALSE(s[1].hasRow);
    EXPECT_EQ(s[2].P_ID, "G5");
    EXPECT_EQ(s[2].out, C("20"));
    EXPECT_EQ(TransferShortageText(s), QStringLiteral("商品编码：G2  库存数量：5  调出数量：6\n"
                                                      "商品编码：G3  库存数量：0  调出数量：1\n"
                                                      "商品编码：G5  库存数量：15  调出数量：20"));
    // Another source warehouse holds nothing of them.
    EXPECT_EQ(TransferShortages(lines, QStringLiteral("门店"), false).size(), 5);
}

TEST_F(TransferRules, TheCheckInsideThePostingLocksTheSourceRows)
{
    goods("G1");
    stock("G1", "15");
    line("G1", "2");
    // Row locks last until the transaction ends, so the locking check only has an effect inside
    // one.
    RmoHelper->BeginTrans();
    EXPECT_TRUE(TransferShortages(TransferLines("DB1"), kRulesSource, true).isEmpty());
    // A session is not blocked by its own locks, so a second connection has to try. With nowait it
    // fails at once instead of waiting for a rollback that comes later in this same thread.
    QSqlDatabase other = secondConnection();
    QSqlQuery q(other);
    EXPECT_FALSE(q.exec("select Part_SL from Stock where P_ID = 'G1' for update nowait"))
        << "the source row was not locked";
    RmoHelper->RollbackTrans();
    EXPECT_TRUE(q.exec("select Part_SL from Stock where P_ID = 'G1' for update nowait"));
}

TEST_F(TransferRules, ChosenLotsAreConsumedWhateverTheCosting)
{
    struct Case {
        const char* name;
        const char* costing;
        bool batches;
        int tId;
        TransferLotRule rule;
    };
    // The order of precedence: batch goods need a chosen lot even when t_id is 0, and for other
    // goods a t_id other than 0 outranks the costing. Only when neither applies does the costing
    // decide, with 先进先出法 giving Fifo and the other two methods None.
    const Case cases[] = {
        {"batch goods, average", "加权平均法", true, 5, TransferLotRule::ChosenLot},
        {"batch goods without a lot chosen", "加权平均法", true, 0, TransferLotRule::ChosenLot},
        {"other goods, average, lot chosen (shelf life)", "加权平均法", false, 5, TransferLotRule::ChosenLot},
        {"other goods, first in first out, lot chosen", "先进先出法", false, 5, TransferLotRule::ChosenLot},
        {"first in first out, no lot", "先进先出法", false, 0, TransferLotRule::Fifo},
        {"average, no lot", "加权平均法", false, 0, TransferLotRule::None},
        {"manual cost, no lot", "手工指定法", false, 0, TransferLotRule::None},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        docs::PostingLine l;
        l.P_Costing = QString::fromUtf8(k.costing);
        l.PH_YN = k.batches;
        l.t_id = k.tId;
        EXPECT_EQ(LotRuleOf(l), k.rule);
    }
}

} // namespace
