#include "finance/analysis/Reports.h"

namespace analysis {

void RegisterAnalysisWindows()
{
    RegisterAnalysis(StockMovementReport);
    RegisterAnalysis(PurchaseSummary);
}

} // namespace analysis
