/*
 * Builds the SQL of five sales rankings by appending text to the caller's query, which is left
 * unopened. Each function writes a select head with the shared sums, then the conditions its
 * ranking uses, and closes with the group by, so the parts must be added in that order. The two
 * goods rankings share one join and one set of conditions. The customer and employee rankings fix
 * kinds 4 and 5 in their own text and do not read the kinds, warehouse, employee or partner of the
 * filter.
 */
#include "finance/analysis/SalesRankings.h"

#include "core/db/TMyADOQuery.h"
#include "finance/analysis/Conditions.h"

namespace analysis {

namespace {

// The text names the alias sc, so a statement using it must give StockChange that alias. The
// employee ranking sorts by the output name xssl.
QString measures()
{
    const QString amount = LineAmount(QStringLiteral("sc"));
    return QStringLiteral("sum(sc.Sl) as xssl, sum(%1) as xsje, sum(sc.Cb * sc.Sl) as xscb,"
                          " sum(%1) - sum(sc.Cb * sc.Sl) as lr")
        .arg(amount);
}

void addPeriod(TMyADOQuery& q, const RankingFilter& f)
{
    AddPeriod(q, QStringLiteral("sc.Date_Time"), f.from, f.to);
}

void addGoodsConditions(TMyADOQuery& q, const RankingFilter& f)
{
    addPeriod(q, f);
    // An empty kinds list means sales and returns together, not no lines.
    AddKinds(q, QStringLiteral("sc.Zt"), f.kinds.isEmpty() ? QList<int>{4, 5} : f.kinds);
    AddEquals(q, QStringLiteral("sc.DW_Name"), f.partner.trimmed());
    if (!f.search.trimmed().isEmpty())
        AddContains(q, {QStringLiteral("sc.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort"),
                        QStringLiteral("p.P_Tm")},
                    f.search);
    AddTypeCodes(q, QStringLiteral("p.P_Specifications"), f.typeCodes);
    AddWarehouseScope(q, QStringLiteral("sc.W_Name"), f.warehouse, f.warehouses);
    AddEquals(q, QStringLiteral("sc.Personnel_Name"), f.employee);
}

// The closing where 1 = 1 gives the conditions something to follow, so each can be appended with a
// leading "and" whichever filters are set.
const QString kGoodsJoin = QStringLiteral(" from StockChange sc join PartBasic p on p.P_ID = sc.P_ID"
                                          " join Part_Class pc on pc.Child_Num = p.P_Specifications where 1 = 1");

} // namespace

void PrepareGoodsRanking(TMyADOQuery& q, const RankingFilter& f)
{
    const QString amount = LineAmount(QStringLiteral("sc"));
    // With an amount of 200 and a cost of 150, ll is (200 - 150) / 200 * 100 = 25. The case avoids
    // a division by zero when returns cancel the sales. Grouping by T_P_Unit gives goods sold in
    // two units one row per unit.
    q.SQL.Add(QStringLiteral("select sc.P_ID, p.P_Name, sc.T_P_Unit, p.P_Type, pc.NoteName, %1,"
                             " case when sum(%2) = 0 then 0"
                             " else round((sum(%2) - sum(sc.Cb * sc.Sl)) / sum(%2) * 100, 2) end as ll")
                  .arg(measures(), amount) +
              kGoodsJoin);
    addGoodsConditions(q, f);
    q.SQL.Add(QStringLiteral(" group by sc.P_ID, p.P_Name, p.P_Type, pc.NoteName, sc.T_P_Unit"));
}

void PrepareGoodsCategoryRanking(TMyADOQuery& q, const RankingFilter& f)
{
    q.SQL.Add(QStringLiteral("select p.P_Specifications, pc.NoteName, %1").arg(measures()) + kGoodsJoin);
    addGoodsConditions(q, f);
    q.SQL.Add(QStringLiteral(" group by p.P_Specifications, pc.NoteName"));
}

void PrepareCustomerRanking(TMyADOQuery& q, const RankingFilter& f)
{
    // The name is grouped as it stands on the lines, so a customer whose lines carry two names
    // gets two rows.
    q.SQL.Add(QStringLiteral("select sc.DW_ID, sc.DW_Name, %1 from StockChange sc"
                             " join CustomerBasic c on c.C_ID = sc.DW_ID where sc.Zt in (4, 5)")
                  .arg(measures()));
    addPeriod(q, f);
    if (!f.search.trimmed().isEmpty())
        AddContains(q, {QStringLiteral("sc.DW_ID"), QStringLiteral("sc.DW_Name"), QStringLiteral("c.C_Tel"),
                        QStringLiteral("c.C_NameShort")},
                    f.search);
    AddTypeCodes(q, QStringLiteral("c.C_Type"), f.typeCodes);
    q.SQL.Add(QStringLiteral(" group by sc.DW_ID, sc.DW_Name"));
}

void PrepareCustomerCategoryRanking(TMyADOQuery& q, const RankingFilter& f)
{
    q.SQL.Add(QStringLiteral("select c.C_Type, ct.NoteName, %1 from StockChange sc"
                             " join CustomerBasic c on c.C_ID = sc.DW_ID"
                             " join Customer_Type ct on ct.Child_Num = c.C_Type where sc.Zt in (4, 5)")
                  .arg(measures()));
    addPeriod(q, f);
    AddTypeCodes(q, QStringLiteral("c.C_Type"), f.typeCodes);
    q.SQL.Add(QStringLiteral(" group by c.C_Type, ct.NoteName"));
}

void PrepareEmployeeRanking(TMyADOQuery& q, const RankingFilter& f)
{
    // Counter receipts are left out of this ranking only.
    q.SQL.Add(QStringLiteral("select sc.Personnel_Name, %1 from StockChange sc"
                             " where sc.Zt in (4, 5) and coalesce(sc.id, '') not like 'LS%'")
                  .arg(measures()));
    addPeriod(q, f);
    if (!f.search.trimmed().isEmpty()) {
        // The bracket opened here is closed after AddContains, so the search conditions fall
        // inside the subquery. Using "in" rather than a join keeps two master rows of the same
        // name from doubling the sums.
        q.SQL.Add(QStringLiteral(" and sc.Personnel_Name in (select e.Personnel_Name from PersonnelBasic e where 1 = 1"));
        AddContains(q, {QStringLiteral("e.Personnel_id"), QStringLiteral("e.Personnel_Name"),
                        QStringLiteral("e.Personnel_NameShort")},
                    f.search);
        q.SQL.Add(QStringLiteral(")"));
    }
    q.SQL.Add(QStringLiteral(" group by sc.Personnel_Name order by xssl desc"));
}

} // namespace analysis
