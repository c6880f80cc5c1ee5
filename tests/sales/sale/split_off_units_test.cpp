// Goods sold, returned and exchanged in their split-off unit: a box sold piece by piece ends at
// exactly 0 in the stock row, its lot, the last movement's KC_sl and the stock views, whatever the
// number of pieces to the box; the same through returns, exchanges, un-posting and red reversal.
// And the goods that come back from a customer are costed at what they left at, never at the
// selling price.

#include "core/docs/DocumentReversal.h"
#include "core/docs/Documents.h"
#include "core/docs/RedReversal.h"
#include "core/dm/Globals.h"
#include "core/stock/StockViews.h"
#include "sales/exchange/ExchangePosting.h"
#include "sales/sale/SalePosting.h"
#include "sales/salesreturn/SalesReturnPosting.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Money.h"
#include "tests/harness/CostingMethods.h"

#include <gtest/gtest.h>

namespace {

using yytest::M;

const QString kHeadWare = QStringLiteral("总仓");
using yytest::kFifo;
using yytest::kAverage;

class SplitOffUnitsTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ResetSessionState();
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Money) values ('K001', '仁和诊所', 0)"));
        exec(QStringLiteral("insert into Settlement (Settlement, S_Money) values ('现金', 0)"));
    }
    void TearDown() override
    {
        ResetSessionState();
        DbTest::TearDown();
    }

    // Goods G: base unit 盒, `per` split-off units `unit` to the 盒.
    void goods(int per, const QString& unit, const QString& costing, bool batch = false)
    {
        m_unit = unit;
        exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Costing, PH_YN, Kc_SP)"
                            " values ('G', '药品G', '盒', :v0, :v1, :v2, :v3, 0)"),
             {unit, per, costing, batch ? 1 : 0});
    }
    // Bought: a lot of `qty` 盒 at `dj` a 盒 (batch B1) and the stock row at that cost.
    int bought(const char* qty, const char* dj)
    {
        exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:v0, 'G', cast(:v1 as numeric),"
                            " cast(:v2 as numeric))"),
             {kHeadWare, QString::fromUtf8(qty), QString::fromUtf8(dj)});
        return scalar(QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL,"
                                     " T_P_Unit, ph, Date_Time)"
                                     " values ('RK-1', 2, '商品进货', 'G', :v0, cast(:v1 as numeric), cast(:v1 as numeric),"
                                     " cast(:v2 as numeric), cast(:v2 as numeric), cast(:v2 as numeric), '盒', 'B1',"
                                     " '2026-12-01 09:00:00') returning Auto_ID"),
                      {kHeadWare, QString::fromUtf8(dj), QString::fromUtf8(qty)})
            .toInt();
    }
    docs::DocLine line(Currency sl, const char* dj, const QString& unit, int lot = 0)
    {
        docs::DocLine l;
        l.P_ID = QStringLiteral("G");
        l.sl = sl;
        l.dj = M(dj);
        l.T_P_Unit = unit;
        l.t_id = lot;
        if (lot) l.ph = QStringLiteral("B1");
        return l;
    }
    QString nextId(const char* prefix) { return QString::fromLatin1(prefix) + QString::number(++m_n); }

    // A sale of `sl` in `unit` (default: the split-off unit) at `dj`; returns its number.
    QString sell(const char* sl = "1", const char* dj = "1.2", QString unit = QString(), int lot = 0)
    {
        sale::SaleSheet s;
        s.id = nextId("CK");
        s.date = QDate(2026, 12, 14);
        s.customerId = QStringLiteral("K001");
        s.customerName = QStringLiteral("仁和诊所");
        s.warehouse = kHeadWare;
        s.employee = QStringLiteral("王芳");
        s.settlement = QStringLiteral("现金");
        docs::StageLine(s.id, CurrentUserName, line(M(sl), dj, unit.isNull() ? m_unit : unit, lot));
        s.due = s.received = (M(sl) * M(dj)).Rounded(2);
        sale::SalePosting p(s, {}, {});
        const docs::PostingOutcome o = p.Post();
        EXPECT_TRUE(o.Ok()) << o.message.toStdString();
        return s.id;
    }
    // A sales return of `sl` split-off units at `dj`.
    QString giveBack(const char* sl = "1", const char* dj = "1.2", QString unit = QString())
    {
        salesreturn::ReturnSheet s;
        s.id = nextId("XT");
        s.date = QDate(2026, 12, 14);
        s.customerId = QStringLiteral("K001");
        s.customerName = QStringLiteral("仁和诊所");
        s.warehouse = kHeadWare;
        s.employee = QStringLiteral("王芳");
        s.settlement = QStringLiteral("现金");
        docs::StageLine(s.id, CurrentUserName, line(M(sl), dj, unit.isNull() ? m_unit : unit));
        s.due = s.refunded = (M(sl) * M(dj)).Rounded(2);
        salesreturn::SalesReturnPosting p(s);
        const docs::PostingOutcome o = p.Post();
        EXPECT_TRUE(o.Ok()) << o.message.toStdString();
        return s.id;
    }
    // An exchange: `back` split-off units taken back, `out` given out (either may be "0": no line).
    QString exchangeOf(const char* back, const char* out)
    {
        exchange::ExchangeSheet s;
        s.id = nextId("HH");
        s.date = QDate(2026, 12, 14);
        s.customerId = QStringLiteral("K001");
        s.customerName = QStringLiteral("仁和诊所");
        s.returnWarehouse = s.outWarehouse = kHeadWare;
        s.employee = QStringLiteral("王芳");
        s.settlement = QStringLiteral("现金");
        if (!M(back).IsZero()) docs::StageLine(s.id, CurrentUserName, line(-M(back), "1.2", m_unit));
        if (!M(out).IsZero()) docs::StageLine(s.id, CurrentUserName, line(M(out), "1.2", m_unit));
        exchange::ExchangePosting p(s, {}, {});
        const docs::PostingOutcome o = p.Post();
        EXPECT_TRUE(o.Ok()) << o.message.toStdString();
        return s.id;
    }

    Currency value(const QString& sql, const QVariantList& v = {}) { return Currency::FromVariant(scalar(sql, v)); }
    Currency stockQty() { return value(QStringLiteral("select Part_SL from Stock where P_ID = 'G'")); }
    Currency lotsLeft()
    {
        return value(QStringLiteral("select coalesce(sum(T_SL), 0) from StockChange where P_ID = 'G' and Zt in (1, 2, 5, 8, 10, 12)"));
    }
    // The lots holding anything but a whole count of split-off units (within the last decimal, which
    // cannot hold 1/12 exactly): "Auto_ID:T_SL".
    QStringList lotsOffTheGrid(int per)
    {
        QStringList out;
        auto q = open(QStringLiteral("select Auto_ID, T_SL from StockChange where P_ID = 'G' and Zt in (1, 2, 5, 8, 10, 12)"
                                     " order by Auto_ID"));
        for (q->First(); !q->Eof(); q->Next()) {
            const Currency t = q->FieldByName("T_SL").AsCurrency();
            const int64_t exact = t.Units() * per; // in 1/10000 of a split-off unit
            const int64_t whole = (exact >= 0 ? exact + 5000 : exact - 5000) / 10000 * 10000;
            const bool onGrid = std::abs(exact - whole) <= per; // within 0.0001 of a box
            if (!onGrid) out << QString::number(q->FieldByName("Auto_ID").AsInteger()) + QLatin1Char(':') + t.ToString(4);
        }
        return out;
    }
    // n split-off units of `per` to the box, in boxes.
    static Currency splitLeft(int n, int per = 12) { return (Currency::FromInt(n) / Currency::FromInt(per)).Rounded(4); }
    Currency lastKcSl()
    {
        return value(QStringLiteral("select KC_sl from StockChange where P_ID = 'G' order by Auto_ID desc limit 1"));
    }
    // What the stock views show: the warehouse summary's quantity and the goods' lots view.
    Currency summaryQty()
    {
        TMyADOQuery q;
        StockViews::PrepareWarehouseSummary(q, {kHeadWare, {}});
        q.Open();
        return q.IsEmpty() ? Currency() : q.FieldByName("zsl").AsCurrency();
    }
    Currency lotsViewQty()
    {
        TMyADOQuery q;
        StockViews::PrepareLots(q, QStringLiteral("G"), {kHeadWare, {}});
        q.Open();
        Currency sum;
        for (q.First(); !q.Eof(); q.Next())
            sum += q.FieldByName("t_sl").AsCurrency();
        return sum;
    }
    // The stock row, the last KC_sl, the warehouse summary and (for goods whose sales take from
    // lots) the lots and the lots view all hold `qty`.
    void expectEverywhere(const char* qty, bool lotsTaken = true)
    {
        EXPECT_EQ(stockQty(), M(qty));
        EXPECT_EQ(lastKcSl(), M(qty));
        EXPECT_EQ(summaryQty(), M(qty));
        if (!lotsTaken) return;
        EXPECT_EQ(lotsLeft(), M(qty));
        EXPECT_EQ(lotsViewQty(), M(qty));
    }

    QString m_unit;
    int m_n = 0;
};

// ---- a box sold piece by piece --------------------------------------------------------------------

struct BoxCase {
    const char* name;
    int per;
    const char* unit;
    const char* costing;
    bool batch; // each sale names the box's lot
};

class BoxSoldPieceByPiece : public SplitOffUnitsTest, public ::testing::WithParamInterface<BoxCase> {};

// 1盒=12片, one box in stock, twelve sales of 1片 (and 1盒=3把, three sales of 1把): nothing is
// left anywhere, and the sales' base quantities add up to the box. Sold at a rounded 1/12 each, the
// box kept 0.0004 (0.0001 of 1盒=3把) for ever.
TEST_P(BoxSoldPieceByPiece, EndsAtExactlyZero)
{
    const BoxCase& c = GetParam();
    goods(c.per, QString::fromUtf8(c.unit), QString::fromUtf8(c.costing), c.batch);
    const int lot = bought("1", "6");
    for (int i = 0; i < c.per; ++i)
        sell("1", "1.2", QString(), c.batch ? lot : 0);
    // Goods costed otherwise, sold without a chosen lot, take nothing from lots.
    const bool lotsTaken = c.batch || QString::fromUtf8(c.costing) == kFifo;
    expectEverywhere("0", lotsTaken);
    // Each sale's Unit_SL holds its own 1 piece: their counts add up to the box.
    EXPECT_EQ(value(QStringLiteral("select sum(round(Unit_SL * :v0)) from StockChange where Zt = 4"), {c.per}),
              Currency::FromInt(c.per));
    if (!lotsTaken) return;
    EXPECT_EQ(value(QStringLiteral("select T_SL from StockChange where Auto_ID = :v0"), {lot}), M("0"));
    // What the lots gave adds up to the box too, each take its own piece.
    EXPECT_EQ(value(QStringLiteral("select sum(round(SL * :v1)) from Lot_Taken where Lot_ID = :v0"), {lot, c.per}),
              Currency::FromInt(c.per));
    EXPECT_EQ(value(QStringLiteral("select count(*) from Lot_Taken where Lot_ID = :v0 and SL <> :v1"),
                    {lot, splitLeft(1, c.per).ToSqlText()}),
              M("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BoxSoldPieceByPiece,
    ::testing::Values(BoxCase{"TwelvePiecesFifo", 12, "片", "先进先出法", false},
                      BoxCase{"TwelvePiecesAverage", 12, "片", "加权平均法", false},
                      BoxCase{"TwelvePiecesChosenLot", 12, "片", "加权平均法", true},
                      BoxCase{"ThreeBaFifo", 3, "把", "先进先出法", false},
                      BoxCase{"ThreeBaAverage", 3, "把", "加权平均法", false},
                      BoxCase{"SevenPiecesFifo", 7, "片", "先进先出法", false}),
    [](const ::testing::TestParamInfo<BoxCase>& i) { return std::string(i.param.name); });

// ---- every stored quantity on the grid, costs from counts -----------------------------------------

// Two boxes bought at 6.00 and sold out in both units: over half a box piece by piece, one box, then
// the rest piece by piece. Every quantity a row stores (T_SL, Unit_SL, KC_sl, Lot_SL) and every take
// per lot is the quantity of its own whole count of pieces, not the step the stock or a lot moved
// by (1片 of 1盒=12片 read 0.0834 as well as 0.0833); and the cost of sales is the 12.00 bought,
// to the cent and below (a box sold piece by piece at a cost divided by the step came to 5.9994).
struct GridCase {
    const char* name;
    int per;
    const char* costing;
    bool batch;
};

class StoredOnTheGrid : public SplitOffUnitsTest, public ::testing::WithParamInterface<GridCase> {
protected:
    // The rows whose stored quantity is no whole count: "Auto_ID column value".
    QStringList offTheGrid(int per)
    {
        QStringList out;
        const QString onGrid = QStringLiteral("round(round(abs(%1) * :v0) / :v0, 4) = abs(%1)");
        auto q = open(QStringLiteral("select Auto_ID, 'T_SL' as c, T_SL as x from StockChange where P_ID = 'G'"
                                     " and not %1"
                                     " union all select Auto_ID, 'Unit_SL', Unit_SL from StockChange where P_ID = 'G'"
                                     " and not %2"
                                     " union all select Auto_ID, 'KC_sl', KC_sl from StockChange where P_ID = 'G'"
                                     " and not %3"
                                     " union all select Auto_ID, 'Lot_SL', Lot_SL from StockChange where P_ID = 'G'"
                                     " and Lot_SL is not null and not %4"
                                     " union all select Auto_ID, 'Lot_Taken', SL from Lot_Taken where not %5"
                                     " order by 1, 2")
                          .arg(onGrid.arg(QStringLiteral("coalesce(T_SL, 0)")),
                               onGrid.arg(QStringLiteral("coalesce(Unit_SL, 0)")),
                               onGrid.arg(QStringLiteral("coalesce(KC_sl, 0)")), onGrid.arg(QStringLiteral("Lot_SL")),
                               onGrid.arg(QStringLiteral("SL"))),
                      {per});
        for (q->First(); !q->Eof(); q->Next())
            out << QStringLiteral("%1 %2 %3")
                       .arg(q->FieldByName("Auto_ID").AsString(), q->FieldByName("c").AsString(),
                            q->FieldByName("x").AsCurrency().ToString(4));
        return out;
    }
};

TEST_P(StoredOnTheGrid, EveryQuantityIsItsCountAndTheCostOfSalesIsWhatWasBought)
{
    const GridCase& c = GetParam();
    goods(c.per, QStringLiteral("片"), QString::fromUtf8(c.costing), c.batch);
    const int lot = bought("2", "6");
    const int l = c.batch ? lot : 0;
    const int first = c.per / 2 + 1;
    for (int i = 0; i < first; ++i) sell("1", "1.2", QString(), l);
    sell("1", "9", QStringLiteral("盒"), l);
    for (int i = first; i < c.per; ++i) sell("1", "1.2", QString(), l);
    expectEverywhere("0", c.batch || QString::fromUtf8(c.costing) == kFifo);
    EXPECT_EQ(offTheGrid(c.per), QStringList());
    EXPECT_EQ(value(QStringLiteral("select sum(XS_CB) from PJ_CK")), M("12"));
    EXPECT_EQ(value(QStringLiteral("select sum(round(Cb * Sl, 4)) from StockChange where Zt = 4")), M("12"));
    // The pieces sold from one count cost what it was worth, each piece within a cent of the rest.
    EXPECT_LE(value(QStringLiteral("select max(Cb) - min(Cb) from StockChange where Zt = 4 and T_P_Unit = '片'")),
              M("0.0001"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoredOnTheGrid,
    ::testing::Values(GridCase{"TwelveFifo", 12, "先进先出法", false}, GridCase{"TwelveAverage", 12, "加权平均法", false},
                      GridCase{"TwelveChosenLot", 12, "加权平均法", true}, GridCase{"SevenFifo", 7, "先进先出法", false},
                      GridCase{"SevenAverage", 7, "加权平均法", false}, GridCase{"SevenChosenLot", 7, "先进先出法", true},
                      GridCase{"ThreeFifo", 3, "先进先出法", false}),
    [](const ::testing::TestParamInfo<GridCase>& i) { return std::string(i.param.name); });

// ---- every customer-side posting and its reversals ------------------------------------------------

// One box of 1盒=12片 (costed first in, first out) through a mix of postings of single pieces and
// their reversals: what remains is on the grid of whole pieces in the stock row and every lot, and
// selling what remains piece by piece ends at exactly 0 everywhere.
struct MixCase {
    const char* name;
    int piecesLeft; // what the box holds after the steps, in 片
};

class CustomerSidePostings : public SplitOffUnitsTest, public ::testing::WithParamInterface<MixCase> {
protected:
    void steps(const std::string& name)
    {
        if (name == "SalesReturns") {
            for (int i = 0; i < 12; ++i) sell();
            for (int i = 0; i < 5; ++i) giveBack();
        } else if (name == "ReturnsIntoAnEmptyWarehouse") {
            exec(QStringLiteral("delete from StockChange"));
            exec(QStringLiteral("delete from Stock"));
            for (int i = 0; i < 7; ++i) giveBack();
        } else if (name == "Exchanges") {
            for (int i = 0; i < 5; ++i) exchangeOf("0", "1");
            for (int i = 0; i < 3; ++i) exchangeOf("1", "0");
            exchangeOf("2", "1");
        } else if (name == "UnpostedAndDeletedSales") {
            QStringList ids;
            for (int i = 0; i < 7; ++i) ids << sell();
            docs::CustomerDocumentReversal r;
            r.Unpost(ids[0]);
            r.Unpost(ids[3]);
            r.Delete(ids[5], QStringLiteral("开错了"));
        } else if (name == "RedReversedSalesAndReturn") {
            QStringList ids;
            for (int i = 0; i < 7; ++i) ids << sell();
            const QString back = giveBack();
            docs::RedReversal(ids[1], 4).Run({});
            docs::RedReversal(ids[4], 4).Run({});
            docs::RedReversal(back, 5).Run({});
        } else if (name == "UnpostedReturn") {
            for (int i = 0; i < 4; ++i) sell();
            docs::CustomerDocumentReversal().Unpost(giveBack("2"));
        }
    }
};

TEST_P(CustomerSidePostings, KeepWholePiecesAndEndAtExactlyZero)
{
    const MixCase& c = GetParam();
    goods(12, QStringLiteral("片"), kFifo);
    bought("1", "6");
    steps(c.name);
    const Currency left = splitLeft(c.piecesLeft);
    EXPECT_EQ(stockQty(), left);
    // In whole 片: each lot holds its own count (a return's lot 0.0833, not the stock's step).
    EXPECT_EQ(value(QStringLiteral("select coalesce(sum(round(T_SL * 12)), 0) from StockChange where P_ID = 'G'"
                                   " and Zt in (1, 2, 5, 8, 10, 12)")),
              Currency::FromInt(c.piecesLeft));
    EXPECT_EQ(lotsOffTheGrid(12), QStringList());
    for (int i = 0; i < c.piecesLeft; ++i)
        sell();
    expectEverywhere("0");
    EXPECT_EQ(lotsOffTheGrid(12), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Table, CustomerSidePostings,
                         ::testing::Values(MixCase{"SalesReturns", 5}, MixCase{"ReturnsIntoAnEmptyWarehouse", 7},
                                           MixCase{"Exchanges", 11}, MixCase{"UnpostedAndDeletedSales", 8},
                                           MixCase{"RedReversedSalesAndReturn", 7}, MixCase{"UnpostedReturn", 8}),
                         [](const ::testing::TestParamInfo<MixCase>& i) { return std::string(i.param.name); });

// ---- returned goods are costed at what they left at ------------------------------------------------

// Bought at 5, sold at 12, returned, sold again: the second sale costs 5, the cost at which the goods
// left, not the 12 they were sold (and returned) at. The same for the goods taken back on an exchange
// and for a split-off return.
TEST_F(SplitOffUnitsTest, ReturnedGoodsAreCostedAtWhatTheyLeftAt)
{
    goods(10, QStringLiteral("片"), kFifo);
    bought("3", "5");
    sell("3", "12", QStringLiteral("盒"));
    const QString back = giveBack("1", "12", QStringLiteral("盒"));
    EXPECT_EQ(value(QStringLiteral("select Cb from StockChange where id = :v0"), {back}), M("5"));
    const QString again = sell("1", "12", QStringLiteral("盒"));
    EXPECT_EQ(value(QStringLiteral("select Cb from StockChange where id = :v0"), {again}), M("5"));
    EXPECT_EQ(value(QStringLiteral("select XS_CB from PJ_CK where id = :v0"), {again}), M("5"));

    exchangeOf("10", "0"); // 10片 = 1盒 taken back
    const QString third = sell("10", "1.2");
    EXPECT_EQ(value(QStringLiteral("select Cb from StockChange where id = :v0"), {third}), M("0.5"));
    EXPECT_EQ(value(QStringLiteral("select XS_CB from PJ_CK where id = :v0"), {third}), M("5"));

    giveBack("5", "1.2"); // half a box back in 片
    const QString fourth = sell("5", "1.2");
    EXPECT_EQ(value(QStringLiteral("select XS_CB from PJ_CK where id = :v0"), {fourth}), M("2.5"));
}

} // namespace

namespace {

// ---- a reversal that would take the stock below zero ------------------------------------------------

// Goods costed by weighted average take no lots: two pieces returned (a lot of their own, which
// nothing took from) and every piece sold since from the other stock. Un-posting or deleting the
// return would take the stock to −2片: refused, with the goods and the figures named, while negative
// stock is refused; nothing changes. Allowed once negative stock is.
TEST_F(SplitOffUnitsTest, AReversalBelowZeroIsRefusedWhileNegativeStockIs)
{
    goods(12, QStringLiteral("片"), kAverage);
    bought("1", "6");
    const QString back = giveBack("2");
    for (int i = 0; i < 14; ++i) sell();
    ASSERT_EQ(stockQty(), M("0"));

    AllowNegativeStock = false;
    docs::CustomerDocumentReversal r;
    for (const bool unpost : {true, false}) {
        try {
            if (unpost)
                r.Unpost(back);
            else
                r.Delete(back, QStringLiteral("开错了"));
            ADD_FAILURE() << "not refused";
        } catch (const EDatabaseError& e) {
            const QString m = e.Message();
            EXPECT_TRUE(m.contains(QStringLiteral("药品[药品G]在仓库[总仓]"))) << m.toStdString();
            EXPECT_TRUE(m.contains(unpost ? QStringLiteral("不能反结账") : QStringLiteral("不能删除"))) << m.toStdString();
            EXPECT_TRUE(m.contains(QStringLiteral("库存数量：[0]；减少数量：[0.1667]"))) << m.toStdString();
        }
        EXPECT_EQ(stockQty(), M("0"));
        EXPECT_EQ(value(QStringLiteral("select count(*) from StockChange where id = :v0"), {back}), M("1"));
    }

    AllowNegativeStock = true;
    r.Unpost(back);
    EXPECT_EQ(stockQty(), M("-0.1667"));
}

} // namespace
