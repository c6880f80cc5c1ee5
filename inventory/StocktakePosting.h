#pragma once
// Posting a count sheet ("修正库存"): the differences of its lines become stock, all or nothing.
//
// Per posted line (mode below) the warehouse stock of the goods moves by the line's difference
// yksl (the stock cost stays), and:
//   - a gain (yksl > 0) writes a kind 10 "盘点报溢" row under the posting's BY number, a new lot of
//     yksl at the line's cost with its batch and expiry (Save_BY);
//   - a loss (yksl < 0) takes -yksl from the lots, a lot line from its own lot and then the lots
//     of the same batch, a goods line first in, first out, and writes a kind 9 "盘点报损" row under
//     the posting's BS number (Save_BS); what the lots gave is recorded on the row for a reversal;
//   - the line is recorded in StockPD with PDZT 1 (Save_PD).
// Each row is valued at the worth it moved per unit, which is both its price (Dj, what 营业报表 and
// 交班 sum) and its worth (Cb, what the stock windows move by), and the posted count line keeps it
// as its cost: so every window counts a stocktake at what the stock lost or gained.
// So a goods whose open lots equalled its stock still has them equal afterwards. KC_sl of a row is
// the warehouse stock after the line. The sheet's saved rows (PDZT 0) are deleted with the
// posting, so a posted sheet leaves the list of open sheets; a number that was posted already is
// refused. BS and BY numbers are stamped with the time once per posting (StampDocumentNumber,
// which passes over numbers in use), one posting at a time: two counters posting in the same
// second get numbers of their own. No operation-log row, no header row.
//
// A count stands as it was entered: its difference was taken against the book at that moment
// (CountLinesModel::SetCount), so what moved since then (a sale, a transfer) moves the result with
// it: stock after = the stock now + the difference = what was counted + what moved since. Where
// negative stock is refused (AllowNegativeStock false) a loss that would leave the stock row below
// zero, or a lot line's loss that its batch's lots no longer hold, refuses the whole posting with the
// goods, the batch and both figures (LossBeyondStockText): the goods must be counted again. Where it
// is allowed, the rest is charged below zero as before. The stock rows of the sheet's goods are
// locked before any line's book or lots are read.
//
// Modes: CountedOnly posts the counted lines with a difference; UncountedAsZero posts every line
// with a difference, an uncounted line counting 0 against its book read at the posting. Both add
// each line's difference, so the lot lines of one goods sum up to the goods.

#include "core/docs/DocumentPosting.h"
#include "inventory/CountSheet.h"

#include <QList>
#include <QSet>
#include <QString>
#include <utility>
#include <vector>

namespace inventory {

enum class StocktakeMode {
    CountedOnly,      // "只修正盘点的商品"
    UncountedAsZero,  // "未盘商品按0库存修正"
};

class StocktakePosting : public docs::DocumentPosting {
public:
    StocktakePosting(CountHeader header, QList<CountLine> lines, StocktakeMode mode);

    // The lines as posted (uncounted lines of UncountedAsZero at 0 against their book).
    const QList<CountLine>& CountLines() const { return m_count; }
    // The numbers of the posting ("" when it wrote no row of that kind).
    const QString& LossNumber() const { return m_bs; }
    const QString& OverflowNumber() const { return m_by; }
    // "yyyy-MM-dd hh:mm" of the posting.
    QString PostingTime() const { return DateTime().left(16); }

    // The question asked before posting.
    static QString Question();

protected:
    QList<docs::PostingLine> ReadLines() override;
    std::optional<QString> Precheck() override;
    void PostLine(const docs::PostingLine& line) override;
    void WriteHeader() override;

    // The refusal of a loss beyond what the stock (a lot line: its batch's lots) holds now, where
    // negative stock is refused: goods (and batch) and both figures.
    static QString LossBeyondStockText(const CountLine& line, Currency held);

    // The ledger row of a count line, without its number and kind; `worth` is what it moved of the
    // stock's worth per unit (its Dj and Cb).
    docs::Movement CountMovement(const CountLine& line, Currency stockAfter, Currency worth) const;
    // `stockCost`: the stock cost of the line's goods in the warehouse (the line's cost for a row
    // the posting makes). A gain of goods costed first in, first out is worth its new lot (the
    // line's cost), a loss of them what its lots gave; other goods move at the stock cost. Each
    // returns the worth per unit its row moved at.
    Currency Save_BY(const CountLine& line, Currency stockAfter, Currency stockCost);
    Currency Save_BS(const CountLine& line, Currency stockAfter, Currency stockCost);

private:
    void TakeNumbers();

    CountHeader m_h;
    QList<CountLine> m_count;
    StocktakeMode m_mode;
    QString m_bs, m_by;  // set at the first row written
    bool m_numbered = false;
    // What the lots gave each loss row, recorded for all of them once the lines are written.
    std::vector<std::pair<int, LotConsumption>> m_taken;
    QSet<QString> m_fifo; // the sheet's goods costed first in, first out
};

} // namespace inventory
