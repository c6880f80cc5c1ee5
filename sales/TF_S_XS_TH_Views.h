#pragma once
// The four views of the sales document query as plain statements: documents (PJ_CK sales and
// returns), the goods summary, the movement lines and the category rows the classification view is
// computed from (StockChange kinds 4 and 5), and the lines under a document. Every value is a bound
// parameter; the period is a range on Date_Time; the categories are one array parameter.

#include <QDate>
#include <QString>
#include <QStringList>

class TMyADOQuery;

namespace salesquery {

struct SalesQueryFilter {
    QDate from;
    QDate to;
    int kind = 0;      // 0 all, 1 sales, 2 returns
    QString party;     // the customer's or member's name, exact; empty: all
    QString search;    // contained in number/invoice (documents) or goods code, name, short code,
                       // barcode and number (movements; the categories leave out the number)
    QStringList types; // category codes; empty: all (not applied to the documents)
    QString warehouse; // empty: all
    QString employee;  // empty: all
};

enum class SalesView { Documents = 0, Summary = 1, Lines = 2, Categories = 3 };

void PrepareSalesView(SalesView view, const SalesQueryFilter& filter, TMyADOQuery& query);

// The movement rows of one document; a return's quantities and totals as absolute values.
void PrepareSalesDocumentLines(const QString& id, int kind, TMyADOQuery& query);

// The lookup of the party field: active customers, then active members, as id, mc, lx, dh, dz;
// those whose code, name, short code or telephone contains the text when it is not empty.
void PrepareCustomerOrMemberLookup(const QString& text, TMyADOQuery& query);

} // namespace salesquery
