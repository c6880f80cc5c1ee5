#pragma once
// The statements of the purchase-side analyses: what was bought from each supplier beside its sales
// and stock, the documents exchanged with suppliers or customers, and every purchase line with its
// price. Each takes the filters as they stand and binds every value; the windows only show the rows.
//
// Shared rules:
//   - a period is two days, both included (a range on Date_Time); a period whose start lies after
//     its end holds nothing;
//   - a search text counts when its trimmed text is not empty and is matched as typed, "contains",
//     with "%", "_" and "\" standing for themselves;
//   - quantities are in the goods' stock unit (Unit_SL; Sl where a row has none); a line's amount is
//     Dj x dzl x Sl, a missing dzl counting 1.

#include "core/db/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TMyADOQuery;

namespace analysis {

struct SupplierGoodsFilter {
    QDate from;       // first day
    QDate to;         // last day
    QString supplier; // DW_Name equal to it when not empty (as typed)
    QString search;   // goods code, name, short code or barcode contains it
};

// One row per supplier and goods bought (kinds 2 and 3, net of returns) in the period:
// ghsmc, spid, spmc, dw, gg, jhsl, jhzje, the goods' sales of the period (kinds 4 and 5, net)
// xssl, xszje, xscb, xslr, its present stock over every warehouse kcsl, kczje, and ghsid.
// A goods bought from several suppliers shows the same sales and stock figures on each of its
// rows (they belong to the goods); the search text narrows the goods listed, not their sales.
// Ordered by supplier and goods.
void PrepareSupplierGoodsSales(TMyADOQuery& q, const SupplierGoodsFilter& f);
// The footer of a goods-wide figure (xssl, xszje, xscb, xslr, kcsl, kczje) over rows of that
// statement: each goods (spid) counted once, however many suppliers' rows show it.
Currency SumOncePerGoods(const TMyADOQuery& rows, const QString& field);

// Which ledger lines the goods detail lists.
enum class GoodsDetailKinds { All, Purchases, Sales };

// The goods' ledger lines of the period (kinds 2 to 5, or 2 and 3, or 4 and 5), of every supplier
// and customer: Auto_ID, id, Zt, Ztsm, P_ID, P_Name, T_P_Unit, dj, sl, dzl, zje (dj x sl x dzl),
// Date_Time, U_Name, W_Name, DW_Name, Personnel_Name, Compare_ZW; in order of time.
void PrepareSupplierGoodsDetail(TMyADOQuery& q, const QString& goodsId, const QDate& from, const QDate& to,
                                GoodsDetailKinds kinds);

// The two sides of the partner event list.
enum class PartnerSide { Supplier, Customer };

struct PartnerEventFilter {
    PartnerSide side = PartnerSide::Supplier;
    QDate from;
    QDate to;
    int kind = 0;    // 0: every document kind; 1 to 3: Dj_zt equal to it
    QString partner; // when its trimmed text is not empty: the partner name equal to it
};

// The document headers of the side (PJ_RK or PJ_CK) in the period, newest first: id, Dj_zt, sjlx
// (the event's name, empty for kinds without one), Date_Time, the partner's id and name
// (Provide_id, Provide_Name or C_id, C_Name), W_Name, InvoiceNO, the amount due and paid (YF_je,
// SF_je or YS_je, SS_je), YH_je, yfk_je, qk (due - paid - YH_je - yfk_je), Personnel_Name,
// Settlement, bz, sm.
void PreparePartnerEvents(TMyADOQuery& q, const PartnerEventFilter& f);
// The event name of a document kind on a side ("采购进货", ..., empty for any other kind).
QString PartnerEventName(PartnerSide side, int djZt);
// The print of the document of a kind on a side, as the prefix of its numbers (DocPrefix); empty
// when the kind has none (repair orders and the like: nothing to view).
QString PartnerEventPrint(PartnerSide side, int djZt);

struct PurchasePriceFilter {
    QDate from;
    QDate to;
    QString search;    // goods code, name, short code, document number or barcode contains it
    QStringList types; // category codes (empty: every category)
};

// Every purchase line (kind 2; returns never) of the period, in order of time: id, Zt, Ztsm,
// P_ID, P_Name, T_P_Unit, dj, sl, zje, Date_Time, U_Name, W_Name, DW_Name, kcdj (the price per
// stock unit: the line's amount over its stock-unit quantity; dj x dzl where that is 0), and for
// the window T_P_TM, P_Address, Personnel_Name, P_tm, P_Unit, P_Type, P_Brand, P_RetailPrice,
// P_Member_Price.
void PreparePurchasePrices(TMyADOQuery& q, const PurchasePriceFilter& f);

// One point of a trend chart.
struct TrendPoint {
    QString label;
    double value = 0;
    int colour = 0; // index into ChartColors
};
// The price trend of a goods over the purchase lines listed (a dataset of PreparePurchasePrices):
// one point per line of that goods, in list order, labelled with its day, valued at its price per
// stock unit, coloured in turn from the first colour. The dataset's current row is kept.
QList<TrendPoint> PurchasePriceTrend(TMyADOQuery& lines, const QString& goodsId);

} // namespace analysis
