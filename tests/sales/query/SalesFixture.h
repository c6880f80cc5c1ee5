/*
 * Puts a small shop into the test database before each test and offers helpers that add documents
 * to it and read the results back. The helpers share their state through the tables, apart from
 * the lot ids kept as members and the session's current user. sale() stages lines and runs the
 * real posting, whereas movement(), moveStock() and header() each write one part of a document,
 * and salesReturn() combines them. A test that calls those parts directly must keep lots and stock
 * totals in step itself. The set-up has to run first, as later helpers refer to its customer,
 * goods and warehouse.
 */
#pragma once
// A small shop for taking sales and returns back: two goods (one first-in-first-out without batch,
// one kept by batch) with their purchase lots, one customer; sales through the sale posting;
// returns, exchanges, counter sales and later receipts staged as their postings write them
// (movement rows, lots, the header through p_SaveCK, the allocation rows).

#include "core/dm/Globals.h"
#include "core/docs/DocumentReversal.h"
#include "core/docs/Documents.h"
#include "core/stock/StockLots.h"
#include "sales/sale/SalePosting.h"
#include "tests/harness/DbTest.h"
#include "tests/harness/Money.h"

#include <QDate>
#include <gtest/gtest.h>

namespace salestest {

// The values of one field over every row of q.
inline QStringList column(TMyADOQuery& q, const char* field)
{
    // First() rewinds, so the whole result is read whichever row was current. The query is left at
    // its end, so a caller that wants a field afterwards has to position it again.
    QStringList out;
    for (q.First(); !q.Eof(); q.Next())
        out << q.FieldByName(field).AsString();
    return out;
}

using yytest::C;

// Lots, stock rows, movements and headers all carry this name, and the stock helpers select by it;
// a row under another warehouse would be missed by them.
inline const QString kW = QStringLiteral("总仓");
// Kept in yyyy-MM-dd form because sale() parses it with that pattern and other helpers append a
// time to it.
inline const QString kDay = QStringLiteral("2026-12-14");

// Numbers are decimal text and the pointers are not owned, so string literals are the natural
// input. The lot is used by sale() alone; salesReturn() ignores it.
struct SaleLine {
    const char* pId;
    const char* sl;
    const char* dj;
    QString ph{}; // (most lines leave it out)
    int lot = 0;
};

class SalesTest : public yytest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ResetSessionState();
        // Set after the reset, so that the reset cannot undo it. The staged lines and the sale
        // sheet both take the user name from here.
        CurrentUserName = QStringLiteral("admin");
        CurrentUserCode = QStringLiteral("01");
        // The customer's balance starts at 0, so whatever balance() returns later is the effect of
        // the test's own documents.
        exec(QStringLiteral("insert into CustomerBasic (C_ID, C_Name, C_Money, C_Stop) values ('K001', '仁和诊所', 0, 0)"));
        exec(QStringLiteral("insert into Settlement (Settlement, S_Money) values ('现金', 0)"));
        // F1: first in, first out, no batch; lots 6 at 2 and 4 at 2.5. B1: by batch, lot P1 5 at 3.
        goods(QStringLiteral("F1"), QStringLiteral("先进先出法"), false);
        goods(QStringLiteral("B1"), QStringLiteral("加权平均法"), true);
        lotF1a = lot(QStringLiteral("F1"), "6", "2");
        lotF1b = lot(QStringLiteral("F1"), "4", "2.5");
        lotB1 = lot(QStringLiteral("B1"), "5", "3", QStringLiteral("P1"));
        // The stock totals must equal the lots above: 6 + 4 = 10 for F1 and 5 for B1.
        stock(QStringLiteral("F1"), "10");
        stock(QStringLiteral("B1"), "5");
    }
    void TearDown() override
    {
        // Session state is global and would otherwise carry over into the next test of the same
        // process.
        ResetSessionState();
        DbTest::TearDown();
    }

    // The name is built from the id, 药品F1 for F1, so a search for 药品B finds B1 and not F1.
    void goods(const QString& id, const QString& costing, bool batches)
    {
        exec(QStringLiteral("insert into PartBasic (P_ID, P_Name, P_Unit, P_Costing, PH_YN, Kc_SP, P_Specifications)"
                            " values (:v0, :v1, '盒', :v2, :v3, 0, 'A1')"),
             {id, QString(QStringLiteral("药品") + id), costing, batches ? 1 : 0});
    }
    // A lot starts untouched: the same quantity goes into Sl, Unit_SL and T_SL, and lotRest()
    // later reads T_SL as what is left. The price also serves as the cost. Numbers travel as text
    // and are cast in SQL, which avoids binary rounding. The date lies before kDay, so the goods
    // are in before they are sold.
    int lot(const QString& id, const char* qty, const char* dj, const QString& ph = QString())
    {
        return scalar(QStringLiteral("insert into StockChange (id, Zt, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, ph, Date_Time)"
                                     " values ('RK0', 2, :v0, :v1, cast(:v2 as numeric), cast(:v2 as numeric),"
                                     " cast(:v3 as numeric), cast(:v3 as numeric), cast(:v3 as numeric), :v4,"
                                     " '2026-12-01 08:00:00') returning Auto_ID"),
                      {id, kW, QString::fromLatin1(dj), QString::fromLatin1(qty), ph})
            .toInt();
    }
    // Inserts the stock row, so it is meant to be called once per goods; later changes go through
    // moveStock(). The cost is a fixed 2 and does not follow the lots.
    void stock(const QString& id, const char* qty)
    {
        exec(QStringLiteral("insert into Stock (W_Name, P_ID, Part_SL, Part_CB) values (:v0, :v1, cast(:v2 as numeric), 2)"),
             {kW, id, QString::fromLatin1(qty)});
    }

    // A sale posted by the sale posting; due = Σ sl × dj.
    void sale(const QString& id, const QList<SaleLine>& lines, const char* received, const QString& pendingSheet = {})
    {
        Currency due;
        for (const SaleLine& l : lines) {
            // The sheet below is given no lines. They are staged beforehand under the same id and
            // user name that the sheet carries.
            docs::DocLine d;
            d.P_ID = QString::fromLatin1(l.pId);
            d.sl = C(l.sl);
            d.dj = C(l.dj);
            d.T_P_Unit = QStringLiteral("盒");
            d.ph = l.ph;
            d.t_id = l.lot;
            docs::StageLine(id, CurrentUserName, d);
            // Each line is rounded before it is added, which can differ from rounding the total:
            // two lines of 1.333 at 1 give 1.33 + 1.33 = 2.66, whereas 2.666 would round to 2.67.
            due += (C(l.sl) * C(l.dj)).Rounded(2);
        }
        sale::SaleSheet s;
        s.id = id;
        s.date = QDate::fromString(kDay, QStringLiteral("yyyy-MM-dd"));
        s.customerId = QStringLiteral("K001");
        s.customerName = QStringLiteral("仁和诊所");
        s.warehouse = kW;
        s.employee = QStringLiteral("王芳");
        s.settlement = QStringLiteral("现金");
        s.due = due;
        s.received = C(received);
        // What is not received is owed: with 20 due and 15 received, 5.
        s.owed = due - s.received;
        s.pendingSheetId = pendingSheet;
        s.userName = CurrentUserName;
        // The callback answers yes to whatever text it is given, so no one has to confirm anything
        // during the posting.
        sale::SalePosting p(s, {}, [](const QString&) { return true; });
        const docs::PostingOutcome o = p.Post();
        // A failed ASSERT leaves this helper but not the test that called it, which runs on with
        // the failure recorded.
        ASSERT_EQ(o.kind, docs::PostingOutcome::Posted) << o.message.toStdString();
    }

    // A movement row as the postings write it; returns Auto_ID.
    int movement(const QString& id, int zt, const QString& pId, const QString& sl, const char* dj, const QString& tSl,
                 const QString& ph = QString())
    {
        // Writes the movement row alone; stock and header are left to the caller. Any zt other
        // than 4 is labelled as a return. The sign of sl is the caller's: a return passes a minus
        // there and the positive quantity as tSl.
        return scalar(QStringLiteral("insert into StockChange (id, Zt, Ztsm, P_ID, W_Name, Dj, Cb, Sl, Unit_SL, T_SL, dzl,"
                                     " ph, DW_ID, DW_Name, Personnel_Name, Settlement, T_P_Unit, Date_Time)"
                                     " values (:v0, :v1, :v2, :v3, :v4, cast(:v5 as numeric), 2, cast(:v6 as numeric),"
                                     " cast(:v6 as numeric), cast(:v7 as numeric), 1, :v8, 'K001', '仁和诊所',"
                                     " '王芳', '现金', '盒', :v9) returning Auto_ID"),
                      {id, zt, zt == 4 ? QStringLiteral("商品销售") : QStringLiteral("销售退货"), pId, kW,
                       QString::fromLatin1(dj), sl, tSl, ph,
                       QString(kDay + QStringLiteral(" 10:00:00"))})
            .toInt();
    }
    // The amount is signed, so "-3" takes three out. Without a stock row for the goods the update
    // changes nothing and raises no error.
    void moveStock(const QString& pId, const char* by)
    {
        exec(QStringLiteral("update Stock set Part_SL = Part_SL + cast(:v0 as numeric) where P_ID = :v1 and W_Name = :v2"),
             {QString::fromLatin1(by), pId, kW});
    }
    // Amounts are stored with the sign they come with, so a return has to pass negative text. The
    // source is the id of the sale being returned and stays empty for other documents.
    void header(const QString& id, int kind, const char* due, const char* received, const QString& source = {})
    {
        docs::CkDoc d;
        d.id = id;
        d.Date_Time = kDay + QStringLiteral(" 10:00:00");
        d.C_id = QStringLiteral("K001");
        d.C_Name = QStringLiteral("仁和诊所");
        d.W_Name = kW;
        d.YS_je = C(due);
        d.Received(C(received));
        d.Personnel_Name = QStringLiteral("王芳");
        d.dj_zt = kind;
        d.Settlement = QStringLiteral("现金");
        d.U_Name = CurrentUserName;
        d.th_id = source;
        docs::SaveCK(d);
    }

    // A sales return as the return posting writes it: per line a kind-5 lot (Sl and Unit_SL −q,
    // T_SL q), the stock up by q, the header with its amounts negated, the source sale marked.
    void salesReturn(const QString& id, const QList<SaleLine>& lines, const char* due, const char* refunded,
                     const QString& source)
    {
        // Quantities must come without a sign because a minus is put in front here: "2" gives −2
        // as the moved quantity, 2 as the rest of the lot and 2 more in stock. A "-2" would become
        // "--2" and fail in the cast.
        for (const SaleLine& l : lines) {
            const QString q = QString::fromLatin1(l.sl);
            movement(id, 5, QString::fromLatin1(l.pId), QLatin1Char('-') + q, l.dj, q, l.ph);
            moveStock(QString::fromLatin1(l.pId), l.sl);
        }
        // The negated texts are kept in named arrays because header() takes bare pointers, which
        // must stay valid during the call.
        const QByteArray d = QByteArray("-") + due;
        const QByteArray r = QByteArray("-") + refunded;
        header(id, 2, d.constData(), r.constData(), source);
    }

    // A receipt "SK..." that later paid `amount` of document `to` (raising its received and cash).
    void receiptLater(const QString& id, const QString& to, const char* amount)
    {
        // coalesce is needed because null plus a number is null in SQL, which would lose the
        // payment on a document with no amount received yet.
        exec(QStringLiteral("update PJ_CK set SS_je = coalesce(SS_je, 0) + cast(:v0 as numeric),"
                            " FK_xj = coalesce(FK_xj, 0) + cast(:v0 as numeric) where id = :v1"),
             {QString::fromLatin1(amount), to});
        // The receipt is a document of its own, two hours after the 10:00 of the others. Its due
        // and received amounts are 0 and the payment stands in SS alone.
        exec(QStringLiteral("insert into PJ_CK (id, Date_Time, C_id, C_Name, YS_je, SS_je, YH_je, dj_zt, SS, FK_xj, yfk_je)"
                            " values (:v0, :v1, 'K001', '仁和诊所', 0, 0, 0, 3, cast(:v2 as numeric), 0, 0)"),
             {id, QString(kDay + QStringLiteral(" 12:00:00")), QString::fromLatin1(amount)});
        // This row ties the receipt to the document it paid.
        exec(QStringLiteral("insert into KhFk (Fk_ID, FkTo_ID, Date_Time, Fk_je, Yh_je, zt, C_id, C_Name, Settlement)"
                            " values (:v0, :v1, :v2, cast(:v3 as numeric), 0, 3, 'K001', '仁和诊所', '现金')"),
             {id, to, QString(kDay + QStringLiteral(" 12:00:00")), QString::fromLatin1(amount)});
        // The customer's balance falls by the same amount; all the statements here must use one
        // figure or document, receipt and balance no longer agree.
        exec(QStringLiteral("update CustomerBasic set C_Money = C_Money - cast(:v0 as numeric) where C_ID = 'K001'"),
             {QString::fromLatin1(amount)});
    }

    Currency money(const QString& sql, const QVariantList& v = {}) { return Currency::FromVariant(scalar(sql, v)); }
    int count(const QString& sql, const QVariantList& v = {}) { return scalar(sql, v).toInt(); }
    Currency balance() { return money(QStringLiteral("select C_Money from CustomerBasic where C_ID = 'K001'")); }
    Currency stockOf(const QString& id)
    {
        return money(QStringLiteral("select Part_SL from Stock where P_ID = :v0 and W_Name = :v1"), {id, kW});
    }
    Currency lotRest(int autoId)
    {
        return money(QStringLiteral("select T_SL from StockChange where Auto_ID = :v0"), {autoId});
    }
    // Orders by the physical place of the row, which gives the newest entry as long as the log is
    // only appended to; after deletes or updates PostgreSQL may reuse earlier space.
    QString lastLog() { return scalar(QStringLiteral("select Content from UseLog order by ctid desc limit 1")).toString(); }

    // The Auto_ID values of the lots made in SetUp, for use with lotRest() or as the lot of a
    // SaleLine.
    int lotF1a = 0;
    int lotF1b = 0;
    int lotB1 = 0;
};

} // namespace salestest
