// Taking posted purchase receipts and returns back, un-posted and deleted: the pending sheet, stock,
// lots, the supplier's balance with money paid at posting and later, the order a receipt consumed,
// the returned mark of a return's receipt; the refusals that leave everything as it was.

#include "tests/purchasing/reversal/ReversalFixture.h"

#include "core/db/TRmoHelper.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace reversaltest {
namespace {

using docs::ReversalMode;

QString run(ReversalMode mode, const QString& id, const QString& reason = QStringLiteral("录错了"))
{
    docs::SupplierDocumentReversal r;
    if (mode == ReversalMode::Unpost) return r.Unpost(id);
    r.Delete(id, reason);
    return QString();
}

class Reversal : public ReversalTest, public ::testing::WithParamInterface<ReversalMode> {
protected:
    void SetUp() override
    {
        ReversalTest::SetUp();
        goods(QStringLiteral("F1"), kCostingFifo);
        goods(QStringLiteral("B1"), QStringLiteral("加权平均法"), true);
    }
    bool unposting() const { return GetParam() == ReversalMode::Unpost; }
};

// A receipt of two lines, 10.00 of 35.00 paid with it and 20.00 paid later through a payment: the
// balance loses what the posting added (25.00), the later payment stays as its payment's rest, the
// stock and the lots go, and an un-posting leaves a pending receipt with the lines as posted.
TEST_P(Reversal, ReceiptWithPaymentsAtPostingAndLater)
{
    receipt(QStringLiteral("RK1"), {{"F1", "10", "2"}, {"B1", "5", "3", QStringLiteral("盒"), QStringLiteral("P1")}},
            "35", "10");
    EXPECT_EQ(balance(), C("125"));
    payLater(QStringLiteral("FK1"), QStringLiteral("RK1"), "20");
    EXPECT_EQ(balance(), C("105"));

    const QString sheet = run(GetParam(), QStringLiteral("RK1"));

    EXPECT_EQ(balance(), C("80"));
    EXPECT_EQ(count("select count(*) from PJ_RK where id = 'RK1'"), 0);
    EXPECT_EQ(count("select count(*) from StockChange where id = 'RK1'"), 0);
    EXPECT_EQ(count("select count(*) from GhsFk where Fk_ID = 'RK1' or FkTo_ID = 'RK1'"), 0);
    EXPECT_EQ(money("select SF_je from PJ_RK where id = 'FK1'"), C("20"));
    EXPECT_EQ(money("select Fk_je from GhsFk where Fk_ID = 'FK1' and FkTo_ID = 'FK1'"), C("20"));
    EXPECT_EQ(stockOf("F1"), C("0"));
    EXPECT_EQ(stockOf("B1"), C("0"));

    if (unposting()) {
        EXPECT_TRUE(sheet.startsWith(QStringLiteral("T-")) && sheet.size() == 16) << sheet.toStdString();
        auto rows = open("select Zt, SaveZT, P_ID, sl, dj, ph, sc_date, Useful_Life, Provide_id, Provide_Name, W_Name,"
                         " Personnel_Name, Settlement, dj_bz from TempSheet where id = :v0 order by ctid",
                         {sheet});
        ASSERT_EQ(rows->RecordCount(), 2);
        EXPECT_EQ(rows->FieldByName("Zt").AsInteger(), 2);
        EXPECT_EQ(rows->FieldByName("SaveZT").AsInteger(), 0);
        EXPECT_EQ(rows->FieldByName("P_ID").AsString(), QStringLiteral("F1"));
        EXPECT_EQ(rows->FieldByName("sl").AsCurrency(), C("10"));
        EXPECT_EQ(rows->FieldByName("dj").AsCurrency(), C("2"));
        EXPECT_EQ(rows->FieldByName("Provide_id").AsString(), QStringLiteral("S1"));
        EXPECT_EQ(rows->FieldByName("Provide_Name").AsString(), QStringLiteral("供货商甲"));
        EXPECT_EQ(rows->FieldByName("W_Name").AsString(), kWarehouse);
        EXPECT_EQ(rows->FieldByName("Personnel_Name").AsString(), QStringLiteral("李四"));
        EXPECT_EQ(rows->FieldByName("Settlement").AsString(), QStringLiteral("现金"));
        EXPECT_EQ(rows->FieldByName("dj_bz").AsString(), QStringLiteral("反结帐单据:RK1"));
        rows->Next();
        EXPECT_EQ(rows->FieldByName("ph").AsString(), QStringLiteral("P1"));
        EXPECT_EQ(rows->FieldByName("Useful_Life").AsString(), QStringLiteral("2027-06-30"));
        EXPECT_EQ(rows->FieldByName("sc_date").AsString(), QStringLiteral("2025-06-30"));
        EXPECT_EQ(scalar("select Content from UseLog order by ctid desc limit 1").toString(),
                  QStringLiteral("反结账：单号[RK1],单据总额35元"));
    } else {
        EXPECT_TRUE(sheet.isEmpty());
        EXPECT_EQ(count("select count(*) from TempSheet where dj_bz = '反结帐单据:RK1'"), 0);
        EXPECT_EQ(scalar("select Content from UseLog order by ctid desc limit 1").toString(),
                  QStringLiteral("删除单据：单号[RK1],单据总额35元,删除原因：录错了"));
    }
}

// A return of a first-in-first-out goods without batch over two lots and of a batch line from its
// lot, with money received back: stock and every lot are as before the return, the balance too,
// the returned mark of its receipt goes; an un-posting leaves a pending return with negative
// quantities.
TEST_P(Reversal, ReturnGivesEveryLotBackAndClearsTheReturnedMark)
{
    receipt(QStringLiteral("RK1"), {{"F1", "6", "2"}, {"B1", "5", "3", QStringLiteral("盒"), QStringLiteral("P1")}}, "27");
    receipt(QStringLiteral("RK2"), {{"F1", "4", "2.5"}}, "10");
    const int lotA = lotOf(QStringLiteral("RK1"), "F1");
    const int lotB = lotOf(QStringLiteral("RK2"), "F1");
    const int lotP = lotOf(QStringLiteral("RK1"), "B1");
    const Currency before = balance();

    purchaseReturn(QStringLiteral("CT1"), {{"F1", "8", "2"}, {"B1", "3", "3", QStringLiteral("盒"), QStringLiteral("P1"), lotP}},
                   "25", "5", QStringLiteral("RK1"));
    EXPECT_EQ(lotRest(lotA), C("0"));
    EXPECT_EQ(lotRest(lotB), C("2"));
    EXPECT_EQ(lotRest(lotP), C("2"));
    EXPECT_EQ(balance(), before - C("20"));
    EXPECT_EQ(count("select th_zt from PJ_RK where id = 'RK1'"), 1);

    const QString sheet = run(GetParam(), QStringLiteral("CT1"));

    EXPECT_EQ(lotRest(lotA), C("6"));
    EXPECT_EQ(lotRest(lotB), C("4"));
    EXPECT_EQ(lotRest(lotP), C("5"));
    EXPECT_EQ(stockOf("F1"), C("10"));
    EXPECT_EQ(stockOf("B1"), C("5"));
    EXPECT_EQ(balance(), before);
    EXPECT_EQ(count("select coalesce(th_zt, 0) from PJ_RK where id = 'RK1'"), 0);
    EXPECT_EQ(count("select count(*) from GhsFk where Fk_ID = 'CT1'"), 0);
    EXPECT_EQ(count("select count(*) from Lot_Taken"), 0);
    if (unposting()) {
        auto rows = open("select Zt, P_ID, sl from TempSheet where id = :v0 order by ctid", {sheet});
        ASSERT_EQ(rows->RecordCount(), 2);
        EXPECT_EQ(rows->FieldByName("Zt").AsInteger(), 3);
        EXPECT_EQ(rows->FieldByName("sl").AsCurrency(), C("-8"));
        EXPECT_EQ(scalar("select Content from UseLog order by ctid desc limit 1").toString(),
                  QStringLiteral("反结账：单号[CT1],单据总额-25元"));
    }
}

// Deletion gives the order back what the receipt took from it and reopens it; un-posting leaves
// the order lowered, the lines being back on a pending sheet.
TEST_P(Reversal, OrderAfterTheReceiptIsTakenBack)
{
    exec("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, W_Name, Provide_id, Provide_Name, Date_Time)"
         " values ('CD1', 22, 0, 'F1', 10, 2, :v0, 'S1', '供货商甲', '2026-12-14 08:00:00'),"
         "        ('CD1', 22, 0, 'B1', 4, 3, :v0, 'S1', '供货商甲', '2026-12-14 08:00:00')",
         {kWarehouse});
    receipt(QStringLiteral("RK1"), {{"F1", "10", "2"}, {"B1", "4", "3"}}, "32", "0", "0", QStringLiteral("CD1"));
    ASSERT_EQ(count("select min(SaveZT) from TempSheet where id = 'CD1'"), 1);

    run(GetParam(), QStringLiteral("RK1"));

    auto order = open("select P_ID, sl, SaveZT from TempSheet where id = 'CD1' order by P_ID");
    ASSERT_EQ(order->RecordCount(), 2);
    EXPECT_EQ(order->FieldByName("sl").AsCurrency(), unposting() ? C("0") : C("4"));
    EXPECT_EQ(order->FieldByName("SaveZT").AsInteger(), unposting() ? 1 : 0);
    order->Next();
    EXPECT_EQ(order->FieldByName("sl").AsCurrency(), unposting() ? C("0") : C("10"));
    EXPECT_EQ(count("select count(*) from Doc_SourceTaken where doc_id = 'RK1'"), 0);
}

// A receipt line in the split-off unit (20 把 = 2 盒) is untouched although its quantity and its
// lot's differ in number: it is taken back and the stock falls by 2 盒.
TEST_P(Reversal, SplitOffUnitLineIsNoBusiness)
{
    receipt(QStringLiteral("RK1"), {{"F1", "20", "0.5", QStringLiteral("把")}}, "10");
    EXPECT_EQ(stockOf("F1"), C("2"));
    EXPECT_FALSE(docs::SheetHasBusiness(QStringLiteral("RK1")));
    run(GetParam(), QStringLiteral("RK1"));
    EXPECT_EQ(stockOf("F1"), C("0"));
}

INSTANTIATE_TEST_SUITE_P(BothWays, Reversal, ::testing::Values(ReversalMode::Unpost, ReversalMode::Delete),
                         [](const auto& info) {
                             return std::string(info.param == ReversalMode::Unpost ? "Unpost" : "Delete");
                         });

class Refusals : public ReversalTest {
protected:
    void SetUp() override
    {
        ReversalTest::SetUp();
        goods(QStringLiteral("F1"), kCostingFifo);
    }
    // Every table a reversal writes, as text.
    QString snapshot()
    {
        QString s;
        for (const char* sql :
             {"select string_agg(concat_ws('|', Auto_ID, id, T_SL, Sl), ';' order by Auto_ID) from StockChange",
              "select string_agg(concat_ws('|', id, SF_je, th_zt), ';' order by id) from PJ_RK",
              "select string_agg(concat_ws('|', P_ID, Part_SL), ';' order by P_ID) from Stock",
              "select string_agg(concat_ws('|', Fk_ID, FkTo_ID, Fk_je), ';' order by Fk_ID) from GhsFk",
              "select string_agg(concat_ws('|', id, sl), ';' order by id) from TempSheet",
              "select string_agg(Provide_Money::text, ';') from ProvideBasic", "select count(*)::text from UseLog"})
            s += scalar(QString::fromLatin1(sql)).toString() + QLatin1Char('\n');
        return s;
    }
};

// A receipt with one lot partly sold is refused both ways, with the side's text, and nothing changes.
TEST_F(Refusals, ReceiptWithALotPartlySold)
{
    receipt(QStringLiteral("RK1"), {{"F1", "10", "2"}}, "20", "5");
    InTransaction([] {
        StockLots lots;
        lots.ConsumeFifo(QStringLiteral("F1"), kWarehouse, Currency::FromInt(1), 0, false);
    });
    EXPECT_TRUE(docs::SheetHasBusiness(QStringLiteral("RK1")));
    const QString before = snapshot();
    const struct {
        ReversalMode mode;
        const char16_t* text;
    } cases[] = {{ReversalMode::Unpost, u"该单据中的药品已经发生过业务，不能反结账！"},
                 {ReversalMode::Delete, u"该单据中的药品已经发生过业务，不能删除！"}};
    for (const auto& c : cases) {
        try {
            run(c.mode, QStringLiteral("RK1"));
            ADD_FAILURE() << "not refused";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf16(c.text));
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(RmoHelper->InTransaction());
    }
}

// A document that is no longer there (reversed meanwhile) is refused; a document number without
// movement rows has no business.
TEST_F(Refusals, GoneDocument)
{
    EXPECT_FALSE(docs::SheetHasBusiness(QStringLiteral("RK9")));
    EXPECT_THROW(run(ReversalMode::Unpost, QStringLiteral("RK9")), EDatabaseError);
    receipt(QStringLiteral("RK1"), {{"F1", "10", "2"}}, "20");
    run(ReversalMode::Delete, QStringLiteral("RK1"));
    EXPECT_THROW(run(ReversalMode::Delete, QStringLiteral("RK1")), EDatabaseError);
}

// Two un-postings within the same second leave two pending sheets, each with its own lines.
TEST_F(Refusals, TwoUnpostingsNeverShareASheet)
{
    receipt(QStringLiteral("RK1"), {{"F1", "10", "2"}}, "20");
    receipt(QStringLiteral("RK2"), {{"F1", "3", "2"}}, "6");
    exec("insert into TempSheet (id, Zt, SaveZT, P_ID, sl) values"
         " (:v0, 2, 0, 'F1', 1)",
         {QString(QStringLiteral("T-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")))});
    const QString a = run(ReversalMode::Unpost, QStringLiteral("RK1"));
    const QString b = run(ReversalMode::Unpost, QStringLiteral("RK2"));
    EXPECT_NE(a, b);
    EXPECT_EQ(count("select count(*) from TempSheet where id = :v0", {a}), 1);
    EXPECT_EQ(count("select count(*) from TempSheet where id = :v0", {b}), 1);
    EXPECT_EQ(money("select sl from TempSheet where id = :v0", {b}), C("3"));
}

} // namespace
} // namespace reversaltest
