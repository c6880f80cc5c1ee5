#include "finance/money/BusinessReport.h"

#include "core/db/TMyADOQuery.h"
#include "core/dm/TDM.h"
#include "core/sms/AutoSms.h"
#include "finance/money/TradeSums.h"

#include <QStringList>

namespace finance {

namespace {

QString T(const char16_t* text)
{
    return QString::fromUtf16(text);
}

QString money(Currency amount)
{
    return amount.ToString(2);
}

Currency abs(Currency amount)
{
    return amount < Currency() ? -amount : amount;
}

// The first day of the period and the day after its last, as range bounds on the stored text.
QPair<QString, QString> bounds(const BusinessFilter& f)
{
    QDate first = f.from, after = f.to.addDays(1);
    if (f.monthly) {
        first = QDate(f.from.year(), f.from.month(), 1);
        after = QDate(f.to.year(), f.to.month(), 1).addMonths(1);
    }
    return {first.toString(QStringLiteral("yyyy-MM-dd")), after.toString(QStringLiteral("yyyy-MM-dd"))};
}

} // namespace

QString BusinessReport::Key(const QDate& day, bool monthly)
{
    return day.toString(monthly ? QStringLiteral("yyyy-MM") : QStringLiteral("yyyy-MM-dd"));
}

namespace {

// The statement of the summary rows, with the panel's breakdown columns or without them.
void prepare(TMyADOQuery& q, const BusinessFilter& f, bool breakdown)
{
    // Each source grouped on its own by the key (its ledger read once, through the range on its
    // date), the three groupings put one under the other (each with 0 in the others' columns) and
    // summed per key. A union keeps the planner's estimate of the rows near the truth, where joins
    // of the groupings made it guess billions and spend seconds compiling the statement. Each
    // grouping is a materialized part of its own, planned as the statement it would be alone: left
    // in the union, the planner split the union over parallel workers (each source's sort to
    // disk in one of them, the partial sums merged again) and the report ran at twice the time
    // of its three groupings sent one by one.
    const QString len = f.monthly ? QStringLiteral("7") : QStringLiteral("10");
    const QString ware = f.warehouse.isEmpty() ? QString() : QStringLiteral(" and W_Name = :w");
    struct Part {
        QList<TradeSum> sums;
        QString from;
    };
    const Part parts[] = {
        {MovementSumList(breakdown), QStringLiteral("left(Date_Time, %1) as rq%2 from StockChange where Date_Time >= :a"
                                                    " and Date_Time < :b") +
                                         ware},
        {DocumentSumList(breakdown), QStringLiteral("left(Date_Time, %1) as rq%2 from PJ_CK where Date_Time >= :a"
                                                    " and Date_Time < :b") +
                                         ware},
        {{TradeSum(QStringLiteral("sum(M_M_Money)"), QStringLiteral("jfje"))},
         QStringLiteral("left(M_DataTime, %1) as rq%2 from M_Money where M_DataTime >= :a and M_DataTime < :b")},
    };
    QStringList names;
    for (const Part& p : parts)
        for (const auto& s : p.sums)
            names << s.second;
    QStringList selects, groupings;
    for (const Part& p : parts) {
        QString columns;
        for (const QString& name : names) {
            QString expression = QStringLiteral("cast(0 as numeric)");
            for (const auto& s : p.sums)
                if (s.second == name) expression = s.first;
            columns += QStringLiteral(", ") + expression + QStringLiteral(" as ") + name;
        }
        const QString part = QStringLiteral("p%1").arg(groupings.size());
        groupings << part + QStringLiteral(" as materialized (select ") + p.from.arg(len, columns) +
                         QStringLiteral(" group by 1)");
        selects << QStringLiteral("select * from ") + part;
    }
    QString sums;
    for (const QString& name : names)
        sums += QStringLiteral(", sum(%1) as %1").arg(name);

    QString columns = QStringLiteral(
        "select rq, rkje as rk_je, ckje as ck_je, xsje - yhje as xs_je, xscb as xs_cb, yhje as yh_je, qkje as qk_je,"
        " lrje + bsje + byje as lr_je, bsje as bs_je, byje as by_je, jfje, jfje + xj + xyk + djq + jf + ybk as yyzz");
    if (breakdown)
        columns += QStringLiteral(", qcjz, jhrk, -cgth as cgth, dbrk, xsck, -xsth as xsth, dbck, bsck,"
                                  " xj, xyk, djq, czk, jf as jfsf, ybk");
    q.SQL.Add(QStringLiteral("with ") + groupings.join(QStringLiteral(", ")) + QLatin1Char(' ') + columns +
              QStringLiteral(" from (select rq") + sums + QStringLiteral(" from (") +
              selects.join(QStringLiteral(" union all ")) + QStringLiteral(") u group by rq) k order by rq"));
    const auto [a, b] = bounds(f);
    q.Param(QStringLiteral("a"), a).Param(QStringLiteral("b"), b);
    if (!f.warehouse.isEmpty()) q.Param(QStringLiteral("w"), f.warehouse);
}

} // namespace

void BusinessReport::PrepareSummary(TMyADOQuery& q, const BusinessFilter& f)
{
    prepare(q, f, false);
}

void BusinessReport::PrepareDetail(TMyADOQuery& q, const QString& key, bool monthly, const QString& warehouse)
{
    // The key's own day (month): the same statement over that one key, so the panel's figures are
    // those of its row.
    QDate day = QDate::fromString(monthly ? key + QStringLiteral("-01") : key, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid()) day = QDate(1, 1, 1);
    prepare(q, BusinessFilter{day, day, monthly, warehouse}, true);
}

BusinessRow BusinessRow::Read(const TMyADOQuery& q)
{
    const auto m = [&q](const char* field) { return q.FieldByName(field).AsCurrency(); };
    BusinessRow r;
    r.rq = q.FieldByName("rq").AsString();
    r.rk_je = m("rk_je");
    r.ck_je = m("ck_je");
    r.xs_je = m("xs_je");
    r.xs_cb = m("xs_cb");
    r.yh_je = m("yh_je");
    r.qk_je = m("qk_je");
    r.lr_je = m("lr_je");
    r.bs_je = m("bs_je");
    r.by_je = m("by_je");
    r.jfje = m("jfje");
    r.yyzz = m("yyzz");
    if (!q.HasField(u"qcjz")) return r;
    r.qcjz = m("qcjz");
    r.jhrk = m("jhrk");
    r.cgth = m("cgth");
    r.dbrk = m("dbrk");
    r.xsck = m("xsck");
    r.xsth = m("xsth");
    r.dbck = m("dbck");
    r.bsck = m("bsck");
    r.xj = m("xj");
    r.xyk = m("xyk");
    r.djq = m("djq");
    r.czk = m("czk");
    r.jfsf = m("jfsf");
    r.ybk = m("ybk");
    return r;
}

QList<BusinessReport::SummaryColumn> BusinessReport::SummaryColumns()
{
    return {
        {"rq", T(u"日期"), T(u"月份")},
        {"rk_je", T(u"入库金额"), T(u"入库金额")},
        {"ck_je", T(u"出库金额"), T(u"出库金额")},
        {"xs_je", T(u"销售金额"), T(u"销售金额")},
        {"xs_cb", T(u"销售成本"), T(u"销售成本")},
        {"qk_je", T(u"销售欠款"), T(u"销售欠款")},
        {"lr_je", T(u"当日利润"), T(u"当月利润")},
        {"jfje", T(u"会员交费"), T(u"会员交费")},
        {"yyzz", T(u"当日营业额"), T(u"当月营业额")},
    };
}

QList<QPair<QString, QString>> BusinessReport::Panel(const BusinessRow& r, bool monthly, const QString& warehouse)
{
    const QString when = monthly ? T(u"当月") : T(u"当日");
    return {
        {T(u"查询日期："), r.rq},
        {T(u"仓库名称："), warehouse.isEmpty() ? T(u"所有仓库") : warehouse},
        {T(u"期初建账："), money(r.qcjz)},
        {T(u"进货入库："), money(r.jhrk)},
        {T(u"采购退货："), money(r.cgth)},
        {T(u"调拨入库："), money(r.dbrk)},
        {T(u"报溢入库："), money(r.by_je)},
        {T(u"入库总额："), money(r.rk_je)},
        {T(u"销售出库："), money(r.xsck)},
        {T(u"销售退货："), money(r.xsth)},
        {T(u"调拨出库："), money(r.dbck)},
        {T(u"报损出库："), money(r.bsck)},
        {T(u"出库总额："), money(r.ck_je)},
        {T(u"销售金额："), money(r.xs_je)},
        {T(u"销售成本："), money(r.xs_cb)},
        {T(u"欠款总额："), money(r.qk_je)},
        {when + T(u"报损："), money(abs(r.bs_je))},
        {when + T(u"报溢："), money(r.by_je)},
        {when + T(u"利润："), money(r.lr_je)},
        {T(u"会员交费："), money(r.jfje)},
        {T(u"现金收费："), money(r.xj)},
        {T(u"银行卡收费："), money(r.xyk)},
        {T(u"代金券收费："), money(r.djq)},
        {T(u"储值卡收费："), money(r.czk)},
        {T(u"积分收费："), money(r.jfsf)},
        {T(u"医保卡收费："), money(r.ybk)},
        {when + T(u"营业额："), money(r.yyzz)},
    };
}

QStringList BusinessReport::FormulaTexts(bool monthly)
{
    const QString when = monthly ? T(u"当月") : T(u"当日");
    return {
        T(u"入库总额=期初建账+进货入库-采购退货+调拨入库+报溢入库"),
        T(u"出库总额=销售出库-销售退货+调拨出库+报损出库"),
        when + T(u"利润=销售金额-销售成本-") + when + T(u"报损+") + when + T(u"报溢"),
        when + T(u"营业额=会员交费+现金收费+银行卡收费+代金券收费+积分收费+医保卡收费"),
    };
}

QString BusinessReport::SmsText(const BusinessRow& r, bool monthly)
{
    const QString when = monthly ? T(u"当月") : T(u"当日");
    return (monthly ? T(u"(营业月报表)日期:") : T(u"(营业日报表)日期:")) + r.rq + T(u"入库金额:") + money(r.rk_je) +
           T(u"出库金额:") + money(r.ck_je) + T(u"销售金额:") + money(r.xs_je) + T(u"销售成本:") + money(r.xs_cb) +
           T(u"销售欠款:") + money(r.qk_je) + T(u"会员交费:") + money(r.jfje) + when + T(u"利润:") + money(r.lr_je) +
           when + T(u"营业额:") + money(r.yyzz);
}

QString BusinessReport::ReadOwnerPhones()
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select Tel from Sys_Setup limit 1"));
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName("Tel").AsString();
}

void BusinessReport::SaveOwnerPhones(const QString& text)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("update Sys_Setup set Tel = :tel"));
    q.Param(QStringLiteral("tel"), text.trimmed());
    q.ExecSQL();
}

QString BusinessReport::OwnerSmsRefusal(const QString& phones, bool hasRows)
{
    if (phones.trimmed().isEmpty()) return kNoPhones;
    if (!hasRows) return kNoRow;
    return {};
}

QString BusinessReport::SmsOutcome::Message() const
{
    if (recorded) return status;
    return status + QLatin1Char('\n') + T(u"短信记录保存失败：") + recordError;
}

BusinessReport::SmsOutcome BusinessReport::SendOwnerSms(const QString& phones, const QString& content,
                                                        const QString& user, const QDateTime& now)
{
    SmsOutcome o;
    const QString tel = phones.trimmed();
    const QString text = content.trimmed();
    o.sent = DM ? DM->SMS_Send(tel, text, o.status) : AutoSms::Send(tel, text, o.status);
    o.recorded = AutoSms::Record({tel, text, QString(), kSmsKind, user}, o.status, now, &o.recordError);
    return o;
}

} // namespace finance
