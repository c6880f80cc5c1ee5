#include "finance/analysis/Reports.h"

namespace analysis {

void RegisterAnalysisWindows()
{
    RegisterAnalysis(StockMovementReport);
    RegisterAnalysis(SalesDailyReport);
    RegisterAnalysis(SalesMonthlyReport);
}

} // namespace analysis
