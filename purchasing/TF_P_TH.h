#pragma once
// "药品采购退货": the purchase return. A supplier document window (purchasing/SupplierDocumentWindow.h)
// of goods sent back to a supplier from a warehouse: the outgoing goods picker on the goods this
// supplier delivered, barcode entry and line edits through the line dialog with the warehouse's
// lots, parking as a pending return sheet, taking back a parked return or the lines of a posted
// receipt (each line with the receipt's lot, at most the quantity received, from the receipt's
// warehouse), posting through the return posting (purchasing/ReturnPosting.h) and the return print.
// Docked from the purchase page ("采购退货", right 3 of the purchasing rights).

#include "purchasing/SupplierDocumentWindow.h"

class TF_Temp_Sl_1;

class TF_P_TH : public TSupplierDocumentWindow {
    Q_OBJECT
public:
    explicit TF_P_TH(QWidget* parent = nullptr);

    // The supplier of that Provide_ID into the header, or the default supplier for an empty id.
    void SelectGhs(const QString& id) { LoadSupplier(id); }
    // Re-reads the lines of the return number.
    void OpenPJ() { OpenLines(CurrentLineId()); }
    // Parks the return; true when parked.
    bool SaveTempTH() { return SaveTemp(); }
    // Posts the return; true when posted.
    bool SaveTH() { return PostSheet(); }
    // The purchase receipt the lines were taken from (empty: none).
    QString ThId() const;
    // The sheet print's values (the report variables of "thd").
    QVariantMap PrintValues() const override;

protected:
    void AddGoods() override;
    bool PostSheet() override;
    bool BarcodeMayStart(QLineEdit* edit) override;
    std::optional<docs::DocLine> LineFromBarcode(const TMyADOQuery& goods) override;
    bool EditLine(const TMyADOQuery& line) override;
    QList<QPair<QString, Currency>> PriceRows(const TMyADOQuery& line) override;
    bool TakeOverPosted(const TMyADOQuery& doc, const QString& id) override;

private:
    // The line dialog of a goods (or a line): labels, planned prices, the price right, and the lots
    // of the goods in the warehouse when it keeps lots. False: no warehouse chosen (told).
    bool PrepareDialog(TF_Temp_Sl_1& dialog, const TMyADOQuery& row, bool keepsLots);
    // Before a posting: each batch line whose lot cannot give it its quantity (a parked return
    // opened again whose lot was used up or reversed meanwhile, a line that never had one) is named
    // with the lot's figures and its line dialog opened for a lot of the warehouse. False: the
    // operator called a dialog off (nothing is posted).
    bool EveryBatchLineHasItsLot();
};
