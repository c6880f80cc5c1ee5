#pragma once
// Posting a sales return: the goods a customer brings back go into the warehouse's stock (in base
// units, the stock cost staying as it is) and each line becomes a new lot of its own (StockChange
// kind 5 "销售退货" with Sl and Unit_SL negative and T_SL the base quantity), so that later sales
// take from it; the salesman's commission of the line is taken back (tcje negated). The header goes
// to PJ_CK as kind 2 through p_SaveCK with the amounts negated: the customer's balance falls by what
// stays owed to the customer, the refund is booked, the pending return sheet is consumed and the
// sale the lines came from is marked returned. No operation-log row. All of it commits together or
// not at all; on a failure the staged lines stay.
//
// A return taken from a posted sale returns at most what that sale moved of each goods, and a sale
// is returned once; its goods come back at what the sale's rows cost per unit (their Cb), where a
// return without a source sale takes the stock's cost (Part_CB).
//
// Headless: the return window hands over its sheet and answers the manual-cost callback (asked
// before the transaction), then calls Post().

#include "core/db/Currency.h"
#include "core/docs/DocumentPosting.h"
#include "core/docs/Documents.h"
#include "sales/sale/SalePosting.h"

#include <QDate>
#include <QHash>
#include <QString>

namespace salesreturn {

// The return window's sheet as the posting writes it; amounts as the form shows them (positive).
struct ReturnSheet {
    QString id;             // the return number
    QDate date;
    QString customerId;
    QString customerName;
    QString warehouse;      // where the goods go back
    QString employee;
    QString settlement;
    QString invoice;
    QString remark;
    Currency due;           // 本单应付金额
    Currency refunded;      // 本单实付金额
    Currency discount;      // 本单优惠金额
    QString pendingSheetId; // the pending return sheet the lines came from
    QString sourceSaleId;   // the posted sale the lines came from
    QString userName;
    QString chainId;

    Currency Owed() const { return due - refunded - discount; }
};

// The PJ_CK header of the posted return (kind 2, amounts negated, the sale in th_id). dateTime is
// "yyyy-MM-dd hh:mm:ss" of the posting.
docs::CkDoc ReturnHeader(const ReturnSheet& sheet, const QString& dateTime);

// The operation-log row of a parked return (line count and quantity total as plain numbers, the
// amounts with 2 decimals).
QString ReturnParkLogText(const ReturnSheet& sheet, int lineCount, Currency quantityTotal);

class SalesReturnPosting : public docs::DocumentPosting {
public:
    explicit SalesReturnPosting(ReturnSheet sheet);

    const ReturnSheet& Sheet() const { return m_sheet; }

protected:
    QList<docs::PostingLine> ReadLines() override;
    std::optional<QString> Precheck() override;
    bool NeedsManualCost(const docs::PostingLine& line, const docs::StockRow& row) const override;
    QString ManualCostWarehouse(const docs::PostingLine& line) const override;
    void PostLine(const docs::PostingLine& line) override;
    void WriteHeader() override;

private:
    sale::SaleGoods GoodsOf(const QString& pId) const { return m_goods.value(pId); }
    // The goods whose lines (base units, all lines of a goods together) exceed what the source
    // sale moved of them, one per line as the refusal lists them; empty when none does.
    QString AboveSaleList() const;
    // True when the source sale is marked returned (with `lock`, its row stays locked).
    bool SaleReturned(bool lock) const;
    // What the source sale's rows of the goods cost per base unit (their Cb × Sl over their base
    // quantity), those of the line's batch when it has rows of it; nullopt without a source sale or
    // without rows of the goods in it.
    std::optional<Currency> SourceCost(const docs::PostingLine& line);

    ReturnSheet m_sheet;
    // The source sale's cost and base quantity per goods and per goods and batch ("P_ID\nph").
    std::optional<QHash<QString, std::pair<Currency, Currency>>> m_sourceCosts;
    QHash<QString, sale::SaleGoods> m_goods;
};

} // namespace salesreturn
