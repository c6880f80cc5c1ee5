#pragma once
// Queries of customers and suppliers that the master-data windows and the document pickers share.

#include <QString>
#include <QStringList>

// Captions of the customers' default price kinds (CustomerBasic.mrsj 0..4).
const QStringList& PriceKindCaptions();

// The customer list of the customer window and the customer picker: every customer with a code,
// with its type name (NoteName) and the caption of its default price kind (mrsjbz). Ends in a
// where clause: callers add " and ..." conditions and an order.
QString CustomerListSQL();

// The contains-pattern of a search text for an ILIKE parameter: the trimmed text between two %,
// its own %, _ and \ matching themselves.
QString ContainsPattern(const QString& text);
