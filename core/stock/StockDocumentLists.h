#pragma once
// The posted stock documents without a partner, as the transfer query and the loss and overflow
// query list them: one row per document, kind text, date, warehouse and handler of the ledger rows
// (StockChange) that the transfer, loss, overflow and stocktaking postings write. Columns: id,
// Date_Time, ztsm, W_Name, Personnel_Name, zt, zsl (the sum of the base quantities |Unit_SL|),
// zje (the sum of |Sl| × Dj); ordered by date and number. A transfer gives two rows, its
// "调拔出库" in the sending warehouse and its "调拔入库" in the receiving one.

#include <QDate>
#include <QString>
#include <QStringList>

class TMyADOQuery;

namespace StockDocumentLists {

enum class Kinds {
    Transfers,          // 7 and 8
    LossesAndOverflows, // 9 and 10
    Losses,             // 9
    Overflows,          // 10
};

struct Filter {
    Kinds kinds = Kinds::Transfers;
    QDate from;
    QDate to;
    // The warehouses listed: the one chosen, or every warehouse of the operator. Empty: none.
    QStringList warehouses;
    QString handler;  // empty: every handler
    QString chain;    // the branch; a row without one counts as the empty branch
};

// The statement with its values bound (q is closed and cleared first), and the list opened into q.
void Prepare(TMyADOQuery& q, const Filter& filter);
void Open(TMyADOQuery& q, const Filter& filter);

} // namespace StockDocumentLists
