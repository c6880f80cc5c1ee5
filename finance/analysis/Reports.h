#pragma once
// The analysis reports of the program, each a descriptor for AnalysisFrame (AnalysisFrame.h), and
// the registration of their windows.

#include "finance/analysis/AnalysisFrame.h"

namespace analysis {

// "进销存变动情况" (TF_kc_jxcbdqk): per goods the opening stock, every kind of movement in and out,
// and the closing stock of the period; F4 / double click opens the goods' movement detail.
AnalysisDescriptor StockMovementReport();

// Registers every analysis report's window.
void RegisterAnalysisWindows();

} // namespace analysis
