/*
 * Holds the calculations and texts of a sale as functions that work only on their arguments and
 * keep no state. The three list builders take the same check lines and return an empty string when
 * nothing is found, which SalePosting::Precheck reads as passed. SaleHeader and SaleUseLogText
 * turn the sheet into the stored header and the log text.
 */
#include "sales/sale/SaleRules.h"

#include "core/docs/DocumentPosting.h"

#include <QMap>

namespace sale {

namespace {

const Currency kHundred = Currency::FromInt(100);
const QString kCr = QStringLiteral("\r");

// An amount as the window shows it: its field's text, else two decimals.
QString Shown(const QString& text, Currency value)
{
    return docs::AsShown(text, value);
}

} // namespace

Currency Commission(int mode, Currency tcMoney, Currency q, Currency lineAmount, Currency cost)
{
    switch (mode) {
    case 1:
        return tcMoney * q;
    case 2:
        // Multiplying before dividing keeps decimals that rounding to four places would drop:
        // 1.2345 × 20 ÷ 100 is 0.2469, while dividing first gives 0.246.
        return lineAmount * tcMoney / kHundred;
    case 3:
        // A line sold under cost gives a negative commission: (100 − 10 × 12) × 10 ÷ 100 is -2.
        return (lineAmount - q * cost) * tcMoney / kHundred;
    default:
        return {};
    }
}

QString Plain(Currency value)
{
    return docs::PlainNumber(value);
}

// Sums first and compares afterwards, because lines that fit singly may not fit together: 6 and 7
// against a stock of 10 make 13 and are listed. The map of first lines points into the argument,
// which outlives it.
QString ShortageList(const QList<CheckLine>& lines)
{
    // Per goods, in the order the goods first appear.
    QStringList order;
    QMap<QString, Currency> total;
    QMap<QString, const CheckLine*> first;
    for (const CheckLine& l : lines) {
        if (!l.keptInStock || l.fifo) continue;
        if (!first.contains(l.P_ID)) {
            order.append(l.P_ID);
            first.insert(l.P_ID, &l);
        }
        total[l.P_ID] += l.q;
    }
    QString list;
    for (const QString& id : order) {
        const CheckLine& l = *first.value(id);
        // A missing stock row counts as 0, and a total equal to the stock passes.
        const Currency stock = l.hasStock ? l.stockQty : Currency();
        if (stock >= total.value(id)) continue;
        list += QStringLiteral("药品编码：") + id + QStringLiteral("  库存数量：") + Plain(stock)
              + QStringLiteral("  销售数量：") + Plain(total.value(id)) + kCr;
    }
    return list;
}

QString BelowMinimumPriceList(const QList<CheckLine>& lines)
{
    QString list;
    for (const CheckLine& l : lines) {
        // A price equal to the minimum passes. Lines are judged singly, so a goods can be listed
        // more than once.
        if (l.sl <= Currency() || l.netPerBase >= l.minimumPrice) continue;
        list += QStringLiteral("药品名称：") + l.P_Name + QStringLiteral("  最低售价：") + Plain(l.minimumPrice)
              + QStringLiteral("元  本次售价：") + Plain(l.netPerBase) + QStringLiteral("元") + kCr;
    }
    return list;
}

QString BelowCostList(const QList<CheckLine>& lines)
{
    QString list;
    for (const CheckLine& l : lines) {
        // Without a stock row there is no cost to compare with, so the line passes; so does a
        // price equal to the cost.
        if (!l.hasStock || l.stockCost <= l.netPerBase) continue;
        list += QStringLiteral("商品编号：") + l.P_ID + QStringLiteral("  成本价：") + Plain(l.stockCost)
              + QStringLiteral("元  本次售价：") + Plain(l.netPerBase) + QStringLiteral("元") + kCr;
    }
    return list;
}

docs::CkDoc SaleHeader(const SaleSheet& s, const QString& dateTime)
{
    docs::CkDoc d;
    d.id = s.id;
    d.Date_Time = dateTime;
    d.C_id = s.customerId;
    d.C_Name = s.customerName;
    d.W_Name = s.warehouse;
    d.InvoiceNO = s.invoice;
    d.YS_je = s.due;
    d.Received(s.received);
    d.YH_je = d.YH = s.discount;
    d.Personnel_Name = s.employee;
    d.bz = s.remark;
    d.dj_zt = 1;
    d.Settlement = s.settlement;
    d.sm = QStringLiteral("销售:[") + s.settlement + QStringLiteral("]收款于[") + s.customerName + QStringLiteral("]")
         + Shown(s.receivedText, s.received) + QStringLiteral("元");
    // All three conditions must hold, otherwise HK_Date_Time is left as CkDoc sets it up.
    if (s.repaymentTicked && !s.owed.IsZero() && s.repaymentDate.isValid())
        d.HK_Date_Time = s.repaymentDate.toString(QStringLiteral("yyyy-MM-dd"));
    d.U_Name = s.userName;
    d.Chain_ID = s.chainId;
    // A tick left on while the deduction is unavailable does not count; the header then carries 0.
    d.YFK_JE = s.deductionAvailable && s.deductionTicked ? s.prepaymentDeducted : Currency();
    d.Temp_ID = s.pendingSheetId;
    d.XSDD_ID = s.salesOrderId;
    return d;
}

QString SaleUseLogText(const SaleSheet& s, int lineCount, Currency quantityTotal)
{
    return QStringLiteral("操作员:") + s.userName + QStringLiteral(";商品销售;单据号:") + s.id
         + QStringLiteral(";商品数:") + QString::number(lineCount) + QStringLiteral("销售数量:") + Plain(quantityTotal)
         + QStringLiteral("应收金额:") + Shown(s.dueText, s.due) + QStringLiteral("实收金额:")
         + Shown(s.receivedText, s.received) + QStringLiteral("优惠金额:") + Shown(s.discountText, s.discount);
}

} // namespace sale
