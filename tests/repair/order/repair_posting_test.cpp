// Posting a repair order: the part situations (stock row or none, second unit, fraction, first in,
// first out), the service lines, the header with its money, the checks before the posting, and
// all or nothing with the staged lines kept.

#include "core/db/TRmoHelper.h"
#include "core/docs/DocumentSheet.h"
#include "core/docs/RedReversal.h"
#include "tests/repair/order/RepairFixture.h"

using namespace repairtest;

namespace {

class RepairPostingTest : public RepairTest {};

TEST_F(RepairPostingTest, PartLinesLeaveStockAndTakeLotsAsASaleDoes)
{
    // Each case sells one line of P1 from 10 in stock at cost 8, or from no stock row at all. Five
    // 只 are 0.5 个, which leaves 9.5, and one 只 costs 8 / 10 = 0.8.
    struct Case {
        const char* what;
        const char* costing;
        bool stockRow;
        const char* sl;
        const char* dj;
        const char* unit;
        // expected
        const char* stockAfter;
        const char* cb;      // per line unit
        const char* unitSl;  // base quantity
        const char* kcSl;
        const char* lotLeft; // "" : no lot
    };
    // The first-in-first-out case gives the lot a price of 6 and the stock row a cost of 8, so the
    // expected cost of 6 can only come from the lot.
    const Case cases[] = {
        {"stock row: its cost", "移动加权平均", true, "2", "15", "个", "8", "8", "2", "8", ""},
        {"no stock row: below zero at the last known cost", "移动加权平均", false, "2", "15", "个", "-2", "7", "2", "-2", ""},
        {"second unit: a tenth of the base unit", "移动加权平均", true, "5", "2", "只", "9.5", "0.8", "0.5", "9.5", ""},
        {"a fraction moves as staged", "移动加权平均", true, "2.6", "15", "个", "7.4", "8", "2.6", "7.4", ""},
        {"first in, first out: the lot's price", "先进先出法", true, "2", "15", "个", "8", "6", "2", "8", "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case posts under the same number from m_h, and a number posts only once, so the
        // rows of the previous case have to go first.
        exec(QStringLiteral("delete from PartBasic; delete from Stock; delete from StockChange; delete from T_Table;"
                            " delete from PJ_CK; delete from KhFk"));
        // The last purchase price of 7 is the cost expected when there is no stock row; the other
        // cases must show 8, 0.8 or 6 instead.
        goods(QStringLiteral("P1"), QString::fromUtf8(c.costing), "0", "7");
        if (c.stockRow) stock(QStringLiteral("P1"), "10", "8");
        // An empty lotLeft means that no lot is created; 0 then stands for none and skips the lot
        // check below.
        const int lotId = *c.lotLeft ? lot(QStringLiteral("P1"), "6", "10") : 0;
        part(QStringLiteral("P1"), c.sl, c.dj, QString::fromUtf8(c.unit));
        amounts();
        const docs::PostingOutcome out = post();
        ASSERT_TRUE(out.Ok()) << qPrintable(out.message);

        EXPECT_EQ(stockOf(QStringLiteral("P1")), M(c.stockAfter));
        // The lot sits in the same table under the number RK-1, so selecting by the order's number
        // finds the sold line alone.
        auto row = open(QStringLiteral("select * from StockChange where id = :v0"), {m_h.id});
        ASSERT_EQ(row->RecordCount(), 1);
        EXPECT_EQ(row->FieldByName("Zt").AsInteger(), 6);
        EXPECT_EQ(row->FieldByName("Ztsm").AsString(), QStringLiteral("维修销售"));
        EXPECT_EQ(row->FieldByName("Sl").AsCurrency(), M(c.sl));
        EXPECT_EQ(row->FieldByName("Dj").AsCurrency(), M(c.dj));
        EXPECT_EQ(row->FieldByName("Cb").AsCurrency(), M(c.cb));
        EXPECT_EQ(row->FieldByName("Unit_SL").AsCurrency(), M(c.unitSl));
        // KC_sl is the stock balance after the line, in base units, so it equals stockAfter in
        // each case.
        EXPECT_EQ(row->FieldByName("KC_sl").AsCurrency(), M(c.kcSl));
        EXPECT_EQ(row->FieldByName("wx_zt").AsInteger(), 0);
        EXPECT_EQ(row->FieldByName("DW_ID").AsString(), QStringLiteral("K001"));
        EXPECT_EQ(row->FieldByName("Personnel_Name").AsString(), QStringLiteral("王芳"));
        EXPECT_EQ(row->FieldByName("InvoiceNO").AsString(), QStringLiteral("FP01"));
        if (lotId) {
            // T_SL is the open quantity of the lot: 10 less the 2 sold leaves 8.
            EXPECT_EQ(value(QStringLiteral("select T_SL from StockChange where Auto_ID = :v0"), {lotId}), M(c.lotLeft));
        }
        // The cost of sales is the line's cost × its quantity; the parts total is what the line moved.
        EXPECT_EQ(value(QStringLiteral("select XS_CB from PJ_CK where id = :v0"), {m_h.id}),
                  (M(c.cb) * M(c.sl)).Rounded(4));
        // For the second unit the line counts in its own unit: 5 × 2 = 10.00 for the parts, and 5
        // × 0.8 = 4 for the cost above.
        EXPECT_EQ(value(QStringLiteral("select pj_je from PJ_CK where id = :v0"), {m_h.id}),
                  (M(c.dj) * M(c.sl)).Rounded(2));
        // A successful posting uses up the staged lines; a failed or refused one keeps them, as
        // later tests check.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table where id = :v0"), {m_h.id}).toInt(), 0);
    }
}

TEST_F(RepairPostingTest, ServiceLinesCarryFeeMechanicAndCommissionAndMoveNoStock)
{
    // A goods whose code equals the service item's code: the service line leaves its stock alone.
    goods(QStringLiteral("R01"));
    // With 0 in stock and a cost of 3, a service line mistaken for a part would show at once, as a
    // stock of -1.5 and a cost that is not 0.
    stock(QStringLiteral("R01"), "0", "3");
    goods(QStringLiteral("P1"));
    stock(QStringLiteral("P1"), "10", "10");
    part(QStringLiteral("P1"), "2", "15");
    // The 1.5 hours at 30 give the fee of 45 that is passed in; the fee column is what the labour
    // total sums.
    service(QStringLiteral("R01"), "1.5", "30", "45");
    amounts();
    { const docs::PostingOutcome o = post(); ASSERT_TRUE(o.Ok()) << qPrintable(o.message); }

    EXPECT_EQ(stockOf(QStringLiteral("R01")), M("0"));
    auto s = open(QStringLiteral("select * from StockChange where id = :v0 and wx_zt = 1"), {m_h.id});
    ASSERT_EQ(s->RecordCount(), 1);
    EXPECT_EQ(s->FieldByName("Zt").AsInteger(), 6);
    EXPECT_EQ(s->FieldByName("Ztsm").AsString(), QStringLiteral("维修项目"));
    EXPECT_EQ(s->FieldByName("P_ID").AsString(), QStringLiteral("R01"));
    EXPECT_EQ(s->FieldByName("Dj").AsCurrency(), M("30"));
    EXPECT_EQ(s->FieldByName("Sl").AsCurrency(), M("1.5"));
    EXPECT_EQ(s->FieldByName("ze").AsCurrency(), M("45"));
    // Cost, balance and base quantity are all 0 on a service row, so sums over the ledger's
    // quantities or costs are not moved by it.
    EXPECT_EQ(s->FieldByName("Cb").AsCurrency(), M("0"));
    EXPECT_EQ(s->FieldByName("KC_sl").AsCurrency(), M("0"));
    // The mechanic has a column of its own; on the part rows, Personnel_Name holds the handler
    // from the header.
    EXPECT_EQ(s->FieldByName("Personnel_Name_wx").AsString(), QStringLiteral("李师傅"));
    // The commission is the item's 5 as it stands, not multiplied by the 1.5 hours.
    EXPECT_EQ(s->FieldByName("tc").AsCurrency(), M("5"));
    EXPECT_EQ(s->FieldByName("Unit_SL").AsCurrency(), M("0"));
    // Two units costing 10.00 and a service: the cost of sales is 20.00.
    auto h = open(QStringLiteral("select * from PJ_CK where id = :v0"), {m_h.id});
    EXPECT_EQ(h->FieldByName("XS_CB").AsCurrency(), M("20"));
    EXPECT_EQ(h->FieldByName("pj_je").AsCurrency(), M("30"));
    EXPECT_EQ(h->FieldByName("wx_je").AsCurrency(), M("45"));
    // The total due is the 30 for parts plus the 45 for labour, with no other charge.
    EXPECT_EQ(h->FieldByName("YS_je").AsCurrency(), M("75"));
}

// A box of three taken piece by piece, as a sale takes it: the stock row and the lot move on the grid
// of the pieces and end at exactly nothing, not at what three rounded thirds leave.
TEST_F(RepairPostingTest, ABoxOfThreeTakenPieceByPieceEndsAtExactlyNothing)
{
    // Both costing methods run the same steps, because the stock row moves under either, while the
    // lot's remainder is checked for first in, first out.
    for (const char* costing : {"移动加权平均", "先进先出法"}) {
        SCOPED_TRACE(costing);
        // Lot_Taken is emptied as well, so takes recorded in the first round cannot be counted in
        // the second.
        exec(QStringLiteral("delete from PartBasic; delete from Stock; delete from StockChange; delete from T_Table;"
                            " delete from PJ_CK; delete from KhFk; delete from Lot_Taken"));
        goods(QStringLiteral("P1"), QString::fromUtf8(costing));
        // goods() writes 10 pieces to the unit; three makes a piece a fraction that four decimals
        // cannot hold exactly.
        exec(QStringLiteral("update PartBasic set Unit_Connec = 3 where P_ID = 'P1'"));
        stock(QStringLiteral("P1"), "1", "9");
        const int lotId = lot(QStringLiteral("P1"), "9", "1");
        // Three separate lines rather than one of three, so that the rounding of each step could
        // add up.
        for (int i = 0; i < 3; ++i)
            part(QStringLiteral("P1"), "1", "4", QStringLiteral("只"));
        amounts();
        { const docs::PostingOutcome o = post(); ASSERT_TRUE(o.Ok()) << qPrintable(o.message); }

        EXPECT_EQ(stockOf(QStringLiteral("P1")), M("0"));
        auto rows = open(QStringLiteral("select string_agg(Unit_SL || '/' || KC_sl, ' ' order by Auto_ID) as moved"
                                        " from StockChange where id = :v0"),
                         {m_h.id});
        // The balances are 1 - 1/3 = 0.6667, 1 - 2/3 = 0.3333 and 0. Taking off the rounded 0.3333
        // each time would give 0.6667, 0.3334 and 0.0001, which is why the text is compared digit
        // by digit.
        EXPECT_EQ(rows->FieldByName("moved").AsString().toStdString(), "0.3333/0.6667 0.3333/0.3333 0.3333/0.0000");
        if (QString::fromUtf8(costing) == kCostingFifo) {
            EXPECT_EQ(value(QStringLiteral("select T_SL from StockChange where Auto_ID = :v0"), {lotId}), M("0"));
        }
    }
}

// An order of many lines, some of one goods: every line moves the stock its earlier lines left, the
// ledger rows keep the staging order (parts, then services), and the lots a line took are recorded
// on that line's own row.
TEST_F(RepairPostingTest, ManyLinesKeepTheirOrderTheRunningStockAndTheirOwnLotTakes)
{
    // Four goods cover the combinations: P1 at its stock cost, P2 and P4 from lots, P3 without a
    // stock row. P1, P2 and P3 each come twice with other lines between, so a balance must be
    // carried over and not read once per line.
    goods(QStringLiteral("P1"));
    stock(QStringLiteral("P1"), "10", "8");
    goods(QStringLiteral("P2"), QStringLiteral("先进先出法"));
    stock(QStringLiteral("P2"), "10", "6");
    const int lot2 = lot(QStringLiteral("P2"), "6", "10");
    goods(QStringLiteral("P3"), QStringLiteral("移动加权平均"), "0", "7"); // no stock row: at its last cost
    goods(QStringLiteral("P4"), QStringLiteral("先进先出法"));
    stock(QStringLiteral("P4"), "5", "9");
    const int lot4 = lot(QStringLiteral("P4"), "9", "5");
    part(QStringLiteral("P2"), "2", "15");
    // The service is staged second on purpose; its ledger row is still expected last, after all
    // the parts.
    service(QStringLiteral("R01"), "1", "30", "30");
    exec(QStringLiteral("update T_Table set Personnel_Name = null where wx_zt = 1")); // no mechanic named
    part(QStringLiteral("P1"), "3", "15");
    part(QStringLiteral("P3"), "1", "15");
    part(QStringLiteral("P1"), "2", "15");
    part(QStringLiteral("P4"), "1", "15");
    part(QStringLiteral("P3"), "2", "15");
    part(QStringLiteral("P2"), "1", "15");
    amounts();
    { const docs::PostingOutcome o = post(); ASSERT_TRUE(o.Ok()) << qPrintable(o.message); }

    // One expected ledger row, in the order of Auto_ID; the quantities of the lines are in base
    // units here.
    struct Row {
        const char* goods;
        const char* sl;
        const char* cb;
        const char* kcSl;
        const char* lotSl; // "" : NULL
        int lot;           // the lot its take names; 0 : none
    };
    // The running balances are 10 - 2 = 8 and then 7 for P2, 10 - 3 = 7 and then 5 for P1, and -1
    // and then -3 for P3. The lot ids are only known at run time, which is why they are variables
    // in this table.
    const Row rows[] = {
        {"P2", "2", "6", "8", "2", lot2},  {"P1", "3", "8", "7", "", 0},  {"P3", "1", "7", "-1", "", 0},
        {"P1", "2", "8", "5", "", 0},      {"P4", "1", "9", "4", "1", lot4}, {"P3", "2", "7", "-3", "", 0},
        {"P2", "1", "6", "7", "1", lot2},  {"R01", "1", "0", "0", "0", 0},
    };
    // The subquery joins the takes of each row as lot:quantity, so a take recorded on the wrong
    // line shows up in two rows. Where there are none it yields NULL, which is compared as an
    // empty string.
    auto got = open(QStringLiteral("select s.*, (select string_agg(Lot_ID || ':' || SL, ',') from Lot_Taken t"
                                   " where t.Auto_ID = s.Auto_ID) as takes"
                                   " from StockChange s where s.id = :v0 order by s.Auto_ID"),
                    {m_h.id});
    // This has to be an ASSERT, because the loop below steps through the result once for each
    // expected row.
    ASSERT_EQ(got->RecordCount(), int(std::size(rows)));
    got->First();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.goods);
        const bool service = QLatin1String(r.goods) == QLatin1String("R01");
        EXPECT_EQ(got->FieldByName("P_ID").AsString(), QString::fromLatin1(r.goods));
        EXPECT_EQ(got->FieldByName("wx_zt").AsInteger(), service ? 1 : 0);
        EXPECT_EQ(got->FieldByName("Sl").AsCurrency(), M(r.sl));
        EXPECT_EQ(got->FieldByName("Cb").AsCurrency(), M(r.cb));
        EXPECT_EQ(got->FieldByName("KC_sl").AsCurrency(), M(r.kcSl));
        // An empty string asks for NULL and "0" asks for a stored zero: the parts without lots
        // have NULL, while the service row has 0.
        EXPECT_EQ(got->FieldByName("Lot_SL").IsNull(), !*r.lotSl);
        if (*r.lotSl) {
            EXPECT_EQ(got->FieldByName("Lot_SL").AsCurrency(), M(r.lotSl));
        }
        // Each take here is served by a single lot, so one pair with the whole line quantity is
        // expected, such as the lot's id followed by 2.
        EXPECT_EQ(got->FieldByName("takes").AsString(),
                  r.lot ? QStringLiteral("%1:%2").arg(r.lot).arg(M(r.sl).ToSqlText()) : QString());
        // This holds for the service row as well, since its mechanic was set to NULL: no name
        // stays NULL and does not become the handler's.
        EXPECT_EQ(got->FieldByName("Personnel_Name_wx").IsNull(), true);
        // The eleventh character is the space before the time; the day comes from the header, and
        // the time itself is not checked.
        EXPECT_EQ(got->FieldByName("Date_Time").AsString().left(11), QStringLiteral("2026-12-14 "));
        EXPECT_EQ(got->FieldByName("InvoiceNO").AsString(), QStringLiteral("FP01"));
        got->Next();
    }
    // The final stock must agree with the last balance in the ledger for each of the goods.
    for (const auto& [id, left] : {std::pair{"P1", "5"}, {"P2", "7"}, {"P3", "-3"}, {"P4", "4"}})
        EXPECT_EQ(stockOf(QString::fromLatin1(id)), M(left)) << id;
    // P3 had no stock row before, so this row came from the posting, with the last purchase price
    // as its cost.
    EXPECT_EQ(value(QStringLiteral("select Part_CB from Stock where P_ID = 'P3'")), M("7"));
    // Two lines drew on this lot, 2 and then 1, so 10 goes down to 7; the other lot gave 1 of its
    // 5.
    EXPECT_EQ(value(QStringLiteral("select T_SL from StockChange where Auto_ID = :v0"), {lot2}), M("7"));
    EXPECT_EQ(value(QStringLiteral("select T_SL from StockChange where Auto_ID = :v0"), {lot4}), M("4"));
    // The sum over the parts is 3 × 6 + 5 × 8 + 3 × 7 + 1 × 9 = 88, and the service adds nothing.
    EXPECT_EQ(value(QStringLiteral("select XS_CB from PJ_CK where id = :v0"), {m_h.id}), M("88"));
    // The kept monthly figure counts the parts and not the service.
    EXPECT_EQ(value(QStringLiteral("select coalesce(sum(sl), 0) from StockChange_Month where ym = '2026-12'"
                                   " and P_ID = 'P1'")),
              M("-5"));
    // P1 counts as -(3 + 2) = -5 for the month, whereas the service must have no monthly row, not
    // even one of zero.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockChange_Month where P_ID = 'R01'")).toInt(), 0);
}

TEST_F(RepairPostingTest, TheHeaderTheMoneyAndTheCustomersDebt)
{
    // Each case fixes received or owed, or neither, and lists what must follow in the header, the
    // customer's balance and the payment row.
    struct Case {
        const char* what;
        std::optional<const char*> received; // nullopt: follows the total
        std::optional<const char*> owed;     // typed by hand
        const char* discount;
        bool repaymentTicked;
        // expected
        const char* ss;
        // The debt is total - received - discount: 100 - 0 - 5 = 95 and 100 - 40 - 10 = 50. With
        // 20 typed as owed, the received amount is the one worked out: 100 - 5 - 20 = 75.
        const char* debt;
        // A payment row is expected when money came in; with nothing received there is none, even
        // though a discount was given.
        bool khfk;
        // The repayment date needs both a tick and a debt: it is empty when all is paid although
        // ticked, and empty when 50 is owed but not ticked.
        const char* hkDate;
    };
    // total 100 (parts 60 + labour 30 + other 10)
    const Case cases[] = {
        {"all received", std::nullopt, std::nullopt, "0", true, "100", "0", true, ""},
        {"nothing received: the rest is owed", "0", std::nullopt, "5", true, "0", "95", false, "2027-01-14"},
        {"part received", "40", std::nullopt, "10", false, "40", "50", true, ""},
        {"owed typed: received follows", std::nullopt, "20", "5", true, "75", "20", true, "2027-01-14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The posting adds to C_Money, so it goes back to 0 to keep one case's debt out of the
        // next.
        exec(QStringLiteral("delete from PartBasic; delete from Stock; delete from StockChange; delete from T_Table;"
                            " delete from PJ_CK; delete from KhFk; update CustomerBasic set C_Money = 0"));
        goods(QStringLiteral("P1"));
        stock(QStringLiteral("P1"), "10", "8");
        part(QStringLiteral("P1"), "4", "15");
        service(QStringLiteral("R01"), "1", "30", "30");
        // Built here and not through amounts(), which has no way to type an owed amount.
        repair::RepairAmounts a;
        a.SetParts(M("60"));
        a.SetLabour(M("30"));
        a.SetOther(M("10"));
        if (c.received) a.SetReceived(M(*c.received));
        a.SetDiscount(M(c.discount));
        // The owed amount comes last, because it sets the received amount from the total and the
        // discount; a discount entered afterwards would change the debt again.
        if (c.owed) a.SetOwed(M(*c.owed));
        m_h.amounts = a.Values();
        // m_h lives through the whole loop, so the tick is written in every case and not only
        // where it is true.
        m_h.repaymentTicked = c.repaymentTicked;
        { const docs::PostingOutcome o = post(); ASSERT_TRUE(o.Ok()) << qPrintable(o.message); }

        auto h = open(QStringLiteral("select * from PJ_CK where id = :v0"), {m_h.id});
        ASSERT_EQ(h->RecordCount(), 1);
        EXPECT_EQ(h->FieldByName("dj_zt").AsInteger(), 4);
        EXPECT_TRUE(h->FieldByName("Date_Time").AsString().startsWith(QStringLiteral("2026-12-14 ")));
        EXPECT_EQ(h->FieldByName("C_id").AsString(), QStringLiteral("K001"));
        EXPECT_EQ(h->FieldByName("C_Name").AsString(), QStringLiteral("张三"));
        EXPECT_EQ(h->FieldByName("W_Name").AsString(), kW);
        EXPECT_EQ(h->FieldByName("YS_je").AsCurrency(), M("100"));
        // The received amount stands in two columns, SS_je and SS, and the discount likewise in
        // YH_je and YH; all four have to be written.
        EXPECT_EQ(h->FieldByName("SS_je").AsCurrency(), M(c.ss));
        EXPECT_EQ(h->FieldByName("SS").AsCurrency(), M(c.ss));
        EXPECT_EQ(h->FieldByName("YH_je").AsCurrency(), M(c.discount));
        EXPECT_EQ(h->FieldByName("YH").AsCurrency(), M(c.discount));
        EXPECT_EQ(h->FieldByName("yfk_je").AsCurrency(), M("0"));
        // Checked apart from the amount, so that a stored zero is told from a NULL.
        EXPECT_FALSE(h->FieldByName("yfk_je").IsNull());
        EXPECT_EQ(h->FieldByName("Settlement").AsString(), QStringLiteral("现金"));
        // The text names the money received, not the total, with two decimals: 75 becomes 75.00.
        EXPECT_EQ(h->FieldByName("sm").AsString(),
                  QStringLiteral("维修销售:[现金]收款于[张三]%1元").arg(M(c.ss).ToString(2)));
        EXPECT_EQ(h->FieldByName("HK_Date_Time").AsString(), QString::fromUtf8(c.hkDate));
        EXPECT_EQ(h->FieldByName("CarNO").AsString(), QStringLiteral("浙A12345"));
        EXPECT_EQ(h->FieldByName("CType").AsString(), QStringLiteral("大众朗逸"));
        EXPECT_EQ(h->FieldByName("Linkman").AsString(), QStringLiteral("张先生"));
        EXPECT_EQ(h->FieldByName("Tel").AsString(), QStringLiteral("13800000000"));
        EXPECT_EQ(h->FieldByName("JC_Date_Time").AsString(), QStringLiteral("2026-12-15"));
        EXPECT_EQ(h->FieldByName("Other_je").AsCurrency(), M("10"));
        EXPECT_EQ(h->FieldByName("pj_je").AsCurrency(), M("60"));
        EXPECT_EQ(h->FieldByName("wx_je").AsCurrency(), M("30"));
        EXPECT_EQ(h->FieldByName("bz").AsString(), QStringLiteral("换机油"));
        EXPECT_EQ(h->FieldByName("U_Name").AsString(), QStringLiteral("admin"));

        // The balance takes the debt after the discount, so it matches the owed amount in the
        // header.
        EXPECT_EQ(value(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K001'")), M(c.debt));
        auto k = open(QStringLiteral("select * from KhFk where Fk_ID = :v0"), {m_h.id});
        ASSERT_EQ(k->RecordCount(), c.khfk ? 1 : 0);
        if (c.khfk) {
            // The payment row carries what was received, and its Fk_ID and FkTo_ID both hold the
            // order's number.
            EXPECT_EQ(k->FieldByName("Fk_je").AsCurrency(), M(c.ss));
            EXPECT_EQ(k->FieldByName("FkTo_ID").AsString(), m_h.id);
            EXPECT_EQ(k->FieldByName("zt").AsInteger(), 1);
            EXPECT_EQ(k->FieldByName("Yh_je").AsCurrency(), M(c.discount));
            EXPECT_EQ(k->FieldByName("Settlement").AsString(), QStringLiteral("现金"));
            EXPECT_EQ(k->FieldByName("Personnel_Name").AsString(), QStringLiteral("王芳"));
        }
        // No operation-log row.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseLog")).toInt(), 0);
    }
}

TEST_F(RepairPostingTest, ShortageAndMinimumPriceAreAskedBeforeTheTransactionAndCountPartsOnly)
{
    struct Case {
        const char* what;
        // The flags in order: whether stock may go below zero, whether to ask when it would, and
        // whether to ask about a price below the minimum.
        repair::RepairSettings settings;
        QStringList answers;
        bool posted;
        const char* refusal; // prefix of the refusal; "" none
        // An answer of No stops the posting without a refusal text, so the number of questions
        // tells that case from the refusal.
        int questions;
    };
    const Case cases[] = {
        {"negative stock not allowed: refused", {false, false, false}, {}, false, "下列配件库存数量小于销售数量。\r", 0},
        {"allowed, no warning: posts without a question", {true, false, false}, {}, true, "", 0},
        {"warning answered No", {true, true, false}, {"no"}, false, "", 1},
        {"warning answered Yes", {true, true, false}, {"yes"}, true, "", 1},
        {"minimum price answered No", {true, false, true}, {"no"}, false, "", 1},
        {"both answered Yes", {true, true, true}, {"yes", "yes"}, true, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The header count below runs over the whole table, so a header left from an earlier case
        // would falsify it.
        exec(QStringLiteral("delete from PartBasic; delete from Stock; delete from StockChange; delete from T_Table;"
                            " delete from PJ_CK"));
        // P1 fails both checks at once: 2 are sold with 1 in stock, at 15 against a minimum of 20.
        // The settings alone decide which check speaks.
        goods(QStringLiteral("P1"), QStringLiteral("移动加权平均"), "20");
        stock(QStringLiteral("P1"), "1", "8");
        // No stock row: never listed. A service whose code is a goods code short of stock: never listed.
        goods(QStringLiteral("P2"));
        // The minimum of 100 lies above the service's rate of 30 and the stock is 0, so either
        // check would name R01 if it looked at service lines.
        goods(QStringLiteral("R01"), QStringLiteral("移动加权平均"), "100");
        stock(QStringLiteral("R01"), "0", "1");
        part(QStringLiteral("P1"), "2", "15");
        part(QStringLiteral("P2"), "1", "15");
        service(QStringLiteral("R01"), "1", "30", "30");
        amounts();
        QStringList asked;
        bool inTransaction = false;
        QStringList answers = c.answers;
        // The posting is built here and not with post(), because the callback has to look at the
        // transaction at the moment of the question. It captures by reference, so the locals above
        // must outlive Post().
        repair::RepairPosting p(m_h, c.settings, [&](const QString& text) {
            asked << text;
            // Once true this stays true, so a later question outside a transaction cannot hide an
            // earlier one inside.
            inTransaction = inTransaction || RmoHelper->InTransaction();
            return !answers.isEmpty() && answers.takeFirst() == QLatin1String("yes");
        });
        const docs::PostingOutcome out = p.Post();
        EXPECT_EQ(out.Ok(), c.posted) << qPrintable(out.message);
        EXPECT_FALSE(inTransaction) << "a question inside the transaction";
        EXPECT_EQ(asked.size(), c.questions);
        if (*c.refusal) {
            // The whole text is compared, so P1 must be the only item listed; P2, which has no
            // stock row, may not appear.
            EXPECT_EQ(out.message, QString::fromUtf8(c.refusal) + QStringLiteral("配件编码：P1  库存数量：1  销售数量：2\r"));
        }
        for (const QString& q : asked) {
            EXPECT_FALSE(q.contains(QStringLiteral("R01"))) << qPrintable(q);
            EXPECT_FALSE(q.contains(QStringLiteral("P2"))) << qPrintable(q);
            EXPECT_FALSE(q.contains(QStringLiteral("更换机油"))) << qPrintable(q);
        }
        // The size test keeps last() from being called on an empty list. With both warnings on,
        // the price question is the second, so it is the last in either case.
        if (c.settings.warnBelowMinimumPrice && asked.size() == c.questions && c.questions > 0) {
            EXPECT_EQ(asked.last(), QStringLiteral("下列配件销售价低于最低售价，请确认是否继续过账？\r"
                                                   "配件名称：配件P1  最低售价：20.00元  本次售价：15.00元\r"));
        }
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_CK")).toInt(), c.posted ? 1 : 0);
        // The three staged lines, two parts and a service, are still there after a No or a
        // refusal, so the order can be corrected and posted again.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table where id = :v0"), {m_h.id}).toInt(),
                  c.posted ? 0 : 3);
    }
}

TEST_F(RepairPostingTest, AFailingLastStatementLeavesNothingAndTheLinesStaged)
{
    // First in, first out with a lot, so that the undoing has to cover the lot's remainder and not
    // only the stock row.
    goods(QStringLiteral("P1"), QStringLiteral("先进先出法"));
    stock(QStringLiteral("P1"), "10", "8");
    const int lotId = lot(QStringLiteral("P1"), "6", "10");
    part(QStringLiteral("P1"), "2", "15");
    service(QStringLiteral("R01"), "1", "30", "30");
    // A pending order of the number; the last statement (closing it) fails.
    exec(QStringLiteral("insert into TempSheet (id, P_ID, sl, dj, Zt, SaveZT, Date_Time) values (:v0, 'P1', 2, 15, 6, 0,"
                        " '2026-12-14')"),
         {m_h.id});
    // The trigger raises only when SaveZT becomes 1, so the insert above and every write before
    // the closing go through, and the failure comes when there is most to undo.
    exec(QStringLiteral("create function fail_close() returns trigger language plpgsql as $$ begin"
                        " if new.SaveZT = 1 then raise exception 'closing failed'; end if; return new; end $$"));
    exec(QStringLiteral("create trigger fail_close before update on TempSheet for each row execute function fail_close()"));
    // Receiving 50 of 60 would-be money, payment row and debt are both in play, so the checks for
    // 0 below mean that written rows were taken back.
    amounts(M("50"));
    const docs::PostingOutcome out = post();
    // Failed stands for an error while writing; a number that is already posted gives Refused
    // instead.
    EXPECT_EQ(out.kind, docs::PostingOutcome::Failed);
    EXPECT_TRUE(out.message.contains(QStringLiteral("closing failed"))) << qPrintable(out.message);

    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_CK")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from KhFk")).toInt(), 0);
    // The filter on Zt leaves out the lot, which lot() stores in the same table with Zt 2.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockChange where Zt = 6")).toInt(), 0);
    EXPECT_EQ(stockOf(QStringLiteral("P1")), M("10"));
    EXPECT_EQ(value(QStringLiteral("select T_SL from StockChange where Auto_ID = :v0"), {lotId}), M("10"));
    EXPECT_EQ(value(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K001'")), M("0"));
    // Both staged lines survive the failure, so the user loses no input and can post again.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table where id = :v0"), {m_h.id}).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select SaveZT from TempSheet where id = :v0"), {m_h.id}).toInt(), 0);
}

TEST_F(RepairPostingTest, PostingClosesThePendingOrderOfTheNumberAndANumberPostsOnce)
{
    goods(QStringLiteral("P1"));
    stock(QStringLiteral("P1"), "10", "8");
    part(QStringLiteral("P1"), "2", "15");
    service(QStringLiteral("R01"), "1", "30", "30");
    amounts();
    // Written straight into the amounts, without RepairAmounts, so the two must be set together:
    // nothing received means the whole total is owed.
    m_h.amounts.received = M("0");
    m_h.amounts.owed = m_h.amounts.total;
    // The save moves the staged lines into TempSheet, which the next check shows by finding none
    // left.
    repair::SaveRepairOrderTemp(m_h);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table where id = :v0"), {m_h.id}).toInt(), 0);
    // The take-over is prepared before the order is opened; opening then stages the lines again
    // under the order's own number, and without them there would be nothing to post.
    docs::PrepareTakeOver(QStringLiteral("admin"), m_h.id, docs::TakeOverSource::PendingSheet);
    repair::OpenPendingRepairOrder(QStringLiteral("WX-OTHER"), m_h.id, QStringLiteral("admin"));
    { const docs::PostingOutcome o = post(); ASSERT_TRUE(o.Ok()) << qPrintable(o.message); }
    // Closing marks the two rows, the part and the service, and does not delete them.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from TempSheet where id = :v0 and SaveZT = 1"), {m_h.id}).toInt(), 2);
    // What the order took off its pending order is kept for a reversal to give back.
    EXPECT_EQ(value(QStringLiteral("select coalesce(sum(sl), 0) from TempSheet where id = :v0"), {m_h.id}), M("0"));
    // The coalesce matters for the row of kind 3, which has no P_ID: a NULL would make its whole
    // text NULL, and string_agg would leave it out. Document and source are the same number, since
    // the order closes its own pending order.
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(kind || ':' || coalesce(P_ID, ''), ',' order by kind, P_ID)"
                                    " from Doc_SourceTaken where doc_id = :v0 and source_id = :v0"),
                     {m_h.id})
                  .toString()
                  .toStdString(),
              "1:P1,1:R01,3:");

    // The same number again: refused, naming the document, before anything is written.
    part(QStringLiteral("P1"), "1", "15");
    // A new line is staged and priced, so the number is the only reason left for a refusal.
    amounts();
    const docs::PostingOutcome again = post();
    EXPECT_EQ(again.kind, docs::PostingOutcome::Refused);
    EXPECT_EQ(again.message, QStringLiteral("单据 %1 已经保存过了，不能再保存一次。").arg(m_h.id));
    // The stock still shows the first posting alone, 10 - 2 = 8; the second line would have made
    // it 7.
    EXPECT_EQ(stockOf(QStringLiteral("P1")), M("8"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockChange where id = :v0"), {m_h.id}).toInt(), 2);
}

// A posted repair order reversed in red leaves stock, lots, the customer's debt and the money as
// they were before it, and its rows only in the archive.
TEST_F(RepairPostingTest, ARedReversalUndoesExactlyWhatThePostingWrote)
{
    exec(QStringLiteral("update CustomerBasic set C_Money = 0"));
    goods(QStringLiteral("P1"), QStringLiteral("先进先出法"));
    stock(QStringLiteral("P1"), "10", "6");
    const int lotId = lot(QStringLiteral("P1"), "6", "10");
    part(QStringLiteral("P1"), "3", "15");
    service(QStringLiteral("R01"), "1", "30", "30");
    // The total is 45 + 30 = 75, so receiving 50 leaves a debt of 25 and also writes a payment
    // row; the reversal has both to undo.
    amounts(M("50"));
    { const docs::PostingOutcome o = post(); ASSERT_TRUE(o.Ok()) << qPrintable(o.message); }
    // These are ASSERTs because the checks after the reversal prove nothing unless the posting has
    // moved stock, lot and debt first.
    ASSERT_EQ(stockOf(QStringLiteral("P1")), M("7"));
    ASSERT_EQ(value(QStringLiteral("select T_SL from StockChange where Auto_ID = :v0"), {lotId}), M("7"));
    ASSERT_EQ(value(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K001'")), M("25"));

    // The reversal is found by number and state, 6 being the Zt of the repair rows in the ledger.
    docs::RedReversal r(m_h.id, 6);
    EXPECT_EQ(r.Kind(), docs::RedKind::Repair);
    EXPECT_TRUE(r.Refusal().isEmpty());
    // Refusal and shortages are read before Run(); both are empty here, since giving goods back
    // takes nothing out of stock.
    EXPECT_TRUE(r.Shortages().isEmpty());
    r.Run();

    EXPECT_EQ(stockOf(QStringLiteral("P1")), M("10"));
    EXPECT_EQ(value(QStringLiteral("select T_SL from StockChange where Auto_ID = :v0"), {lotId}), M("10"));
    EXPECT_EQ(value(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K001'")), M("0"));
    // The payment row is looked up by Fk_ID, the column in which the posting put the order's
    // number.
    for (const char* live : {"select count(*) from PJ_CK where id = :v0", "select count(*) from StockChange where id = :v0",
                             "select count(*) from KhFk where Fk_ID = :v0"})
        EXPECT_EQ(scalar(QString::fromLatin1(live), {m_h.id}).toInt(), 0) << live;
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Del_pj where id = :v0"), {m_h.id}).toInt(), 1);
    // Both ledger rows are archived, the part and the service, and the service keeps its fee of
    // 30.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Del_StockChange where id = :v0"), {m_h.id}).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select ze from Del_StockChange where id = :v0 and wx_zt = 1"), {m_h.id}), M("30"));
}

} // namespace
