#pragma once
// "销售换货": goods a customer brings back and goods handed out in their place on one sheet "HH",
// the money settling the difference (sales/exchange/ExchangeRules.h). A customer document window
// (sales/CustomerDocumentWindow.h) with two line grids over one number: the lines taken back
// (staged below 0, shown as positive numbers) in DBGridEh1, going into the return warehouse
// (AdvComboBox1, open to change at any time: the goods form new lots there), and the lines given
// out in DBGridEh2, leaving the exchange-out warehouse (AdvComboBox2, required and locked while
// given lines exist: they were taken from its lots). Each grid has its picker, barcode
// (F2 taken back, F3 given out), line dialog, deletion, cells and price chooser. No parking: F5
// checks and posts at once (sales/exchange/ExchangePosting.h), prints "xshhd" (taken back link 1,
// given out link 2) straight to the printer when asked, and starts the next sheet.
//
// Docked from the sales page ("销售换货", right 13 of the sales string). Right 14: prices and
// discounts (both grids, the pickers, the line dialogs); right 32: the date. The customer's own price
// kind and discount rate are not applied (retail price, rate 1).
//
// Controls beside the document window's: employee AdvComboBox3, settlement AdvComboBox4 (their
// settings keys too), returned total AdvEdit14, given total AdvEdit15, given barcode AdvEdit7,
// repayment date CheckBox5 / DateTimePicker1; the given grid's buttons SpeedButton5-7, the add
// buttons of employee and settlement SpeedButton8 and SpeedButton11, "打印" Button3.

#include "sales/CustomerDocumentWindow.h"
#include "sales/exchange/ExchangeRules.h"

class TDataSetModel;

class TF_S_HH : public TCustomerDocumentWindow {
    Q_OBJECT
public:
    explicit TF_S_HH(QWidget* parent = nullptr);
    ~TF_S_HH() override;

    // The customer of that C_ID into the header, or the default customer for an empty id.
    void SelectKH(const QString& id) { LoadCustomer(id); }
    // The next exchange number of the sheet's date (the counter hands every number out once).
    QString NextExchangeNo() const;
    // Re-reads both grids.
    void LoadExchangeLines() { OpenLines(CurrentLineId()); }
    // A new sheet: today, a new number, no lines, the default customer.
    void NewExchange() { NextSheet(true); }
    // Posts the sheet as it stands (no checks of the window); true when posted.
    bool SaveExchange() { return PostSheet(); }
    // The sheet as the posting writes it.
    exchange::ExchangeSheet SheetForPosting() const;
    const exchange::ExchangeAmounts& ExchangeAmounts() const { return m_amounts; }

    // The lines of the two grids (taken back: quantities and amounts as positive numbers).
    TMyADOQuery& ReturnedLines() const { return Lines(); }
    TMyADOQuery& GivenLines() { return *m_given; }
    int GivenLineCount() const;

    void SaveClick() override;
    void NextSheet(bool numberUsed) override;
    bool FormKeyDown(QObject* sender, QKeyEvent* event) override;
    QVariantMap PrintValues() const override;

    // The given grid's commands.
    void AddGivenClick();
    void EditGivenClick();
    void DeleteGivenClick();

    QComboBox* OutWarehouse = nullptr;   // AdvComboBox2 换出仓库：
    DataGrid* DBGridEh2 = nullptr;       // 选择要换出的药品
    QLineEdit* ReturnedTotal = nullptr;  // AdvEdit14 退回总额：
    QLineEdit* GivenTotal = nullptr;     // AdvEdit15 换出总额：
    QToolButton* GivenAdd = nullptr;     // SpeedButton5
    QToolButton* GivenEdit = nullptr;    // SpeedButton6
    QToolButton* GivenDelete = nullptr;  // SpeedButton7
    QCheckBox* CheckBox5 = nullptr;      // 还款日期
    QDateEdit* DateTimePicker1 = nullptr; // the repayment date

protected:
    void AddGoods() override;
    bool PostSheet() override;
    QString LineWord() const override;
    void ShowLineLots(TF_Temp_Sl_1& dialog, const QString& pId) const override;
    std::optional<docs::DocLine> LineFromBarcode(const TMyADOQuery& goods) override;
    void CustomerLoaded() override;
    void ReadLines(TMyADOQuery& q) override;
    void LinesTotalled() override;
    void LinesShown() override;
    QList<QPair<QString, Currency>> PriceRows(const TMyADOQuery& line) override;
    void PrepareSheetPrint(SheetPrint& print) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void FormClose() override;

private:
    void BuildGivenPart();
    void ResetRepaymentDate();
    bool RefuseSave(const QString& text, QWidget* focus);
    bool OutWarehouseChosen(QLineEdit* barcode);
    // Locks the out warehouse once chosen while given lines are staged.
    void LockOutWarehouse();

    exchange::ExchangeAmounts m_amounts;
    std::unique_ptr<TMyADOQuery> m_given;
    TDataSetModel* m_givenModel = nullptr;
    bool m_givenSide = false; // the line dialog is for a given line
};
