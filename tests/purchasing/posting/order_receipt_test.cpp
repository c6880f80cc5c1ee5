// Receipts taken from a purchase order or a pending sheet: the order keeps what was not received,
// parking lowers it by what the parked sheet took, and every take and mark is recorded.

#include "ReceiptFixture.h"

#include "core/db/TRmoHelper.h"
#include "core/docs/DocumentNumbers.h"

using namespace receipttest;

namespace {

class OrderReceipt : public ReceiptTest {
protected:
    void SetUp() override
    {
        ReceiptTest::SetUp();
        goods("A", QStringLiteral("先进先出法"));
        goods("B", QStringLiteral("加权平均法"));
        order("CD1", "A", "10");
        order("CD1", "B", "5");
    }
    void order(const QString& id, const QString& pId, const char* sl)
    {
        exec("insert into TempSheet (id, Zt, SaveZT, P_ID, sl, dj, dzl, Provide_id, Provide_Name, Date_Time, ph)"
             " values (:v0, 22, 0, :v1, cast(:v2 as numeric), 3, 1, 'S1', '供货商甲', '2026-12-14', '')",
             {id, pId, QString::fromLatin1(sl)});
    }
    Currency rest(const QString& sheet, const QString& pId)
    {
        return money("select sum(sl) from TempSheet where id = :v0 and P_ID = :v1", {sheet, pId});
    }
    int done(const QString& sheet)
    {
        return scalar("select max(SaveZT) from TempSheet where id = :v0", {sheet}).toInt();
    }
    docs::PostingOutcome post(const QString& doc, const QString& orderId, const QString& tempId = QString())
    {
        purchasing::ReceiptHeader h = header(doc, "0");
        h.PurchaseOrderId = orderId;
        h.TempId = tempId;
        return purchasing::ReceiptPosting(h).Post();
    }
    // What Doc_SourceTaken holds for a document: "kind source [goods] [quantity]" per row.
    QStringList taken(const QString& doc)
    {
        QStringList out;
        auto q = open("select kind, source_id, coalesce(P_ID, '') as p, sl from Doc_SourceTaken"
                                      " where doc_id = :v0 order by Auto_ID",
                                      {doc});
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList parts{q->FieldByName("kind").AsString(), q->FieldByName("source_id").AsString()};
            if (!q->FieldByName("p").AsString().isEmpty()) parts << q->FieldByName("p").AsString();
            if (!q->FieldByName("sl").IsNull()) parts << docs::PlainNumber(q->FieldByName("sl").AsCurrency());
            out << parts.join(QLatin1Char(' '));
        }
        return out;
    }
};

TEST_F(OrderReceipt, ReceivedInPartParkedThenInFull)
{
    // Received in part: the order keeps the rest and stays open.
    stage("RK1", "A", "4", "3");
    ASSERT_TRUE(post("RK1", "CD1").Ok());
    EXPECT_EQ(rest("CD1", "A"), C("6"));
    EXPECT_EQ(rest("CD1", "B"), C("5"));
    EXPECT_EQ(done("CD1"), 0);
    EXPECT_EQ(taken("RK1"), (QStringList{"1 CD1 A 4"}));

    // Part of the rest taken into a sheet that is parked: the order is lowered by what was taken
    // and stays open for the goods not taken.
    stage("RK2", "A", "6", "3");
    InTransaction([&] {
        docs::TakeOrderForParking(QStringLiteral("CD1"), QStringLiteral("RK2"));
        docs::ParkedSheet s;
        s.docId = QStringLiteral("RK2");
        s.W_Name = kWarehouse;
        s.GhsID = QStringLiteral("S1");
        s.GhsName = QStringLiteral("供货商甲");
        s.rq = QStringLiteral("2026-12-14");
        s.kind = 2;
        s.Temp_ID = QStringLiteral("T-20261214101010");
        EXPECT_EQ(docs::ParkDocument(s), s.Temp_ID);
    });
    EXPECT_EQ(rest("CD1", "A"), C("0"));
    EXPECT_EQ(rest("CD1", "B"), C("5"));
    EXPECT_EQ(done("CD1"), 0);
    EXPECT_EQ(rest("T-20261214101010", "A"), C("6"));
    EXPECT_EQ(taken("RK2"), (QStringList{"4 CD1 A 6"}));

    // The rest received: the order is done, and the receipt that finished it is recorded.
    stage("RK3", "B", "5", "3");
    ASSERT_TRUE(post("RK3", "CD1").Ok());
    EXPECT_EQ(rest("CD1", "B"), C("0"));
    EXPECT_EQ(done("CD1"), 1);
    EXPECT_EQ(taken("RK3"), (QStringList{"1 CD1 B 5", "3 CD1"}));

    // The parked sheet posted in full under a new number.
    stage("RK4", "A", "6", "3");
    ASSERT_TRUE(post("RK4", QString(), QStringLiteral("T-20261214101010")).Ok());
    EXPECT_EQ(done("T-20261214101010"), 1);
    EXPECT_EQ(taken("RK4"), (QStringList{"1 T-20261214101010 A 6", "3 T-20261214101010"}));
    EXPECT_EQ(money("select Part_SL from Stock where P_ID = 'A'"), C("10"));
    EXPECT_EQ(money("select Part_SL from Stock where P_ID = 'B'"), C("5"));
}

TEST_F(OrderReceipt, AReturnRecordsTheReceiptItMarkedAndWhetherItSetTheMark)
{
    stage("RK1", "A", "4", "3");
    ASSERT_TRUE(post("RK1", QString()).Ok());
    for (const char* ret : {"CT1", "CT2"}) {
        docs::RkDoc d;
        d.id = QString::fromLatin1(ret);
        d.Date_Time = QStringLiteral("2026-12-14 10:00:00");
        d.Provide_id = QStringLiteral("S1");
        d.dj_zt = 2;
        d.th_id = QStringLiteral("RK1");
        InTransaction([&] { docs::SaveRK(d); });
    }
    EXPECT_EQ(scalar("select th_zt from PJ_RK where id = 'RK1'").toInt(), 1);
    EXPECT_EQ(taken("CT1"), (QStringList{"2 RK1 1"}));
    EXPECT_EQ(taken("CT2"), (QStringList{"2 RK1 0"}));
}

TEST_F(OrderReceipt, NumbersAreReservedAndOrdersCountOverAllOperators)
{
    const QDate day(2026, 12, 14);
    const QString first = NextDocumentNumber(DocumentSeries::Receipt, day);
    EXPECT_EQ(first, QStringLiteral("RK2026121403-0001"));
    // A second window gets its own number; a sheet parked under the first does not give it back.
    EXPECT_EQ(NextDocumentNumber(DocumentSeries::Receipt, day), QStringLiteral("RK2026121403-0002"));

    // Orders already saved today, by another operator: the counter starts after them.
    order("CD2026121407-0005", "A", "1");
    EXPECT_EQ(NextDocumentNumber(DocumentSeries::PurchaseOrder, day), QStringLiteral("CD2026121403-0006"));
    CurrentUserName = QStringLiteral("王五");
    CurrentUserCode = QStringLiteral("07");
    EXPECT_EQ(NextDocumentNumber(DocumentSeries::PurchaseOrder, day), QStringLiteral("CD2026121407-0007"));
    EXPECT_EQ(NextDocumentNumber(DocumentSeries::Receipt, day), QStringLiteral("RK2026121407-0001"));

    // Exchanges start after the day's posted exchanges of the operator.
    exec("insert into PJ_CK (id, Date_Time, dj_zt, U_Name) values ('HH2026121407-0003', '2026-12-14 09:00:00', 1,"
         " '王五'), ('CK2026121407-0009', '2026-12-14 09:00:00', 1, '王五')");
    EXPECT_EQ(NextDocumentNumber(DocumentSeries::Exchange, day), QStringLiteral("HH2026121407-0004"));
    EXPECT_EQ(NextDocumentNumber(DocumentSeries::Transfer, day), QStringLiteral("DB2026121407-0001"));
}

} // namespace
