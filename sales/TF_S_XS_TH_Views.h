#pragma once
// The four views of the sales document query as plain statements: documents (PJ_CK sales and
// returns), the goods summary, the movement lines and the category rows the classification view is
// computed from (StockChange kinds 4 and 5), and the lines under a document. Every value is a bound
// parameter; the period is a range on Date_Time; the categories are one array parameter.

#include "core/docs/DocumentQuery.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TMyADOQuery;

namespace salesquery {

// The filter of the views (one for both sides, core/docs/DocumentQuery.h).
using SalesQueryFilter = docs::DocumentQueryFilter;

enum class SalesView { Documents = 0, Summary = 1, Lines = 2, Categories = 3 };

void PrepareSalesView(SalesView view, const SalesQueryFilter& filter, TMyADOQuery& query);

// The movement rows of one document; a return's quantities and totals as absolute values.
void PrepareSalesDocumentLines(const QString& id, int kind, TMyADOQuery& query);

// The lookup of the party field: active customers, then active members, as id, mc, lx, dh, dz;
// those whose code, name, short code or telephone contains the text when it is not empty.
void PrepareCustomerOrMemberLookup(const QString& text, TMyADOQuery& query);

} // namespace salesquery
