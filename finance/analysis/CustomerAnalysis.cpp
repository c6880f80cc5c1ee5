#include "finance/analysis/CustomerAnalysis.h"

#include "core/Kinds.h"
#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "finance/analysis/SalesSummary.h"

namespace finance {

namespace {

const QString kCounterSaleMark = QStringLiteral("POS销售");

QString counterNumbers()
{
    return DocPrefix::CounterSale + QLatin1Char('%');
}

QString dayStart(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

} // namespace

bool Compare(Currency value, Comparison op, Currency amount)
{
    switch (op) {
    case Comparison::Equal:
        return value == amount;
    case Comparison::Greater:
        return value > amount;
    case Comparison::Less:
        return value < amount;
    case Comparison::NotEqual:
        return value != amount;
    }
    return false;
}

void CustomerTracking::Prepare(TMyADOQuery& q)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral(
        "select c.C_ID as c_id, coalesce(c.C_Name,'') as c_name, coalesce(t.NoteName,'') as khlx,"
        " coalesce(c.C_Linkman,'') as lxr, coalesce(c.C_Tel,'') as lxdh, coalesce(c.C_Personnel_Name,'') as ywy,"
        " coalesce(l.xsrq,'') as xsrq, coalesce(m.xsje,0) as xsje, coalesce(m.qkje,0) as qkje,"
        " coalesce(c.C_Address,'') as lxdz"
        " from CustomerBasic c left join Customer_Type t on t.Child_Num = c.C_Type"
        " left join (select DW_ID, max(Date_Time) as xsrq from StockChange"
        "  where Zt = :sale and coalesce(id,'') not like :ls group by DW_ID) l on l.DW_ID = c.C_ID"
        " left join (select C_id,"
        "  sum(case when dj_zt in (:k1, :k2, :k4) then coalesce(YS_je,0) else 0 end) as xsje,"
        "  sum(coalesce(YS_je,0) - coalesce(SS_je,0) - coalesce(YH_je,0) - coalesce(yfk_je,0)) as qkje"
        "  from PJ_CK where coalesce(bz,'') <> :pos group by C_id) m on m.C_id = c.C_ID"
        " order by c.C_ID"));
    q.Param(QStringLiteral("sale"), int(StockMovementKind::Sale));
    q.Param(QStringLiteral("ls"), counterNumbers());
    q.Param(QStringLiteral("k1"), toInt(DocumentKind::Sale));
    q.Param(QStringLiteral("k2"), toInt(DocumentKind::SalesReturn));
    q.Param(QStringLiteral("k4"), toInt(DocumentKind::RepairOrder));
    q.Param(QStringLiteral("pos"), kCounterSaleMark);
}

void CustomerTracking::Read()
{
    TMyADOQuery q;
    Prepare(q);
    q.Open();
    QVector<TrackedCustomer> rows;
    rows.reserve(q.RecordCount());
    for (q.First(); !q.Eof(); q.Next()) {
        TrackedCustomer r;
        r.c_id = q.FieldByName("c_id").AsString();
        r.c_name = q.FieldByName("c_name").AsString();
        r.khlx = q.FieldByName("khlx").AsString();
        r.lxr = q.FieldByName("lxr").AsString();
        r.lxdh = q.FieldByName("lxdh").AsString();
        r.ywy = q.FieldByName("ywy").AsString();
        r.xsrq = q.FieldByName("xsrq").AsString();
        r.xsje = q.FieldByName("xsje").AsCurrency();
        r.qkje = q.FieldByName("qkje").AsCurrency();
        r.lxdz = q.FieldByName("lxdz").AsString();
        rows.append(r);
    }
    m_rows = std::move(rows);
    m_loaded = true;
}

bool CustomerTracking::Matches(const TrackedCustomer& r, const TrackingCondition& c, const QDate& today)
{
    switch (c.page) {
    case TrackingCondition::Time:
        if (c.never) return r.xsrq.isEmpty();
        // A sale on the day itself carries a time after the day's text, so it does not qualify.
        return r.xsrq.isEmpty() || r.xsrq <= today.addDays(-c.days).toString(QStringLiteral("yyyy-MM-dd"));
    case TrackingCondition::Total:
        return Compare(r.xsje, c.op, c.amount);
    case TrackingCondition::Debt:
        if (c.noDebt) return r.qkje <= Currency();
        return Compare(r.qkje, c.op, c.amount);
    }
    return false;
}

QVector<TrackedCustomer> CustomerTracking::Filter(const TrackingCondition& c, const QDate& today) const
{
    QVector<TrackedCustomer> out;
    for (const TrackedCustomer& r : m_rows)
        if (Matches(r, c, today)) out.append(r);
    return out;
}

QStringList PhonesToSend(const QStringList& phones)
{
    QStringList out;
    for (const QString& p : phones)
        if (!p.trimmed().isEmpty()) out.append(p.trimmed());
    return out;
}

void PrepareRanking(TMyADOQuery& q, RankingPage page, const RankingFilter& f)
{
    q.Close();
    q.SQL.Clear();
    const QString sums = QStringLiteral("sum(%1) as sl, sum(%2) as je, sum(%3) as cb")
                             .arg(LineQuantitySql(), LineAmountSql(), LineCostSql());
    switch (page) {
    case RankingPage::Customers:
        q.SQL.Add(QStringLiteral("select s.DW_ID as khid, max(coalesce(k.C_Name,'')) as khmc, s.Zt as zt, %1"
                                 " from StockChange s join PartBasic p on p.P_ID = s.P_ID"
                                 " join CustomerBasic k on k.C_ID = s.DW_ID")
                      .arg(sums));
        break;
    case RankingPage::CustomerTypes:
        q.SQL.Add(QStringLiteral("select coalesce(t.NoteName,'') as khlx, s.Zt as zt, %1"
                                 " from StockChange s join CustomerBasic k on k.C_ID = s.DW_ID"
                                 " join Customer_Type t on t.Child_Num = k.C_Type")
                      .arg(sums));
        break;
    case RankingPage::Lines:
        q.SQL.Add(QStringLiteral("select s.id, s.Date_Time, s.DW_Name, s.W_Name, s.P_ID, p.P_Name, s.T_P_Unit,"
                                 " s.Dj as dj, coalesce(s.dzl,1) as dzl, s.Sl as sl, %1 as zje, %1 - %2 as lr, s.bz"
                                 " from StockChange s join PartBasic p on p.P_ID = s.P_ID"
                                 " join CustomerBasic k on k.C_ID = s.DW_ID")
                      .arg(LineAmountSql(), LineCostSql()));
        break;
    }
    q.SQL.Add(QStringLiteral(" where s.Date_Time >= :d1 and s.Date_Time < :d2 and s.Zt in (:sale, :back)"
                             " and coalesce(s.id,'') not like :ls"));
    q.Param(QStringLiteral("d1"), dayStart(f.from));
    q.Param(QStringLiteral("d2"), dayStart(f.to.addDays(1)));
    q.Param(QStringLiteral("sale"), int(StockMovementKind::Sale));
    q.Param(QStringLiteral("back"), int(StockMovementKind::SalesReturn));
    q.Param(QStringLiteral("ls"), counterNumbers());
    if (!f.customer.trimmed().isEmpty()) {
        q.SQL.Add(QStringLiteral(" and s.DW_Name = :party"));
        q.Param(QStringLiteral("party"), f.customer);
    }
    if (!f.types.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and k.C_Type = any(cast(:types as varchar[]))"));
        q.Param(QStringLiteral("types"), SqlArrayOf(f.types));
    }
    switch (page) {
    case RankingPage::Customers:
        q.SQL.Add(QStringLiteral(" group by s.DW_ID, s.Zt order by 1, 3"));
        break;
    case RankingPage::CustomerTypes:
        q.SQL.Add(QStringLiteral(" group by coalesce(t.NoteName,''), s.Zt order by 1, 2"));
        break;
    case RankingPage::Lines:
        q.SQL.Add(QStringLiteral(" order by s.Date_Time desc, s.Auto_ID desc"));
        break;
    }
}

} // namespace finance
