#pragma once
// The filter of the document query windows (purchase receipts and returns, sales and returns) and
// its terms, written once for both sides of the ledger (PartySide): the posted documents (kinds 1 and
// 2 of the side's header table) and their goods movements (the side's two StockChange kinds). Every
// value is a bound parameter; the period is a range on Date_Time; the categories are one array
// parameter.

#include "core/docs/PartySide.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TMyADOQuery;

namespace docs {

struct DocumentQueryFilter {
    QDate from;
    QDate to;
    int kind = 0;      // 0 all, 1 the side's documents out (receipts / sales), 2 the returns
    QString party;     // the partner's name, exact; empty: all
    QString search;    // contained in number/invoice (documents) or goods code, name, short code,
                       // barcode and (where asked) number (movements); empty: none
    QStringList types; // category codes; empty: all (not applied to the documents)
    QString warehouse; // empty: all
    QString employee;  // empty: all
};

// The terms on the side's header table (no alias), starting with " where": kinds 1 and 2 in the
// period, then the partner, the search in invoice and number, the kind, warehouse and employee.
void DocumentTerms(TMyADOQuery& query, const PartySide& side, const DocumentQueryFilter& filter);

// The terms on StockChange s / PartBasic p, starting with " where": the side's movement kinds in the
// period, then the kind, partner (DW_Name), search (with the number when documentNumber), the
// categories, warehouse and employee.
void MovementTerms(TMyADOQuery& query, const PartySide& side, const DocumentQueryFilter& filter,
                   bool documentNumber);

} // namespace docs
