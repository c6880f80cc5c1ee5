#pragma once
// The month analyses of goods on the analysis frame: one row per goods with the quantity and
// amount of each month of the current year (MonthPivot.h), the months up to the present one shown,
// and "图表分析" drawing a goods' twelve months in the trend window.
//
//     商品进货月分析 (TF_p_jhyfx): opening stock, purchases and purchase returns, supplier pick.
//     商品销售月分析 (TF_s_xsyfx): sales and sales returns, customer pick.

#include "finance/analysis/AnalysisFrame.h"

namespace analysis {

AnalysisDescriptor PurchaseMonthReport();
AnalysisDescriptor SalesMonthReport();

// The month chart of a pivot row (amounts, or quantities) in the trend window, shown modally.
void ShowMonthChart(QWidget* parent, TMyADOQuery& row, bool quantities);

} // namespace analysis
