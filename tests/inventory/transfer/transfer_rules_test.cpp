// The rules of a stock transfer without its window: numbering, the lines it refuses, the shortage
// list in base units and how each line takes from the source lots.

#include "core/stock/StockLots.h"
#include "inventory/TransferRules.h"
#include "tests/harness/DbTest.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace inventory;

namespace {

Currency C(const char* text)
{
    return Currency::FromString(QString::fromLatin1(text));
}

const QString kSource = QStringLiteral("总仓");
const QString kAverage = QStringLiteral("加权平均法");

class TransferRules : public yytest::DbTest {
protected:
    // A goods with base unit 盒 and second unit 件 holding unitConnec 盒.
    void goods(const QString& id, int unitConnec = 10, const QString& costing = kCostingFifo, bool batches = false,
               int shelfLife = 0)
    {
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Costing, PH_YN, P_Useful_Life)"
             " values (:v0, :v1, '盒', '件', :v2, :v3, :v4, :v5)",
             {id, QString(QStringLiteral("药品") + id), unitConnec, costing, batches ? 1 : 0, shelfLife});
    }
    void stock(const QString& id, const char* sl)
    {
        exec("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:v0, :v1, cast(:v2 as numeric), 1)",
             {kSource, id, QString::fromLatin1(sl)});
    }
    void line(const QString& sheet, const QString& id, const char* sl, const QString& unit = QStringLiteral("盒"),
              int tId = 0)
    {
        exec("insert into T_Table (id, P_ID, sl, dj, T_P_Unit, t_id, U_Name)"
             " values (:v0, :v1, cast(:v2 as numeric), 2, :v3, :v4, '张三')",
             {sheet, id, QString::fromLatin1(sl), unit, tId});
    }
};

TEST_F(TransferRules, NumbersComeFromTheCounterAndGrowPast9999)
{
    const QDate day(2026, 12, 14);
    EXPECT_EQ(NextTransferNo(day, "张三", "03"), QStringLiteral("DB2026121403-0001"));
    EXPECT_EQ(NextTransferNo(day, "张三", "03"), QStringLiteral("DB2026121403-0002")); // a second window
    EXPECT_EQ(NextTransferNo(day, "李四", "04"), QStringLiteral("DB2026121404-0001"));
    EXPECT_EQ(NextTransferNo(day.addDays(1), "张三", "03"), QStringLiteral("DB2026121503-0001"));

    // The first number of a day starts after the transfers already posted that day.
    exec("insert into StockChange (id, Zt, P_ID, W_Name, Date_Time, U_Name)"
         " values ('DB2026121605-0041', 7, 'G1', '总仓', '2026-12-16 10:00:00', '王五')");
    EXPECT_EQ(NextTransferNo(day.addDays(2), "王五", "05"), QStringLiteral("DB2026121605-0042"));

    // Past 9999 transfers of one operator on one day the sequence takes a fifth digit.
    exec("update Getid_Counter set seq = 9999 where rq = '2026-12-14' and zt = 7 and u_name = '张三'");
    EXPECT_EQ(NextTransferNo(day, "张三", "03"), QStringLiteral("DB2026121403-10000"));
    EXPECT_EQ(NextTransferNo(day, "张三", "03"), QStringLiteral("DB2026121403-10001"));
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
        {"second unit with a factor", "G1", "0.5", "件", nullptr},
        {"base unit of goods without a factor", "G2", "3", "盒", nullptr},
        {"zero", "G1", "0", "盒", "调拨数量必须大于0"},
        {"negative", "G1", "-2", "盒", "调拨数量必须大于0"},
        {"second unit of goods without a factor", "G2", "1", "件", "没有设置换算数量"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        exec("delete from T_Table");
        line("DB1", k.goods, k.sl, QString::fromUtf8(k.unit));
        const QString refusal = TransferLineRefusal(ReadTransferLines("DB1"));
        if (k.refusal) {
            EXPECT_TRUE(refusal.contains(QString::fromUtf8(k.refusal))) << qPrintable(refusal);
            EXPECT_TRUE(refusal.contains(QString::fromLatin1(k.goods))) << qPrintable(refusal);
        } else {
            EXPECT_TRUE(refusal.isEmpty()) << qPrintable(refusal);
        }
    }
}

TEST_F(TransferRules, ShortagesCountBaseUnitsAndGoodsWithoutAStockRow)
{
    goods("G1"); // a second-unit line of 2 件 moves 20 盒
    goods("G2");
    goods("G3");
    goods("G4");
    stock("G1", "15");
    stock("G2", "5");
    stock("G4", "30");
    line("DB1", "G1", "2", "件");  // 20 > 15, though 2 < 15
    line("DB1", "G2", "3");        // 3 + 3 = 6 > 5: two lines of one goods are summed
    line("DB1", "G3", "1");        // no stock row: short
    line("DB1", "G2", "3");
    line("DB1", "G4", "2", "件");  // 20 <= 30
    const QList<TransferLine> lines = ReadTransferLines("DB1");
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0].BaseQuantity(), C("20"));
    EXPECT_EQ(lines[0].BasePrice(), C("0.2"));

    const QList<TransferShortage> s = TransferShortages(lines, kSource, false);
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0].P_ID, "G1");
    EXPECT_EQ(s[0].out, C("20"));
    EXPECT_EQ(s[1].P_ID, "G2");
    EXPECT_EQ(s[1].out, C("6"));
    EXPECT_EQ(s[2].P_ID, "G3");
    EXPECT_FALSE(s[2].hasRow);
    EXPECT_EQ(TransferShortageText(s),
              QStringLiteral("商品编码：G1  库存数量：15  调出数量：20\n"
                             "商品编码：G2  库存数量：5  调出数量：6\n"
                             "商品编码：G3  库存数量：0  调出数量：1\n"));
    // Another source warehouse holds nothing of them.
    EXPECT_EQ(TransferShortages(lines, QStringLiteral("门店"), false).size(), 4);
}

TEST_F(TransferRules, TheCheckInsideThePostingLocksTheSourceRows)
{
    goods("G1");
    stock("G1", "15");
    line("DB1", "G1", "2");
    RmoHelper->BeginTrans();
    EXPECT_TRUE(TransferShortages(ReadTransferLines("DB1"), kSource, true).isEmpty());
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
        int shelfLife;
        int tId;
        TransferLotRule rule;
    };
    const Case cases[] = {
        {"batch goods, average", "加权平均法", true, 0, 5, TransferLotRule::ChosenLot},
        {"batch goods without a lot chosen", "加权平均法", true, 0, 0, TransferLotRule::ChosenLot},
        {"shelf-life goods, average, lot chosen", "加权平均法", false, 365, 5, TransferLotRule::ChosenLot},
        {"shelf-life goods, first in first out, no lot", "先进先出法", false, 365, 0, TransferLotRule::Fifo},
        {"plain goods, first in first out", "先进先出法", false, 0, 0, TransferLotRule::Fifo},
        {"plain goods, average", "加权平均法", false, 0, 0, TransferLotRule::None},
        {"plain goods, manual cost", "手工指定法", false, 0, 0, TransferLotRule::None},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TransferLine l;
        l.P_Costing = QString::fromUtf8(k.costing);
        l.PH_YN = k.batches;
        l.P_Useful_Life = k.shelfLife;
        l.t_id = k.tId;
        EXPECT_EQ(LotRuleOf(l), k.rule);
    }
}

} // namespace
