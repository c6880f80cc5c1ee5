#include "core/stock/GoodsMovement.h"

#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"

namespace {

QString Day(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

const QStringList& GoodsMovementTypes()
{
    static const QStringList types{QStringLiteral("所有单据"), QStringLiteral("期初建账"), QStringLiteral("进货单"),
                                   QStringLiteral("进货退货单"), QStringLiteral("销售单"), QStringLiteral("销售退货单"),
                                   QStringLiteral("调拔单"),   QStringLiteral("报损单"), QStringLiteral("报溢单"),
                                   QStringLiteral("拆分单"),   QStringLiteral("捆绑单")};
    return types;
}

QList<int> GoodsMovementKinds(int typeIndex)
{
    switch (typeIndex) {
    case 1: return {1};
    case 2: return {2};
    case 3: return {3};
    case 4: return {4};
    case 5: return {5};
    case 6: return {7, 8};
    case 7: return {9};
    case 8: return {10};
    case 9: return {11, 12};
    case 10: return {13, 14};
    default: return {};
    }
}

void PrepareGoodsMovement(TMyADOQuery& q, const GoodsMovementFilter& f)
{
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(QStringLiteral(
        "select c.Auto_ID, c.id, c.Zt as zt, c.Ztsm as ztsm, c.P_ID, b.P_Name as p_name,"
        " round(coalesce(c.Dj, 0) * coalesce(c.dzl, 1), 4) as sj, c.KC_sl, c.Cb, c.Date_Time, c.T_P_Unit, c.U_Name,"
        " c.W_Name, c.Personnel_Name, c.Settlement, c.bz,"
        " round(coalesce(c.Dj, 0) * abs(coalesce(c.Sl, 0)) * coalesce(c.dzl, 1), 4) as zje,"
        " x.rsl, x.csl,"
        " round(coalesce(c.Dj, 0) * coalesce(c.dzl, 1), 4) as rsj, round(coalesce(c.Dj, 0) * coalesce(c.dzl, 1), 4) as csj,"
        " round(x.rsl * coalesce(c.Dj, 0) * coalesce(c.dzl, 1), 4) as rzje,"
        " round(x.csl * coalesce(c.Dj, 0) * coalesce(c.dzl, 1), 4) as czje,"
        " round(coalesce(c.KC_sl, 0) * coalesce(c.Cb, 0), 4) as cbzje"
        " from StockChange c join PartBasic b on b.P_ID = c.P_ID"
        " cross join lateral (select"
        "   case when c.Zt in (1, 2, 5, 8, 10, 12, 13) then abs(coalesce(c.Sl, 0)) else 0 end as rsl,"
        "   case when c.Zt = 4 then coalesce(c.Sl, 0)"
        "        when c.Zt in (3, 6, 7, 9, 11, 14) then abs(coalesce(c.Sl, 0)) else 0 end as csl) x"
        " where c.Date_Time >= :d1 and c.Date_Time < :d2"));
    q.Param(QStringLiteral("d1"), Day(f.from));
    q.Param(QStringLiteral("d2"), Day(f.to.addDays(1)));
    if (!f.warehouse.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and c.W_Name = :w"));
        q.Param(QStringLiteral("w"), f.warehouse);
    } else if (!f.warehouses.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and c.W_Name = any(cast(:ws as varchar[]))"));
        q.Param(QStringLiteral("ws"), SqlArrayOf(f.warehouses));
    }
    const QList<int> kinds = GoodsMovementKinds(f.typeIndex);
    if (!kinds.isEmpty()) {
        QStringList k;
        for (int z : kinds) k << QString::number(z);
        q.SQL.Add(QStringLiteral(" and c.Zt in (%1)").arg(k.join(QLatin1Char(','))));
    }
    if (!f.goodsId.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and c.P_ID = :g"));
        q.Param(QStringLiteral("g"), f.goodsId);
    } else if (!f.search.trimmed().isEmpty()) {
        q.SQL.Add(QStringLiteral(
            " and (c.P_ID ilike f_ContainsPattern(:t) or b.P_Name ilike f_ContainsPattern(:t)"
            " or b.P_NameShort ilike f_ContainsPattern(:t) or b.P_Tm ilike f_ContainsPattern(:t)"
            " or b.P_Brand ilike f_ContainsPattern(:t) or b.P_Type ilike f_ContainsPattern(:t))"));
        q.Param(QStringLiteral("t"), f.search.trimmed());
    }
    q.SQL.Add(QStringLiteral(" order by c.Date_Time, c.Auto_ID"));
}

QVariant GoodsStockQuantity(const QString& goodsId, const QString& warehouse, const QStringList& warehouses)
{
    TMyADOQuery q;
    q.SQL.Add(QStringLiteral("select sum(Part_SL) as sl, count(*) as n from Stock where P_ID = :g"));
    q.Param(QStringLiteral("g"), goodsId);
    if (!warehouse.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and W_Name = :w"));
        q.Param(QStringLiteral("w"), warehouse);
    } else if (!warehouses.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and W_Name = any(cast(:ws as varchar[]))"));
        q.Param(QStringLiteral("ws"), SqlArrayOf(warehouses));
    }
    q.Open();
    if (q.FieldByName("n").AsInteger() == 0) return {};
    return q.FieldByName("sl").Value();
}
