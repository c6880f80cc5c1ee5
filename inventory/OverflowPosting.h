#pragma once
// Posting an overflow sheet (报溢单): per line the warehouse stock goes up by the line's base
// quantity q and one ledger row of kind 10 "商品报溢" is written, a new lot of q whose price Dj is the
// line price (per line unit; the lots are costed per base unit, see core/stock/StockLots.h). No
// stock check runs and no lot is consumed. A missing Stock row is made at the line's price per base
// unit, or, for goods costed "手工指定法", at the cost the operator gives: asked once per goods
// before the transaction begins (DocumentPosting's manual-cost callback; cancel posts nothing). An
// existing row keeps its Part_CB. The row's Cb is what the line added to the stock's worth
// (docs::IncomingWorthPerLine: the line price for goods costed first in, first out, whose stock is
// worth its lots; else the stock cost of the row). No header row, no operation log; the staged lines
// are deleted with the posting.

#include "core/docs/DocumentPosting.h"

#include <QDate>
#include <QString>

namespace inventory {

// The next overflow number of the day for the logged-in operator: "BY" + "yyyyMMdd" + the
// operator's code + "-" + a sequence of at least four digits (p_Getid's kind-10 counter).
QString NextOverflowNo(const QDate& day);

struct OverflowHeader {
    QString id;        // the overflow number
    QDate date;        // the sheet date
    QString warehouse; // 报溢仓库
    QString handler;   // 经办人
};

class OverflowPosting : public docs::DocumentPosting {
public:
    explicit OverflowPosting(OverflowHeader header);

    const OverflowHeader& Header() const { return m_h; }

    // Why the lines cannot be posted (quantity 0 or below, price below 0, a split-off-unit line of
    // goods without a unit factor), empty when they can.
    static QString LineRefusal(const QList<docs::PostingLine>& lines);

protected:
    std::optional<QString> Precheck() override;
    bool NeedsManualCost(const docs::PostingLine& line, const docs::StockRow& row) const override;
    QString ManualCostWarehouse(const docs::PostingLine& line) const override;
    void PostLine(const docs::PostingLine& line) override;
    void WriteHeader() override;

private:
    OverflowHeader m_h;
};

} // namespace inventory
