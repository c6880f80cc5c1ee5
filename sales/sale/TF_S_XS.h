#pragma once
// "药品销售": the back-office sale to a customer. A document window (appkit/DocumentWindow.h) that
// numbers the sale ("CK"), loads the default customer with its price kind, discount and balance,
// stages the lines through the sales goods picker, a barcode or a pending sheet / sales order taken
// over (the customer side of sales/CustomerDocumentWindow.h), keeps due, received, discount, owed and the prepayment deducted in step, and saves through
// the save prompt: parked as a pending sale sheet, or posted (sales/sale/SalePosting.h). After a
// posting the sale prints straight to the printer, the customer gets the purchase SMS when it is
// switched on, and a new sale starts.
//
// Docked from the sales page ("商品销售"); the sales order window shows it modally (ShowModal) with
// an order taken over. The whole-sheet discount ("本单折扣(F3)：" with Enter, or the grid menu's
// "本单折扣") sets every line's rate; both need the right to change sale prices.

#include "sales/CustomerDocumentWindow.h"
#include "sales/sale/SaleRules.h"

class TF_S_XS : public TCustomerDocumentWindow {
    Q_OBJECT
public:
    explicit TF_S_XS(QWidget* parent = nullptr);

    // The sales order / pending sheet the lines were taken from (empty: none).
    QString SalesOrderId() const { return Sheet().OrderId(); }
    QString PendingSheetId() const { return Sheet().TempId(); }

    // Re-reads the lines, keeping the current one.
    void LoadSaleLines() { OpenLines(CurrentLineId()); }
    // A new sale: today, a new number, no lines, the default customer.
    void NewSale() { NextSheet(true); }
    // Posts the sale as it stands (the save prompt's "直接保存"); true when posted. Prints, texts
    // the customer and starts a new sale only through the save (F5).
    bool SaveSale() { return PostSheet(); }
    // Parks the sale as a pending sheet; true when parked.
    bool SaveSaleTemp() { return SaveTemp(); }
    // The sheet as the posting writes it.
    sale::SaleSheet SheetForPosting() const;

    void NextSheet(bool numberUsed) override;

    QCheckBox* CheckBox5 = nullptr;       // 还款日期
    QDateEdit* DateTimePicker1 = nullptr; // the repayment date
    QLineEdit* AdvEdit18 = nullptr;       // 业务员： (the details' salesman)

protected:
    void AddGoods() override;
    bool PostSheet() override;
    QString LineWord() const override { return QStringLiteral("销售"); }
    // The open lots of the sheet's warehouse; a quantity above the chosen lot's is asked about.
    void ShowLineLots(class TF_Temp_Sl_1& dialog, const QString& pId) const override;
    QVariantMap PrintValues() const override;
    void SheetPosted(const QString& postedId) override;
    void CustomerLoaded() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ResetRepaymentDate();
};
