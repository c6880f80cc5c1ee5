/*
 * Builds posted receipts, returns and later payments in the test database and reads back the
 * balances, stock and lots they leave. receipt and purchaseReturn first stage their lines under
 * the document's id and CurrentUserName, then run a posting that has to succeed; ReturnPosting
 * supplies the per-line and header steps for returns. payLater writes its rows directly and
 * expects the receipt to be posted already. The steps share their state through the database, so
 * the reading helpers query it afresh on each call.
 */
#pragma once
// Posted purchase receipts and returns to take back: receipts through the receipt posting, returns
// through a small return posting on the posting skeleton (lots taken first in, first out or from the
// chosen lot, every take recorded), payments allocated later as the payment sheet writes them.

#include "core/dm/Globals.h"
#include "core/docs/DocumentPosting.h"
#include "core/docs/DocumentReversal.h"
#include "core/docs/Documents.h"
#include "purchasing/ReceiptPosting.h"
#include "tests/purchasing/posting/ReceiptFixture.h"

namespace reversaltest {

using receipttest::C;
using receipttest::kWarehouse;

struct Line {
    const char* pId;
    const char* sl;
    const char* dj;
    QString unit = QStringLiteral("盒");
    QString ph{}; // (most lines leave it out)
    // At 0 no lot is chosen and ConsumeLots picks them.
    int lot = 0; // the chosen lot (Auto_ID) of a return line
};

// A purchase return: each line leaves the warehouse, takes its lots and becomes a kind-3 movement;
// the header goes through SaveRK with its amounts negated.
class ReturnPosting : public docs::DocumentPosting {
public:
    // The base class is initialised before m_doc, so doc.id is read before doc is moved away.
    ReturnPosting(docs::RkDoc doc, QDate date) : DocumentPosting(doc.id, date), m_doc(std::move(doc)) {}

protected:
    void PostLine(const docs::PostingLine& line) override
    {
        // Read before the stock changes, because KC_sl below is worked out from this old quantity:
        // 10 in stock less 8 returned gives 2.
        const docs::StockRow row = ReadStock(line.P_ID, m_doc.W_Name);
        const Currency q = line.base.q;
        if (row.exists)
            UpdateStock(m_doc.W_Name, line.P_ID, Currency() - q, row.Part_CB);
        else
            InsertStock(m_doc.W_Name, line.P_ID, Currency() - q, line.dj);
        // The takes are held until the movement is inserted, since RecordTaken needs its Auto_ID.
        // Returning 8 from lots of 6 and 4 empties the first and leaves 2 in the second.
        const auto taken = ConsumeLots(line, m_doc.W_Name, false, docs::UnusableLot::Refuse);
        docs::Movement m;
        m.Zt = 3;
        m.Ztsm = QStringLiteral("商品退货");
        m.P_ID = line.P_ID;
        m.Dj = line.dj;
        // Sl stays in the line's own unit, while T_SL and Unit_SL carry the base quantity q. T_SL
        // is positive here, the other two negative.
        m.Sl = Currency() - line.sl;
        m.Cb = line.dj;
        m.W_Name = m_doc.W_Name;
        m.DW_Name = m_doc.Provide_Name;
        m.DW_ID = m_doc.Provide_id;
        m.Settlement = m_doc.Settlement;
        m.Personnel_Name = m_doc.Personnel_Name;
        m.KC_sl = row.Part_SL - q;
        m.T_P_Unit = line.T_P_Unit;
        m.Useful_Life = line.Useful_Life;
        m.SC_Date = line.SC_Date;
        m.ph = line.ph;
        m.T_SL = q;
        m.Unit_SL = Currency() - q;
        m.T_DJ = line.dj;
        const int autoId = InsertMovement(m);
        if (taken) Lots().RecordTaken(autoId, *taken);
    }
    void WriteHeader() override
    {
        docs::RkDoc d = m_doc;
        d.Date_Time = DateTime();
        docs::SaveRK(d);
    }
    QString UseLogText() const override { return QStringLiteral("退货"); }

private:
    docs::RkDoc m_doc;
};

class ReversalTest : public receipttest::ReceiptTest {
protected:
    void stageLine(const QString& docId, const Line& l)
    {
        docs::DocLine d;
        d.P_ID = QString::fromLatin1(l.pId);
        d.sl = C(l.sl);
        d.dj = C(l.dj);
        d.T_P_Unit = l.unit;
        d.ph = l.ph;
        d.t_id = l.lot;
        // Only batch lines carry dates; the tests look for these same values on the pending sheet
        // after an un-posting.
        if (!l.ph.isEmpty()) {
            d.Useful_Life = QStringLiteral("2027-06-30");
            d.SC_Date = QStringLiteral("2025-06-30");
        }
        docs::StageLine(docId, CurrentUserName, d);
    }

    void receipt(const QString& id, std::initializer_list<Line> lines, const char* due, const char* paid = "0",
                 const char* discount = "0", const QString& orderId = QString())
    {
        for (const Line& l : lines)
            stageLine(id, l);
        purchasing::ReceiptHeader h = header(id, due, paid, discount);
        h.PurchaseOrderId = orderId;
        purchasing::ReceiptPosting p(h);
        const docs::PostingOutcome o = p.Post();
        // A failed ASSERT leaves only this helper, so the calling test still runs on.
        ASSERT_TRUE(o.Ok()) << o.message.toStdString();
    }

    void purchaseReturn(const QString& id, std::initializer_list<Line> lines, const char* total,
                        const char* received = "0", const QString& fromReceipt = QString())
    {
        for (const Line& l : lines)
            stageLine(id, l);
        docs::RkDoc d;
        d.id = id;
        d.Provide_id = QStringLiteral("S1");
        d.Provide_Name = QStringLiteral("供货商甲");
        d.W_Name = kWarehouse;
        d.Personnel_Name = QStringLiteral("李四");
        d.Settlement = QStringLiteral("现金");
        d.dj_zt = 2;
        // Callers pass positive amounts. A total of 25 with 5 received is stored as -25 and -5,
        // and lowers the supplier's balance by 20.
        d.YF_je = Currency() - C(total);
        d.Paid(Currency() - C(received));
        d.U_Name = CurrentUserName;
        d.th_id = fromReceipt;
        ReturnPosting p(d, QDate(2026, 12, 14));
        const docs::PostingOutcome o = p.Post();
        ASSERT_TRUE(o.Ok()) << o.message.toStdString();
    }

    // A later payment `payment` of `amount` allocated to receipt `to`, as the payment sheet saves it.
    void payLater(const QString& payment, const QString& to, const char* amount)
    {
        // SF_je starts at 0 because the whole amount is allocated below; reversing the receipt is
        // expected to turn it into the payment's rest.
        exec("insert into PJ_RK (id, Date_Time, Provide_id, Provide_Name, YF_je, SF_je, YH_je, Dj_zt, SF, YH, yfk_je)"
             " values (:v0, '2026-12-14 12:00:00', 'S1', '供货商甲', 0, 0, 0, 3, cast(:v1 as numeric), 0, 0)",
             {payment, QString::fromLatin1(amount)});
        exec("insert into GhsFk (Fk_ID, FkTo_ID, Date_Time, Fk_je, Yh_je, zt, Provide_id, Provide_Name)"
             " values (:v0, :v1, '2026-12-14 12:00:00', cast(:v2 as numeric), 0, 3, 'S1', '供货商甲')",
             {payment, to, QString::fromLatin1(amount)});
        // The receipt's paid sum and the supplier's balance must move by the same amount as the
        // allocation: paying 20 takes a balance of 125 to 105.
        exec("update PJ_RK set SF_je = SF_je + cast(:v1 as numeric) where id = :v0", {to, QString::fromLatin1(amount)});
        exec("update ProvideBasic set Provide_Money = Provide_Money - cast(:v0 as numeric) where Provide_id = 'S1'",
             {QString::fromLatin1(amount)});
    }

    Currency balance() { return money("select Provide_Money from ProvideBasic where Provide_id = 'S1'"); }
    Currency stockOf(const char* pId)
    {
        return money("select Part_SL from Stock where P_ID = :v0 and W_Name = :v1", {QString::fromLatin1(pId), kWarehouse});
    }
    int lotOf(const QString& doc, const char* pId)
    {
        return scalar("select Auto_ID from StockChange where id = :v0 and P_ID = :v1 order by Auto_ID limit 1",
                      {doc, QString::fromLatin1(pId)})
            .toInt();
    }
    // On a receipt's row T_SL is what remains of the lot, not the quantity received.
    Currency lotRest(int autoId) { return money("select T_SL from StockChange where Auto_ID = :v0", {autoId}); }
};

} // namespace reversaltest
