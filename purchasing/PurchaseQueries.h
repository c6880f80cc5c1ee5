#pragma once
// The four views of the purchase document query as plain statements: documents (PJ_RK receipts and
// returns), the goods summary, the movement lines and the category rows the classification view is
// computed from (StockChange kinds 2 and 3). The window binds its filters through them; the benchmark
// times them on a shop-scale ledger. Every value is a bound parameter; the period is a range on
// Date_Time; the categories are one array parameter.

#include "core/docs/DocumentQuery.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TMyADOQuery;

namespace purchasing {

// The filter of the views (one for both sides, core/docs/DocumentQuery.h).
using PurchaseQueryFilter = docs::DocumentQueryFilter;

enum class PurchaseView { Documents = 0, Summary = 1, Lines = 2, Categories = 3 };

// Puts the view's statement with the filter's values on the (closed, cleared) query.
void PreparePurchaseView(PurchaseView view, const PurchaseQueryFilter& filter, TMyADOQuery& query);

// The movement rows of one document, quantities as absolute values (the lines under the documents).
void PreparePurchaseDocumentLines(const QString& id, TMyADOQuery& query);

} // namespace purchasing
