#pragma once
// The business history's two lists (经营历程): every stock-moving document of a period, whatever its
// kind, and the documents reversed red, from the archive. One row per document and movement kind
// (an exchange lists its sold and its returned goods, a transfer its two sides); the document's
// amounts stand on its first row only (the lowest movement kind), its other rows show 0, so the
// footers count each document once.
//
// Columns: id, Zt, ztsm, Date_Time, DW_Name, W_Name, Personnel_Name, Settlement, U_Name, bz, ys, ss,
// yh_je, yfk_je, qkje (= ys − ss − yh_je − yfk_je; 0 for the sheets without a header, whose ys and ss
// are the sum of Dj × |Sl| of their rows and whose remarks are joined). Ordered by date, number and
// kind.

#include <QDate>
#include <QString>

class TMyADOQuery;

namespace finance {

struct HistoryFilter {
    QDate from, to;         // both days included
    int kind = 0;           // "单据类型：" index: 0 all, 1 进货单 … 9 捆绑单
    QString number;         // contained in the number or the invoice number
    QString warehouse;      // empty: all
    QString employee;       // empty: all
    QString settlement;     // empty: all
    QString party;          // the partner's name, exactly; empty: all
};

// The items of "单据类型：", in index order.
const QStringList& HistoryKinds();

// Puts the list on the (closed, cleared) query: the live documents, or (archive) the reversed ones.
// Every value is a bound parameter.
void PrepareHistory(const HistoryFilter& filter, bool archive, TMyADOQuery& query);

} // namespace finance
