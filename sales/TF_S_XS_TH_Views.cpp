/*
 * Writes the SQL text of the sales views and of the lookups into a query that the caller then
 * opens. Each view is put together in three steps: the select with its joins, the filter terms
 * added by the shared docs functions, and the grouping or ordering. That order must be kept,
 * because the parts are joined into one statement. Null amounts are replaced inside the sums, so
 * one empty field does not blank a whole result.
 */
#include "sales/TF_S_XS_TH_Views.h"

#include "core/docs/DocumentQuery.h"
#include "core/db/TMyADOQuery.h"
#include "core/dm/PartyQueries.h"

namespace salesquery {

void PrepareSalesView(SalesView view, const SalesQueryFilter& f, TMyADOQuery& q)
{
    switch (view) {
    case SalesView::Documents:
        // With 100 due, 60 received, 10 discount and 5 taken from the prepayment, qk is 25. With a
        // cost of 70, lr is 100 - 70 - 10 = 20.
        q.SQL.Add(QStringLiteral(
            "select id, Date_Time, C_id, C_Name, W_Name, InvoiceNO, FK_Xj, FK_Czk, FK_Xyk, FK_Djq, fk_ybk, fk_jf,"
            " YS_je, SS_je, YH_je, YFK_JE,"
            " coalesce(YS_je, 0) - coalesce(SS_je, 0) - coalesce(YH_je, 0) - coalesce(YFK_JE, 0) as qk,"
            " Personnel_Name, Settlement, bz, Dj_zt,"
            " coalesce(YS_je, 0) - coalesce(XS_CB, 0) - coalesce(YH_je, 0) as lr"
            " from PJ_CK"));
        docs::DocumentTerms(q, docs::PartySide::Customer(), f);
        // The id breaks ties, so documents with the same time keep a fixed order.
        q.SQL.Add(QStringLiteral(" order by Date_Time desc, id desc"));
        break;
    case SalesView::Summary:
        // Three pieces at 10 with dzl 0.9 and cost 6 give xsje 27, xscb 18 and lr 9; a missing dzl
        // counts as 1 and a missing cost as 0. Goods sold in two units give two rows, as their
        // quantities cannot be added.
        q.SQL.Add(QStringLiteral(
            "select s.P_ID, p.P_Name, p.P_Type, c.NoteName, s.T_P_Unit, sum(s.Sl) as xssl,"
            " sum(s.Sl * coalesce(s.Cb, 0)) as xscb, sum(s.Dj * s.Sl * coalesce(s.dzl, 1)) as xsje,"
            " sum((s.Dj * coalesce(s.dzl, 1) - coalesce(s.Cb, 0)) * s.Sl) as lr"
            " from StockChange s join PartBasic p on p.P_ID = s.P_ID"
            " join Part_Class c on c.Child_Num = p.P_Specifications"));
        docs::MovementTerms(q, docs::PartySide::Customer(), f, true);
        q.SQL.Add(QStringLiteral(" group by s.P_ID, p.P_Name, p.P_Type, c.NoteName, s.T_P_Unit order by s.P_ID"));
        break;
    case SalesView::Lines:
        q.SQL.Add(QStringLiteral(
            "select s.id, s.Zt, s.Ztsm, s.P_ID, p.P_Name, s.T_P_Unit, s.dzl, s.Dj, s.Sl as sl,"
            " s.Dj * s.Sl * coalesce(s.dzl, 1) as zje,"
            " (s.Dj * coalesce(s.dzl, 1) - coalesce(s.Cb, 0)) * s.Sl as lr,"
            " s.Date_Time, s.U_Name, s.W_Name, s.DW_Name, s.Personnel_Name, s.bz, s.Useful_Life, s.ph,"
            " p.P_Pzyh, p.P_Address, p.P_Type"
            " from StockChange s join PartBasic p on p.P_ID = s.P_ID"));
        docs::MovementTerms(q, docs::PartySide::Customer(), f, true);
        q.SQL.Add(QStringLiteral(" order by s.Date_Time desc, s.Auto_ID desc"));
        break;
    case SalesView::Categories:
        // Grouping by Zt keeps sales and returns apart; the window folds them into one row per
        // category.
        q.SQL.Add(QStringLiteral(
            "select c.NoteName as splx, s.Zt as zt, sum(s.Sl) as sl, sum(s.Sl * coalesce(s.dzl, 1) * s.Dj) as je"
            " from StockChange s join PartBasic p on p.P_ID = s.P_ID"
            " join Part_Class c on c.Child_Num = p.P_Specifications"));
        docs::MovementTerms(q, docs::PartySide::Customer(), f, false);
        q.SQL.Add(QStringLiteral(" group by c.NoteName, s.Zt order by c.NoteName, s.Zt"));
        break;
    }
}

void PrepareSalesDocumentLines(const QString& id, int kind, TMyADOQuery& q)
{
    // A return movement of -2 at 10 with dzl 0.9 shows as quantity 2 and total 18. arg replaces
    // both %1 marks with the same fixed expression, while the document number stays a bound
    // parameter.
    const bool ret = kind == 2;
    q.SQL.Add(QStringLiteral(
                  "select s.Auto_ID, s.id, s.Zt, s.Ztsm, s.P_ID, p.P_Name, s.T_P_Unit, s.Dj, %1 as sl,"
                  " s.Dj * %1 * coalesce(s.dzl, 1) as zje, s.dzl, s.Date_Time, s.U_Name, s.W_Name, s.DW_Name,"
                  " s.Personnel_Name, s.Compare_ZW, s.bz"
                  " from StockChange s join PartBasic p on p.P_ID = s.P_ID where s.id = :id order by s.Auto_ID")
                  .arg(ret ? QStringLiteral("abs(s.Sl)") : QStringLiteral("s.Sl")));
    q.Param(QStringLiteral("id"), id);
}

void PrepareCustomerOrMemberLookup(const QString& text, TMyADOQuery& q)
{
    PreparePartnerLookup(q, text, false);
}

} // namespace salesquery
