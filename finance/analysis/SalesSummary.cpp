#include "finance/analysis/SalesSummary.h"

#include "core/db/TMyADOQuery.h"
#include "core/docs/PartySide.h"

namespace finance {

QString LineAmountSql()
{
    return QStringLiteral("round(coalesce(s.Dj,0) * coalesce(s.dzl,1) * coalesce(s.Sl,0), 4)");
}

QString LineCostSql()
{
    return QStringLiteral("round(coalesce(s.Cb,0) * coalesce(s.Sl,0), 4)");
}

QString LineQuantitySql()
{
    return QStringLiteral("coalesce(s.Unit_SL, s.Sl, 0)");
}

namespace {

QString sums()
{
    return QStringLiteral("sum(%1) as sl, sum(%2) as je, sum(%3) as cb")
        .arg(LineQuantitySql(), LineAmountSql(), LineCostSql());
}

// The joined lines that pass the filter (StockChange s, PartBasic p, for the category pages
// Part_Class c).
void lines(TMyADOQuery& q, const SalesFilter& f, bool category, bool search)
{
    q.SQL.Add(QStringLiteral(" from StockChange s join PartBasic p on p.P_ID = s.P_ID"));
    if (category) q.SQL.Add(QStringLiteral(" left join Part_Class c on c.Child_Num = p.P_Specifications"));
    SalesFilter terms = f;
    if (!search) {
        terms.search.clear();
        terms.types.clear();
    }
    docs::MovementTerms(q, docs::PartySide::Customer(), terms, false);
}

} // namespace

void PrepareSalesGroups(TMyADOQuery& q, SalesPage page, const SalesFilter& f)
{
    q.Close();
    q.SQL.Clear();
    switch (page) {
    case SalesPage::Goods:
        q.SQL.Add(QStringLiteral("select g.P_ID as spid, coalesce(p.P_Name,'') as spmc, coalesce(p.P_Unit,'') as dw,"
                                 " coalesce(p.P_Type,'') as gg, coalesce(c.NoteName,'') as splx, g.zt, g.sl, g.je, g.cb"
                                 " from (select s.P_ID, s.Zt as zt, %1")
                      .arg(sums()));
        lines(q, f, false, true);
        q.SQL.Add(QStringLiteral(" group by s.P_ID, s.Zt) g join PartBasic p on p.P_ID = g.P_ID"
                                 " left join Part_Class c on c.Child_Num = p.P_Specifications"
                                 " order by g.P_ID, g.zt"));
        break;
    case SalesPage::GoodsType:
        q.SQL.Add(QStringLiteral("select coalesce(c.Child_Num,'') as lxid, coalesce(max(c.NoteName),'') as splx,"
                                 " s.Zt as zt, %1")
                      .arg(sums()));
        lines(q, f, true, true);
        q.SQL.Add(QStringLiteral(" group by coalesce(c.Child_Num,''), s.Zt order by 1, 3"));
        break;
    case SalesPage::Customer:
        q.SQL.Add(QStringLiteral("select g.khid, coalesce(max(g.nm) over (partition by g.khid), :anon) as khmc,"
                                 " g.zt, g.sl, g.je, g.cb"
                                 " from (select coalesce(s.DW_ID,'') as khid, max(nullif(s.DW_Name,'')) as nm,"
                                 " s.Zt as zt, %1")
                      .arg(sums()));
        lines(q, f, false, true);
        q.SQL.Add(QStringLiteral(" group by coalesce(s.DW_ID,''), s.Zt) g order by g.khid, g.zt"));
        q.Param(QStringLiteral("anon"), kNoCardMember);
        break;
    case SalesPage::Employee:
        q.SQL.Add(QStringLiteral("select coalesce(s.Personnel_Name,'') as ygid,"
                                 " case when coalesce(s.Personnel_Name,'') = '' then :none"
                                 " else s.Personnel_Name end as ygmc, s.Zt as zt, %1")
                      .arg(sums()));
        lines(q, f, false, true);
        q.SQL.Add(QStringLiteral(" group by coalesce(s.Personnel_Name,''), 2, s.Zt order by 1, 3"));
        q.Param(QStringLiteral("none"), kNoEmployee);
        break;
    }
}

void PrepareSalesDetail(TMyADOQuery& q, SalesPage page, const QString& key, const SalesFilter& f)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral("select s.Auto_ID, s.id, s.Zt, s.Ztsm, s.P_ID, p.P_Name, p.P_Unit as T_P_Unit,"
                             " case when %1 = 0 then 0 else round(%2 / %1, 4) end as dj, %1 as sl, %2 as zje,"
                             " %3 as cb, s.Date_Time, s.U_Name, s.W_Name, s.DW_Name, s.Personnel_Name, s.Compare_ZW")
                  .arg(LineQuantitySql(), LineAmountSql(), LineCostSql()));
    SalesFilter terms = f;
    if (page == SalesPage::Customer || page == SalesPage::Employee) terms.party.clear();
    if (page == SalesPage::Employee) terms.employee.clear();
    lines(q, terms, page == SalesPage::GoodsType, false);
    switch (page) {
    case SalesPage::Goods:
        q.SQL.Add(QStringLiteral(" and s.P_ID = :key"));
        break;
    case SalesPage::GoodsType:
        q.SQL.Add(QStringLiteral(" and coalesce(c.Child_Num,'') = :key"));
        break;
    case SalesPage::Customer:
        q.SQL.Add(QStringLiteral(" and coalesce(s.DW_ID,'') = :key"));
        break;
    case SalesPage::Employee:
        q.SQL.Add(QStringLiteral(" and coalesce(s.Personnel_Name,'') = :key"));
        break;
    }
    q.Param(QStringLiteral("key"), key);
    q.SQL.Add(QStringLiteral(" order by s.Date_Time, s.Auto_ID"));
}

} // namespace finance
