#pragma once
// "库存调拨": moves goods from a warehouse of the operator (发货仓库) to another (收货仓库). A document
// window (appkit/DocumentWindow.h) without party, settlement, amounts or parking: a target list
// beside the source, lines without a price column, the outgoing picker in transfer mode, barcode
// entry through the line dialog with the source lots, and a save that posts at once
// (inventory/TransferPosting.h), then prints the posted transfer and starts the next sheet.

#include "appkit/DocumentWindow.h"
#include "inventory/OutgoingLines.h"

class QComboBox;

class TF_KC_Change : public TDocumentWindow {
    Q_OBJECT
public:
    explicit TF_KC_Change(QWidget* parent = nullptr);

    QComboBox* AdvComboBox4 = nullptr; // 收货仓库

    // A new transfer number for the sheet's date (one of its own, from the day's counter).
    QString NextTransferNo() const;
    // The next sheet: today, a new number, no lines.
    void NewTransfer() { NextSheet(true); }
    // Re-reads the lines, keeping the current one.
    void LoadTransferLines() { OpenLines(CurrentLineId()); }
    // Posts the sheet after the checks of the save; true when posted.
    bool SaveTransfer() { return PostSheet(); }
    // The save (F5, "保存(F5)"): checks, posting, the print of the posted transfer, the next sheet.
    void SaveTransferClick();

    bool FormKeyDown(QObject* sender, QKeyEvent* event) override;

protected:
    void AddGoods() override;
    bool PostSheet() override;
    bool BarcodeRefused(const TMyADOQuery& goods) const override;
    std::optional<docs::DocLine> LineFromBarcode(const TMyADOQuery& goods) override;
    bool BarcodeMayStart(QLineEdit* edit) override;
    bool EditLine(const TMyADOQuery& line) override;
    QVariantMap PrintValues() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The save's checks in their order; false after telling the operator.
    bool CheckTransfer();
    // The line dialog of the transfer: its labels, the latest purchase price, the source lots.
    inventory::OutgoingDialog LineDialog() const;
};
