#pragma once
// The figures of an account set that must always agree with each other, whatever was posted,
// un-posted, deleted or reversed, and in whatever order:
//
//   stock_lots     per goods and warehouse, Stock.Part_SL equals what the lots hold plus what the
//                  ledger documents as not held by any lot (the one rule: StockLotsRuleSql())
//   stock_ledger   per goods and warehouse, Stock.Part_SL equals the sum of its movements
//   lot_received   no lot holds more than it received
//   lot_takes      what an out-going row took from lots (Lot_SL) is the sum of its takes per lot
//                  (Lot_Taken; in whole split-off units for goods counted in them), and every take
//                  names a movement row and a lot that exist
//   lot_skips      an out-going row takes from no lot only where its goods had no lot there at that
//                  moment, or out of the stock no lot carried then; never more from lots than it moved
// Goods counted in split-off units (core/stock/StockLots.h) are checked in whole split-off units
// by stock_lots, stock_ledger, lot_received and lot_skips.
//   customers      CustomerBasic.C_Money = Σ(due − paid − discount) of the customer's PJ_CK rows
//   suppliers      ProvideBasic.Provide_Money = Σ(due − paid − discount) of its PJ_RK rows
//   accounts       the kept balance of every settlement account (Settlement_Balance) = f_dqje
//   member_value   Member.M_Money = Σ(amount + bonus) of its M_Money journal rows
//   member_points  Member.M_Integral = Σ Integral of its M_Integral journal rows
//   numbers        a document number belongs to one document: one header, one kind of movement
//   staging        no staged line (T_Table, T_Table1) is left under a posted document's number
//
// Each invariant is one statement against the database that returns the first key where the figures
// differ, with both figures; an empty key means it holds. Nothing here writes.
//
// The snapshot takes the figures themselves (stock, every lot's rest, party, account and member
// balances), so that "posting a document and un-posting or reversing it returns every figure to its
// value before the document" is one comparison.

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <vector>

namespace yytest {

struct LedgerInvariant {
    QString name;
    QString sql; // returns k (the key) and detail (the differing figures), first key first
};

// Every invariant, in the order CheckLedger runs them.
const std::vector<LedgerInvariant>& LedgerInvariants();

// The stock = lots rule, as one SQL statement that returns, per goods and warehouse that has a stock
// row or a movement, P_ID, W_Name, the stock held (stock) and what the lots and the ledger explain
// (explained). See the .cpp for the rule.
QString StockLotsRuleSql();

struct InvariantBreak {
    QString name;   // the invariant's name
    QString key;    // the first differing key
    QString detail; // the figures at that key
};

// The first differing key of one invariant; an empty key when it holds. A statement that fails
// is reported as a break with the server's message as its detail.
InvariantBreak CheckInvariant(const LedgerInvariant& invariant, QSqlDatabase db);

// Runs every invariant; returns the breaks (empty: the books agree).
std::vector<InvariantBreak> CheckLedgerBreaks(QSqlDatabase db);
// The same as a readable report, one line per broken invariant; empty when the books agree.
QString CheckLedger(QSqlDatabase db);

// The figures a document moves, each under a key such as "stock|P1|总仓", "lot|17", "customer|K1",
// "supplier|S1", "account|现金", "member|M1" (stored value and points), and the number of rows of the
// ledgers a posting writes ("rows|StockChange", PJ_CK, PJ_RK, KhFk, GhsFk, Lot_Taken). A stock row at
// 0 counts as no row, as a missing row does.
// The money ledger of the rows a step wrote: the stock is worth what came in less what went out
// only when every row that takes goods out costs what left the stock. Checked on the movement rows
// after `sinceAutoId` (those a step wrote), each a statement like an invariant:
//   cost_from_lots   a row taking goods costed first in, first out (no batches) out of the stock
//                    (purchase return, sale, repair order, transfer) and out of lots alone costs
//                    what its takes are worth at their lots' prices (a goods counted in split-off
//                    units: by count), within what rounding the line's cost to four decimals and
//                    each take to its lot can make
//   cost_at_stock    goods back from a customer (sales return, exchange) that are not costed first
//                    in, first out come back at the stock's cost (Part_CB, per split-off unit on a
//                    line in it), which they leave as it is: the stock keeps the value its cost says
// (Sold out, goods costed first in, first out have cost what was bought; averaged goods are worth
// their quantity × their cost.)
const std::vector<LedgerInvariant> CostInvariants(qint64 sinceAutoId);
// The breaks of CostInvariants; empty: every cost written since `sinceAutoId` is what moved.
std::vector<InvariantBreak> CheckCostBreaks(QSqlDatabase db, qint64 sinceAutoId);
QString CheckCosts(QSqlDatabase db, qint64 sinceAutoId);
// The newest movement row's Auto_ID (0: none).
qint64 LastMovementId(QSqlDatabase db);

struct LedgerSnapshot {
    QMap<QString, QString> figures;
    bool operator==(const LedgerSnapshot& o) const { return figures == o.figures; }
    // The keys whose figures differ (at most `limit`), "key: before -> after"; empty when equal.
    QString DifferenceFrom(const LedgerSnapshot& before, int limit = 5) const;
};
LedgerSnapshot TakeLedgerSnapshot(QSqlDatabase db);

} // namespace yytest
