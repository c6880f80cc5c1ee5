#pragma once
// The skeleton every posting of a document runs: the steps it shares with every other posting
// live here, and a posting (purchase receipt, purchase return, sale, transfer, loss, overflow,
// stocktaking, split) states only what differs by overriding the hooks below.
//
// Post() runs, in this order:
//   1. A number that is in the books already (a header or ledger rows under DocId(): the answer of
//      its commit was lost and the same sheet is saved again) is refused, naming the document
//      (core/docs/SheetClaim.h). ReadLines(): the document's lines with their goods (default: the
//      staged lines of DocId() in T_Table, in the order they were staged), each with its base-unit
//      values (BaseUnits).
//   2. Precheck(): refusals outside any transaction (nothing written, no lock held).
//   3. Manual costs: for every line NeedsManualCost() names, the manual-cost callback is asked,
//      once per goods and warehouse, BEFORE the transaction begins, so that no lock is held while
//      the operator types. The stock rows of the lines that name a ManualCostWarehouse() are read
//      in one statement, without a lock, before the first question. Cancel: nothing is written, the outcome is Cancelled with
//      "用户取消操作！". Inside the transaction ManualCost() hands the answer to the line handler.
//   4. RmoHelper->BeginTrans(); the posting time is taken once ("hh:mm:ss"), DateTime() is the
//      document date "yyyy-MM-dd" + " " + that time for every row of the posting.
//   5. The line list's change handler (the window's) is detached, and reattached on every way out.
//   6. PostLine() for each line in order: the stock row (ReadStock / InsertStock / UpdateStock),
//      lots (ConsumeLots / Lots()), the movement (InsertMovement).
//   7. WriteHeader(): the document header (docs::SaveRK / docs::SaveCK) or nothing.
//   8. UseLogText(): written with WriteUseLog when not empty (postings that log nothing return "").
//   9. CommitTrans(); AfterCommit().
// A lost connection in steps 1 and 2 is a failure too, as it is later, never a refusal. The commit
// of step 9 learns its outcome when its answer is lost (core/db/CommitOutcome.h).
// Any error from 4 to 9 (EDatabaseError, a refusal thrown by a hook): RollbackTrans, the outcome
// is Failed with the error's text in the program's words (a server's text becomes its reason, see
// platform/ServerMessage.h), to be shown under "保存失败"; the staged lines stay in T_Table
// because the statement that deletes them (p_SaveRK / p_SaveCK) is rolled back with the rest.
// A transaction that lost a race with another posting (a deadlock or serialization failure, see
// IsTransactionConflict, or a new stock row that the other posting made first) is posted once more
// from step 1, with the manual costs already asked.
//
// Lock order. Two postings that hold stock rows of the same goods must take them in one order, or
// each can end up waiting for the other. The first ReadStock of a warehouse therefore locks the
// stock rows of every goods of the lines in that warehouse at once, in goods order (P_ID), before
// the lines are posted in their own order (the order the ledger rows and the posted document keep).
// The lots of a goods and warehouse are only taken under its stock row, and the party, settlement
// and member rows only after the lines, so every posting locks stock, then lots, then the rest.
//
// Kept figures. A movement row of a sale or a sales return keeps the last price per customer and
// goods (khxsje, khxsthje), a purchase receipt's the goods' last purchase price (PartBasic); the
// ledger rows are written in line order, which two postings of the same figures in other warehouses
// may not share. So the first movement of such a kind (InsertMovement) locks the figures of all the
// posting's goods of that kind (GoodsMovedAs) in goods order, a pair not there yet made at once (its
// values are the line's, written by the movement right after).
//
// Base units. Stock rows (Stock.Part_SL, Part_CB), lots (StockChange.T_SL) and StockChange.Unit_SL
// are in the goods' base unit PartBasic.P_Unit. A line is either in P_Unit (T_P_Unit equal to it,
// or empty) or in the goods' split-off unit P_A_Unit, of which Unit_Connec make one P_Unit
// ("1盒=10把": P_Unit 盒, P_A_Unit 把, Unit_Connec 10). A split-off line of sl 把 therefore moves
// q = sl ÷ Unit_Connec 盒 (four decimals), and its price per base unit is dj × dzl × Unit_Connec;
// a split-off line of a goods whose Unit_Connec is 0 moves nothing (q 0, price 0). A line in any
// other unit is refused. StockChange keeps Dj, Sl and Cb in the line's unit, Unit_SL, T_SL, KC_sl
// and the stock's cost in the base unit. Lots are consumed in base units (unit factor 0).
// A split-off line never moves a stored quantity by its rounded q: the stock row and each lot move
// by their count of split-off units (BaseUnitValues::MovedOn, core/stock/SplitUnits.h), so a box
// sold piece by piece ends at exactly 0. Its movement row's Unit_SL is what the stock row moved,
// KC_sl what the stock row holds after it; a lot it makes holds its own count (BaseOf(CountOf)),
// which may differ from the stock row's step by less than 0.0001. A goods with a split-off unit is
// counted in it also on lines in its own unit: UpdateStock and the lots move by counts, see
// core/stock/StockLots.h.

#include "core/db/Currency.h"
#include "core/stock/StockLots.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class TMyADOQuery;

namespace docs {

// A line's quantity and price in the goods' base unit.
struct BaseUnitValues {
    bool splitOff = false;  // the line is in the split-off unit P_A_Unit
    int factor = 1;         // split-off units per base unit for a split-off line; 1 for a base-unit line
    Currency q;             // quantity in the base unit
    Currency T_DJ;          // net price (dj × dzl) per base unit
    Currency count;         // a split-off line's quantity in the split-off unit (its sl)

    // A value per base unit (a cost) expressed per unit of the line.
    Currency PerLineUnit(Currency perBase) const;
    // A value of the whole line (the cost its lots gave) per unit of the line: ÷ its count for a
    // split-off line, ÷ q otherwise; 0 for a line that moves nothing.
    Currency PerLineOfTotal(Currency total) const;
    // The stock's cost `perBase` per unit of a line that takes goods out of a stock row holding
    // `held`. A split-off line: what the row's count was worth less what it is worth after the
    // line, each rounded once, per split-off unit; so a box at 6.00 sold piece by piece costs 6.00
    // in all, whatever the grid rounds each piece to. Otherwise PerLineUnit.
    Currency PerLineOutOf(Currency held, Currency perBase) const;
    // How much the line moves a stored base quantity `current` (a stock row, a lot), as a positive
    // number; `into` when the goods come in. A line in the base unit: q. A split-off line: the change
    // that moves `current` by `count` split-off units and keeps it on their grid (see SplitUnits.h).
    Currency MovedOn(Currency current, bool into) const;
    // True when a stored quantity `held` (a lot) holds the whole line: its count of split-off units
    // for a split-off line, else its base quantity.
    bool Covers(Currency held) const;
    // The split-off units per base unit of a split-off line that moves something; 0 otherwise.
    int SplitFactor() const { return splitOff && factor > 0 ? factor : 0; }
};

// The base-unit values of a line of `sl` at `dj` with discount rate `dzl` in unit `lineUnit` of a
// goods with base unit `baseUnit`, split-off unit `splitUnit` and `unitConnec` split-off units per
// base unit. Throws EDatabaseError when lineUnit is neither of the goods' units.
BaseUnitValues ToBaseUnits(Currency sl, Currency dj, Currency dzl, const QString& lineUnit, const QString& baseUnit,
                           const QString& splitUnit, int unitConnec, const QString& goodsName);

// One line of a document being posted: the staged line and its goods' columns.
struct PostingLine {
    int Auto_ID = 0;
    QString P_ID;
    Currency sl;
    Currency dj;
    Currency dzl = Currency::FromInt(1);
    Currency zje;            // ROUND(dj × sl × dzl, 2)
    QString bz;
    QString T_P_Unit;
    QString T_P_Tm;
    QString Useful_Life;
    QString SC_Date;
    QString ph;
    int t_id = 0;            // the chosen lot (StockChange.Auto_ID), 0 = none
    // the goods
    QString P_Name;
    QString P_Unit;
    QString P_A_Unit;
    int Unit_Connec = 0;
    QString P_Type;
    QString P_Costing;
    bool PH_YN = false;      // batch-managed
    // computed by the skeleton after ReadLines
    BaseUnitValues base;
};

// What the manual-cost callback is asked: the goods entering a warehouse without a stock row.
struct ManualCostRequest {
    QString P_ID;
    QString P_Name;
    QString P_Unit;          // the cost asked is per this (base) unit
    QString P_Type;
    QString W_Name;
    Currency preset;         // the line's price per base unit
};
// Returns the cost (rounded to four decimals by the skeleton), or nullopt when the operator
// cancels. The window answers it with its cost dialog; it runs before any transaction begins.
using ManualCostCallback = std::function<std::optional<Currency>(const ManualCostRequest&)>;

// The window's line list: its change handler is detached while the posting walks the lines.
class LineListHandler {
public:
    virtual ~LineListHandler() = default;
    virtual void Detach() = 0;
    virtual void Reattach() = 0;
};

// The result of Post().
struct PostingOutcome {
    enum Kind { Posted, Refused, Cancelled, Failed };
    Kind kind = Failed;
    QString message;         // Refused: the refusal; Cancelled/Failed: the text under "保存失败"
    bool Ok() const { return kind == Posted; }
    // The title of the box the window shows the message in.
    QString Title() const;
};

// A stock row as read by p_S_Stock.
struct StockRow {
    bool exists = false;
    Currency Part_SL;
    Currency Part_CB;
};

// One ledger row, as p_Insert_StockSP takes it. Date_Time, U_Name, Chain_ID and id default to
// the posting's own when left empty.
struct Movement {
    QString id;
    int Zt = 0;
    QString Ztsm;
    QString P_ID;
    Currency Dj;
    Currency Sl;
    Currency Cb;
    QString Date_Time;
    QString U_Name;
    QString W_Name;
    QString DW_Name;
    QString bz;
    QString Settlement;
    QString DW_ID;
    QString Personnel_Name;
    Currency KC_sl;
    QString InvoiceNO;
    QString T_P_Unit;
    QString T_P_Tm;
    QString Useful_Life;
    Currency T_SL;
    Currency Unit_SL;
    QString Chain_ID;
    Currency T_DJ;
    Currency tcje;
    Currency dzl = Currency::FromInt(1);
    QString SC_Date;
    QString ph;
};

// Whether the line dialog of a document posted as a sale (sale, exchange, sales order, purchase
// return: ConsumeLots) offers the goods' lots in its warehouse: goods kept by batch or with a shelf
// life, except goods costed first in, first out without batches. Those leave their oldest lots
// whatever lot a line names, so a lot chosen there would be a lot the posting does not take.
bool SaleLineNamesLot(const QString& pId);

// What a batch line does when its chosen lot is not a lot of its goods in its warehouse.
enum class UnusableLot {
    TakeBatchLots,  // take the quantity from the lots of the line's batch, oldest first
    Refuse,         // refuse the posting
};

class DocumentPosting {
public:
    DocumentPosting(QString docId, QDate date);
    virtual ~DocumentPosting();
    DocumentPosting(const DocumentPosting&) = delete;
    DocumentPosting& operator=(const DocumentPosting&) = delete;

    void SetManualCostCallback(ManualCostCallback cb) { m_askCost = std::move(cb); }
    void SetLineListHandler(LineListHandler* handler) { m_handler = handler; }

    // Runs the posting (see the top of this file).
    PostingOutcome Post();

    const QString& DocId() const { return m_docId; }
    const QDate& Date() const { return m_date; }
    // "yyyy-MM-dd hh:mm:ss", set when the transaction begins.
    const QString& DateTime() const { return m_dateTime; }
    const QList<PostingLine>& Lines() const { return m_lines; }

protected:
    // ---- Hooks.
    // The lines to post. Default: the staged lines of DocId() (see StagedPostingLines).
    virtual QList<PostingLine> ReadLines();
    // A refusal before anything is written; nullopt to go on. Default: none.
    virtual std::optional<QString> Precheck() { return std::nullopt; }
    // True when the line's cost must be asked for when its goods has no stock row in `wName`
    // (stock row read outside the transaction, `row`). Default: never.
    virtual bool NeedsManualCost(const PostingLine& line, const StockRow& row) const;
    // The warehouse whose stock a line's manual cost is for. Default: empty (no manual costs).
    virtual QString ManualCostWarehouse(const PostingLine& line) const;
    // Posts one line inside the transaction.
    virtual void PostLine(const PostingLine& line) = 0;
    // Writes the document header, after the lines. Default: nothing (sheets without a header).
    virtual void WriteHeader() {}
    // The operation log row; empty writes none.
    virtual QString UseLogText() const { return QString(); }
    // After the commit. An error here is ignored: the document is posted.
    virtual void AfterCommit() {}
    // The goods whose lines write movement rows of kind `zt` (see "Kept figures" below). Default:
    // the goods of every line.
    virtual QStringList GoodsMovedAs(int zt) const;

    // ---- Helpers for the hooks (inside the transaction, on the main connection).
    // p_S_Stock: the row stays locked until the posting ends. The first read of a warehouse locks
    // the rows of all the lines' goods in it, in goods order (see "Lock order" above), and reads
    // them: the first read of each of those rows is answered from that, as long as the posting
    // has not moved it (InsertStock, UpdateStock); any later read asks the server.
    StockRow ReadStock(const QString& pId, const QString& wName);
    void InsertStock(const QString& wName, const QString& pId, Currency qty, Currency cost);
    void UpdateStock(const QString& wName, const QString& pId, Currency addQty, Currency cost);
    // p_Insert_StockSP; returns the row's Auto_ID.
    int InsertMovement(Movement m);
    // The cost asked before the transaction for the goods in the warehouse; nullopt when none
    // was asked.
    std::optional<Currency> ManualCost(const QString& pId, const QString& wName) const;
    // The cost per base unit of a new stock row of the line's goods in `wName`: the cost asked
    // before the transaction for goods costed by hand ("手工指定法"), else the line's base price.
    // Throws when a goods costed by hand got no cost (its stock row vanished since it was read).
    Currency NewStockRowCost(const PostingLine& line, const QString& wName) const;
    // Takes a line's base quantity out of the lots of `wName`: a batch-managed goods from its
    // chosen lot (then the lots of its batch), a goods costed first in, first out from its lots
    // oldest first; other goods take nothing (nullopt). The cost returned is per base unit in
    // total (LotConsumption::cost). Record it with Lots().RecordTaken after the movement row.
    // stockBefore: what the stock row held before the line moved it; the part of the stock no lot
    // carries then covers what the lots lack (StockLots.h, "Stock beyond the lots").
    std::optional<LotConsumption> ConsumeLots(const PostingLine& line, const QString& wName, bool allowNegativeStock,
                                              UnusableLot unusable, std::optional<Currency> stockBefore = std::nullopt);
    StockLots& Lots();
    // The split-off units per base unit of a goods counted in them (StockLots.h); 0 for others.
    int SplitUnitsOf(const QString& pId);
    // The quantities of a movement row of a goods counted in split-off units (T_SL, Unit_SL,
    // KC_sl) put on the grid of their own counts (SplitUnits::OnItsGrid); InsertMovement does it.
    void PutOnGrid(Movement& m);

private:
    std::optional<QString> AskManualCosts();
    // Steps 1 and 2: the lines and their base units, then the refusals; an outcome when it ends here.
    std::optional<PostingOutcome> PrepareLines();
    void RunInTransaction();
    void LockStockRows(const QString& wName);
    void LockKeptFigures(const Movement& m);

    QString m_docId;
    QSet<QString> m_movedStock; // "P_ID|W_Name" of every movement row written (InsertMovement)
    QDate m_date;
    QString m_dateTime;
    QList<PostingLine> m_lines;
    ManualCostCallback m_askCost;
    LineListHandler* m_handler = nullptr;
    QMap<QString, Currency> m_manualCosts;   // by P_ID + "\n" + W_Name
    std::unique_ptr<StockLots> m_lots;
    QStringList m_lockedWarehouses;          // warehouses whose stock rows this transaction locked
    QList<int> m_keptFiguresLocked;          // movement kinds whose kept figures it locked
    QMap<QString, StockRow> m_lockedStock;   // rows read with their lock, not read since (CostKey)
};

// The staged lines of a document (T_Table under docId) with their goods, in staging order, base
// units not yet computed.
QList<PostingLine> StagedPostingLines(const QString& docId);
// For a posting that reads more beside its staged lines in the same statement: the columns of a
// line (T_Table as t, PartBasic as g, joined on P_ID), and a line read from the current row of such
// a statement (throws when the line's goods does not exist).
QString StagedLineColumns();
PostingLine StagedLineOf(const TMyADOQuery& q);
// The goods' own columns of a line (P_Name, P_Unit, P_A_Unit, Unit_Connec, P_Type, P_Costing, PH_YN)
// from the current row of q.
void ReadGoodsColumns(const TMyADOQuery& q, PostingLine& l);

// A quantity as the log shows it: no trailing zeros ("20", "2.5").
QString PlainNumber(Currency value);

// An amount as its field shows it ("120", "120.5" as the operator typed it), when that text is the
// amount; else with two decimals.
QString AsShown(const QString& shown, Currency value);

} // namespace docs
