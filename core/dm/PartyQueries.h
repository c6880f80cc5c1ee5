#pragma once
// Queries of customers and suppliers that the master-data windows and the document pickers share.

#include <QModelIndex>
#include <QString>
#include <QStringList>

class TMyADOQuery;

// Captions of the customers' default price kinds (CustomerBasic.mrsj 0..4).
const QStringList& PriceKindCaptions();

// The customer list of the customer window and the customer picker: every customer with a code,
// with its type name (NoteName) and the caption of its default price kind (mrsjbz). Ends in a
// where clause: callers add " and ..." conditions and an order.
QString CustomerListSQL();

// The contains-pattern of a search text for an ILIKE parameter: the trimmed text between two %,
// its own %, _ and \ matching themselves.
QString ContainsPattern(const QString& text);

// What a customer list shows: the customers whose code, name, short code or telephone contains
// the text (empty: no text condition), of the types listed (empty: every type), the disabled ones
// only when asked for.
struct CustomerFilter {
    QString text;
    QStringList types;
    bool withStopped = false;
};
// Puts the customer list for the filter on the (closed, cleared) query, ordered by code; every
// value is a bound parameter.
void PrepareCustomerList(TMyADOQuery& query, const CustomerFilter& filter);

// The type codes a customer-type node stands for: the node's own code and those of all its
// descendants; empty (every type) for the top node "00000001" and for no node.
QStringList CustomerTypeCodes(const QModelIndex& node);

// Puts the supplier picker's list on the query: the suppliers in use whose code, name, short
// code or telephone contains the text (all in use for an empty text).
void PrepareSupplierPicker(TMyADOQuery& query, const QString& text);

// The partners a query narrows its documents by: the suppliers in use (when withSuppliers), the
// customers in use and the usable members, in that order, as columns id, mc (name), lx ("供货商",
// "客户", "会员"), dh (telephone), dz (address); for a text only those whose code, name, short code
// or telephone contains it.
void PreparePartnerLookup(TMyADOQuery& query, const QString& text, bool withSuppliers);
