// Posting a purchase return: stock and lots per costing method, unit and batch, the refusals
// before and inside the transaction, the header with the supplier's balance and the money
// received back, the receipt and pending sheet it settles, the log row, and all or nothing.

#include "ReceiptFixture.h"

#include "core/db/TRmoHelper.h"
#include "purchasing/ReturnPosting.h"
#include "tests/harness/CostingMethods.h"

using namespace receipttest;

namespace {

using yytest::kFifo;
using yytest::kAverage;
using yytest::kManual;

// A document is tied together by its number alone: line() stages goods under it, returnHeader()
// repeats it, and post() then posts what lies staged there. So a test stages first and passes the
// same number to both. receive() goes through the real receipt posting, which means that the stock
// row and the lot a return draws on were written by production code.
class ReturnPostingTest : public ReceiptTest {
protected:
    // Receives `sl` of goods at `dj` into the warehouse through the receipt posting; returns the
    // lot's Auto_ID.
    int receive(const QString& pId, const char* sl, const char* dj, const QString& ph = QString())
    {
        // The counter gives each receipt its own number, so the lookup by id below finds this
        // receipt's row. The first receipt of a test is RK-1, which the settlement test names
        // directly.
        const QString doc = QStringLiteral("RK-%1").arg(++m_receipts);
        stage(doc, pId, sl, dj, QStringLiteral("盒"), ph);
        const docs::PostingOutcome out = purchasing::ReceiptPosting(header(doc, "0")).Post();
        EXPECT_TRUE(out.Ok()) << out.message.toStdString();
        // One line was staged, so the receipt has one movement row and its Auto_ID is the lot. If
        // the posting failed there is no row, max() is null and toInt() gives 0, which line()
        // takes as naming no lot.
        return scalar("select max(Auto_ID) from StockChange where id = :v0", {doc}).toInt();
    }

    // Stages one return line (a lot of 0 names none).
    void line(const QString& docId, const QString& pId, const char* sl, const char* dj, int lot = 0,
              const QString& unit = QStringLiteral("盒"), const QString& ph = QString())
    {
        docs::DocLine l;
        l.P_ID = pId;
        l.sl = C(sl);
        l.dj = C(dj);
        l.T_P_Unit = unit;
        l.ph = ph;
        l.t_id = lot;
        docs::StageLine(docId, CurrentUserName, l);
    }

    // Amounts go in as positive numbers even though this is a return; the posting stores them
    // negated, as the settlement test checks. The supplier is fixed to S1, the one whose balance
    // snapshot() and that test read.
    purchasing::ReturnHeader returnHeader(const QString& docId, const char* total, const char* received = "0",
                                          const char* discount = "0")
    {
        purchasing::ReturnHeader h;
        h.id = docId;
        h.date = QDate(2026, 12, 14);
        h.SupplierId = QStringLiteral("S1");
        h.SupplierName = QStringLiteral("供货商甲");
        h.W_Name = kWarehouse;
        h.Personnel_Name = QStringLiteral("李四");
        h.Settlement = QStringLiteral("现金");
        h.total = C(total);
        h.received = C(received);
        h.discount = C(discount);
        return h;
    }

    // The defaults are the strict ones, no negative stock and no warning, so a test has to ask for
    // anything looser. The header is passed in whole because the receipt and the pending sheet to
    // settle travel in it.
    docs::PostingOutcome post(const purchasing::ReturnHeader& h, bool allowNegative = false, bool warn = false,
                              purchasing::ReturnQuestion ask = {})
    {
        purchasing::ReturnSettings s;
        s.allowNegativeStock = allowNegative;
        s.warnStockShortage = warn;
        purchasing::ReturnPosting p(h, s, std::move(ask));
        // The answer 4.4 differs from the received price 3 and the return price 5 of the table
        // test, so a cost of 4.4 found there can have come from this callback alone.
        p.SetManualCostCallback([](const docs::ManualCostRequest&) -> std::optional<Currency> { return C("4.4"); });
        return p.Post();
    }

    // Everything a posting writes, to compare before and after a refusal.
    QString snapshot()
    {
        // Builds one string, so a single comparison covers all the tables. The order by inside
        // string_agg keeps the text the same between two calls, and concat skips nulls, so an
        // empty table gives an empty piece instead of turning the whole result null.
        return scalar("select concat((select string_agg(concat_ws(',', P_ID, W_Name, Part_SL, Part_CB), ';' order by P_ID)"
                      " from Stock), '|', (select string_agg(concat_ws(',', Auto_ID, T_SL), ';' order by Auto_ID)"
                      " from StockChange), '|', (select count(*) from PJ_RK), '|', (select count(*) from GhsFk), '|',"
                      " (select count(*) from UseLog), '|', (select Provide_Money from ProvideBasic where Provide_id = 'S1'),"
                      " '|', (select count(*) from T_Table))")
            .toString();
    }

    int m_receipts = 0;
};

// One line sent back: what the stock row, the lots and the movement row become, or the refusal.
TEST_F(ReturnPostingTest, StockLotsAndRefusalsPerCostingUnitAndBatch)
{
    // The expectations from partSl on are read when the case posts; a refused case leaves them
    // null because the loop moves on before reaching them. lotLeft is also null where nothing was
    // received, as there is no lot to look at.
    struct Case {
        const char* name;
        QString costing;
        bool batch;
        bool received;          // 10 received at 3 first (else no stock row)
        bool allowNegative;
        const char* sl;
        bool splitOff;          // the line is in 把 (1盒=10把)
        const char* lot;        // "own": the received lot; "other": a lot in another warehouse; "none": 0
        // expected; refusal empty when posted
        const char* refusal;
        // Tells the two kinds of refusal apart: the shortage list comes back as Refused, while the
        // first-in-first-out and batch lot checks come back as Failed.
        bool refusedBeforeBegin; // Refused (shortage list) rather than Failed
        const char* partSl;
        const char* partCb;
        const char* lotLeft;    // T_SL of the received lot
        // Given in the line's own unit, unlike partCb. In the split-off case a box costing 3 holds
        // 10 pieces, so the movement carries 0.3 while the stock row stays at 3.
        const char* cb;         // movement cost per line unit
    };
    // The return price is 5 throughout, and it becomes the cost just where there is no stock row
    // to take one from; with goods received at 3 the cost stays 3. Allowing negatives lets an
    // average or manual line go below zero, but the first-in-first-out and batch cases with 11
    // against 10 are refused all the same.
    const Case cases[] = {
        {"no stock row, no negatives", kAverage, false, false, false, "2", false, "none",
         "下列商品库存数量小于退货数量。\r商品编码：G%1  库存数量：0  退货数量：2\r", true, nullptr, nullptr, nullptr, nullptr},
        {"no stock row, negatives: at the line's price", kAverage, false, false, true, "2", false, "none", "", false,
         "-2", "5", nullptr, "5"},
        {"no stock row, negatives, manual: at the cost asked", kManual, false, false, true, "2", false, "none", "", false,
         "-2", "4.4", nullptr, "4.4"},
        {"average: the cost stays", kAverage, false, true, false, "4", false, "none", "", false, "6", "3", "10", "3"},
        {"fifo short even with negatives", kFifo, false, true, true, "11", false, "none",
         "[药品G%1]使用的是先进先出法，库存数量小于退货数量不能继续操作。", false, nullptr, nullptr, nullptr, nullptr},
        {"fifo: oldest lot first", kFifo, false, true, false, "4", false, "none", "", false, "6", "3", "6", "3"},
        {"fifo split-off: 20把 = 2盒", kFifo, false, true, false, "20", true, "none", "", false, "8", "3", "8", "0.3"},
        {"batch from its lot", kAverage, true, true, false, "4", false, "own", "", false, "6", "3", "6", "3"},
        {"batch lot short", kAverage, true, true, true, "11", false, "own",
         "药品批号[B1]的库存数量小于退货数量\r库存数量：[10]；退货数量：[11]", false, nullptr, nullptr, nullptr, nullptr},
        // A line naming no lot of its goods here shows no stock figure.
        {"batch without a lot", kAverage, true, true, false, "1", false, "none",
         "药品批号[B1]的库存数量小于退货数量\r库存数量：[]；退货数量：[1]", false, nullptr, nullptr, nullptr, nullptr},
        {"batch with a lot that is gone", kAverage, true, true, true, "1", false, "gone",
         "药品批号[B1]的库存数量小于退货数量\r库存数量：[]；退货数量：[1]", false, nullptr, nullptr, nullptr, nullptr},
        {"batch with another warehouse's lot", kAverage, true, true, false, "1", false, "other",
         "药品批号[B1]的库存数量小于退货数量\r库存数量：[]；退货数量：[1]", false, nullptr, nullptr, nullptr, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New goods and a new document number per case keep the stock and lots of one case out of
        // the next. The number also fills the %1 of the expected refusals.
        const QString g = QStringLiteral("G%1").arg(++n);
        const QString doc = QStringLiteral("CT-%1").arg(n);
        goods(g, c.costing, c.batch);
        const QString ph = c.batch ? QStringLiteral("B1") : QString();
        int lot = 0;
        if (c.received) lot = receive(g, "10", "3", ph);
        if (QByteArray(c.lot) == "other") {
            // Written by hand because receive() stocks the test's own warehouse. Goods, batch and
            // quantity left would all do for the return, so the refusal can rest on the warehouse
            // alone.
            exec("insert into StockChange (id, Zt, P_ID, W_Name, Sl, Dj, T_SL, Unit_SL, ph) values"
                 " ('RK-X', 2, :v0, '分仓', 10, 3, 10, 10, 'B1')",
                 {g});
            lot = scalar("select max(Auto_ID) from StockChange where id = 'RK-X'").toInt();
        } else if (QByteArray(c.lot) == "none") {
            lot = 0;
        } else if (QByteArray(c.lot) == "gone") {
            // An id past the highest one in the table, so the line names a lot that does not
            // exist. The case named "own" needs no branch, since lot still holds what receive()
            // returned.
            lot = scalar("select max(Auto_ID) + 100 from StockChange").toInt();
        }
        line(doc, g, c.sl, "5", lot, c.splitOff ? QStringLiteral("把") : QStringLiteral("盒"), ph);
        // Quantity times price in the line's unit, with no conversion to boxes: 20 pieces at 5
        // make 100.
        const Currency total = (C(c.sl) * C("5")).Rounded(2);

        const QString before = snapshot();
        // The temporary byte array behind constData() lives until the end of the full statement,
        // so the pointer is still valid while returnHeader() reads it.
        const docs::PostingOutcome out = post(returnHeader(doc, total.ToString(2).toLatin1().constData()),
                                              c.allowNegative);
        // Tests the first character: an empty refusal means that the case has to post.
        if (*c.refusal) {
            EXPECT_EQ(out.kind, c.refusedBeforeBegin ? docs::PostingOutcome::Refused : docs::PostingOutcome::Failed);
            EXPECT_EQ(out.message, QString::fromUtf8(c.refusal).arg(n));
            EXPECT_EQ(snapshot(), before) << "nothing written, the staged line kept";
            // A transaction left open by a failed posting would take in the statements of the
            // following cases.
            EXPECT_FALSE(RmoHelper->InTransaction());
            // A refusal keeps the staged line, so the test removes it itself; a posting that
            // succeeds consumes its lines.
            exec("delete from T_Table where id = :v0", {doc});
            continue;
        }
        ASSERT_TRUE(out.Ok()) << out.message.toStdString();
        EXPECT_EQ(money("select Part_SL from Stock where P_ID = :v0", {g}), C(c.partSl));
        EXPECT_EQ(money("select Part_CB from Stock where P_ID = :v0", {g}), C(c.partCb));
        if (c.lotLeft) {
            // Where the line named no lot, the goods' lowest Auto_ID is the receipt's row, because
            // the receipt was posted before the return.
            EXPECT_EQ(money("select T_SL from StockChange where Auto_ID = :v0", {lot ? lot : scalar(
                                               "select min(Auto_ID) from StockChange where P_ID = :v0", {g}).toInt()}),
                                     C(c.lotLeft));
        }
        auto m = open("select Zt, Ztsm, Sl, Dj, Cb, T_SL, Unit_SL, KC_sl, DW_ID, DW_Name, W_Name from StockChange"
                      " where id = :v0",
                      {doc});
        ASSERT_EQ(m->RecordCount(), 1);
        // The quantity in boxes, which is what stock and lots count in: 20 pieces become 20 / 10 =
        // 2.
        const Currency base = c.splitOff ? C(c.sl) / Currency::FromInt(10) : C(c.sl);
        EXPECT_EQ(m->FieldByName("Zt").AsInteger(), 3);
        EXPECT_EQ(m->FieldByName("Ztsm").AsString(), QStringLiteral("商品退货"));
        // Sl holds the outgoing quantity in the line's unit and Unit_SL the same in boxes, both
        // negative, while T_SL holds the boxes as a positive number. For 20 pieces that is -20, -2
        // and 2.
        EXPECT_EQ(m->FieldByName("Sl").AsCurrency(), -C(c.sl));
        EXPECT_EQ(m->FieldByName("Unit_SL").AsCurrency(), -base);
        EXPECT_EQ(m->FieldByName("T_SL").AsCurrency(), base);
        // The movement records the stock as it stands after it, hence the same expected value as
        // Part_SL.
        EXPECT_EQ(m->FieldByName("KC_sl").AsCurrency(), C(c.partSl));
        EXPECT_EQ(m->FieldByName("Dj").AsCurrency(), C("5"));
        EXPECT_EQ(m->FieldByName("Cb").AsCurrency(), C(c.cb));
        EXPECT_EQ(m->FieldByName("DW_ID").AsString(), QStringLiteral("S1"));
    }
}

// First in, first out over two lots: the cost of the line is the average price of what it took.
TEST_F(ReturnPostingTest, FifoCostIsTheAveragePriceTaken)
{
    goods("F", kFifo);
    const int first = receive("F", "5", "2");
    const int second = receive("F", "10", "3");
    line("CT1", "F", "8", "4");
    ASSERT_TRUE(post(returnHeader("CT1", "32")).Ok());
    EXPECT_EQ(money("select T_SL from StockChange where Auto_ID = :v0", {first}), C("0"));
    EXPECT_EQ(money("select T_SL from StockChange where Auto_ID = :v0", {second}), C("7"));
    // The 8 sent back take all 5 of the first lot at 2 and 3 of the second at 3: (10 + 9) / 8 =
    // 2.375. The second lot keeps 10 - 3 = 7.
    EXPECT_EQ(money("select Cb from StockChange where id = 'CT1'"), C("2.375"));
    EXPECT_EQ(money("select Lot_SL from StockChange where id = 'CT1'"), C("8")) << "what a reversal gives back";
}

// The shortage list with negatives allowed and the warning on: asked, No writes nothing.
TEST_F(ReturnPostingTest, ShortageQuestionWhenNegativesAreAllowed)
{
    goods("A", kAverage);
    goods("B", kAverage);
    receive("A", "1", "3");
    // The two lines of A are added up before the comparison: 2 + 1 = 3 against a stock of 1. B was
    // never received and has no stock row, so it is listed with 0.
    line("CT1", "A", "2", "5");
    line("CT1", "A", "1", "5");
    line("CT1", "B", "1", "5");
    QStringList asked;
    const QString before = snapshot();
    docs::PostingOutcome out = post(returnHeader("CT1", "20"), true, true, [&](const QString& t) {
        asked << t;
        return false;
    });
    EXPECT_EQ(out.kind, docs::PostingOutcome::Refused);
    // An answer of No is a refusal without text, unlike the shortage list of the table test, which
    // arrives as the message when negatives are not allowed.
    EXPECT_TRUE(out.message.isEmpty());
    EXPECT_EQ(asked, QStringList{QStringLiteral("下列商品库存数量小于退货数量，请确认是否继续过账？\r"
                                                "商品编码：A  库存数量：1  退货数量：3\r"
                                                "商品编码：B  库存数量：0  退货数量：1\r")});
    EXPECT_EQ(snapshot(), before);

    // The same document can be posted again because the No kept its staged lines. A ends at 1 - 3
    // = -2 and B at 0 - 1 = -1.
    out = post(returnHeader("CT1", "20"), true, true, [](const QString&) { return true; });
    ASSERT_TRUE(out.Ok()) << out.message.toStdString();
    EXPECT_EQ(money("select Part_SL from Stock where P_ID = 'A'"), C("-2"));
    EXPECT_EQ(money("select Part_SL from Stock where P_ID = 'B'"), C("-1"));
}

// The header, the supplier's balance, the money received back, the receipt it marks, the pending
// sheet it consumes and the log.
TEST_F(ReturnPostingTest, HeaderBalanceMoneyBackAndWhatItSettles)
{
    // The balance falls by what is still owed back, total less received less discount: 30 - 0 - 0
    // gives 100 - 30 = 70, 30 - 20 - 10 leaves 100 untouched, and 30 - 10 - 0 gives 80.
    struct Case {
        const char* total;
        const char* received;
        const char* discount;
        const char* balance;    // Provide_Money after (100 before)
        int ghsFk;              // GhsFk rows of the return
    };
    const Case cases[] = {
        {"30", "0", "0", "70", 0},      // nothing came back: the whole return is owed back
        {"30", "20", "10", "100", 1},   // nothing stays owed back: the balance is unchanged
        {"30", "10", "0", "80", 1},
    };
    goods("A", kAverage);
    // Enough for the three returns of 10 and the last one of 2, so no shortage gets in the way.
    receive("A", "100", "3");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.received);
        // Puts the balance back for each case; otherwise the results would add up from one return
        // to the next.
        exec("update ProvideBasic set Provide_Money = 100");
        const QString doc = QStringLiteral("CT%1").arg(++n);
        line(doc, "A", "10", "3");
        ASSERT_TRUE(post(returnHeader(doc, c.total, c.received, c.discount)).Ok());
        EXPECT_EQ(money("select Provide_Money from ProvideBasic where Provide_id = 'S1'"), C(c.balance));
        EXPECT_EQ(count("select count(*) from GhsFk where Fk_ID = :v0", {doc}), c.ghsFk);
        auto d = open("select * from PJ_RK where id = :v0", {doc});
        ASSERT_EQ(d->RecordCount(), 1);
        EXPECT_EQ(d->FieldByName("Dj_zt").AsInteger(), 2);
        // Receipts and returns share PJ_RK, and a return is written there with its amounts
        // negated. The text in Sm below still shows the received amount as positive, even when it
        // is 0.00.
        EXPECT_EQ(d->FieldByName("YF_je").AsCurrency(), -C(c.total));
        EXPECT_EQ(d->FieldByName("SF_je").AsCurrency(), -C(c.received));
        EXPECT_EQ(d->FieldByName("YH_je").AsCurrency(), -C(c.discount));
        EXPECT_EQ(d->FieldByName("Sm").AsString(), QStringLiteral("退货:[现金]收款于[供货商甲]%1元")
                                                       .arg(C(c.received).ToString(2)));
        if (c.ghsFk) {
            auto f = open("select Fk_je, Yh_je, zt, FkTo_ID from GhsFk where Fk_ID = :v0", {doc});
            EXPECT_EQ(f->FieldByName("Fk_je").AsCurrency(), -C(c.received));
            EXPECT_EQ(f->FieldByName("Yh_je").AsCurrency(), -C(c.discount));
            EXPECT_EQ(f->FieldByName("zt").AsInteger(), 2);
            // The payment row points at the return itself.
            EXPECT_EQ(f->FieldByName("FkTo_ID").AsString(), doc);
        }
    }
    // The pattern matches the first return alone, as the others are CT2 and CT3 here. The log
    // shows the amounts as positive with two decimals, although the header row holds them negated.
    EXPECT_EQ(scalar("select Content from UseLog where Content like '%CT1%'").toString(),
              QStringLiteral("操作员:张三;商品退货;单据号:CT1;商品数:1退货数量:10应收金额:30.00实收金额:0.00优惠金额:0.00"));

    // Taken from a receipt and a parked return: the receipt is marked, the parked sheet closed.
    exec("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, W_Name, ph) values ('T-1', 3, 0, 'A', 2, 3, :v0, '')",
         {kWarehouse});
    line("CT9", "A", "2", "3");
    purchasing::ReturnHeader h = returnHeader("CT9", "6");
    // RK-1 is the number receive() gave the single receipt of this test, so its PJ_RK row exists
    // to be marked.
    h.ThId = QStringLiteral("RK-1");
    h.TempId = QStringLiteral("T-1");
    ASSERT_TRUE(post(h).Ok());
    EXPECT_EQ(scalar("select th_zt from PJ_RK where id = 'RK-1'").toInt(), 1);
    // The parked sheet is closed by a change of SaveZT from 0 to 1; its row stays in the table.
    EXPECT_EQ(scalar("select SaveZT from TempSheet where id = 'T-1'").toInt(), 1);
    // Counts the whole table, so it also shows that the receipt and the earlier returns left no
    // staged lines behind.
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
}

} // namespace
