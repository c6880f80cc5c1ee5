#pragma once
// Staff commission: for a period and one employee (by name) or all, each employee's sales amount S
// (receivable less discount over the sales and sales returns), sales profit P (S less the sales
// cost), the commission mode and the amount with its remark:
//
//   mode 0  不提成                      0
//   mode 1  按商品销售提成              L, the sum of the commission of the employee's sales lines
//   mode 2  按销售额分等级百分比提成    S x percentage of the matching tier / 100
//   mode 3  按销售利润百分比提成        P x the employee's profit percentage / 100
//   mode 4  按销售额分等级固定金额提成  the fixed amount of the matching tier
//
// A tier matches when its start <= S <= its end; where two tiers match (a shared boundary) the one
// with the highest start wins. Tiers belong to the employee's id, so two namesakes keep their own
// tiers; documents and lines carry only the employee's name and are matched by name.
//
// S and P come from one grouped read of the document headers, L from one grouped read of the stock
// movements and the tiers from one read, whatever the number of employees. Amounts keep four
// decimals; the screens show two.

#include "core/db/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class TMyADOQuery;

namespace finance {

enum class CommissionMode { None = 0, PerLine = 1, SalesPercent = 2, ProfitPercent = 3, SalesFixed = 4 };

struct CommissionFilter {
    QDate from, to;
    QString employee;             // a name; empty: every employee
    bool withStopped = false;     // also stopped employees
    bool lineRemark = true;       // mode 1 remarks "双击查看提成明细"
};

struct CommissionTier {
    Currency start, end;
    Currency value;               // percentage (mode 2) or amount (mode 4)
    QString remark;
};

struct CommissionRow {
    QString id;
    QString name;
    int mode = 0;                 // as stored; may lie outside 0..4
    bool modeKnown = true;        // mode in 0..4
    Currency sales;               // S
    Currency profit;              // P
    Currency amount;              // the commission (0 for an unknown mode)
    QString modeText;             // empty for an unknown mode
    QString remark;
};

// The employees in id order with their figures.
QList<CommissionRow> ComputeCommissions(const CommissionFilter& filter);

// The tier that S falls in: of those with start <= S <= end, the one with the highest start.
std::optional<CommissionTier> MatchTier(const QList<CommissionTier>& tiers, Currency sales);

// "不提成" .. "按销售额分等级固定金额提成"; empty outside 0..4.
QString CommissionModeText(int mode);

// The commission lines of one employee (by name) in the period: P_ID, P_Name, P_Unit, dj, sl,
// zje (price x discount rate x quantity), tcje. Fills q's statement and values; the caller opens it.
void BuildCommissionLines(TMyADOQuery& q, const QString& employee, const QDate& from, const QDate& to);

// Money as the screens show it: two decimals.
inline QString CommissionMoney(Currency c) { return c.ToString(2); }

} // namespace finance
