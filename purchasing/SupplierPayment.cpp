#include "purchasing/SupplierPayment.h"

#include "core/Kinds.h"
#include "core/db/TMyADOQuery.h"
#include "core/db/TRmoHelper.h"
#include "core/dm/Globals.h"
#include "core/dm/UseLog.h"
#include "core/docs/DocumentNumbers.h"

namespace purchasing {

namespace {

QString Text(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

QString Shown(Currency c)
{
    return c.ToString(2);
}

void InsertGhsFk(const QString& fkId, const QString& dateTime, Currency amount, const QString& toId,
                 Currency discount, const PaymentHeader& h)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("insert into GhsFk (Fk_ID, Date_Time, Fk_je, Settlement, FkTo_ID, zt, Provide_id,"
                             " Provide_Name, Yh_je, Personnel_Name) values (:fk, :dt, :je, :st, :to, :zt, :pid,"
                             " :pname, :yh, :person)"));
    q.Param(QStringLiteral("fk"), fkId)
        .Param(QStringLiteral("dt"), dateTime)
        .Param(QStringLiteral("je"), amount)
        .Param(QStringLiteral("st"), Text(h.Settlement))
        .Param(QStringLiteral("to"), toId)
        .Param(QStringLiteral("zt"), int(DocumentKind::SupplierPayment))
        .Param(QStringLiteral("pid"), Text(h.SupplierId))
        .Param(QStringLiteral("pname"), Text(h.SupplierName))
        .Param(QStringLiteral("yh"), discount)
        .Param(QStringLiteral("person"), Text(h.Personnel_Name));
    q.ExecSQL();
}

} // namespace

SupplierTotals ReadSupplierTotals(const QString& supplierId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select coalesce(sum(YF_je), 0) as yf, coalesce(sum(SF_je), 0) as sf,"
                             " coalesce(sum(YH_je), 0) as yh, coalesce(sum(yfk_je), 0) as yfk"
                             " from PJ_RK where Provide_id = :id"));
    q.Param(QStringLiteral("id"), supplierId);
    q.Open();
    SupplierTotals t;
    t.due = q.FieldByName("yf").AsCurrency();
    t.paid = q.FieldByName("sf").AsCurrency();
    t.discount = q.FieldByName("yh").AsCurrency();
    t.deducted = q.FieldByName("yfk").AsCurrency();
    return t;
}

QList<docs::OpenDocument> OpenReceipts(const QString& supplierId)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral(
        "select id, Date_Time, W_Name, InvoiceNO, Personnel_Name, Settlement, bz, coalesce(YF_je, 0) as YF_je,"
        " coalesce(SF_je, 0) as SF_je, coalesce(YH_je, 0) as YH_je, coalesce(yfk_je, 0) as yfk_je from PJ_RK"
        " where Provide_id = :id and Dj_zt = :kind"
        " and coalesce(YF_je, 0) - coalesce(SF_je, 0) - coalesce(YH_je, 0) - coalesce(yfk_je, 0) > 0"
        " order by Date_Time, id"));
    q.Param(QStringLiteral("id"), supplierId).Param(QStringLiteral("kind"), int(DocumentKind::PurchaseReceipt));
    q.Open();
    QList<docs::OpenDocument> out;
    for (q.First(); !q.Eof(); q.Next()) {
        docs::OpenDocument d;
        d.id = q.FieldByName("id").AsString();
        d.Date_Time = q.FieldByName("Date_Time").AsString();
        d.W_Name = q.FieldByName("W_Name").AsString();
        d.InvoiceNO = q.FieldByName("InvoiceNO").AsString();
        d.Personnel_Name = q.FieldByName("Personnel_Name").AsString();
        d.Settlement = q.FieldByName("Settlement").AsString();
        d.bz = q.FieldByName("bz").AsString();
        d.due = q.FieldByName("YF_je").AsCurrency();
        d.paid = q.FieldByName("SF_je").AsCurrency();
        d.discount = q.FieldByName("YH_je").AsCurrency();
        d.deducted = q.FieldByName("yfk_je").AsCurrency();
        out << d;
    }
    return out;
}

QString CheckPayment(const PaymentHeader& h, const docs::PaymentAllocation& a)
{
    if (h.SupplierId.isEmpty()) return QStringLiteral("请选择供货商！");
    if (h.Settlement.isEmpty()) return QStringLiteral("请选择付款方式！");
    if (h.Personnel_Name.isEmpty()) return QStringLiteral("请选择经办人！");
    const QString negative = docs::NegativeAmount(a.Payment(), a.Discount());
    if (!negative.isEmpty()) return negative;
    if (a.Payment().IsZero() && a.Discount().IsZero()) return QStringLiteral("付款金额与优惠金额不能同时为零！");
    return QString();
}

QString ConfirmText(const PaymentHeader& h, const docs::PaymentAllocation& a)
{
    return QStringLiteral("请确认保存本次付款，保存后单据将不能修改？\r付款金额：") + Shown(a.Payment()) +
           QStringLiteral("元    优惠金额：") + Shown(a.Discount()) + QStringLiteral("\r付款方式：") + h.Settlement +
           QStringLiteral("    经办人：") + h.Personnel_Name;
}

QString SavePayment(const PaymentHeader& h, const docs::PaymentAllocation& a, const QDateTime& now)
{
    const QString refusal = CheckPayment(h, a);
    if (!refusal.isEmpty()) throw EDatabaseError(refusal);
    const QDateTime at = now.isValid() ? now : QDateTime::currentDateTime();
    const QString dateTime = h.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                             at.time().toString(QStringLiteral("hh:mm:ss"));
    QString id;
    InTransaction([&] {
        id = StampDocumentNumber(DocPrefix::SupplierPayment, at);
        QString allocated;
        for (const docs::OpenDocument& d : a.Documents()) {
            if (!d.ticked) continue;
            allocated += d.id + QLatin1Char(';');
            if (d.sharePaid.IsZero() && d.shareDiscount.IsZero()) continue;
            // One atomic update: the receipt as it is now (locked until the commit) takes the share
            // only while it still fits what is open on it.
            TMyADOQuery u;
            u.SQL.Add(QStringLiteral(
                "update PJ_RK set SF_je = coalesce(SF_je, 0) + :sf, YH_je = coalesce(YH_je, 0) + :yh"
                " where id = :id and Provide_id = :pid and Dj_zt = :kind"
                " and coalesce(YF_je, 0) - coalesce(SF_je, 0) - coalesce(YH_je, 0) - coalesce(yfk_je, 0) >= :share"));
            u.Param(QStringLiteral("sf"), d.sharePaid)
                .Param(QStringLiteral("yh"), d.shareDiscount)
                .Param(QStringLiteral("id"), d.id)
                .Param(QStringLiteral("pid"), h.SupplierId)
                .Param(QStringLiteral("kind"), int(DocumentKind::PurchaseReceipt))
                .Param(QStringLiteral("share"), d.sharePaid + d.shareDiscount);
            if (u.ExecSQL() != 1)
                throw EDatabaseError(QStringLiteral("单据[%1]的欠款金额已经变化，请重新选择供货商后再付款！").arg(d.id));
            InsertGhsFk(id, dateTime, d.sharePaid, d.id, d.shareDiscount, h);
        }

        TMyADOQuery doc;
        doc.SQL.Add(QStringLiteral(
            "insert into PJ_RK (id, Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, YF_je, SF_je, YH_je,"
            " Personnel_Name, bz, Dj_zt, Settlement, SF, Sm, YH, U_Name, yfk_je, Chain_ID)"
            " values (:id, :dt, :pid, :pname, '', '', 0, :sf, :yh, :person, :bz, :kind, :st, :paid, :sm, :disc, :u, 0,"
            " :chain)"));
        doc.Param(QStringLiteral("id"), id)
            .Param(QStringLiteral("dt"), dateTime)
            .Param(QStringLiteral("pid"), h.SupplierId)
            .Param(QStringLiteral("pname"), Text(h.SupplierName))
            .Param(QStringLiteral("sf"), a.RemainingPayment())
            .Param(QStringLiteral("yh"), a.RemainingDiscount())
            .Param(QStringLiteral("person"), Text(h.Personnel_Name))
            .Param(QStringLiteral("bz"), Text(h.bz))
            .Param(QStringLiteral("kind"), int(DocumentKind::SupplierPayment))
            .Param(QStringLiteral("st"), Text(h.Settlement))
            .Param(QStringLiteral("paid"), a.Payment())
            .Param(QStringLiteral("sm"), QString(QStringLiteral("付款:[") + h.Settlement + QStringLiteral("]付款给[") +
                                                     h.SupplierName + QStringLiteral("]") + Shown(a.Payment()) +
                                                     QStringLiteral("元.分配给：") + allocated))
            .Param(QStringLiteral("disc"), a.Discount())
            .Param(QStringLiteral("u"), Text(CurrentUserName))
            .Param(QStringLiteral("chain"), Text(CurrentChainID));
        doc.ExecSQL();

        TMyADOQuery balance;
        balance.SQL.Add(QStringLiteral("update ProvideBasic set Provide_Money = coalesce(Provide_Money, 0) - :v"
                                       " where Provide_id = :pid"));
        balance.Param(QStringLiteral("v"), a.Payment() + a.Discount()).Param(QStringLiteral("pid"), h.SupplierId);
        balance.ExecSQL();

        if (!a.RemainingPayment().IsZero() || !a.RemainingDiscount().IsZero())
            InsertGhsFk(id, dateTime, a.RemainingPayment(), id, a.RemainingDiscount(), h);

        WriteUseLog(QStringLiteral("操作员:") + CurrentUserName + QStringLiteral(";采购付款") + QStringLiteral("付款金额:") +
                    Shown(a.Payment()) + QStringLiteral("优惠金额:") + Shown(a.Discount()));
    });
    return id;
}

} // namespace purchasing
