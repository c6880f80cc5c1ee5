#pragma once
// Reading ahead for a StockLots instance (StockLots.h): what its calls one by one would ask the
// server, asked for all of them in one statement.

#include "core/stock/StockLots.h"

#include <QStringList>
#include <vector>

// One quantity of a goods in a warehouse to take first in, first out (TakeFifoForAll).
struct FifoNeed {
    QString pId, wName;
    Currency quantity;
};

// lots.ConsumeFifo (no unit factor, no stock beyond the lots) of each need in turn, on the main
// connection: the lots each need took, in the order taken. The goods and warehouses whose open
// lots cover all their needs (and, negative stock not allowed, whose lots on hand do) are taken in
// one statement for all of them, exactly as the needs one after the other would take them; the
// others, and goods counted in split-off units, need by need through ConsumeFifo, in the needs'
// order (a shortage refused as ConsumeFifo refuses it). The goods' split-off units are learnt
// (StockLots::LearnSplitUnits) on the way.
std::vector<std::vector<LotTake>> TakeFifoForAll(StockLots& lots, const std::vector<FifoNeed>& needs,
                                                 bool allowNegativeStock);
