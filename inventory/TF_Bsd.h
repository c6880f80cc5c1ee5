#pragma once
// "报损单": writes goods off the stock of a warehouse of the operator (报损仓库). A document window
// (appkit/DocumentWindow.h) without party, settlement, amounts or parking: lines with price and
// amount, the outgoing picker in loss mode, barcode entry and line edits through the line dialog
// with the warehouse's lots, and a save that checks the shortage list, posts at once
// (inventory/LossPosting.h), prints the posted sheet and starts the next one.

#include "appkit/DocumentWindow.h"
#include "inventory/OutgoingLines.h"

class TF_Bsd : public TDocumentWindow {
    Q_OBJECT
public:
    explicit TF_Bsd(QWidget* parent = nullptr);

    // A new loss number for the sheet's date (one of its own, from the day's counter).
    QString NextLossNo() const;
    // The next sheet: today, a new number, no lines.
    void NewLoss() { NextSheet(true); }
    // Re-reads the lines, keeping the current one.
    void LoadLossLines() { OpenLines(CurrentLineId()); }
    // Posts the sheet; true when posted.
    bool SaveLoss() { return PostSheet(); }

protected:
    void AddGoods() override;
    bool PostSheet() override;
    bool CheckSheet() override;
    bool BarcodeRefused(const TMyADOQuery& goods) const override;
    std::optional<docs::DocLine> LineFromBarcode(const TMyADOQuery& goods) override;
    bool BarcodeMayStart(QLineEdit* edit) override;
    bool EditLine(const TMyADOQuery& line) override;
    QList<QPair<QString, Currency>> PriceRows(const TMyADOQuery& line) override;
    QVariantMap PrintValues() const override;

private:
    inventory::OutgoingDialog LineDialog() const;
};
