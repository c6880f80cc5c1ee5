// A count sheet counted at one counter while another counter sells: the sale, in a process and
// session of its own, commits between the count and the posting of the sheet. The count stands as
// it was entered and what the sale took moves the result with it; where that would leave the stock
// row, or a counted lot's batch, below zero with negative stock refused, the posting is refused with
// the goods and both figures, and changes nothing. Two counters posting stocktakes at the same moment
// get loss and gain numbers of their own.

#include "core/docs/DocumentNumbers.h"
#include "inventory/CountSheet.h"
#include "inventory/StocktakePosting.h"
#include "tests/app/reversal/RedFixture.h"
#include "tests/harness/PostingProcess.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using namespace redtest;
using yytest::PostingProcess;

class StocktakeAfterSale : public RedTest {
protected:
    void SetUp() override
    {
        RedTest::SetUp();
        AllowNegativeStock = false;
        WarnStockShortage = false;
    }

    // The sheet of the warehouse with the line of `pId` (and lot `lot`, 0 for a goods line) counted.
    QList<inventory::CountLine> counted(const QString& pId, int lot, const char* qty)
    {
        inventory::CountFilter f;
        f.W_Name = kW;
        f.category = inventory::kRootCategory;
        inventory::CountLinesModel m;
        m.SetWarehouse(kW);
        m.SetLines(inventory::BuildCountLines(f));
        bool found = false;
        for (int i = 0; i < m.Count(); ++i)
            if (m.Line(i).spid == pId && m.Line(i).t_id == lot) {
                EXPECT_EQ(m.SetCount(i, C(qty)), QString());
                found = true;
            }
        EXPECT_TRUE(found) << pId.toStdString() << " " << lot;
        return m.Lines();
    }

    // A sale of one line posted and committed by another counter, in its own session.
    void saleElsewhere(const Line& line)
    {
        PostingProcess other(dbName(), [this, line](QString* message) {
            const QString id = NextDocumentNumber(DocumentSeries::Sale, kDay);
            stage(id, line);
            const QByteArray total = (C(line.sl) * C(line.dj)).ToString(2).toLatin1();
            const docs::PostingOutcome o = postSale(id, total.constData(), total.constData());
            *message = o.message;
            return int(o.kind);
        });
        QString message;
        ASSERT_EQ(other.Wait(&message), int(docs::PostingOutcome::Posted)) << message.toStdString();
    }

    docs::PostingOutcome postSheet(const QList<inventory::CountLine>& lines, const QString& pd)
    {
        inventory::StocktakePosting p({kW, kDayText, pd, QStringLiteral("李四")}, lines,
                                      inventory::StocktakeMode::CountedOnly);
        return p.Post();
    }

    Currency stockOf(const char* pId) { return Currency::FromVariant(scalar("select Part_SL from Stock where P_ID = :v0 and W_Name = :v1", {QString::fromLatin1(pId), kW})); }
    Currency lotsOf(const char* pId, const QString& ph = QString())
    {
        return Currency::FromVariant(scalar("select coalesce(sum(T_SL), 0) from StockChange where P_ID = :v0 and W_Name = :v1"
                                            " and Zt in (1, 2, 5, 8, 10, 12) and (:v2 = '' or ph = :v2)",
                                            {QString::fromLatin1(pId), kW, ph}));
    }
    int belowZero()
    {
        return scalar("select (select count(*) from Stock where Part_SL < 0)"
                      " + (select count(*) from StockChange where T_SL < 0 and Zt in (1, 2, 5, 8, 10, 12))")
            .toInt();
    }
};

// A goods line: 5 in stock, counted 3 (a loss of 2). A sale of 1 meanwhile: the posting leaves 2,
// what was counted less what was sold since. Counted again 1 (a loss of 1) and a sale of 2
// meanwhile: nothing is left for the loss, and the posting is refused.
TEST_F(StocktakeAfterSale, AGoodsLineKeepsItsCountAndNeverGoesBelowZero)
{
    receipt(QStringLiteral("RK-1"), {{"F1", "5", "2"}}, "10", "10");

    QList<inventory::CountLine> lines = counted(QStringLiteral("F1"), 0, "3");
    saleElsewhere({"F1", "1", "5"});
    docs::PostingOutcome o = postSheet(lines, QStringLiteral("PD20261214100000"));
    ASSERT_TRUE(o.Ok()) << o.message.toStdString();
    EXPECT_EQ(stockOf("F1"), C("2"));
    EXPECT_EQ(lotsOf("F1"), C("2"));

    lines = counted(QStringLiteral("F1"), 0, "1");
    saleElsewhere({"F1", "2", "5"});
    o = postSheet(lines, QStringLiteral("PD20261214100100"));
    EXPECT_EQ(o.kind, docs::PostingOutcome::Failed);
    EXPECT_EQ(o.message, QStringLiteral("商品[F1]的库存数量小于盘亏数量，盘点以后库存已经变动，请重新盘点！\n"
                                        "库存数量：[0]；盘亏数量：[1]"));
    EXPECT_EQ(stockOf("F1"), Currency());
    EXPECT_EQ(belowZero(), 0);
    EXPECT_EQ(scalar("select count(*) from StockChange where Zt = 9 and P_ID = 'F1'").toInt(), 1);
}

// A lot line: batch P1 holds 5, P2 5. P1 counted 3 (a loss of 2), then 4 of P1 sold: the stock (6)
// would cover the loss, the batch (1) does not, and the posting is refused with the batch's figure.
TEST_F(StocktakeAfterSale, ALotLineIsRefusedWhenItsBatchNoLongerHoldsTheLoss)
{
    Line p1{"B1", "5", "2", QStringLiteral("盒"), QStringLiteral("P1")};
    Line p2{"B1", "5", "2", QStringLiteral("盒"), QStringLiteral("P2")};
    receipt(QStringLiteral("RK-1"), {p1, p2}, "20", "20");
    const int lot = scalar("select Auto_ID from StockChange where P_ID = 'B1' and ph = 'P1'").toInt();

    const QList<inventory::CountLine> lines = counted(QStringLiteral("B1"), lot, "3");
    saleElsewhere({"B1", "4", "5", QStringLiteral("盒"), QStringLiteral("P1"), lot});
    const docs::PostingOutcome o = postSheet(lines, QStringLiteral("PD20261214100000"));
    EXPECT_EQ(o.kind, docs::PostingOutcome::Failed);
    EXPECT_EQ(o.message, QStringLiteral("商品[B1]批号[P1]的库存数量小于盘亏数量，盘点以后库存已经变动，请重新盘点！\n"
                                        "库存数量：[1]；盘亏数量：[2]"));
    EXPECT_EQ(stockOf("B1"), C("6"));
    EXPECT_EQ(lotsOf("B1", QStringLiteral("P1")), C("1"));
    EXPECT_EQ(belowZero(), 0);

    // Where negative stock is allowed the count stands: the batch's lot goes below zero with the stock
    // row still above it.
    AllowNegativeStock = true;
    const docs::PostingOutcome allowed = postSheet(lines, QStringLiteral("PD20261214100100"));
    ASSERT_TRUE(allowed.Ok()) << allowed.message.toStdString();
    EXPECT_EQ(stockOf("B1"), C("4"));
    EXPECT_EQ(lotsOf("B1", QStringLiteral("P1")), C("-1"));
}

// Two counters post stocktakes at once, each a loss and a gain. Every second of the next ten minutes
// is taken already, so both stamps start from the same free second, as two postings within one
// second do. The first posting has its numbers and waits for the lots of its loss, which a third
// session holds; the second must not take the same numbers meanwhile. Each posting's rows stand
// under its own numbers.
TEST_F(StocktakeAfterSale, TwoStocktakesAtOnceGetNumbersOfTheirOwn)
{
    goods(QStringLiteral("F2"), kCostingFifo, false);
    goods(QStringLiteral("A2"), QStringLiteral("加权平均法"), false);
    receipt(QStringLiteral("RK-1"), {{"F1", "5", "2"}, {"A1", "5", "2"}}, "20", "20");
    receipt(QStringLiteral("RK-2"), {{"F2", "5", "2"}, {"A2", "5", "2"}}, "20", "20", "0", kShop);
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    for (const char* prefix : {"BS", "BY"})
        exec("insert into StockPD (PD_ID, W_Name, PDZT) select :v0 || to_char(cast(:v1 as timestamp)"
             " + s * interval '1 second', 'YYYYMMDDHH24MISS'), '其他仓', 0 from generate_series(-60, 600) s",
             {QString::fromLatin1(prefix), now});

    // Each counter, in a warehouse of its own: a loss of 2 of the first goods, a gain of 1 of the second.
    struct Sheet {
        QString w, pd;
        QList<inventory::CountLine> lines;
    };
    auto sheetOf = [](const QString& w, const char* loss, const char* gain, const char* pd) {
        inventory::CountFilter f;
        f.W_Name = w;
        f.category = inventory::kRootCategory;
        inventory::CountLinesModel m;
        m.SetWarehouse(w);
        m.SetLines(inventory::BuildCountLines(f));
        for (int i = 0; i < m.Count(); ++i) {
            if (m.Line(i).spid == QLatin1String(loss)) {
                EXPECT_EQ(m.SetCount(i, C("3")), QString());
            }
            if (m.Line(i).spid == QLatin1String(gain)) {
                EXPECT_EQ(m.SetCount(i, C("6")), QString());
            }
        }
        return Sheet{w, QString::fromLatin1(pd), m.Lines()};
    };
    const Sheet first = sheetOf(kW, "F1", "A1", "PD20261214100000");
    const Sheet second = sheetOf(kShop, "F2", "A2", "PD20261214100100");
    auto postAt = [this](const Sheet& sheet) {
        return [this, sheet](QString* message) {
            inventory::StocktakePosting p({sheet.w, kDayText, sheet.pd, QStringLiteral("李四")}, sheet.lines,
                                          inventory::StocktakeMode::CountedOnly);
            const docs::PostingOutcome o = p.Post();
            *message = p.LossNumber() + QLatin1Char('|') + p.OverflowNumber() + QLatin1Char('|') + o.message;
            return int(o.kind);
        };
    };

    QSqlDatabase watch = secondConnection(QStringLiteral("watch"));
    QSqlDatabase gate = secondConnection(QStringLiteral("gate"));
    ASSERT_TRUE(gate.transaction());
    QSqlQuery hold(gate);
    ASSERT_TRUE(hold.exec(QStringLiteral("select 1 from StockChange where P_ID = 'F1' and T_SL > 0 for update")));

    PostingProcess a(dbName(), postAt(first));
    ASSERT_TRUE(yytest::TestCluster::WaitForLockWaiters(watch, dbName(), 1));
    PostingProcess b(dbName(), postAt(second));
    EXPECT_TRUE(yytest::TestCluster::WaitForLockWaiters(watch, dbName(), 2))
        << "the second stocktake took its numbers while the first still held its own";
    gate.rollback();

    QString ma, mb;
    ASSERT_EQ(a.Wait(&ma), int(docs::PostingOutcome::Posted)) << ma.toStdString();
    ASSERT_EQ(b.Wait(&mb), int(docs::PostingOutcome::Posted)) << mb.toStdString();
    const QStringList na = ma.split(QLatin1Char('|'));
    const QStringList nb = mb.split(QLatin1Char('|'));
    EXPECT_NE(na[0].toStdString(), nb[0].toStdString());
    EXPECT_NE(na[1].toStdString(), nb[1].toStdString());
    for (const QString& n : {na[0], na[1], nb[0], nb[1]})
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^B[SY][0-9]{14}$")).match(n).hasMatch()) << n.toStdString();
    // Every row under its own number: one goods per number, the one its posting counted.
    const auto goodsUnder = [this](const QString& id) {
        return scalar("select string_agg(P_ID, ',' order by P_ID) from StockChange where id = :v0", {id})
            .toString()
            .toStdString();
    };
    EXPECT_EQ(goodsUnder(na[0]), "F1");
    EXPECT_EQ(goodsUnder(na[1]), "A1");
    EXPECT_EQ(goodsUnder(nb[0]), "F2");
    EXPECT_EQ(goodsUnder(nb[1]), "A2");
    EXPECT_EQ(belowZero(), 0);
}

} // namespace
