#pragma once
// "销售退货": goods a customer brings back. A customer document window
// (sales/CustomerDocumentWindow.h) that numbers the return ("XT"), loads the default customer,
// stages the lines through the sales goods picker in return mode, a barcode (the line dialog shows
// the goods' earlier sales) or a pending return sheet / a posted sale taken over (each line at most
// what the sale moved, the sale named in the remark), keeps due, refunded, discount and owed in
// step, and saves through the save prompt: parked as a pending return sheet (with its operation-log
// row), or posted (sales/salesreturn/SalesReturnPosting.h) and printed straight to the printer.
//
// Docked from the sales page ("销售退货", right 3 of the sales rights). Rights of the sales string:
// 4 prices and discounts (grid, picker basket, line dialog, both whole-sheet discounts), 11 posting
// (else parking only), 12 taking a pending return sheet over, 32 the date.

#include "sales/CustomerDocumentWindow.h"
#include "sales/salesreturn/SalesReturnPosting.h"

class TF_Temp_Sl_1;

class TF_S_XSTH : public TCustomerDocumentWindow {
    Q_OBJECT
public:
    explicit TF_S_XSTH(QWidget* parent = nullptr);

    // The customer of that C_ID into the header, or the default customer for an empty id.
    void SelectKH(const QString& id) { LoadCustomer(id); }
    // The next return number of that day (the counter hands every number out once).
    static QString NextReturnNo(const QDate& day);
    // Re-reads the lines of the return number.
    void LoadReturnLines() { OpenLines(CurrentLineId()); }
    // A new return: today, a new number, no lines, the default customer.
    void NewReturn() { NextSheet(true); }
    // The posted sale / pending return sheet the lines were taken from (empty: none).
    QString SourceSaleId() const { return Sheet().SourceId(); }
    QString PendingSheetId() const { return Sheet().TempId(); }
    // Parks the return as a pending sheet; true when parked.
    bool SaveReturnTemp() { return SaveTemp(); }
    // Posts the return as it stands; true when posted.
    bool SaveReturn() { return PostSheet(); }
    // The sheet as the posting writes it.
    salesreturn::ReturnSheet SheetForPosting() const;
    QVariantMap PrintValues() const override;

protected:
    void AddGoods() override;
    bool PostSheet() override;
    QString LineWord() const override { return QStringLiteral("退货"); }
    // The lots are the goods' earlier sales.
    void ShowLineLots(TF_Temp_Sl_1& dialog, const QString& pId) const override;
    bool TakeOverPosted(const TMyADOQuery& doc, const QString& id) override;
    QString ParkLogText() const override;
};
