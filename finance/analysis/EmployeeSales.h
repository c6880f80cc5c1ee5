#pragma once
// "员工销售能力分析" (TF_s_ygxsfx): what each employee sold in a period, on three pages.
//   - "员工销售汇总": the sales (kind 4) and returns (kind 5) folded into one row per employee name
//     as on the employee page of the sales summary ("无经办人" for lines of nobody), largest amount
//     first; narrowed by the goods type and the employee.
//   - "员工销售明细": the lines themselves, newest first, with the same filters.
//   - "员工销售提成": every employee of the staff table, stopped ones too (or the one chosen), with
//     the commission of the period (finance/commission/Commission.h) in the order read; a mode
//     outside 0..4 shows "不提成" and 0; footer sums, no total row. The goods type never applies
//     here, and its pick is greyed while this page shows. Under it, the commission lines of the
//     current row when its mode is 1 (per goods line); other rows clear them.
// No chart, no kind box, no warehouse.

#include "finance/analysis/AnalysisFrame.h"

namespace analysis {

enum class EmployeeSalesPage { Summary = 0, Lines = 1, Commission = 2 };

// The lines page's statement: id, Date_Time, DW_Name, Personnel_Name, W_Name, P_ID, P_Name,
// T_P_Unit, dj, dzl, sl, zje (dj x dzl x sl), lr ((dj x dzl - cb) x sl), bz; kinds 4 and 5 of the
// period, the goods type and the employee; newest first.
void PrepareEmployeeLines(TMyADOQuery& query, const Filters& filters);

// The commission page's rows: ygmc, xsje, xslr, tcms, tcje, bz, tczt, ygid.
void ComputeEmployeeCommissions(const Filters& filters, ResultTable& table);

AnalysisDescriptor EmployeeSalesReport();

} // namespace analysis
