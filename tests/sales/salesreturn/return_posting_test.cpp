// Posting a sales return: the sign table of the ledger row and the stock (base units, split-off
// lines, goods without a stock row or kept out of stock, manual costs), the commission taken back,
// the header with the customer's balance and the refund, the sale the lines came from (marked,
// bounded by what it sold, returned once), all or nothing, and the returned lot a later sale takes.

#include "core/docs/DocumentSheet.h"
#include "core/docs/Documents.h"
#include "core/dm/Globals.h"
#include "sales/sale/SalePosting.h"
#include "sales/salesreturn/SalesReturnPosting.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Money.h"

#include <gtest/gtest.h>

namespace {

using yytest::M;

const QString kReturnWarehouse = QStringLiteral("总仓");

class ReturnPostingTest : public yytest::DbTest {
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

    // Goods G: base unit 盒, split-off unit 片 (10 to the 盒).
    void goods(const QString& costing, bool keptInStock = true, int tc = 0, const char* tcMoney = "0",
               const QString& id = QStringLiteral("G"))
    {
        exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Costing, PH_YN,"
                            " Kc_SP, tc, Tc_Money) values (:v0, :v1, '盒', '片', 10, :v2, 0, :v3, :v4,"
                            " cast(:v5 as numeric))"),
             {id, QString(QStringLiteral("药品") + id), costing, keptInStock ? 0 : 1, tc, QString::fromUtf8(tcMoney)});
    }
    void stock(const char* qty, const char* cost, const QString& id = QStringLiteral("G"))
    {
        exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:v0, :v1, cast(:v2 as numeric),"
                            " cast(:v3 as numeric))"),
             {kReturnWarehouse, id, QString::fromUtf8(qty), QString::fromUtf8(cost)});
    }
    void stage(const char* sl, const char* dj = "12", const QString& unit = QStringLiteral("盒"),
               const char* dzl = "1", const QString& id = QStringLiteral("G"))
    {
        docs::DocLine l;
        l.P_ID = id;
        l.sl = M(sl);
        l.dj = M(dj);
        l.dzl = M(dzl);
        l.T_P_Unit = unit;
        docs::StageLine(m_sheet.id, CurrentUserName, l);
    }
    // A posted sale of `qty` 盒 of G (its header and its movement row).
    void postedSale(const QString& id, const char* qty, int thZt = 0)
    {
        exec(QStringLiteral("insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, dj_zt, th_zt, YS_je, SS_je, YH_je)"
                            " values (:v0, '2026-12-01 10:00:00', 'K001', '仁和诊所', :v1, 1, :v2, 0, 0, 0)"),
             {id, kReturnWarehouse, thZt});
        exec(QStringLiteral("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, T_P_Unit)"
                            " values (:v0, 4, 'G', :v1, 12, 5, cast(:v2 as numeric), cast(:v2 as numeric),"
                            " cast(:v2 as numeric), '盒')"),
             {id, kReturnWarehouse, QString::fromUtf8(qty)});
    }

    // Due = the line total; refunded and discount as given (nullptr: refunded = due).
    docs::PostingOutcome post(const char* refunded = nullptr, const char* discount = "0",
                              std::optional<Currency> manualCost = std::nullopt)
    {
        m_sheet.due = Currency::FromVariant(
            scalar(QStringLiteral("select coalesce(sum(round(dj * sl * coalesce(dzl, 1), 2)), 0) from T_Table"
                                  " where id = :v0"),
                   {m_sheet.id}));
        m_sheet.discount = M(discount);
        m_sheet.refunded = refunded ? M(refunded) : m_sheet.due - m_sheet.discount;
        salesreturn::SalesReturnPosting p(m_sheet);
        p.SetManualCostCallback([this, manualCost](const docs::ManualCostRequest& r) {
            m_costAsked << r.P_ID + QLatin1Char('@') + r.preset.ToString(2);
            return manualCost;
        });
        return p.Post();
    }

    Currency value(const QString& sql, const QVariantList& v = {}) { return Currency::FromVariant(scalar(sql, v)); }
    int count(const QString& sql, const QVariantList& v = {}) { return scalar(sql, v).toInt(); }
    std::unique_ptr<TMyADOQuery> returnRow()
    {
        return open(QStringLiteral("select * from StockChange where id = :v0 and Zt = 5"), {m_sheet.id});
    }

    salesreturn::ReturnSheet m_sheet = [] {
        salesreturn::ReturnSheet s;
        s.id = QStringLiteral("XT20261214-01-0001");
        s.date = QDate(2026, 12, 14);
        s.customerId = QStringLiteral("K001");
        s.customerName = QStringLiteral("仁和诊所");
        s.warehouse = QStringLiteral("总仓");
        s.employee = QStringLiteral("王芳");
        s.settlement = QStringLiteral("现金");
        return s;
    }();
    QStringList m_costAsked;
};

// ---- the sign table ----------------------------------------------------------------------------

struct SignCase {
    const char* name;
    const char* costing;
    bool keptInStock;
    const char* stockQty; // nullptr: no stock row
    bool splitUnit;       // the line is in 片
    const char* sl;
    const char* dzl;
    // expected
    const char* stockAfter; // nullptr: no stock row afterwards
    const char* stockCost;
    const char* Sl;
    const char* Unit_SL;
    const char* T_SL;
    const char* Cb;
    const char* KC_sl;
    const char* costAsked; // the manual-cost question (goods@preset), "" none
};

class ReturnSigns : public ReturnPostingTest, public ::testing::WithParamInterface<SignCase> {};

TEST_P(ReturnSigns, StockGrowsByTheBaseQuantityAndTheRowKeepsTheCustomerSideSigns)
{
    const SignCase& c = GetParam();
    goods(QString::fromUtf8(c.costing), c.keptInStock);
    if (c.stockQty) stock(c.stockQty, "5");
    stage(c.sl, "12", c.splitUnit ? QStringLiteral("片") : QStringLiteral("盒"), c.dzl);
    const docs::PostingOutcome o = post(nullptr, "0", M("4"));
    ASSERT_EQ(o.kind, docs::PostingOutcome::Posted) << o.message.toStdString();

    auto st = open(QStringLiteral("select Part_SL, Part_CB from Stock where P_ID = 'G'"));
    if (!c.stockAfter) {
        EXPECT_TRUE(st->IsEmpty());
    } else {
        ASSERT_FALSE(st->IsEmpty());
        EXPECT_EQ(st->FieldByName("Part_SL").AsCurrency(), M(c.stockAfter));
        EXPECT_EQ(st->FieldByName("Part_CB").AsCurrency(), M(c.stockCost));
    }
    auto r = returnRow();
    ASSERT_EQ(r->RecordCount(), 1);
    EXPECT_EQ(r->FieldByName("Ztsm").AsString(), QStringLiteral("销售退货"));
    EXPECT_EQ(r->FieldByName("Sl").AsCurrency(), M(c.Sl));
    EXPECT_EQ(r->FieldByName("Unit_SL").AsCurrency(), M(c.Unit_SL));
    EXPECT_EQ(r->FieldByName("T_SL").AsCurrency(), M(c.T_SL));
    EXPECT_EQ(r->FieldByName("Cb").AsCurrency(), M(c.Cb));
    EXPECT_EQ(r->FieldByName("KC_sl").AsCurrency(), M(c.KC_sl));
    EXPECT_EQ(r->FieldByName("DW_ID").AsString(), QStringLiteral("K001"));
    EXPECT_EQ(m_costAsked.join(QLatin1Char(',')), QString::fromUtf8(c.costAsked));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReturnSigns,
    ::testing::Values(
        //        name            costing        kept  stock  split  sl    dzl    stock  cost  Sl     UnitSL T_SL Cb     KC_sl asked
        SignCase{"StockRow", "加权平均法", true, "10", false, "2", "1", "12", "5", "-2", "-2", "2", "5", "12", ""},
        SignCase{"SplitOff", "加权平均法", true, "10", true, "20", "1", "12", "5", "-20", "-2", "2", "0.5", "12", ""},
        SignCase{"NoStockRow", "加权平均法", true, nullptr, false, "2", "0.5", "2", "6", "-2", "-2", "2", "6", "2", ""},
        SignCase{"NoRowSplit", "加权平均法", true, nullptr, true, "5", "1", "0.5", "120", "-5", "-0.5", "0.5", "12",
                 "0.5", ""},
        SignCase{"ManualCost", "手工指定法", true, nullptr, false, "2", "1", "2", "4", "-2", "-2", "2", "4", "2",
                 "G@12.00"},
        SignCase{"NotKept", "加权平均法", false, nullptr, false, "2", "1", nullptr, nullptr, "-2", "-2", "2", "0", "0",
                 ""}),
    [](const ::testing::TestParamInfo<SignCase>& i) { return std::string(i.param.name); });

// The commission a sale of the line would pay, taken back: a line sold below cost (mode 3) pays a
// negative commission, so its return gives a positive one.
TEST_F(ReturnPostingTest, CommissionOfEachModeIsNegated)
{
    const struct {
        int mode;
        const char* tcMoney;
        const char* dj;
        const char* tcje;
    } cases[] = {{0, "5", "12", "0"}, {1, "0.5", "12", "-1"}, {2, "10", "12", "-2.4"}, {3, "10", "12", "-1.4"},
                 {3, "10", "4", "0.2"}};
    int n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("G%1").arg(++n);
        goods(QStringLiteral("加权平均法"), true, c.mode, c.tcMoney, id);
        stock("10", "5", id);
        stage("2", c.dj, QStringLiteral("盒"), "1", id);
    }
    ASSERT_TRUE(post().Ok());
    n = 0;
    for (const auto& c : cases) {
        const QString id = QStringLiteral("G%1").arg(++n);
        EXPECT_EQ(value(QStringLiteral("select tcje from StockChange where id = :v0 and P_ID = :v1"), {m_sheet.id, id}),
                  M(c.tcje))
            << "mode " << c.mode << " at " << c.dj;
    }
}

// The header negates the amounts; the customer's balance falls by the owed amount; the refund is a
// KhFk row only when there is one; the posting writes no log row.
TEST_F(ReturnPostingTest, HeaderBalanceAndRefund)
{
    goods(QStringLiteral("加权平均法"));
    stock("10", "5");
    stage("2", "12");
    m_sheet.remark = QStringLiteral("退回");
    ASSERT_TRUE(post().Ok()); // refund = due
    auto h = open(QStringLiteral("select * from PJ_CK where id = :v0"), {m_sheet.id});
    ASSERT_EQ(h->RecordCount(), 1);
    EXPECT_EQ(h->FieldByName("dj_zt").AsInteger(), 2);
    EXPECT_EQ(h->FieldByName("YS_je").AsCurrency(), M("-24"));
    EXPECT_EQ(h->FieldByName("SS_je").AsCurrency(), M("-24"));
    EXPECT_EQ(h->FieldByName("FK_xj").AsCurrency(), M("-24"));
    EXPECT_EQ(h->FieldByName("YH_je").AsCurrency(), M("0"));
    EXPECT_EQ(h->FieldByName("XS_CB").AsCurrency(), M("-10"));
    EXPECT_EQ(h->FieldByName("sm").AsString(), QStringLiteral("退货:[现金]付款给[仁和诊所]24.00元"));
    EXPECT_EQ(h->FieldByName("bz").AsString(), QStringLiteral("退回"));
    EXPECT_EQ(value(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K001'")), M("50"));
    auto fk = open(QStringLiteral("select Fk_je, zt from KhFk where Fk_ID = :v0"), {m_sheet.id});
    ASSERT_EQ(fk->RecordCount(), 1);
    EXPECT_EQ(fk->FieldByName("Fk_je").AsCurrency(), M("-24"));
    EXPECT_EQ(fk->FieldByName("zt").AsInteger(), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from UseLog")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_Table where id = :v0"), {m_sheet.id}), 0);

    // Nothing refunded, a discount of 4: the balance falls by 20, no money row.
    m_sheet.id = QStringLiteral("XT20261214-01-0002");
    stage("2", "12");
    ASSERT_TRUE(post("0", "4").Ok());
    EXPECT_EQ(value(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K001'")), M("30"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from KhFk where Fk_ID = :v0"), {m_sheet.id}), 0);
    EXPECT_EQ(value(QStringLiteral("select YH_je from PJ_CK where id = :v0"), {m_sheet.id}), M("-4"));
    EXPECT_EQ(value(QStringLiteral("select Part_SL from Stock where P_ID = 'G'")), M("14"));
}

// A return taken from a sale marks it returned; a second one is refused, and so is a return of more
// than the sale moved of a goods (all its lines together). Refusals write nothing.
TEST_F(ReturnPostingTest, TheSourceSaleIsMarkedBoundedAndReturnedOnce)
{
    goods(QStringLiteral("加权平均法"));
    stock("10", "5");
    postedSale(QStringLiteral("CK-1"), "3");
    m_sheet.sourceSaleId = QStringLiteral("CK-1");

    stage("2");
    stage("15", "1.2", QStringLiteral("片")); // 1.5 盒: 3.5 in all
    docs::PostingOutcome o = post();
    EXPECT_EQ(o.kind, docs::PostingOutcome::Refused);
    EXPECT_EQ(o.message, QStringLiteral("下列药品退货数量大于销售数量，不能过账：\r商品编码：G  销售数量：3  退货数量：3.5\r"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from StockChange where Zt = 5")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_Table where id = :v0"), {m_sheet.id}), 2);

    exec(QStringLiteral("delete from T_Table where id = :v0 and T_P_Unit = '片'"), {m_sheet.id});
    stage("10", "1.2", QStringLiteral("片")); // 3 in all
    o = post();
    ASSERT_TRUE(o.Ok()) << o.message.toStdString();
    EXPECT_EQ(count(QStringLiteral("select th_zt from PJ_CK where id = 'CK-1'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Doc_SourceTaken where doc_id = :v0 and source_id = 'CK-1'"
                                   " and kind = 2 and sl = 1"),
                    {m_sheet.id}),
              1);

    m_sheet.id = QStringLiteral("XT20261214-01-0002");
    stage("1");
    o = post();
    EXPECT_EQ(o.kind, docs::PostingOutcome::Refused);
    EXPECT_EQ(o.message, QStringLiteral("该单据已经退过货了，请选择其它单据！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from PJ_CK where id = :v0"), {m_sheet.id}), 0);
}

// A failure at the header rolls the stock and the rows back and keeps the staged lines.
TEST_F(ReturnPostingTest, AFailingHeaderWritesNothing)
{
    goods(QStringLiteral("加权平均法"));
    stock("10", "5");
    // The header's row is refused by the server (as a number taken meanwhile would be).
    exec(QStringLiteral("create function refuse_header() returns trigger language plpgsql as $$"
                        " begin raise exception '单据号已经存在'; end $$"));
    exec(QStringLiteral("create trigger refuse_header before insert on PJ_CK for each row"
                        " execute function refuse_header()"));
    stage("2");
    const docs::PostingOutcome o = post();
    EXPECT_EQ(o.kind, docs::PostingOutcome::Failed);
    EXPECT_TRUE(o.message.contains(QStringLiteral("已经存在"))) << o.message.toStdString();
    EXPECT_EQ(value(QStringLiteral("select Part_SL from Stock where P_ID = 'G'")), M("10"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from StockChange")), 0);
    EXPECT_EQ(value(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K001'")), M("50"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_Table where id = :v0"), {m_sheet.id}), 1);
}

// The returned goods are a lot: a later sale of goods costed first in, first out takes from it, at
// the cost at which the goods left (the stock cost 5), not at the 12 they were sold and returned at.
TEST_F(ReturnPostingTest, AReturnedLotIsConsumedByALaterSaleAtItsCost)
{
    goods(QStringLiteral("先进先出法"));
    stock("0", "5");
    stage("2", "12");
    ASSERT_TRUE(post().Ok());
    const int lot = scalar(QStringLiteral("select Auto_ID from StockChange where id = :v0"), {m_sheet.id}).toInt();
    EXPECT_EQ(value(QStringLiteral("select T_SL from StockChange where Auto_ID = :v0"), {lot}), M("2"));

    sale::SaleSheet s;
    s.id = QStringLiteral("CK20261214-01-0001");
    s.date = QDate(2026, 12, 14);
    s.customerId = QStringLiteral("K001");
    s.customerName = QStringLiteral("仁和诊所");
    s.warehouse = kReturnWarehouse;
    s.employee = QStringLiteral("王芳");
    s.settlement = QStringLiteral("现金");
    docs::DocLine l;
    l.P_ID = QStringLiteral("G");
    l.sl = M("2");
    l.dj = M("15");
    l.T_P_Unit = QStringLiteral("盒");
    docs::StageLine(s.id, CurrentUserName, l);
    s.due = s.received = M("30");
    sale::SalePosting sale(s, {}, {});
    const docs::PostingOutcome o = sale.Post();
    ASSERT_TRUE(o.Ok()) << o.message.toStdString();
    EXPECT_EQ(value(QStringLiteral("select T_SL from StockChange where Auto_ID = :v0"), {lot}), M("0"));
    EXPECT_EQ(value(QStringLiteral("select Cb from StockChange where id = :v0"), {s.id}), M("5"));
}

// A return parked as a pending sheet, taken over and posted consumes the sheet.
TEST_F(ReturnPostingTest, APendingReturnSheetIsConsumedByThePosting)
{
    goods(QStringLiteral("加权平均法"));
    stock("10", "5");
    docs::SheetKind k;
    k.prefix = QStringLiteral("XT");
    k.numberKind = 5;
    k.sheetKind = 5;
    docs::DocumentSheet parked(k);
    parked.Start(m_sheet.date);
    docs::DocLine l;
    l.P_ID = QStringLiteral("G");
    l.sl = M("3");
    l.dj = M("12");
    l.T_P_Unit = QStringLiteral("盒");
    parked.AddLine(l);
    docs::SheetHeader h;
    h.partyId = QStringLiteral("K001");
    h.warehouse = kReturnWarehouse;
    const QString pending = parked.Park(h);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TempSheet where id = :v0 and Zt = 5"), {pending}), 1);

    docs::DocumentSheet taking(k);
    taking.Start(m_sheet.date);
    docs::PrepareTakeOver(CurrentUserName, pending, docs::TakeOverSource::PendingSheet);
    taking.TakeOverSheet(pending);
    EXPECT_EQ(count(QStringLiteral("select t_id from T_Table where id = :v0"), {taking.Number()}), 0);
    m_sheet.id = taking.Number();
    m_sheet.pendingSheetId = taking.TempId();
    ASSERT_TRUE(post().Ok());
    EXPECT_EQ(count(QStringLiteral("select min(SaveZT) from TempSheet where id = :v0"), {pending}), 1);
}

} // namespace

// A return of a named sale: goods costed by weighted average come back at the stock's cost, which
// stays as it is, so that the stock is worth what its cost says; goods costed first in, first out
// come back at what the sale took them out at (the lot they make carries it). The sale took 4 at
// 5.00; a purchase of 10 at 8.00 since made the average 6.875 over 16.
TEST_F(ReturnPostingTest, AReturnOfANamedSaleIsCostedByTheGoodsCostingMethod)
{
    const struct {
        const char* costing;
        const char* cb;
        const char* stockCost;
        // First in, first out: the one lot, the return's 2 x 5.00 = 10.00 over 2 = 5.
    } cases[] = {{"加权平均法", "6.875", "6.875"}, {"先进先出法", "5", "5"}};
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        exec(QStringLiteral("delete from PartBasic"));
        exec(QStringLiteral("delete from Stock"));
        exec(QStringLiteral("delete from StockChange")); // no lot of the case before
        goods(QString::fromUtf8(c.costing));
        const QString saleId = QStringLiteral("CK20261201-01-000%1").arg(n);
        postedSale(saleId, "4");
        stock("16", "6.875");
        m_sheet.id = QStringLiteral("XT20261214-01-000%1").arg(n);
        m_sheet.sourceSaleId = saleId;
        stage("2", "12");
        const docs::PostingOutcome o = post();
        ASSERT_TRUE(o.Ok()) << c.costing << o.message.toStdString();
        EXPECT_EQ(returnRow()->FieldByName("Cb").AsCurrency(), M(c.cb)) << c.costing;
        EXPECT_EQ(value(QStringLiteral("select Part_SL from Stock where P_ID = 'G'")), M("18")) << c.costing;
        EXPECT_EQ(value(QStringLiteral("select Part_CB from Stock where P_ID = 'G'")), M(c.stockCost)) << c.costing;
    }
}
