#pragma once
// Posting a split and a bundle. Headless: the windows check what the operator picked, then call
// Post(); each posting runs in one transaction on the posting skeleton (docs::DocumentPosting)
// and writes no document header and no operation-log row.
//
// The posting's lines are the source (split) or the product (bundle) first, then the staged lines
// of the number in staging order, each staged line's quantity sl being its factor; a line moves
// zsl = q × sl. Every ledger row carries the number, the posting time, the operator and the goods'
// unit P_Unit; Sl = Unit_SL = the quantity moved, Dj = Cb = the cost.
//
// Split (kind 11 out of the split warehouse, kind 12 into the storage warehouse):
//   - the source: Stock −q at its average cost, read from its locked Stock row; the quantity comes
//     out of the picked lot (StockLots::ConsumeFromLot) when the picked row is a lot, else first in,
//     first out for goods so costed, else out of no lot; with negative stock refused a lot or a
//     Stock row never goes below zero (the posting fails instead). The kind-11 row records what the
//     lots gave (StockLots::RecordTaken) when a lot rule applied (a row of goods that take from no
//     lot records nothing, which a reversal reads as nothing taken); it carries the picked row's
//     batch and expiry and no T_SL.
//   - each result: Stock +zsl keeping its cost; a goods without a Stock row in the storage
//     warehouse gets one at the cost the manual-cost callback returned before the transaction
//     (asked once per goods, with 0 proposed; a cancel posts nothing). The kind-12 row is a new lot
//     (T_SL = zsl) with the source's batch and expiry.
// Bundle (kind 13 into the storage warehouse, kind 14 out of the bundle warehouse):
//   - the product as a split result, but its row is no lot (T_SL 0);
//   - each component: Stock −zsl keeping its cost; the quantity from the line's lot (t_id) when it
//     has one, else first in, first out for goods so costed (cost = what the lots cost ÷ zsl), else
//     out of no lot (cost = the average cost). A component without a Stock row is refused as short
//     with negative stock refused; with it allowed the row is made at −zsl with the goods' last
//     known cost. With negative stock refused the shortage list is read before the transaction
//     (the refusal names every short goods with stock and need) and again on the locked Stock rows
//     inside it.
// Quantities are in the goods' own unit P_Unit: no unit factor applies.

#include "core/docs/DocumentPosting.h"
#include "core/stock/StockLots.h"
#include "inventory/SplitBundleRules.h"

#include <QDate>
#include <QString>
#include <utility>
#include <vector>

namespace inventory {

// What a split and a bundle share: the goods that arrive in a warehouse and the goods that
// leave one.
class ConversionPosting : public docs::DocumentPosting {
protected:
    ConversionPosting(QString docId, QDate date) : DocumentPosting(std::move(docId), date) {}

    // The lead goods (source or product, Auto_ID 0) and the staged lines of the number, each with
    // its factor as quantity in the goods' own unit.
    QList<docs::PostingLine> LeadAndStagedLines(const QString& lead);
    // The staged lines' refusals: none, a line of the lead goods, a factor not above 0.
    std::optional<QString> LinesRefusal(RecipeKind kind, const QString& lead, const QString& noLinesText) const;
    // zsl of a staged line, or q for the lead line.
    Currency Moved(const docs::PostingLine& line, int quantity) const;

    struct Arrival {
        Currency before; // Part_SL before
        Currency cost;   // the stock cost (kept, or the manual cost of a new row)
    };
    // qty into `wName` keeping the stock cost; a goods without a Stock row there gets one at the
    // manual cost asked before the transaction.
    Arrival Arrive(const docs::PostingLine& line, const QString& wName, Currency qty);

    struct Departure {
        Currency before;         // Part_SL before (locked)
        Currency stockCost;      // the stock cost
        LotConsumption taken;    // what the lots gave
        bool fromLots = false;   // a lot rule applied
        bool firstInFirstOut = false; // taken first in, first out (no chosen lot)
    };
    // qty out of `wName` keeping the stock cost (a missing Stock row is made at −qty with the last
    // known cost), taken from lot `lotId` when not 0 (with batch `ph`), else first in, first out
    // for goods so costed, else from no lot.
    Departure Depart(const docs::PostingLine& line, const QString& wName, Currency qty, int lotId, const QString& ph);

    // What the lots gave to an out-going row (Auto_ID), kept until the lines are posted and then
    // recorded in one statement (WriteHeader); ReadLines starts the list anew.
    void KeepTaken(int rowId, const Departure& d);
    void WriteHeader() override;
    std::vector<std::pair<int, LotConsumption>> m_taken;
};

struct SplitOrder {
    QString id;              // the split number
    QDate date;
    QString splitWarehouse;  // 拆分仓库: the source leaves it
    QString storeWarehouse;  // 存放仓库: the results enter it
    QString source;          // the source goods
    int quantity = 1;        // q
    int lotId = 0;           // the picked row's lot (StockChange.Auto_ID), 0 when it is no lot
    QString ph;              // the picked row's batch and expiry
    QString usefulLife;
};

class SplitPosting : public ConversionPosting {
public:
    explicit SplitPosting(SplitOrder order);
    const SplitOrder& Order() const { return m_o; }

protected:
    QList<docs::PostingLine> ReadLines() override;
    std::optional<QString> Precheck() override;
    bool NeedsManualCost(const docs::PostingLine& line, const docs::StockRow& row) const override;
    QString ManualCostWarehouse(const docs::PostingLine& line) const override;
    void PostLine(const docs::PostingLine& line) override;

private:
    void PostSource(const docs::PostingLine& line);
    SplitOrder m_o;
};

struct BundleOrder {
    QString id;              // the bundle number
    QDate date;
    QString storeWarehouse;  // 存放仓库: the product enters it
    QString bundleWarehouse; // 捆绑仓库: the components leave it
    QString product;
    int quantity = 1;        // q
};

class BundlePosting : public ConversionPosting {
public:
    explicit BundlePosting(BundleOrder order);
    const BundleOrder& Order() const { return m_o; }

protected:
    QList<docs::PostingLine> ReadLines() override;
    std::optional<QString> Precheck() override;
    bool NeedsManualCost(const docs::PostingLine& line, const docs::StockRow& row) const override;
    QString ManualCostWarehouse(const docs::PostingLine& line) const override;
    void PostLine(const docs::PostingLine& line) override;

private:
    void PostComponent(const docs::PostingLine& line);
    BundleOrder m_o;
    bool m_checked = false; // the shortage list was read again inside the transaction
};

} // namespace inventory
