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
#include <QSqlQuery>
#include <QSqlDatabase>
#include <QString>
#include <memory>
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
//   cost_from_lots   a row taking goods costed first in, first out (by batch too, from the lot
//                    chosen for it) out of the stock (purchase return, sale, repair order,
//                    transfer) and out of lots alone costs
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

// The same checks for a run that checks after every step on one connection: each statement is
// prepared once (the server plans it once) and every invariant is asked in one round trip. What
// each returns is what the free function of the same name returns; a statement that fails is
// asked again invariant by invariant, so that the report names the one that failed. Lives no
// longer than the connection.
class LedgerChecks {
public:
    explicit LedgerChecks(QSqlDatabase db);
    ~LedgerChecks();
    LedgerChecks(const LedgerChecks&) = delete;
    LedgerChecks& operator=(const LedgerChecks&) = delete;

    std::vector<InvariantBreak> LedgerBreaks(); // CheckLedgerBreaks
    QString Ledger();                           // CheckLedger
    std::vector<InvariantBreak> CostBreaks(qint64 sinceAutoId); // CheckCostBreaks
    QString Costs(qint64 sinceAutoId);          // CheckCosts
    LedgerSnapshot Snapshot();                  // TakeLedgerSnapshot
    qint64 LastMovementId();                    // LastMovementId

private:
    struct Statements;
    QSqlDatabase m_db;
    std::unique_ptr<Statements> m_s;
};

} // namespace yytest

namespace yytest {

// The money ledger: what the stock is worth moves, step by step, by what came in at the cost it came
// in and what went out at the cost it moved, and by nothing else but the effects that the postings'
// own rules name. Per goods and warehouse:
//
//   worth      goods costed first in, first out: Σ lot rest × lot price (their lots' worth), plus the
//              stock no lot carries (a bundle's product) at the stock's cost (Part_CB); every other
//              goods kept in stock: its quantity × Part_CB. A goods counted in split-off units by its
//              count ÷ units.
//   in         a receipt (or opening stock) of goods not costed by lots at its amount (two decimals:
//              what the averaging adds); a lot of goods costed first in, first out at its price; an
//              overflow or a stocktaking's surplus of other goods at the stock's cost; any other
//              incoming row at its cost (Cb)
//   out        goods costed first in, first out: what its takes are worth at their lots' prices, and
//              what no lot carried at the last known cost (StockLots::LastKnownCost); other goods: its
//              cost (Cb), but a loss or a stocktaking's shortage at the stock's cost (its Cb is the
//              entered price)
//   undone     rows an un-posting, a deletion or a red reversal took away leave as they moved: a lot
//              with its worth, takes back to their lots; averaged goods with the worth the row moved
//              (a receipt its amount, any other row its cost), the stock's cost becoming what the
//              worth left gives a unit; other goods at the stock's cost
//
// After every step, per goods and warehouse:
//   - goods by lots: the lots' worth moved by exactly what came into them less what was taken from
//     them (money), and each out-going row records as its cost what moved (money_cost), within the
//     rounding of its cost per unit of its line (0.00005 × |Sl|, 0.0001 a take);
//   - other goods: worth after − worth before − (in − out − undone) is the sum of the named terms,
//     within the rounding bound (money).
// The named terms (MoneyTotals, summed over the run so that worth = in − out − undone + Σ terms):
//   reaverage           a receipt re-averages Part_CB to four decimals: within |S after| × 0.00005
//                       (+ the amount's two decimals on a new stock row) per receipt row. Each
//                       line of the receipt averages from the cost the line before it left, in the
//                       program's decimals (rounded half away from zero), and the stock's cost after
//                       the step is exactly what the last line's average gives
//   negative_stock      a receipt into stock below zero: ReceiptPosting weighs the stock's cost by |S|,
//                       which revalues what is below zero by exactly (S + q)·C* − S·C − amount, C* the
//                       rule's average before rounding
//   unposted_reaverage  a receipt posted and un-posted at once (its rows gone without a trace)
//                       leaves Part_CB where its averaging and the un-posting's re-costing put it:
//                       exactly S × ΔPart_CB; but in a step that also took away an earlier
//                       document's rows (an un-posted sheet posted again and reversed at once),
//                       whose re-costing by their worth `undone` counts already, only the
//                       receipt's rounding (within |S| × 0.0001)
//   uncarried           averaged goods whose rows were taken away where the stock left cannot carry
//                       the worth left: nothing left (its cost kept), or a worth below nothing (cost 0)
//   line_rounding       rows valued at their Cb: within 0.00005 × |Sl| + 0.0001 a row
//   beyond_lots         the stock no lot carries, valued at Part_CB, leaves at the last known cost
//   red_replaced_lots   a red reversal that takes away a lot charges what rows took from it to
//                       other lots (DocumentReversal::ReplaceLeavingLots) at their prices
// A break names the goods and warehouse (or the row) with its figures.
struct MoneyTotals {
    long double worth = 0, in = 0, out = 0, undone = 0;
    long double reaverage = 0, negativeStock = 0, beyondLots = 0, lineRounding = 0, unpostedReaverage = 0, uncarried = 0;
    long double redReplacedLots = 0;
    QString Text() const;
};

class MoneyLedger {
public:
    // Takes the worth and the rows of the set as they are now.
    explicit MoneyLedger(QSqlDatabase db);
    // Checks what changed since the last call (or the construction): the breaks, each
    // "money@P_ID|W_Name" with its figures (empty: the worth moved by what the rows say), and moves on.
    // `undone`: the step posted a document and reversed it at once (its rows came and went).
    std::vector<InvariantBreak> StepBreaks(bool undone = false);
    QString Step(bool undone = false);
    const MoneyTotals& Totals() const { return m_totals; }

    struct Pair {
        long double S = 0, C = 0, lots = 0, lotWorth = 0; // quantity (in base units), cost, lots held, their worth
        long double stored = 0; // Part_SL as stored
        bool byLots = false;
        long double Worth() const { return byLots ? lotWorth + (S - lots) * C : S * C; }
    };
    struct Row {
        QString key;           // P_ID|W_Name
        int dir = 0;           // +1 in, -1 out
        long double n = 0;     // base quantity
        long double atCost = 0; // its Cb × |Sl|
        long double bought = 0; // a receipt's amount
        long double lotWorth = 0; // a lot's worth as it came (goods by lots)
        long double takes = 0, took = 0; // what its takes are worth, and their base quantity
        long double sl = 0;    // |Sl|, in the line's unit
        int takeCount = 0;
        bool phYn = false;
        long double kcSl = 0; // the stock after it, stored
        int u = 0;            // its goods' split-off units per base unit (0: none)
        long double lkc = 0; // the last known cost of its goods there (what no lot carried leaves at)
        int zt = 0;
        bool byLots = false;
    };

private:
    QMap<QString, Pair> Figures() const;
    // The rows after `since`, of the goods and warehouses `pairs` ("P_ID|W_Name") when given.
    QMap<qint64, Row> RowsAfter(qint64 since, const QStringList& pairs = {}) const;
    qint64 LastSeenId() const;
    qint64 NumberedUpTo() const; // the last number the movement rows' sequence gave
    qint64 CountUpTo(qint64 id) const;
    QMap<qint64, Row> ArchivedAfter(qint64 since) const;
    // The statement `name` on m_db, prepared on its first use out of what `sql` gives; the
    // statements are shared by the copies of a ledger.
    struct Prepared;
    template <typename Sql>
    QSqlQuery& Statement(const char* name, Sql sql) const;
    std::shared_ptr<Prepared> m_prepared;
    QSqlDatabase m_db;
    QMap<QString, Pair> m_pairs;
    QMap<qint64, Row> m_rows;
    qint64 m_last = 0;
    qint64 m_count = 0;
    qint64 m_numbered = 0;
    MoneyTotals m_totals;
};

} // namespace yytest
