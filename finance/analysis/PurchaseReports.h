#pragma once
// The purchase and stock analyses on the analysis frame (AnalysisFrame.h): their descriptors.

#include "finance/analysis/AnalysisFrame.h"
#include "finance/analysis/MonthReports.h"
#include "finance/analysis/PurchaseQueries.h"

namespace analysis {

// "供货商商品销售查询" (TF_p_ghsspxs): per supplier and goods the purchases of the period beside the
// goods' sales and present stock; the goods' ledger lines below (所有 / 进货 / 销售 记录). The sales
// and stock footers count each goods once, however many suppliers it came from.
AnalysisDescriptor SupplierGoodsSalesReport();
// "供货商事件跟踪" (TF_p_ghssjgz) and "客户事件跟踪" (TF_s_khsjgz): the documents exchanged with the
// partners, newest first, with what is left owing; F4 / double click previews the document.
AnalysisDescriptor PartnerEventsReport(PartnerSide side);
AnalysisDescriptor SupplierEventsReport();
AnalysisDescriptor CustomerEventsReport();
// "商品进价分析" (TF_p_jjfx): every purchase line of the period; "价格走势" / double click draws the
// price per stock unit of the row's goods over the lines listed.
AnalysisDescriptor PurchasePriceReport();
// "库存分布情况" (TF_kc_kcfbqk): the stock per warehouse (with a pie chart) and per goods with five
// columns per warehouse of the scope, made at each query.
AnalysisDescriptor StockDistributionReport();

} // namespace analysis
