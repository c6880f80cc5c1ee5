#pragma once
// "药品入库单": the purchase receipt. A supplier document window (purchasing/SupplierDocumentWindow.h)
// of goods received from a supplier into a warehouse: the incoming goods picker, parking as a
// pending receipt sheet, posting through the receipt posting, the receipt print and the barcode
// labels of a posted receipt. Docked from the purchase page ("采购入库"); the purchase order
// window opens it modally (ShowModal) to receive an order.

#include "purchasing/SupplierDocumentWindow.h"

class TF_P_Purchase : public TSupplierDocumentWindow {
    Q_OBJECT
public:
    explicit TF_P_Purchase(QWidget* parent = nullptr);

    // Re-reads the lines of the receipt number.
    void OpenPJ() { OpenLines(CurrentLineId()); }
    // Parks the receipt; true when parked.
    bool SaveTempRK() { return SaveTemp(); }
    // Posts the receipt; true when posted.
    bool SaveRK() { return PostSheet(); }
    // Offers the barcode labels of the lines on the screen.
    void Print_TM() { PrintLabelsAfterPost(Sheet().Number()); }

protected:
    void AddGoods() override;
    bool CheckSheet() override;
    bool PostSheet() override;
    QVariantMap PrintValues() const override;
};
