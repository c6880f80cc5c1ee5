#pragma once
// Posting a purchase return: every line leaves the warehouse's stock (in base units) and, for
// batch goods, the lot it names (a lot of its goods in that warehouse holding the quantity), for
// goods costed first in, first out, the warehouse's lots oldest first; every line becomes one
// movement row (StockChange kind 3 "商品退货"); the header goes to PJ_RK as kind 2 through
// p_SaveRK, which lowers the supplier's balance by what stays owed back, books the money received
// back, consumes the pending sheet, marks the receipt the lines came from and removes the staged
// lines; the operation is logged. All of it commits together or not at all.
//
// Headless: the return window hands over its header, answers the shortage question and the
// manual-cost callback, then calls Post(). A Refused outcome with an empty message means the
// operator said No to the shortage question (nothing to show).

#include "core/db/Currency.h"
#include "core/docs/DocumentPosting.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace purchasing {

// The return window's header as the posting writes it.
struct ReturnHeader {
    QString id;              // the return number
    QDate date;              // the document date
    QString SupplierId;
    QString SupplierName;
    QString W_Name;          // the warehouse the goods leave
    QString Personnel_Name;  // employee
    QString Settlement;      // settlement account
    QString InvoiceNO;
    QString bz;              // sheet remark
    Currency total;          // 本单应收金额
    Currency received;       // 本单实收金额
    Currency discount;       // 本单优惠金额
    // The three amounts as their fields show them (the memo and the log name them so); empty: with
    // two decimals.
    QString totalText;
    QString receivedText;
    QString discountText;
    QString TempId;          // the parked return the lines were taken from
    QString ThId;            // the purchase receipt the lines were taken from
};

// The program-wide switches a return obeys.
struct ReturnSettings {
    bool allowNegativeStock = false;
    bool warnStockShortage = false;
    static ReturnSettings Current();
};

// A batch line of a return whose lot cannot give it its quantity (none named, the lot gone from the
// warehouse or used up, as a parked return opened again may find it): the line and what the
// operator is told, with the lot's true figures.
struct LotWanted {
    int Auto_ID = 0;
    QString text;
};
// The first such line of return `number` leaving `warehouse`, in line order; nullopt when every batch
// line's lot holds it. Read on the main connection; nothing is written.
std::optional<LotWanted> LineWantingALot(const QString& number, const QString& warehouse);

// Asks the operator a Yes/No question ("系统提示", No preselected); true for Yes.
using ReturnQuestion = std::function<bool(const QString& text)>;

class ReturnPosting : public docs::DocumentPosting {
public:
    ReturnPosting(ReturnHeader header, ReturnSettings settings, ReturnQuestion ask);

    const ReturnHeader& Header() const { return m_h; }
    // What stays owed back: total − received − discount.
    Currency Outstanding() const { return m_h.total - m_h.received - m_h.discount; }

protected:
    QList<docs::PostingLine> ReadLines() override;
    std::optional<QString> Precheck() override;
    bool NeedsManualCost(const docs::PostingLine& line, const docs::StockRow& row) const override;
    QString ManualCostWarehouse(const docs::PostingLine& line) const override;
    void PostLine(const docs::PostingLine& line) override;
    void WriteHeader() override;
    QString UseLogText() const override;

private:
    // The goods whose stock in the warehouse is below the quantity the return takes (base units,
    // goods kept in stock and not costed first in, first out), as the refusal lists them.
    QString ShortageList() const;
    // The remaining quantity of the line's lot when it is a lot of the line's goods in the
    // warehouse; nullopt otherwise.
    std::optional<Currency> UsableLot(const docs::PostingLine& line) const;

    ReturnHeader m_h;
    ReturnSettings m_settings;
    ReturnQuestion m_ask;
    QHash<QString, bool> m_keptInStock; // by P_ID
    // What the lots gave to each out-going row of the posting, recorded in one statement at the end.
    std::vector<std::pair<int, LotConsumption>> m_taken;
};

} // namespace purchasing
