// The pickers' queries and the basket without a window: which lots a line may name, the price kinds,
// and the move of a basket into a document's staged lines.

#include "core/stock/GoodsPicking.h"
#include "tests/core/stock/LotFixture.h"

#include <gtest/gtest.h>

using namespace stocktest;

namespace {

class Picking : public LotTest {
protected:
    QList<int> lots(GoodsPicking::LotSource source, const QString& pId, const QString& w)
    {
        TMyADOQuery q;
        GoodsPicking::OpenLots(q, source, pId, w);
        QList<int> ids;
        for (q.First(); !q.Eof(); q.Next())
            ids << q.FieldByName("Auto_ID").AsInteger();
        return ids;
    }
};

TEST_F(Picking, LotsOfferedBySource)
{
    goods(QStringLiteral("B1"), kCostingFifo, true);
    int ids[16] = {};
    // Every movement kind once in 总仓 with something left, then the used-up and foreign rows.
    for (int zt = 1; zt <= 14; ++zt)
        ids[zt] = zt == 4 ? moveOut(QStringLiteral("CK-1"), 4, QStringLiteral("B1"), QStringLiteral("总仓"), "2")
                          : lot(QStringLiteral("B1"), QStringLiteral("总仓"), "1", "3", QStringLiteral("P1"), zt);
    const int usedUp = lot(QStringLiteral("B1"), QStringLiteral("总仓"), "1", "0", QStringLiteral("P2"));
    lot(QStringLiteral("B1"), QStringLiteral("分仓"), "1", "5", QStringLiteral("P3"));
    const int saleElsewhere = moveOut(QStringLiteral("CK-2"), 4, QStringLiteral("B1"), QStringLiteral("分仓"), "1");
    lot(QStringLiteral("X"), QStringLiteral("总仓"), "1", "5");

    const QList<int> open{ids[1], ids[2], ids[5], ids[8], ids[10], ids[12]};
    EXPECT_EQ(lots(GoodsPicking::LotSource::OpenLots, QStringLiteral("B1"), QStringLiteral("总仓")), open);
    EXPECT_EQ(lots(GoodsPicking::LotSource::AllLots, QStringLiteral("B1"), QStringLiteral("总仓")), open + QList<int>{usedUp});
    EXPECT_EQ(lots(GoodsPicking::LotSource::SaleRows, QStringLiteral("B1"), QString()), (QList<int>{ids[4], saleElsewhere}));
    EXPECT_TRUE(lots(GoodsPicking::LotSource::OpenLots, QStringLiteral("B1'--"), QStringLiteral("总仓")).isEmpty());
}

TEST_F(Picking, PriceKinds)
{
    exec("insert into PartBasic (P_ID, P_Name, P_RetailPrice, P_TradePrice1, P_TradePrice2, P_TradePrice3)"
         " values ('G1', 'g', 8, 7, 6, 5)");
    exec("insert into khxsje (C_id, P_id, je) values ('C1', 'G1', 6.5)");
    const GoodsPicking::SalePrices known = GoodsPicking::ReadSalePrices(QStringLiteral("G1"), QStringLiteral("C1"));
    const GoodsPicking::SalePrices stranger = GoodsPicking::ReadSalePrices(QStringLiteral("G1"), QStringLiteral("C9"));
    const struct {
        int kind;
        const char* forKnown;
        const char* forStranger;
    } cases[] = {{0, "8", "8"}, {1, "7", "7"}, {2, "6", "6"}, {3, "5", "5"}, {4, "6.5", "0"}, {5, "0", "0"}, {-1, "0", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(GoodsPicking::PriceOfKind(c.kind, known), C(c.forKnown));
        EXPECT_EQ(GoodsPicking::PriceOfKind(c.kind, stranger), C(c.forStranger));
    }
}

// Each way of moving a basket: what reaches T_Table, and that the basket of the document is gone.
TEST_F(Picking, MovingTheBasket)
{
    struct Case {
        GoodsPicking::MoveKind kind;
        const char* expected; // sl|dzl|Replace_ZT|ph|Useful_Life|SC_Date|t_id|Part_SL
    };
    const Case cases[] = {
        {GoodsPicking::MoveKind::Lines, "2.0000|1.0000||P9|2027-05-31|2025-05-31|17|4.0000"},
        {GoodsPicking::MoveKind::SaleLines, "2.0000|0.9000|1|P9|2027-05-31|2025-05-31|17|"},
        {GoodsPicking::MoveKind::HandedBack, "-2.0000|0.9000|1|P9|2027-05-31|2025-05-31|17|"},
    };
    for (const Case& c : cases) {
        exec("delete from T_Table");
        GoodsPicking::BasketLine l;
        l.sheetId = QStringLiteral("D1");
        l.pId = QStringLiteral("G1");
        l.dj = Currency::FromString(QStringLiteral("1.234567"));
        l.sl = C("2");
        l.partSl = C("4");
        l.ph = QStringLiteral("P9");
        l.usefulLife = QStringLiteral("2027-05-31");
        l.scDate = QStringLiteral("2025-05-31");
        l.tId = 17;
        if (c.kind != GoodsPicking::MoveKind::Lines) l.dzl = C("0.9");
        GoodsPicking::AddBasketLine(l);
        l.sheetId = QStringLiteral("D2");
        GoodsPicking::AddBasketLine(l);
        GoodsPicking::MoveBasket(QStringLiteral("D1"), c.kind);
        EXPECT_EQ(scalar("select concat_ws('|', sl, dzl, coalesce(Replace_ZT::text, ''), ph, Useful_Life, SC_Date, t_id,"
                         " coalesce(Part_SL::text, '')) from T_Table where id = 'D1'")
                      .toString(),
                  QString::fromLatin1(c.expected));
        EXPECT_EQ(scalar("select dj from T_Table where id = 'D1'").toString(), QStringLiteral("1.2346"));
        EXPECT_EQ(GoodsPicking::BasketRows(QStringLiteral("D1")), 0);
        EXPECT_EQ(GoodsPicking::BasketRows(QStringLiteral("D2")), 1);
        GoodsPicking::ClearBasket(QStringLiteral("D2"));
    }
}

TEST_F(Picking, OnlyTheBasketsNumbersCanBeEdited)
{
    GoodsPicking::BasketLine l;
    l.sheetId = QStringLiteral("D1");
    l.pId = QStringLiteral("G1");
    const int id = GoodsPicking::AddBasketLine(l);
    GoodsPicking::SetBasketValue(id, QStringLiteral("SL"), C("3.5"));
    EXPECT_EQ(Currency::FromVariant(scalar("select sl from T_Table1")), C("3.5"));
    EXPECT_THROW(GoodsPicking::SetBasketValue(id, QStringLiteral("sl = 0, P_ID"), C("1")), EDatabaseError);
    EXPECT_EQ(scalar("select P_ID from T_Table1").toString(), QStringLiteral("G1"));
}

} // namespace
