#pragma once
// The business overview (经营情况表): fifteen lines of income, cost and profit, each over all data
// (累计) and over one month (当月), and the detail rows behind a line for a month.
//
// Sales revenue and its detail take the sales, the sales returns (with their own signs) and the
// repair orders (PJ_CK kinds 1, 2 and 4), the same documents whose cost the sales cost takes (every
// kind but the customer receipts, 3). A cost change counts (old − new cost) × quantity, in the line
// and in its detail rows alike.

#include "core/db/Currency.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class TMyADOQuery;

namespace finance {

enum OverviewLineIndex {
    Income = 0,           // 收入类: 1 + 2 + 6
    SalesRevenue,         // 销售收入
    GoodsIncome,          // 商品类收入: 3 + 4 + 5
    OverflowIncome,       // 报溢收入
    CostRiseIncome,       // 成本调价收入
    PurchaseReturnMargin, // 进货退货差价
    OtherIncome,          // 其它收入
    Expenditure,          // 支出类: 8 + 9 + 13
    SalesCost,            // 销售成本
    GoodsExpenditure,     // 商品类支出: 10 + 11 + 12
    LossExpenditure,      // 商品报损支出
    CostFallExpenditure,  // 成本调价支出
    SalesReturnMargin,    // 销售退货差价, always 0
    Expenses,             // 费用支出
    Profit,               // 利润: 0 − 7
    OverviewLineCount
};

struct OverviewLine {
    int level = 0;
    QString name;
    Currency total; // 累计
    Currency month; // 当月
};

// The fifteen lines with their names and levels, amounts 0.
std::vector<OverviewLine> OverviewLines();

// The amounts of every line over all data (month empty) or over the month "yyyy-MM".
std::vector<Currency> OverviewAmounts(const QString& month = QString());

// The amount as a line shows it: "￥" and two decimals.
QString OverviewMoney(Currency amount);

// The detail of a line for the month "yyyy-MM" (id, Date_Time, sm, Personnel_Name, je, bz); lines
// without detail (销售退货差价, 利润) give a statement without rows.
void PrepareOverviewDetail(int line, const QString& month, TMyADOQuery& q);

// The statement exported as text: per line one tab per level, the name, ";", the cumulative amount,
// ";", the month amount, CR LF; in GBK.
QByteArray OverviewExport(const std::vector<OverviewLine>& lines);

} // namespace finance
