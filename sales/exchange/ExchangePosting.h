#pragma once
// Posting a sales exchange (SaveExchange): one document "HH" whose staged lines carry both
// directions by the sign of their quantity: below 0 the goods taken back, 0 or more the goods given
// out. In one transaction:
//   - the goods taken back first (in staging order): into the return warehouse's stock (base units,
//     the stock cost kept) as a new lot each (StockChange kind 5 "销售换货退回", Sl and Unit_SL
//     negative, T_SL the base quantity), the commission taken back;
//   - then the goods given out, as a sale takes them from the exchange-out warehouse (kind 4
//     "销售换货换出": stock, the chosen lot or the batch's lots, first in first out), so goods taken
//     back into that warehouse count already;
//   - the header through p_SaveCK as kind 1 with due, received and discount negated when the sheet
//     refunds: the customer's balance moves by what stays owed in the direction of the money.
// Both sides pay commission as a sale does, in the line's unit (Tc_Money × sl, the cost per unit of
// the line), the side taken back negated. No operation-log
// row. Before the transaction: the stock shortage of the exchange-out warehouse (goods taken back
// count against it only when they go back into that warehouse) and the minimum price of the goods
// given out, as the settings ask; manual costs (TF_Cbj) of either warehouse.
//
// Headless: the exchange window hands over its sheet and answers the questions and the manual-cost
// callback, then calls Post(). docs::CustomerDocumentReversal deletes a posted exchange.

#include "sales/exchange/ExchangeRules.h"
#include "sales/sale/SalePosting.h"

#include <QSet>

namespace exchange {

class ExchangePosting : public sale::SalePosting {
public:
    ExchangePosting(ExchangeSheet sheet, sale::SaleSettings settings, sale::SaleQuestion ask);

    const ExchangeSheet& Exchange() const { return m_exchange; }

protected:
    QList<docs::PostingLine> ReadLines() override;
    std::optional<QString> Precheck() override;
    bool NeedsManualCost(const docs::PostingLine& line, const docs::StockRow& row) const override;
    QString ManualCostWarehouse(const docs::PostingLine& line) const override;
    void PostLine(const docs::PostingLine& line) override;
    void WriteHeader() override;
    QString UseLogText() const override { return QString(); }
    QString MovementText() const override;
    QStringList GoodsMovedAs(int zt) const override;

private:
    bool TakenBack(const docs::PostingLine& line) const { return m_takenBack.contains(line.Auto_ID); }
    void PostTakenBack(const docs::PostingLine& line);

    ExchangeSheet m_exchange;
    QSet<int> m_takenBack; // Auto_IDs of the lines taken back
};

} // namespace exchange
