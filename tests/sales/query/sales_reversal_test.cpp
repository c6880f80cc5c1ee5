// Taking posted sales and returns back, un-posted and deleted: stock, lots (by batch and first in,
// first out), the customer's balance with money received at posting and later, the pending sheet,
// the returned mark, the pending sale sheet a sale consumed; exchanges; the refusals that leave
// everything as it was.

#include "tests/sales/query/SalesFixture.h"

#include "core/db/TRmoHelper.h"

namespace salestest {
namespace {

using docs::ReversalMode;

QString run(ReversalMode mode, const QString& id, const QString& reason = QStringLiteral("录错了"))
{
    docs::CustomerDocumentReversal r;
    if (mode == ReversalMode::Unpost) return r.Unpost(id);
    r.Delete(id, reason);
    return QString();
}

class SalesReversal : public SalesTest, public ::testing::WithParamInterface<ReversalMode> {
protected:
    bool unposting() const { return GetParam() == ReversalMode::Unpost; }
};

// A sale of a batch line from its lot and a first-in-first-out line over two lots, 50 of 110
// received with it and 20 received later by a receipt: the balance loses what the posting added
// (60), the receipt keeps its 20 as its unallocated rest, stock and every lot are as before.
TEST_P(SalesReversal, SaleWithBatchAndFifoLinesAndALaterReceipt)
{
    sale(QStringLiteral("CK1"), {{"F1", "8", "10"}, {"B1", "3", "10", QStringLiteral("P1"), lotB1}}, "50");
    ASSERT_EQ(lotRest(lotF1a), C("0"));
    ASSERT_EQ(lotRest(lotF1b), C("2"));
    ASSERT_EQ(lotRest(lotB1), C("2"));
    ASSERT_EQ(balance(), C("60"));
    receiptLater(QStringLiteral("SK1"), QStringLiteral("CK1"), "20");
    ASSERT_EQ(balance(), C("40"));

    const QString sheet = run(GetParam(), QStringLiteral("CK1"));

    EXPECT_EQ(balance(), C("-20")); // the receipt's 20 is a prepayment now
    EXPECT_EQ(money(QStringLiteral("select SS_je from PJ_CK where id = 'SK1'")), C("20"));
    EXPECT_EQ(money(QStringLiteral("select FK_xj from PJ_CK where id = 'SK1'")), C("20"));
    EXPECT_EQ(money(QStringLiteral("select Fk_je from KhFk where Fk_ID = 'SK1' and FkTo_ID = 'SK1'")), C("20"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from KhFk where Fk_ID = 'CK1' or FkTo_ID = 'CK1'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PJ_CK where id = 'CK1'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from StockChange where id = 'CK1'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Lot_Taken")), 0);
    EXPECT_EQ(stockOf(QStringLiteral("F1")), C("10"));
    EXPECT_EQ(stockOf(QStringLiteral("B1")), C("5"));
    EXPECT_EQ(lotRest(lotF1a), C("6"));
    EXPECT_EQ(lotRest(lotF1b), C("4"));
    EXPECT_EQ(lotRest(lotB1), C("5"));

    if (unposting()) {
        EXPECT_TRUE(sheet.startsWith(QStringLiteral("T-")) && sheet.size() == 16) << sheet.toStdString();
        auto rows = open(QStringLiteral("select Zt, SaveZT, P_ID, sl, dj, ph, Provide_id, Provide_Name, W_Name,"
                                        " Personnel_Name, Settlement, dj_bz, Date_Time from TempSheet where id = :v0"
                                        " order by ctid"),
                         {sheet});
        ASSERT_EQ(rows->RecordCount(), 2);
        EXPECT_EQ(rows->FieldByName("Zt").AsInteger(), 4);
        EXPECT_EQ(rows->FieldByName("SaveZT").AsInteger(), 0);
        EXPECT_EQ(rows->FieldByName("P_ID").AsString(), QStringLiteral("F1"));
        EXPECT_EQ(rows->FieldByName("sl").AsCurrency(), C("8"));
        EXPECT_EQ(rows->FieldByName("Provide_id").AsString(), QStringLiteral("K001"));
        EXPECT_EQ(rows->FieldByName("Provide_Name").AsString(), QStringLiteral("仁和诊所"));
        EXPECT_EQ(rows->FieldByName("Personnel_Name").AsString(), QStringLiteral("王芳"));
        EXPECT_EQ(rows->FieldByName("Settlement").AsString(), QStringLiteral("现金"));
        EXPECT_TRUE(rows->FieldByName("Date_Time").AsString().startsWith(kDay));
        EXPECT_EQ(rows->FieldByName("dj_bz").AsString(), QStringLiteral("反结帐单据:CK1"));
        rows->Next();
        EXPECT_EQ(rows->FieldByName("ph").AsString(), QStringLiteral("P1"));
        EXPECT_EQ(lastLog(), QStringLiteral("反结账：单号[CK1],单据总额110元"));
    } else {
        EXPECT_TRUE(sheet.isEmpty());
        EXPECT_EQ(count(QStringLiteral("select count(*) from TempSheet")), 0);
        EXPECT_EQ(lastLog(), QStringLiteral("删除单据：单号[CK1],单据总额110元,删除原因：录错了"));
    }
}

// A return of a sale, untouched since: the stock falls back, its lot goes, the balance is as
// before the return, the sale's returned mark goes (so it can be returned again); an un-posting
// leaves a pending return with the lines' stored (negative) signs.
TEST_P(SalesReversal, UntouchedReturnClearsTheReturnedMark)
{
    sale(QStringLiteral("CK1"), {{"F1", "5", "10"}}, "50");
    const Currency before = balance();
    salesReturn(QStringLiteral("XT1"), {{"F1", "2", "10"}}, "20", "5", QStringLiteral("CK1"));
    ASSERT_EQ(balance(), before - C("15"));
    ASSERT_EQ(count(QStringLiteral("select th_zt from PJ_CK where id = 'CK1'")), 1);
    ASSERT_EQ(stockOf(QStringLiteral("F1")), C("7"));

    const QString sheet = run(GetParam(), QStringLiteral("XT1"));

    EXPECT_EQ(balance(), before);
    EXPECT_EQ(stockOf(QStringLiteral("F1")), C("5"));
    EXPECT_EQ(count(QStringLiteral("select coalesce(th_zt, 0) from PJ_CK where id = 'CK1'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from StockChange where id = 'XT1'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from KhFk where Fk_ID = 'XT1'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Doc_SourceTaken")), 0);
    if (unposting()) {
        auto rows = open(QStringLiteral("select Zt, sl from TempSheet where id = :v0"), {sheet});
        ASSERT_EQ(rows->RecordCount(), 1);
        EXPECT_EQ(rows->FieldByName("Zt").AsInteger(), 5);
        EXPECT_EQ(rows->FieldByName("sl").AsCurrency(), C("-2"));
        EXPECT_EQ(lastLog(), QStringLiteral("反结账：单号[XT1],单据总额-20元"));
    }
    // The sale may be taken back now that its return is gone.
    run(GetParam(), QStringLiteral("CK1"));
    EXPECT_EQ(stockOf(QStringLiteral("F1")), C("10"));
    EXPECT_EQ(balance(), C("0"));
}

// A sale that took its lines from a pending sale sheet: deletion gives the sheet back its lines
// and reopens it; un-posting leaves it done (its lines are on the new pending sheet).
TEST_P(SalesReversal, PendingSheetTheSaleConsumed)
{
    exec(QStringLiteral("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, W_Name, Provide_id, Provide_Name, Date_Time)"
                        " values ('T-20261214080000', 4, 0, 'F1', 3, 10, :v0, 'K001', '仁和诊所', '2026-12-14 08:00:00')"),
         {kW});
    sale(QStringLiteral("CK1"), {{"F1", "3", "10"}}, "30", QStringLiteral("T-20261214080000"));
    ASSERT_EQ(count(QStringLiteral("select SaveZT from TempSheet where id = 'T-20261214080000'")), 1);

    run(GetParam(), QStringLiteral("CK1"));

    auto s = open(QStringLiteral("select sl, SaveZT from TempSheet where id = 'T-20261214080000'"));
    EXPECT_EQ(s->FieldByName("SaveZT").AsInteger(), unposting() ? 1 : 0);
    EXPECT_EQ(s->FieldByName("sl").AsCurrency(), unposting() ? C("0") : C("3"));
}

INSTANTIATE_TEST_SUITE_P(BothWays, SalesReversal, ::testing::Values(ReversalMode::Unpost, ReversalMode::Delete),
                         [](const auto& info) {
                             return std::string(info.param == ReversalMode::Unpost ? "Unpost" : "Delete");
                         });

// ---- refusals

class SalesRefusals : public SalesTest {
protected:
    // Every table a reversal writes, as text.
    QString snapshot()
    {
        QString s;
        for (const char* sql :
             {"select string_agg(concat_ws('|', Auto_ID, id, T_SL, Sl), ';' order by Auto_ID) from StockChange",
              "select string_agg(concat_ws('|', id, SS_je, th_zt), ';' order by id) from PJ_CK",
              "select string_agg(concat_ws('|', P_ID, Part_SL), ';' order by P_ID) from Stock",
              "select string_agg(concat_ws('|', Fk_ID, FkTo_ID, Fk_je), ';' order by Fk_ID) from KhFk",
              "select string_agg(concat_ws('|', id, sl), ';' order by id) from TempSheet",
              "select string_agg(C_Money::text, ';') from CustomerBasic", "select count(*)::text from UseLog"})
            s += scalar(QString::fromLatin1(sql)).toString() + QLatin1Char('\n');
        return s;
    }
    void expectRefused(const QString& id, ReversalMode mode, const QString& message)
    {
        const QString before = snapshot();
        try {
            run(mode, id);
            ADD_FAILURE() << "not refused: " << id.toStdString();
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), message) << id.toStdString();
        }
        EXPECT_EQ(snapshot(), before) << id.toStdString();
    }
    // An exchange: gives 1 F1 (a kind-4 row) and takes back 2 B1 of batch P1 (a kind-5 lot).
    void exchange(const QString& id)
    {
        movement(id, 4, QStringLiteral("F1"), QStringLiteral("1"), "10", QStringLiteral("0"));
        moveStock(QStringLiteral("F1"), "-1");
        movement(id, 5, QStringLiteral("B1"), QStringLiteral("-2"), "10", QStringLiteral("2"), QStringLiteral("P1"));
        moveStock(QStringLiteral("B1"), "2");
        header(id, 1, "-10", "0");
    }
};

// A return whose goods were partly sold again is refused both ways with the side's texts; so are
// counter sales, a sale that was returned and a document that is gone.
TEST_F(SalesRefusals, EveryRefusalLeavesEverythingAsItWas)
{
    sale(QStringLiteral("CK1"), {{"F1", "5", "10"}}, "50");
    salesReturn(QStringLiteral("XT1"), {{"F1", "2", "10"}}, "20", "20", QStringLiteral("CK1"));
    // One of the returned goods is sold again from the return's lot.
    exec(QStringLiteral("update StockChange set T_SL = 1 where id = 'XT1'"));
    EXPECT_TRUE(docs::SheetHasBusiness(QStringLiteral("XT1")));
    movement(QStringLiteral("LS20261214-0001"), 4, QStringLiteral("F1"), QStringLiteral("1"), "10", QStringLiteral("0"));
    header(QStringLiteral("LS20261214-0001"), 1, "10", "10");

    const struct {
        const char* id;
        ReversalMode mode;
        const char16_t* message;
    } cases[] = {
        {"XT1", ReversalMode::Unpost, u"该单据中的药品已经发生过业务，不能反结账！"},
        {"XT1", ReversalMode::Delete, u"该单据中的药品已经发生过业务，不能删除！"},
        {"LS20261214-0001", ReversalMode::Unpost, u"前台销售的单据不能反结账！"},
        {"LS20261214-0001", ReversalMode::Delete, u"前台单据不能删除，请在前台端直接退货！"},
        {"CK1", ReversalMode::Unpost, u"该单据已经退过货，不能反结账！"},
        {"CK1", ReversalMode::Delete, u"该单据已经退过货，不能删除！"},
        {"CK9", ReversalMode::Delete, u"单据[CK9]已经不存在，可能已被反结账或删除！"},
    };
    for (const auto& c : cases)
        expectRefused(QString::fromLatin1(c.id), c.mode, QString::fromUtf16(c.message));
}

// A return whose goods were sold since from other stock would take its stock rows below zero: with
// negative stock refused, both ways are refused naming the first goods short (in goods order) with
// its figures, and nothing changes; a goods with stock enough is never named; allowed, it goes.
TEST_F(SalesRefusals, ReturnTakingStockBelowZero)
{
    sale(QStringLiteral("CK1"), {{"F1", "5", "10"}, {"B1", "3", "10", QStringLiteral("P1"), lotB1}}, "80");
    salesReturn(QStringLiteral("XT1"), {{"F1", "2", "10"}, {"B1", "3", "10", QStringLiteral("P1")}}, "50", "50",
                QStringLiteral("CK1"));
    ASSERT_EQ(stockOf(QStringLiteral("F1")), C("7"));
    ASSERT_EQ(stockOf(QStringLiteral("B1")), C("5"));
    ASSERT_FALSE(docs::SheetHasBusiness(QStringLiteral("XT1")));

    const struct {
        const char* f1by;
        const char* b1by;
        ReversalMode mode;
        const char16_t* message;
    } cases[] = {
        // Both short: the first in goods order.
        {"-6", "-4", ReversalMode::Unpost,
         u"药品[药品B1]在仓库[总仓]的库存数量小于反结账要减少的数量，不能反结账！\n库存数量：[1]；减少数量：[3]"},
        {"0", "0", ReversalMode::Delete,
         u"药品[药品B1]在仓库[总仓]的库存数量小于删除单据要减少的数量，不能删除！\n库存数量：[1]；减少数量：[3]"},
        // B1 back to 3 of 3: only F1 is short.
        {"0", "2", ReversalMode::Unpost,
         u"药品[药品F1]在仓库[总仓]的库存数量小于反结账要减少的数量，不能反结账！\n库存数量：[1]；减少数量：[2]"},
        {"-1.5", "0", ReversalMode::Delete,
         u"药品[药品F1]在仓库[总仓]的库存数量小于删除单据要减少的数量，不能删除！\n库存数量：[-0.5]；减少数量：[2]"},
    };
    AllowNegativeStock = false;
    for (const auto& c : cases) {
        moveStock(QStringLiteral("F1"), c.f1by);
        moveStock(QStringLiteral("B1"), c.b1by);
        expectRefused(QStringLiteral("XT1"), c.mode, QString::fromUtf16(c.message));
    }

    AllowNegativeStock = true;
    run(ReversalMode::Delete, QStringLiteral("XT1"));
    AllowNegativeStock = false;
    EXPECT_EQ(stockOf(QStringLiteral("F1")), C("-2.5"));
    EXPECT_EQ(stockOf(QStringLiteral("B1")), C("0"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from StockChange where id = 'XT1'")), 0);
}

// An exchange is never un-posted; it is deleted while the goods it took back are untouched, and
// refused once they were used.
TEST_F(SalesRefusals, ExchangeIsDeletedButNeverUnposted)
{
    exchange(QStringLiteral("HH1"));
    exchange(QStringLiteral("HH2"));
    exec(QStringLiteral("update StockChange set T_SL = 1 where id = 'HH2' and Zt = 5"));
    const Currency balanceBefore = balance();

    expectRefused(QStringLiteral("HH1"), ReversalMode::Unpost, QStringLiteral("换货单据不能反结账，只能删除后重新换货！"));
    expectRefused(QStringLiteral("HH2"), ReversalMode::Delete, QStringLiteral("该单据中的药品已经发生过业务，不能删除！"));

    run(ReversalMode::Delete, QStringLiteral("HH1"));
    EXPECT_EQ(stockOf(QStringLiteral("F1")), C("9"));  // HH2's given goods only
    EXPECT_EQ(stockOf(QStringLiteral("B1")), C("7"));  // HH2's taken-back goods only
    EXPECT_EQ(balance(), balanceBefore + C("10"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from StockChange where id = 'HH1'")), 0);
}

} // namespace
} // namespace salestest
