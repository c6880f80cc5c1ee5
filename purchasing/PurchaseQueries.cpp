/*
 * Composes the SQL of the purchase views on a query the caller owns and opens. In each view the
 * select text goes in first, the shared docs helpers then add the filter for the supplier side,
 * and the grouping or ordering closes the statement; since the pieces are joined in this order, it
 * must be kept. The lines of a single document have their own statement, bound to the document's
 * id alone.
 */
#include "purchasing/PurchaseQueries.h"

#include "core/docs/DocumentQuery.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/PartyQueries.h"

namespace purchasing {

void PreparePurchaseView(PurchaseView view, const PurchaseQueryFilter& f, TMyADOQuery& q)
{
    switch (view) {
    case PurchaseView::Documents:
        // qk is what remains open on the document, with nulls counted as 0 so that one missing
        // amount does not make the result null: YF_je 100, SF_je 60, YH_je 5 and yfk_je 10 leave
        // 25.
        q.SQL.Add(QStringLiteral(
            "select id, Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, YF_je, SF_je, yfk_je, YH_je,"
            " coalesce(YF_je, 0) - coalesce(SF_je, 0) - coalesce(YH_je, 0) - coalesce(yfk_je, 0) as qk,"
            " Personnel_Name, Settlement, bz, Dj_zt"
            " from PJ_RK"));
        docs::DocumentTerms(q, docs::PartySide::Supplier(), f);
        q.SQL.Add(QStringLiteral(" order by Date_Time desc, id desc"));
        break;
    // Sums keep the sign while the average does not. With 10 received at 2 and 2 returned at 3 (Sl
    // -2), rksl is 8, zje is 20 - 6 = 14 and rkje is 26 / 12 = 2.1667.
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
        docs::MovementTerms(q, docs::PartySide::Supplier(), f, true);
        q.SQL.Add(QStringLiteral(" group by s.P_ID, p.P_Name, p.P_Type, c.NoteName, s.T_P_Unit order by s.P_ID"));
        break;
    case PurchaseView::Lines:
        // Quantities and amounts keep their sign here, unlike in PreparePurchaseDocumentLines.
        q.SQL.Add(QStringLiteral(
            "select s.id, s.Zt, s.Ztsm, s.P_ID, p.P_Name, s.T_P_Unit, s.Dj, s.Sl as sl, s.Dj * s.Sl as zje,"
            " s.Date_Time, s.U_Name, s.W_Name, s.DW_Name, s.Useful_Life, s.ph, p.P_Pzyh, s.Personnel_Name,"
            " p.P_Tm, p.P_Unit, p.P_Type, p.P_Brand, p.P_RetailPrice, p.P_Member_Price, p.P_Address, s.T_P_Tm"
            " from StockChange s join PartBasic p on p.P_ID = s.P_ID"));
        docs::MovementTerms(q, docs::PartySide::Supplier(), f, true);
        // Auto_ID settles the order of rows with the same time, newest first.
        q.SQL.Add(QStringLiteral(" order by s.Date_Time desc, s.Auto_ID desc"));
        break;
    case PurchaseView::Categories:
        // Grouping by Zt as well keeps the kinds in separate rows, so absolute quantities can be
        // summed without mixing them. A null dzl counts as factor 1.
        q.SQL.Add(QStringLiteral(
            "select c.NoteName as splx, s.Zt as zt, sum(abs(s.Sl)) as sl,"
            " sum(abs(s.Sl) * coalesce(s.dzl, 1) * s.Dj) as je"
            " from StockChange s join PartBasic p on p.P_ID = s.P_ID"
            " join Part_Class c on c.Child_Num = p.P_Specifications"));
        docs::MovementTerms(q, docs::PartySide::Supplier(), f, false);
        q.SQL.Add(QStringLiteral(" group by c.NoteName, s.Zt order by c.NoteName, s.Zt"));
        break;
    }
}

// Takes no filter: a document selected in the list shows its lines in full, in the order of
// Auto_ID.
void PreparePurchaseDocumentLines(const QString& id, TMyADOQuery& q)
{
    q.SQL.Add(QStringLiteral(
        "select s.Auto_ID, s.id, s.Zt, s.Ztsm, s.P_ID, p.P_Name, s.T_P_Unit, s.Dj, abs(s.Sl) as sl,"
        " s.Dj * abs(s.Sl) as zje, s.Date_Time, s.U_Name, s.W_Name, s.DW_Name, s.Personnel_Name, s.Compare_ZW, s.bz"
        " from StockChange s join PartBasic p on p.P_ID = s.P_ID where s.id = :id order by s.Auto_ID"));
    q.Param(QStringLiteral("id"), id);
}

} // namespace purchasing
