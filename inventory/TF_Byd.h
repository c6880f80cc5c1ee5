#pragma once
// "报溢单": takes goods found in excess into the stock of a warehouse of the operator (报溢仓库). A
// document window (appkit/DocumentWindow.h) without party, settlement, amounts or parking: lines
// with price and amount, the incoming picker in overflow mode, barcode entry and line edits through
// the incoming line dialog (batch and expiry of the new lot), prices behind right 2 of U_Purchase
// on every path, and a save that posts at once (inventory/OverflowPosting.h), asking the cost of
// manually costed goods first, then prints the posted sheet and starts the next one.

#include "appkit/DocumentWindow.h"

class TF_Byd : public TDocumentWindow {
    Q_OBJECT
public:
    explicit TF_Byd(QWidget* parent = nullptr);

    // A new overflow number for the sheet's date (one of its own, from the day's counter).
    QString NextOverflowNo() const;
    // The next sheet: today, a new number, no lines.
    void NewOverflow() { NextSheet(true); }
    // Re-reads the lines, keeping the current one.
    void LoadOverflowLines() { OpenLines(CurrentLineId()); }
    // Posts the sheet; true when posted.
    bool SaveOverflow() { return PostSheet(); }

protected:
    void AddGoods() override;
    bool PostSheet() override;
    bool CheckSheet() override;
    bool BarcodeRefused(const TMyADOQuery& goods) const override;
    std::optional<docs::DocLine> LineFromBarcode(const TMyADOQuery& goods) override;
    bool EditLine(const TMyADOQuery& line) override;
    QVariantMap PrintValues() const override;

private:
    bool PriceAllowed() const;
};
