/*
 * Fills a test database with a few goods, parties and warehouses, and offers calls that post
 * documents, reverse them and read the books. Most documents go one way: lines are staged under
 * the document id, a header with the same id is filled, the posting runs, and expectPosted checks
 * its outcome. Exchanges and repairs are written row by row through outgoing, movement and
 * moveStock inside one transaction. Snapshots taken before and after can be compared for equality.
 * The helpers read session globals such as CurrentUserName and AllowNegativeStock, so SetUp has to
 * run first.
 */
#pragma once
// A small shop in which every kind of stock-moving document is posted and then reversed red:
// purchase receipts and returns, sales and sales returns through their postings; transfers, loss and
// overflow sheets through the inventory postings; exchanges and repair orders written as their
// postings write them (movement rows, lots taken first in, first out and recorded, the header and
// the allocation row of the money received, balance and stock).
//
// Goods: F1 first in, first out, base unit 盒 with 把 (1盒=10把); A1 averaged, no lots consumed;
// B1 by batch. Warehouses 总仓 and 门店; supplier S1, customer K001, account 现金.

#include "core/Kinds.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/docs/Documents.h"
#include "core/docs/PartyPayment.h"
#include "core/docs/RedReversal.h"
#include "core/stock/StockLots.h"
#include "inventory/LossPosting.h"
#include "inventory/OverflowPosting.h"
#include "inventory/TransferPosting.h"
#include "purchasing/ReceiptPosting.h"
#include "purchasing/ReturnPosting.h"
#include "sales/sale/SalePosting.h"
#include "sales/salesreturn/SalesReturnPosting.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Money.h"

#include <QDate>
#include <QMap>
#include <gtest/gtest.h>

namespace redtest {

using yytest::C;

inline const QString kW = QStringLiteral("总仓");
inline const QString kShop = QStringLiteral("门店");
inline const QDate kDay(2026, 12, 14);
// Must name the same day as kDay: the rows written by hand take their date from this text, while
// the postings take a QDate.
inline const QString kDayText = QStringLiteral("2026-12-14");

// Quantity and price stay text until C() turns them into Currency, so a test can write exact
// decimals. The pointers are not copied, which suits string literals; a temporary string would
// have to outlive the Line.
struct Line {
    const char* pId;
    const char* sl;
    const char* dj;
    QString unit = QStringLiteral("盒");
    QString ph{}; // (most lines leave it out)
    int lot = 0; // the chosen lot (Auto_ID)
};

// Everything a reversal must give back: stock, every lot's rest, balances, allocations.
struct Snapshot {
    QMap<QString, QString> stock;       // "P_ID|W_Name" -> Part_SL
    QMap<int, QString> lots;            // Auto_ID -> T_SL
    QString supplier;                   // Provide_Money
    QString customer;                   // C_Money
    QStringList allocations;            // KhFk and GhsFk rows
    QStringList takes;                  // Lot_Taken rows
    bool operator==(const Snapshot& o) const
    {
        // Amounts are compared as text, which works because both sides were formatted by the same
        // calls in snapshot(). The two lists compare in order, so the queries that fill them have
        // to sort.
        return stock == o.stock && lots == o.lots && supplier == o.supplier && customer == o.customer &&
               allocations == o.allocations && takes == o.takes;
    }
};

// GoogleTest finds this operator through the namespace of Snapshot and prints both sides when a
// comparison fails. Moved out of redtest it would no longer be found, and the failure would show
// raw bytes.
inline std::ostream& operator<<(std::ostream& os, const Snapshot& s)
{
    for (auto it = s.stock.cbegin(); it != s.stock.cend(); ++it)
        os << "stock " << it.key().toStdString() << "=" << it.value().toStdString() << "; ";
    for (auto it = s.lots.cbegin(); it != s.lots.cend(); ++it)
        os << "lot " << it.key() << "=" << it.value().toStdString() << "; ";
    os << "supplier " << s.supplier.toStdString() << "; customer " << s.customer.toStdString() << "; ";
    os << "allocations [" << s.allocations.join(QStringLiteral(" / ")).toStdString() << "]; ";
    os << "takes [" << s.takes.join(QStringLiteral(" / ")).toStdString() << "]";
    return os;
}

// Most document kinds have a helper that requires success. Receipts, purchase returns and sales
// also have a post... form that returns the outcome, for tests that expect a refusal; it stages
// nothing, so the lines must be staged beforehand under the same id.
class RedTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The reset comes before the assignments below, which it would otherwise undo.
        ResetSessionState();
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        CurrentChainID = QString();
        // Read again at each sale, exchange and repair, so a test may switch it between two
        // documents.
        AllowNegativeStock = false;
        WarnStockShortage = true;
        exec("insert into ProvideBasic (Provide_id, Provide_Name, Provide_Money, Provide_Stop) values ('S1', '供货商甲', 0, 0)");
        exec("insert into CustomerBasic (C_ID, C_Name, C_Money, C_Stop) values ('K001', '仁和诊所', 0, 0)");
        exec("insert into Settlement (Settlement, S_Money) values ('现金', 0)");
        exec("insert into WareBasic (id, W_Name) values ('01', '总仓'), ('02', '门店')");
        goods(QStringLiteral("F1"), kCostingFifo, false);
        goods(QStringLiteral("A1"), QStringLiteral("加权平均法"), false);
        goods(QStringLiteral("B1"), QStringLiteral("加权平均法"), true);
    }
    void TearDown() override
    {
        // The session globals outlive the fixture, so they are cleared for the next test in this
        // program.
        ResetSessionState();
        DbTest::TearDown();
    }

public:
    // The day the postings below are dated.
    QDate day = kDay;

    void goods(const QString& id, const QString& costing, bool batches)
    {
        // With Unit_Connec 10, ten 把 make one 盒. The name is built from the id, so F1 is called
        // 药品F1, and the flag for batches is stored as 1 or 0.
        exec("insert into PartBasic (P_ID, P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Type, P_Costing, PH_YN, Kc_SP,"
             " Lately_PurchasePrice, P_Specifications) values (:v0, :v1, '盒', '把', 10, '10片', :v2, :v3, 0, 2, 'A1')",
             {id, QString(QStringLiteral("药品") + id), costing, batches ? 1 : 0});
    }

    void stage(const QString& docId, const Line& l)
    {
        docs::DocLine d;
        d.P_ID = QString::fromLatin1(l.pId);
        d.sl = C(l.sl);
        d.dj = C(l.dj);
        d.T_P_Unit = l.unit;
        d.ph = l.ph;
        d.t_id = l.lot;
        // Expiry and production dates go with a batch number; a line without one leaves both at
        // their defaults.
        if (!l.ph.isEmpty()) {
            d.Useful_Life = QStringLiteral("2027-06-30");
            d.SC_Date = QStringLiteral("2025-06-30");
        }
        // The document id is the link between the lines and their posting: the posting objects
        // below are given a header and no lines. Staging under another id would leave the document
        // without them.
        docs::StageLine(docId, CurrentUserName, d);
    }
    void stageAll(const QString& id, const QList<Line>& lines)
    {
        for (const Line& l : lines)
            stage(id, l);
    }
    static void expectPosted(const docs::PostingOutcome& o)
    {
        // ASSERT_EQ returns from this helper alone. The test is marked as failed with the
        // posting's message, but its next statement still runs, so later failures may only follow
        // from this one.
        ASSERT_EQ(o.kind, docs::PostingOutcome::Posted) << o.message.toStdString();
    }

    // ---- Postings

    void receipt(const QString& id, const QList<Line>& lines, const char* due, const char* paid = "0",
                 const char* discount = "0", const QString& w = kW)
    {
        stageAll(id, lines);
        expectPosted(postReceipt(id, due, paid, discount, w));
    }

    // The receipt of staged lines posted, its outcome returned.
    docs::PostingOutcome postReceipt(const QString& id, const char* due, const char* paid = "0",
                                     const char* discount = "0", const QString& w = kW)
    {
        purchasing::ReceiptHeader h;
        h.id = id;
        h.date = day;
        h.SupplierId = QStringLiteral("S1");
        h.SupplierName = QStringLiteral("供货商甲");
        h.W_Name = w;
        h.Personnel_Name = QStringLiteral("李四");
        h.Settlement = QStringLiteral("现金");
        // The amounts are taken as the caller gives them and are not worked out from the lines. A
        // test that looks at stock alone can pass "0" for a receipt of priced goods.
        h.due = C(due);
        h.paid = C(paid);
        h.discount = C(discount);
        purchasing::ReceiptPosting p(h);
        return p.Post();
    }

    void purchaseReturn(const QString& id, const QList<Line>& lines, const char* total, const char* received = "0")
    {
        stageAll(id, lines);
        expectPosted(postPurchaseReturn(id, total, received));
    }

    // The purchase return of staged lines posted, its outcome returned; `tempId`: the parked return
    // its lines were taken from.
    docs::PostingOutcome postPurchaseReturn(const QString& id, const char* total, const char* received = "0",
                                            const QString& tempId = QString())
    {
        purchasing::ReturnHeader h;
        h.id = id;
        h.date = day;
        h.SupplierId = QStringLiteral("S1");
        h.SupplierName = QStringLiteral("供货商甲");
        h.W_Name = kW;
        h.Personnel_Name = QStringLiteral("李四");
        h.Settlement = QStringLiteral("现金");
        h.total = C(total);
        h.received = C(received);
        h.TempId = tempId;
        // The callback answers true to whatever the posting asks, so no question can stop a return
        // here. A test about the question itself needs its own ReturnPosting.
        purchasing::ReturnPosting p(h, purchasing::ReturnSettings{}, [](const QString&) { return true; });
        return p.Post();
    }

    void sale(const QString& id, const QList<Line>& lines, const char* due, const char* received,
              const char* discount = "0")
    {
        stageAll(id, lines);
        expectPosted(postSale(id, due, received, discount));
    }

    // The sale of staged lines posted, its outcome returned.
    docs::PostingOutcome postSale(const QString& id, const char* due, const char* received, const char* discount = "0")
    {
        sale::SaleSheet s;
        s.id = id;
        s.date = day;
        s.customerId = QStringLiteral("K001");
        s.customerName = QStringLiteral("仁和诊所");
        s.warehouse = kW;
        s.employee = QStringLiteral("王芳");
        s.settlement = QStringLiteral("现金");
        s.due = C(due);
        s.received = C(received);
        s.discount = C(discount);
        // The part the customer still owes: due 100, received 60 and discount 10 leave 30. It is
        // set here because the sheet is filled by hand, and it has to be recomputed if one of the
        // three amounts changes.
        s.owed = s.due - s.received - s.discount;
        s.userName = CurrentUserName;
        sale::SaleSettings settings;
        // The global is copied into the settings for this one posting; a later change of
        // AllowNegativeStock does not reach a posting already built.
        settings.allowNegativeStock = AllowNegativeStock;
        sale::SalePosting p(s, settings, [](const QString&) { return true; });
        return p.Post();
    }

    // `sourceSale`: the posted sale the lines come back from (none: a free return).
    void salesReturn(const QString& id, const QList<Line>& lines, const char* due, const char* refunded,
                     const QString& sourceSale = QString())
    {
        stageAll(id, lines);
        salesreturn::ReturnSheet s;
        s.id = id;
        s.date = day;
        s.customerId = QStringLiteral("K001");
        s.customerName = QStringLiteral("仁和诊所");
        s.warehouse = kW;
        s.employee = QStringLiteral("王芳");
        s.settlement = QStringLiteral("现金");
        s.due = C(due);
        s.refunded = C(refunded);
        // An empty id stands for a return that names no sale.
        s.sourceSaleId = sourceSale;
        s.userName = CurrentUserName;
        salesreturn::SalesReturnPosting p(s);
        expectPosted(p.Post());
    }

    void transfer(const QString& id, const QList<Line>& lines, const QString& from = kW, const QString& to = kShop)
    {
        stageAll(id, lines);
        // The header is filled by position: id, date, source warehouse, target warehouse,
        // employee. Both warehouses are plain strings, so swapping them would compile and move the
        // goods the wrong way.
        inventory::TransferPosting p({id, day, from, to, QStringLiteral("李四")});
        expectPosted(p.Post());
    }

    void loss(const QString& id, const QList<Line>& lines)
    {
        stageAll(id, lines);
        inventory::LossPosting p({id, day, kW, QStringLiteral("李四")});
        expectPosted(p.Post());
    }

    void overflow(const QString& id, const QList<Line>& lines)
    {
        stageAll(id, lines);
        inventory::OverflowPosting p({id, day, kW, QStringLiteral("李四")});
        expectPosted(p.Post());
    }

    // A movement row as the customer-side postings write it; returns its Auto_ID.
    int movement(const QString& id, int zt, const QString& ztsm, const QString& pId, Currency sl, Currency unitSl,
                 const QVariant& tSl, const char* dj, int wxZt = -1)
    {
        // The insert hands back the new Auto_ID, which callers need to attach lot takes or to
        // update the row. A null tSl leaves T_SL null, for a row that is not a lot, and a negative
        // wxZt leaves wx_zt null. Cost is fixed at 2, and the date comes from kDayText, so
        // changing `day` does not move these rows.
        return scalar("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, dzl, DW_ID,"
                      " DW_Name, Personnel_Name, Settlement, T_P_Unit, Date_Time, U_Name, wx_zt, InvoiceNO)"
                      " values (:v0, :v1, :v2, :v3, :v4, cast(:v5 as numeric), 2, cast(:v6 as numeric),"
                      " cast(:v7 as numeric), cast(:v8 as numeric), 1, 'K001', '仁和诊所', '王芳', '现金', '盒',"
                      " :v9, 'admin', :v10, 'FP-1') returning Auto_ID",
                      {id, zt, ztsm, pId, kW, QString::fromLatin1(dj), sl.ToSqlText(), unitSl.ToSqlText(),
                       tSl.isNull() ? QVariant() : tSl, QString(kDayText + QStringLiteral(" 10:00:00")),
                       wxZt < 0 ? QVariant() : QVariant(wxZt)})
            .toInt();
    }
    void moveStock(const QString& pId, Currency by)
    {
        // The amount is signed: goods going out pass a negative value. This is a plain update, so
        // where Stock has no row for the goods in 总仓 nothing changes; a receipt has to come first.
        exec("update Stock set Part_SL = Part_SL + cast(:v0 as numeric) where P_ID = :v1 and W_Name = :v2",
             {by.ToSqlText(), pId, kW});
    }
    // An out-going line of a customer document taking its quantity first in, first out.
    void outgoing(const QString& id, int zt, const QString& ztsm, const char* pId, const char* sl, const char* dj,
                  int wxZt = -1)
    {
        StockLots lots;
        const Currency q = C(sl);
        // The lots are consumed before the movement row exists, and the result is kept in c until
        // there is a row to record it against.
        const LotConsumption c = lots.ConsumeFifo(QString::fromLatin1(pId), kW, q, 0, AllowNegativeStock);
        // The inner call inserts the row first, and its Auto_ID then ties the takes to it. A
        // reversal needs these records to know which lots get their quantity back.
        lots.RecordTaken(movement(id, zt, ztsm, QString::fromLatin1(pId), q, q, QVariant(), dj, wxZt), c);
        moveStock(QString::fromLatin1(pId), Currency() - q);
    }

    // An exchange "HH": `out` sold (kind 4, lots taken), `back` taken back (kind 5, a new lot), one
    // header of kind 1 through p_SaveCK with the net amounts.
    void exchange(const QString& id, const Line& out, const Line& back, const char* due, const char* received)
    {
        // Takes, movement rows, stock and header are written in one transaction, so a failure in
        // the middle does not leave goods moved without a document.
        InTransaction([&] {
            outgoing(id, 4, Ztsm::Sale, out.pId, out.sl, out.dj);
            const Currency q = C(back.sl);
            // Goods coming back carry a negative Sl and Unit_SL but a positive T_SL: for a
            // quantity of 2 the row holds -2, -2 and a lot rest of 2, and the stock below rises by
            // 2.
            movement(id, 5, Ztsm::SalesReturn, QString::fromLatin1(back.pId), Currency() - q, Currency() - q,
                     q.ToSqlText(), back.dj);
            moveStock(QString::fromLatin1(back.pId), q);
            docs::CkDoc d;
            d.id = id;
            d.Date_Time = kDayText + QStringLiteral(" 10:00:00");
            d.C_id = QStringLiteral("K001");
            d.C_Name = QStringLiteral("仁和诊所");
            d.W_Name = kW;
            d.YS_je = C(due);
            d.Received(C(received));
            d.Personnel_Name = QStringLiteral("王芳");
            d.dj_zt = 1;
            d.Settlement = QStringLiteral("现金");
            d.U_Name = CurrentUserName;
            docs::SaveCK(d);
        });
    }

    // A repair order "WX": part lines (kind 6, wx_zt 0, lots taken first in, first out, Unit_SL),
    // service lines (kind 6, wx_zt 1: hours in Sl, labour fee ze, mechanic, commission tc), the
    // header of kind 4 with its repair columns, the customer's balance raised by what is owed and the
    // allocation row of the money received.
    void repair(const QString& id, const QList<Line>& parts, const QList<Line>& services, const char* total,
                const char* received, const char* discount = "0")
    {
        InTransaction([&] {
            Currency partsTotal, labour;
            for (const Line& l : parts) {
                outgoing(id, 6, Ztsm::RepairGoods, l.pId, l.sl, l.dj, 0);
                // Each line is rounded before it is added. Two lines of 0.3 at 1.11 give 0.33 +
                // 0.33 = 0.66, while rounding the sum 0.666 once would give 0.67.
                partsTotal += (C(l.sl) * C(l.dj)).Rounded(2);
            }
            for (const Line& l : services) {
                // A service line calls neither outgoing nor moveStock, so its hours touch no lot
                // and no stock. The row id is kept for the update that follows.
                const int row = movement(id, 6, Ztsm::RepairService, QString::fromLatin1(l.pId), C(l.sl), Currency(),
                                         QVariant(), l.dj, 1);
                const Currency fee = (C(l.sl) * C(l.dj)).Rounded(2);
                // Turns the general movement row into a service row: the cost of 2 that movement()
                // writes becomes 0, the unit quantity becomes null, and the rounded fee goes to
                // ze.
                exec("update StockChange set Unit_SL = null, Cb = 0, KC_sl = 0, ze = cast(:v1 as numeric),"
                     " Personnel_Name_wx = '赵师傅', tc = 5 where Auto_ID = :v0",
                     {row, fee.ToSqlText()});
                labour += fee;
            }
            // The parts and labour sums go to pj_je and wx_je, while the total is the caller's own
            // figure and is not checked against them. Received money and discount each fill two
            // columns through one bound value.
            exec("insert into PJ_CK (id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, YS_je, SS_je, YH_je, yfk_je,"
                 " Personnel_Name, bz, dj_zt, Settlement, SS, sm, HK_Date_Time, YH, CarNO, Other_je, Linkman, Tel,"
                 " CType, JC_Date_Time, pj_je, wx_je)"
                 " values (:v0, :v1, 'K001', '仁和诊所', '总仓', 'FP-1', cast(:v2 as numeric), cast(:v3 as numeric),"
                 " cast(:v4 as numeric), 0, '王芳', '换机油', 4, '现金', cast(:v3 as numeric), '维修销售', '',"
                 " cast(:v4 as numeric), '京A12345', 0, '张先生', '13800000000', '轿车', '2026-12-15',"
                 " cast(:v5 as numeric), cast(:v6 as numeric))",
                 {id, QString(kDayText + QStringLiteral(" 10:00:00")), QString::fromLatin1(total),
                  QString::fromLatin1(received), QString::fromLatin1(discount), partsTotal.ToSqlText(),
                  labour.ToSqlText()});
            // Total 200, received 150 and discount 10 raise the customer's balance by 40. A fully
            // paid order adds 0.
            const Currency owed = C(total) - C(received) - C(discount);
            exec("update CustomerBasic set C_Money = C_Money + cast(:v0 as numeric) where C_ID = 'K001'",
                 {owed.ToSqlText()});
            // No allocation row is written when nothing was received, even if a discount was
            // given. Otherwise the row carries the order's id both as its own number and as the
            // document it pays.
            if (!C(received).IsZero())
                exec("insert into KhFk (Fk_ID, Date_Time, Fk_je, Settlement, FkTo_ID, zt, C_id, C_Name, Yh_je,"
                     " Personnel_Name) values (:v0, :v1, cast(:v2 as numeric), '现金', :v0, 1, 'K001', '仁和诊所',"
                     " cast(:v3 as numeric), '王芳')",
                     {id, QString(kDayText + QStringLiteral(" 10:00:00")), QString::fromLatin1(received),
                      QString::fromLatin1(discount)});
        });
    }

    // A customer receipt of `amount` settling document `to` as the receipt sheet saves it.
    QString receiveLater(const QString& to, const char* amount)
    {
        docs::PaymentAllocation a;
        a.SetDocuments(docs::OpenDocuments(docs::PartySide::Customer(), QStringLiteral("K001")));
        // Looks the document up by id among the customer's open ones. If it is not in that list,
        // nothing is ticked here and the payment is still saved, so `to` should name a document
        // with money outstanding.
        for (int i = 0; i < a.Documents().size(); ++i)
            if (a.Documents()[i].id == to) a.AllocateToDocument(i, true);
        a.SetPayment(C(amount));
        docs::PaymentHeader h;
        h.PartyId = QStringLiteral("K001");
        h.PartyName = QStringLiteral("仁和诊所");
        h.Settlement = QStringLiteral("现金");
        h.Personnel_Name = QStringLiteral("王芳");
        h.date = kDay;
        // Noon on kDay puts the payment after the exchanges and repairs written above, which are
        // stamped 10:00 on the same day. The result of SavePayment is passed on to the test.
        return docs::SavePayment(docs::PartySide::Customer(), h, a, QDateTime(kDay, QTime(12, 0, 0)));
    }

    // ---- Reading

    Snapshot snapshot()
    {
        Snapshot s;
        auto st = open("select P_ID, W_Name, Part_SL from Stock order by P_ID, W_Name");
        for (st->First(); !st->Eof(); st->Next())
            // A row a reversal made or left at 0 stands for no stock, as a missing row does.
            if (!st->FieldByName("Part_SL").AsCurrency().IsZero())
                s.stock.insert(st->FieldByName("P_ID").AsString() + QLatin1Char('|') + st->FieldByName("W_Name").AsString(),
                           st->FieldByName("Part_SL").AsCurrency().ToString());
        // Lots at 0 are kept here, unlike stock rows at 0. A reversal that leaves an extra lot row
        // behind therefore makes two snapshots differ, even when that lot is empty.
        auto lots = open(QStringLiteral("select Auto_ID, T_SL from StockChange where Zt in (%1) order by Auto_ID")
                             .arg(LotMovementKindsSql()));
        for (lots->First(); !lots->Eof(); lots->Next())
            s.lots.insert(lots->FieldByName("Auto_ID").AsInteger(), lots->FieldByName("T_SL").AsCurrency().ToString());
        s.supplier = money("select Provide_Money from ProvideBasic where Provide_id = 'S1'").ToString();
        s.customer = money("select C_Money from CustomerBasic where C_ID = 'K001'").ToString();
        // The letters K and G keep customer and supplier rows apart in one list, and sorting gives
        // both snapshots the same order. The coalesce matters: joining a null discount into the
        // text would make the whole row null.
        auto al = open("select 'K' || Fk_ID || '>' || FkTo_ID || ':' || cast(Fk_je as text) || '/' || cast(coalesce(Yh_je, 0) as text) as r"
                       "  from KhFk union all"
                       " select 'G' || Fk_ID || '>' || FkTo_ID || ':' || cast(Fk_je as text) || '/' || cast(coalesce(Yh_je, 0) as text)"
                       "  from GhsFk order by 1");
        for (al->First(); !al->Eof(); al->Next())
            s.allocations << al->FieldByName("r").AsString();
        // An entry reads as movement row, lot and quantity: "12<7:..." says that row 12 took from
        // lot 7. Sorting is by this text, so 12 comes before 7, which does no harm as long as both
        // snapshots sort alike.
        auto tk = open("select Auto_ID || '<' || Lot_ID || ':' || cast(SL as text) as r from Lot_Taken order by 1");
        for (tk->First(); !tk->Eof(); tk->Next())
            s.takes << tk->FieldByName("r").AsString();
        return s;
    }

    Currency money(const QString& sql, const QVariantList& values = {}) { return Currency::FromVariant(scalar(sql, values)); }
    int count(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toInt(); }
    Currency stockOf(const char* pId, const QString& w = kW)
    {
        return money("select Part_SL from Stock where P_ID = :v0 and W_Name = :v1", {QString::fromLatin1(pId), w});
    }
    int lotOf(const QString& doc, const char* pId)
    {
        // The lowest Auto_ID wins when a document has several lots of the same goods; a test with
        // two such lines has to find the second one itself.
        return scalar(QStringLiteral("select Auto_ID from StockChange where id = :v0 and P_ID = :v1 and Zt in (%1)"
                                     " order by Auto_ID limit 1")
                          .arg(LotMovementKindsSql()),
                      {doc, QString::fromLatin1(pId)})
            .toInt();
    }
    Currency lotRest(int autoId) { return money("select T_SL from StockChange where Auto_ID = :v0", {autoId}); }
    int logRows() { return count("select count(*) from UseLog"); }

    // Reverses document `id` of movement kind `zt` as the business history does when nothing is asked.
    void red(const QString& id, int zt)
    {
        docs::RedReversal r(id, zt);
        // A refused reversal stops here before Run, so the books stay as they were and the refusal
        // text shows in the failure. Run is called without shortages; a test that wants them
        // accepted builds its own RedReversal and passes them in.
        ASSERT_TRUE(r.Refusal().isEmpty()) << r.Refusal().toStdString();
        r.Run();
    }
};

} // namespace redtest
