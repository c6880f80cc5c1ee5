#pragma once
// Setting the average cost of a goods in one warehouse by hand: Stock.Part_CB, a CB_Change row and
// the operation log, in one transaction. The new cost keeps four decimals; a cost equal to the
// present one writes nothing.

#include "core/db/Currency.h"

#include <QString>

struct AverageCostChange {
    QString goodsId;
    QString warehouse;
    Currency oldCost;  // as the list shows it
    Currency newCost;
    Currency quantity; // the goods' stock in the warehouse
    QString oldText;   // the shown old cost with its "元", for the log
    QString newText;   // the entry's text, for the log
};

// True when something was written; false when the cost did not change. Errors roll everything
// back and reach the caller (EDatabaseError).
bool ApplyAverageCost(const AverageCostChange& change);
