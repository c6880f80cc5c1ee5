/*
 * Records a payment against a partner's open documents for either side, with table names, column
 * names and wording taken from PartySide. OpenDocuments supplies the documents to allocate over,
 * CheckPayment and ConfirmText serve the step before saving, and SavePayment does the writing.
 * Inside one transaction it takes a number, claims the sheet, raises the documents, writes the
 * allocation rows and the payment document, lowers the partner's balance and logs. The raise comes
 * before the other money rows because it can still refuse a share that no longer fits.
 */
#include "core/docs/PartyPayment.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/CommitOutcome.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/dm/UseLog.h"
#include "core/db/SqlArray.h"
#include "core/docs/DocumentNumbers.h"
#include "core/docs/DocumentPosting.h"
#include "core/docs/SheetClaim.h"

#include <QStringList>

namespace docs {

namespace {

// The memo of the payment document: what was paid and the documents it went to. The column holds
// 1000 characters; a payment over more documents than fit names the first ones and how many
// there were in all.
QString Memo(const QString& lead, const QStringList& ids)
{
    const int limit = 1000;
    // Built before the loop because its length has to be held in reserve while ids are added.
    const QString more = QStringLiteral("等%1个单据").arg(ids.size());
    QString memo = lead;
    int named = 0;
    for (const QString& id : ids) {
        // An id goes in only if its semicolon and the closing count would still fit. With a lead
        // of 40 characters and 200 ids of 17 each, the count text takes 7, so 52 ids are named
        // (976 characters); the next would make 1001.
        if (memo.size() + id.size() + 1 + more.size() > limit) break;
        memo += id + QLatin1Char(';');
        ++named;
    }
    // Added only when some ids were left out; its number is the total, not the count of those
    // omitted.
    if (named < ids.size()) memo += more;
    return memo;
}

// Writes a single row. SavePayment uses it for the unallocated rest, passing the payment's own
// number as both fkId and toId; rows for the shares come from InsertAllocations.
void InsertAllocation(const PartySide& side, const QString& fkId, const QString& dateTime, Currency amount,
                      const QString& toId, Currency discount, const PaymentHeader& h)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("insert into %1 (Fk_ID, Date_Time, Fk_je, Settlement, FkTo_ID, zt, %2, %3, Yh_je,"
                             " Personnel_Name) values (:fk, :dt, :je, :st, :to, :zt, :pid, :pname, :yh, :person)")
                  .arg(side.allocations, side.partyId, side.partyName));
    q.Param(QStringLiteral("fk"), fkId)
        .Param(QStringLiteral("dt"), dateTime)
        .Param(QStringLiteral("je"), amount)
        .Param(QStringLiteral("st"), NonNullText(h.Settlement))
        .Param(QStringLiteral("to"), toId)
        .Param(QStringLiteral("zt"), toInt(DocumentKind::Payment))
        .Param(QStringLiteral("pid"), NonNullText(h.PartyId))
        .Param(QStringLiteral("pname"), NonNullText(h.PartyName))
        .Param(QStringLiteral("yh"), discount)
        .Param(QStringLiteral("person"), NonNullText(h.Personnel_Name));
    q.ExecSQL();
}

// The shares of a payment, in the order of the sheet: the documents it raises and by how much.
struct Shares {
    // Parallel lists: the same index in all three means the same document, so they must be
    // appended to together. The amounts are SQL text, ready for the numeric arrays.
    QStringList ids, paid, discount;
};

// Raises every document of the shares by its share, in one statement: the documents are locked in
// the order of the sheet, and each takes its share only while it still fits what is open on it
// now. Nothing is written when one does not: the first such document (in the sheet's order) is
// named in the refusal.
void RaiseDocuments(const PartySide& side, const PaymentHeader& h, const Shares& s)
{
    // A payment that stays wholly unallocated has no document to raise.
    if (s.ids.isEmpty()) return;
    // Empty on a side without a cash column, which drops the assignment from the update; otherwise
    // the cash column rises by the same share as the paid one.
    const QString cashShare =
        side.cash.isEmpty() ? QString() : QStringLiteral(", %1 = coalesce(d.%1, 0) + v.sf").arg(side.cash);
    // What is still open: with due 100, paid 30, YH_je 5 and yfk_je 10 it is 55, so a share of 50
    // plus a discount of 5 fits and 50 plus 6 does not. OpenDocuments filters by the same formula,
    // and the two must stay in step.
    const QString open = QStringLiteral("coalesce(d.%1, 0) - coalesce(d.%2, 0) - coalesce(d.YH_je, 0) - coalesce(d.yfk_je, 0)")
                             .arg(side.due, side.paid);
    TMyADOQuery u;
    // The ordinality n carries the sheet's order through the joins. A document drops out of
    // "locked" when its id is gone, it belongs to another partner, its kind is not an open one or
    // too little is open; the last select then returns the first id that was not raised.
    // PostgreSQL runs the update in a with clause to completion even though that select stops at
    // one row.
    u.SQL.Add(QStringLiteral(
                  "with v as (select * from unnest(cast(:ids as varchar[]), cast(:sf as numeric[]),"
                  "                                cast(:yh as numeric[])) with ordinality as v(id, sf, yh, n)),"
                  " locked as (select d.id, v.sf, v.yh from %1 d join v on v.id = d.id"
                  "             where d.%2 = :pid and d.Dj_zt in (%3) and %4 >= v.sf + v.yh"
                  "             order by v.n for update of d),"
                  " raised as (update %1 d set %5 = coalesce(d.%5, 0) + v.sf, YH_je = coalesce(d.YH_je, 0) + v.yh%6"
                  "             from locked v where d.id = v.id returning d.id)"
                  " select v.id from v where not exists (select 1 from raised r where r.id = v.id) order by v.n limit 1")
                  .arg(side.header, side.partyId, side.openKinds, open, side.paid, cashShare));
    u.Param(QStringLiteral("ids"), SqlArrayOf(s.ids))
        .Param(QStringLiteral("sf"), SqlArrayOf(s.paid))
        .Param(QStringLiteral("yh"), SqlArrayOf(s.discount))
        .Param(QStringLiteral("pid"), h.PartyId);
    u.Open();
    // An empty result means every share went through. Otherwise the documents that did fit have
    // already been raised by this statement, so the exception must leave the surrounding
    // transaction for them to be rolled back.
    if (!u.IsEmpty())
        throw EDatabaseError(QStringLiteral("单据[%1]的欠款金额已经变化，请重新选择%2后再%3！")
                                 .arg(u.FieldByName("id").AsString(), side.choosePartyAgain, side.paymentWord));
}

// One allocation row per document of the shares, in the order of the sheet, in one statement.
void InsertAllocations(const PartySide& side, const QString& fkId, const QString& dateTime, const Shares& s,
                       const PaymentHeader& h)
{
    if (s.ids.isEmpty()) return;
    TMyADOQuery q;
    // Set-based counterpart of InsertAllocation: unnest pairs the three arrays by position, and
    // each document gets its own amount and discount while the other values are the same on all
    // rows.
    q.SQL.Add(QStringLiteral("insert into %1 (Fk_ID, Date_Time, Fk_je, Settlement, FkTo_ID, zt, %2, %3, Yh_je,"
                             " Personnel_Name)"
                             " select :fk, :dt, v.sf, :st, v.id, :zt, :pid, :pname, v.yh, :person"
                             "   from unnest(cast(:ids as varchar[]), cast(:sf as numeric[]), cast(:yh as numeric[]))"
                             "        with ordinality as v(id, sf, yh, n)"
                             "  order by v.n")
                  .arg(side.allocations, side.partyId, side.partyName));
    q.Param(QStringLiteral("fk"), fkId)
        .Param(QStringLiteral("dt"), dateTime)
        .Param(QStringLiteral("st"), NonNullText(h.Settlement))
        .Param(QStringLiteral("zt"), toInt(DocumentKind::Payment))
        .Param(QStringLiteral("pid"), NonNullText(h.PartyId))
        .Param(QStringLiteral("pname"), NonNullText(h.PartyName))
        .Param(QStringLiteral("person"), NonNullText(h.Personnel_Name))
        .Param(QStringLiteral("ids"), SqlArrayOf(s.ids))
        .Param(QStringLiteral("sf"), SqlArrayOf(s.paid))
        .Param(QStringLiteral("yh"), SqlArrayOf(s.discount));
    q.ExecSQL();
}

} // namespace

PartyTotals ReadPartyTotals(const PartySide& side, const QString& partyId)
{
    TMyADOQuery q;
    // Sums every kind of document, unlike OpenDocuments. Payment documents sit in the same table
    // with due 0 and their unallocated rest as paid, so a payment of 100 with 80 allocated raises
    // the paid total by 80 on the documents and 20 on its own row.
    q.SQL.Add(QStringLiteral("select coalesce(sum(%2), 0) as due, coalesce(sum(%3), 0) as paid,"
                             " coalesce(sum(YH_je), 0) as yh, coalesce(sum(yfk_je), 0) as yfk"
                             " from %1 where %4 = :id")
                  .arg(side.header, side.due, side.paid, side.partyId));
    q.Param(QStringLiteral("id"), partyId);
    q.Open();
    PartyTotals t;
    t.due = q.FieldByName("due").AsCurrency();
    t.paid = q.FieldByName("paid").AsCurrency();
    t.discount = q.FieldByName("yh").AsCurrency();
    t.deducted = q.FieldByName("yfk").AsCurrency();
    return t;
}

QList<OpenDocument> OpenDocuments(const PartySide& side, const QString& partyId)
{
    TMyADOQuery q;
    // Documents with equal Date_Time are ordered by id, which keeps the list stable between reads.
    q.SQL.Add(QStringLiteral(
                  "select id, Date_Time, W_Name, InvoiceNO, Personnel_Name, Settlement, bz, coalesce(%2, 0) as due,"
                  " coalesce(%3, 0) as paid, coalesce(YH_je, 0) as YH_je, coalesce(yfk_je, 0) as yfk_je from %1"
                  " where %4 = :id and Dj_zt in (%5)"
                  " and coalesce(%2, 0) - coalesce(%3, 0) - coalesce(YH_je, 0) - coalesce(yfk_je, 0) > 0"
                  " order by Date_Time, id")
                  .arg(side.header, side.due, side.paid, side.partyId, side.openKinds));
    q.Param(QStringLiteral("id"), partyId);
    q.Open();
    QList<OpenDocument> out;
    for (q.First(); !q.Eof(); q.Next()) {
        // Only the stored amounts are filled in; ticks and shares are not set here. The figures
        // are a snapshot taken without a lock, which is why RaiseDocuments tests the open amount
        // again.
        OpenDocument d;
        d.id = q.FieldByName("id").AsString();
        d.Date_Time = q.FieldByName("Date_Time").AsString();
        d.W_Name = q.FieldByName("W_Name").AsString();
        d.InvoiceNO = q.FieldByName("InvoiceNO").AsString();
        d.Personnel_Name = q.FieldByName("Personnel_Name").AsString();
        d.Settlement = q.FieldByName("Settlement").AsString();
        d.bz = q.FieldByName("bz").AsString();
        d.due = q.FieldByName("due").AsCurrency();
        d.paid = q.FieldByName("paid").AsCurrency();
        d.discount = q.FieldByName("YH_je").AsCurrency();
        d.deducted = q.FieldByName("yfk_je").AsCurrency();
        out << d;
    }
    return out;
}

QString CheckPaymentHeader(const PartySide& side, const PaymentHeader& h)
{
    if (h.PartyId.isEmpty()) return side.choosePartyText;
    if (h.Settlement.isEmpty()) return QStringLiteral("请选择付款方式！");
    if (h.Personnel_Name.isEmpty()) return QStringLiteral("请选择经办人！");
    return QString();
}

// Returns the first message that applies, header choices before amounts. Only both amounts at zero
// are refused, so a discount of 5 with a payment of 0 passes.
QString CheckPayment(const PartySide& side, const PaymentHeader& h, const PaymentAllocation& a)
{
    const QString header = CheckPaymentHeader(side, h);
    if (!header.isEmpty()) return header;
    const QString negative = NegativeAmount(a.Payment(), a.Discount(), side.paymentCaption);
    if (!negative.isEmpty()) return negative;
    if (a.Payment().IsZero() && a.Discount().IsZero()) return QStringLiteral("付款金额与优惠金额不能同时为零！");
    return QString();
}

QString ConfirmText(const PartySide& side, const PaymentHeader& h, const PaymentAllocation& a)
{
    return QStringLiteral("请确认保存本次") + side.paymentWord + QStringLiteral("，保存后单据将不能修改？\r") +
           side.paymentCaption + QStringLiteral("：") + AsShown(h.paymentText, a.Payment()) +
           QStringLiteral("元    优惠金额：") + AsShown(h.discountText, a.Discount()) + QStringLiteral("\r付款方式：") + h.Settlement + QStringLiteral("    经办人：") +
           h.Personnel_Name;
}

QString SavePayment(const PartySide& side, const PaymentHeader& h, const PaymentAllocation& a, const QDateTime& now)
{
    // Checked again whatever the caller did before, and ahead of the transaction, so a refused
    // payment takes no number.
    const QString refusal = CheckPayment(side, h, a);
    if (!refusal.isEmpty()) throw EDatabaseError(refusal);
    // Fixed once outside the lambda, so the number and the time of day come from the same moment
    // even if the lambda runs again.
    const QDateTime at = now.isValid() ? now : QDateTime::currentDateTime();
    // The day comes from the header and the time from the clock: a payment dated the 5th but saved
    // on the 7th at 14:20:09 is stored as the 5th, 14:20:09, while its number is stamped from the
    // 7th.
    const QString dateTime = h.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                             at.time().toString(QStringLiteral("hh:mm:ss"));
    QString id;
    InRetriedTransaction([&] {
        id = StampDocumentNumber(side.paymentPrefix, at);
        SetCommitSubject(QStringLiteral("单据 %1").arg(id));
        // Claimed inside the transaction, before any amounts are written, so that a failed save
        // gives up the claim along with everything else.
        if (const std::optional<QString> refusal = ClaimSheet(h.sheet, QStringLiteral("单据 %1").arg(id)))
            throw EDatabaseError(*refusal);
        // Both lists are local to the lambda, so each run starts with empty ones and no share is
        // entered twice.
        QStringList allocated;
        Shares shares;
        for (const OpenDocument& d : a.Documents()) {
            if (!d.ticked) continue;
            allocated << d.id;
            // A ticked document that got no share is still named in the memo through "allocated",
            // but it is neither raised nor given an allocation row.
            if (d.sharePaid.IsZero() && d.shareDiscount.IsZero()) continue;
            shares.ids << d.id;
            shares.paid << d.sharePaid.ToSqlText();
            shares.discount << d.shareDiscount.ToSqlText();
        }
        RaiseDocuments(side, h, shares);
        InsertAllocations(side, id, dateTime, shares, h);

        // The payment document keeps the unallocated rest (the cash part too, on the customer side).
        const bool withCash = !side.cash.isEmpty();
        TMyADOQuery doc;
        // The due amount is 0 and the paid column holds only the rest, because the shares already
        // count on their own documents. A payment of 100 with discount 10, of which 80 and 10 are
        // allocated, stores paid 20 and YH_je 0, but 100 in the paidTotal column and 10 in YH.
        doc.SQL.Add(QStringLiteral(
                        "insert into %1 (id, Date_Time, %2, %3, W_Name, InvoiceNO, %4, %5, YH_je, Personnel_Name, bz,"
                        " Dj_zt, Settlement, %6, Sm, YH, U_Name, yfk_je, Chain_ID%7)"
                        " values (:id, :dt, :pid, :pname, '', '', 0, :sf, :yh, :person, :bz, :kind, :st, :paid, :sm,"
                        " :disc, :u, 0, :chain%8)")
                        .arg(side.header, side.partyId, side.partyName, side.due, side.paid, side.paidTotal,
                             withCash ? QLatin1String(", ") + side.cash : QString(),
                             withCash ? QStringLiteral(", :sf") : QString()));
        doc.Param(QStringLiteral("id"), id)
            .Param(QStringLiteral("dt"), dateTime)
            .Param(QStringLiteral("pid"), h.PartyId)
            .Param(QStringLiteral("pname"), NonNullText(h.PartyName))
            .Param(QStringLiteral("sf"), a.RemainingPayment())
            .Param(QStringLiteral("yh"), a.RemainingDiscount())
            .Param(QStringLiteral("person"), NonNullText(h.Personnel_Name))
            .Param(QStringLiteral("bz"), NonNullText(h.bz))
            .Param(QStringLiteral("kind"), toInt(DocumentKind::Payment))
            .Param(QStringLiteral("st"), NonNullText(h.Settlement))
            .Param(QStringLiteral("paid"), a.Payment())
            .Param(QStringLiteral("sm"), Memo(side.paymentWord + QStringLiteral(":[") + h.Settlement +
                                                  QStringLiteral("]") + side.partyPreposition + QStringLiteral("[") +
                                                  h.PartyName + QStringLiteral("]") + AsShown(h.paymentText, a.Payment()) +
                                                  QStringLiteral("元.分配给："),
                                              allocated))
            .Param(QStringLiteral("disc"), a.Discount())
            .Param(QStringLiteral("u"), NonNullText(CurrentUserName))
            .Param(QStringLiteral("chain"), NonNullText(CurrentChainID));
        doc.ExecSQL();

        TMyADOQuery balance;
        // Lowers the balance by the full amount plus discount, allocated or not: 100 and 10 take
        // off 110, the same change PartyTotals::Balance shows. Subtracting within the update,
        // instead of writing back a value read earlier, keeps changes made by others in between.
        balance.SQL.Add(QStringLiteral("update %1 set %2 = coalesce(%2, 0) - :v where %3 = :pid")
                            .arg(side.partyTable, side.balance, side.partyKey));
        balance.Param(QStringLiteral("v"), a.Payment() + a.Discount()).Param(QStringLiteral("pid"), h.PartyId);
        balance.ExecSQL();

        // A fully allocated payment gets no rest row. If only discount is left over, the row
        // depends on restRowForDiscount; without it that rest appears only in YH_je of the payment
        // document.
        if (!a.RemainingPayment().IsZero() || (side.restRowForDiscount && !a.RemainingDiscount().IsZero()))
            InsertAllocation(side, id, dateTime, a.RemainingPayment(), id, a.RemainingDiscount(), h);

        WriteUseLog(QStringLiteral("操作员:") + CurrentUserName + QLatin1Char(';') + side.logWord + side.paymentCaption +
                    QLatin1Char(':') + AsShown(h.paymentText, a.Payment()) + QStringLiteral("优惠金额:") +
                    AsShown(h.discountText, a.Discount()));
    });
    // Set inside the lambda, so this is the number taken by the run that went through.
    return id;
}

} // namespace docs
