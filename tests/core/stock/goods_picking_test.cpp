// The pickers' queries and the basket without a window: which lots a line may name, the price kinds,
// and the move of a basket into a document's staged lines.

#include "core/stock/GoodsPicking.h"
#include "tests/core/stock/LotFixture.h"

#include <gtest/gtest.h>

using namespace stocktest;

namespace {

// Adds to the lot fixture a way to read which rows a picker offers, so the tests can compare lists
// of Auto_ID.
class Picking : public LotTest {
protected:
    // Returns the ids in the query's own order, so the comparisons check the sorting as well as
    // the choice.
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
    // Indexed by the movement kind itself, so ids[5] is the row of kind 5; slots 0 and 15 stay
    // unused.
    int ids[16] = {};
    // Every movement kind once in 总仓 with something left, then the used-up and foreign rows.
    for (int zt = 1; zt <= 14; ++zt)
        ids[zt] = zt == 4 ? moveOut(QStringLiteral("CK-1"), 4, QStringLiteral("B1"), QStringLiteral("总仓"), "2")
                          : lot(QStringLiteral("B1"), QStringLiteral("总仓"), "1", "3", QStringLiteral("P1"), zt);
    // Nothing is left in this lot, which is the one thing that separates the OpenLots and AllLots
    // results below.
    const int usedUp = lot(QStringLiteral("B1"), QStringLiteral("总仓"), "1", "0", QStringLiteral("P2"));
    // This row and the one for goods X keep no id, because no list below may contain them: one is
    // in another warehouse, the other belongs to other goods.
    lot(QStringLiteral("B1"), QStringLiteral("分仓"), "1", "5", QStringLiteral("P3"));
    const int saleElsewhere = moveOut(QStringLiteral("CK-2"), 4, QStringLiteral("B1"), QStringLiteral("分仓"), "1");
    lot(QStringLiteral("X"), QStringLiteral("总仓"), "1", "5");

    // Six of the fourteen kinds count as lots. The rest are left out although their rows have a
    // quantity left too, so T_SL alone does not make a lot.
    const QList<int> open{ids[1], ids[2], ids[5], ids[8], ids[10], ids[12]};
    EXPECT_EQ(lots(GoodsPicking::LotSource::OpenLots, QStringLiteral("B1"), QStringLiteral("总仓")), open);
    EXPECT_EQ(lots(GoodsPicking::LotSource::AllLots, QStringLiteral("B1"), QStringLiteral("总仓")), open + QList<int>{usedUp});
    // An empty warehouse sets no limit, so the sale rows of both warehouses are found.
    EXPECT_EQ(lots(GoodsPicking::LotSource::SaleRows, QStringLiteral("B1"), QString()), (QList<int>{ids[4], saleElsewhere}));
    EXPECT_TRUE(lots(GoodsPicking::LotSource::OpenLots, QStringLiteral("B1'--"), QStringLiteral("总仓")).isEmpty());
}

TEST_F(Picking, PriceKinds)
{
    // Four different prices, so a mixed-up kind cannot pass by chance: 8 is retail and 7, 6 and 5
    // are the trade prices.
    exec("insert into PartBasic (P_ID, P_Name, P_RetailPrice, P_TradePrice1, P_TradePrice2, P_TradePrice3)"
         " values ('G1', 'g', 8, 7, 6, 5)");
    // The price kept for this one customer, read back as kind 4.
    exec("insert into khxsje (C_id, P_id, je) values ('C1', 'G1', 6.5)");
    const GoodsPicking::SalePrices known = GoodsPicking::ReadSalePrices(QStringLiteral("G1"), QStringLiteral("C1"));
    const GoodsPicking::SalePrices stranger = GoodsPicking::ReadSalePrices(QStringLiteral("G1"), QStringLiteral("C9"));
    // A customer without a price of his own gets 0 for kind 4, not the retail price. Kinds outside
    // 0 to 4 give 0 as well.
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
    // Lines carries Part_SL over and leaves Replace_ZT empty. The two sale kinds do the reverse
    // and set Replace_ZT to 1. HandedBack also turns the quantity round, so 2 arrives as -2.
    const Case cases[] = {
        {GoodsPicking::MoveKind::Lines, "2.0000|1.0000||P9|2027-05-31|2025-05-31|17|4.0000"},
        {GoodsPicking::MoveKind::SaleLines, "2.0000|0.9000|1|P9|2027-05-31|2025-05-31|17|"},
        {GoodsPicking::MoveKind::HandedBack, "-2.0000|0.9000|1|P9|2027-05-31|2025-05-31|17|"},
    };
    exec("insert into PartBasic (P_ID, P_Name) values ('G1', 'g')");
    for (const Case& c : cases) {
        // The document number is the same in each case, so rows of the case before would mix with
        // the new ones.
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
        // The plain move runs with the default of a new basket line, which arrives as 1.0000.
        if (c.kind != GoodsPicking::MoveKind::Lines) l.dzl = C("0.9");
        GoodsPicking::AddBasketLine(l);
        // The same line in a second basket, to prove that the move takes the lines of its own
        // document and no others.
        l.sheetId = QStringLiteral("D2");
        GoodsPicking::AddBasketLine(l);
        GoodsPicking::MoveBasket(QStringLiteral("D1"), c.kind);
        // The two coalesce calls keep the fields in place: concat_ws skips nulls, so a null would
        // shift all that follow it.
        EXPECT_EQ(scalar("select concat_ws('|', sl, dzl, coalesce(Replace_ZT::text, ''), ph, Useful_Life, SC_Date, t_id,"
                         " coalesce(Part_SL::text, '')) from T_Table where id = 'D1'")
                      .toString(),
                  QString::fromLatin1(c.expected));
        // The price arrives with four decimals: 1.234567 becomes 1.2346.
        EXPECT_EQ(scalar("select dj from T_Table where id = 'D1'").toString(), QStringLiteral("1.2346"));
        EXPECT_EQ(GoodsPicking::BasketRows(QStringLiteral("D1")), 0);
        EXPECT_EQ(GoodsPicking::BasketRows(QStringLiteral("D2")), 1);
        // Without this the next case would find two lines in D2 and its count of 1 would fail.
        GoodsPicking::ClearBasket(QStringLiteral("D2"));
    }
}

TEST_F(Picking, OnlyTheBasketsNumbersCanBeEdited)
{
    GoodsPicking::BasketLine l;
    l.sheetId = QStringLiteral("D1");
    l.pId = QStringLiteral("G1");
    l.sl = C("1");
    const int id = GoodsPicking::AddBasketLine(l);
    GoodsPicking::SetBasketValue(id, QStringLiteral("SL"), C("3.5"));
    EXPECT_EQ(Currency::FromVariant(scalar("select sl from T_Table1")), C("3.5"));
    // Put into an update as it stands, this name would read as two assignments and overwrite P_ID.
    // It has to be refused as a whole, and the goods code checked below is unchanged.
    EXPECT_THROW(GoodsPicking::SetBasketValue(id, QStringLiteral("sl = 0, P_ID"), C("1")), EDatabaseError);
    EXPECT_EQ(scalar("select P_ID from T_Table1").toString(), QStringLiteral("G1"));
}

} // namespace

namespace {

// The sale list: the warehouse's stock-kept goods by code, then the goods kept out of stock, also
// when read page by page; the footers' figures cover every row.
TEST_F(Picking, TheSaleListKeepsItsOrderPageByPage)
{
    // A0 is kept out of stock, D3 is stopped and E4 has stock in the other warehouse alone. A0
    // sorts first by code, so its place at the end of the list shows that stock-kept goods come
    // before it.
    exec("insert into PartBasic (P_ID, P_Name, Kc_SP, P_StopUse) values ('A0', '挂号费', 1, 0), ('B1', '阿莫西林', 0, 0),"
         " ('C2', '阿司匹林', 0, 0), ('D3', '停用药', 0, 1), ('E4', '别处药', 0, 0)");
    exec("insert into Stock (W_Name, P_ID, Part_SL) values ('总仓', 'A0', 9), ('总仓', 'B1', 5), ('总仓', 'C2', 0),"
         " ('总仓', 'D3', 4), ('分仓', 'E4', 7)");
    struct Case {
        bool hideZero;
        QString text;
        QStringList ids;
        const char* stock;
    };
    // Hiding zero stock drops C2 but keeps A0, whose stock is not counted at all: the 9 in its
    // stock row never reaches a total. For "阿" the total is 5 + 0.
    const Case cases[] = {
        {false, QString(), {"B1", "C2", "A0"}, "5"},
        {true, QString(), {"B1", "A0"}, "5"},
        {false, QStringLiteral("费"), {"A0"}, "0"},
        {false, QStringLiteral("阿"), {"B1", "C2"}, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        GoodsPicking::GoodsFilter f;
        f.warehouse = QStringLiteral("总仓");
        f.hideZero = c.hideZero;
        f.text = c.text;
        // With one row to a page, each step in the order crosses a page boundary, where a wrong
        // continuation would repeat or skip goods.
        f.pageSize = 1;
        TMyADOQuery q;
        GoodsPicking::OpenGoods(GoodsPicking::GoodsList::Sale, q, f);
        // Loads page after page until none is left; the ids are read after that.
        while (q.CanFetchMore())
            q.FetchMore();
        QStringList ids;
        for (q.First(); !q.Eof(); q.Next())
            ids << q.FieldByName("P_ID").AsString();
        EXPECT_EQ(ids, c.ids);
        // Counted from the filter and not from the loaded pages, so a page size of 1 still gives
        // all the rows.
        const GoodsPicking::ListTotals t = GoodsPicking::CountGoods(GoodsPicking::GoodsList::Sale, f);
        EXPECT_EQ(t.rows, c.ids.size());
        EXPECT_EQ(t.stock, C(c.stock)) << "goods kept out of stock count 0";
    }
    // The incoming list: stock-kept goods in use, with their stock in every warehouse.
    const GoodsPicking::ListTotals in = GoodsPicking::CountGoods(GoodsPicking::GoodsList::Incoming, {});
    // B1, C2 and E4 remain, with 5 + 0 + 7 = 12 over both warehouses. The stopped D3 and the A0
    // kept out of stock add nothing.
    EXPECT_EQ(in.rows, 3);
    EXPECT_EQ(in.stock, C("12"));
}

} // namespace
