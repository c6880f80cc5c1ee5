#pragma once
// Stock lots and the balance figures that postings need.
//
// A lot is an inbound row of the movement ledger StockChange (kinds 1, 2, 5, 8, 10, 12,
// LotMovementKinds) whose T_SL holds the part of it not yet consumed. Out-going postings take
// their quantities from the lots here, and reversals give them back here.
//
// Rules every routine of this class keeps:
//   - it runs on the connection it was given, inside the caller's transaction; it never begins,
//     commits or rolls back (a failure throws, and the caller rolls back);
//   - lots are taken oldest first: the lowest Auto_ID is the oldest movement;
//   - every lot that is read in order to be changed is locked (SELECT ... FOR UPDATE within the
//     statement that changes it), always in ascending Auto_ID order, so two postings of the same
//     goods wait for each other instead of both spending the same remaining quantity;
//   - quantities are numeric(19,4) like T_SL and are handled as Currency (exact, 4 decimals);
//     money is Currency.
//
// Typical use in a posting (q in the line's unit, factor as the document computes it):
//     StockLots lots;
//     LotConsumption c = lots.ConsumeFifo(pId, wName, q, factor, AllowNegativeStock);
//     cost = c.cost / q;
// and for a line that names its lot (batch goods):
//     lots.ConsumeFromLot(pId, wName, q, 0, tId, ph, allowNegative);
// then, with the Auto_ID that p_Insert_StockSP returns for the line's movement row:
//     lots.RecordTaken(rowAutoId, c);
// and when a document is reversed, before its movement rows are deleted:
//     lots.GiveBack(documentId);
//
// Quantities are base-unit quantities: T_SL and Unit_SL of a lot, what a posting takes, what a
// reversal gives back. A lot's Dj is its price per unit of the movement that made it (Sl, the line
// unit, which may be a bigger unit than the base unit): the lots are costed per base unit,
// Dj × Sl ÷ Unit_SL rounded to four decimals (Dj itself when the two quantities are equal), and
// Dj × Unit_Connec for a movement in the goods' split-off unit. Goods back from a customer (a sales
// return, the goods taken back on an exchange: kind 5) and goods transferred in (kind 8) are costed
// the same way at Cb, the cost at which they left, never at their selling price or the price the
// transfer's line shows (Dj).
//
// Goods with a split-off unit ("1盒=12片": Unit_Connec above 0 and a P_A_Unit of their own) are
// counted in split-off units, whatever the unit of the line: every stored quantity of such goods
// (Stock.Part_SL, a lot's T_SL, a row's Unit_SL, Lot_SL and each Lot_Taken.SL) stands for the
// count of split-off units SplitUnits::CountOf reads in it, and every change of a stored quantity
// moves its count (SplitUnits::OnGrid), never its base quantity. A line in the split-off unit passes
// its count (the splitOff argument); a line in the goods' unit passes its base quantity, which is
// read as its count here. Each lot moves by its own count, and a reversal gives each lot back the
// count it gave, so lots, stock and rows agree to the split-off unit whatever mix of 盒 and 片 came
// in and went out, and a box taken piece by piece ends at exactly 0.
//
// Stock beyond the lots. A goods may hold more in Stock than its lots carry: goods that arrived as
// no lot (a bundle's product, kind 13), or rows that took from no lot. A consumption that is told
// what the stock row held before the line (stockBefore) takes the part its open lots lack from that
// stock first, as taken from no lot (`unplaced`), costed as the rest beyond the lots is; only what
// the stock does not cover either is refused (negative stock refused) or charged below zero.
//
// Where a movement keeps what it took: StockChange.Lot_SL of the out-going row is the quantity its
// posting took from lots (LotConsumption::Placed(): what lots gave plus what a lot was charged
// below zero), Lot_Worth what that was worth (each lot's part at the lot's price, exactly), and
// Lot_Taken holds, per lot, how much of it came from that lot. The part of the
// line's quantity beyond Lot_SL is what no lot carried (`unplaced`); a reversal gives back exactly
// what each lot gave and nothing else. Rows written before Lot_Taken existed give back Lot_SL to
// the lots of their batch, newest first; rows written before Lot_SL existed give back their base
// quantity (Unit_SL).

#include "core/db/Currency.h"
#include "core/db/TMyADOQuery.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>


// The costing method whose goods take their out-going quantities from the lots.
inline const QString kCostingFifo = QStringLiteral("先进先出法");
// The costing method whose stock cost is the average of what came in.
inline const QString kCostingAverage = QStringLiteral("加权平均法");
// The costing method whose goods are costed by hand: the operator gives the cost of what comes in.
inline const QString kCostingManual = QStringLiteral("手工指定法");

// What one lot gave to a consumption (or was charged below zero).
struct LotTake {
    int lotId = 0;
    Currency quantity;
};

// What a consumption took and what it cost.
struct LotConsumption {
    Currency cost;     // the whole quantity: each lot's part at its price (÷ unit factor), the part
                       // beyond the lots at lastCost (÷ unit factor); rounded to 4 decimals per part
    Currency taken;    // quantity taken from lots that held it
    Currency beyond;   // quantity beyond what the lots held (only when negative stock is allowed)
    Currency unplaced; // the part of `beyond` that no lot could carry (no lot of the goods there)
    Currency lastCost; // unit price used for `beyond` before the unit factor; 0 when beyond is 0
    std::vector<LotTake> lots; // each lot touched and what it gave or was charged, in the order taken
                               // (a goods counted in split-off units: the quantity of the count
                               // each lot gave, BaseOf(CountOf), not the step its T_SL moved by)
    int splitOff = 0;          // the split-off units per base unit the lots were counted in; 0: none

    // What the lots gave or were charged (below zero): the quantity a reversal gives back. The part
    // that no lot carried (`unplaced`) came from no lot and goes back to none. Counted in split-off
    // units: the quantity of the whole count the lots gave.
    Currency Placed() const;
};

// What a reversal gave back.
struct LotGiveBack {
    int rows = 0;       // movement rows of the document that gave something back
    Currency givenBack; // total quantity added back to lots
    Currency notPlaced; // quantity of lot-consuming rows that found no lot with room for it
};

// Raised when the lots cannot cover a quantity and negative stock is not allowed. Nothing has been
// changed by the call that raised it. Message() is the text for the caller's failure box.
class EStockShortage : public EDatabaseError {
public:
    EStockShortage(const QString& message, Currency available, Currency requested)
        : EDatabaseError(message), m_available(available), m_requested(requested)
    {
    }
    Currency Available() const { return m_available; }
    Currency Requested() const { return m_requested; }

private:
    Currency m_available;
    Currency m_requested;
};

// Create one StockLots per posting (or per transaction) and use it for every line: it keeps its
// first-in-first-out statement prepared on the connection, which makes a line's consumption cost
// about as much as a plain update of the lots it writes. An instance kept across a reconnect
// prepares the statement again; when it only notices inside a transaction, that first call fails
// (the caller rolls back and can save again) and the next one works.
class StockLots {
public:
    explicit StockLots(QSqlDatabase db = QSqlDatabase::database(kMainConnection, false));
    ~StockLots();
    StockLots(const StockLots&) = delete;
    StockLots& operator=(const StockLots&) = delete;

    // First in, first out: takes |quantity| from the open lots of the goods in the warehouse,
    // oldest first, in one statement.
    // On hand (the open lots less what lots owe below zero) is less than the quantity:
    //   allowNegativeStock false: throws EStockShortage and changes nothing;
    //   allowNegativeStock true:  the open lots are emptied and the rest is charged to the newest
    //     lot of the goods in the warehouse (its T_SL goes below zero) and costed at the last known
    //     cost of the goods (the newest lot's price; else Stock.Part_CB of the warehouse; else the
    //     newest lot's price in any warehouse; else PartBasic.Lately_PurchasePrice; else 0). When the
    //     goods has no lot at all in the warehouse the rest is costed the same way but stays
    //     `unplaced`.
    // unitFactor: when not 0 the lot price is divided by it (price of one unit of the line).
    // splitOff: when above 0, `quantity` is a count of the goods' split-off units, splitOff of which
    // make one base unit (a line in the split-off unit); each lot then moves by its own count of
    // them and stays on their grid (SplitUnits.h), so that a lot sold piece by piece ends at exactly
    // 0. What the result reports (taken, beyond, the lots' takes) stays in base units.
    // stockBefore: what the goods' stock row here held before the line moved it (see "Stock beyond
    // the lots" above); none: the lots are all the stock there is.
    LotConsumption ConsumeFifo(const QString& pId, const QString& wName, Currency quantity, int unitFactor,
                               bool allowNegativeStock, int splitOff = 0,
                               std::optional<Currency> stockBefore = std::nullopt);

    // A chosen lot, then the other lots of the same batch: takes |quantity| from lot lotAutoId
    // as far as it holds a positive remainder, then from the open lots of the same goods,
    // warehouse and batch (a null or empty batch: lots without a batch number), oldest first.
    // On hand, for the refusal below, is what the batch's lots hold less what they owe below zero. A chosen lot
    // at or below zero contributes nothing; a chosen Auto_ID that is not a lot of that goods in
    // that warehouse is ignored. The rest:
    //   allowNegativeStock false: throws EStockShortage and changes nothing;
    //   allowNegativeStock true:  charged to the chosen lot (below zero), or, when it was ignored,
    //     to the newest lot of the batch in the warehouse; costed at that lot's price (else the
    //     last known cost as above); `unplaced` when there is no such lot.
    // Never recurses: at most three statements whatever the lots hold. splitOff as for ConsumeFifo.
    LotConsumption ConsumeFromLot(const QString& pId, const QString& wName, Currency quantity, int unitFactor,
                                  int lotAutoId, const QString& batch, bool allowNegativeStock, int splitOff = 0,
                                  std::optional<Currency> stockBefore = std::nullopt);

    // Records on the out-going movement row movementAutoId what consumption c took from lots, what
    // that was worth, and from which lot, for GiveBack. Call it in the posting's transaction, once
    // per row, after inserting the row (also for a row that consumed nothing).
    void RecordTaken(int movementAutoId, const LotConsumption& c);
    // The same for several rows in one statement: each out-going row's Auto_ID with what its
    // consumption took. A posting that collects its lines' takes records them all before it ends.
    void RecordTaken(const std::vector<std::pair<int, LotConsumption>>& rows);

    // Gives back to the lots the quantities that document documentId took from them, before the
    // document's movement rows are deleted. Only its out-going rows (kinds 3, 4, 6, 7, 9, 11, 14)
    // of goods that still exist give back (a repair order's service lines, wx_zt 1, are no goods):
    //   a row recorded with its lots (RecordTaken): each lot gets back exactly what it gave, which
    //     restores every lot whatever happened to the other lots since; a lot that no longer
    //     exists counts in notPlaced;
    //   a row that recorded only its total (Lot_SL) or nothing (its base quantity |Unit_SL|, else
    //     |Sl|): only to lots of the row's own goods in the row's own warehouse, lots of the row's
    //     batch first (a row without a batch number: lots without one); then, for goods costed
    //     first in, first out, the goods' other lots; a row that recorded nothing and has no batch
    //     number gives back for goods costed first in, first out only. Those lots are refilled
    //     newest first, each at most up to its own quantity (|Unit_SL|, else |Sl|); what finds no
    //     room is counted in notPlaced.
    //   a row of a goods counted in split-off units: each lot gets back the count it gave.
    // `splitRows` false: the caller knows no row of the document is of a goods counted in split-off
    // units, and the reading of such rows is left out.
    LotGiveBack GiveBack(const QString& documentId, bool splitRows = true);

    // Balance of a settlement account plus amount: the kept balance that p_Getdqje and the document
    // triggers read. Locks the account's balance for the rest of the caller's transaction.
    Currency AccountBalance(const QString& settlement, Currency amount);

    // Last unit price sold to the customer for the goods (khxsje.je); 0 when there is none.
    Currency LastSalePrice(const QString& customerId, const QString& goodsId);

    // ---- The data module's routines, with their usual arguments.
    // price is not used. Returns the cost of the quantity (see ConsumeFifo).
    Currency UpdataStock(const QString& pId, const QString& wName, double qty, Currency price, int unitFactor,
                         bool allowNegativeStock);
    // price and unitFactor are not used for the lots. Returns 0, as its callers expect.
    Currency UpdataStockPH(const QString& pId, const QString& wName, double qty, Currency price, int unitFactor,
                           int lotAutoId, const QString& batch, bool allowNegativeStock);
    void UpateStockChange(const QString& documentId) { GiveBack(documentId); }
    Currency Getdqje(const QString& settlement, Currency amount) { return AccountBalance(settlement, amount); }
    Currency Get_khxsje(const QString& customerId, const QString& goodsId)
    {
        return LastSalePrice(customerId, goodsId);
    }

    // quantity × price ÷ factor (factor 0: not divided), rounded once, half away from zero, to
    // four decimals.
    static Currency CostOf(Currency quantity, Currency price, int unitFactor);

    // A lot's price per base unit as an SQL expression over the columns of its (unaliased)
    // StockChange row: what the lots are costed at.
    static QString LotPriceSql();
    // The same over the columns of the StockChange row aliased `row`; `splitFactor`, when not empty,
    // an expression for the split-off units per base unit of the row's unit (null for a row in the
    // goods' unit) that the caller has at hand, else it is read from PartBasic row by row.
    static QString LotPriceSql(const QString& row, const QString& splitFactor = QString());
    // The same over the unaliased row where the row's goods (its PartBasic row) is at hand as
    // `goods`, so that no row looks its goods up again.
    static QString LotPriceSqlWithGoods(const QString& goods);

    // The last known cost of a goods in a warehouse: the newest lot's price there; else
    // Stock.Part_CB there; else the newest lot's price in any warehouse; else
    // PartBasic.Lately_PurchasePrice; else 0. The price at which stock beyond the lots is charged.
    Currency LastKnownCost(const QString& pId, const QString& wName);

    // The split-off units per base unit of a goods with a split-off unit; 0 for other goods.
    int SplitUnitsOf(const QString& pId);
    // SplitUnitsOf of each of the goods read in one statement: it then asks no more for them.
    void LearnSplitUnits(const QStringList& goods);

private:
    QString GoodsName(const QString& pId);
    // What the goods' stock row held before the line beyond what all its lots here held (or owed)
    // before it, `takenAlready` being what the line has taken off them so far: stock no lot
    // carries; 0 when none or unknown. In split-off units when splitOff is above 0.
    Currency StockBeyondLots(const QString& pId, const QString& wName, std::optional<Currency> stockBefore,
                             int splitOff, Currency takenAlready = Currency());
    // ConsumeFifo of a count of split-off units: the lots locked and planned here, each by its count.
    LotConsumption ConsumeFifoByCount(const QString& pId, const QString& wName, Currency count, int unitFactor,
                                      bool allowNegativeStock, int splitOff, std::optional<Currency> stockBefore);
    // The first-in-first-out statement over the oldest few open lots or over all of them.
    static QString FifoStatement(bool firstLotsOnly);

    QSqlDatabase m_db;
    std::map<QString, int> m_splitUnits; // SplitUnitsOf, per goods
};
