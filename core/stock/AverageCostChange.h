#pragma once
// Setting the average cost of a goods in one warehouse by hand: Stock.Part_CB, a CB_Change row and
// the operation log, in one transaction. The new cost keeps four decimals; a cost equal to the
// present one writes nothing. Goods costed first in, first out are refused: their cost is their
// lots' worth (FifoCost.h), which a cost typed by hand would not change.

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

// Why the average cost of the goods cannot be set by hand (goods costed first in, first out);
// empty when it can.
QString AverageCostRefusal(const QString& goodsId);

// True when something was written; false when the cost did not change. A refusal (AverageCostRefusal)
// writes nothing and throws EDatabaseError with its text; errors roll everything back and reach the
// caller (EDatabaseError).
bool ApplyAverageCost(const AverageCostChange& change);
