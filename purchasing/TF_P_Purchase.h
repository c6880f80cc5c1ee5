#pragma once
// "药品入库单": the purchase receipt. A document window (appkit/DocumentWindow.h) of goods received
// from a supplier into a warehouse: supplier loading with its balance, the incoming goods picker,
// parking as a pending receipt sheet, posting through the receipt posting, the receipt print and the
// barcode labels of a posted receipt. Docked from the purchase page ("采购入库"); the purchase order
// window opens it modally (ShowModal) to receive an order.

#include "appkit/DocumentWindow.h"

class TF_P_Purchase : public TDocumentWindow {
    Q_OBJECT
public:
    explicit TF_P_Purchase(QWidget* parent = nullptr);

    // The supplier of that Provide_ID into the header, or the default supplier (mr not 0) for an
    // empty id; none found clears the supplier.
    void LoadSupplier(const QString& id);
    // Re-reads the lines of the receipt number.
    void OpenPJ() { OpenLines(CurrentLineId()); }
    // Parks the receipt; true when parked.
    bool SaveTempRK() { return SaveTemp(); }
    // Posts the receipt; true when posted.
    bool SaveRK() { return PostSheet(); }
    // Offers the barcode labels of the lines on the screen.
    void Print_TM() { PrintLabelsAfterPost(Sheet().Number()); }

    // The receipt's posting; installed by the purchasing part at registration. It gets the window
    // (header and amounts) and returns true when the receipt was posted; on a failure it has told
    // the operator and nothing was written.
    using Posting = std::function<bool(TF_P_Purchase& window)>;
    static void SetPosting(Posting posting);

    QString SupplierId() const { return PartyId; }

protected:
    void AddGoods() override;
    bool PostSheet() override;
    void LoadParty(const QString& id) override { LoadSupplier(id); }
    void ChooseParty() override;
    bool CheckSheet() override;
    QVariantMap PrintValues() const override;
};
