// Exact stock through the program's own postings and reversals: goods counted in split-off units
// keep stock, lots and rows in whole split-off units whatever mix of 盒 and 片 comes in and goes out,
// stock that no lot carries (a bundle's product) is sold when the stock covers it, and goods back
// from a named sale come back at what they left at. Every case ends with the ledger invariants.

#include "RedFixture.h"

#include "core/docs/DocumentReversal.h"
#include "core/stock/SplitUnits.h"
#include "inventory/SplitBundlePosting.h"
#include "inventory/SplitBundleRules.h"
#include "tests/harness/LedgerInvariants.h"

using namespace redtest;

namespace {

const QString kPiece = QStringLiteral("片");

// A table case's name: "PurchaseReturn", "PurchaseReturnWithALot".
std::string caseName(const char* kind, bool flag, const char* flagName)
{
    std::string out;
    bool upper = true;
    for (const char* k = kind; *k; ++k) {
        if (*k == ' ') {
            upper = true;
            continue;
        }
        out += upper ? char(std::toupper(static_cast<unsigned char>(*k))) : *k;
        upper = false;
    }
    return flag ? out + flagName : out;
}

class ExactStockTest : public RedTest {
protected:
    // Goods of base unit 盒 with `per` 片 to the 盒.
    void splitGoods(const char* id, int per, const QString& costing = kCostingFifo)
    {
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Type, P_Costing, PH_YN, Kc_SP,"
             " Lately_PurchasePrice, P_Specifications) values (:v0, :v0, '盒', '片', :v1, '药品', :v2, 0, 0, 2, 'A1')",
             {QString::fromLatin1(id), per, costing});
    }
    QString next(const char* prefix) { return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(++m_numbers); }
    static Line pieces(const char* pId, const char* sl, const char* dj = "1") { return {pId, sl, dj, kPiece}; }

    QString salesReturnOf(const QList<Line>& lines, const QString& sourceSale = QString())
    {
        const QString id = next("XT");
        salesReturn(id, lines, "0", "0", sourceSale);
        return id;
    }
    QString saleOf(const QList<Line>& lines)
    {
        const QString id = next("CK");
        sale(id, lines, "0", "0");
        return id;
    }
    QString receiptOf(const QList<Line>& lines)
    {
        const QString id = next("RK");
        receipt(id, lines, "0");
        return id;
    }

    // The rest of every lot of the goods in the warehouse, oldest first: "0.75 0.0833".
    QString lotsOf(const char* pId, const QString& w = kW)
    {
        auto q = open(QStringLiteral("select T_SL from StockChange where P_ID = :v0 and W_Name = :v1 and Zt in (%1)"
                                     " order by Auto_ID")
                          .arg(LotMovementKindsSql()),
                      {QString::fromLatin1(pId), w});
        QStringList out;
        for (q->First(); !q->Eof(); q->Next()) out << docs::PlainNumber(q->FieldByName("T_SL").AsCurrency());
        return out.join(QLatin1Char(' '));
    }
    // Every lot of the goods holds a whole number of split-off units, rounded once.
    void expectOnGrid(const char* pId, int per)
    {
        auto q = open(QStringLiteral("select Auto_ID, T_SL from StockChange where P_ID = :v0 and Zt in (%1)")
                          .arg(LotMovementKindsSql()),
                      {QString::fromLatin1(pId)});
        for (q->First(); !q->Eof(); q->Next()) {
            const Currency t = q->FieldByName("T_SL").AsCurrency();
            const Currency n = splitunits::CountOf(t, per);
            EXPECT_TRUE(n.Rounded(0) == n && splitunits::BaseOf(n, per) == t)
                << "lot " << q->FieldByName("Auto_ID").AsInteger() << " holds " << t.ToString(4).toStdString();
        }
    }
    void expectBooksAgree() { EXPECT_EQ(yytest::CheckLedger(db()).toStdString(), ""); }

    int m_numbers = 0;
};

// One box out in 盒 from lots that pieces came back to and left: 1盒=12片 first in, first out, a box
// bought; three times a 片 returned and a 片 sold; one more 片 returned; one box out by each kind of
// document; the last 片 sold. The box takes 9 + 1 + 1 + 1 片 from the lots (it took their exact base
// quantities, 0.75 + 3 × 0.0833, and then 0.0001 from the last lot), so one lot of exactly 1片
// matches the stock, and the last 片 sells (with negative stock refused it was refused with
// "库存数量：[0.0832]"; allowed, the lot ended at −0.0002). Un-posting the box gives each lot back its
// pieces.
struct BoxOut {
    const char* kind;
    bool negativeAllowed;
};

class BoxFromPieceLots : public ExactStockTest, public ::testing::WithParamInterface<BoxOut> {};

TEST_P(BoxFromPieceLots, LeavesTheLotsOnTheirGrid)
{
    const BoxOut c = GetParam();
    AllowNegativeStock = c.negativeAllowed;
    splitGoods("P12", 12);
    receiptOf({{"P12", "1", "12"}});
    for (int i = 0; i < 3; ++i) {
        salesReturnOf({pieces("P12", "1")});
        saleOf({pieces("P12", "1", "2")});
    }
    salesReturnOf({pieces("P12", "1")});
    ASSERT_EQ(stockOf("P12"), C("1.0833"));
    const yytest::LedgerSnapshot beforeBox = yytest::TakeLedgerSnapshot(db());

    const QString kind = QString::fromLatin1(c.kind);
    const QList<Line> box{{"P12", "1", "12"}};
    QString boxId;
    if (kind == QLatin1String("sale")) {
        boxId = saleOf(box);
    } else if (kind == QLatin1String("purchase return")) {
        boxId = next("TH");
        purchaseReturn(boxId, box, "12");
    } else if (kind == QLatin1String("loss")) {
        loss(next("BS"), box);
    } else {
        transfer(next("DB"), box);
        EXPECT_EQ(lotsOf("P12", kShop), "1");
    }
    EXPECT_EQ(stockOf("P12"), C("0.0833"));
    EXPECT_EQ(lotsOf("P12"), "0 0 0 0 0.0833");
    expectOnGrid("P12", 12);
    expectBooksAgree();

    if (!boxId.isEmpty()) {
        // Un-posted, the box gives every lot back its pieces, and posted again it takes them again.
        const QString pending = kind == QLatin1String("sale") ? docs::CustomerDocumentReversal().Unpost(boxId)
                                                              : docs::SupplierDocumentReversal().Unpost(boxId);
        EXPECT_FALSE(pending.isEmpty());
        EXPECT_EQ(yytest::TakeLedgerSnapshot(db()).DifferenceFrom(beforeBox).toStdString(), "");
        expectBooksAgree();
        if (kind == QLatin1String("sale"))
            saleOf(box);
        else
            purchaseReturn(next("TH"), box, "12");
    }

    saleOf({pieces("P12", "1", "2")});
    EXPECT_EQ(stockOf("P12"), C("0"));
    EXPECT_EQ(lotsOf("P12"), "0 0 0 0 0");
    expectBooksAgree();
}

INSTANTIATE_TEST_SUITE_P(Table, BoxFromPieceLots,
                         ::testing::Values(BoxOut{"sale", false}, BoxOut{"sale", true}, BoxOut{"purchase return", false},
                                           BoxOut{"purchase return", true}, BoxOut{"loss", false}, BoxOut{"loss", true},
                                           BoxOut{"transfer", false}, BoxOut{"transfer", true}),
                         [](const auto& i) { return caseName(i.param.kind, i.param.negativeAllowed, "NegativeAllowed"); });

// A box whose lot leaves with its receipt now comes out of the lots that stand in, and still counts as
// placed its own box. 1盒=7片: a box bought, seven returns of 1片 each (a lot of 0.1429 apiece), the
// box sold from the bought lot, the receipt reversed: the sale's seven takes of 0.1429 add up to
// 1.0003, but the sale placed 7片, 1.0000 (taken as that sum, it stood for 7.002片).
TEST_F(ExactStockTest, ABoxWhoseLotLeavesCountsItsOwnPiecesInTheLotsThatStandIn)
{
    splitGoods("P7", 7);
    const QString bought = receiptOf({{"P7", "1", "7"}});
    for (int i = 0; i < 7; ++i) salesReturnOf({pieces("P7", "1")});
    const QString box = saleOf({{"P7", "1", "7"}});

    red(bought, 2);

    EXPECT_EQ(count("select count(*) from Lot_Taken t join StockChange m on m.Auto_ID = t.Auto_ID where m.id = :v0",
                    {box}),
              7);
    EXPECT_EQ(money("select Lot_SL from StockChange where id = :v0", {box}), C("1"));
    EXPECT_EQ(stockOf("P7"), C("0"));
    EXPECT_EQ(lotsOf("P7"), "0 0 0 0 0 0 0");
    expectBooksAgree();
}

// Un-posting a return of split-off pieces. 1盒=3片: 2片 returned into an empty warehouse, 2片
// received, the return un-posted: the receipt's lot holds its own 2片 (0.6667), as the stock does
// (it held the stock's step, 0.6666). 1盒=7片: a box bought, 4片 returned without a source sale, 3片
// sold, the return un-posted: the sale row took its 3片 from the box (none from no lot, where it
// recorded 0.0001 as taken from no lot), and the last 4片 empty lots and stock.
TEST_F(ExactStockTest, UnpostingAReturnOfPiecesKeepsStockAndLotsTogether)
{
    splitGoods("P3", 3);
    const QString back = salesReturnOf({pieces("P3", "2")});
    const QString in = receiptOf({pieces("P3", "2")});
    docs::CustomerDocumentReversal().Unpost(back);
    EXPECT_EQ(stockOf("P3"), C("0.6667"));
    EXPECT_EQ(lotRest(lotOf(in, "P3")), C("0.6667"));
    expectBooksAgree();
    saleOf({pieces("P3", "2")});
    EXPECT_EQ(stockOf("P3"), C("0"));
    EXPECT_EQ(lotsOf("P3"), "0");

    splitGoods("P7", 7);
    receiptOf({{"P7", "1", "7"}});
    const QString back7 = salesReturnOf({pieces("P7", "4")});
    const QString sold = saleOf({pieces("P7", "3", "2")});
    docs::CustomerDocumentReversal().Unpost(back7);
    expectBooksAgree();
    EXPECT_EQ(count("select count(*) from Lot_Taken t join StockChange m on m.Auto_ID = t.Auto_ID where m.id = :v0",
                    {sold}),
              1);
    saleOf({pieces("P7", "4", "2")});
    EXPECT_EQ(stockOf("P7"), C("0"));
    EXPECT_EQ(lotsOf("P7"), "0");
    expectOnGrid("P7", 7);
    expectBooksAgree();
}

// Stock no lot carries: a bundle's product costed first in, first out arrives as no lot. With
// negative stock refused, 2 bundled (and, in half the cases, 1 bought before as a lot) go out by
// each kind of document: the stock covers them, so they go (they were refused with "库存数量：[0]");
// what the lot holds goes first, the rest is taken from no lot at the cost of the stock beyond the
// lots, and the lot_skips rule accepts exactly that.
struct Bundled {
    const char* kind;
    bool lotToo;
};

class BundledGoodsGoOut : public ExactStockTest, public ::testing::WithParamInterface<Bundled> {};

TEST_P(BundledGoodsGoOut, WhenTheStockCoversThem)
{
    const Bundled c = GetParam();
    AllowNegativeStock = false;
    exec("insert into PartBasic (P_ID, P_Name, P_Unit, Unit_Connec, P_Type, P_Costing, PH_YN, Kc_SP,"
         " Lately_PurchasePrice, P_Specifications) values ('T1', '组合装', '盒', 0, '套装', :v0, 0, 0, 9, 'A1')",
         {kCostingFifo});
    receiptOf({{"A1", "10", "3"}});
    if (c.lotToo) receiptOf({{"T1", "1", "8"}});

    const QString bundleId = inventory::NextBundleNo(day);
    inventory::ComponentPick pick;
    pick.P_ID = QStringLiteral("A1");
    pick.cost = C("3");
    inventory::StageBundleLine(bundleId, CurrentUserName, pick, C("2"));
    inventory::BundlePosting bundle({bundleId, day, kW, kW, QStringLiteral("T1"), 2});
    // A product without a Stock row takes the cost typed (7.50); one with a row keeps its 8.00.
    bundle.SetManualCostCallback([](const docs::ManualCostRequest&) -> std::optional<Currency> { return C("7.5"); });
    expectPosted(bundle.Post());
    docs::ClearStagedLines(bundleId); // as the window does
    const Currency held = c.lotToo ? C("3") : C("2");
    ASSERT_EQ(stockOf("T1"), held);
    EXPECT_EQ(money("select Part_CB from Stock where P_ID = 'T1' and W_Name = :v0", {kW}), c.lotToo ? C("8") : C("7.5"));
    expectBooksAgree();

    const QString kind = QString::fromLatin1(c.kind);
    const QList<Line> all{{"T1", c.lotToo ? "3" : "2", "9"}};
    QString id;
    if (kind == QLatin1String("sale")) {
        id = saleOf(all);
    } else if (kind == QLatin1String("purchase return")) {
        id = next("TH");
        purchaseReturn(id, all, "27");
    } else if (kind == QLatin1String("loss")) {
        id = next("BS");
        loss(id, all);
    } else {
        id = next("DB");
        transfer(id, all);
        EXPECT_EQ(stockOf("T1", kShop), held);
    }
    EXPECT_EQ(stockOf("T1"), C("0"));
    EXPECT_EQ(lotsOf("T1"), c.lotToo ? "0" : "");
    // Taken from lots: the lot's 1, nothing beyond it.
    EXPECT_EQ(money("select coalesce(sum(Lot_SL), 0) from StockChange where id = :v0 and P_ID = 'T1'", {id}),
              c.lotToo ? C("1") : C("0"));
    // A sale, a return to the supplier or a transfer takes them out at the value they were held at:
    // the lot's 1 at 8.00 and the rest at the stock's cost (a loss is valued by its own lines).
    if (kind != QLatin1String("loss")) {
        EXPECT_EQ(money("select sum(abs(Cb * Sl)) from StockChange where id = :v0 and P_ID = 'T1' and Zt in (3, 4, 7)",
                        {id}),
                  c.lotToo ? C("24") : C("15"));
    }
    expectBooksAgree();
}

INSTANTIATE_TEST_SUITE_P(Table, BundledGoodsGoOut,
                         ::testing::Values(Bundled{"sale", false}, Bundled{"sale", true},
                                           Bundled{"purchase return", false}, Bundled{"loss", false},
                                           Bundled{"loss", true}, Bundled{"transfer", false},
                                           Bundled{"transfer", true}),
                         [](const auto& i) { return caseName(i.param.kind, i.param.lotToo, "WithALot"); });

// Goods costed first in, first out come back from a named sale at what that sale's rows cost per
// unit, not at the stock's cost at the time of the return: 10 at 5.00 and 10 at 7.00 bought, 4 sold
// (at 5.00), 2 of that sale returned, 16 sold, then 2: they cost 10.00 (they cost 14.00, the
// returned lot priced at the stock's 7.00). Averaged goods come back at the stock's cost, 7.1538
// after a third receipt, not at the sale's 6.00: the stock, which the return leaves at that cost,
// stays worth its quantity times it. A return without a source sale keeps the stock's cost.
TEST_F(ExactStockTest, ReturnedGoodsComeBackAtTheCostTheyLeftAt)
{
    for (const QString& costing : {kCostingFifo, QStringLiteral("加权平均法")}) {
        SCOPED_TRACE(costing.toStdString());
        const bool fifo = costing == kCostingFifo;
        const char* g = fifo ? "G1" : "G2";
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, Unit_Connec, P_Type, P_Costing, PH_YN, Kc_SP,"
             " Lately_PurchasePrice, P_Specifications) values (:v0, :v0, '盒', 0, '药品', :v1, 0, 0, 2, 'A1')",
             {QString::fromLatin1(g), costing});
        receiptOf({{g, "10", "5"}});
        receiptOf({{g, "10", "7"}});
        const QString sold = saleOf({{g, "4", "9"}});
        const Currency soldAt = money("select Cb from StockChange where id = :v0", {sold});
        EXPECT_EQ(soldAt, fifo ? C("5") : C("6"));
        if (!fifo) receiptOf({{g, "10", "9"}});
        const QString back = salesReturnOf({{g, "2", "9"}}, sold);
        EXPECT_EQ(money("select Cb from StockChange where id = :v0", {back}),
                  fifo ? soldAt
                       : money("select Part_CB from Stock where P_ID = :v0 and W_Name = :v1",
                               {QString::fromLatin1(g), kW}));
        const QString free = salesReturnOf({{g, "1", "9"}});
        EXPECT_EQ(money("select Cb from StockChange where id = :v0", {free}),
                  money("select Part_CB from Stock where P_ID = :v0 and W_Name = :v1", {QString::fromLatin1(g), kW}));
        if (fifo) {
            saleOf({{g, "16", "9"}});
            const QString last = saleOf({{g, "2", "9"}});
            EXPECT_EQ(money("select Cb * Sl from StockChange where id = :v0", {last}), C("10"));
        }
    }
    expectBooksAgree();
}

// A red reversal of a receipt whose lot gave a piece to a sale: that piece now comes from another
// lot, and what the sale took from lots (Lot_SL) stays the value of its count of pieces, 2片 of
// 1盒=7片 = 0.2857, not the sum of its two takes' values (0.1429 + 0.1429).
TEST_F(ExactStockTest, ARedReversalThatMovesTakesKeepsWhatTheRowTookOnItsGrid)
{
    splitGoods("P7", 7);
    receiptOf({pieces("P7", "1")});
    const QString second = receiptOf({pieces("P7", "1")});
    receiptOf({{"P7", "1", "7"}});
    const QString sold = saleOf({pieces("P7", "2")});
    docs::RedReversal red(second, 2);
    red.Run(red.Shortages());
    EXPECT_EQ(count("select count(*) from Lot_Taken t join StockChange m on m.Auto_ID = t.Auto_ID where m.id = :v0",
                    {sold}),
              2);
    EXPECT_EQ(Currency::FromVariant(scalar("select Lot_SL from StockChange where id = :v0", {sold})), C("0.2857"));
    expectBooksAgree();
}

} // namespace
