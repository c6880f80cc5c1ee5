#pragma once
// The sales rankings: the sales and sales-return lines of a period summed per goods, goods
// category, customer, customer category and employee, each with 销售数量 (xssl), 销售总额 (xsje, price
// x rate x quantity), 销售成本 (xscb, cost x quantity) and 利润 (lr); returns carry negative
// quantities, so every figure is net of them. Every value is bound.
//
//     TMyADOQuery q;
//     RankingFilter f;  f.from = ...; f.to = ...; f.kinds = {5};   // 退货单据 only
//     PrepareGoodsRanking(q, f);  q.Open();
//
// Goods without a category row are left out of both goods rankings, lines whose DW_ID is no
// customer out of both customer rankings. The employee ranking leaves out counter receipts
// (document numbers beginning "LS") and comes largest quantity first; the others in no order.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TMyADOQuery;

namespace analysis {

struct RankingFilter {
    QDate from, to;
    QList<int> kinds{4, 5};   // goods rankings: 所有单据 {4, 5}, 销售单据 {4}, 退货单据 {5}
    QString warehouse;        // goods rankings; empty: the warehouses below
    QStringList warehouses;   // "所有仓库": the operator's; empty: every warehouse
    QString employee;         // goods rankings; empty: every employee
    QString partner;          // goods rankings: DW_Name (trimmed); empty: none
    QString search;           // goods: code/name/short code/barcode; customers: id/name/phone/short
                              // code; employees: id/name/short code; blank: none
    QStringList typeCodes;    // goods rankings: goods categories; customer rankings: customer types
};

// P_ID, P_Name, T_P_Unit, P_Type, NoteName, the measures and ll (毛利率(%), 0 at no sales amount).
void PrepareGoodsRanking(TMyADOQuery& q, const RankingFilter& f);
// P_Specifications, NoteName and the measures.
void PrepareGoodsCategoryRanking(TMyADOQuery& q, const RankingFilter& f);
// DW_ID, DW_Name and the measures (kinds 4 and 5).
void PrepareCustomerRanking(TMyADOQuery& q, const RankingFilter& f);
// C_Type, NoteName and the measures (kinds 4 and 5; the search text does not apply).
void PrepareCustomerCategoryRanking(TMyADOQuery& q, const RankingFilter& f);
// Personnel_Name and the measures, xssl descending.
void PrepareEmployeeRanking(TMyADOQuery& q, const RankingFilter& f);

} // namespace analysis
