#pragma once
// Posting a loss sheet (报损单): per line the warehouse stock goes down by the line's base quantity
// q, the lots give q (the chosen lot, or first in, first out), and one ledger row of kind 9
// "商品报损" is written at the entered price (Dj) with what it took of the stock's worth as its Cb
// (docs::OutgoingWorthPerLine: the lots' cost for goods costed first in, first out, else the stock
// cost; the stock cost stays). A loss sheet has no header row and writes no
// operation log; its staged lines are deleted with the posting. Headless: the loss window checks
// the header, shows the shortage list (LossShortages) or asks about it, then calls Post().
//
// Refusals, all or nothing:
//   - before anything is written (Refused): no lines, warehouse or handler; a quantity of 0 or
//     below, a price below 0, a split-off-unit line of goods without a unit factor; with negative
//     stock refused, a shortage list that is not empty;
//   - inside the transaction, on the locked Stock row of each line (Failed): with negative stock
//     refused, "[name]库存数量小于报损数量。" when q exceeds Part_SL (no row: 0); for goods costed
//     first in, first out, whatever the setting, "[name]使用的是先进先出法，库存数量小于报损数量不能继续
//     操作。"; a chosen lot holding less than q (docs::TakeFromSheetLots).

#include "core/docs/DocumentPosting.h"
#include "core/docs/StockSheets.h"

#include <QDate>
#include <QString>
#include <utility>
#include <vector>

namespace inventory {

// The next loss number of the day for the logged-in operator: "BS" + "yyyyMMdd" + the operator's
// code + "-" + a sequence of at least four digits (p_Getid's kind-9 counter; a stocktaking's stamp
// numbers "BS" + time carry no sequence and raise nothing).
QString NextLossNo(const QDate& day);

struct LossHeader {
    QString id;        // the loss number
    QDate date;        // the sheet date
    QString warehouse; // 报损仓库
    QString handler;   // 经办人
};

// The shortage list of the sheet's lines in the warehouse: goods that keep stock and are not costed
// first in, first out (those are checked line by line inside the posting), their base quantities
// summed against Part_SL; goods without a Stock row hold 0.
QList<docs::StockShortage> LossShortages(const QList<docs::PostingLine>& lines, const QString& warehouse);
QString LossShortageText(const QList<docs::StockShortage>& shortages);

class LossPosting : public docs::DocumentPosting {
public:
    explicit LossPosting(LossHeader header);

    const LossHeader& Header() const { return m_h; }

    // The refusal of a shortage list with negative stock refused.
    static QString ShortageRefusal(const QString& listText);
    // The question asked about a shortage list with negative stock allowed and the warning on.
    static QString ShortageQuestion(const QString& listText);
    // Why the lines cannot be posted (docs::StockLineRefusal), empty when they can.
    static QString LineRefusal(const QList<docs::PostingLine>& lines);

protected:
    std::optional<QString> Precheck() override;
    void PostLine(const docs::PostingLine& line) override;
    void WriteHeader() override;

private:
    LossHeader m_h;
    // What the lots gave to each out-going row of the posting, recorded in one statement at the end.
    std::vector<std::pair<int, LotConsumption>> m_taken;
};

} // namespace inventory
