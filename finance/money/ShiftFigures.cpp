/*
 * Turns one shift into the captioned amounts of the handover sheet. ReadShiftFigures runs three
 * aggregate queries over the same period and operator, then combines their columns into
 * ShiftFigures::values. The column names it reads must match those TradeSums gives its sums. For
 * each query, conditions writes the placeholders and bind must fill them before Open.
 */
#include "finance/money/ShiftFigures.h"

#include "core/db/TMyADOQuery.h"
#include "finance/money/TradeSums.h"

namespace finance {

namespace {

QString conditions(const QString& dateColumn, const ShiftFilter& f)
{
    QString c = QStringLiteral(" where %1 >= :a and %1 <= :b").arg(dateColumn);
    if (!f.operatorName.isEmpty()) c += QStringLiteral(" and U_Name = :u");
    return c;
}

void bind(TMyADOQuery& q, const ShiftFilter& f)
{
    // Fixed-width, zero-padded text sorts in time order, which the text comparison relies on.
    q.Param(QStringLiteral("a"), f.from.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
        .Param(QStringLiteral("b"), f.to.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // The same test as in conditions, so :u is bound only when the clause holding it was written.
    if (!f.operatorName.isEmpty()) q.Param(QStringLiteral("u"), f.operatorName);
}

Currency field(const TMyADOQuery& q, const char* name)
{
    return q.FieldByName(name).AsCurrency();
}

} // namespace

Currency ShiftFigures::Value(const QString& name) const
{
    // A caption that is not in the list gives zero, not an error.
    for (const auto& v : values)
        if (v.first == name) return v.second;
    return Currency();
}

QString ShiftMoney(Currency amount)
{
    return amount.ToString(2);
}

ShiftFigures ReadShiftFigures(const ShiftFilter& f)
{
    // Stock movements of the shift.
    TMyADOQuery s;
    // Without a group by the query returns one row even for a shift with no movements, so its
    // fields can be read at once.
    s.SQL.Add(QStringLiteral("select ") + MovementSums() + QStringLiteral(" from StockChange") +
              conditions(QStringLiteral("Date_Time"), f));
    bind(s, f);
    s.Open();

    // Sales-side documents: the sales figures over sales, returns and repair orders, the payments
    // over every document.
    TMyADOQuery d;
    d.SQL.Add(QStringLiteral("select ") + DocumentSums() + QStringLiteral(" from PJ_CK") +
              conditions(QStringLiteral("Date_Time"), f));
    bind(d, f);
    d.Open();

    TMyADOQuery m;
    m.SQL.Add(QStringLiteral("select coalesce(sum(M_M_Money), 0) as hyjf from M_Money") +
              conditions(QStringLiteral("M_DataTime"), f));
    bind(m, f);
    m.Open();

    const Currency bsje = field(s, "bsje");
    const Currency byje = field(s, "byje");
    const Currency hyjf = field(m, "hyjf");
    // With top-ups of 200, cash of 300 and czk of 50, yyje is 300 and 当日营业额 500.
    const Currency yyje = field(d, "xj") + field(d, "xyk") + field(d, "djq") + field(d, "ybk") + field(d, "jf");
    const auto T = [](const char16_t* t) { return QString::fromUtf16(t); };

    ShiftFigures out;
    // bsje is a negative sum: 当日报损 turns its sign, while 当日毛利 adds it as it is. With lrje 500,
    // bsje -30 and byje 10 the profit is 480 and the loss shows as 30.
    out.values = {
        {T(u"入库总额"), field(s, "rkje")},
        {T(u"期初建帐"), field(s, "qcjz")},
        {T(u"进货入库"), field(s, "jhrk")},
        {T(u"采购退货"), field(s, "cgth")},
        {T(u"调拔入库"), field(s, "dbrk")},
        {T(u"报溢入库"), byje},
        {T(u"出库总额"), field(s, "ckje")},
        {T(u"销售出库"), field(s, "xsck")},
        {T(u"销售退货"), field(s, "xsth")},
        {T(u"调拔出库"), field(s, "dbck")},
        {T(u"报损出库"), field(s, "bsck")},
        {T(u"营业总额"), field(d, "xsje") - field(d, "yhje")},
        {T(u"商品销售金额"), field(s, "spxs")},
        {T(u"商品退货金额"), field(s, "xsth")},
        {T(u"优惠金额"), field(d, "yhje")},
        {T(u"欠款金额"), field(d, "qkje")},
        {T(u"销售成本"), field(d, "xscb")},
        {T(u"商品销售成本"), field(d, "spxscb")},
        {T(u"商品退货成本"), field(d, "spthcb")},
        {T(u"当日报损"), bsje < Currency() ? -bsje : bsje},
        {T(u"当日报溢"), byje},
        {T(u"当日毛利"), field(d, "lrje") + bsje + byje},
        {T(u"当日营业额"), hyjf + yyje},
        {T(u"会员交费"), hyjf},
        {T(u"现金收费"), field(d, "xj")},
        {T(u"信用卡收费"), field(d, "xyk")},
        {T(u"代金券收费"), field(d, "djq")},
        {T(u"储值卡收费"), field(d, "czk")},
        {T(u"医保卡收费"), field(d, "ybk")},
        {T(u"积分收费"), field(d, "jf")},
    };
    return out;
}

} // namespace finance
