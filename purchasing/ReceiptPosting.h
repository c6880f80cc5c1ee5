#pragma once
// Posting a purchase receipt: the stock of every line goes up in the receiving warehouse at the
// cost its goods' costing method gives, every line becomes an open lot (StockChange kind 2), the
// header goes to PJ_RK with the supplier's balance, the money paid and what the receipt took off a
// pending sheet or a purchase order, and the operation is logged. Headless: the receipt window
// gathers the header, asks the price alert (PriceAlertQuestion) and answers the manual-cost
// callback with its cost dialog before calling Post().

#include "core/db/Currency.h"
#include "core/docs/DocumentPosting.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace purchasing {

// The receipt window's header as the posting writes it.
struct ReceiptHeader {
    QString id;              // the receipt number
    QDate date;              // the document date
    QString SupplierId;
    QString SupplierName;
    QString W_Name;          // receiving warehouse
    QString Personnel_Name;  // employee
    QString Settlement;      // settlement account
    QString InvoiceNO;
    QString bz;              // sheet remark
    Currency due;            // 应付金额
    Currency paid;           // 实付金额
    Currency discount;       // 优惠金额
    // The three amounts as their fields show them (the memo and the log name them so); empty: with
    // two decimals.
    QString dueText;
    QString paidText;
    QString discountText;
    Currency deduction;      // the prepayment deducted (0 when the deduction is off)
    QString TempId;          // the pending sheet the lines were taken from
    QString PurchaseOrderId; // the purchase order the lines were taken from
};

class ReceiptPosting : public docs::DocumentPosting {
public:
    explicit ReceiptPosting(ReceiptHeader header);

    const ReceiptHeader& Header() const { return m_h; }

protected:
    std::optional<QString> Precheck() override;
    bool NeedsManualCost(const docs::PostingLine& line, const docs::StockRow& row) const override;
    QString ManualCostWarehouse(const docs::PostingLine& line) const override;
    void PostLine(const docs::PostingLine& line) override;
    void WriteHeader() override;
    QString UseLogText() const override;

private:
    ReceiptHeader m_h;
};

// Why the receipt window does not save its lines: the first line whose quantity is not above 0 (a
// line of an order handed over with nothing left comes with 0, for the operator to type what
// arrived), with "商品[code name]的进货数量必须大于0！"; nothing when every line has a quantity. The
// posting itself takes such a line (stock and cost as for any quantity).
struct RefusedLine {
    int autoId = 0;
    QString message;
};
std::optional<RefusedLine> ReceiptLineRefusal(const QList<docs::PostingLine>& lines);

// The lines of the staged receipt `docId` priced above their goods' last purchase price by more
// than `tolerance`, as the alert lists them; none when tolerance is 0 (no query is run) or for
// goods never bought (last purchase price 0). Prices compare per base unit (a split-off line at
// dj × Unit_Connec), as the last purchase price is kept.
QStringList PriceAlertLines(const QString& docId, Currency tolerance);
// The question the window asks before posting (Yes/No, No preselected, title "系统提示"); empty
// when there is nothing to ask.
QString PriceAlertQuestion(const QString& docId, Currency tolerance);

} // namespace purchasing
