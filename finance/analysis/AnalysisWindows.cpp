#include "finance/analysis/PurchaseReports.h"
#include "finance/analysis/Reports.h"

namespace analysis {

void RegisterAnalysisWindows()
{
    RegisterAnalysis(StockMovementReport);
    RegisterAnalysis(SupplierGoodsSalesReport);
    RegisterAnalysis(SupplierEventsReport);
    RegisterAnalysis(CustomerEventsReport);
    RegisterAnalysis(PurchasePriceReport);
    RegisterAnalysis(PurchaseMonthReport);
    RegisterAnalysis(StockDistributionReport);
}

} // namespace analysis
