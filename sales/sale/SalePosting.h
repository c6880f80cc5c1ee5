#pragma once
// Posting a back-office sale: every line leaves the warehouse's stock (in base units), takes its
// quantity from the lots its goods keeps (the chosen lot and its batch, or first in, first out),
// pays the salesman's commission, and becomes one movement row (StockChange kind 4 "商品销售");
// the header goes to PJ_CK through p_SaveCK, which moves the customer's balance, books the money
// received and consumes the pending sheet or sales order the lines came from; the operation is
// logged. All of it commits together or not at all; on a failure the staged lines stay.
//
// Headless: the sale window hands over its sheet, answers the questions of the checks before the
// posting (stock shortage, minimum price) and the manual-cost callback, then calls Post(). A
// Refused outcome with an empty message means the operator said No to a question (nothing to show).

#include "core/docs/DocumentPosting.h"
#include "sales/sale/SaleRules.h"

#include <QHash>
#include <functional>

namespace sale {

// The program-wide switches a sale obeys.
struct SaleSettings {
    bool allowNegativeStock = false;
    bool warnStockShortage = false;
    bool warnBelowMinimumPrice = false;
    bool forbidSaleBelowCost = false;
    // The switches as the program holds them (Sys_Setup).
    static SaleSettings Current();
};

// What a customer-side posting needs of a goods beyond the posting's columns.
struct SaleGoods {
    bool keptInStock = true; // Kc_SP = 0
    int tc = 0;              // commission mode
    Currency tcMoney;
    Currency minimumPrice;
};
// The lines staged under `docId` with their goods (as docs::StagedPostingLines), and in the same
// statement the goods' customer-side columns by P_ID into `goods` and, when `stock` is given, the
// stock rows of the lines' goods in `warehouse` by P_ID (read without a lock).
QList<docs::PostingLine> ReadCustomerLines(const QString& docId, QHash<QString, SaleGoods>* goods,
                                           const QString& warehouse = QString(),
                                           QHash<QString, docs::StockRow>* stock = nullptr);

// Asks the operator a Yes/No question ("系统提示", No preselected); true for Yes.
using SaleQuestion = std::function<bool(const QString& text)>;

class SalePosting : public docs::DocumentPosting {
public:
    SalePosting(SaleSheet sheet, SaleSettings settings, SaleQuestion ask);

    const SaleSheet& Sheet() const { return m_sheet; }
    // True when the last Post() stopped because a line's stock row held less than the line takes
    // (the posting's own stock refusals, read on the locked row): a window may tell it as a check.
    bool RefusedForStock() const { return m_refusedForStock; }

protected:
    QList<docs::PostingLine> ReadLines() override;
    std::optional<QString> Precheck() override;
    bool NeedsManualCost(const docs::PostingLine& line, const docs::StockRow& row) const override;
    QString ManualCostWarehouse(const docs::PostingLine& line) const override;
    void PostLine(const docs::PostingLine& line) override;
    void WriteHeader() override;
    QString UseLogText() const override;

    using Goods = SaleGoods;
    Goods GoodsOf(const QString& pId) const { return m_goods.value(pId); }
    // The lines as the checks see them, with the stock of the sale's warehouse (read without a lock),
    // in the order of Lines().
    QList<CheckLine> CheckLines() const;
    // The Ztsm of a line's movement row (the sale's "商品销售").
    virtual QString MovementText() const;
    // The salesman's commission of a line, the same for sale and exchange: per line unit, Commission
    // with sl and the cost per line unit.
    virtual Currency LineCommission(const Goods& goods, const docs::PostingLine& line, Currency costPerBase,
                                    Currency costPerLine) const;
    const SaleSettings& Settings() const { return m_settings; }
    bool Ask(const QString& text) const { return m_ask && m_ask(text); }

private:
    // The chosen lot's remaining quantity when it is a lot of the goods in the warehouse.
    std::optional<Currency> UsableLot(const docs::PostingLine& line) const;

    SaleSheet m_sheet;
    SaleSettings m_settings;
    SaleQuestion m_ask;
    QHash<QString, Goods> m_goods;
    QHash<QString, docs::StockRow> m_stock; // of the lines' goods in the warehouse, as ReadLines found it
    bool m_refusedForStock = false;
};

} // namespace sale
