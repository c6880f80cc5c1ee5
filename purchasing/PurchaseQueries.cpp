#include "purchasing/PurchaseQueries.h"

#include "core/db/SqlArray.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/PartyQueries.h"

namespace purchasing {

namespace {

QString dayStart(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

// The terms of the movement views on StockChange s / PartBasic p.
void movementTerms(TMyADOQuery& q, const PurchaseQueryFilter& f, bool documentNumber)
{
    q.SQL.Add(QStringLiteral(" where s.Date_Time >= :d1 and s.Date_Time < :d2"));
    q.Param(QStringLiteral("d1"), dayStart(f.from));
    q.Param(QStringLiteral("d2"), dayStart(f.to.addDays(1)));
    if (f.kind > 0) {
        q.SQL.Add(QStringLiteral(" and s.Zt = :zt"));
        q.Param(QStringLiteral("zt"), f.kind + 1);
    } else {
        q.SQL.Add(QStringLiteral(" and s.Zt in (2, 3)"));
    }
    if (!f.supplier.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and s.DW_Name = :party"));
        q.Param(QStringLiteral("party"), f.supplier);
    }
    if (!f.search.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and (s.P_ID ilike :pat or p.P_Name ilike :pat or p.P_NameShort ilike :pat"
                                 " or p.P_Tm ilike :pat"));
        q.SQL.Add(documentNumber ? QStringLiteral(" or s.id ilike :pat)") : QStringLiteral(")"));
        q.Param(QStringLiteral("pat"), ContainsPattern(f.search));
    }
    if (!f.types.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and p.P_Specifications = any(cast(:types as varchar[]))"));
        q.Param(QStringLiteral("types"), SqlArrayOf(f.types));
    }
    if (!f.warehouse.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and s.W_Name = :w"));
        q.Param(QStringLiteral("w"), f.warehouse);
    }
    if (!f.employee.isEmpty()) {
        q.SQL.Add(QStringLiteral(" and s.Personnel_Name = :e"));
        q.Param(QStringLiteral("e"), f.employee);
    }
}

} // namespace

void PreparePurchaseView(PurchaseView view, const PurchaseQueryFilter& f, TMyADOQuery& q)
{
    switch (view) {
    case PurchaseView::Documents:
        q.SQL.Add(QStringLiteral(
            "select id, Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, YF_je, SF_je, yfk_je, YH_je,"
            " coalesce(YF_je, 0) - coalesce(SF_je, 0) - coalesce(YH_je, 0) - coalesce(yfk_je, 0) as qk,"
            " Personnel_Name, Settlement, bz, Dj_zt"
            " from PJ_RK where Dj_zt in (1, 2) and Date_Time >= :d1 and Date_Time < :d2"));
        q.Param(QStringLiteral("d1"), dayStart(f.from));
        q.Param(QStringLiteral("d2"), dayStart(f.to.addDays(1)));
        if (!f.supplier.isEmpty()) {
            q.SQL.Add(QStringLiteral(" and Provide_Name = :party"));
            q.Param(QStringLiteral("party"), f.supplier);
        }
        if (!f.search.isEmpty()) {
            q.SQL.Add(QStringLiteral(" and (InvoiceNO ilike :pat or id ilike :pat)"));
            q.Param(QStringLiteral("pat"), ContainsPattern(f.search));
        }
        if (f.kind > 0) {
            q.SQL.Add(QStringLiteral(" and Dj_zt = :kind"));
            q.Param(QStringLiteral("kind"), f.kind);
        }
        if (!f.warehouse.isEmpty()) {
            q.SQL.Add(QStringLiteral(" and W_Name = :w"));
            q.Param(QStringLiteral("w"), f.warehouse);
        }
        if (!f.employee.isEmpty()) {
            q.SQL.Add(QStringLiteral(" and Personnel_Name = :e"));
            q.Param(QStringLiteral("e"), f.employee);
        }
        q.SQL.Add(QStringLiteral(" order by Date_Time desc, id desc"));
        break;
    case PurchaseView::Summary:
        // The average price is over received and returned quantities alike; quantities that add
        // up to nothing give an average of 0.
        q.SQL.Add(QStringLiteral(
            "select s.P_ID, p.P_Name, p.P_Type, c.NoteName, s.T_P_Unit, sum(s.Sl) as rksl,"
            " case when sum(abs(s.Sl)) = 0 then 0"
            "      else round(sum(s.Dj * abs(s.Sl)) / sum(abs(s.Sl)), 4) end as rkje,"
            " sum(s.Dj * s.Sl) as zje"
            " from StockChange s join PartBasic p on p.P_ID = s.P_ID"
            " join Part_Class c on c.Child_Num = p.P_Specifications"));
        movementTerms(q, f, true);
        q.SQL.Add(QStringLiteral(" group by s.P_ID, p.P_Name, p.P_Type, c.NoteName, s.T_P_Unit order by s.P_ID"));
        break;
    case PurchaseView::Lines:
        q.SQL.Add(QStringLiteral(
            "select s.id, s.Zt, s.Ztsm, s.P_ID, p.P_Name, s.T_P_Unit, s.Dj, s.Sl as sl, s.Dj * s.Sl as zje,"
            " s.Date_Time, s.U_Name, s.W_Name, s.DW_Name, s.Useful_Life, s.ph, p.P_Pzyh, s.Personnel_Name,"
            " p.P_Tm, p.P_Unit, p.P_Type, p.P_Brand, p.P_RetailPrice, p.P_Member_Price, p.P_Address, s.T_P_Tm"
            " from StockChange s join PartBasic p on p.P_ID = s.P_ID"));
        movementTerms(q, f, true);
        q.SQL.Add(QStringLiteral(" order by s.Date_Time desc, s.Auto_ID desc"));
        break;
    case PurchaseView::Categories:
        q.SQL.Add(QStringLiteral(
            "select c.NoteName as splx, s.Zt as zt, sum(abs(s.Sl)) as sl,"
            " sum(abs(s.Sl) * coalesce(s.dzl, 1) * s.Dj) as je"
            " from StockChange s join PartBasic p on p.P_ID = s.P_ID"
            " join Part_Class c on c.Child_Num = p.P_Specifications"));
        movementTerms(q, f, false);
        q.SQL.Add(QStringLiteral(" group by c.NoteName, s.Zt order by c.NoteName, s.Zt"));
        break;
    }
}

void PreparePurchaseDocumentLines(const QString& id, TMyADOQuery& q)
{
    q.SQL.Add(QStringLiteral(
        "select s.Auto_ID, s.id, s.Zt, s.Ztsm, s.P_ID, p.P_Name, s.T_P_Unit, s.Dj, abs(s.Sl) as sl,"
        " s.Dj * abs(s.Sl) as zje, s.Date_Time, s.U_Name, s.W_Name, s.DW_Name, s.Personnel_Name, s.Compare_ZW, s.bz"
        " from StockChange s join PartBasic p on p.P_ID = s.P_ID where s.id = :id order by s.Auto_ID"));
    q.Param(QStringLiteral("id"), id);
}

} // namespace purchasing
