// Every kind of sheet that can be parked, parked with a batch line, opened again and posted: the goods
// move as they were parked. An outgoing line takes them from the lot it was staged from (not from the
// oldest lot of its batch); an incoming line makes its lot with the batch and expiry it was parked
// with. Kinds never parked (transfer, loss and overflow sheets, the exchange) post at once and are not
// in the table.

#include "core/docs/DocumentSheet.h"
#include "tests/app/reversal/RedFixture.h"

#include <functional>

namespace {

using redtest::kW;

// A parked sheet's kind as its window numbers and parks it.
docs::SheetKind KindOf(const QString& prefix, int numberKind, SheetKind sheetKind)
{
    docs::SheetKind k;
    k.prefix = prefix;
    k.numberKind = numberKind;
    k.sheetKind = int(sheetKind);
    return k;
}

class ParkedLots : public redtest::RedTest {
protected:
    // The lines of document `id` as they moved: each movement row's batch, quantity and what it
    // made or took: "+rest" for a lot it made, "<lot:quantity" for each lot it took from.
    QString moved(const QString& id)
    {
        return scalar(QStringLiteral(
                          "select string_agg(m.ph || ' ' || trim_scale(abs(m.Sl))"
                          "   || coalesce(' +' || case when m.Zt in (%1) then trim_scale(m.T_SL) end, '')"
                          "   || coalesce((select string_agg(' <' || case t.Lot_ID when :v1 then 'older' when :v2"
                          "      then 'newer' else t.Lot_ID::text end || ':' || trim_scale(t.SL), '' order by t.Lot_ID)"
                          "      from Lot_Taken t where t.Auto_ID = m.Auto_ID), ''), ', ' order by m.Auto_ID)"
                          " from StockChange m where m.id = :v0")
                          .arg(LotMovementKindsSql()),
                      {id, m_older, m_newer})
            .toString();
    }

    int m_older = 0;
    int m_newer = 0;
};

TEST_F(ParkedLots, ASheetOpenedAgainMovesTheLotItWasParkedWith)
{
    // Two lots of one batch in the warehouse: 10 received first, 17 after them.
    receipt(QStringLiteral("RK-OLD"), {{"B1", "10", "2", QStringLiteral("盒"), QStringLiteral("P2612")}}, "20");
    receipt(QStringLiteral("RK-NEW"), {{"B1", "17", "2", QStringLiteral("盒"), QStringLiteral("P2612")}}, "34");
    m_older = lotOf(QStringLiteral("RK-OLD"), "B1");
    m_newer = lotOf(QStringLiteral("RK-NEW"), "B1");

    struct Kind {
        const char* name;
        docs::SheetKind kind;
        QString partyId;
        QString partyName;
        redtest::Line line;
        std::function<docs::PostingOutcome(ParkedLots&, const QString&)> post;
        const char* moved;
    };
    const QString supplier = QStringLiteral("S1"), supplierName = QStringLiteral("供货商甲");
    const QString customer = QStringLiteral("K001"), customerName = QStringLiteral("仁和诊所");
    const Kind kinds[] = {
        {"sale", KindOf(DocPrefix::Sale, 4, SheetKind::PendingSale), customer, customerName,
         {"B1", "5", "3", QStringLiteral("盒"), QStringLiteral("P2612"), m_newer},
         [](ParkedLots& t, const QString& id) { return t.postSale(id, "15", "15"); }, "P2612 5 <newer:5"},
        {"purchase return", KindOf(DocPrefix::PurchaseReturn, int(StockMovementKind::PurchaseReturn), SheetKind::PendingPurchaseReturn), supplier, supplierName,
         {"B1", "4", "2", QStringLiteral("盒"), QStringLiteral("P2612"), m_newer},
         [](ParkedLots& t, const QString& id) { return t.postPurchaseReturn(id, "8", "8"); }, "P2612 4 <newer:4"},
        {"purchase receipt", KindOf(DocPrefix::PurchaseReceipt, 2, SheetKind::PendingPurchaseReceipt), supplier,
         supplierName, {"B1", "6", "2", QStringLiteral("盒"), QStringLiteral("P2701")},
         [](ParkedLots& t, const QString& id) { return t.postReceipt(id, "12"); }, "P2701 6 +6"},
        {"sales return", KindOf(DocPrefix::SalesReturn, int(StockMovementKind::SalesReturn), SheetKind::PendingSalesReturn), customer, customerName,
         {"B1", "2", "3", QStringLiteral("盒"), QStringLiteral("P2702")},
         [](ParkedLots& t, const QString& id) {
             salesreturn::ReturnSheet s;
             s.id = id;
             s.date = t.day;
             s.customerId = QStringLiteral("K001");
             s.customerName = QStringLiteral("仁和诊所");
             s.warehouse = kW;
             s.employee = QStringLiteral("王芳");
             s.settlement = QStringLiteral("现金");
             s.due = s.refunded = yytest::C("6");
             s.userName = CurrentUserName;
             return salesreturn::SalesReturnPosting(s).Post();
         },
         "P2702 2 +2"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        // Staged and parked.
        docs::DocumentSheet parking(k.kind, CurrentUserName, CurrentUserCode);
        parking.Start(day);
        stage(parking.Number(), k.line);
        const QString parked = parking.Park({k.partyId, k.partyName, kW, QStringLiteral("王芳"), QStringLiteral("现金")});
        ASSERT_FALSE(parked.isEmpty());
        EXPECT_EQ(count(QStringLiteral("select count(*) from T_Table where id = :v0"), {parking.Number()}), 0);

        // Opened again in another sheet of the kind, every line taken, and posted.
        docs::DocumentSheet opened(k.kind, CurrentUserName, CurrentUserCode);
        opened.Start(day);
        docs::PrepareTakeOver(CurrentUserName, parked, docs::TakeOverSource::PendingSheet);
        opened.TakeOverSheet(parked);
        EXPECT_EQ(count(QStringLiteral("select coalesce(t_id, 0) from T_Table where id = :v0"), {opened.Number()}),
                  k.line.lot)
            << "the line comes back with the lot it was parked with";
        const docs::PostingOutcome o = k.post(*this, opened.Number());
        ASSERT_EQ(o.kind, docs::PostingOutcome::Posted) << o.message.toStdString();
        EXPECT_EQ(moved(opened.Number()), QString::fromUtf8(k.moved));
    }
    EXPECT_EQ(lotRest(m_older), yytest::C("10")) << "the older lot of the batch was never touched";
    EXPECT_EQ(lotRest(m_newer), yytest::C("8"));
}

// A parked purchase return whose lot was used up is posted from another lot the operator chose: the
// parked sheet is done all the same (it leaves the list of sheets to open), and taking the return
// back opens it again with its quantity.
TEST_F(ParkedLots, ALineMovedToAnotherLotBeforeThePostingStillClosesItsSheet)
{
    receipt(QStringLiteral("RK-OLD"), {{"B1", "10", "2", QStringLiteral("盒"), QStringLiteral("P2612")}}, "20");
    receipt(QStringLiteral("RK-2701"), {{"B1", "10", "2", QStringLiteral("盒"), QStringLiteral("P2701")}}, "20");
    const int other = lotOf(QStringLiteral("RK-2701"), "B1");
    const docs::SheetKind kind =
        KindOf(DocPrefix::PurchaseReturn, int(StockMovementKind::PurchaseReturn), SheetKind::PendingPurchaseReturn);
    docs::DocumentSheet parking(kind, CurrentUserName, CurrentUserCode);
    parking.Start(day);
    stage(parking.Number(), {"B1", "4", "2", QStringLiteral("盒"), QStringLiteral("P2612"), lotOf(QStringLiteral("RK-OLD"), "B1")});
    const QString parked = parking.Park({QStringLiteral("S1"), QStringLiteral("供货商甲"), kW, QStringLiteral("王芳"), QStringLiteral("现金")});
    ASSERT_FALSE(parked.isEmpty());

    docs::DocumentSheet opened(kind, CurrentUserName, CurrentUserCode);
    opened.Start(day);
    docs::PrepareTakeOver(CurrentUserName, parked, docs::TakeOverSource::PendingSheet);
    opened.TakeOverSheet(parked);
    // The operator chose the lot of batch P2701 for the line (the one parked being gone).
    exec(QStringLiteral("update T_Table set ph = 'P2701', t_id = :v1 where id = :v0"), {opened.Number(), other});
    const docs::PostingOutcome o = postPurchaseReturn(opened.Number(), "8", "8", parked);
    ASSERT_EQ(o.kind, docs::PostingOutcome::Posted) << o.message.toStdString();
    EXPECT_EQ(lotRest(other), yytest::C("6"));
    EXPECT_EQ(count(QStringLiteral("select coalesce(SaveZT, 0) from TempSheet where id = :v0 limit 1"), {parked}), 1)
        << "the sheet is done";
    EXPECT_EQ(scalar(QStringLiteral("select trim_scale(sum(sl)) from TempSheet where id = :v0"), {parked}).toString(),
              QStringLiteral("0"));
}

} // namespace
