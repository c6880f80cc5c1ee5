#pragma once
// Pieces the sales analyses share: the cost of a ledger line, the figures of a folded row and the
// fields and columns of a page that lists sales and returns side by side (the category, customer
// and employee pages of the sales summary, the customer rankings; an employee sales summary takes
// the same).

#include "finance/analysis/AnalysisFrame.h"
#include "finance/analysis/Fold.h"

namespace analysis {

// The cost of a ledger line of the alias: cost x quantity (no cost: 0).
QString LineCost(const QString& alias);

Column TextColumn(const char* field, const char* title, int width, Footer footer = Footer::None);
Column QuantityColumn(const char* field, const char* title, Footer footer = Footer::Sum);
Column MoneyColumn(const char* field, const char* title, Footer footer = Footer::Sum);

// nameField (text of nameSize), xssl, xsje, thsl, thje, zsl, zje, cb, lr, keyField (text 20, not shown).
std::vector<FieldDef> SalesSideFields(const char* nameField, int nameSize, const char* keyField);
// The name, 销售数量, 销售总额, 退货数量, 退货总额, 数量合计, 金额合计, 销售成本, 销售利润; sums under
// every figure (under cost and profit only when sumCostAndProfit).
std::vector<Column> SalesSideColumns(const char* nameField, const char* nameTitle, int width, bool sumCostAndProfit);

// The columns of a list of sale lines (单据号 .. 备注: id, Date_Time, DW_Name, W_Name, P_ID, P_Name,
// T_P_Unit, dj, dzl, sl, zje, lr, bz), with the employee (Personnel_Name) after the customer where
// withEmployee.
std::vector<Column> SaleLineColumns(bool withEmployee);

// The folded figures into the row: xssl, thsl, zsl, zje, cb, lr, and with amounts xsje, thje.
void PutSalesFigures(ResultTable& t, int row, const FoldRow& r, bool withAmounts);

} // namespace analysis
