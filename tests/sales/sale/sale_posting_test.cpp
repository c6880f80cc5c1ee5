// Posting a sale: one table of goods and stock situations (costing method, kept in stock or not,
// stock row or none, batch goods with or without a chosen lot, a line in the split-off unit, the
// negative-stock switches), then what hangs on the posting: all or nothing with the staged lines
// kept, the questions before it, commission, the header, the log row and the numbering.

#include "core/docs/DocumentNumbers.h"
#include "core/docs/Documents.h"
#include "core/dm/Globals.h"
#include "sales/sale/SalePosting.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Money.h"

#include <gtest/gtest.h>

namespace {

using yytest::M;

// stock() and lot() book into this warehouse, and the literal in m_sheet.warehouse must stay equal
// to it. If they differed, the shortage check would find no row for goods that a test has just
// stocked.
const QString kSaleWarehouse = QStringLiteral("总仓");

// A test creates goods, gives them stock and lots, stages lines under m_sheet.id, calls post() and
// then reads the tables back. The staged lines and the sheet meet only through that id.
class SalePostingTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The current user is kept in globals that outlive a test, so the reset runs at both ends,
        // and the operator is set after it.
        ResetSessionState();
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        // m_sheet names exactly this customer and this settlement. The balance starts at 0, so a
        // sale paid in full must leave it at 0.
        exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Money) values ('K001', '仁和诊所', 0)"));
        exec(QStringLiteral("insert into Settlement (Settlement, S_Money) values ('现金', 0)"));
    }
    void TearDown() override
    {
        ResetSessionState();
        DbTest::TearDown();
    }

    // Goods G: base unit 盒, split-off unit 片 (10 to the 盒).
    void goods(const QString& costing, bool keptInStock = true, bool batches = false, int tc = 0,
               const char* tcMoney = "0", const char* minimum = "0", const QString& id = QStringLiteral("G"))
    {
        // Kc_SP is the inverse of keptInStock: goods kept in stock get 0, the others 1. Money
        // comes in as text and is cast in the SQL, so a rate like 0.5 reaches the numeric column
        // without passing through a double.
        exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Costing, PH_YN,"
                            " Kc_SP, tc, Tc_Money, P_MinimumPrice) values (:v0, :v1, '盒', '片', 10, :v2, :v3, :v4, :v5,"
                            " cast(:v6 as numeric), cast(:v7 as numeric))"),
             {id, QString(QStringLiteral("药品") + id), costing, batches ? 1 : 0, keptInStock ? 0 : 1, tc,
              QString::fromUtf8(tcMoney), QString::fromUtf8(minimum)});
    }
    void stock(const char* qty, const char* cost, const QString& id = QStringLiteral("G"))
    {
        exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:v0, :v1, cast(:v2 as numeric),"
                            " cast(:v3 as numeric))"),
             {kSaleWarehouse, id, QString::fromUtf8(qty), QString::fromUtf8(cost)});
    }
    // Returns the Auto_ID, which stage() takes as tId and lotLeft() reads. The lots share the
    // document id RK-1, so only that key or the batch text ph tells them apart. Price and cost are
    // both dj, and the three quantity columns start equal. Stock is not touched: a test that wants
    // the lots to add up to the stock row must choose the numbers so.
    int lot(const char* dj, const char* qty, const QString& ph, const QString& id = QStringLiteral("G"))
    {
        return scalar(QStringLiteral("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, ph)"
                                     " values ('RK-1', 2, :v0, :v1, cast(:v2 as numeric), cast(:v2 as numeric),"
                                     " cast(:v3 as numeric), cast(:v3 as numeric), cast(:v3 as numeric), :v4)"
                                     " returning Auto_ID"),
                      {id, kSaleWarehouse, QString::fromUtf8(dj), QString::fromUtf8(qty), ph})
            .toInt();
    }
    // sl counts in the given unit, and dzl is the factor on the price: dj 10 with dzl 0.8 is 8
    // net. A tId of 0 means that no lot was chosen; ph may still name a batch.
    void stage(const char* sl, const char* dj = "12", const QString& unit = QStringLiteral("盒"), int tId = 0,
               const QString& ph = QString(), const QString& id = QStringLiteral("G"), const char* dzl = "1")
    {
        docs::DocLine l;
        l.P_ID = id;
        l.sl = M(sl);
        l.dj = M(dj);
        l.dzl = M(dzl);
        l.T_P_Unit = unit;
        l.t_id = tId;
        l.ph = ph;
        // The line is filed under the sheet id as it is now, so a test that changes m_sheet.id
        // must do so before staging.
        docs::StageLine(m_sheet.id, CurrentUserName, l);
    }

    // Posts whatever is staged under the sheet, paid in full. The answers are used up in the order
    // of the questions; anything but "yes", or no answer left, counts as no.
    docs::PostingOutcome post(sale::SaleSettings settings = {}, QStringList answers = {},
                              std::optional<Currency> manualCost = std::nullopt)
    {
        // due = the line total
        m_sheet.due = Currency::FromVariant(
            scalar(QStringLiteral("select coalesce(sum(round(dj * sl * coalesce(dzl, 1), 2)), 0) from T_Table"
                                  " where id = :v0"),
                   {m_sheet.id}));
        // Received equals due, so the sale leaves nothing owing on the customer.
        m_sheet.received = m_sheet.due;
        // The lambda takes answers from its own copy, hence mutable. The text is recorded before
        // the answer is looked up, so a question without an answer still shows in m_questions.
        sale::SalePosting p(m_sheet, settings, [this, answers](const QString& text) mutable {
            m_questions << text;
            return !answers.isEmpty() && answers.takeFirst() == QLatin1String("yes");
        });
        // The same cost is given for whichever goods is asked about; nullopt stands for the
        // operator cancelling.
        p.SetManualCostCallback([this, manualCost](const docs::ManualCostRequest& r) {
            m_costAsked << r.P_ID;
            return manualCost;
        });
        return p.Post();
    }

    Currency value(const QString& sql, const QVariantList& v = {}) { return Currency::FromVariant(scalar(sql, v)); }
    // There is no warehouse filter, so this is meant for tests in which G has a single stock row.
    Currency stockQty() { return value(QStringLiteral("select Part_SL from Stock where P_ID = 'G'")); }
    Currency lotLeft(int autoId) { return value(QStringLiteral("select T_SL from StockChange where Auto_ID = :v0"), {autoId}); }
    // Zt 4 marks the rows a sale writes. The lots from lot() have Zt 2 and a different document
    // id, so they do not appear here.
    std::unique_ptr<TMyADOQuery> saleRow()
    {
        return open(QStringLiteral("select * from StockChange where id = :v0 and Zt = 4"), {m_sheet.id});
    }

    // gtest builds a new fixture object for each test, so changes to the id or the remark do not
    // carry over. The fixed number and date are spelled out again in the expected log text and the
    // header's Date_Time.
    sale::SaleSheet m_sheet = [] {
        sale::SaleSheet s;
        s.id = QStringLiteral("CK20261214-01-0001");
        s.date = QDate(2026, 12, 14);
        s.customerId = QStringLiteral("K001");
        s.customerName = QStringLiteral("仁和诊所");
        s.warehouse = QStringLiteral("总仓");
        s.employee = QStringLiteral("王芳");
        s.settlement = QStringLiteral("现金");
        return s;
    }();
    // Grows over several post() calls in one test; clear it before counting the questions of a
    // later call.
    QStringList m_questions;
    QStringList m_costAsked;
};

// ---- the posting table -------------------------------------------------------------------------

struct Case {
    // Becomes the test's name suffix, so it has to be unique and made of letters and digits.
    const char* name;
    const char* costing;
    bool keptInStock;
    const char* stockQty; // nullptr: no stock row
    bool batches;
    // For batch goods, NoLot sends batch text B2 with id 0, FirstLot sends the real id of B1, and
    // ForeignLot sends B2 with an id that matches neither lot. The last must end like NoLot: 2
    // taken from B2 leaves 4.
    enum { NoLot, FirstLot, ForeignLot } lot;
    bool splitUnit;   // the line is in 片
    // With this off, a sale over stock is refused outright. With it on, warn decides between
    // asking first and posting silently. FIFO goods are the exception: 11 out of 10 fails even
    // when this is on.
    bool allowNegative;
    bool warn;
    // In the unit of the line, so with splitUnit a 5 means 5 片, which is half a 盒.
    const char* sl;
    const char* answer; // to a shortage question
    // expected
    docs::PostingOutcome::Kind kind;
    // Compared in full. It is empty for a posted sale and also when the operator declines, since a
    // "no" needs no further message.
    const char* message;
    // With no stock row and negative stock allowed, posting creates the row: selling 2 leaves -2,
    // at the net price 12 for averaged goods or at the entered cost 5 for hand-costed goods.
    const char* stockAfter; // nullptr: no stock row afterwards
    // Cost for one unit of the line. FIFO over 5 盒 takes 4 at 2.5 and 1 at 3.5, together 13.5, so
    // 2.7 each. A 片 of averaged goods costs 3 / 10 = 0.3. Choosing lot B1 does not bring in its
    // 2.5: the stock cost 3 stays.
    const char* cb;
    // The stock left after the sale, as noted on the movement row. Goods not kept in stock get 0
    // here and cost 0, while their stock row keeps its 10.
    const char* kcSl;
    // The quantity in base units: 5 片 gives 0.5 and 40 片 gives 4. This is also what leaves the
    // stock and the lots, so 10 becomes 9.5 in the first case.
    const char* tSl;
    const char* lot1Left; // lot B1 (4 at 2.5)
    // Goes below zero in one case only: 7 out of this batch's 6 with negative stock allowed gives
    // -1, and B1 is not used to fill the gap.
    const char* lot2Left; // lot B2 (6 at 3.5)
};

// The table has its own fixture class because TEST_P needs the parameter interface, which the
// plain TEST_F tests do not use.
class SalePostingTable : public SalePostingTest, public ::testing::WithParamInterface<Case> {};

const QString kAvg = QStringLiteral("加权平均法");

TEST_P(SalePostingTable, PostsOrRefusesAsTheGoodsAndSwitchesSay)
{
    const Case& c = GetParam();
    goods(QString::fromUtf8(c.costing), c.keptInStock, c.batches);
    if (c.stockQty) stock(c.stockQty, "3");
    // Both lots exist in every case, also for goods without batches, so the two remainders prove
    // that averaged goods leave the lots alone. They add up to 10, the quantity of the cases that
    // have a stock row.
    const int lot1 = lot("2.5", "4", QStringLiteral("B1"));
    const int lot2 = lot("3.5", "6", QStringLiteral("B2"));
    int tId = 0;
    QString ph;
    if (c.lot == Case::FirstLot) {
        tId = lot1;
        ph = QStringLiteral("B1");
    } else if (c.lot == Case::ForeignLot) {
        tId = 999999;
        ph = QStringLiteral("B2");
    } else if (c.batches) {
        ph = QStringLiteral("B2");
    }
    stage(c.sl, "12", c.splitUnit ? QStringLiteral("片") : QStringLiteral("盒"), tId, ph);
    sale::SaleSettings s;
    s.allowNegativeStock = c.allowNegative;
    s.warnStockShortage = c.warn;
    // An empty answer counts as no. The manual cost 5 differs from the stock cost, both lot prices
    // and the sale price, so a Cb of 5 can only come from the callback.
    const docs::PostingOutcome o = post(s, {QString::fromUtf8(c.answer)}, M("5"));
    EXPECT_EQ(o.kind, c.kind) << o.message.toStdString();
    EXPECT_EQ(o.message, QString::fromUtf8(c.message));

    if (c.stockAfter) EXPECT_EQ(stockQty(), M(c.stockAfter));
    else EXPECT_EQ(scalar(QStringLiteral("select count(*) from Stock")).toInt(), 0);
    EXPECT_EQ(lotLeft(lot1), M(c.lot1Left));
    EXPECT_EQ(lotLeft(lot2), M(c.lot2Left));
    // A sale that did not post must leave no movement and no header. The return matters because
    // these cases leave cb, kcSl and tSl empty, and there is no row to compare.
    if (c.kind != docs::PostingOutcome::Posted) {
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockChange where Zt = 4")).toInt(), 0);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_CK")).toInt(), 0);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table where id = :v0"), {m_sheet.id}).toInt(), 1)
            << "the staged line stays";
        return;
    }
    auto row = saleRow();
    // One row for each sale line, even where FIFO drew on two lots; their mix shows only in Cb.
    ASSERT_EQ(row->RecordCount(), 1);
    EXPECT_EQ(row->FieldByName("Cb").AsCurrency(), M(c.cb));
    EXPECT_EQ(row->FieldByName("KC_sl").AsCurrency(), M(c.kcSl));
    EXPECT_EQ(row->FieldByName("T_SL").AsCurrency(), M(c.tSl));
    EXPECT_EQ(row->FieldByName("Unit_SL").AsCurrency(), M(c.tSl));
    // Sl keeps the quantity as typed, in the line's unit, while T_SL and Unit_SL above hold base
    // units.
    EXPECT_EQ(row->FieldByName("Sl").AsCurrency(), M(c.sl));
    EXPECT_EQ(row->FieldByName("Ztsm").AsString(), QStringLiteral("商品销售"));
    // Posting consumes the staged lines, the counterpart of the single line kept after a refusal.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table")).toInt(), 0);
}

using K = docs::PostingOutcome;
// Case stores bare char pointers, so the costing names have to be literals that live as long as
// the program; the data of a temporary QByteArray would be gone when the test runs.
const char* const kFifoText = "先进先出法";
const char* const kAvgText = "加权平均法";
const char* const kManualText = "手工指定法";

// Refused comes from the checks before the posting, Failed from the posting itself. 12 out of 10
// averaged is Refused, because the stock row already shows it. 5 out of lot B1 is Failed, because
// the stock of 10 covers it and only the lot, holding 4, falls short.
INSTANTIATE_TEST_SUITE_P(
    Sale, SalePostingTable,
    ::testing::Values(
        // name, costing, kept, stock, batches, lot, split, allowNeg, warn, sl, answer,
        // kind, message, stock after, Cb, KC_sl, T_SL, lot B1, lot B2
        Case{"AverageFromStock", kAvgText, true, "10", false, Case::NoLot, false, false, false, "3", "",
             K::Posted, "", "7", "3", "7", "3", "4", "6"},
        Case{"FifoTakesOldestLotsFirst", kFifoText, true, "10", false, Case::NoLot, false, false, false, "5", "",
             K::Posted, "", "5", "2.7", "5", "5", "0", "5"},
        Case{"FifoQuantityZeroKeepsTheStockCost", kFifoText, true, "10", false, Case::NoLot, false, false, false, "0", "",
             K::Posted, "", "10", "3", "10", "0", "4", "6"},
        Case{"FifoOverStockRefusedEvenWithNegativeAllowed", kFifoText, true, "10", false, Case::NoLot, false, true, false,
             "11", "", K::Failed, "[药品G]使用的是先进先出法，库存数量小于销售数量不能继续操作。", "10", "", "", "", "4",
             "6"},
        Case{"OverStockRefusedBeforeThePosting", kAvgText, true, "10", false, Case::NoLot, false, false, false, "12",
             "", K::Refused, "下列药品库存数量小于销售数量。\r药品编码：G  库存数量：10  销售数量：12\r", "10", "", "",
             "", "4", "6"},
        Case{"OverStockWarnedAndConfirmed", kAvgText, true, "10", false, Case::NoLot, false, true, true, "12", "yes",
             K::Posted, "", "-2", "3", "-2", "12", "4", "6"},
        Case{"OverStockWarnedAndDeclined", kAvgText, true, "10", false, Case::NoLot, false, true, true, "12", "no",
             K::Refused, "", "10", "", "", "", "4", "6"},
        Case{"OverStockSilentlyWithNegativeAllowed", kAvgText, true, "10", false, Case::NoLot, false, true, false,
             "12", "", K::Posted, "", "-2", "3", "-2", "12", "4", "6"},
        Case{"NoStockRowRefused", kAvgText, true, nullptr, false, Case::NoLot, false, false, false, "1", "",
             K::Refused, "下列药品库存数量小于销售数量。\r药品编码：G  库存数量：0  销售数量：1\r", nullptr, "", "", "",
             "4", "6"},
        Case{"NoStockRowCreatedAtTheNetPrice", kAvgText, true, nullptr, false, Case::NoLot, false, true, false, "2",
             "", K::Posted, "", "-2", "12", "-2", "2", "4", "6"},
        Case{"NoStockRowManualCost", kManualText, true, nullptr, false, Case::NoLot, false, true, false, "2", "",
             K::Posted, "", "-2", "5", "-2", "2", "4", "6"},
        Case{"NotKeptInStock", kAvgText, false, "10", false, Case::NoLot, false, false, false, "30", "", K::Posted,
             "", "10", "0", "0", "30", "4", "6"},
        Case{"ChosenLotExactlyEnough", kAvgText, true, "10", true, Case::FirstLot, false, false, false, "4", "",
             K::Posted, "", "6", "3", "6", "4", "0", "6"},
        Case{"ChosenLotOneShort", kAvgText, true, "10", true, Case::FirstLot, false, false, false, "5", "",
             K::Failed, "药品批号[B1]的库存数量小于销售数量\r库存数量：[4]；销售数量：[5]", "10", "", "", "", "4", "6"},
        Case{"BatchWithoutLotTakesItsBatch", kAvgText, true, "10", true, Case::NoLot, false, false, false, "2", "",
             K::Posted, "", "8", "3", "8", "2", "4", "4"},
        // Negative stock refused: the batch must hold the line whatever the other batches hold.
        Case{"BatchWithoutLotShortRefused", kAvgText, true, "10", true, Case::NoLot, false, false, false, "7", "",
             K::Failed, "药品批号[B2]的库存数量小于出库数量\n库存数量：[6]；出库数量：[7]", "10", "", "", "", "4", "6"},
        Case{"BatchWithoutLotShortChargedBelowZeroWhenAllowed", kAvgText, true, "10", true, Case::NoLot, false, true,
             false, "7", "", K::Posted, "", "3", "3", "3", "7", "4", "-1"},
        Case{"BatchWithAForeignLotTakesItsBatch", kAvgText, true, "10", true, Case::ForeignLot, false, false, false,
             "2", "", K::Posted, "", "8", "3", "8", "2", "4", "4"},
        Case{"SplitUnitLineInBaseUnits", kAvgText, true, "10", false, Case::NoLot, true, false, false, "5", "",
             K::Posted, "", "9.5", "0.3", "9.5", "0.5", "4", "6"},
        Case{"SplitUnitFifo", kFifoText, true, "10", false, Case::NoLot, true, false, false, "5", "", K::Posted, "",
             "9.5", "0.25", "9.5", "0.5", "3.5", "6"},
        Case{"SplitUnitChosenLot", kAvgText, true, "10", true, Case::FirstLot, true, false, false, "40", "",
             K::Posted, "", "6", "0.3", "6", "4", "0", "6"}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// ---- all or nothing ----------------------------------------------------------------------------

TEST_F(SalePostingTest, AFailingLineRollsBackEveryLineBeforeItAndKeepsTheStagedLines)
{
    goods(kAvg);
    goods(kAvg, true, true, 0, "0", "0", QStringLiteral("H"));
    stock("10", "3");
    // H has 10 in stock but only 3 in its lot, so the stock check passes and the sale breaks on
    // the second line, after G has been handled.
    stock("10", "3", QStringLiteral("H"));
    lot("2.5", "10", QStringLiteral("B1"));
    const int hLot = lot("2.5", "3", QStringLiteral("X"), QStringLiteral("H"));
    stage("2");
    stage("4", "12", QStringLiteral("盒"), hLot, QStringLiteral("X"), QStringLiteral("H"));
    // Counted beforehand, so the later comparison does not depend on the log being empty at the
    // start.
    const int logs = scalar(QStringLiteral("select count(*) from UseLog")).toInt();
    const docs::PostingOutcome o = post();
    EXPECT_EQ(o.kind, K::Failed);
    EXPECT_EQ(o.Title(), QStringLiteral("保存失败"));
    EXPECT_EQ(o.message, QStringLiteral("药品批号[X]的库存数量小于销售数量\r库存数量：[3]；销售数量：[4]"));
    EXPECT_EQ(stockQty(), M("10")) << "the first line's stock is back";
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockChange where Zt = 4")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_CK")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UseLog")).toInt(), logs);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table where id = :v0"), {m_sheet.id}).toInt(), 2);
    // Another try with the lot's quantity goes through.
    exec(QStringLiteral("update T_Table set sl = 3 where P_ID = 'H'"));
    // The same sheet id is posted again. Two movement rows afterwards, one per line, show that the
    // failed try left none behind.
    EXPECT_TRUE(post().Ok());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockChange where Zt = 4")).toInt(), 2);
}

TEST_F(SalePostingTest, ACancelledManualCostWritesNothing)
{
    goods(QString::fromUtf8(kManualText));
    stage("1");
    sale::SaleSettings s;
    // Without this the missing stock row would refuse the sale as a shortage, and the cost would
    // not be asked.
    s.allowNegativeStock = true;
    const docs::PostingOutcome o = post(s, {}, std::nullopt);
    EXPECT_EQ(o.kind, K::Cancelled);
    EXPECT_EQ(o.message, QStringLiteral("用户取消操作！"));
    EXPECT_EQ(m_costAsked, QStringList{QStringLiteral("G")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Stock")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table")).toInt(), 1);
}

// Only goods costed by hand without a stock row in the sale's warehouse are asked, each once; a row
// of the same goods in another warehouse does not count.
TEST_F(SalePostingTest, ManualCostIsAskedOnlyForHandCostedGoodsWithoutARowInTheWarehouse)
{
    goods(QString::fromUtf8(kManualText), true, false, 0, "0", "0", QStringLiteral("M1"));  // row here: not asked
    goods(QString::fromUtf8(kManualText), true, false, 0, "0", "0", QStringLiteral("M2"));  // row elsewhere: asked
    goods(QString::fromUtf8(kManualText), false, false, 0, "0", "0", QStringLiteral("M3")); // not kept: not asked
    goods(kAvg, true, false, 0, "0", "0", QStringLiteral("A"));                          // no row, averaged
    stock("10", "4", QStringLiteral("M1"));
    exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('分店', 'M2', 10, 4)"));
    // M2 is staged twice, with other goods in between. It must be asked about once, and both lines
    // must draw on the one row created for it: 0 - 1 - 1 = -2.
    for (const char* g : {"M2", "M1", "M3", "A", "M2"})
        stage("1", "12", QStringLiteral("盒"), 0, QString(), QString::fromUtf8(g));
    sale::SaleSettings s;
    s.allowNegativeStock = true;
    ASSERT_TRUE(post(s, {}, M("6.5")).Ok());
    EXPECT_EQ(m_costAsked, QStringList{QStringLiteral("M2")});
    EXPECT_EQ(value(QStringLiteral("select Part_CB from Stock where P_ID = 'M2' and W_Name = :v0"), {kSaleWarehouse}), M("6.5"));
    // M1 keeps its cost of 4: the 6.5 from the callback must not reach goods that already have a
    // row.
    EXPECT_EQ(value(QStringLiteral("select Part_CB from Stock where P_ID = 'M1' and W_Name = :v0"), {kSaleWarehouse}), M("4"));
    EXPECT_EQ(value(QStringLiteral("select Part_SL from Stock where P_ID = 'M2' and W_Name = :v0"), {kSaleWarehouse}), M("-2"));
    // Averaged goods without a row take the net sale price, 12 x 1, instead of asking.
    EXPECT_EQ(value(QStringLiteral("select Part_CB from Stock where P_ID = 'A' and W_Name = :v0"), {kSaleWarehouse}), M("12"));
}

// The checks count the stock of the sale's warehouse only; a line whose goods is gone refuses the
// sale before anything is written.
TEST_F(SalePostingTest, ChecksReadTheSalesWarehouseAndAMissingGoodsRefuses)
{
    goods(kAvg);
    // 10 in the other warehouse would cover the line if the check added up the warehouses; the
    // message must report 0.
    exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values ('分店', 'G', 10, 3)"));
    stage("1");
    docs::PostingOutcome o = post();
    EXPECT_EQ(o.kind, K::Refused);
    EXPECT_EQ(o.message, QStringLiteral("下列药品库存数量小于销售数量。\r药品编码：G  库存数量：0  销售数量：1\r"));

    // Now G is covered, so only the line with the unknown goods can stop the second try.
    stock("10", "3");
    stage("1", "12", QStringLiteral("盒"), 0, QString(), QStringLiteral("GONE"));
    o = post();
    EXPECT_EQ(o.kind, K::Refused);
    EXPECT_EQ(o.message, QStringLiteral("商品[GONE]不存在，单据不能过账！"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from StockChange")).toInt(), 0);
    // The first refusal kept its line, so the G line and the GONE line are both still staged.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from T_Table")).toInt(), 2);
}

// ---- the questions before the posting ----------------------------------------------------------

TEST_F(SalePostingTest, MinimumPriceAndCostAreCheckedOnTheNetPrice)
{
    // Minimum 9 and cost 8.5 both lie between the net price 8 and the list price 10. A check that
    // left out the discount would let the line through.
    goods(kAvg, true, false, 0, "0", "9");
    stock("10", "8.5");
    stage("1", "10", QStringLiteral("盒"), 0, QString(), QStringLiteral("G"), "0.8"); // 8 net
    sale::SaleSettings s;
    s.warnBelowMinimumPrice = true;
    // A "no" ends the sale with an empty message, and the line stays staged for the tries below.
    EXPECT_EQ(post(s, {QStringLiteral("no")}).message, QString());
    EXPECT_EQ(m_questions, QStringList{QStringLiteral("下列药品销售价低于最低售价，请确认是否继续过账？\r"
                                                      "药品名称：药品G  最低售价：9元  本次售价：8元\r")});
    s.forbidSaleBelowCost = true;
    // Agreeing to the low price does not help: selling below cost is a refusal, not a question.
    const docs::PostingOutcome o = post(s, {QStringLiteral("yes")});
    EXPECT_EQ(o.kind, K::Refused);
    EXPECT_EQ(o.message, QStringLiteral("下列药品销售价低于成本价，不能过账，请修改销售价：\r"
                                        "商品编号：G  成本价：8.5元  本次售价：8元\r"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PJ_CK")).toInt(), 0);
    // Over stock (Yes) and under the minimum (Yes), no line below cost: posts.
    exec(QStringLiteral("update Stock set Part_CB = 1, Part_SL = 0"));
    // The update has set the cost to 1 and the stock to 0. The net price 8 is now above cost, but
    // the line is over stock and still under the minimum 9, which makes two questions.
    s.allowNegativeStock = true;
    s.warnStockShortage = true;
    m_questions.clear();
    EXPECT_TRUE(post(s, {QStringLiteral("yes"), QStringLiteral("yes")}).Ok());
    EXPECT_EQ(m_questions.size(), 2);
}

// ---- commission, header, log --------------------------------------------------------------------

TEST_F(SalePostingTest, CommissionOfEachModeOnTheMovementRow)
{
    // Mode 1 pays an amount per unit: 3 x 0.5 = 1.5. Mode 2 takes a percentage of the sale: 5% of
    // 36 = 1.8. Mode 3 takes a percentage of the profit: 10% of 36 - 9 = 2.7. Mode 0 pays nothing.
    const struct {
        const char* id;
        int mode;
        const char* tcMoney;
        bool kept;
        const char* expected; // 3 x 12 = 36, cost 3 a unit
    } cases[] = {{"C1", 1, "0.5", true, "1.5"}, {"C2", 2, "5", true, "1.8"}, {"C3", 3, "10", true, "2.7"},
                 {"C4", 3, "10", false, "3.6"}, {"C0", 0, "10", true, "0"}};
    for (const auto& c : cases) {
        goods(kAvg, c.kept, false, c.mode, c.tcMoney, "0", QString::fromUtf8(c.id));
        // C4 gets a stock row at cost 3 as well, but goods not kept in stock are sold at cost 0,
        // so its profit is the whole 36 and 10% gives 3.6.
        stock("10", "3", QString::fromUtf8(c.id));
        stage("3", "12", QStringLiteral("盒"), 0, QString(), QString::fromUtf8(c.id));
    }
    ASSERT_TRUE(post().Ok());
    for (const auto& c : cases)
        EXPECT_EQ(value(QStringLiteral("select tcje from StockChange where Zt = 4 and P_ID = :v0"),
                        {QString::fromUtf8(c.id)}),
                  M(c.expected))
            << c.id;
}

TEST_F(SalePostingTest, HeaderBalanceLogAndLastPrice)
{
    goods(kAvg);
    stock("10", "3");
    stage("2", "12", QStringLiteral("盒"), 0, QString(), QStringLiteral("G"), "0.9");
    m_sheet.remark = QStringLiteral("备注");
    ASSERT_TRUE(post().Ok());
    auto h = open(QStringLiteral("select * from PJ_CK where id = :v0"), {m_sheet.id});
    ASSERT_EQ(h->RecordCount(), 1);
    // 2 x 12 x 0.9 = 21.6 due. The cost below is 2 x 3 = 6, which the discount does not touch.
    EXPECT_EQ(h->FieldByName("YS_je").AsCurrency(), M("21.6"));
    EXPECT_EQ(h->FieldByName("XS_CB").AsCurrency(), M("6"));
    EXPECT_EQ(h->FieldByName("U_Name").AsString(), QStringLiteral("admin"));
    EXPECT_TRUE(h->FieldByName("Date_Time").AsString().startsWith(QStringLiteral("2026-12-14 ")));
    // The header and the movement row must carry the same time stamp, not two readings of the
    // clock.
    EXPECT_EQ(h->FieldByName("Date_Time").AsString(),
              scalar(QStringLiteral("select Date_Time from StockChange where Zt = 4")).toString());
    // The sale was paid in full, so the balance is back at 0, yet one KhFk row is still written.
    EXPECT_EQ(value(QStringLiteral("select C_Money from CustomerBasic")), Currency());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from KhFk")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select Content from UseLog order by Date_Time desc limit 1")).toString(),
              QStringLiteral("操作员:admin;商品销售;单据号:CK20261214-01-0001;商品数:1销售数量:2应收金额:21.60"
                             "实收金额:21.60优惠金额:0.00"));
    auto row = saleRow();
    EXPECT_EQ(row->FieldByName("dzl").AsCurrency(), M("0.9"));
    // The customer's last price and discount for the goods, offered by the next sale.
    auto last = open(QStringLiteral("select je, dzl from khxsje where C_id = 'K001' and P_id = 'G'"));
    ASSERT_EQ(last->RecordCount(), 1);
    // The price is remembered before the discount, with the discount beside it: 12 and 0.9, not
    // 10.8.
    EXPECT_EQ(last->FieldByName("je").AsCurrency(), M("12"));
    EXPECT_EQ(last->FieldByName("dzl").AsCurrency(), M("0.9"));
    EXPECT_EQ(row->FieldByName("DW_ID").AsString(), QStringLiteral("K001"));
}

TEST_F(SalePostingTest, TwoSalesOfOneOperatorGetConsecutiveNumbers)
{
    goods(kAvg);
    stock("10", "3");
    const QDate day(2026, 12, 14);
    // The adjacent literals join into one number: prefix and day, the operator's code 01, then the
    // running part.
    for (const char* expected : {"CK20261214" "01" "-0001", "CK20261214" "01" "-0002"}) {
        // The number is drawn inside the loop, after the previous sale has posted, and before
        // stage(), which files the line under it.
        m_sheet.id = DailyDocumentNumber(QStringLiteral("CK"), day, 4, CurrentUserName, CurrentUserCode);
        EXPECT_EQ(m_sheet.id, QString::fromUtf8(expected));
        stage("1");
        ASSERT_TRUE(post().Ok());
    }
}

} // namespace
