// Posting a sales exchange: the two kinds of line (taken back into the return warehouse as new lots,
// given out of the exchange-out warehouse as a sale takes them), the header in the direction of the
// money with the customer's balance and the money row, base units, the commission of both sides,
// the shortage check, all or nothing, and the deletion that undoes exactly what the posting wrote.

#include "core/docs/DocumentReversal.h"
#include "core/docs/Documents.h"
#include "core/dm/Globals.h"
#include "sales/exchange/ExchangePosting.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Money.h"

#include <gtest/gtest.h>

namespace {

using yytest::M;

const QString kW = QStringLiteral("总仓");
const QString kShop = QStringLiteral("门店");

class ExchangePostingTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ResetSessionState();
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Money) values ('K001', '仁和诊所', 50)"));
        exec(QStringLiteral("insert into Settlement (Settlement, S_Money) values ('现金', 0)"));
    }
    void TearDown() override
    {
        ResetSessionState();
        DbTest::TearDown();
    }

    // Goods: base unit 盒, split-off unit 片 (10 to the 盒).
    void goods(const QString& id, const QString& costing = QStringLiteral("加权平均法"), int tc = 0,
               const char* tcMoney = "0", bool batch = false)
    {
        exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Costing, PH_YN,"
                            " Kc_SP, tc, Tc_Money) values (:v0, :v1, '盒', '片', 10, :v2, :v3, 0, :v4,"
                            " cast(:v5 as numeric))"),
             {id, QString(QStringLiteral("药品") + id), costing, batch ? 1 : 0, tc, QString::fromUtf8(tcMoney)});
    }
    void stock(const QString& id, const char* qty, const char* cost, const QString& w = kW)
    {
        exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:v0, :v1, cast(:v2 as numeric),"
                            " cast(:v3 as numeric))"),
             {w, id, QString::fromUtf8(qty), QString::fromUtf8(cost)});
    }
    // A line taken back (sl < 0) or given out (sl >= 0).
    void stage(const QString& id, const char* sl, const char* dj, const char* dzl = "1",
               const QString& unit = QStringLiteral("盒"), int lot = 0, const QString& ph = QString())
    {
        docs::DocLine l;
        l.P_ID = id;
        l.sl = M(sl);
        l.dj = M(dj);
        l.dzl = M(dzl);
        l.T_P_Unit = unit;
        l.t_id = lot;
        l.ph = ph;
        docs::StageLine(m_sheet.id, CurrentUserName, l);
    }

    // The amounts as the window's rules set them from the staged lines; `received` (nullptr: as the
    // rules leave it), discount, the customer's prepayment deducted when `deduct`.
    docs::PostingOutcome post(const char* received = nullptr, const char* discount = "0", bool deduct = false,
                              sale::SaleSettings settings = {})
    {
        auto total = [this](const char* sign) {
            return Currency::FromVariant(scalar(
                QStringLiteral("select coalesce(sum(abs(round(dj * sl * coalesce(dzl, 1), 2))), 0) from T_Table"
                               " where id = :v0 and ") + QString::fromLatin1(sign),
                {m_sheet.id}));
        };
        exchange::ExchangeAmounts a;
        a.SetCustomerBalance(Currency::FromVariant(scalar(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K001'"))));
        a.SetTotals(total("sl < 0"), total("sl >= 0"));
        if (deduct) a.SetDeductionTicked(true);
        a.SetDiscount(M(discount));
        if (received) a.SetReceived(M(received));
        exchange::TakeAmounts(m_sheet, a);
        exchange::ExchangePosting p(m_sheet, settings, [this](const QString& q) {
            m_asked << q;
            return true;
        });
        p.SetManualCostCallback([this](const docs::ManualCostRequest& r) -> std::optional<Currency> {
            m_costAsked << r.P_ID + QLatin1Char('@') + r.W_Name + QLatin1Char('@') + r.preset.ToString(2);
            return M("4");
        });
        return p.Post();
    }

    Currency value(const QString& sql, const QVariantList& v = {}) { return Currency::FromVariant(scalar(sql, v)); }
    int count(const QString& sql, const QVariantList& v = {}) { return scalar(sql, v).toInt(); }
    Currency balance() { return value(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K001'")); }
    Currency stockOf(const QString& id, const QString& w = kW)
    {
        return value(QStringLiteral("select coalesce(sum(Part_SL), 0) from Stock where P_ID = :v0 and W_Name = :v1"),
                     {id, w});
    }

    exchange::ExchangeSheet m_sheet = [] {
        exchange::ExchangeSheet s;
        s.id = QStringLiteral("HH2026121401-0001");
        s.date = QDate(2026, 12, 14);
        s.customerId = QStringLiteral("K001");
        s.customerName = QStringLiteral("仁和诊所");
        s.returnWarehouse = kW;
        s.outWarehouse = kW;
        s.employee = QStringLiteral("王芳");
        s.settlement = QStringLiteral("现金");
        return s;
    }();
    QStringList m_asked;
    QStringList m_costAsked;
};

// ---- the direction of the money ------------------------------------------------------------------

struct MoneyCase {
    const char* name;
    const char* back;      // total taken back (one line of 1 盒 at that price)
    const char* out;       // total given out
    const char* received;  // nullptr: as the rules set it
    bool deduct;
    const char* customerMoney; // balance before
    // expected
    const char* YS_je;
    const char* SS_je;
    const char* YFK_JE;
    const char* moneyRow;  // KhFk.Fk_je, nullptr: none
    const char* moneyAfter;
    const char* smTail;
};

class ExchangeMoney : public ExchangePostingTest, public ::testing::WithParamInterface<MoneyCase> {};

TEST_P(ExchangeMoney, HeaderBalanceAndMoneyRowFollowTheDirection)
{
    const MoneyCase& c = GetParam();
    exec(QStringLiteral("update CustomerBasic set C_Money = cast(:v0 as numeric)"), {QString::fromUtf8(c.customerMoney)});
    goods(QStringLiteral("A"));
    goods(QStringLiteral("B"));
    stock(QStringLiteral("B"), "10", "5");
    if (M(c.back) > Currency()) stage(QStringLiteral("A"), "-1", c.back);
    stage(QStringLiteral("B"), "1", c.out);
    const docs::PostingOutcome o = post(c.received, "0", c.deduct);
    ASSERT_EQ(o.kind, docs::PostingOutcome::Posted) << o.message.toStdString();

    auto h = open(QStringLiteral("select * from PJ_CK where id = :v0"), {m_sheet.id});
    ASSERT_EQ(h->RecordCount(), 1);
    EXPECT_EQ(h->FieldByName("dj_zt").AsInteger(), 1);
    EXPECT_EQ(h->FieldByName("YS_je").AsCurrency(), M(c.YS_je));
    EXPECT_EQ(h->FieldByName("SS_je").AsCurrency(), M(c.SS_je));
    EXPECT_EQ(h->FieldByName("FK_xj").AsCurrency(), M(c.SS_je));
    EXPECT_EQ(h->FieldByName("yfk_je").AsCurrency(), M(c.YFK_JE));
    EXPECT_EQ(h->FieldByName("W_Name").AsString(), kW);
    EXPECT_TRUE(h->FieldByName("sm").AsString().endsWith(QString::fromUtf8(c.smTail))) << h->FieldByName("sm").AsString().toStdString();
    EXPECT_TRUE(h->FieldByName("sm").AsString().startsWith(QStringLiteral("销售换货:[现金]收款于[仁和诊所]")));
    auto fk = open(QStringLiteral("select Fk_je from KhFk where Fk_ID = :v0"), {m_sheet.id});
    if (c.moneyRow) {
        ASSERT_EQ(fk->RecordCount(), 1);
        EXPECT_EQ(fk->FieldByName("Fk_je").AsCurrency(), M(c.moneyRow));
    } else {
        EXPECT_TRUE(fk->IsEmpty());
    }
    EXPECT_EQ(balance(), M(c.moneyAfter));
    EXPECT_EQ(count(QStringLiteral("select count(*) from UseLog")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_Table where id = :v0"), {m_sheet.id}), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExchangeMoney,
    ::testing::Values(
        //        name        back  out   recv    deduct money  YS     SS     YFK    KhFk   after  sm
        MoneyCase{"Receives", "50", "80", nullptr, false, "50", "30", "30", "0", "30", "50", "]30.00元"},
        MoneyCase{"Refunds", "80", "50", nullptr, false, "50", "-30", "-30", "0", "-30", "50", "]30.00元"},
        MoneyCase{"Equal", "50", "50", nullptr, false, "50", "0", "0", "0", nullptr, "50", "]0.00元"},
        MoneyCase{"RefundsLess", "80", "50", "20", false, "50", "-30", "-20", "0", "-20", "40", "]20.00元"},
        // Ticked after the goods nothing is received (the prepayment first); the operator types 200.
        MoneyCase{"Prepayment", "0", "300", "200", true, "-100", "300", "200", "100", "200", "0", "]200.00元"},
        MoneyCase{"PrepaymentAll", "0", "300", "0", true, "-100", "300", "0", "100", nullptr, "200", "]0.00元"}),
    [](const ::testing::TestParamInfo<MoneyCase>& i) { return std::string(i.param.name); });

// ---- the rows of the two kinds of line -----------------------------------------------------------

// 200 片 taken back at 0.5 with a discount of 0.9 (20 盒 at 4.5 a 盒), into a warehouse without a
// stock row: a new stock row of 20 at 4.5 and a lot of 20; a given line leaves the same warehouse.
TEST_F(ExchangePostingTest, RowsOfBothKindsInBaseUnits)
{
    goods(QStringLiteral("A"));
    goods(QStringLiteral("B"));
    stock(QStringLiteral("B"), "10", "5");
    stage(QStringLiteral("B"), "3", "12");
    stage(QStringLiteral("A"), "-200", "0.5", "0.9", QStringLiteral("片"));
    m_sheet.remark = QStringLiteral("换货");
    ASSERT_TRUE(post().Ok());

    EXPECT_EQ(stockOf(QStringLiteral("A")), M("20"));
    EXPECT_EQ(value(QStringLiteral("select Part_CB from Stock where P_ID = 'A'")), M("4.5"));
    EXPECT_EQ(stockOf(QStringLiteral("B")), M("7"));
    auto rows = open(QStringLiteral("select * from StockChange where id = :v0 order by Auto_ID"), {m_sheet.id});
    ASSERT_EQ(rows->RecordCount(), 2);
    // Taken back first, although staged second.
    rows->First();
    EXPECT_EQ(rows->FieldByName("P_ID").AsString(), QStringLiteral("A"));
    EXPECT_EQ(rows->FieldByName("Zt").AsInteger(), 5);
    EXPECT_EQ(rows->FieldByName("Ztsm").AsString(), QStringLiteral("销售换货退回"));
    EXPECT_EQ(rows->FieldByName("Sl").AsCurrency(), M("-200"));
    EXPECT_EQ(rows->FieldByName("Unit_SL").AsCurrency(), M("-20"));
    EXPECT_EQ(rows->FieldByName("T_SL").AsCurrency(), M("20"));
    EXPECT_EQ(rows->FieldByName("Dj").AsCurrency(), M("0.5"));
    EXPECT_EQ(rows->FieldByName("Cb").AsCurrency(), M("0.45"));
    EXPECT_EQ(rows->FieldByName("KC_sl").AsCurrency(), M("20"));
    EXPECT_EQ(rows->FieldByName("W_Name").AsString(), kW);
    EXPECT_EQ(rows->FieldByName("DW_ID").AsString(), QStringLiteral("K001"));
    rows->Next();
    EXPECT_EQ(rows->FieldByName("P_ID").AsString(), QStringLiteral("B"));
    EXPECT_EQ(rows->FieldByName("Zt").AsInteger(), 4);
    EXPECT_EQ(rows->FieldByName("Ztsm").AsString(), QStringLiteral("销售换货换出"));
    EXPECT_EQ(rows->FieldByName("Sl").AsCurrency(), M("3"));
    EXPECT_EQ(rows->FieldByName("Unit_SL").AsCurrency(), M("3"));
    EXPECT_EQ(rows->FieldByName("KC_sl").AsCurrency(), M("7"));
    EXPECT_EQ(rows->FieldByName("Cb").AsCurrency(), M("5"));
    // Cost of sales: the goods given out less the goods taken back.
    EXPECT_EQ(value(QStringLiteral("select XS_CB from PJ_CK where id = :v0"), {m_sheet.id}), M("-75"));
    EXPECT_EQ(value(QStringLiteral("select YS_je from PJ_CK where id = :v0"), {m_sheet.id}), M("-54"));
}

// Goods taken back into the exchange-out warehouse count for the goods given out of it: the check
// before the posting and the stock the given line sees. Into another warehouse they do not.
TEST_F(ExchangePostingTest, GoodsTakenBackCountInTheOutWarehouseOnly)
{
    goods(QStringLiteral("A"));
    stock(QStringLiteral("A"), "1", "5");
    stage(QStringLiteral("A"), "-2", "12");
    stage(QStringLiteral("A"), "3", "12");

    m_sheet.returnWarehouse = kShop;
    docs::PostingOutcome o = post();
    EXPECT_EQ(o.kind, docs::PostingOutcome::Refused);
    EXPECT_EQ(o.message, QStringLiteral("下列药品库存数量小于销售数量。\r药品编码：A  库存数量：1  销售数量：3\r"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from StockChange")), 0);

    m_sheet.returnWarehouse = kW;
    o = post();
    ASSERT_TRUE(o.Ok()) << o.message.toStdString();
    EXPECT_EQ(stockOf(QStringLiteral("A")), M("0"));
    EXPECT_EQ(value(QStringLiteral("select KC_sl from StockChange where id = :v0 and Zt = 4"), {m_sheet.id}), M("0"));
    EXPECT_EQ(value(QStringLiteral("select KC_sl from StockChange where id = :v0 and Zt = 5"), {m_sheet.id}), M("3"));
}

// The chosen lot of a given batch line holds less than the line: the whole sheet, the goods taken
// back included, is rolled back with the batch named; the staged lines stay.
TEST_F(ExchangePostingTest, AShortLotRollsEverythingBack)
{
    goods(QStringLiteral("A"));
    goods(QStringLiteral("P"), QStringLiteral("加权平均法"), 0, "0", true);
    stock(QStringLiteral("P"), "5", "3");
    exec(QStringLiteral("insert into StockChange (id, Zt, P_ID, W_Name, Sl, Unit_SL, T_SL, ph, Dj, Cb)"
                        " values ('RK-1', 2, 'P', :v0, 1, 1, 1, 'P1', 3, 3), ('RK-2', 2, 'P', :v0, 4, 4, 4, 'P2', 3, 3)"),
         {kW});
    const int lot = scalar(QStringLiteral("select Auto_ID from StockChange where id = 'RK-1'")).toInt();
    stage(QStringLiteral("A"), "-2", "12");
    stage(QStringLiteral("P"), "2", "8", "1", QStringLiteral("盒"), lot, QStringLiteral("P1"));
    const docs::PostingOutcome o = post();
    EXPECT_EQ(o.kind, docs::PostingOutcome::Failed);
    EXPECT_EQ(o.message, QStringLiteral("药品批号[P1]的库存数量小于销售数量\r库存数量：[1]；销售数量：[2]"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from StockChange where id = :v0"), {m_sheet.id}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Stock where P_ID = 'A'")), 0);
    EXPECT_EQ(stockOf(QStringLiteral("P")), M("5"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from PJ_CK")), 0);
    EXPECT_EQ(balance(), M("50"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_Table where id = :v0"), {m_sheet.id}), 2);
}

// Commission of both sides as a sale pays it, in the line's unit (Tc_Money × sl, the cost per unit
// of the line); taken back negated. 20片 of 1盒=10片 at 0.50 a 片 pay 10.00, not 0.50 × 2盒.
TEST_F(ExchangePostingTest, CommissionOfBothSides)
{
    const struct {
        int mode;
        const char* tcMoney;
        const char* sl;   // < 0 taken back
        bool split;       // in 片 (10 to the 盒), price per 片
        const char* dj;
        const char* tcje;
    } cases[] = {
        {1, "0.5", "2", false, "12", "1"},     {1, "0.5", "-2", false, "12", "-1"},
        {1, "0.5", "20", true, "1.2", "10"},   {1, "0.5", "-20", true, "1.2", "-10"},
        {2, "10", "2", false, "12", "2.4"},    {2, "10", "-20", true, "1.2", "-2.4"},
        {3, "10", "2", false, "12", "1.4"},    {3, "10", "-20", true, "1.2", "-1.4"},
        {0, "10", "2", false, "12", "0"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("G%1").arg(++n);
        goods(id, QStringLiteral("加权平均法"), c.mode, c.tcMoney);
        stock(id, "10", "5");
        stage(id, c.sl, c.dj, "1", c.split ? QStringLiteral("片") : QStringLiteral("盒"));
    }
    const docs::PostingOutcome o = post();
    ASSERT_TRUE(o.Ok()) << o.message.toStdString();
    n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("G%1").arg(++n);
        EXPECT_EQ(value(QStringLiteral("select tcje from StockChange where id = :v0 and P_ID = :v1"), {m_sheet.id, id}),
                  M(c.tcje))
            << "mode " << c.mode << " sl " << c.sl << (c.split ? " 片" : " 盒");
    }
}

// Goods costed by hand without a stock row are asked their cost for the warehouse the line goes
// into or leaves, before anything is written: the return warehouse for goods taken back, the
// exchange-out warehouse for goods given out (with negative stock allowed).
TEST_F(ExchangePostingTest, ManualCostsOfEitherWarehouse)
{
    goods(QStringLiteral("A"), QStringLiteral("手工指定法"));
    goods(QStringLiteral("B"), QStringLiteral("手工指定法"));
    stock(QStringLiteral("A"), "3", "9"); // in the out warehouse only: taken back into the shop it is new there
    m_sheet.returnWarehouse = kShop;
    stage(QStringLiteral("A"), "-2", "12");
    stage(QStringLiteral("B"), "1", "30");
    sale::SaleSettings negative;
    negative.allowNegativeStock = true;
    const docs::PostingOutcome o = post(nullptr, "0", false, negative);
    ASSERT_TRUE(o.Ok()) << o.message.toStdString();
    EXPECT_EQ(m_costAsked, (QStringList{QStringLiteral("A@门店@12.00"), QStringLiteral("B@总仓@30.00")}));
    EXPECT_EQ(value(QStringLiteral("select Part_CB from Stock where P_ID = 'A' and W_Name = :v0"), {kShop}), M("4"));
    EXPECT_EQ(value(QStringLiteral("select Part_SL from Stock where P_ID = 'B' and W_Name = :v0"), {kW}), M("-1"));
    EXPECT_EQ(value(QStringLiteral("select Cb from StockChange where id = :v0 and P_ID = 'B'"), {m_sheet.id}), M("4"));
}

// Deleting a posted exchange undoes exactly what the posting wrote: stock of both warehouses, the
// lots the given goods took, the customer's balance, the money row, the rows and the header. It
// cannot be un-posted, and once its returned lot was sold from it cannot be deleted either.
TEST_F(ExchangePostingTest, DeletionUndoesThePosting)
{
    goods(QStringLiteral("A"));
    goods(QStringLiteral("F"), QStringLiteral("先进先出法"));
    stock(QStringLiteral("F"), "5", "3");
    exec(QStringLiteral("insert into StockChange (id, Zt, P_ID, W_Name, Sl, Unit_SL, T_SL, Dj, Cb, Date_Time)"
                        " values ('RK-1', 2, 'F', :v0, 5, 5, 5, 3, 3, '2026-12-01 09:00:00')"),
         {kW});
    stock(QStringLiteral("A"), "4", "6", kShop);
    m_sheet.returnWarehouse = kShop;
    stage(QStringLiteral("A"), "-2", "10");
    stage(QStringLiteral("F"), "3", "20");
    ASSERT_TRUE(post("30", "5").Ok()); // due 40, received 30, discount 5: owes 5 more
    EXPECT_EQ(balance(), M("55"));
    EXPECT_EQ(stockOf(QStringLiteral("A"), kShop), M("6"));
    EXPECT_EQ(stockOf(QStringLiteral("F")), M("2"));
    EXPECT_EQ(value(QStringLiteral("select T_SL from StockChange where id = 'RK-1'")), M("2"));

    docs::CustomerDocumentReversal r;
    EXPECT_THROW(r.Unpost(m_sheet.id), EDatabaseError);
    r.Delete(m_sheet.id, QStringLiteral("换错了"));
    EXPECT_EQ(balance(), M("50"));
    EXPECT_EQ(stockOf(QStringLiteral("A"), kShop), M("4"));
    EXPECT_EQ(stockOf(QStringLiteral("F")), M("5"));
    EXPECT_EQ(value(QStringLiteral("select T_SL from StockChange where id = 'RK-1'")), M("5"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from StockChange where id = :v0"), {m_sheet.id}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PJ_CK where id = :v0"), {m_sheet.id}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from KhFk where Fk_ID = :v0"), {m_sheet.id}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Lot_Taken")), 0);

    // Again, and a later sale takes one of the goods taken back from their lot.
    m_sheet.id = QStringLiteral("HH2026121401-0002");
    stage(QStringLiteral("A"), "-2", "10");
    ASSERT_TRUE(post().Ok());
    exec(QStringLiteral("update StockChange set T_SL = 1 where id = :v0 and Zt = 5"), {m_sheet.id});
    EXPECT_THROW(r.Delete(m_sheet.id, QStringLiteral("换错了")), EDatabaseError);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PJ_CK where id = :v0"), {m_sheet.id}), 1);
}

// One box of a first-in-first-out goods, negative stock refused: the exchange takes 2 back and gives
// 3 out, the goods given out coming out of the old lot and then out of the lot the goods taken back
// made. Those takes are the exchange's own: deleting it gives every lot back and takes its rows away.
// A take by another document since still refuses it.
TEST_F(ExchangePostingTest, AnExchangeGivingOutWhatItTookBackIsDeleted)
{
    AllowNegativeStock = false;
    goods(QStringLiteral("F"), QStringLiteral("先进先出法"));
    stock(QStringLiteral("F"), "1", "3");
    exec(QStringLiteral("insert into StockChange (id, Zt, P_ID, W_Name, Sl, Unit_SL, T_SL, Dj, Cb, Date_Time)"
                        " values ('RK-1', 2, 'F', :v0, 1, 1, 1, 3, 3, '2026-12-01 09:00:00')"),
         {kW});
    stage(QStringLiteral("F"), "-2", "10");
    stage(QStringLiteral("F"), "3", "10");
    ASSERT_TRUE(post().Ok());
    EXPECT_EQ(stockOf(QStringLiteral("F")), Currency());
    EXPECT_EQ(value(QStringLiteral("select T_SL from StockChange where id = :v0 and Zt = 5"), {m_sheet.id}), Currency());
    EXPECT_EQ(value(QStringLiteral("select T_SL from StockChange where id = 'RK-1'")), Currency());
    EXPECT_FALSE(docs::SheetHasBusiness(m_sheet.id));

    docs::CustomerDocumentReversal r;
    r.Delete(m_sheet.id, QStringLiteral("换错了"));
    EXPECT_EQ(stockOf(QStringLiteral("F")), M("1"));
    EXPECT_EQ(value(QStringLiteral("select T_SL from StockChange where id = 'RK-1'")), M("1"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from StockChange where id = :v0"), {m_sheet.id}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Lot_Taken")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Stock where Part_SL < 0")), 0);

    // Again, giving out 2 only: one of the goods taken back stays in their lot, and another document
    // takes it.
    m_sheet.id = QStringLiteral("HH2026121401-0002");
    stage(QStringLiteral("F"), "-2", "10");
    stage(QStringLiteral("F"), "2", "10");
    ASSERT_TRUE(post().Ok());
    EXPECT_FALSE(docs::SheetHasBusiness(m_sheet.id));
    exec(QStringLiteral("update StockChange set T_SL = T_SL - 1 where id = :v0 and Zt = 5"), {m_sheet.id});
    EXPECT_TRUE(docs::SheetHasBusiness(m_sheet.id));
    try {
        r.Delete(m_sheet.id, QStringLiteral("换错了"));
        ADD_FAILURE() << "deleted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("该单据中的药品已经发生过业务，不能删除！"));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from PJ_CK where id = :v0"), {m_sheet.id}), 1);
}

} // namespace
