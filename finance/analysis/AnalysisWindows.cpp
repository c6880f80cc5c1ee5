#include "finance/analysis/Reports.h"

namespace analysis {

void RegisterAnalysisWindows()
{
    RegisterAnalysis(StockMovementReport);
}

} // namespace analysis
