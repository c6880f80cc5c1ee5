// The red reversal of every kind of posted document: posting then reversing gives back the exact
// stock, lots, balances and allocations of before, the document moves to the archive, no log row is
// written; a lot used by a later sale leaves and the sale's takes follow the lots that stood in; a
// payment allocated after posting stays as its payment's rest; the shortage list before and under
// lock; refusals and a failure that leave everything as it was.

#include "tests/app/reversal/RedFixture.h"

#include <functional>
#include <random>

namespace redtest {
namespace {

class RedKinds;

struct KindCase {
    const char* name;
    QString id;
    int zt;
    bool header; // a Del_pj row is written
    std::function<void(RedKinds&)> post;
};

class RedKinds : public RedTest, public ::testing::WithParamInterface<KindCase> {
public:
    int lotP1 = 0;

protected:
    void SetUp() override
    {
        RedTest::SetUp();
        // Opening stock: F1 in two lots (20 at 2, 10 at 2.5), A1 10 at 3, B1 batch P1 8 at 4.
        receipt(QStringLiteral("RK0"), {{"F1", "20", "2"}, {"A1", "10", "3"}, {"B1", "8", "4", QStringLiteral("盒"), QStringLiteral("P1")}},
                "102");
        receipt(QStringLiteral("RK00"), {{"F1", "10", "2.5"}}, "25");
        lotP1 = lotOf(QStringLiteral("RK0"), "B1");
    }
};

const KindCase kKinds[] = {
    {"PurchaseReceipt", QStringLiteral("RK1"), 2, true,
     [](RedKinds& t) {
         // 50 把 are 5 盒 of F1: the second unit.
         t.receipt(QStringLiteral("RK1"),
                   {{"F1", "50", "0.3", QStringLiteral("把")}, {"B1", "4", "4", QStringLiteral("盒"), QStringLiteral("P2")}},
                   "31", "10");
     }},
    {"PurchaseReturn", QStringLiteral("CT1"), 3, true,
     [](RedKinds& t) {
         t.purchaseReturn(QStringLiteral("CT1"), {{"F1", "23", "2"}, {"B1", "2", "4", QStringLiteral("盒"), QStringLiteral("P1"), t.lotP1}},
                          "54", "5");
     }},
    {"Sale", QStringLiteral("CK1"), 4, true,
     [](RedKinds& t) {
         t.sale(QStringLiteral("CK1"),
                {{"F1", "25", "3"}, {"B1", "2", "5", QStringLiteral("盒"), QStringLiteral("P1"), t.lotP1}, {"A1", "1", "4"}},
                "89", "50", "4");
     }},
    {"SalesReturn", QStringLiteral("XT1"), 5, true,
     [](RedKinds& t) { t.salesReturn(QStringLiteral("XT1"), {{"F1", "2", "3"}, {"A1", "1", "4"}}, "10", "4"); }},
    {"Exchange", QStringLiteral("HH1"), 4, true,
     [](RedKinds& t) { t.exchange(QStringLiteral("HH1"), {"F1", "23", "3"}, {"A1", "1", "4"}, "65", "20"); }},
    {"RepairOrder", QStringLiteral("WX1"), 6, true,
     [](RedKinds& t) {
         // The service line's code is a goods code too: it still moves no stock and takes no lot.
         t.repair(QStringLiteral("WX1"), {{"F1", "24", "5"}, {"A1", "1", "6"}}, {{"F1", "2", "50"}}, "226", "100", "6");
     }},
    {"Transfer", QStringLiteral("DB1"), 7, false,
     [](RedKinds& t) {
         t.transfer(QStringLiteral("DB1"), {{"F1", "25", "2"}, {"B1", "1", "4", QStringLiteral("盒"), QStringLiteral("P1"), t.lotP1}});
     }},
    {"Loss", QStringLiteral("BS1"), 9, false,
     [](RedKinds& t) {
         t.loss(QStringLiteral("BS1"), {{"F1", "22", "2"}, {"B1", "1", "4", QStringLiteral("盒"), QStringLiteral("P1"), t.lotP1}});
     }},
    {"Overflow", QStringLiteral("BY1"), 10, false,
     [](RedKinds& t) { t.overflow(QStringLiteral("BY1"), {{"F1", "3", "2"}, {"A1", "20", "3", QStringLiteral("把")}}); }},
};

// Every kind: the stock, every lot, both balances, the allocation rows and the recorded takes are
// exactly as before the posting; the rows are archived, the live rows and the header gone, and the
// reversal wrote no log row.
TEST_P(RedKinds, PostingThenReversingLeavesEverythingAsBefore)
{
    const KindCase& k = GetParam();
    const Snapshot before = snapshot();
    k.post(*this);
    if (HasFatalFailure()) return;
    const int rows = count("select count(*) from StockChange where id = :v0", {k.id});
    ASSERT_GT(rows, 0);
    EXPECT_NE(snapshot(), before);
    const int logs = logRows();

    red(k.id, k.zt);

    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(count("select count(*) from StockChange where id = :v0", {k.id}), 0);
    EXPECT_EQ(count("select count(*) from PJ_CK where id = :v0", {k.id}), 0);
    EXPECT_EQ(count("select count(*) from PJ_RK where id = :v0", {k.id}), 0);
    EXPECT_EQ(count("select count(*) from Del_StockChange where id = :v0", {k.id}), rows);
    // The archive keeps the stock quantities and the lots' rests of the rows.
    EXPECT_EQ(count("select count(*) from Del_StockChange where id = :v0 and Unit_SL is null and coalesce(wx_zt, 0) <> 1",
                    {k.id}),
              0);
    EXPECT_EQ(count("select count(*) from Del_pj where id = :v0", {k.id}), k.header ? 1 : 0);
    EXPECT_EQ(logRows(), logs);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, RedKinds, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& i) { return std::string(i.param.name); });

class Red : public RedTest {};

// The archive header keeps the partner and the amounts in the columns both sides share; the repair
// order its own columns; the service line its fee, mechanic and commission.
TEST_F(Red, ArchiveHeadersMapBothSidesAndTheRepairColumns)
{
    receipt(QStringLiteral("RK1"), {{"F1", "10", "2"}}, "20", "5", "1");
    red(QStringLiteral("RK1"), 2);
    auto rk = open("select dw_id, dw_Name, YS_je, SS_je, YH_je, SS, dj_zt, W_Name, Settlement, Personnel_Name"
                   "  from Del_pj where id = 'RK1'");
    EXPECT_EQ(rk->FieldByName("dw_id").AsString(), QStringLiteral("S1"));
    EXPECT_EQ(rk->FieldByName("dw_Name").AsString(), QStringLiteral("供货商甲"));
    EXPECT_EQ(rk->FieldByName("YS_je").AsCurrency(), C("20"));
    EXPECT_EQ(rk->FieldByName("SS_je").AsCurrency(), C("5"));
    EXPECT_EQ(rk->FieldByName("YH_je").AsCurrency(), C("1"));
    EXPECT_EQ(rk->FieldByName("SS").AsCurrency(), C("5"));
    EXPECT_EQ(rk->FieldByName("dj_zt").AsInteger(), 1);
    EXPECT_EQ(rk->FieldByName("Personnel_Name").AsString(), QStringLiteral("李四"));

    receipt(QStringLiteral("RK2"), {{"F1", "10", "2"}}, "20");
    repair(QStringLiteral("WX1"), {{"F1", "2", "5"}}, {{"R01", "1.5", "40"}}, "70", "50");
    red(QStringLiteral("WX1"), 6);
    auto wx = open("select dw_id, dw_Name, YS_je, SS_je, dj_zt, CarNO, CType, Linkman, Tel, JC_Date_Time, pj_je, wx_je"
                   "  from Del_pj where id = 'WX1'");
    EXPECT_EQ(wx->FieldByName("dw_id").AsString(), QStringLiteral("K001"));
    EXPECT_EQ(wx->FieldByName("YS_je").AsCurrency(), C("70"));
    EXPECT_EQ(wx->FieldByName("SS_je").AsCurrency(), C("50"));
    EXPECT_EQ(wx->FieldByName("dj_zt").AsInteger(), 4);
    EXPECT_EQ(wx->FieldByName("CarNO").AsString(), QStringLiteral("京A12345"));
    EXPECT_EQ(wx->FieldByName("CType").AsString(), QStringLiteral("轿车"));
    EXPECT_EQ(wx->FieldByName("Linkman").AsString(), QStringLiteral("张先生"));
    EXPECT_EQ(wx->FieldByName("Tel").AsString(), QStringLiteral("13800000000"));
    EXPECT_EQ(wx->FieldByName("JC_Date_Time").AsString(), QStringLiteral("2026-12-15"));
    EXPECT_EQ(wx->FieldByName("pj_je").AsCurrency(), C("10"));
    EXPECT_EQ(wx->FieldByName("wx_je").AsCurrency(), C("60"));
    auto svc = open("select Sl, ze, tc, Personnel_Name_wx, Ztsm from Del_StockChange where id = 'WX1' and wx_zt = 1");
    ASSERT_EQ(svc->RecordCount(), 1);
    EXPECT_EQ(svc->FieldByName("Sl").AsCurrency(), C("1.5"));
    EXPECT_EQ(svc->FieldByName("ze").AsCurrency(), C("60"));
    EXPECT_EQ(svc->FieldByName("tc").AsCurrency(), C("5"));
    EXPECT_EQ(svc->FieldByName("Personnel_Name_wx").AsString(), QStringLiteral("赵师傅"));
    EXPECT_EQ(svc->FieldByName("Ztsm").AsString(), QStringLiteral("维修项目"));
}

// A receipt whose lot a later sale used: the lot leaves with the receipt, what the sale took of it
// comes out of the later lot, and the sale's takes now point there, so reversing the sale afterwards
// fills exactly the lots that gave.
TEST_F(Red, UsedLotLeavesAndTheLaterSaleFollowsTheLotsThatStoodIn)
{
    receipt(QStringLiteral("RK0"), {{"F1", "5", "2"}}, "10");
    receipt(QStringLiteral("RK1"), {{"F1", "10", "2"}}, "20");
    sale(QStringLiteral("CK1"), {{"F1", "8", "3"}}, "24", "24");
    receipt(QStringLiteral("RK2"), {{"F1", "5", "2"}}, "10");
    const int lot0 = lotOf(QStringLiteral("RK0"), "F1");
    const int lot1 = lotOf(QStringLiteral("RK1"), "F1");
    const int lot2 = lotOf(QStringLiteral("RK2"), "F1");
    EXPECT_EQ(lotRest(lot0), C("0"));
    EXPECT_EQ(lotRest(lot1), C("7"));

    red(QStringLiteral("RK1"), 2);

    EXPECT_EQ(count("select count(*) from StockChange where Auto_ID = :v0", {lot1}), 0);
    EXPECT_EQ(lotRest(lot2), C("2"));
    EXPECT_EQ(stockOf("F1"), C("2"));
    EXPECT_EQ(count("select count(*) from Lot_Taken where Lot_ID = :v0", {lot1}), 0);
    EXPECT_EQ(money("select SL from Lot_Taken where Lot_ID = :v0", {lot2}), C("3"));

    red(QStringLiteral("CK1"), 4);

    EXPECT_EQ(lotRest(lot0), C("5"));
    EXPECT_EQ(lotRest(lot2), C("5"));
    EXPECT_EQ(stockOf("F1"), C("10"));
    EXPECT_EQ(count("select count(*) from Lot_Taken"), 0);
}

// With negative stock allowed and no other lot holding it, the used part is charged below zero to
// the newest lot left; the sale's reversal later clears that charge.
TEST_F(Red, UsedLotWithoutOtherLotsIsChargedBelowZeroWhenAllowed)
{
    receipt(QStringLiteral("RK0"), {{"F1", "5", "2"}}, "10");
    receipt(QStringLiteral("RK1"), {{"F1", "10", "2"}}, "20");
    sale(QStringLiteral("CK1"), {{"F1", "8", "3"}}, "24", "24");
    const int lot0 = lotOf(QStringLiteral("RK0"), "F1");

    docs::RedReversal refused(QStringLiteral("RK1"), 2);
    ASSERT_EQ(refused.Shortages().size(), 1);
    const Snapshot before = snapshot();
    EXPECT_THROW(refused.Run(), docs::ERedShortage);
    EXPECT_EQ(snapshot(), before);

    AllowNegativeStock = true;
    WarnStockShortage = false;
    red(QStringLiteral("RK1"), 2);
    EXPECT_EQ(stockOf("F1"), C("-3"));
    EXPECT_EQ(lotRest(lot0), C("-3"));

    red(QStringLiteral("CK1"), 4);
    EXPECT_EQ(lotRest(lot0), C("5"));
    EXPECT_EQ(stockOf("F1"), C("5"));
}

// Random receipts, sales and red reversals of either (fixed seed), negative stock refused or allowed:
// after every step the lots of the first-in-first-out goods hold what Stock holds, no lot holds more
// than it received, and with negative stock refused none is below zero.
TEST_F(Red, LotsKeepHoldingTheStockThroughReversals)
{
    for (const bool allowNegative : {false, true}) {
        AllowNegativeStock = allowNegative;
        WarnStockShortage = false;
        std::mt19937 rng(allowNegative ? 7u : 11u);
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        // A lot that stays: a used part charged below zero always finds a lot to carry it.
        receipt(QStringLiteral("RK-base%1").arg(allowNegative), {{"F1", "1", "2"}}, "2");
        QStringList receipts, sales;
        int reversed = 0, refused = 0;
        for (int op = 0; op < 40; ++op) {
            const QString tag = QStringLiteral("%1-%2").arg(allowNegative ? 1 : 0).arg(op);
            const int roll = pick(10);
            if (roll < 4 || receipts.isEmpty()) {
                const int n = 1 + pick(9);
                const QByteArray q = QByteArray::number(n);
                receipt(QStringLiteral("RK") + tag, {{"F1", q.constData(), "2"}}, QByteArray::number(2 * n).constData());
                receipts << QStringLiteral("RK") + tag;
            } else if (roll < 7) {
                // The sale itself never goes below zero for goods costed first in, first out.
                const int onHand = int(stockOf("F1").ToDouble());
                if (onHand < 1) continue;
                const int n = 1 + pick(onHand);
                const QByteArray q = QByteArray::number(n);
                const QByteArray due = QByteArray::number(3 * n);
                sale(QStringLiteral("CK") + tag, {{"F1", q.constData(), "3"}}, due.constData(), due.constData());
                sales << QStringLiteral("CK") + tag;
            } else {
                const bool ofReceipt = roll == 7 || sales.isEmpty();
                QStringList& list = ofReceipt ? receipts : sales;
                if (list.isEmpty()) continue;
                const QString id = list.takeAt(pick(int(list.size())));
                try {
                    docs::RedReversal(id, ofReceipt ? 2 : 4).Run();
                    ++reversed;
                } catch (const docs::ERedShortage&) {
                    EXPECT_FALSE(allowNegative);
                    list << id;
                    ++refused;
                }
            }
            if (HasFatalFailure()) return;
            const Currency lots = money(QStringLiteral("select coalesce(sum(T_SL), 0) from StockChange where P_ID = 'F1'"
                                                       " and Zt in (%1)")
                                            .arg(LotMovementKindsSql()));
            ASSERT_EQ(lots.ToString(), stockOf("F1").ToString()) << qPrintable(tag);
            ASSERT_EQ(count(QStringLiteral("select count(*) from StockChange where P_ID = 'F1' and Zt in (%1)"
                                           " and T_SL > abs(Unit_SL)")
                                .arg(LotMovementKindsSql())),
                      0)
                << qPrintable(tag);
            if (!allowNegative) {
                ASSERT_EQ(count(QStringLiteral("select count(*) from StockChange where Zt in (%1) and T_SL < 0")
                                    .arg(LotMovementKindsSql())),
                          0)
                    << qPrintable(tag);
            }
        }
        EXPECT_GT(reversed, 5);
        if (!allowNegative) {
            EXPECT_GT(refused + reversed, 5);
        }
        exec("delete from StockChange");
        exec("delete from Lot_Taken");
        exec("delete from Stock");
    }
}

// A receipt allocated after the sale was posted stays, as the receipt's unallocated rest; the
// customer's balance loses only what the sale's posting added.
TEST_F(Red, PaymentAllocatedAfterPostingSurvivesAsItsRest)
{
    receipt(QStringLiteral("RK0"), {{"F1", "10", "2"}}, "20");
    sale(QStringLiteral("CK1"), {{"F1", "10", "5"}}, "50", "10");
    EXPECT_EQ(money("select C_Money from CustomerBasic where C_ID = 'K001'"), C("40"));
    const QString sk = receiveLater(QStringLiteral("CK1"), "20");
    EXPECT_EQ(money("select C_Money from CustomerBasic where C_ID = 'K001'"), C("20"));

    red(QStringLiteral("CK1"), 4);

    EXPECT_EQ(money("select C_Money from CustomerBasic where C_ID = 'K001'"), C("-20"));
    EXPECT_EQ(count("select count(*) from KhFk where FkTo_ID = 'CK1' or Fk_ID = 'CK1'"), 0);
    EXPECT_EQ(money("select sum(Fk_je) from KhFk where Fk_ID = :v0 and FkTo_ID = :v0", {sk}), C("20"));
    EXPECT_EQ(money("select SS_je from PJ_CK where id = :v0", {sk}), C("20"));
    // The archive keeps the sale's amounts as they stood.
    EXPECT_EQ(money("select SS_je from Del_pj where id = 'CK1'"), C("30"));
}

// A sale of 100 with 60 received and 10 discount lowers the customer's balance by 30.
TEST_F(Red, SaleOfTheExampleLowersTheBalanceByThirty)
{
    receipt(QStringLiteral("RK0"), {{"F1", "10", "2"}}, "20");
    sale(QStringLiteral("CK1"), {{"F1", "10", "10"}}, "100", "60", "10");
    const Currency before = money("select C_Money from CustomerBasic where C_ID = 'K001'");
    red(QStringLiteral("CK1"), 4);
    EXPECT_EQ(money("select C_Money from CustomerBasic where C_ID = 'K001'"), before - C("30"));
    EXPECT_EQ(count("select count(*) from KhFk where Fk_ID = 'CK1'"), 0);
}

// Reversing a receipt of 10 of which 4 remain: the list names the goods with both figures; under
// each setting the reversal refuses, proceeds after the question, or proceeds without one; a
// shortage that grew after the operator agreed refuses under lock.
TEST_F(Red, ShortageListBeforeAndUnderLock)
{
    receipt(QStringLiteral("RK1"), {{"A1", "10", "3"}}, "30");
    sale(QStringLiteral("CK1"), {{"A1", "6", "5"}}, "30", "30");
    docs::RedReversal r(QStringLiteral("RK1"), 2);
    const QList<docs::RedShortage> s = r.Shortages();
    ASSERT_EQ(s.size(), 1);
    EXPECT_EQ(r.RefusalText(s), QStringLiteral("下列商品库存数量小于进货数量，不能红冲该进货单\r"
                                               "商品编码：A1  库存数量：4  进货数量：10\r"));
    EXPECT_EQ(r.QuestionText(s), QStringLiteral("下列商品库存数量小于进货数量，请确认是否继续红冲该进货单？\r"
                                                "商品编码：A1  库存数量：4  进货数量：10\r"));
    const Snapshot before = snapshot();

    // Negative stock refused: refused under lock as well, nothing changes.
    try {
        r.Run(s);
        ADD_FAILURE() << "not refused";
    } catch (const docs::ERedShortage& e) {
        EXPECT_EQ(e.Message(), r.RefusalText(s));
    }
    EXPECT_EQ(snapshot(), before);

    // Allowed and warned: the operator agreed to this list; one more unit sold since refuses.
    AllowNegativeStock = true;
    WarnStockShortage = true;
    exec("update Stock set Part_SL = Part_SL - 1 where P_ID = 'A1'");
    EXPECT_THROW(r.Run(s), docs::ERedShortage);
    exec("update Stock set Part_SL = Part_SL + 1 where P_ID = 'A1'");
    EXPECT_EQ(snapshot(), before);
    // A goods the operator never saw refuses as well.
    EXPECT_THROW(r.Run({}), docs::ERedShortage);

    r.Run(s);
    EXPECT_EQ(stockOf("A1"), C("-6"));
    EXPECT_EQ(count("select count(*) from Del_pj where id = 'RK1'"), 1);
}

TEST_F(Red, AllowedWithoutWarningRunsWithoutComparing)
{
    receipt(QStringLiteral("RK1"), {{"A1", "10", "3"}}, "30");
    sale(QStringLiteral("CK1"), {{"A1", "6", "5"}}, "30", "30");
    AllowNegativeStock = true;
    WarnStockShortage = false;
    red(QStringLiteral("RK1"), 2);
    EXPECT_EQ(stockOf("A1"), C("-6"));
}

// The checks of the other kinds: a sales return's goods, a transfer's received goods in the
// receiving warehouse, an overflow's goods; a loss sheet and a repair order are never short.
TEST_F(Red, ShortageCaptionsOfEachKind)
{
    receipt(QStringLiteral("RK0"), {{"A1", "10", "3"}}, "30");
    salesReturn(QStringLiteral("XT1"), {{"A1", "2", "4"}}, "8", "8");
    transfer(QStringLiteral("DB1"), {{"A1", "3", "3"}});
    overflow(QStringLiteral("BY1"), {{"A1", "4", "3"}});
    loss(QStringLiteral("BS1"), {{"A1", "1", "3"}});
    repair(QStringLiteral("WX1"), {{"A1", "1", "5"}}, {}, "5", "5");
    // Everything of A1 in both warehouses leaves.
    exec("update Stock set Part_SL = 0 where P_ID = 'A1'");
    const struct {
        const char* id;
        int zt;
        const char* text;
    } cases[] = {
        {"XT1", 5, "下列商品库存数量小于退货数量。不能红冲该退货单\r商品编码：A1  库存数量：0  退货数量：2\r"},
        {"DB1", 8, "下列商品库存数量小于调入数量，不能红冲该调拔单\r商品编码：A1  库存数量：0  调入数量：3\r"},
        {"BY1", 10, "下列商品库存数量小于报溢数量，不能红冲该报溢单\r商品编码：A1  库存数量：0  报溢数量：4\r"},
    };
    for (const auto& c : cases) {
        docs::RedReversal r(QString::fromLatin1(c.id), c.zt);
        const QList<docs::RedShortage> s = r.Shortages();
        ASSERT_EQ(s.size(), 1) << c.id;
        EXPECT_EQ(r.RefusalText(s), QString::fromUtf8(c.text)) << c.id;
    }
    EXPECT_EQ(docs::RedReversal(QStringLiteral("DB1"), 8).Shortages().first().W_Name, kShop);
    EXPECT_TRUE(docs::RedReversal(QStringLiteral("BS1"), 9).Shortages().isEmpty());
    EXPECT_TRUE(docs::RedReversal(QStringLiteral("WX1"), 6).Shortages().isEmpty());
}

// Counter sales, splits and bundles, kinds without a reversal and a sale that a return refers to
// are refused; nothing changes.
TEST_F(Red, RefusalsChangeNothing)
{
    receipt(QStringLiteral("RK0"), {{"F1", "10", "2"}}, "20");
    const struct {
        const char* id;
        int zt;
        const char* text;
    } cases[] = {
        {"LS20261214-0001", 4, "前台销售的单据不能红冲！"},
        {"CF1", 11, "拆分单和捆绑单不能红冲！"},
        {"CF1", 12, "拆分单和捆绑单不能红冲！"},
        {"KB1", 13, "拆分单和捆绑单不能红冲！"},
        {"KB1", 14, "拆分单和捆绑单不能红冲！"},
        {"QC1", 1, "该类单据不能红冲！"},
    };
    const Snapshot before = snapshot();
    for (const auto& c : cases) {
        docs::RedReversal r(QString::fromLatin1(c.id), c.zt);
        EXPECT_EQ(r.Refusal(), QString::fromUtf8(c.text)) << c.id << " " << c.zt;
        try {
            r.Run();
            ADD_FAILURE() << c.id;
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.text));
        }
    }
    EXPECT_EQ(snapshot(), before);

    sale(QStringLiteral("CK1"), {{"F1", "4", "3"}}, "12", "12");
    stage(QStringLiteral("XT1"), {"F1", "1", "3"});
    salesreturn::ReturnSheet s;
    s.id = QStringLiteral("XT1");
    s.date = kDay;
    s.customerId = QStringLiteral("K001");
    s.customerName = QStringLiteral("仁和诊所");
    s.warehouse = kW;
    s.employee = QStringLiteral("王芳");
    s.settlement = QStringLiteral("现金");
    s.due = C("3");
    s.refunded = C("3");
    s.sourceSaleId = QStringLiteral("CK1");
    s.userName = CurrentUserName;
    expectPosted(salesreturn::SalesReturnPosting(s).Post());
    const Snapshot returned = snapshot();
    try {
        red(QStringLiteral("CK1"), 4);
        ADD_FAILURE() << "a returned sale was reversed";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("该单据已经退过货，不能红冲！"));
    }
    EXPECT_EQ(snapshot(), returned);
}

// A failure at the last statement leaves every table as it was, the archive empty.
TEST_F(Red, FailingLastStatementRollsEverythingBack)
{
    receipt(QStringLiteral("RK0"), {{"F1", "10", "2"}}, "20");
    sale(QStringLiteral("CK1"), {{"F1", "4", "3"}}, "12", "5");
    const Snapshot before = snapshot();
    exec("create or replace function yytest_fail() returns trigger language plpgsql as"
         " $$ begin raise exception 'yytest: %', TG_TABLE_NAME; end $$");
    exec("create trigger yytest_fail before delete on PJ_CK for each row execute function yytest_fail()");
    EXPECT_THROW(red(QStringLiteral("CK1"), 4), EDatabaseError);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(count("select count(*) from StockChange where id = 'CK1'"), 1);
    EXPECT_EQ(count("select count(*) from Del_StockChange"), 0);
    EXPECT_EQ(count("select count(*) from Del_pj"), 0);
}

// A goods whose Stock row is gone gets one: stock moves by exactly the document's quantity.
TEST_F(Red, MissingStockRowIsMade)
{
    receipt(QStringLiteral("RK0"), {{"A1", "10", "3"}}, "30");
    sale(QStringLiteral("CK1"), {{"A1", "4", "5"}}, "20", "20");
    exec("delete from Stock where P_ID = 'A1'");
    red(QStringLiteral("CK1"), 4);
    EXPECT_EQ(stockOf("A1"), C("4"));
    EXPECT_EQ(money("select Part_CB from Stock where P_ID = 'A1'"), C("3"));
}

} // namespace
} // namespace redtest
