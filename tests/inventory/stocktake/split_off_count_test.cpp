// A count of goods sold in their split-off unit (1盒=12片): the count (10片 = 0.8333盒) becomes the
// stock and the lot, and losing the counted pieces one by one afterwards ends at exactly 0.

#include "StocktakeFixture.h"

#include "core/docs/Documents.h"
#include "inventory/LossPosting.h"
#include "inventory/StocktakePosting.h"

using namespace inventory;
using namespace stocktaketest;

namespace {

class SplitOffCount : public StocktakeTest {
protected:
    void lose(int n)
    {
        const QString id = QStringLiteral("BS%1").arg(++m_n);
        docs::DocLine l;
        l.P_ID = QStringLiteral("G");
        l.sl = C("1");
        l.dj = C("0.5");
        l.T_P_Unit = QStringLiteral("片");
        for (int i = 0; i < n; ++i)
            docs::StageLine(id, CurrentUserName, l);
        LossPosting p({id, QDate(2026, 12, 14), kWare, QStringLiteral("李四")});
        const docs::PostingOutcome o = p.Post();
        ASSERT_TRUE(o.Ok()) << o.message.toStdString();
    }
    int m_n = 0;
};

TEST_F(SplitOffCount, CountedPiecesLostOneByOneEndAtZero)
{
    goods(QStringLiteral("G"));
    exec("update PartBasic set P_A_Unit = '片', Unit_Connec = 12 where P_ID = 'G'");
    stock(QStringLiteral("G"), "1", "6");
    const int box = lot(QStringLiteral("G"), "1", "6");
    lose(1); // 11片 on the book
    EXPECT_EQ(partSl(QStringLiteral("G")), C("0.9167"));

    CountLinesModel m;
    m.SetWarehouse(kWare);
    m.SetLines(BuildCountLines(all()));
    const int i = find(m.Lines(), QStringLiteral("G"));
    ASSERT_GE(i, 0);
    EXPECT_EQ(m.SetCount(i, C("0.8333")), QString()); // 10片 found
    const CountHeader h{kWare, QStringLiteral("2026-12-14"), QStringLiteral("PD20261214100000"), QStringLiteral("李四")};
    SaveCountSheet(h, m.Lines());
    StocktakePosting p(h, m.Lines(), StocktakeMode::CountedOnly);
    const docs::PostingOutcome o = p.Post();
    ASSERT_TRUE(o.Ok()) << o.message.toStdString();
    EXPECT_EQ(partSl(QStringLiteral("G")), C("0.8333"));
    EXPECT_EQ(lotLeft(box), C("0.8333"));

    // Ten single pieces, then a sheet of nothing left: every figure at 0.
    for (int k = 0; k < 10; ++k)
        lose(1);
    EXPECT_EQ(partSl(QStringLiteral("G")), C("0"));
    EXPECT_EQ(lotLeft(box), C("0"));
    EXPECT_EQ(openLots(QStringLiteral("G")), C("0"));
    EXPECT_EQ(money("select KC_sl from StockChange order by Auto_ID desc limit 1"), C("0"));
}

} // namespace
