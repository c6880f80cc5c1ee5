#pragma once
// Opening stock of existing goods, warehouse by warehouse: the Stock row with quantity and cost and
// the one opening lot (StockChange kind 1 "期初建账") that later movements consume first.

#include "core/db/Currency.h"
#include "core/db/TMyADOQuery.h"

#include <QString>

namespace OpeningStock {

inline const QString kNegativeQuantity = QStringLiteral("期初数量不能为负数！");

// Sets the statement (not opened) of the goods list of the window: every goods not disabled that keeps stock, with its Stock row in the
// warehouse (if any) and its category's name as cx; filtered by the text (code, name, short code,
// barcode, auxiliary barcode) when it is not empty. Ordered by code. Part_ZJE is what the stock row
// is worth (fifocost::StockWorthSql), null without one.
void PrepareGoods(TMyADOQuery& q, const QString& warehouse, const QString& text);

// The refusal of an entry for the goods in the warehouse ("该商品已经发生过业务，不能期初建账！" when it has
// a movement there other than its opening stock); empty when the entry may be made.
QString Refusal(const QString& code, const QString& warehouse);

struct Entry {
    QString code;
    QString warehouse;
    Currency quantity;
    Currency cost;
    QString expiry;         // "yyyy-MM-dd"; empty when no dialog asked for it
    QString productionDate; // "yyyy-MM-dd"; empty when no dialog asked for it
    QString batch;          // empty when no dialog asked for it
};

// Saves the entry in one transaction: the Stock row is inserted or overwritten (quantity, cost,
// opening quantity), and afterwards exactly one opening lot of the goods in the warehouse holds the
// quantity at the cost (any other opening lot of it is emptied). A new lot takes the entry's batch and
// dates; a lot already there keeps the batch and dates it was booked with. A
// negative quantity, or a goods with business in the warehouse, is refused (EDatabaseError with the
// message) and nothing is written; any error rolls everything back.
void Save(const Entry& entry);

// The entry dialog's arithmetic: the total of quantity × cost, and the cost of a total (0 for a
// quantity of 0).
Currency TotalOf(Currency quantity, Currency cost);
Currency CostOf(Currency total, Currency quantity);

} // namespace OpeningStock
