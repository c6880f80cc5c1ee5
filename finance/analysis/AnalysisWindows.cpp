/*
 * Hands the descriptor function of each report to RegisterAnalysis, so one call of
 * RegisterAnalysisWindows makes these windows known to the application.
 */
#include "finance/analysis/CustomerAnalysis.h"
#include "finance/analysis/MonthReports.h"
#include "finance/analysis/EmployeeSales.h"
#include "finance/analysis/PurchaseReports.h"
#include "finance/analysis/Reports.h"
#include "finance/analysis/SalesRankingWindow.h"
#include "finance/analysis/SalesSummary.h"
#include "finance/analysis/SlowGoods.h"

namespace analysis {

void RegisterAnalysisWindows()
{
    RegisterAnalysis(StockMovementReport);
    RegisterAnalysis(PurchaseSummary);
    RegisterAnalysis(SalesSummary);
    RegisterAnalysis(CustomerTrackingReport);
    RegisterAnalysis(CustomerRanking);
    RegisterAnalysis(SlowGoodsReport);
    RegisterAnalysis(GoodsSalesTracking);
    RegisterAnalysis(SupplierGoodsSalesReport);
    RegisterAnalysis(SupplierEventsReport);
    RegisterAnalysis(CustomerEventsReport);
    RegisterAnalysis(PurchasePriceReport);
    RegisterAnalysis(PurchaseMonthReport);
    RegisterAnalysis(StockDistributionReport);
    RegisterAnalysis(SalesDailyReport);
    RegisterAnalysis(SalesMonthlyReport);
    RegisterAnalysis(SalesMonthReport);
    // TF_S_XSPH is a window class and not a descriptor function, so it goes to Nav directly; the
    // text is the name it is registered under and has to change together with any code that opens
    // the window by that name.
    Nav::RegisterWindowClass<TF_S_XSPH>(QStringLiteral("TF_S_XSPH"), false);
    RegisterAnalysis(EmployeeSalesReport);
}

} // namespace analysis
